#include "launchmode.h"

LaunchMode launchModeFor(const QByteArrayList &arguments,
                         const QString &sourceDirectory,
                         const QString &parentDirectory,
                         bool relocatedCopy)
{
    const bool update = arguments.contains(QByteArrayLiteral("update"));
    const bool check = arguments.contains(QByteArrayLiteral("check-updates"));
    // A copy whose directory happens to occur in the calling application's
    // would otherwise copy itself again and again.
    const bool inside = !relocatedCopy && parentDirectory.indexOf(sourceDirectory, 0, Qt::CaseSensitive) != -1;

    if (check)
        return LaunchMode::Check;
    if (inside)
        return LaunchMode::Copy;
    if (update)
        return LaunchMode::Upgrade;
    return LaunchMode::None;
}
