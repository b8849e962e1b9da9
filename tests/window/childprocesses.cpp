/*
 * Lists this process's direct children by scanning the numeric entries of /proc, reading each
 * one's stat line and comparing its parent-ID field with the application's own ID. Entries that
 * cannot be parsed or opened, such as a process that ended during the scan, are skipped.
 */
#include "childprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QList<qint64> childProcessIds()
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isProcess = false;
        const qint64 id = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // Cutting after the last ")" plus its space leaves "state ppid ...", so the parent ID is
        // field 1: for "42 (a) b) S 17 ..." that gives "S 17 ...", and field 1 is "17".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == QCoreApplication::applicationPid())
            children << id;
    }
    return children;
}
