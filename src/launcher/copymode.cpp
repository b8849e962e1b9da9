#include "modes.h"

#include <QCoreApplication>
#include <QDebug>

bool runCopyMode(int &argc, char **argv, const QString &parentPath)
{
    Q_UNUSED(parentPath);
    qDebug() << "Copy Mode";
    QCoreApplication application(argc, argv);
    return false;
}
