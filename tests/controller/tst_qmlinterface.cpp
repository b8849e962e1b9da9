/*
 * Tests the QMLInterface controller in the test's own process and event loop. Each test builds a
 * throwaway installation in which copies of the test tool act as the calling application in app/
 * and as the maintenance tool at the root. Each copy follows a script written beside it and logs
 * every run as a line in a .calls file, and the tests read those files back. checkForUpdates only
 * starts a run; runEventLoop then waits until the controller quits the loop with a code, or
 * returns NotQuit when the safety timer fires first. Every test shares the one controller
 * instance, so state and logs carry over and the order of the slots matters.
 */
#include "qmlinterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// What the event loop returns when the controller did not quit it.
constexpr int NotQuit = 99;

// A temporary installation: the calling application in app/, the maintenance
// tool at the root, both copies of the test tool.
class Installation
{
public:
    // Only the calling application is made here; a test that needs a maintenance tool adds one
    // with addTool or writes its own file at tool().
    Installation()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("app"));
        QFile::copy(QStringLiteral(TESTTOOL_PATH), callingApplication());
    }

    QString root() const { return m_root.path(); }
    QString appDirectory() const { return root() + QStringLiteral("/app"); }
    QString callingApplication() const { return appDirectory() + QStringLiteral("/demo"); }
    QString tool() const { return root() + QStringLiteral("/maintenancetool"); }

    void addTool(const QString &script) const { addTestTool(tool(), script); }

    // On a failed check QVERIFY records the failure and returns from this helper only, so the
    // calling test goes on without the tool or its script.
    static void addTestTool(const QString &path, const QString &script)
    {
        QVERIFY(QFile::copy(QStringLiteral(TESTTOOL_PATH), path));
        QFile file(path + QStringLiteral(".script"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
    }

    // One line a run of program: its working directory, then its arguments.
    static QList<QStringList> calls(const QString &program)
    {
        // A program that never ran has no .calls file, and that reads as an empty list.
        QFile file(program + QStringLiteral(".calls"));
        QList<QStringList> result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        // Empty lines are skipped, including the one after the last line end; the remaining lines
        // are split into fields on tabs.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                result << QString::fromUtf8(line).split(u'\t');
        }
        return result;
    }

private:
    QTemporaryDir m_root;
};

// The argument list the maintenance tool is expected to receive: the mode word, then the same
// three flags in this fixed order.
QStringList toolArguments(const QString &word)
{
    return {word, QStringLiteral("--confirm-command"), QStringLiteral("--accept-messages"),
            QStringLiteral("--accept-licenses")};
}

// Runs the event loop until the controller quits it, or until safetyMs pass.
int runEventLoop(int safetyMs)
{
    // The timer lives on this stack frame and stops when it goes out of scope, so a safety timeout
    // cannot fire into a later test's loop.
    QTimer safety;
    safety.setSingleShot(true);
    // NotQuit differs from every code the controller is expected to quit with in these tests, so a
    // timeout cannot pass for a real end.
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(NotQuit); });
    safety.start(safetyMs);
    return QCoreApplication::exec();
}

// Puts a directory first on PATH for as long as it lives.
class PathPrefix
{
public:
    explicit PathPrefix(const QString &directory) : m_oldPath(qgetenv("PATH"))
    {
        // The new directory is joined with ':', the PATH separator of Unix-like systems, so it is
        // searched before every old entry.
        qputenv("PATH", QFile::encodeName(directory) + ':' + m_oldPath);
    }
    // Restores the saved value, so later tests see PATH unchanged.
    ~PathPrefix() { qputenv("PATH", m_oldPath); }

private:
    const QByteArray m_oldPath;
};

// Makes a directory the current one for as long as it lives.
class CurrentDirectory
{
public:
    explicit CurrentDirectory(const QString &directory) : m_oldDirectory(QDir::currentPath())
    {
        // Restored by the destructor, so a relative path in a later test resolves as before.
        QDir::setCurrent(directory);
    }
    ~CurrentDirectory() { QDir::setCurrent(m_oldDirectory); }

private:
    const QString m_oldDirectory;
};

// Keeps only the first argument of each recorded updateStateChanged emission, as an int, so a
// whole run can be compared with one list of enum values.
QList<int> states(const QSignalSpy &spy)
{
    QList<int> result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toInt();
    return result;
}

} // namespace

class TestQMLInterface : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing has touched the instance yet.
    void freshInstance();
    void metaObjectMethods();
    void metaObjectProperties();
    void setUpdateStateNotifiesEveryTime_data();
    void setUpdateStateNotifiesEveryTime();
    void setLogsAppendsAndClears();
    void cancelUpdateInAnyState();

    void updateRunLogsRunsAndRestarts();
    void toolEnd_data();
    void toolEnd();
    void forwardsSplitCharactersWhole();
    void cancellation_data();
    void cancellation();
    void toolThatCannotStart_data();
    void toolThatCannotStart();
    void neverRunsAToolOutsideTheInstallation_data();
    void neverRunsAToolOutsideTheInstallation();
    void callingApplicationThatCannotStart();
    void restartNeverSearchesThePath();
    void relativeCallingApplicationLocatesNoInstallation_data();
    void relativeCallingApplicationLocatesNoInstallation();
    void secondRunWhileActiveIsRefused();
    void terminateUpdate();

private:
    // A pointer to the single instance; no test deletes it, which is why most tests clear the logs
    // before they compare them.
    QMLInterface *controller = QMLInterface::instance();
};

void TestQMLInterface::freshInstance()
{
    QCOMPARE(controller, QMLInterface::instance());
    QCOMPARE(controller->updateState(), QMLInterface::Undef);
    QCOMPARE(controller->updateStateMessage(), QStringLiteral("Init..."));
    QCOMPARE(controller->logs(), QString());

    // Without a run there is nothing to restart.
    QSignalSpy stateSpy(controller, &QMLInterface::updateStateChanged);
    // With no run yet, terminateUpdate neither emits a state change nor quits the loop, so the
    // loop lasts until the 50 ms safety timer.
    controller->terminateUpdate();
    QCOMPARE(stateSpy.count(), 0);
    QCOMPARE(runEventLoop(50), NotQuit);
}

void TestQMLInterface::metaObjectMethods()
{
    struct Method
    {
        QMetaMethod::MethodType type;
        QMetaMethod::Access access;
        const char *signature;
        QList<QByteArray> parameterNames;
        const char *returnType;
    };
    // Listed in the order the meta-object holds them: the signals first, then the public slots,
    // then the private ones that receive the tool's output and its end.
    const QList<Method> expected = {
        {QMetaMethod::Signal, QMetaMethod::Public, "updateStateChanged(QMLInterface::UpdateState)", {"p_state"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "updateStateMessageChanged(QString)", {"p_stateMessage"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "logsChanged()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "checkForUpdates(QStringList,bool)", {"p_updateArguments", "p_checkOnly"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "cancelUpdate()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "terminateUpdate()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "applicationVersion()", {}, "QString"},
        {QMetaMethod::Slot, QMetaMethod::Public, "updateState()", {}, "QMLInterface::UpdateState"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setUpdateState(QMLInterface::UpdateState)", {"p_state"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "updateStateMessage()", {}, "QString"},
        {QMetaMethod::Slot, QMetaMethod::Public, "logs()", {}, "QString"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setLogs(QString)", {"p_logs"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Private, "onReadyReadStandardOutput()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Private, "onReadyReadStandardError()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Private, "onFinished(int,QProcess::ExitStatus)", {"p_code", "p_status"}, "void"},
    };

    const QMetaObject &meta = QMLInterface::staticMetaObject;
    QCOMPARE(meta.className(), "QMLInterface");
    // Counting from methodOffset leaves out the methods QObject itself declares, so only the
    // controller's own methods are counted.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
    for (int index = 0; index < expected.size(); ++index) {
        const QMetaMethod method = meta.method(meta.methodOffset() + index);
        QCOMPARE(method.methodSignature(), QByteArray(expected[index].signature));
        QCOMPARE(method.methodType(), expected[index].type);
        QCOMPARE(method.access(), expected[index].access);
        QCOMPARE(method.parameterNames(), expected[index].parameterNames);
        // For a method, typeName is its return type.
        QCOMPARE(method.typeName(), expected[index].returnType);
    }

    const QMetaEnum updateState = meta.enumerator(meta.indexOfEnumerator("UpdateState"));
    QVERIFY(updateState.isValid());
    QVERIFY(!updateState.isFlag());
    QVERIFY(!updateState.isScoped());
    // Undef is -1 and the others count up from 0, checked key by key in declaration order.
    const QList<QPair<const char *, int>> keys = {{"Undef", -1}, {"Starting", 0}, {"Started", 1},
                                                  {"Finished", 2}, {"Errored", 3}, {"Canceled", 4}};
    QCOMPARE(updateState.keyCount(), keys.size());
    for (int index = 0; index < keys.size(); ++index) {
        QCOMPARE(updateState.key(index), keys[index].first);
        QCOMPARE(updateState.value(index), keys[index].second);
    }
}

void TestQMLInterface::metaObjectProperties()
{
    struct Property
    {
        const char *name;
        const char *type;
        bool writable;
        const char *notify;
        bool final;
        bool constant;
    };
    // updateStateMessage is read-only and FINAL; applicationVersion is CONSTANT and has no notify
    // signal; logs is writable, and setLogsAppendsAndClears relies on that.
    const QList<Property> expected = {
        {"updateState", "QMLInterface::UpdateState", true, "updateStateChanged", false, false},
        {"updateStateMessage", "QString", false, "updateStateMessageChanged", true, false},
        {"applicationVersion", "QString", false, nullptr, false, true},
        {"logs", "QString", true, "logsChanged", false, false},
    };

    const QMetaObject &meta = QMLInterface::staticMetaObject;
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), expected.size());
    for (int index = 0; index < expected.size(); ++index) {
        const QMetaProperty property = meta.property(meta.propertyOffset() + index);
        QCOMPARE(property.name(), expected[index].name);
        QCOMPARE(property.typeName(), expected[index].type);
        QCOMPARE(property.isWritable(), expected[index].writable);
        QCOMPARE(property.hasNotifySignal(), expected[index].notify != nullptr);
        if (expected[index].notify)
            QCOMPARE(property.notifySignal().name(), QByteArray(expected[index].notify));
        QCOMPARE(property.isFinal(), expected[index].final);
        QCOMPARE(property.isConstant(), expected[index].constant);
    }
    // The updateState property is typed by the registered enum rather than by a plain int.
    QVERIFY(meta.property(meta.indexOfProperty("updateState")).isEnumType());
}

void TestQMLInterface::setUpdateStateNotifiesEveryTime_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");

    QTest::newRow("Undef") << int(QMLInterface::Undef) << QStringLiteral("Init...");
    QTest::newRow("Starting") << int(QMLInterface::Starting) << QStringLiteral("Starting...");
    QTest::newRow("Started") << int(QMLInterface::Started) << QStringLiteral("Started...");
    QTest::newRow("Finished") << int(QMLInterface::Finished) << QStringLiteral("Finished...");
    QTest::newRow("Errored has no message") << int(QMLInterface::Errored) << QString();
    QTest::newRow("Canceled") << int(QMLInterface::Canceled) << QStringLiteral("Canceled...");
    // 7 is none of the enum's values; the controller still stores it and reports it back, with an
    // empty message.
    QTest::newRow("outside the keys") << 7 << QString();
}

void TestQMLInterface::setUpdateStateNotifiesEveryTime()
{
    QFETCH(int, state);
    QFETCH(QString, message);

    QSignalSpy stateSpy(controller, &QMLInterface::updateStateChanged);
    QSignalSpy messageSpy(controller, &QMLInterface::updateStateMessageChanged);
    const auto updateState = static_cast<QMLInterface::UpdateState>(state);

    // The second call sets the same value: both signals come again.
    controller->setUpdateState(updateState);
    // Both calls are counted below: two state signals and two message signals for one value.
    controller->setUpdateState(updateState);

    QCOMPARE(controller->updateState(), updateState);
    QCOMPARE(controller->updateStateMessage(), message);
    QCOMPARE(states(stateSpy), QList<int>({state, state}));
    QCOMPARE(messageSpy.count(), 2);
    QCOMPARE(messageSpy.at(1).at(0).toString(), message);
    // The message sent with the signal, the getter and the property read all agree.
    QCOMPARE(controller->property("updateStateMessage").toString(), message);
}

void TestQMLInterface::setLogsAppendsAndClears()
{
    QSignalSpy logsSpy(controller, &QMLInterface::logsChanged);

    // setLogs appends its argument, except an empty one, which clears the log.
    controller->setLogs(QString());
    controller->setLogs(QStringLiteral("abc"));
    controller->setLogs(QStringLiteral("def"));
    QCOMPARE(controller->logs(), QStringLiteral("abcdef"));

    // Writing the property appends too.
    controller->setProperty("logs", QStringLiteral("\nghi"));
    QCOMPARE(controller->logs(), QStringLiteral("abcdef\nghi"));

    // An empty string that is not null clears the log as well.
    controller->setLogs(QStringLiteral(""));
    QCOMPARE(controller->logs(), QString());
    // Five calls give five signals, so even clearing an already empty log at the start emits
    // logsChanged.
    QCOMPARE(logsSpy.count(), 5);
}

void TestQMLInterface::cancelUpdateInAnyState()
{
    // Cancelling from each of these states, including Undef and Finished, lands in Canceled with
    // exactly one message change.
    for (const QMLInterface::UpdateState state : {QMLInterface::Undef, QMLInterface::Started, QMLInterface::Finished}) {
        controller->setUpdateState(state);
        QSignalSpy messageSpy(controller, &QMLInterface::updateStateMessageChanged);
        controller->cancelUpdate();
        QCOMPARE(controller->updateState(), QMLInterface::Canceled);
        QCOMPARE(messageSpy.count(), 1);
        QCOMPARE(messageSpy.at(0).at(0).toString(), QStringLiteral("Canceled..."));
    }
}

void TestQMLInterface::updateRunLogsRunsAndRestarts()
{
    Installation installation;
    // Pauses keep the two streams' chunks in the order written.
    installation.addTool(QStringLiteral("out first line\\n\nsleep 300\nerr a warning\\n\nsleep 300\nout last line\\n\nexit 0\n"));
    controller->setLogs(QString());
    QSignalSpy stateSpy(controller, &QMLInterface::updateStateChanged);
    QSignalSpy messageSpy(controller, &QMLInterface::updateStateMessageChanged);

    // The first argument stands where the updater's own path goes and is only logged; the second
    // is the calling application, from whose directory the installation is found.
    const QStringList arguments = {QStringLiteral("/tmp/copy/updater"), installation.callingApplication(),
                                   QStringLiteral("update")};
    controller->checkForUpdates(arguments, false);
    // checkForUpdates returns at once in Starting; the tool runs while the event loop turns.
    QCOMPARE(controller->updateState(), QMLInterface::Starting);
    // An update run quits the loop with 0 once it has finished and restarted the calling
    // application.
    QCOMPARE(runEventLoop(10000), 0);

    const QString calling = installation.callingApplication();
    // The pieces are joined without separators, because the controller's own messages end in no
    // line break and the tool's output runs straight on after them.
    QCOMPARE(controller->logs(),
             QStringLiteral("Checking with arguments : /tmp/copy/updater %1 update").arg(calling)
                 + QStringLiteral("Starting : %1 update --confirm-command --accept-messages --accept-licenses")
                       .arg(installation.tool())
                 + QStringLiteral("first line\na warning\nlast line\n")
                 + QStringLiteral("Ready to restart %1  (Calling : %1) ").arg(calling));
    // Errored comes with the tool's error line between the two output lines, Started returns with
    // the next output, and Finished closes the run.
    QCOMPARE(states(stateSpy), QList<int>({QMLInterface::Starting, QMLInterface::Started, QMLInterface::Errored,
                                           QMLInterface::Started, QMLInterface::Finished}));
    // Each state change also changes the message, one for one.
    QCOMPARE(messageSpy.count(), stateSpy.count());

    // The tool runs at the installation's root; the calling application is
    // started again there, without arguments.
    QCOMPARE(Installation::calls(installation.tool()),
             QList<QStringList>({QStringList{installation.root()} + toolArguments(QStringLiteral("update"))}));
    // The restarted application runs on its own, so its .calls file may appear only after the loop
    // has returned; QTRY_COMPARE polls for it.
    QTRY_COMPARE(Installation::calls(calling), QList<QStringList>({{installation.root()}}));
}

void TestQMLInterface::toolEnd_data()
{
    QTest::addColumn<bool>("checkOnly");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("loopResult");
    QTest::addColumn<bool>("restarted");

    QTest::newRow("update, success") << false << QStringLiteral("exit 0") << 0 << true;
    QTest::newRow("update, failure") << false << QStringLiteral("exit 3") << 0 << true;
    QTest::newRow("update, crash") << false << QStringLiteral("crash") << 0 << true;
    QTest::newRow("check, success") << true << QStringLiteral("exit 0") << 0 << false;
    // A check passes the tool's exit code on, 128 for a crash, while an update quits with 0
    // whatever the tool did and restarts the application.
    QTest::newRow("check, repository unreachable") << true << QStringLiteral("exit 1") << 1 << false;
    QTest::newRow("check, crash") << true << QStringLiteral("crash") << 128 << false;
}

void TestQMLInterface::toolEnd()
{
    QFETCH(bool, checkOnly);
    QFETCH(QString, ending);
    QFETCH(int, loopResult);
    QFETCH(bool, restarted);

    Installation installation;
    installation.addTool(QStringLiteral("out working\\n\n") + ending + u'\n');
    const QString word = checkOnly ? QStringLiteral("check-updates") : QStringLiteral("update");

    controller->checkForUpdates({QStringLiteral("updater"), installation.callingApplication(), word}, checkOnly);
    QCOMPARE(runEventLoop(10000), loopResult);
    // A failing or crashing tool still leaves the controller in Finished, not in Errored.
    QCOMPARE(controller->updateState(), QMLInterface::Finished);

    // A check runs beside the calling application; an update at the root.
    const QString toolDirectory = checkOnly ? installation.appDirectory() : installation.root();
    QCOMPARE(Installation::calls(installation.tool()),
             QList<QStringList>({QStringList{toolDirectory} + toolArguments(word)}));
    // Only an update that restarted the application ends its log with the restart text.
    QCOMPARE(controller->logs().endsWith(QStringLiteral("(Calling : %1) ").arg(installation.callingApplication())),
             restarted);
    if (restarted)
        QTRY_COMPARE(Installation::calls(installation.callingApplication()).size(), 1);
    else
        QCOMPARE(Installation::calls(installation.callingApplication()).size(), 0);
}

void TestQMLInterface::forwardsSplitCharactersWhole()
{
    Installation installation;
    // "é" is C3 A9 and "ï" C3 AF; their bytes come in separate writes, on
    // standard output with a write that holds nothing but the first byte.
    installation.addTool(QStringLiteral("out caf\nsleep 300\nout \\xc3\nsleep 300\nout \\xa9 ok\\n\nsleep 300\n"
                                        "err na\\xc3\nsleep 300\nerr \\xafve\\n\nexit 0\n"));
    controller->setLogs(QString());
    QSignalSpy logsSpy(controller, &QMLInterface::logsChanged);

    controller->checkForUpdates({QStringLiteral("updater"), installation.callingApplication(),
                                 QStringLiteral("check-updates")}, true);
    QCOMPARE(runEventLoop(10000), 0);

    QVERIFY2(controller->logs().startsWith(QStringLiteral("Checking with arguments : ")), qPrintable(controller->logs()));
    // The lead byte held back from one chunk is joined to the next chunk before decoding, so both
    // words come out whole.
    QVERIFY2(controller->logs().endsWith(QStringLiteral("café ok\nnaïve\n")), qPrintable(controller->logs()));
    QVERIFY(!controller->logs().contains(QChar::ReplacementCharacter));
    // Two texts of the run, then one append for each chunk that holds a whole
    // character: the read of a lone first byte neither cleared nor grew the log.
    QCOMPARE(logsSpy.count(), 6);
}

void TestQMLInterface::cancellation_data()
{
    QTest::addColumn<QString>("afterCancel");
    QTest::addColumn<int>("finalState");
    QTest::addColumn<bool>("restarted");

    // A cancelled run with no later output stays in Canceled and never quits the loop; later
    // output on either stream lets the run end in Finished and restart as usual.
    QTest::newRow("no later output") << QString() << int(QMLInterface::Canceled) << false;
    QTest::newRow("later output") << QStringLiteral("out still here\\n\n") << int(QMLInterface::Finished) << true;
    QTest::newRow("later error output") << QStringLiteral("err still here\\n\n") << int(QMLInterface::Finished) << true;
}

void TestQMLInterface::cancellation()
{
    QFETCH(QString, afterCancel);
    QFETCH(int, finalState);
    QFETCH(bool, restarted);

    Installation installation;
    installation.addTool(QStringLiteral("sleep 300\n") + afterCancel + QStringLiteral("exit 0\n"));

    controller->checkForUpdates({QStringLiteral("updater"), installation.callingApplication(),
                                 QStringLiteral("update")}, false);
    // Cancelling straight after the start does not keep the tool from running; it still runs once.
    controller->cancelUpdate();
    // The tool ends after about 300 ms; a cancelled run then stays open.
    QCOMPARE(runEventLoop(restarted ? 10000 : 2000), restarted ? 0 : NotQuit);

    QCOMPARE(int(controller->updateState()), finalState);
    QCOMPARE(Installation::calls(installation.tool()).size(), 1);
    if (restarted)
        QTRY_COMPARE(Installation::calls(installation.callingApplication()).size(), 1);
    else
        QCOMPARE(Installation::calls(installation.callingApplication()).size(), 0);
}

void TestQMLInterface::toolThatCannotStart_data()
{
    QTest::addColumn<QByteArray>("toolContent");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("reason");

    // The reason names both places that were searched: the calling application's directory and the
    // installation root.
    QTest::newRow("missing") << QByteArray() << false << QStringLiteral("maintenancetool not found in %1, %2");
    QTest::newRow("not executable") << QByteArray("#!/bin/sh\n") << false << QStringLiteral("maintenancetool not found in %1, %2");
    // This file is executable but is not a valid program, so starting it fails and the log gives
    // no not-found reason.
    QTest::newRow("not a program") << QByteArray("\x7f" "ELF garbage") << true << QString();
}

void TestQMLInterface::toolThatCannotStart()
{
    QFETCH(QByteArray, toolContent);
    QFETCH(bool, executable);
    QFETCH(QString, reason);

    // Each pass builds its own installation, so the check pass leaves nothing behind for the
    // update pass.
    for (const bool checkOnly : {true, false}) {
        Installation installation;
        if (!toolContent.isEmpty()) {
            QFile tool(installation.tool());
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.write(toolContent);
            // Read and write for the owner only takes the execute bit away, and the controller
            // then reports the file as not found.
            tool.setPermissions(executable ? tool.permissions() | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
        }
        controller->setLogs(QString());
        QSignalSpy stateSpy(controller, &QMLInterface::updateStateChanged);

        const QString word = checkOnly ? QStringLiteral("check-updates") : QStringLiteral("update");
        controller->checkForUpdates({QStringLiteral("updater"), installation.callingApplication(), word}, checkOnly);
        // A check ends with its own code; an update still gives the user the
        // application back.
        QCOMPARE(runEventLoop(10000), checkOnly ? 127 : 0);

        QVERIFY2(controller->logs().contains(QStringLiteral("Cannot start the maintenance tool: ")),
                 qPrintable(controller->logs()));
        // The not-found reason is required in update runs only; a check run only has to log the
        // general message.
        if (!reason.isEmpty() && !checkOnly) {
            QVERIFY(controller->logs().contains(reason.arg(installation.appDirectory(), installation.root())));
        }
        // Starting leads straight to Errored and then Finished, with no Started, because the tool
        // never ran.
        QCOMPARE(states(stateSpy), QList<int>({QMLInterface::Starting, QMLInterface::Errored, QMLInterface::Finished}));
        if (checkOnly)
            QCOMPARE(Installation::calls(installation.callingApplication()).size(), 0);
        else
            QTRY_COMPARE(Installation::calls(installation.callingApplication()).size(), 1);
    }
}

void TestQMLInterface::neverRunsAToolOutsideTheInstallation_data()
{
    QTest::addColumn<bool>("checkOnly");
    QTest::addColumn<bool>("ownDirectoryToolRuns");

    QTest::newRow("update") << false << false;
    // A check runs where the updater is installed: its directory belongs to the installation.
    QTest::newRow("check") << true << true;
}

void TestQMLInterface::neverRunsAToolOutsideTheInstallation()
{
    QFETCH(bool, checkOnly);
    QFETCH(bool, ownDirectoryToolRuns);

    Installation installation;
    controller->setLogs(QString());
    // One tool is put first on PATH and another in the test binary's own directory; the
    // installation itself has no tool.
    QTemporaryDir onPath;
    const QString pathTool = onPath.filePath(QStringLiteral("maintenancetool"));
    Installation::addTestTool(pathTool, QStringLiteral("exit 0\n"));
    const PathPrefix pathPrefix(onPath.path());
    const QString ownTool = QCoreApplication::applicationDirPath() + QStringLiteral("/maintenancetool");
    // Removed first, so that a file left in that directory by an earlier run cannot make the copy
    // fail.
    QFile::remove(ownTool);
    Installation::addTestTool(ownTool, QStringLiteral("exit 0\n"));
    // That directory outlives the test, so the guard removes the tool, its script and its record
    // on every way out.
    const auto cleanUp = qScopeGuard([&] {
        for (const QString &suffix : {QString(), QStringLiteral(".script"), QStringLiteral(".calls")})
            QFile::remove(ownTool + suffix);
    });

    const QString word = checkOnly ? QStringLiteral("check-updates") : QStringLiteral("update");
    controller->checkForUpdates({QStringLiteral("updater"), installation.callingApplication(), word}, checkOnly);
    runEventLoop(10000);

    QCOMPARE(Installation::calls(pathTool).size(), 0);
    // The check run uses the tool in the updater's own directory; the update run uses neither tool
    // and logs that it cannot start one.
    QCOMPARE(Installation::calls(ownTool).size(), ownDirectoryToolRuns ? 1 : 0);
    QCOMPARE(controller->logs().contains(QStringLiteral("Cannot start the maintenance tool")), !ownDirectoryToolRuns);
}

void TestQMLInterface::callingApplicationThatCannotStart()
{
    Installation installation;
    installation.addTool(QStringLiteral("out done\\n\nexit 0\n"));
    // Nothing exists at this path, yet the tool at the root is still found and runs, since the
    // search starts from the path's directory and not from the file.
    const QString missing = installation.appDirectory() + QStringLiteral("/gone");
    controller->setLogs(QString());

    controller->checkForUpdates({QStringLiteral("updater"), missing, QStringLiteral("update")}, false);
    // The updater stays open in Finished, with the restart text last.
    QCOMPARE(runEventLoop(2000), NotQuit);
    QCOMPARE(controller->updateState(), QMLInterface::Finished);
    const QString restartText = QStringLiteral("Ready to restart %1  (Calling : %1) ").arg(missing);
    // The log ends with the tool's output followed by the restart text.
    QVERIFY2(controller->logs().endsWith(QStringLiteral("done\n") + restartText), qPrintable(controller->logs()));
}

void TestQMLInterface::restartNeverSearchesThePath()
{
    // A calling application given by its bare name is the one in the working
    // directory, not whatever of that name lies first on PATH.
    Installation installation;
    QTemporaryDir onPath;
    const QString decoy = onPath.filePath(QStringLiteral("demo"));
    Installation::addTestTool(decoy, QStringLiteral("exit 0\n"));
    const PathPrefix pathPrefix(onPath.path());
    const CurrentDirectory currentDirectory(installation.appDirectory());

    controller->checkForUpdates({QStringLiteral("updater"), QStringLiteral("demo"), QStringLiteral("update")}, false);
    // No maintenance tool exists here, so the tool cannot start; the update still restarts the
    // calling application, and that restart is what the test checks.
    QCOMPARE(runEventLoop(10000), 0);

    QTRY_COMPARE(Installation::calls(installation.callingApplication()).size(), 1);
    // The decoy of the same name first on PATH never runs.
    QCOMPARE(Installation::calls(decoy).size(), 0);
}

void TestQMLInterface::relativeCallingApplicationLocatesNoInstallation_data()
{
    QTest::addColumn<bool>("checkOnly");
    QTest::addColumn<QString>("callingApplication");
    QTest::addColumn<int>("loopResult");

    // With a relative or empty calling path, checks end with 127 and an update with 0, and neither
    // runs a tool.
    QTest::newRow("check, bare name") << true << QStringLiteral("demo") << 127;
    // As "updater check-updates" passes it: the word stands where the path should.
    QTest::newRow("check, the word in its place") << true << QStringLiteral("check-updates") << 127;
    QTest::newRow("check, empty") << true << QString() << 127;
    QTest::newRow("update, bare name") << false << QStringLiteral("demo") << 0;
}

void TestQMLInterface::relativeCallingApplicationLocatesNoInstallation()
{
    QFETCH(bool, checkOnly);
    QFETCH(QString, callingApplication);
    QFETCH(int, loopResult);

    // Tools planted in the current directory and the one above it, which a
    // relative path would otherwise take for the installation.
    Installation installation;
    installation.addTool(QStringLiteral("exit 0\n"));
    const QString planted = installation.appDirectory() + QStringLiteral("/maintenancetool");
    Installation::addTestTool(planted, QStringLiteral("exit 0\n"));
    const CurrentDirectory currentDirectory(installation.appDirectory());
    // Confirms the change took effect, so that a relative path really would resolve into the
    // installation.
    QCOMPARE(QDir::currentPath(), installation.appDirectory());
    controller->setLogs(QString());

    const QString word = checkOnly ? QStringLiteral("check-updates") : QStringLiteral("update");
    controller->checkForUpdates({QStringLiteral("updater"), callingApplication, word}, checkOnly);
    QCOMPARE(runEventLoop(10000), loopResult);

    QCOMPARE(Installation::calls(installation.tool()).size(), 0);
    // Neither the root tool nor the one planted in app/ runs.
    QCOMPARE(Installation::calls(planted).size(), 0);
    QVERIFY2(controller->logs().contains(QStringLiteral("Cannot start the maintenance tool: ")),
             qPrintable(controller->logs()));
}

void TestQMLInterface::secondRunWhileActiveIsRefused()
{
    Installation installation;
    installation.addTool(QStringLiteral("sleep 300\nexit 0\n"));
    controller->setLogs(QString());

    const QStringList arguments = {QStringLiteral("updater"), installation.callingApplication(),
                                   QStringLiteral("check-updates")};
    controller->checkForUpdates(arguments, true);
    // The second call comes while the first run is still starting; it is dropped without a log
    // line or a second run of the tool.
    controller->checkForUpdates(arguments, true);
    QCOMPARE(runEventLoop(10000), 0);

    QCOMPARE(Installation::calls(installation.tool()).size(), 1);
    QCOMPARE(controller->logs().count(QStringLiteral("Checking with arguments")), 1);
}

void TestQMLInterface::terminateUpdate()
{
    Installation installation;
    installation.addTool(QStringLiteral("sleep 300\nexit 0\n"));
    const QString calling = installation.callingApplication();

    // In a check-only run there is no application to restart.
    controller->checkForUpdates({QStringLiteral("updater"), calling, QStringLiteral("check-updates")}, true);
    // Terminating a check-only run quits the loop with 0 and restarts nothing.
    controller->terminateUpdate();
    QCOMPARE(runEventLoop(10000), 0);
    // Once the check has ended, terminateUpdate does nothing more: the loop lasts until its safety
    // timer.
    controller->terminateUpdate();
    QCOMPARE(runEventLoop(100), NotQuit);
    QCOMPARE(Installation::calls(calling).size(), 0);

    // While the tool runs the process object still describes the tool.
    controller->checkForUpdates({QStringLiteral("updater"), calling, QStringLiteral("update")}, false);
    // Polling until the tool has recorded its second run makes sure the tool is running, not
    // merely starting, when terminateUpdate comes.
    QTRY_COMPARE(Installation::calls(installation.tool()).size(), 2);
    controller->terminateUpdate();
    QCOMPARE(runEventLoop(10000), 0);
    // Terminating during the update still leads to exactly one restart of the calling application.
    QTRY_COMPARE(Installation::calls(calling).size(), 1);

    // After a completed update run it starts the calling application again.
    QTimer::singleShot(0, controller, &QMLInterface::terminateUpdate);
    QCOMPARE(runEventLoop(10000), 0);
    QTRY_COMPARE(Installation::calls(calling).size(), 2);
    // The tool count stays at 2: terminating restarts the calling application and never the tool.
    QCOMPARE(Installation::calls(installation.tool()).size(), 2);
}

// Makes the QCoreApplication whose event loop runEventLoop turns, without any GUI.
QTEST_GUILESS_MAIN(TestQMLInterface)
#include "tst_qmlinterface.moc"
