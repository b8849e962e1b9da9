/*
 * Maps a path to its absolute containing directory through QFileInfo.
 */
#include "filesystempaths.h"

#include <QDir>
#include <QFileInfo>

QString directoryOf(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).absoluteDir().path();
}
