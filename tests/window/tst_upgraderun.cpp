// The built updater, run from outside an installation as the relaunched copy
// runs, against the test tool on a real X display: it shows the window, runs
// the maintenance tool, restarts the calling application and quits with 0.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class UpgradeRunTest : public QObject
{
    Q_OBJECT

private slots:
    void updateRestartsTheCallingApplication();
};

void UpgradeRunTest::updateRestartsTheCallingApplication()
{
    // The copy and the installation lie apart, so the updater is outside.
    QTemporaryDir relocated;
    QTemporaryDir installation;
    const QString updater = relocated.filePath(QStringLiteral("updater"));
    const QString directory = installation.filePath(QStringLiteral("app"));
    const QString application = directory + QStringLiteral("/caller");
    QVERIFY(QDir().mkpath(directory));
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_PATH), updater));
    QVERIFY(QFile::copy(QStringLiteral(TESTTOOL_PATH), application));
    QVERIFY(QFile::copy(QStringLiteral(TESTTOOL_PATH), directory + QStringLiteral("/maintenancetool")));
    QFile script(directory + QStringLiteral("/maintenancetool.script"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("out Downloading\\n\nsleep 200\nout Installing\\n\n");
    script.close();

    QProcess run;
    run.start(updater, {application, QStringLiteral("update")});
    QVERIFY2(run.waitForFinished(60000), "the updater ends by itself");
    const QString logChannel = QString::fromUtf8(run.readAllStandardError());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.exitCode() == 0, qPrintable(logChannel));
    QCOMPARE(run.readAllStandardOutput(), QByteArray("Downloading\nInstalling\n"));

    const QStringList lines = logChannel.split(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Upgrade Mode")), qPrintable(logChannel));
    QVERIFY2(lines.contains(QStringLiteral("\"Ready to restart %1  (Calling : %1) \"").arg(application)),
             qPrintable(logChannel));
    QVERIFY2(lines.contains(QStringLiteral("Quitting application...")), qPrintable(logChannel));

    // Restarted once, detached and without arguments.
    QFile calls(application + QStringLiteral(".calls"));
    QTRY_VERIFY_WITH_TIMEOUT(calls.exists() && calls.size() > 0, 10000);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    const QList<QByteArray> restarts = calls.readAll().split('\n');
    QCOMPARE(restarts.size(), 2);
    QVERIFY2(!restarts.first().contains('\t'), restarts.first().constData());
}

QTEST_GUILESS_MAIN(UpgradeRunTest)

#include "tst_upgraderun.moc"
