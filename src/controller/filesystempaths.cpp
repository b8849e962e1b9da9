#include "filesystempaths.h"

#include <QDir>
#include <QFileInfo>

QString directoryOf(const QString &path)
{
    return QFileInfo(path).absoluteDir().path();
}
