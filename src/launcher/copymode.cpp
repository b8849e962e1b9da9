#include "modes.h"

#include "companionfiles.h"
#include "relocation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

bool runCopyMode(int &argc, char **argv, const QString &parentPath)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const QFileInfo executable(arguments.takeFirst());
    const QString executableDirectory = executable.absoluteDir().path();
    const QString tempLocation = QStandardPaths::writableLocation(QStandardPaths::TempLocation);

    qDebug() << "Copy Mode";
    // Minutes are far more than any relocation takes, so a directory that
    // another first instance is filling right now is left alone.
    removeLeftoverRelocationDirectories(tempLocation, QDateTime::currentDateTime().addSecs(-10 * 60));

    QString error;
    const QString copyDirectory = createRelocationDirectory(tempLocation, error);
    if (copyDirectory.isEmpty()) {
        qCritical().noquote() << error;
        return false;
    }
    qDebug() << "Copying From : " << executableDirectory << " : To : " << copyDirectory;
    if (!copyIntoDirectory(executableDirectory, executable.fileName(), companionFileNames(),
                           copyDirectory, error)) {
        qCritical().noquote() << error;
        QDir(copyDirectory).removeRecursively();
        return false;
    }

    // The copy learns the calling application from its first argument: being
    // started detached, its own parent is no longer the calling application.
    QProcess relaunch;
    relaunch.setProgram(QDir(copyDirectory).filePath(executable.fileName()));
    relaunch.setArguments(QStringList{parentPath} + arguments);
    relaunch.setWorkingDirectory(executableDirectory);
    qDebug() << QStringLiteral("Restarting : %1 %2").arg(relaunch.program(), relaunch.arguments().join(u' '));
    if (!relaunch.startDetached()) {
        QDir(copyDirectory).removeRecursively();
        return false;
    }
    qDebug() << "Quitting application...";
    return true;
}
