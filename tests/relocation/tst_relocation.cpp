/*
 * Tests the relocation functions directly on scratch directories. init gives each test function,
 * and each of its data rows, a fresh temporary location under one QTemporaryDir. makeInstallation
 * rebuilds a fake installation that holds an executable named updater and chosen companion files.
 * The tests build cases on disk, such as permissions, symlinks, files in place of directories and
 * backdated timestamps, and then check both the returned values and what is left behind.
 */
#include "relocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/time.h>

namespace {

// Read, write and execute for the owner only; Qt reports the User flags alongside the Owner flags
// for the test's own files, so both are set to compare equal with QFileInfo::permissions.
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// On failure QVERIFY returns from this helper only; the calling test keeps running.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Creates path with its parents, then sets exactly permissions, replacing the mode mkpath gave;
// returns path for direct assignment.
QString makeDirectory(const QString &path, QFileDevice::Permissions permissions)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, permissions);
    return path;
}

} // namespace

class TestRelocation : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void createsAPrivateDirectoryEachRun();
    void cannotCreateInAnUnusableLocation();

    void copiesTheExecutableAndTheCompanionsPresent_data();
    void copiesTheExecutableAndTheCompanionsPresent();
    void failsWithoutAPartialFile();

    void recognisesOnlyItsOwnDirectories_data();
    void recognisesOnlyItsOwnDirectories();
    void removesOnlyItsOwnLeftovers();

private:
    QString makeInstallation(const QStringList &companions);

    QTemporaryDir m_work;
    // Per-test temporary location, set by init.
    QString m_temp;
};

void TestRelocation::init()
{
    QVERIFY(m_work.isValid());
    // Named after the test function, e.g. tmp-failsWithoutAPartialFile, so rows of one data-driven
    // function share the same path.
    m_temp = QDir(m_work.path()).filePath(QStringLiteral("tmp-%1").arg(QTest::currentTestFunction()));
    // init runs before every data row, and earlier rows leave directories behind, so the location
    // is emptied first.
    QDir(m_temp).removeRecursively();
    QVERIFY(QDir().mkpath(m_temp));
}

QString TestRelocation::makeInstallation(const QStringList &companions)
{
    const QString installation = QDir(m_work.path()).filePath(QStringLiteral("installation"));
    // Rebuilt from scratch on each call so companions from an earlier row do not linger.
    QDir(installation).removeRecursively();
    QDir().mkpath(installation);
    const QString executable = QDir(installation).filePath(QStringLiteral("updater"));
    writeFile(executable, "program");
    // Executable for owner and others, so the copy can be checked for keeping its executable
    // permission.
    QFile::setPermissions(executable, ownerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const QString &companion : companions)
        writeFile(QDir(installation).filePath(companion), companion.toUtf8());
    return installation;
}

void TestRelocation::createsAPrivateDirectoryEachRun()
{
    QString error;
    const QString first = createRelocationDirectory(m_temp, error);
    // Two calls in a row must give two different directories.
    const QString second = createRelocationDirectory(m_temp, error);
    QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(error));
    QVERIFY(first != second);
    for (const QString &directory : {first, second}) {
        const QFileInfo info(directory);
        QVERIFY(info.isDir());
        // Each directory must lie directly in the temporary location, be owner-only and be empty.
        QCOMPARE(info.absolutePath(), m_temp);
        QCOMPARE(info.permissions(), ownerOnly);
        QVERIFY(isRelocationDirectory(directory, m_temp));
        QVERIFY(QDir(directory).isEmpty());
    }
}

void TestRelocation::cannotCreateInAnUnusableLocation()
{
    // A plain file where the temporary directory should be: no user, root
    // included, can create anything inside it.
    const QString notADirectory = QDir(m_temp).filePath(QStringLiteral("file"));
    writeFile(notADirectory, "x");
    QString error;
    // Failure shows as an empty path, with the location's path in the error text.
    QVERIFY(createRelocationDirectory(notADirectory, error).isEmpty());
    QVERIFY(error.contains(notADirectory));
}

void TestRelocation::copiesTheExecutableAndTheCompanionsPresent_data()
{
    QTest::addColumn<QStringList>("companionFiles");
    QTest::addColumn<QStringList>("presentInInstallation");

    // The rows vary which of the requested companions actually exist; absent ones are expected to
    // be skipped without failure.
    const QStringList windowsLibraries{QStringLiteral("libEGL.dll"), QStringLiteral("libGLESv2.dll")};
    QTest::newRow("no companion files") << QStringList() << QStringList();
    QTest::newRow("both libraries") << windowsLibraries << windowsLibraries;
    QTest::newRow("libraries absent") << windowsLibraries << QStringList();
    QTest::newRow("one library absent") << windowsLibraries << QStringList{QStringLiteral("libGLESv2.dll")};
}

void TestRelocation::copiesTheExecutableAndTheCompanionsPresent()
{
    QFETCH(QStringList, companionFiles);
    QFETCH(QStringList, presentInInstallation);

    const QString installation = makeInstallation(presentInInstallation);
    QString error;
    const QString target = createRelocationDirectory(m_temp, error);
    QVERIFY2(copyIntoDirectory(installation, QStringLiteral("updater"), companionFiles, target, error),
             qPrintable(error));

    // Sorted to match entryList's name order; Hidden is listed so that no stray hidden file goes
    // unnoticed.
    QStringList expected = QStringList{QStringLiteral("updater")} + presentInInstallation;
    expected.sort();
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), expected);
    const QFileInfo copy(QDir(target).filePath(QStringLiteral("updater")));
    // The copied executable must still be executable.
    QVERIFY(copy.isExecutable());
    for (const QString &name : expected) {
        QFile original(QDir(installation).filePath(name));
        QFile copied(QDir(target).filePath(name));
        QVERIFY(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), original.readAll());
    }
}

void TestRelocation::failsWithoutAPartialFile()
{
    // A companion that cannot be read as a file (here a directory of that name)
    // stands for any copy that cannot be completed.
    const QString installation = makeInstallation({QStringLiteral("libEGL.dll")});
    // A directory named like the second companion makes that copy fail after libEGL.dll may
    // already have been copied.
    QVERIFY(QDir(installation).mkdir(QStringLiteral("libGLESv2.dll")));
    QString error;
    const QString target = createRelocationDirectory(m_temp, error);
    QVERIFY(!copyIntoDirectory(installation, QStringLiteral("updater"),
                               {QStringLiteral("libEGL.dll"), QStringLiteral("libGLESv2.dll")}, target, error));
    QVERIFY(error.contains(QStringLiteral("libGLESv2.dll")));
    // No partial file of the failed name is left in the target.
    QVERIFY(!QFileInfo::exists(QDir(target).filePath(QStringLiteral("libGLESv2.dll"))));

    // A missing executable fails as well and leaves nothing of its name behind.
    QVERIFY(!copyIntoDirectory(installation, QStringLiteral("missing"), {}, target, error));
    QVERIFY(!QFileInfo::exists(QDir(target).filePath(QStringLiteral("missing"))));
}

void TestRelocation::recognisesOnlyItsOwnDirectories_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expected");

    // kind selects how the candidate is built; expected is whether it must be recognised.
    QTest::newRow("made for a run") << "made" << true;
    QTest::newRow("made for a run, written unclean") << "unclean" << true;
    QTest::newRow("open to the group") << "group" << false;
    QTest::newRow("one level deeper") << "deeper" << false;
    QTest::newRow("other name") << "other name" << false;
    QTest::newRow("a file of that name") << "file" << false;
    QTest::newRow("a link to one made for a run") << "link" << false;
    QTest::newRow("the temporary location itself") << "temp" << false;
}

void TestRelocation::recognisesOnlyItsOwnDirectories()
{
    QFETCH(QString, kind);
    QFETCH(bool, expected);

    QString error;
    const QString made = createRelocationDirectory(m_temp, error);
    const QString name = QFileInfo(made).fileName();
    QString candidate;
    if (kind == QLatin1String("made")) {
        candidate = made;
    } else if (kind == QLatin1String("unclean")) {
        // The same directory written as tmp/./name/, which must still be recognised, so the path
        // has to be normalised before checking.
        candidate = m_temp + QStringLiteral("/./") + name + QLatin1Char('/');
    } else if (kind == QLatin1String("group")) {
        candidate = made;
        // Adding group read and execute makes the directory no longer private.
        QFile::setPermissions(made, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    } else if (kind == QLatin1String("deeper")) {
        // An owner-only directory with the same name, nested one level inside a made one.
        candidate = makeDirectory(QDir(made).filePath(name), ownerOnly);
    } else if (kind == QLatin1String("other name")) {
        // The prefix changes only the name; location and permissions are right.
        candidate = makeDirectory(QDir(m_temp).filePath(QStringLiteral("other-") + name), ownerOnly);
    } else if (kind == QLatin1String("file")) {
        candidate = made + QStringLiteral("-file");
        writeFile(candidate, "x");
    } else if (kind == QLatin1String("link")) {
        candidate = made + QStringLiteral("-link");
        // A symlink beside the made directory that points to it; it must not count as the
        // directory itself.
        QVERIFY(QFile::link(made, candidate));
    } else {
        candidate = m_temp;
    }
    QCOMPARE(isRelocationDirectory(candidate, m_temp), expected);
}

void TestRelocation::removesOnlyItsOwnLeftovers()
{
    QString error;
    const QString leftover = createRelocationDirectory(m_temp, error);
    // A leftover with content, to check that removal reaches into it.
    writeFile(QDir(leftover).filePath(QStringLiteral("updater")), "old copy");
    const QString emptyLeftover = createRelocationDirectory(m_temp, error);
    const QString name = QFileInfo(leftover).fileName();

    const QString groupReadable = makeDirectory(leftover + QStringLiteral("-shared"),
                                                ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const QString otherName = makeDirectory(QDir(m_temp).filePath(QStringLiteral("other-") + name), ownerOnly);
    const QString file = leftover + QStringLiteral("-file");
    writeFile(file, "x");
    // A link of that name must not lead the removal to its target.
    const QString outside = makeDirectory(QDir(m_work.path()).filePath(QStringLiteral("outside")), ownerOnly);
    writeFile(QDir(outside).filePath(QStringLiteral("precious")), "x");
    const QString link = leftover + QStringLiteral("-link");
    // The link sits in the temporary location with a name that extends the leftover's name.
    QVERIFY(QFile::link(outside, link));

    // One that another first instance has just made is not a leftover yet.
    const QString recent = createRelocationDirectory(m_temp, error);
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Everything except recent and link is backdated by an hour; utimes follows symlinks, so on
    // link it would change the times of outside.
    for (const QString &earlier : {leftover, emptyLeftover, groupReadable, otherName, file}) {
        const QByteArray path = QFile::encodeName(earlier);
        const struct timeval times[2] = {{anHourAgo.toSecsSinceEpoch(), 0}, {anHourAgo.toSecsSinceEpoch(), 0}};
        QCOMPARE(utimes(path.constData(), times), 0);
    }

    // The cutoff is ten minutes ago, so the hour-old entries are older than it and recent is not.
    removeLeftoverRelocationDirectories(m_temp, QDateTime::currentDateTime().addSecs(-600));

    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(!QFileInfo::exists(emptyLeftover));
    // exists follows links; isSymLink also accepts link on its own.
    for (const QString &kept : {recent, groupReadable, otherName, file, link})
        QVERIFY2(QFileInfo(kept).exists() || QFileInfo(kept).isSymLink(), qPrintable(kept));
    // The link's target and its contents survive, so removal did not follow the link.
    QVERIFY(QFileInfo::exists(QDir(outside).filePath(QStringLiteral("precious"))));
}

QTEST_GUILESS_MAIN(TestRelocation)
#include "tst_relocation.moc"
