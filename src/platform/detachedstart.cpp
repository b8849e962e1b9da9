#include "detachedstart.h"

#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_LINUX
#include <QByteArrayList>
#include <QFile>

#include <csignal>
#include <spawn.h>
#include <unistd.h>

#include <vector>

// posix_spawn shares the updater's memory until the program runs, where
// QProcess forks twice and copies the window's whole address space each time;
// that copying made up most of the time between the tool's end and the restart.
bool startDetached(QProcess &process)
{
    const QByteArray program = QFile::encodeName(QFileInfo(process.program()).absoluteFilePath());
    QByteArrayList arguments{program};
    for (const QString &argument : process.arguments())
        arguments << QFile::encodeName(argument);
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray workingDirectory = QFile::encodeName(process.workingDirectory());
    if (!workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // As QProcess does: a session of its own, and SIGPIPE back to its default,
    // since Qt ignores it in the updater once a process has been started.
    sigset_t defaultSignals;
    sigemptyset(&defaultSignals);
    sigaddset(&defaultSignals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int result = posix_spawn(&child, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0;
}

#else

bool startDetached(QProcess &process)
{
    return QProcess::startDetached(QFileInfo(process.program()).absoluteFilePath(), process.arguments(),
                                   process.workingDirectory());
}

#endif
