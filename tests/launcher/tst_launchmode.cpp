/*
 * Table-driven checks of launchModeFor, which picks a LaunchMode from four inputs: the updater's
 * arguments, its own directory, the calling application's directory, and whether it already runs
 * as a relocated copy. chooses covers the case where the updater is not a relocated copy.
 * relocatedCopyNeverRelocates shows the flag turning a would-be Copy into what an outside start
 * gives.
 */
#include "launchmode.h"

#include <QTest>

// Registers LaunchMode with the meta-type system so it can serve as a QTest column and be read
// with QFETCH.
Q_DECLARE_METATYPE(LaunchMode)

class TestLaunchMode : public QObject
{
    Q_OBJECT

private slots:
    void chooses_data();
    void chooses();
    void relocatedCopyNeverRelocates_data();
    void relocatedCopyNeverRelocates();
};

void TestLaunchMode::chooses_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QString>("sourceDirectory");
    QTest::addColumn<QString>("parentDirectory");
    QTest::addColumn<LaunchMode>("expected");

    const QString installation = QStringLiteral("C:/Apps/Demo");
    const QString elsewhere = QStringLiteral("C:/Users/u/AppData/Local/Temp");
    const QByteArrayList none;
    using Args = QByteArrayList;

    // The flags
    QTest::newRow("check from outside") << Args{"check-updates"} << elsewhere << installation << LaunchMode::Check;
    QTest::newRow("check from inside") << Args{"check-updates"} << installation << installation << LaunchMode::Check;
    // check-updates wins in any position and whatever the directories; every row holding it
    // expects Check.
    QTest::newRow("check then update") << Args{"check-updates", "update"} << installation << installation << LaunchMode::Check;
    QTest::newRow("update then check") << Args{"update", "check-updates"} << elsewhere << installation << LaunchMode::Check;
    // With update, the updater inside the caller's directory gives Copy and outside gives Upgrade.
    // Without arguments, inside still gives Copy but outside gives None.
    QTest::newRow("update from inside") << Args{"update"} << installation << installation << LaunchMode::Copy;
    QTest::newRow("update from outside") << Args{"update"} << elsewhere << installation << LaunchMode::Upgrade;
    QTest::newRow("no arguments, inside") << none << installation << installation << LaunchMode::Copy;
    QTest::newRow("no arguments, outside") << none << elsewhere << installation << LaunchMode::None;
    // Other arguments, such as the caller's own path passed first, are ignored rather than
    // rejected.
    QTest::newRow("calling path then update") << Args{"C:\\Apps\\Demo\\demo.exe", "update"} << elsewhere << installation << LaunchMode::Upgrade;
    QTest::newRow("unknown words only, outside") << Args{"--verbose", "help"} << elsewhere << installation << LaunchMode::None;

    // Only the exact bytes count
    for (const QByteArray &nearMiss : {QByteArray("Update"), QByteArray("UPDATE"), QByteArray("--update"),
                                       QByteArray("update "), QByteArray(" update"), QByteArray("check-update"),
                                       QByteArray("Check-Updates"), QByteArray("check-updates ")}) {
        // addRow names each row from the byte string, so every near miss shows by name in the test
        // output.
        QTest::addRow("near miss '%s'", nearMiss.constData()) << Args{nearMiss} << elsewhere << installation << LaunchMode::None;
    }

    // Inside is a case-sensitive substring search of the updater's directory
    // in the calling application's directory.
    QTest::newRow("caller below the updater") << Args{"update"} << installation << QStringLiteral("C:/Apps/Demo/bin") << LaunchMode::Copy;
    QTest::newRow("caller above the updater") << Args{"update"} << installation << QStringLiteral("C:/Apps") << LaunchMode::Upgrade;
    // C:/Apps/Demo2 contains C:/Apps/Demo as a substring, so a sibling with a longer name counts
    // as inside.
    QTest::newRow("caller in a sibling sharing the prefix") << Args{"update"} << installation << QStringLiteral("C:/Apps/Demo2") << LaunchMode::Copy;
    QTest::newRow("differs only in case") << Args{"update"} << QStringLiteral("C:/apps/demo") << installation << LaunchMode::Upgrade;
    // With no parent directory the source is not found inside it, so update gives Upgrade.
    QTest::newRow("no parent found") << Args{"update"} << installation << QString() << LaunchMode::Upgrade;
    QTest::newRow("linux installation") << Args{"update"} << QStringLiteral("/opt/demo") << QStringLiteral("/opt/demo/bin") << LaunchMode::Copy;
}

void TestLaunchMode::chooses()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QString, sourceDirectory);
    QFETCH(QString, parentDirectory);
    QFETCH(LaunchMode, expected);

    // false marks the updater as not already running as a relocated copy.
    QCOMPARE(launchModeFor(arguments, sourceDirectory, parentDirectory, false), expected);
}

void TestLaunchMode::relocatedCopyNeverRelocates_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<LaunchMode>("expected");

    QTest::newRow("update") << QByteArrayList{"/tmp/updater-copy-AbC123/app/demo", "update"} << LaunchMode::Upgrade;
    QTest::newRow("calling path only") << QByteArrayList{"/tmp/updater-copy-AbC123/app/demo"} << LaunchMode::None;
}

// A copy whose directory occurs in the calling application's (an installation
// below the temporary directory) goes on as if started from outside.
void TestLaunchMode::relocatedCopyNeverRelocates()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(LaunchMode, expected);

    const QString copyDirectory = QStringLiteral("/tmp/updater-copy-AbC123");
    const QString callingDirectory = QStringLiteral("/tmp/updater-copy-AbC123/app");
    QCOMPARE(launchModeFor(arguments, copyDirectory, callingDirectory, false), LaunchMode::Copy);
    // With the flag set, the same inputs give what an outside start would: update yields Upgrade,
    // and the calling path alone yields None.
    QCOMPARE(launchModeFor(arguments, copyDirectory, callingDirectory, true), expected);
}

QTEST_APPLESS_MAIN(TestLaunchMode)
#include "tst_launchmode.moc"
