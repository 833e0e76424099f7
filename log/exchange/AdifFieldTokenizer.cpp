#include "log/exchange/AdifFieldTokenizer.h"

#include "log/exchange/LenientNumber.h"

#include <QChar>

#include <cstring>

namespace {

// The first code point of U+0300 and up, where the combining marks begin, is
// encoded with a lead byte of 0xCC or more: a smaller byte never starts a mark.
constexpr unsigned char firstMarkLeadByte = 0xCC;

bool isContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length in bytes of the UTF-8 sequence at i and its code point. A byte that
// does not start a well-formed sequence counts as one character of its own, so
// damaged text still advances.
qsizetype decodeUtf8(const unsigned char *text, qsizetype i, qsizetype size, char32_t &codePoint)
{
    const unsigned char lead = text[i];
    qsizetype length = 1;
    char32_t value = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    }
    if (length == 1 || i + length > size) {
        codePoint = lead < 0x80 ? lead : 0xFFFD;
        return 1;
    }
    for (qsizetype k = 1; k < length; ++k) {
        if (!isContinuationByte(text[i + k])) {
            codePoint = 0xFFFD;
            return 1;
        }
        value = (value << 6) | (text[i + k] & 0x3F);
    }
    codePoint = value;
    return length;
}

// Moves past one composed character: a base character (a surrogate pair of
// UTF-16 is a single four-byte sequence here) and the combining marks after it.
qsizetype skipComposedCharacter(const unsigned char *text, qsizetype i, qsizetype size)
{
    char32_t codePoint = 0;
    i += text[i] < 0x80 ? 1 : decodeUtf8(text, i, size, codePoint);
    while (i < size && text[i] >= firstMarkLeadByte) {
        const qsizetype length = decodeUtf8(text, i, size, codePoint);
        if (!QChar::isMark(codePoint))
            break;
        i += length;
    }
    return i;
}

// The end of the data that starts at `start` and holds `count` composed
// characters, or -1 when the text ends first.
qsizetype endOfData(QByteArrayView record, qsizetype start, qint64 count)
{
    const auto *text = reinterpret_cast<const unsigned char *>(record.data());
    const qsizetype size = record.size();
    qsizetype i = start;
    for (qint64 taken = 0; taken < count; ++taken) {
        if (i >= size)
            return -1;
        i = skipComposedCharacter(text, i, size);
    }
    return i;
}

bool isEndOfRecordHead(QByteArrayView head)
{
    return head.size() == 3 && (head[0] | 0x20) == 'e' && (head[1] | 0x20) == 'o'
           && (head[2] | 0x20) == 'r';
}

qsizetype find(QByteArrayView text, char wanted, qsizetype from, qsizetype to)
{
    if (from >= to)
        return -1;
    const void *hit = std::memchr(text.data() + from, wanted, size_t(to - from));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

bool holdsNul(QByteArrayView text)
{
    return !text.isEmpty() && std::memchr(text.data(), '\0', size_t(text.size())) != nullptr;
}

} // namespace

AdifFieldTokenizer::AdifFieldTokenizer(QByteArrayView record)
    : m_record(record)
{
}

bool AdifFieldTokenizer::next(AdifField &field)
{
    const qsizetype size = m_record.size();
    while (m_position < size) {
        const qsizetype open = find(m_record, '<', m_position, size);
        const qsizetype close = open < 0 ? -1 : find(m_record, '>', open + 1, size);
        if (close < 0) {
            m_position = size;
            return false;
        }
        // A "<" inside the head means this one was never closed: it is free
        // text, and the field that follows must not be swallowed with it.
        const qsizetype reopened = find(m_record, '<', open + 1, close);
        if (reopened >= 0) {
            m_position = reopened;
            continue;
        }
        const QByteArrayView head = m_record.sliced(open + 1, close - open - 1);
        if (isEndOfRecordHead(head)) {
            m_position = size;
            return false;
        }
        m_position = close + 1;
        FieldHead parsed;
        if (!readHead(head, parsed))
            continue;
        const qsizetype end = endOfData(m_record, m_position, parsed.length);
        if (end < 0)
            continue;
        const QByteArrayView data = m_record.sliced(m_position, end - m_position);
        m_position = end;
        if (holdsNul(data))
            continue;
        field.tag = upperCaseTag(parsed.tag);
        field.data = data;
        return true;
    }
    return false;
}

bool AdifFieldTokenizer::readHead(QByteArrayView head, FieldHead &parsed)
{
    const qsizetype colon = head.indexOf(':');
    if (colon < 0 || holdsNul(head))
        return false;
    QByteArrayView lengthText = head.sliced(colon + 1);
    // A data-type indicator (and anything after it) is read past: no reader uses it.
    if (const qsizetype typeColon = lengthText.indexOf(':'); typeColon >= 0)
        lengthText = lengthText.first(typeColon);
    parsed.tag = head.first(colon);
    parsed.length = LenientNumber::leadingInteger(lengthText);
    return parsed.length >= 0;
}

QByteArrayView AdifFieldTokenizer::upperCaseTag(QByteArrayView tag)
{
    bool hasLowerCase = false;
    for (char c : tag) {
        if (c >= 'a' && c <= 'z') {
            hasLowerCase = true;
            break;
        }
    }
    if (!hasLowerCase)
        return tag;
    m_tagBuffer.resize(tag.size());
    for (qsizetype i = 0; i < tag.size(); ++i) {
        const char c = tag[i];
        m_tagBuffer[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return m_tagBuffer;
}

QList<AdifFieldToken> AdifFieldTokenizer::tokens(QByteArrayView record)
{
    QList<AdifFieldToken> result;
    AdifFieldTokenizer tokenizer(record);
    AdifField field;
    while (tokenizer.next(field))
        result.append({QString::fromUtf8(field.tag), QString::fromUtf8(field.data)});
    return result;
}

QList<AdifFieldToken> AdifFieldTokenizer::tokens(const QString &record)
{
    return tokens(QByteArrayView(record.toUtf8()));
}
