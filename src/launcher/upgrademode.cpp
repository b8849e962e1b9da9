#include "modes.h"

#include <QDebug>

int runUpgradeMode(int &argc, char **argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    qDebug() << "Upgrade Mode";
    return 0;
}
