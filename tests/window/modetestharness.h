#pragma once

#include <QStringList>

class QObject;

using LaunchModeFunction = int (*)(int &argc, char **argv);

// Runs a launcher mode as the program runs it, with modeArguments as the
// command line after the program's own path, and executes the QtTest object
// from inside the mode's event loop, where the window and the controller live.
// Returns the number of failed tests, or the mode's exit code when all passed;
// a passing test object therefore has to let the mode end by itself.
int runModeWithTest(LaunchModeFunction mode, const QStringList &modeArguments, QObject *test,
                    int argc, char **argv);
