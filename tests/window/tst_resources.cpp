// The files the program reads at run time, as the executable carries them.

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QResource>
#include <QTest>
#include <QTranslator>

// QTEST_GUILESS_MAIN runs these checks without a display; they read the resources compiled into
// the test executable.
class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void bundleHoldsTheFile_data();
    void bundleHoldsTheFile();
    void folderListing_data();
    void folderListing();
    void styleConfigurationIsExact();
    void logoIsA24PixelSvg();
    void frenchCatalogue_data();
    void frenchCatalogue();
    void englishCatalogueHoldsNoMessages();
};

void ResourcesTest::bundleHoldsTheFile_data()
{
    QTest::addColumn<QString>("path");
    // Each path is also the row's name.
    for (const char *path : {":/updater/qmldir", ":/updater/config/oqa/qml/main.qml",
                             ":/updater/config/oqa/qml/icons/logo.svg", ":/updater/config/oqa/qtquickcontrols2.conf",
                             ":/i18n/updater_fr.qm", ":/i18n/updater_en.qm"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void ResourcesTest::bundleHoldsTheFile()
{
    QFETCH(QString, path);
    const QResource resource(path);
    QVERIFY(resource.isValid());
    QVERIFY(resource.size() > 0);
    // Each listed file must be present, non-empty and stored uncompressed.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
}

void ResourcesTest::folderListing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("entries");
    // NoFilter with Name sorting lists every entry in name order, so the expected lists must be
    // complete and sorted. An extra file in either folder fails the test.
    QTest::newRow("catalogues") << QStringLiteral(":/i18n")
                                << QStringList{QStringLiteral("updater_en.qm"), QStringLiteral("updater_fr.qm")};
    QTest::newRow("module") << QStringLiteral(":/updater")
                            << QStringList{QStringLiteral("config"), QStringLiteral("qmldir")};
}

void ResourcesTest::folderListing()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, entries);
    QCOMPARE(QDir(folder).entryList(QDir::NoFilter, QDir::Name), entries);
}

void ResourcesTest::styleConfigurationIsExact()
{
    QFile configuration(QStringLiteral(":/updater/config/oqa/qtquickcontrols2.conf"));
    QVERIFY(configuration.open(QIODevice::ReadOnly));
    // The comparison is byte-exact, including the CRLF line ends and the blank lines between
    // groups. Each "\\" in the C++ literal is a single backslash in the file, as in Font\Family.
    QCOMPARE(configuration.readAll(),
             QByteArray("[Controls]\r\nStyle=Material\r\n\r\n"
                        "[Universal]\r\nTheme=System\r\n\r\n"
                        "[Material]\r\nTheme=Dark\r\nAccent=Green\r\n\r\n"
                        "[Default]\r\nFont\\Family=Lato\r\nFont\\PixelSize=14\r\n\r\n"
                        "[Material\\Font]\r\nFamily=Lato\r\nPixelSize=14\r\n"));
}

void ResourcesTest::logoIsA24PixelSvg()
{
    QImageReader reader(QStringLiteral(":/updater/config/oqa/qml/icons/logo.svg"));
    // Reading the format as "svg" needs Qt's SVG image plugin to be loadable.
    QCOMPARE(reader.format(), QByteArray("svg"));
    QCOMPARE(reader.size(), QSize(24, 24));
    const QImage logo = reader.read();
    QVERIFY2(!logo.isNull(), qPrintable(reader.errorString()));
    // Black glyph, transparent around it.
    QCOMPARE(logo.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(logo.pixelColor(12, 19), QColor(Qt::black)); // the stem
}

void ResourcesTest::frenchCatalogue_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    // The controller's strings live in the QMLInterface context and the window's strings in the
    // main context.
    const QString controller = QStringLiteral("QMLInterface");
    const QString window = QStringLiteral("main");
    QTest::newRow("Init") << controller << "Init..." << QStringLiteral("Initialisation...");
    QTest::newRow("Starting") << controller << "Starting..." << QStringLiteral("Démarrage...");
    QTest::newRow("Started") << controller << "Started..." << QStringLiteral("Mise à jour en cours...");
    QTest::newRow("Finished") << controller << "Finished..." << QStringLiteral("Terminé...");
    QTest::newRow("Canceled") << controller << "Canceled..." << QStringLiteral("Annulé...");
    QTest::newRow("Updating") << window << "Updating..." << QStringLiteral("Mise à jour en cours...");
    QTest::newRow("Cancel") << window << "Cancel" << QStringLiteral("Annuler");
    // Context and source text must both match exactly.
    QTest::newRow("Cancel in the controller") << controller << "Cancel" << QString();
    QTest::newRow("Started in the window") << window << "Started..." << QString();
    // A single U+2026 character is not the same source text as three dots, so it finds no
    // translation.
    QTest::newRow("ellipsis character") << controller << QStringLiteral("Init\u2026") << QString();
}

void ResourcesTest::frenchCatalogue()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/i18n/updater_fr.qm")));
    // The French catalogue declares fr_FR, while the English one declares only "en".
    QCOMPARE(catalogue.language(), QStringLiteral("fr_FR"));
    QCOMPARE(catalogue.translate(context.toUtf8(), source.toUtf8()), translation);
}

void ResourcesTest::englishCatalogueHoldsNoMessages()
{
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/i18n/updater_en.qm")));
    QCOMPARE(catalogue.language(), QStringLiteral("en"));
    // isEmpty is true for a catalogue that loaded but holds no messages.
    QVERIFY(catalogue.isEmpty());
}

QTEST_GUILESS_MAIN(ResourcesTest)

#include "tst_resources.moc"
