#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The first instance copies itself into a directory of its own inside the
// temporary location, made for the run and readable by its owner only, so
// that neither a copy of an earlier run nor a file another program put into
// the shared temporary directory can be started in its place.

// Whether directory is one that createRelocationDirectory makes: directly
// inside tempLocation, with its name prefix, a real directory, and (where
// permissions say so) owned by this user and closed to everyone else.
bool isRelocationDirectory(const QString &directory, const QString &tempLocation);

// Removes the relocation directories of earlier runs, last changed before
// changedBefore, where they can be removed; nothing else in tempLocation is
// touched. Newer ones may belong to another first instance that is still
// copying or relaunching.
void removeLeftoverRelocationDirectories(const QString &tempLocation, const QDateTime &changedBefore);

// Creates a new relocation directory in tempLocation and returns its path;
// empty, with the reason in error, when it cannot be made.
QString createRelocationDirectory(const QString &tempLocation, QString &error);

// Copies sourceDirectory's fileName and those of companionFiles that exist
// beside it into targetDirectory, keeping their names. Returns false, with
// the reason in error, at the first file that cannot be copied whole.
bool copyIntoDirectory(const QString &sourceDirectory, const QString &fileName,
                       const QStringList &companionFiles, const QString &targetDirectory,
                       QString &error);
