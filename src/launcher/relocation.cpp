#include "relocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

const QString directoryPrefix = QStringLiteral("updater-copy-");

} // namespace

bool isRelocationDirectory(const QString &directory, const QString &tempLocation)
{
    const QFileInfo info(QDir::cleanPath(directory));
    if (!info.fileName().startsWith(directoryPrefix) || info.isSymLink() || !info.isDir())
        return false;
    if (info.absolutePath() != QDir::cleanPath(QDir(tempLocation).absolutePath()))
        return false;
#ifndef Q_OS_WIN
    // The per-user temporary directory of Windows is private already, and its
    // permissions do not show through QFileInfo.
    const QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (info.ownerId() != geteuid() || (info.permissions() & othersAccess))
        return false;
#endif
    return true;
}

void removeLeftoverRelocationDirectories(const QString &tempLocation, const QDateTime &changedBefore)
{
    const QFileInfoList candidates = QDir(tempLocation).entryInfoList(
        {directoryPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &candidate : candidates) {
        if (candidate.lastModified() < changedBefore && isRelocationDirectory(candidate.filePath(), tempLocation))
            QDir(candidate.filePath()).removeRecursively();
    }
}

QString createRelocationDirectory(const QString &tempLocation, QString &error)
{
    // QTemporaryDir makes a new directory under an unpredictable name with
    // owner-only permissions, and fails rather than reuse an existing one.
    QTemporaryDir directory(QDir(tempLocation).filePath(directoryPrefix + QStringLiteral("XXXXXX")));
    if (!directory.isValid()) {
        error = QStringLiteral("Cannot create a directory in %1: %2").arg(tempLocation, directory.errorString());
        return QString();
    }
    directory.setAutoRemove(false);
    return directory.path();
}

bool copyIntoDirectory(const QString &sourceDirectory, const QString &fileName,
                       const QStringList &companionFiles, const QString &targetDirectory,
                       QString &error)
{
    QStringList names{fileName};
    for (const QString &companion : companionFiles) {
        if (QFileInfo::exists(QDir(sourceDirectory).filePath(companion)))
            names << companion;
    }
    for (const QString &name : names) {
        // QFile::copy writes into a temporary file and renames it at the end,
        // so a failed copy leaves no partial file under the name.
        QFile source(QDir(sourceDirectory).filePath(name));
        const QString target = QDir(targetDirectory).filePath(name);
        if (!source.copy(target)) {
            error = QStringLiteral("Cannot copy %1 to %2: %3").arg(source.fileName(), target, source.errorString());
            return false;
        }
    }
    return true;
}
