/*
 * runModeWithTest keeps the test object and the harness's own argc and argv in file-scope
 * variables, gives the mode an argv built from argv[0] and modeArguments, and registers
 * scheduleTests as a pre-routine. When the mode constructs its application object, a queued call
 * is posted that runs QTest::qExec inside the event loop. qExec reads the harness's argv, so test
 * options never reach the mode. A non-zero failure count ends the loop and replaces the mode's
 * exit code.
 */
#include "modetestharness.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <vector>

namespace {

QObject *testObject = nullptr;
int testArgc = 0;
char **testArgv = nullptr;
int testFailures = 0;

// Called by the mode's application object as it is made; the tests start
// once its event loop runs.
void scheduleTests()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            testFailures = QTest::qExec(testObject, testArgc, testArgv);
            if (testFailures != 0)
                QCoreApplication::exit(testFailures);
        },
        Qt::QueuedConnection);
}

} // namespace

int runModeWithTest(LaunchModeFunction mode, const QStringList &modeArguments, QObject *test,
                    int argc, char **argv)
{
    testObject = test;
    testArgc = argc;
    testArgv = argv;

    std::vector<QByteArray> words{QByteArray(argv[0])};
    for (const QString &argument : modeArguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> modeArgv;
    // The pointers point into the QByteArrays held by words, so words must stay alive and
    // unchanged until the mode returns.
    for (QByteArray &word : words)
        modeArgv.push_back(word.data());
    modeArgv.push_back(nullptr);
    int modeArgc = static_cast<int>(words.size());

    qAddPreRoutine(scheduleTests);
    const int exitCode = mode(modeArgc, modeArgv.data());
    return testFailures != 0 ? testFailures : exitCode;
}
