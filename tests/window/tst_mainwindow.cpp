// The window as the user sees it in upgrade mode, on a real X display. The
// launcher's own set-up runs and starts a maintenance tool that stays silent
// until the tests end it, so the tests drive the controller's state themselves.

#include "modes.h"
#include "modetestharness.h"
#include "qmlinterface.h"
#include "windowitems.h"

#include "childprocesses.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <csignal>

namespace {

QMLInterface *controller()
{
    return QMLInterface::instance();
}

// A colour as the document's own bindings see it from the given item.
QColor documentColour(QQuickItem *item, const QString &expression)
{
    // Evaluates the expression in the item's own QML context with the item as scope, so an
    // attached property such as Material.accent resolves as the item itself would resolve it.
    QQmlExpression evaluation(qmlContext(item), item, expression);
    return evaluation.evaluate().value<QColor>();
}

bool closeTo(QRgb pixel, const QColor &colour, int tolerance = 2)
{
    // Compares per channel and ignores alpha: with the default tolerance 2, (100,200,50) matches
    // (101,198,52).
    return qAbs(qRed(pixel) - colour.red()) <= tolerance
        && qAbs(qGreen(pixel) - colour.green()) <= tolerance
        && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Whether a pixel is the accent laid over the background with some coverage,
// as an antialiased edge of a tinted glyph is.
bool isBlendOf(QRgb pixel, const QColor &over, const QColor &under)
{
    // The coverage is taken from the green channel alone, and red and blue must then fit the same
    // mix. For example, with under (20,20,20) and over (60,180,60), a pixel whose green is 100 has
    // coverage 80/160 = 0.5, so its red and blue must each be 40 ± 3. When the green values are
    // equal, the coverage is 0 and green is not checked.
    const int span = over.green() - under.green();
    const double coverage = span == 0 ? 0.0 : double(qGreen(pixel) - under.green()) / span;
    // The 0.02 margin admits rounding just outside pure background or pure accent.
    if (coverage < -0.02 || coverage > 1.02)
        return false;
    const auto mixed = [coverage](int top, int bottom) { return bottom + coverage * (top - bottom); };
    return qAbs(qRed(pixel) - mixed(over.red(), under.red())) <= 3
        && qAbs(qBlue(pixel) - mixed(over.blue(), under.blue())) <= 3;
}

} // namespace

// QtTest runs these slots in declaration order and calls init before each test function. The item
// pointers are looked up once in initTestCase and shared by every test.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void windowIsAQuarterOfTheScreenHeightSquare();
    void windowIsFramelessAndOnTop();
    void busyIndicatorAndCancelButtonFollowTheState_data();
    void busyIndicatorAndCancelButtonFollowTheState();
    void clickOnCancelCallsCancelUpdate();
    void logoIsTheAccentOnATransparentBackground();
    void cancelButtonIsRed();
    void titleAndButtonAreFrench();
    void stateMessagesAreFrench_data();
    void stateMessagesAreFrench();
    void versionLabelShowsTheApplicationVersion();
    void logViewShowsTheLastLine_data();
    void logViewShowsTheLastLine();
    void logViewReturnsToTheEndAfterTheUserScrolledUp();
    void dragMovesTheWindowOnlyFromItsBody_data();
    void dragMovesTheWindowOnlyFromItsBody();
    // Last: closing the window ends the mode.
    void closeRequestIsAccepted();
    void cleanupTestCase();

private:
    void showLog(int lines);
    void verifyLastLineIsInView();

    // Set only by initTestCase; if it fails there, QtTest runs no test function, only
    // cleanupTestCase, which is why that slot checks m_window.
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_logo = nullptr;
    QQuickItem *m_logView = nullptr;
    QQuickItem *m_logText = nullptr;
    QQuickItem *m_busyIndicator = nullptr;
    QQuickItem *m_stateLabel = nullptr;
    QQuickItem *m_cancelButton = nullptr;
    QQuickItem *m_versionLabel = nullptr;
};

void MainWindowTest::initTestCase()
{
    m_window = shownUpdaterWindow();
    QVERIFY(m_window);
    // The tool writes nothing, so the controller is still in Starting when the tests begin.
    QCOMPARE(controller()->updateState(), QMLInterface::Starting);

    m_logo = windowItem(m_window, "QQuickImage");
    m_logView = windowItem(m_window, "QQuickFlickable");
    m_logText = windowItem(m_window, "QQuickTextArea");
    m_busyIndicator = windowItem(m_window, "QQuickBusyIndicator");
    // The state label and the version label share a type; the last argument tells them apart.
    m_stateLabel = windowItem(m_window, "QQuickLabel", 0);
    m_cancelButton = windowItem(m_window, "QQuickButton");
    m_versionLabel = windowItem(m_window, "QQuickLabel", 1);
    // QVERIFY returns from initTestCase at the first item that was not found.
    for (QQuickItem *item : {m_logo, m_logView, m_logText, m_busyIndicator, m_stateLabel,
                             m_cancelButton, m_versionLabel})
        QVERIFY(item);
}

void MainWindowTest::init()
{
    // Earlier tests leave the controller in other states, for example Canceled after the click, so
    // each test starts again from Starting.
    controller()->setUpdateState(QMLInterface::Starting);
    controller()->setLogs(QString());
}

void MainWindowTest::windowIsAQuarterOfTheScreenHeightSquare()
{
    // The quarter is truncated to whole pixels.
    const QHash<int, int> sideForScreenHeight{{1080, 270}, {1050, 262}};
    const int screenHeight = m_window->screen()->geometry().height();
    QVERIFY2(sideForScreenHeight.contains(screenHeight), "run on a screen 1080 or 1050 pixels high");
    // QTRY_COMPARE lets the size settle after the window is shown. For example, 1050 / 4 = 262.5
    // is expected as 262.
    QTRY_COMPARE(m_window->size(), QSize(sideForScreenHeight[screenHeight], sideForScreenHeight[screenHeight]));
}

void MainWindowTest::windowIsFramelessAndOnTop()
{
    QVERIFY(m_window->flags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(m_window->flags().testFlag(Qt::WindowStaysOnTopHint));
}

void MainWindowTest::busyIndicatorAndCancelButtonFollowTheState_data()
{
    QTest::addColumn<QMLInterface::UpdateState>("state");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("cancelShown");
    // Cancel is offered only before the tool has started (Undef, Starting); the indicator runs
    // until a final state (Finished, Errored, Canceled).
    QTest::newRow("Undef") << QMLInterface::Undef << true << true;
    QTest::newRow("Starting") << QMLInterface::Starting << true << true;
    QTest::newRow("Started") << QMLInterface::Started << true << false;
    QTest::newRow("Finished") << QMLInterface::Finished << false << false;
    QTest::newRow("Errored") << QMLInterface::Errored << false << false;
    QTest::newRow("Canceled") << QMLInterface::Canceled << false << false;
}

void MainWindowTest::busyIndicatorAndCancelButtonFollowTheState()
{
    QFETCH(QMLInterface::UpdateState, state);
    QFETCH(bool, busy);
    QFETCH(bool, cancelShown);
    controller()->setUpdateState(state);
    // These are checked right after setUpdateState with no waiting, so the bindings must update
    // synchronously.
    QCOMPARE(m_busyIndicator->property("running").toBool(), busy);
    QCOMPARE(m_cancelButton->isVisible(), cancelShown);
}

void MainWindowTest::clickOnCancelCallsCancelUpdate()
{
    // The click lands at the button's centre, which would miss a hidden or zero-height button.
    QTRY_VERIFY(m_cancelButton->isVisible() && m_cancelButton->height() > 0);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(m_cancelButton));
    QCOMPARE(controller()->updateState(), QMLInterface::Canceled);
}

void MainWindowTest::logoIsTheAccentOnATransparentBackground()
{
    const QColor accent = documentColour(m_logo, QStringLiteral("Material.accent"));
    // Green, as the style configuration sets it; the window itself is dark.
    QVERIFY2(qAbs(accent.hsvHue() - 120) < 30, qPrintable(accent.name()));
    const QImage screenshot = m_window->grabWindow();
    // Sampled 2 pixels in from the bottom-right corner, away from the window's items.
    const QColor background = screenshot.pixelColor(screenshot.width() - 2, screenshot.height() - 2);
    QVERIFY2(background.lightness() < 80, qPrintable(background.name()));

    const QRect logoArea = m_logo->mapRectToScene(m_logo->boundingRect()).toRect();
    QVERIFY2(logoArea.height() >= 40, "the logo has room to show");
    int accentPixels = 0;
    int backgroundPixels = 0;
    // Every pixel of the logo's box must be the accent, the background or a mix of the two. The
    // bundled glyph is black (see logoIsA24PixelSvg), so an untinted logo fails here.
    for (int y = logoArea.top(); y <= logoArea.bottom(); ++y) {
        for (int x = logoArea.left(); x <= logoArea.right(); ++x) {
            const QRgb pixel = screenshot.pixel(x, y);
            accentPixels += closeTo(pixel, accent);
            backgroundPixels += closeTo(pixel, background);
            if (!isBlendOf(pixel, accent, background))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3: neither accent, background nor a blend of them")
                                     .arg(x).arg(y).arg(QColor(pixel).name())));
        }
    }
    const int area = logoArea.width() * logoArea.height();
    // For a 40 × 40 box of 1600 pixels, this requires more than 16 accent pixels and more than 800
    // background pixels.
    QVERIFY2(accentPixels > area / 100, qPrintable(QString::number(accentPixels)));
    QVERIFY2(backgroundPixels > area / 2, qPrintable(QString::number(backgroundPixels)));
}

void MainWindowTest::cancelButtonIsRed()
{
    QTRY_VERIFY(m_cancelButton->isVisible() && m_cancelButton->height() > 0);
    const QImage screenshot = m_window->grabWindow();
    // Beside the text, inside the button's filled background.
    const QPoint sample = m_cancelButton->mapToScene(QPointF(6, m_cancelButton->height() / 2)).toPoint();
    const QColor fill = screenshot.pixelColor(sample);
    const int hue = fill.hsvHue();
    // The hue check wraps around 0, so 345–359 count as red too. A grey has hsvHue −1, which would
    // pass the hue test, so the saturation bound of more than 60 out of 255 is what rules greys
    // out.
    QVERIFY2((hue <= 15 || hue >= 345) && fill.hsvSaturation() > 60, qPrintable(fill.name()));
    // The accent is resolved from the button, so the button's own accent is expected, not the
    // window's green.
    QVERIFY2(closeTo(fill.rgb(), documentColour(m_cancelButton, QStringLiteral("Material.accent"))),
             qPrintable(fill.name()));
}

void MainWindowTest::titleAndButtonAreFrench()
{
    QCOMPARE(m_window->title(), QStringLiteral("Mise à jour en cours..."));
    QCOMPARE(m_cancelButton->property("text").toString(), QStringLiteral("Annuler"));
}

void MainWindowTest::stateMessagesAreFrench_data()
{
    QTest::addColumn<QMLInterface::UpdateState>("state");
    QTest::addColumn<QString>("message");
    QTest::newRow("Undef") << QMLInterface::Undef << QStringLiteral("Initialisation...");
    QTest::newRow("Starting") << QMLInterface::Starting << QStringLiteral("Démarrage...");
    QTest::newRow("Started") << QMLInterface::Started << QStringLiteral("Mise à jour en cours...");
    QTest::newRow("Finished") << QMLInterface::Finished << QStringLiteral("Terminé...");
    // Errored has no message at all, so the label is empty.
    QTest::newRow("Errored") << QMLInterface::Errored << QString();
    QTest::newRow("Canceled") << QMLInterface::Canceled << QStringLiteral("Annulé...");
}

void MainWindowTest::stateMessagesAreFrench()
{
    QFETCH(QMLInterface::UpdateState, state);
    QFETCH(QString, message);
    controller()->setUpdateState(state);
    QCOMPARE(m_stateLabel->property("text").toString(), message);
}

void MainWindowTest::versionLabelShowsTheApplicationVersion()
{
    QCOMPARE(m_versionLabel->property("text").toString(), QStringLiteral("0.99.231"));
}

void MainWindowTest::showLog(int lines)
{
    for (int line = 1; line <= lines; ++line)
        controller()->setLogs(QStringLiteral("%1line %2").arg(line == 1 ? QString() : QStringLiteral("\n")).arg(line));
}

void MainWindowTest::verifyLastLineIsInView()
{
    // The cursor rectangle at the text's end position lies on the last line.
    const int end = m_logText->property("length").toInt();
    QRectF lastLine;
    QMetaObject::invokeMethod(m_logText, "positionToRectangle", Q_RETURN_ARG(QRectF, lastLine),
                              Q_ARG(int, end));
    const QRectF inView = m_logText->mapRectToItem(m_logView, lastLine);
    // Half a pixel of slack allows for fractional layout positions.
    QVERIFY2(inView.top() >= -0.5 && inView.bottom() <= m_logView->height() + 0.5,
             qPrintable(QStringLiteral("last line at %1..%2, view %3 high")
                            .arg(inView.top()).arg(inView.bottom()).arg(m_logView->height())));
}

void MainWindowTest::logViewShowsTheLastLine_data()
{
    QTest::addColumn<int>("lines");
    // One line needs no scrolling, so contentY must stay 0; 60 lines force the view to scroll to
    // the end.
    QTest::newRow("shorter than the view") << 1;
    QTest::newRow("many times the view") << 60;
}

void MainWindowTest::logViewShowsTheLastLine()
{
    QFETCH(int, lines);
    // The log shares the room with the logo: at least two lines of text.
    QTRY_VERIFY2(m_logView->isVisible() && m_logView->height() >= 40,
                 qPrintable(QString::number(m_logView->height())));
    showLog(lines);
    verifyLastLineIsInView();
    if (lines == 1)
        QCOMPARE(m_logView->property("contentY").toReal(), 0.0);
}

void MainWindowTest::logViewReturnsToTheEndAfterTheUserScrolledUp()
{
    showLog(60);
    // A positive contentY proves the log is taller than the view.
    const qreal end = m_logView->property("contentY").toReal();
    QVERIFY(end > 0);

    const QPointF wheelAt = m_logView->mapToScene(QPointF(m_logView->width() / 2, m_logView->height() / 2));
    for (int notch = 0; notch < 5; ++notch) {
        // An angle delta of (0, 120) is one upward wheel notch; five of them are sent
        // synchronously to the window at the view's centre.
        QWheelEvent wheel(wheelAt, m_window->mapToGlobal(wheelAt), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &wheel);
    }
    // The wheel may start an animated flick, so the check waits until the view stops moving.
    QTRY_VERIFY(!m_logView->property("moving").toBool());
    QVERIFY2(m_logView->property("contentY").toReal() < end - 20, "the wheel scrolled the log up");

    // A line arriving after the user scrolled up must bring the view back to the end.
    controller()->setLogs(QStringLiteral("\none more line"));
    verifyLastLineIsInView();
}

void MainWindowTest::dragMovesTheWindowOnlyFromItsBody_data()
{
    QTest::addColumn<QString>("startItem");
    QTest::addColumn<bool>("moves");
    QTest::newRow("logo") << QStringLiteral("logo") << true;
    QTest::newRow("version label") << QStringLiteral("version") << true;
    QTest::newRow("log view") << QStringLiteral("log") << false;
    QTest::newRow("Cancel button") << QStringLiteral("cancel") << false;
}

void MainWindowTest::dragMovesTheWindowOnlyFromItsBody()
{
    QFETCH(QString, startItem);
    QFETCH(bool, moves);
    // The data rows name the items by string; this maps each name to the pointer found in
    // initTestCase.
    const QHash<QString, QQuickItem *> items{
        {QStringLiteral("logo"), m_logo}, {QStringLiteral("version"), m_versionLabel},
        {QStringLiteral("log"), m_logView}, {QStringLiteral("cancel"), m_cancelButton}};
    showLog(60);
    QTRY_VERIFY(m_cancelButton->isVisible() && m_cancelButton->height() > 0);

    const QPoint start = m_window->position();
    const QPoint grip = centreInWindow(items[startItem]);
    // Mouse positions are relative to the window.
    QTest::mousePress(m_window, Qt::LeftButton, {}, grip);
    // The pointer moves by (30, 5); when the window follows, the pointer is
    // over the grip again, and a further (12, -4) takes it there again.
    QTest::mouseMove(m_window, grip + QPoint(30, 5));
    if (moves) {
        QTRY_COMPARE(m_window->position(), start + QPoint(30, 5));
        QTest::mouseMove(m_window, grip + QPoint(12, -4));
        // The second offset is relative to the already moved window, so the totals add up: 30 + 12
        // = 42 and 5 − 4 = 1.
        QTRY_COMPARE(m_window->position(), start + QPoint(42, 1));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, grip);
    } else {
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, grip + QPoint(30, 5));
        // There is no change to poll for, so a fixed wait gives any move time to happen before the
        // position is checked.
        QTest::qWait(300);
        QCOMPARE(m_window->position(), start);
    }
}

void MainWindowTest::closeRequestIsAccepted()
{
    // Also while the tool still runs.
    controller()->setUpdateState(QMLInterface::Started);
    // close() returns true only if the close is accepted; hiding may follow later, so the
    // visibility check waits.
    QVERIFY(m_window->close());
    QTRY_VERIFY(!m_window->isVisible());
}

void MainWindowTest::cleanupTestCase()
{
    // Ends the mode also when only some of the tests ran.
    if (m_window && m_window->isVisible())
        m_window->close();
    // Each direct child of this process, including the sleeping maintenance tool, is killed with
    // SIGKILL, which a process cannot ignore.
    for (const qint64 tool : childProcessIds())
        ::kill(pid_t(tool), SIGKILL);
}

int main(int argc, char *argv[])
{
    // The temporary installation is removed when main returns, after the mode has ended.
    QTemporaryDir installation;
    const QString application = installation.filePath(QStringLiteral("app/caller"));
    const QString tool = installation.filePath(QStringLiteral("app/maintenancetool"));
    QDir().mkpath(installation.filePath(QStringLiteral("app")));
    // The calling application and the tool are both copies of the test tool; what the tool does
    // comes from the script written beside it.
    QFile::copy(QStringLiteral(TESTTOOL_PATH), application);
    QFile::copy(QStringLiteral(TESTTOOL_PATH), tool);
    // Outlives the tests only if they cannot end it.
    QFile script(tool + QStringLiteral(".script"));
    // If the script cannot be written, main returns 1 without starting the mode.
    if (!script.open(QIODevice::WriteOnly) || script.write("sleep 110000\n") < 0)
        return 1;
    script.close();

    MainWindowTest test;
    // The mode's command line is the caller's path followed by "update".
    return runModeWithTest(runUpgradeMode, {application, QStringLiteral("update")}, &test, argc, argv);
}

#include "tst_mainwindow.moc"
