/*
 * Runs a check-only update without a window, exiting with the run's code.
 */
#include "modes.h"

#include "qmlinterface.h"

#include <QCoreApplication>
#include <QDebug>

int runCheckMode(int &argc, char **argv)
{
    qDebug() << "Check Mode";
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The full argument list goes in; checkForUpdates drops the program name itself.
    QMLInterface::instance()->checkForUpdates(arguments, true);
    return QCoreApplication::exec();
}
