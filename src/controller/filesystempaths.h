#pragma once

#include <QString>

// The absolute directory holding path, with '/' separators and no trailing
// separator; a relative path is taken against the current directory and "."
// and ".." are resolved on the text alone. Empty for an empty path.
QString directoryOf(const QString &path);
