#pragma once

#include <QString>

// Each mode makes its own application object; argc is taken by reference as
// Qt's application objects require.
int runCheckMode(int &argc, char **argv);
int runUpgradeMode(int &argc, char **argv);
// Returns whether the relocated copy was started.
bool runCopyMode(int &argc, char **argv, const QString &parentPath);
