#pragma once

#include <QString>

// The full path of the executable of the process that started the updater;
// empty when it cannot be found or read.
QString callingApplicationPath();
