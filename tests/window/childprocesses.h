#pragma once

#include <QList>

// The IDs of the processes whose parent is this process.
QList<qint64> childProcessIds();
