#include "log/exchange/AdifReadPass.h"

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void AdifReadPass::raiseAdifLastLogid(qint64 logid)
{
    if (logid > m_adifLastLogid)
        m_adifLastLogid = logid;
}

const QSOSharedText *AdifReadPass::sharedText(QByteArrayView utf8)
{
    // The interner wants well-formed UTF-8; plain ASCII always is, and the
    // values worth sharing (modes, bands, reports, own call) are ASCII.
    if (utf8.size() > QSOTextInterner::maxInternedLength || !isAscii(utf8))
        return nullptr;
    return internedText(utf8);
}

const QSOSharedText *AdifReadPass::internedText(QByteArrayView ascii)
{
    if (ascii.isEmpty() || ascii.size() > maxShortTextLength)
        return m_interner.sharedText(ascii.data(), int(ascii.size()));
    // The length in front tells "A" from "\0A"; an empty slot's key is 0,
    // which no value has.
    quint64 key = quint64(ascii.size());
    for (const char c : ascii)
        key = (key << 8) | static_cast<unsigned char>(c);
    ShortText &slot = m_shortTexts[(key * 0x9E3779B97F4A7C15ULL) >> 56];
    if (slot.key != key || !slot.text) {
        slot.key = key;
        slot.text = m_interner.sharedText(ascii.data(), int(ascii.size()));
    }
    return slot.text;
}
