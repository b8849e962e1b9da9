#include "modes.h"

#include "qmlinterface.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStringList>
#include <QTranslator>
#include <QUrl>

int runUpgradeMode(int &argc, char **argv)
{
    qDebug() << "Upgrade Mode";
    // Qt Quick Controls read this once, when the first application object is made.
    qputenv("QT_QUICK_CONTROLS_CONF", ":/updater/config/oqa/qtquickcontrols2.conf");
    QGuiApplication application(argc, argv);

    // The window is always French, whatever the system's language.
    const QLocale catalogueLocale(QLocale::French, QLocale::France);
    const QString catalogueFileName =
        QStringLiteral("updater_") + catalogueLocale.name().split(u'_').first() + QStringLiteral(".qm");
    QTranslator translator;
    if (translator.load(catalogueFileName, QStringLiteral(":/i18n/"))
        && !QCoreApplication::installTranslator(&translator)) {
        qDebug() << "Failed to load translation " << catalogueFileName;
    }

    QCoreApplication::setOrganizationName(QStringLiteral("oqa"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vendor.tools"));
    QCoreApplication::setApplicationName(QStringLiteral("Updater"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.99.231"));

    const QStringList arguments = QCoreApplication::arguments();
    QQmlApplicationEngine engine;
    // Gives the window the controller's state names, e.g. UpdateState.Started.
    qmlRegisterUncreatableMetaObject(QMLInterface::staticMetaObject, "EngineAPI", 1, 0, "UpdateState",
                                     QString());
    engine.rootContext()->setContextProperty(QStringLiteral("QMLInterface"), QMLInterface::instance());

    // The update starts once the window exists, so that it shows the whole run.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &engine,
        [arguments](QObject *, const QUrl &url) {
            if (url.toString().contains(QStringLiteral("main")))
                QMLInterface::instance()->checkForUpdates(arguments, false);
        },
        Qt::DirectConnection);

    const QUrl windowAddress(QStringLiteral("qrc:/updater/config/oqa/qml/main.qml"), QUrl::TolerantMode);
    engine.load(windowAddress);
    if (engine.rootObjects().isEmpty())
        return -1;
    return QGuiApplication::exec();
}
