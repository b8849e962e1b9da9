// Check mode installs no catalogue: the controller's state messages stay in
// their English source form there, while upgrade mode shows them in French.

#include "modes.h"
#include "modetestharness.h"
#include "qmlinterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class CheckModeTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void stateMessagesStayEnglish_data();
    void stateMessagesStayEnglish();
};

void CheckModeTextsTest::stateMessagesStayEnglish_data()
{
    QTest::addColumn<QMLInterface::UpdateState>("state");
    QTest::addColumn<QString>("message");
    QTest::newRow("Undef") << QMLInterface::Undef << QStringLiteral("Init...");
    QTest::newRow("Starting") << QMLInterface::Starting << QStringLiteral("Starting...");
    QTest::newRow("Started") << QMLInterface::Started << QStringLiteral("Started...");
    QTest::newRow("Finished") << QMLInterface::Finished << QStringLiteral("Finished...");
    QTest::newRow("Canceled") << QMLInterface::Canceled << QStringLiteral("Canceled...");
}

void CheckModeTextsTest::stateMessagesStayEnglish()
{
    QFETCH(QMLInterface::UpdateState, state);
    QFETCH(QString, message);
    QMLInterface::instance()->setUpdateState(state);
    QCOMPARE(QMLInterface::instance()->updateStateMessage(), message);
}

int main(int argc, char *argv[])
{
    // A tool that ends at once: check mode then ends by itself with its code, 0.
    QTemporaryDir installation;
    const QString directory = installation.filePath(QStringLiteral("app"));
    QDir().mkpath(directory);
    QFile::copy(QStringLiteral(TESTTOOL_PATH), directory + QStringLiteral("/maintenancetool"));

    CheckModeTextsTest test;
    return runModeWithTest(runCheckMode, {directory + QStringLiteral("/caller"), QStringLiteral("check-updates")},
                           &test, argc, argv);
}

#include "tst_checkmodetexts.moc"
