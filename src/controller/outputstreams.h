#pragma once

#include <QTextStream>

// The program-wide streams that carry the maintenance tool's output onward
// on the updater's own standard output and standard error.
QTextStream &standardOutputStream();
QTextStream &standardErrorStream();
