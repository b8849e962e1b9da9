/*
 * Runs the built updater as a separate process in check mode against a throwaway installation. A
 * copy of the test tool acts as the calling application, and another, following a script written
 * beside it, acts as the maintenance tool. Each script line writes escaped bytes to one of the two
 * streams, sleeps, exits with a code or crashes. Each test then compares what the updater passed
 * on to its own standard output and error, and the code it exited with.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An installation with the calling application in app/ and a maintenance
// tool, a copy of the test tool following script, at its root.
class Installation
{
public:
    // A null script leaves out the maintenance tool altogether, which the "tool missing" row uses;
    // any non-null script, even an empty one, copies it.
    explicit Installation(const QString &toolScript)
    {
        QDir(m_root.path()).mkpath(QStringLiteral("app"));
        QFile::copy(QStringLiteral(TESTTOOL_PATH), callingApplication());
        if (toolScript.isNull())
            return;
        QFile::copy(QStringLiteral(TESTTOOL_PATH), tool());
        QFile script(tool() + QStringLiteral(".script"));
        if (script.open(QIODevice::WriteOnly))
            script.write(toolScript.toUtf8());
    }

    QString callingApplication() const { return m_root.filePath(QStringLiteral("app/demo")); }
    QString tool() const { return m_root.filePath(QStringLiteral("maintenancetool")); }

private:
    QTemporaryDir m_root;
};

struct Run
{
    QByteArray standardOutput;
    QByteArray standardError;
    int exitCode = -1;
};

Run runCheck(const Installation &installation, const QString &loggingRules)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    // Removing any message pattern from the environment keeps debug lines in the default form that
    // logChannel compares literally.
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(UPDATER_PATH), {installation.callingApplication(), QStringLiteral("check-updates")});
    Run run;
    if (!process.waitForFinished(20000))
        return run;
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    // The run keeps -1 when it outlasts 20 seconds and gets -2 when the updater did not exit
    // normally.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return run;
}

// Turns debug and critical messages off, so that the updater's standard error carries only what
// the tool wrote.
const QString silent = QStringLiteral("default.debug=false;default.critical=false");

} // namespace

class TestCheckMode : public QObject
{
    Q_OBJECT

private slots:
    void forwardsBothStreamsByteForByte();
    void unfinishedCharacterAtTheEndShows();
    void exitCode_data();
    void exitCode();
    void logChannel();
    void forwardsEachChunkAsItComes();
};

void TestCheckMode::forwardsBothStreamsByteForByte()
{
    // Split characters, a line without its end, an empty write (which the
    // pipe does not pass on), and output after a pause on both streams.
    Installation installation(QStringLiteral(
        "out [0] Checking for updates\\n\nerr caf\\xc3\nout \nsleep 100\nerr \\xa9\\n\nout [12] no line end\n"
        "sleep 100\nout , continued \\xe2\\x82\nsleep 100\nout \\xac\\n<?xml version=\"1.0\"?>\\n\nexit 0\n"));

    const Run run = runCheck(installation, silent);

    // The empty "out " write adds nothing, and the text written after each pause continues the
    // unterminated line, with the euro sign's bytes rejoined.
    QCOMPARE(run.standardOutput,
             QByteArray("[0] Checking for updates\n[12] no line end, continued \xe2\x82\xac\n<?xml version=\"1.0\"?>\n"));
    QCOMPARE(run.standardError, QByteArray("caf\xc3\xa9\n"));
    QCOMPARE(run.exitCode, 0);
}

void TestCheckMode::unfinishedCharacterAtTheEndShows()
{
    Installation installation(QStringLiteral("out abc\\xc3\nerr x\\xe2\\x82\nexit 0\n"));

    const Run run = runCheck(installation, silent);

    // The lone C3 at the end comes out as one replacement character, EF BF BD.
    QCOMPARE(run.standardOutput, QByteArray("abc\xef\xbf\xbd"));
    // However many replacement characters Qt makes of the unfinished bytes.
    QCOMPARE(run.standardError, "x" + QString::fromUtf8("\xe2\x82").toUtf8());
    QVERIFY(run.standardError.endsWith("\xef\xbf\xbd"));
    QCOMPARE(run.exitCode, 0);
}

void TestCheckMode::exitCode_data()
{
    QTest::addColumn<QString>("toolScript");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("updates or none") << QStringLiteral("out <updates/>\\n\nexit 0\n") << 0;
    QTest::newRow("repository unreachable") << QStringLiteral("out [5] Critical: unreachable\\n\nexit 1\n") << 1;
    QTest::newRow("nothing to do") << QStringLiteral("exit 3\n") << 3;
    // These two rows expect codes that come from the updater, 128 and 127, not codes the script
    // sets.
    QTest::newRow("tool crashed") << QStringLiteral("out half\ncrash\n") << 128;
    QTest::newRow("tool missing") << QString() << 127;
}

void TestCheckMode::exitCode()
{
    QFETCH(QString, toolScript);
    QFETCH(int, exitCode);

    Installation installation(toolScript);
    QCOMPARE(runCheck(installation, silent).exitCode, exitCode);
}

void TestCheckMode::logChannel()
{
    Installation installation(QStringLiteral("out [0] \"quoted\"\\tand tab\\n\nsleep 400\nerr oops\\n\nexit 0\n"));

    // Empty logging rules leave debug messages on, so standard error holds the updater's own log
    // as well as the tool's error output.
    const Run run = runCheck(installation, QString());

    QList<QByteArray> lines = run.standardError.split('\n');
    // Splitting on newlines leaves an empty piece after the last line end.
    QCOMPARE(lines.takeLast(), QByteArray());
    // The parent reported is this test binary, which started the updater. Each chunk from the tool
    // is logged again as a quoted debug string, and the error chunk appears raw before its quoted
    // copy.
    QCOMPARE(lines, QList<QByteArray>({
                        QStringLiteral("Source :  \"%1\"  : Parent :  \"%2\"")
                            .arg(QStringLiteral(UPDATER_PATH), QCoreApplication::applicationFilePath())
                            .toUtf8(),
                        "Check Mode",
                        "\"[0] \\\"quoted\\\"\\tand tab\\n\"",
                        "oops",
                        "\"oops\\n\"",
                        "Quitting application...",
                    }));
    QCOMPARE(run.standardOutput, QByteArray("[0] \"quoted\"\tand tab\n"));
    QCOMPARE(run.exitCode, 0);
}

void TestCheckMode::forwardsEachChunkAsItComes()
{
    Installation installation(QStringLiteral("out first\\n\nsleep 3000\nout second\\n\nexit 0\n"));

    QProcess process;
    process.start(QStringLiteral(UPDATER_PATH), {installation.callingApplication(), QStringLiteral("check-updates")});
    // A reader on a pipe gets the first line while the tool still runs, not
    // when the updater exits.
    QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() > 0, 10000);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("first\n"));
    // The updater still running shows that the first line came through during the tool's 3-second
    // pause.
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("second\n"));
}

// Makes a QCoreApplication without any GUI for the tests.
QTEST_GUILESS_MAIN(TestCheckMode)
#include "tst_checkmode.moc"
