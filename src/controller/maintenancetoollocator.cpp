/*
 * Lists the search directories in order without blanks or repeats, then returns the first
 * executable maintenance tool found in them.
 */
#include "maintenancetoollocator.h"

#include <QDir>
#include <QFileInfo>

QString maintenanceToolFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("maintenancetool.exe");
#else
    return QStringLiteral("maintenancetool");
#endif
}

QStringList maintenanceToolDirectories(const QString &callingDirectory,
                                       const QString &installationRoot,
                                       const QString &ownDirectory)
{
    QStringList directories;
    for (const QString &directory : {callingDirectory, installationRoot, ownDirectory}) {
        // Skips empty entries, so an unknown installation leaves only the own directory; repeats
        // are searched once.
        if (!directory.isEmpty() && !directories.contains(directory))
            directories << directory;
    }
    return directories;
}

QString findMaintenanceTool(const QStringList &directories)
{
    for (const QString &directory : directories) {
        const QFileInfo candidate(QDir(directory), maintenanceToolFileName());
        // A directory or an unexecutable file with that name is skipped.
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return QString();
}
