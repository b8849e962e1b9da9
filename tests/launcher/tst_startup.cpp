#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real updater started as a child: what it says about where it and its
// caller run, and the mode it picks from that.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void logsSourceAndParentQuoted();
    void resolvesRelativeSourceAgainstWorkingDirectory();
};

void TestStartup::logsSourceAndParentQuoted()
{
    QTemporaryDir directory;
    // Quotes and backslashes in the path show escaped in the quoted value.
    const QString odd = directory.filePath(QStringLiteral("we\"ird\\dir"));
    QVERIFY(QDir().mkpath(odd));
    const QString updater = odd + QStringLiteral("/updater");
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_PATH), updater));

    QProcess process;
    process.start(updater, {});
    QVERIFY(process.waitForFinished(20000));

    QString escapedUpdater = updater;
    escapedUpdater.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    const QByteArray expected = QStringLiteral("Source :  \"%1\"  : Parent :  \"%2\"\nSHOULD NOT HAPPEN\n")
                                    .arg(escapedUpdater, QCoreApplication::applicationFilePath())
                                    .toUtf8();
    QCOMPARE(process.readAllStandardError(), expected);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestStartup::resolvesRelativeSourceAgainstWorkingDirectory()
{
    // The calling application starts "./updater" from its own directory: the
    // updater is inside the installation although its path is relative.
    QTemporaryDir installation;
    QTemporaryDir temporaryLocation;
    const QString caller = installation.filePath(QStringLiteral("demo"));
    QVERIFY(QFile::copy(QStringLiteral(TESTTOOL_PATH), caller));
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_PATH), installation.filePath(QStringLiteral("updater"))));
    QFile script(caller + QStringLiteral(".script"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("run ./updater\n");
    script.close();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporaryLocation.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(installation.path());
    process.start(caller, {});
    QVERIFY(process.waitForFinished(20000));

    const QList<QByteArray> lines = process.readAllStandardError().split('\n');
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.at(0), QStringLiteral("Source :  \"./updater\"  : Parent :  \"%1\"").arg(caller).toUtf8());
    QCOMPARE(lines.at(1), QByteArray("Copy Mode"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
