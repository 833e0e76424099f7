#include "reference/PackedCallText.h"

namespace {

// Six-bit codes; 0 marks the end of a text shorter than the maximum.
constexpr char alphabet[] = "\0ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/~-.#@ _?!*+=,;:$%&()[]<>";
static_assert(sizeof(alphabet) - 1 <= 64, "six bits a character");

struct CodeTable
{
    quint8 exact[128] = {};
    quint8 upperCased[128] = {};
    constexpr CodeTable()
    {
        for (int code = 1; code < int(sizeof(alphabet) - 1); ++code) {
            exact[int(alphabet[code])] = quint8(code);
            upperCased[int(alphabet[code])] = quint8(code);
        }
        for (char c = 'a'; c <= 'z'; ++c)
            upperCased[int(c)] = exact[c - 'a' + 'A'];
    }
};

constexpr CodeTable codeTable;

} // namespace

bool PackedCallText::append(QStringView text, Letters letters, int &position, unsigned __int128 &bits)
{
    const qsizetype count = text.size();
    if (count > maxLength - position)
        return false;
    const quint8 *codes = letters == Letters::Exact ? codeTable.exact : codeTable.upperCased;
    // The text's codes gather in two words (ten characters fill the first),
    // so the wide value is shifted once per text rather than per character:
    // every call the cache and the memo see is packed so.
    constexpr qsizetype firstWordCharacters = 10;
    quint64 first = 0;
    quint64 second = 0;
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit >= 0x80)
            return false;
        const quint64 code = codes[unit];
        if (code == 0)
            return false;
        if (i < firstWordCharacters)
            first |= code << (6 * i);
        else
            second |= code << (6 * (i - firstWordCharacters));
    }
    const unsigned __int128 packedText = first | ((unsigned __int128)second << (6 * firstWordCharacters));
    bits |= packedText << (6 * position);
    position += int(count);
    return true;
}

bool PackedCallText::pack(QStringView text, Letters letters, Packed *packed)
{
    int position = 0;
    unsigned __int128 bits = 0;
    if (text.isEmpty() || !append(text, letters, position, bits))
        return false;
    *packed = fromBits(bits);
    return true;
}

PackedCallText::Packed PackedCallText::fromBits(unsigned __int128 bits)
{
    Packed packed;
    packed.low = quint64(bits);
    packed.high = quint32(bits >> 64);
    return packed;
}

PackedCallText::Packed PackedCallText::prefix(const Packed &packed, int length)
{
    if (length >= maxLength)
        return packed;
    const unsigned __int128 bits = ((unsigned __int128)packed.high << 64) | packed.low;
    const unsigned __int128 mask = ((unsigned __int128)1 << (6 * length)) - 1;
    return fromBits(bits & mask);
}

QString PackedCallText::unpack(const Packed &packed)
{
    const unsigned __int128 bits = ((unsigned __int128)packed.high << 64) | packed.low;
    QString text;
    text.reserve(maxLength);
    for (int position = 0; position < maxLength; ++position) {
        const int code = int((bits >> (6 * position)) & 0x3F);
        if (code == 0)
            break;
        text.append(QLatin1Char(alphabet[code]));
    }
    return text;
}

quint64 PackedCallText::hash(const Packed &packed)
{
    // Multiply-and-fold mixing: cheap, and every character reaches the low
    // bits the tables index with.
    quint64 h = (packed.low * 0x9E3779B97F4A7C15ULL) ^ (quint64(packed.high) * 0xC2B2AE3D27D4EB4FULL);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 29;
    return h;
}
