#pragma once

class QProcess;

// Starts the program that process describes, with its arguments and working
// directory and the updater's environment, as a process of its own that the
// updater does not wait for. A program given without a directory is taken
// relative to the updater's working directory, never looked up on PATH.
bool startDetached(QProcess &process);
