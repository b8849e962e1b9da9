#pragma once

#include <QString>
#include <QStringList>

// "maintenancetool" with the platform's executable suffix.
QString maintenanceToolFileName();

// Where an installation keeps its maintenance tool: the calling application's
// directory, then the installation root above it, then (when given) the
// updater's own directory. Never the search path: an elevated updater must not
// run whatever lies first on it.
QStringList maintenanceToolDirectories(const QString &callingDirectory,
                                       const QString &installationRoot,
                                       const QString &ownDirectory);

// The absolute path of the first existing executable maintenance tool in
// directories; empty when there is none.
QString findMaintenanceTool(const QStringList &directories);
