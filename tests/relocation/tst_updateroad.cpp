// The whole road of an update on the sample installation, as real processes
// with the real window: the demo application starts the updater, which copies
// itself out and relaunches; the copy runs the sample maintenance tool, which
// updates the installation; the demo application is started again.

#include "reapedrun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const int boundMs = 90000;

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestUpdateRoad : public QObject
{
    Q_OBJECT

private slots:
    void updatesAndRestarts();
};

void TestUpdateRoad::updatesAndRestarts()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir root(work.path());
    QVERIFY(root.mkdir(QStringLiteral("tmp")));
    const QString temp = root.filePath(QStringLiteral("tmp"));

    // A step delay keeps the copy alive long enough to be looked at.
    QCOMPARE(QProcess::execute(QStringLiteral(SAMPLE_INSTALLATION_MAKER),
                               {QStringLiteral("--step-delay"), QStringLiteral("400"),
                                QStringLiteral(BUILD_DIRECTORY), root.filePath(QStringLiteral("sample"))}),
             0);
    const QDir installation(root.filePath(QStringLiteral("sample/installation")));
    const QString demo = installation.filePath(QStringLiteral("demo"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ReapedRun road(root.path());
    road.start(QStringLiteral(REAPER_PATH), demo, {QStringLiteral("--update")}, environment);

    // Catch the relaunched copy while it runs, for its command line and
    // working directory.
    QStringList copyCommandLine;
    QString copyWorkingDirectory;
    bool ended = false;
    for (QDeadlineTimer deadline(boundMs); !ended && !deadline.hasExpired();) {
        const QList<qint64> copies = ReapedRun::processesRunningFrom(temp);
        if (copyCommandLine.isEmpty() && !copies.isEmpty()) {
            const QString process = QStringLiteral("/proc/%1/").arg(copies.first());
            copyCommandLine = readText(process + QStringLiteral("cmdline")).split(QChar(0), Qt::SkipEmptyParts);
            copyWorkingDirectory = QFile::symLinkTarget(process + QStringLiteral("cwd"));
        }
        ended = road.waitForAllEnded(20);
    }
    const QString output = road.output();
    QVERIFY2(ended, qPrintable(output));

    // The copy ran from a private directory of its own in the temporary location.
    const QStringList copyDirectories = QDir(temp).entryList({QStringLiteral("updater-copy-*")}, QDir::Dirs);
    QCOMPARE(copyDirectories.size(), 1);
    const QString copyDirectory = QDir(temp).filePath(copyDirectories.first());
    const QString copy = QDir(copyDirectory).filePath(QStringLiteral("updater"));
    QCOMPARE(QFileInfo(copyDirectory).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                 | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QVERIFY2(output.contains(QStringLiteral("Copying From :  \"%1\"  : To :  \"%2\"\n")
                                 .arg(installation.path(), copyDirectory)),
             qPrintable(output));
    QCOMPARE(copyCommandLine, QStringList({copy, demo, QStringLiteral("update")}));
    QCOMPARE(copyWorkingDirectory, installation.path());
    QVERIFY2(output.contains(QStringLiteral("Upgrade Mode\n")), qPrintable(output));

    // The tool updated the installation.
    QVERIFY2(output.contains(QStringLiteral("Components updated successfully.")), qPrintable(output));
    QCOMPARE(readText(installation.filePath(QStringLiteral("VERSION.txt"))), QStringLiteral("1.1.0\n"));

    // The demo application was started again, without arguments, once the
    // tool had ended, and shows the new version.
    const QStringList lines = output.split(u'\n');
    const qsizetype restart = lines.indexOf(
        QStringLiteral("\"Ready to restart %1  (Calling : %1) \"").arg(demo));
    QVERIFY2(restart != -1, qPrintable(output));
    QVERIFY2(lines.indexOf(QStringLiteral("Demo App 1.1.0"), restart) != -1, qPrintable(output));
    QVERIFY(lines.contains(QStringLiteral("Demo App: the updater ended with exit code 0")));

    // Every process ended: the demo application, the detached copy and the
    // restarted demo application, each with exit code 0.
    QCOMPARE(road.endedProcesses(), QStringList({QStringLiteral("adopted\tdemo\texit 0"),
                                                 QStringLiteral("adopted\tupdater\texit 0"),
                                                 QStringLiteral("child\tdemo\texit 0")}));
}

QTEST_GUILESS_MAIN(TestUpdateRoad)
#include "tst_updateroad.moc"
