#include "callingapplication.h"
#include "filesystempaths.h"
#include "launchmode.h"
#include "modes.h"

#include <QByteArrayList>
#include <QDebug>

int main(int argc, char *argv[])
{
    const QString parentPath = callingApplicationPath();
    const QString sourcePath = QString::fromUtf8(argc > 0 ? argv[0] : "");
    qDebug() << "Source : " << sourcePath << " : Parent : " << parentPath;

    QByteArrayList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QByteArray(argv[index]);

    switch (launchModeFor(arguments, directoryOf(sourcePath), directoryOf(parentPath))) {
    case LaunchMode::Check:
        return runCheckMode(argc, argv);
    case LaunchMode::Upgrade:
        return runUpgradeMode(argc, argv);
    case LaunchMode::Copy:
        if (runCopyMode(argc, argv, parentPath))
            return 0;
        break;
    case LaunchMode::None:
        break;
    }
    qDebug() << "SHOULD NOT HAPPEN";
    return 0;
}
