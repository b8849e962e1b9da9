#pragma once

#include <QByteArrayList>
#include <QString>

enum class LaunchMode {
    Check,   // a headless check, wherever the updater runs
    Copy,    // started from inside the installation: relocate first
    Upgrade, // started from outside the installation: update with the window
    None,    // nothing asked for
};

// Chooses the mode from the arguments after the program name (compared as raw
// bytes) and from where the updater and the calling application run. The
// updater counts as inside the installation when its own directory occurs
// anywhere in the calling application's directory, unless it is a relocated
// copy already, which never relocates again.
LaunchMode launchModeFor(const QByteArrayList &arguments,
                         const QString &sourceDirectory,
                         const QString &parentDirectory,
                         bool relocatedCopy);
