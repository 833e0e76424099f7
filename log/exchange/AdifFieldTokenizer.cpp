#include "log/exchange/AdifFieldTokenizer.h"

#include "core/LenientNumber.h"
#include "platform/DebugLog.h"

#include <QChar>

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Plain ASCII without NUL, the form of nearly every value: one byte is one
// character, unless a combining mark follows the last one.
bool isPlainAsciiData(const unsigned char *text, qsizetype start, qsizetype count, qsizetype size)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highBits = 0x8080808080808080ull;
    quint64 outside = 0;
    qsizetype i = start;
    // Eight bytes at a time: a high bit set, or a zero byte.
    for (; i + 8 <= start + count; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        outside |= (word | ((word - ones) & ~word)) & highBits;
    }
    for (; i < start + count; ++i)
        outside |= quint64((text[i] >= 0x80) | (text[i] == 0));
    return outside == 0 && (start + count == size || text[start + count] < firstMarkLeadByte);
}

// What a byte means inside a field head; most bytes mean nothing.
enum HeadByte : unsigned char { PlainByte, HeadEnd, Colon, NulByte, LowerCase };

constexpr std::array<unsigned char, 256> headByteKinds()
{
    std::array<unsigned char, 256> kinds{};
    kinds['>'] = HeadEnd;
    kinds['<'] = HeadEnd;
    kinds[':'] = Colon;
    kinds[0] = NulByte;
    for (int c = 'a'; c <= 'z'; ++c)
        kinds[size_t(c)] = LowerCase;
    return kinds;
}

constexpr std::array<unsigned char, 256> headByteKind = headByteKinds();

// The length of a field: plain decimal digits are read here, anything else
// (blanks, a sign, a long number) the lenient way.
qint64 fieldLength(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 9)
        return LenientNumber::leadingInteger(text);
    qint64 length = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return LenientNumber::leadingInteger(text);
        length = length * 10 + (c - '0');
    }
    return length;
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
        // Fields mostly follow one another with nothing between them.
        const qsizetype open = m_record[m_position] == '<' ? m_position : find(m_record, '<', m_position, size);
        HeadScan head;
        if (open >= 0)
            scanHead(open + 1, head);
        if (head.close < 0) {
            m_position = size;
            logDroppedFields();
            return false;
        }
        // A "<" before the ">" means this one was never closed: it is free
        // text, and the field that follows must not be swallowed with it.
        if (m_record[head.close] == '<') {
            m_position = head.close;
            continue;
        }
        if (isEndOfRecordHead(m_record.sliced(open + 1, head.close - open - 1))) {
            m_position = size;
            logDroppedFields();
            return false;
        }
        m_position = head.close + 1;
        // A head without a colon ("<EOH>", brackets in free text) is no field.
        if (head.colon < 0 || head.holdsNul)
            continue;
        // A data-type indicator (and anything after it) is read past: no reader uses it.
        const qsizetype lengthEnd = head.typeColon >= 0 ? head.typeColon : head.close;
        const qint64 length = fieldLength(m_record.sliced(head.colon + 1, lengthEnd - head.colon - 1));
        if (length < 0)
            continue;
        const auto *text = reinterpret_cast<const unsigned char *>(m_record.data());
        // Every character takes at least one byte: a length beyond the bytes
        // left, or beyond the characters a walk has already counted there,
        // is given up at once. Walking to the end once per damaged field
        // would make reading grow with the square of the record's size.
        if (length > size - m_position || (m_charactersLeft >= 0 && length > charactersLeftAtMost(m_position))) {
            droppedField(open, head.colon);
            continue;
        }
        const bool plain = isPlainAsciiData(text, m_position, length, size);
        const qsizetype end = plain ? m_position + length : endOfData(m_record, m_position, length);
        if (end < 0) {
            countCharactersLeft(m_position);
            droppedField(open, head.colon);
            continue;
        }
        const QByteArrayView data = m_record.sliced(m_position, end - m_position);
        m_position = end;
        if (!plain && holdsNul(data))
            continue;
        const QByteArrayView tag = m_record.sliced(open + 1, head.colon - open - 1);
        field.tag = head.lowerCaseTag ? upperCaseTag(tag) : tag;
        field.data = data;
        return true;
    }
    logDroppedFields();
    return false;
}

// Typically the last record of a file that was cut off; one line for the
// first such field of a record and a count at its end keep a damaged file
// from flooding the debug log.
void AdifFieldTokenizer::droppedField(qsizetype open, qsizetype colon)
{
    if (m_droppedFields++ == 0)
        debugLog(QStringLiteral("adifTokenizer:field [%1] runs past the end of the record, dropped")
                     .arg(QString::fromUtf8(m_record.sliced(open + 1, colon - open - 1))));
}

void AdifFieldTokenizer::logDroppedFields()
{
    if (m_droppedFields > 1)
        debugLog(QStringLiteral("adifTokenizer:%1 fields of the record ran past its end and were dropped")
                     .arg(m_droppedFields));
    m_droppedFields = 0;
}

// Counts the composed characters from `from` to the end of the record, once
// per record: later fields start further on and are bounded by this count
// as the cursor moves up to them.
void AdifFieldTokenizer::countCharactersLeft(qsizetype from)
{
    if (m_charactersLeft >= 0)
        return;
    const auto *text = reinterpret_cast<const unsigned char *>(m_record.data());
    const qsizetype size = m_record.size();
    qint64 count = 0;
    for (qsizetype i = from; i < size; ++count)
        i = skipComposedCharacter(text, i, size);
    m_countedFrom = from;
    m_charactersLeft = count;
}

// Data starts right after a ">", which always starts a code point of its
// own: the cursor lands on the position, or just past it when the data
// starts with combining marks that the cursor took together with the ">".
qint64 AdifFieldTokenizer::charactersLeftAtMost(qsizetype position)
{
    if (m_charactersLeft < 0)
        return std::numeric_limits<qint64>::max();
    const auto *text = reinterpret_cast<const unsigned char *>(m_record.data());
    while (m_countedFrom < position) {
        m_countedFrom = skipComposedCharacter(text, m_countedFrom, m_record.size());
        --m_charactersLeft;
    }
    return m_charactersLeft + (m_countedFrom > position ? 1 : 0);
}

// One walk over the head finds its end, its colons, NUL bytes and lower-case
// letters of the tag: heads are short, and a plain walk beats several searches.
void AdifFieldTokenizer::scanHead(qsizetype from, HeadScan &head) const
{
#if defined(__SSE2__)
    if (scanShortHead(from, head))
        return;
#endif
    const auto *text = reinterpret_cast<const unsigned char *>(m_record.data());
    for (qsizetype i = from; i < m_record.size(); ++i) {
        const unsigned char kind = headByteKind[text[i]];
        if (kind == PlainByte)
            continue;
        switch (kind) {
        case HeadEnd:
            head.close = i;
            return;
        case Colon:
            if (head.colon < 0)
                head.colon = i;
            else if (head.typeColon < 0)
                head.typeColon = i;
            break;
        case NulByte:
            head.holdsNul = true;
            break;
        case LowerCase:
            head.lowerCaseTag = head.lowerCaseTag || head.colon < 0;
            break;
        default:
            break;
        }
    }
}

#if defined(__SSE2__)
// Nearly every head ("CALL:5>", "QSO_DATE:8:D>") ends within sixteen bytes:
// those are looked at all at once, each kind of byte a bit mask, and the
// walk above is left for longer heads and the last bytes of the record.
// Answers the same as the walk; false when it did not settle the head.
bool AdifFieldTokenizer::scanShortHead(qsizetype from, HeadScan &head) const
{
    if (from + 16 > m_record.size())
        return false;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_record.data() + from));
    const auto maskOf = [&bytes](char wanted) {
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(wanted))));
    };
    const unsigned ends = maskOf('>') | maskOf('<');
    if (ends == 0)
        return false;
    const int close = std::countr_zero(ends);
    const unsigned before = (1u << close) - 1;
    const unsigned colons = maskOf(':') & before;
    // 'a'..'z' as the bytes that are above '`' and below '{', compared
    // signed: bytes of 0x80 and up are negative and never count.
    const unsigned lowerCase = unsigned(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1)))));
    head.close = from + close;
    if (colons) {
        const int colon = std::countr_zero(colons);
        head.colon = from + colon;
        const unsigned later = colons & (colons - 1);
        if (later)
            head.typeColon = from + std::countr_zero(later);
        head.lowerCaseTag = (lowerCase & ((1u << colon) - 1)) != 0;
    } else {
        head.lowerCaseTag = (lowerCase & before) != 0;
    }
    head.holdsNul = (maskOf('\0') & before) != 0;
    return true;
}
#endif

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
