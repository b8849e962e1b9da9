/*
 * Finds the parent process's executable and converts its native path to a QString.
 */
#include "callingapplication.h"

#include "processquery.h"

#include <QFile>

QString callingApplicationPath()
{
    const std::uint32_t parentId = ProcessQuery::parentProcessId(ProcessQuery::currentProcessId());
    const ProcessQuery::NativePath path = ProcessQuery::executablePath(parentId);
#ifdef Q_OS_WIN
    return QString::fromStdWString(path);
#else
    // decodeName applies the local 8-bit file name encoding.
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}
