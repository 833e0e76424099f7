/*
 * Builds the key by packing the two texts into fixed-size bits, or by keeping upper-cased text
 * when they do not pack. Exactly one form is filled for a non-empty key, and text() reads
 * whichever it is.
 */
#include "reference/DxccCallCacheKey.h"

DxccCallCacheKey::DxccCallCacheKey(QStringView prefix, QStringView suffix)
{
    if (packText(prefix, suffix))
        return;
    m_text = suffix.isEmpty() ? prefix.toString().toUpper()
                              : prefix.toString().toUpper() + QLatin1Char('~') + suffix.toString().toUpper();
    // Some letters upper-case into ASCII (dotless i, long s): their key must
    // meet the packed key of the same text.
    if (!m_text.isEmpty() && packText(m_text, QStringView()))
        m_text.clear();
}

bool DxccCallCacheKey::packText(QStringView prefix, QStringView suffix)
{
    using Letters = PackedCallText::Letters;
    int position = 0;
    unsigned __int128 bits = 0;
    // The position and the bits carry over between appends, so "k1a" and "p" end up as one text,
    // "K1A~P".
    bool packed = !prefix.isEmpty() && PackedCallText::append(prefix, Letters::UpperCased, position, bits);
    if (packed && !suffix.isEmpty())
        packed = PackedCallText::append(u"~", Letters::UpperCased, position, bits)
                 && PackedCallText::append(suffix, Letters::UpperCased, position, bits);
    if (!packed) {
        // An empty m_packed is what isPacked() reads as "not packed"; m_hash then means nothing.
        m_packed = Packed();
        return false;
    }
    m_packed = PackedCallText::fromBits(bits);
    m_hash = PackedCallText::hash(m_packed);
    return true;
}

QString DxccCallCacheKey::text() const
{
    return isPacked() ? PackedCallText::unpack(m_packed) : m_text;
}
