// The first instance's relocation as real processes: the calling application
// is the reaper copied into the installation, so that the updater finds it as
// its parent and the detached copy is handed back to it when orphaned.

#include "reapedrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper bound in milliseconds for the whole reaped run, relaunched copy included.
const int boundMs = 30000;

// QFile::copy does not overwrite an existing file, so the target is removed first; the target path
// is returned for direct assignment.
QString copyExecutable(const QString &source, const QString &target)
{
    QFile::remove(target);
    QFile::copy(source, target);
    return target;
}

} // namespace

class TestCopyMode : public QObject
{
    Q_OBJECT

private slots:
    void relocates_data();
    void relocates();

private:
    // Shared by all rows; each row works in its own subdirectory named after its data tag.
    QTemporaryDir m_work;
};

void TestCopyMode::relocates_data()
{
    // situation selects the setup in relocates; relaunched says whether a detached copy is
    // expected to run.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("relaunched");

    // Without arguments the copy is started all the same and ends with
    // "SHOULD NOT HAPPEN", which keeps these runs free of a window.
    QTest::newRow("no arguments") << "plain" << true;
    QTest::newRow("stale file of the same name in the temporary location") << "stale" << true;
    QTest::newRow("temporary location not writable") << "unwritable" << false;
    QTest::newRow("a relaunched copy does not relocate again") << "copy" << false;
    QTest::newRow("a look-alike directory open to others relocates") << "look-alike" << true;
}

void TestCopyMode::relocates()
{
    QFETCH(QString, situation);
    QFETCH(bool, relaunched);

    QVERIFY(m_work.isValid());
    // Spaces in the data tag become underscores, e.g. "no arguments" gives no_arguments, so each
    // row gets a distinct run directory.
    const QDir run(QDir(m_work.path()).filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
    QVERIFY(run.mkpath(QStringLiteral("tmp")));
    const QString temp = run.filePath(QStringLiteral("tmp"));

    // The installation: the updater and its calling application side by side.
    QString installation = run.filePath(QStringLiteral("installation"));
    // Here the installation lies in the temporary location under a name matching updater-copy-*,
    // so the updater runs from what looks like a relaunched copy's directory.
    if (situation == QLatin1String("copy") || situation == QLatin1String("look-alike")) {
        // Where a relaunched copy lives, with the calling application beside it.
        installation = QDir(temp).filePath(QStringLiteral("updater-copy-Rel4un"));
    }
    QVERIFY(QDir().mkpath(installation));
    // Only "copy" gets owner-only permissions like a real copy directory; "look-alike" keeps the
    // mode mkpath gave it.
    if (situation == QLatin1String("copy"))
        QVERIFY(QFile::setPermissions(installation, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString updater = copyExecutable(QStringLiteral(UPDATER_PATH), QDir(installation).filePath(QStringLiteral("updater")));
    // The caller is the reaper binary, so the updater's parent is an executable named caller in
    // the installation, and orphaned processes of the tree are handed back to it.
    const QString caller = copyExecutable(QStringLiteral(REAPER_PATH), QDir(installation).filePath(QStringLiteral("caller")));

    const QString staleMarker = run.filePath(QStringLiteral("stale-file-ran"));
    // If this script named updater in the temporary location were run, staleMarker would appear;
    // the end of the test checks that it does not.
    const QString staleFile = QDir(temp).filePath(QStringLiteral("updater"));
    if (situation == QLatin1String("stale")) {
        QFile stale(staleFile);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(staleMarker).toUtf8());
        stale.close();
        QVERIFY(stale.setPermissions(stale.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeOther));
    }
    QString tempLocation = temp;
    if (situation == QLatin1String("unwritable")) {
        // A plain file given as TMPDIR: nothing can be created inside it.
        tempLocation = run.filePath(QStringLiteral("not-a-directory"));
        QFile file(tempLocation);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tempLocation);
    ReapedRun road(run.path());
    road.start(caller, updater, {}, environment);
    // On failure the merged output is shown as the message.
    QVERIFY2(road.waitForAllEnded(boundMs), qPrintable(road.output()));
    const QString output = road.output();

    QStringList copyDirectories;
    // Every updater-copy-* directory except the installation itself counts as one made during this
    // run.
    for (const QString &name : QDir(temp).entryList({QStringLiteral("updater-copy-*")}, QDir::Dirs)) {
        const QString path = QDir(temp).filePath(name);
        if (path != installation)
            copyDirectories << path;
    }

    // For these rows only the reaper's direct child ran, nothing was copied, and the updater never
    // reached Restarting.
    if (!relaunched) {
        QCOMPARE(road.endedProcesses(), QStringList{QStringLiteral("child\tupdater\texit 0")});
        QVERIFY(copyDirectories.isEmpty());
        QVERIFY2(output.endsWith(QStringLiteral("SHOULD NOT HAPPEN\n")), qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("Restarting")));
        if (situation == QLatin1String("unwritable")) {
            QVERIFY(output.contains(QStringLiteral("Copy Mode\n")));
            QVERIFY2(output.contains(QStringLiteral("Cannot create a directory in %1").arg(tempLocation)), qPrintable(output));
        } else {
            QVERIFY2(!output.contains(QStringLiteral("Copy Mode")), qPrintable(output));
        }
        return;
    }

    QCOMPARE(copyDirectories.size(), 1);
    const QString copyDirectory = copyDirectories.first();
    // The copy directory must be private: read, write and execute for the owner only, as both
    // Owner and User flags for the test's own user.
    QCOMPARE(QFileInfo(copyDirectory).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                 | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    const QString copy = QDir(copyDirectory).filePath(QStringLiteral("updater"));
    // The two processes write at the same time once the copy runs; each one's
    // lines keep their order.
    const QStringList copyLines{QStringLiteral("Source :  \"%1\"  : Parent :  \"%2\"").arg(copy, caller),
                                QStringLiteral("SHOULD NOT HAPPEN")};
    // The copy's lines are taken out of the merged output one at a time; what remains must be
    // exactly the first instance's lines in their order.
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    QStringList firstInstanceLines = lines;
    for (const QString &line : copyLines)
        QVERIFY2(firstInstanceLines.removeOne(line), qPrintable(output));
    // Within the copy's own output the Source line comes before SHOULD NOT HAPPEN.
    QVERIFY(lines.indexOf(copyLines.at(0)) < lines.indexOf(copyLines.at(1)));
    QCOMPARE(firstInstanceLines, QStringList({
        QStringLiteral("Source :  \"%1\"  : Parent :  \"%2\"").arg(updater, caller),
        QStringLiteral("Copy Mode"),
        QStringLiteral("Copying From :  \"%1\"  : To :  \"%2\"").arg(installation, copyDirectory),
        QStringLiteral("\"Restarting : %1 %2\"").arg(copy, caller),
        QStringLiteral("Quitting application..."),
    }));
    // In the sorted report the detached copy was adopted by the reaper after its parent ended, and
    // the first instance was the direct child; both exited with 0.
    QCOMPARE(road.endedProcesses(),
             QStringList({QStringLiteral("adopted\tupdater\texit 0"), QStringLiteral("child\tupdater\texit 0")}));
    QVERIFY(!QFileInfo::exists(staleMarker));
}

QTEST_GUILESS_MAIN(TestCopyMode)
#include "tst_copymode.moc"
