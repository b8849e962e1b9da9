#include "processquery.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString executablePathOf(std::uint32_t processId)
{
    return QFile::decodeName(QByteArray::fromStdString(ProcessQuery::executablePath(processId)));
}

} // namespace

// The Linux process queries against real child processes.
class TestProcessQuery : public QObject
{
    Q_OBJECT

private slots:
    void ownProcess();
    void childProcess_data();
    void childProcess();
    void unknownProcess();
};

void TestProcessQuery::ownProcess()
{
    const std::uint32_t own = ProcessQuery::currentProcessId();
    QCOMPARE(qint64(own), QCoreApplication::applicationPid());
    QCOMPARE(executablePathOf(own), QCoreApplication::applicationFilePath());
}

void TestProcessQuery::childProcess_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("replaceWhileRunning");

    QTest::newRow("plain") << QStringLiteral("demo") << false;
    // The command name in /proc/<id>/stat is cut to 15 bytes and may hold
    // spaces and parentheses.
    QTest::newRow("parentheses and spaces") << QStringLiteral("a) b (c d) e f g h") << false;
    // An update replaces the executable of a running application.
    QTest::newRow("replaced while running") << QStringLiteral("demo") << true;
}

void TestProcessQuery::childProcess()
{
    QFETCH(QString, name);
    QFETCH(bool, replaceWhileRunning);

    QTemporaryDir directory;
    const QString path = directory.filePath(name);
    QVERIFY(QFile::copy(QStringLiteral(TESTTOOL_PATH), path));
    QFile script(path + QStringLiteral(".script"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("sleep 5000\n");
    script.close();

    QProcess child;
    child.start(path, {});
    QVERIFY(child.waitForStarted());
    // The child has run its own code once it has recorded its run.
    QTRY_VERIFY(QFile::exists(path + QStringLiteral(".calls")));
    if (replaceWhileRunning) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(QStringLiteral(TESTTOOL_PATH), path));
    }

    const auto childId = static_cast<std::uint32_t>(child.processId());
    QCOMPARE(ProcessQuery::parentProcessId(childId), ProcessQuery::currentProcessId());
    QCOMPARE(executablePathOf(childId), path);
    child.kill();
    child.waitForFinished();
}

void TestProcessQuery::unknownProcess()
{
    QCOMPARE(ProcessQuery::parentProcessId(0), 0u);
    QCOMPARE(executablePathOf(0), QString());
    // Above the kernel's largest process ID.
    QCOMPARE(ProcessQuery::parentProcessId(4194305u), 0u);
    QCOMPARE(executablePathOf(4194305u), QString());
}

QTEST_GUILESS_MAIN(TestProcessQuery)
#include "tst_processquery.moc"
