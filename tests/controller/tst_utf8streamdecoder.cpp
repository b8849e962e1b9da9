/*
 * Checks that Utf8StreamDecoder returns the same text whether bytes arrive at once or in pieces.
 * It holds back only a trailing incomplete sequence until more bytes or finish() arrive. Bytes
 * that cannot form valid UTF-8 come out at once as replacement characters.
 */
#include "utf8streamdecoder.h"

#include <QTest>

class TestUtf8StreamDecoder : public QObject
{
    Q_OBJECT

private slots:
    void splitAnywhereDecodesWhole_data();
    void splitAnywhereDecodesWhole();
    void invalidBytesAreNotHeldBack_data();
    void invalidBytesAreNotHeldBack();
};

void TestUtf8StreamDecoder::splitAnywhereDecodesWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << QByteArray("plain text\n");
    QTest::newRow("two-byte") << QByteArray("caf\xc3\xa9 na\xc3\xafve");
    QTest::newRow("three-byte") << QByteArray("\xe2\x82\xac 5 \xe2\x80\xa6");
    QTest::newRow("four-byte") << QByteArray("\xf0\x9f\x98\x80!\xf0\x9f\x8e\x89");
}

void TestUtf8StreamDecoder::splitAnywhereDecodesWhole()
{
    QFETCH(QByteArray, bytes);
    const QString whole = QString::fromUtf8(bytes);

    // split runs from 0 to size inclusive, so the pairs include an empty first or second chunk. A
    // split inside a multi-byte sequence must be held back and completed by the second call.
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        Utf8StreamDecoder decoder;
        QString text = decoder.decode(bytes.left(split));
        text += decoder.decode(bytes.mid(split));
        QCOMPARE(text + decoder.finish(), whole);
        // Comparing text alone shows that finish() adds nothing once the input ends on a complete
        // sequence.
        QCOMPARE(text, whole);
    }

    Utf8StreamDecoder byteByByte;
    QString text;
    // One byte per call splits every sequence at every point, yet the text comes out whole without
    // any finish().
    for (const char byte : bytes)
        text += byteByByte.decode(QByteArray(1, byte));
    QCOMPARE(text, whole);
}

void TestUtf8StreamDecoder::invalidBytesAreNotHeldBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("atTheEnd");

    const QString replacement(QChar::ReplacementCharacter);
    // Only a truncated sequence at the very end is held back; finish() then reports it as one
    // replacement.
    QTest::newRow("unfinished at the end") << QByteArray("abc\xc3") << QStringLiteral("abc") << replacement;
    // A lead byte followed by ASCII is settled within decode as one replacement and the ASCII
    // byte, with nothing left pending.
    QTest::newRow("lead byte before ascii") << QByteArray("\xe2" "A") << replacement + u'A' << QString();
    QTest::newRow("stray continuation") << QByteArray("\x82") << replacement << QString();
    QTest::newRow("never a lead byte") << QByteArray("\xf8\x88") << replacement + replacement << QString();
}

void TestUtf8StreamDecoder::invalidBytesAreNotHeldBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);
    QFETCH(QString, atTheEnd);

    Utf8StreamDecoder decoder;
    QCOMPARE(decoder.decode(bytes), decoded);
    QCOMPARE(decoder.finish(), atTheEnd);
    // A second finish() returns empty, so finish() clears whatever was pending.
    QCOMPARE(decoder.finish(), QString());
}

QTEST_APPLESS_MAIN(TestUtf8StreamDecoder)
#include "tst_utf8streamdecoder.moc"
