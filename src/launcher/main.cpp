/*
 * Chooses a mode from the arguments after the program name and from the directories of the updater
 * and of the calling application, then hands argc and argv to that mode's function. A relocation
 * that fails and the None mode both end in the same debug line and exit code 0.
 */
#include "callingapplication.h"
#include "filesystempaths.h"
#include "launchmode.h"
#include "modes.h"
#include "relocation.h"

#include <QByteArrayList>
#include <QDebug>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    const QString parentPath = callingApplicationPath();
    const QString sourcePath = QString::fromUtf8(argc > 0 ? argv[0] : "");
    qDebug() << "Source : " << sourcePath << " : Parent : " << parentPath;

    QByteArrayList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QByteArray(argv[index]);

    const QString sourceDirectory = directoryOf(sourcePath);
    // Checking the directory against the temporary location tells whether this process already
    // runs from a relocation directory there, so that it is not copied again.
    const bool relocatedCopy = isRelocationDirectory(
        sourceDirectory, QStandardPaths::writableLocation(QStandardPaths::TempLocation));

    switch (launchModeFor(arguments, sourceDirectory, directoryOf(parentPath), relocatedCopy)) {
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
