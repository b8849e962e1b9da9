#include "utf8streamdecoder.h"

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the sequence that a lead byte starts; 1 for anything else.
qsizetype sequenceLength(char byte)
{
    const auto lead = static_cast<unsigned char>(byte);
    if (lead >= 0xF8)
        return 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Where an incomplete sequence at the end of bytes starts; bytes.size() when
// it ends on a character boundary or with bytes that can never complete.
qsizetype incompleteTailStart(const QByteArray &bytes)
{
    qsizetype lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 3 && isContinuation(bytes.at(lead - 1)))
        --lead;
    if (lead == 0 || isContinuation(bytes.at(lead - 1)))
        return bytes.size();
    --lead;
    return sequenceLength(bytes.at(lead)) > bytes.size() - lead ? lead : bytes.size();
}

} // namespace

QString Utf8StreamDecoder::decode(const QByteArray &bytes)
{
    // Shared, not copied, when nothing is held back: the usual case.
    const QByteArray input = m_pending.isEmpty() ? bytes : m_pending + bytes;
    const qsizetype complete = incompleteTailStart(input);
    m_pending = input.mid(complete);
    return QString::fromUtf8(input.constData(), complete);
}

QString Utf8StreamDecoder::finish()
{
    const QString text = QString::fromUtf8(m_pending);
    m_pending.clear();
    return text;
}
