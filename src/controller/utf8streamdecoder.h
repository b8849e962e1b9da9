#pragma once

#include <QByteArray>
#include <QString>

// Decodes a byte stream that arrives in arbitrary pieces. The bytes of a
// character split between two pieces are held back until the rest arrives,
// so that it decodes whole; at the end of the stream, whatever is still held
// decodes to replacement characters rather than being lost.
class Utf8StreamDecoder
{
public:
    QString decode(const QByteArray &bytes);
    QString finish();

private:
    QByteArray m_pending;
};
