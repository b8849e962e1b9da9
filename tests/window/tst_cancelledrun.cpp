// An update cancelled from the window, in upgrade mode on a real X display,
// with a real maintenance tool that writes nothing more after the click: the
// calling application is not restarted, and the updater stays open until its
// window is closed, which then ends it with exit code 0.

#include "modes.h"
#include "modetestharness.h"
#include "qmlinterface.h"
#include "windowitems.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class CancelledRunTest : public QObject
{
    Q_OBJECT

public:
    explicit CancelledRunTest(const QString &directory) : m_directory(directory) {}

private slots:
    void cancelledRunStaysOpenWithoutRestart();

private:
    QString m_directory;
};

void CancelledRunTest::cancelledRunStaysOpenWithoutRestart()
{
    QQuickWindow *window = shownUpdaterWindow();
    QVERIFY(window);
    QQuickItem *cancelButton = windowItem(window, "QQuickButton");
    QVERIFY(cancelButton);
    QTRY_VERIFY(cancelButton->isVisible() && cancelButton->height() > 0);
    QCOMPARE(QMLInterface::instance()->updateState(), QMLInterface::Starting);

    QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(cancelButton));
    QCOMPARE(QMLInterface::instance()->updateState(), QMLInterface::Canceled);

    // The tool starts the marker just before it ends; then give the updater
    // the time it would need to restart the calling application and quit.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_directory + QStringLiteral("/marker.calls")), 15000);
    QTest::qWait(1500);
    QVERIFY(window->isVisible());
    QCOMPARE(QMLInterface::instance()->updateState(), QMLInterface::Canceled);
    QVERIFY(!QFile::exists(m_directory + QStringLiteral("/caller.calls")));
    QVERIFY(!QMLInterface::instance()->logs().contains(QStringLiteral("Ready to restart")));

    QVERIFY(window->close());
}

int main(int argc, char *argv[])
{
    QTemporaryDir installation;
    const QString directory = installation.filePath(QStringLiteral("app"));
    QDir().mkpath(directory);
    for (const char *name : {"caller", "maintenancetool", "marker"})
        QFile::copy(QStringLiteral(TESTTOOL_PATH), directory + u'/' + QLatin1String(name));
    // Long enough for the click to come first.
    QFile script(directory + QStringLiteral("/maintenancetool.script"));
    if (!script.open(QIODevice::WriteOnly)
        || script.write(QStringLiteral("sleep 3000\nrun %1/marker\n").arg(directory).toLocal8Bit()) < 0)
        return 1;
    script.close();

    CancelledRunTest test(directory);
    return runModeWithTest(runUpgradeMode, {directory + QStringLiteral("/caller"), QStringLiteral("update")},
                           &test, argc, argv);
}

#include "tst_cancelledrun.moc"
