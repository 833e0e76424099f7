/*
 * Converts text to and from three byte encodings: NEXTSTEP, Adobe Symbol and an ASCII form with
 * backslash escapes. The first two share decodeWith and encodeWith; each supplies a function from
 * byte to character, and reverseTable runs that function over all bytes to get the lookup for
 * encoding. The escaped form needs no table and is read and written by its own pair of functions.
 * Conversions that can fail answer nothing at the first byte or character that does not fit, never
 * a partial result.
 */
#include "core/EncodingTables.h"

#include <QHash>
#include <array>

namespace {

// No character at this byte.
constexpr char16_t kNone = 0;

// NEXTSTEP, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kNextStepHigh = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, // 0x80
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // 0x88
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9, // 0x90
    0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7, // 0x98
    0x00A9, 0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192, 0x00A7, // 0xA0
    0x00A4, 0x2019, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02, // 0xA8
    0x00AE, 0x2013, 0x2020, 0x2021, 0x00B7, 0x00A6, 0x00B6, 0x2022, // 0xB0
    0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, 0x00AC, 0x00BF, // 0xB8
    0x00B9, 0x02CB, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, // 0xC0
    0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD, 0x02DB, 0x02C7, // 0xC8
    0x2014, 0x00B1, 0x00BC, 0x00BD, 0x00BE, 0x00E0, 0x00E1, 0x00E2, // 0xD0
    0x00E3, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, // 0xD8
    0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1, // 0xE0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00F2, 0x00F3, 0x00F4, 0x00F5, // 0xE8
    0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB, 0x0131, 0x00FC, 0x00FD, // 0xF0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, kNone,  kNone,  // 0xF8
};

// Adobe Symbol, bytes 0x20 to 0x7E (0x7F and below 0x20 are ASCII).
constexpr std::array<char16_t, 95> kSymbolLow = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, // 0x20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F, // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 0x38
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, // 0x40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, // 0x48
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, // 0x50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, // 0x58
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, // 0x60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, // 0x68
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, // 0x70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,         // 0x78
};

// Adobe Symbol, bytes 0xA0 to 0xFF (0x80 to 0x9F hold no character).
constexpr std::array<char16_t, 96> kSymbolHigh = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, // 0xA0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, // 0xA8
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, // 0xB0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0xF8E6, 0xF8E7, 0x21B5, // 0xB8
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, // 0xC0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, // 0xC8
    0x2220, 0x2207, 0xF6DA, 0xF6D9, 0xF6DB, 0x220F, 0x221A, 0x22C5, // 0xD0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, // 0xD8
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0xF8EB, 0xF8EC, // 0xE0
    0xF8ED, 0xF8EE, 0xF8EF, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3, 0xF8F4, // 0xE8
    0xF8FF, 0x232A, 0x222B, 0x2320, 0xF8F5, 0x2321, 0xF8F6, 0xF8F7, // 0xF0
    0xF8F8, 0xF8F9, 0xF8FA, 0xF8FB, 0xF8FC, 0xF8FD, 0xF8FE, kNone,  // 0xF8
};

char16_t nextStepCharacter(unsigned char byte)
{
    // The lower half is plain ASCII, so the table holds only the upper 128 entries and is indexed
    // from 0x80.
    return byte < 0x80 ? char16_t(byte) : kNextStepHigh[byte - 0x80];
}

char16_t symbolCharacter(unsigned char byte)
{
    // 0x7F has to be caught here, since kSymbolLow ends at 0x7E and the next test would otherwise
    // send it on as a byte without a character.
    if (byte < 0x20 || byte == 0x7F)
        return char16_t(byte);
    // For example, byte 0x44 reads entry 0x24 of the table, U+0394, the Greek capital delta.
    if (byte < 0x7F)
        return kSymbolLow[byte - 0x20];
    if (byte < 0xA0)
        return kNone;
    return kSymbolHigh[byte - 0xA0];
}

using CharacterOf = char16_t (*)(unsigned char);

// Every character of the table, and the second names the standard tables
// give some of them, to its byte.
QHash<char16_t, unsigned char> reverseTable(CharacterOf characterOf,
                                            std::initializer_list<std::pair<char16_t, unsigned char>> aliases)
{
    QHash<char16_t, unsigned char> bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character = characterOf(static_cast<unsigned char>(byte));
        // kNone has the same value as the character of byte 0, so byte 0 is let in by its number;
        // other bytes with that value have no character and stay out.
        if (character != kNone || byte == 0)
            bytes.insert(character, static_cast<unsigned char>(byte));
    }
    // Aliases serve encoding only and do not survive a round trip: in Symbol, U+00A0 becomes byte
    // 0x20, which decodes to an ordinary space. As they are inserted last, an alias would replace
    // a table entry for the same character.
    for (const auto &[character, byte] : aliases)
        bytes.insert(character, byte);
    return bytes;
}

std::optional<QString> decodeWith(const QByteArray &bytes, CharacterOf characterOf)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const char16_t character = characterOf(static_cast<unsigned char>(byte));
        // One byte without a character rejects the whole input, for example 0xFE in NEXTSTEP. A
        // zero byte is a real character and passes.
        if (character == kNone && byte != 0)
            return std::nullopt;
        text.append(QChar(character));
    }
    return text;
}

std::optional<QByteArray> encodeWith(const QString &text, const QHash<char16_t, unsigned char> &bytes)
{
    QByteArray encoded;
    encoded.reserve(text.size());
    for (const QChar character : text) {
        // The lookup is by UTF-16 unit. Characters beyond U+FFFF arrive as two surrogates, which
        // neither table contains, so such text cannot be encoded.
        const auto found = bytes.constFind(character.unicode());
        if (found == bytes.constEnd())
            return std::nullopt;
        encoded.append(static_cast<char>(found.value()));
    }
    return encoded;
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    // Tells the caller that this is no hex digit; 0 could not, being a digit's value.
    return -1;
}

} // namespace

namespace EncodingTables {

std::optional<QString> decodeNextStep(const QByteArray &bytes)
{
    return decodeWith(bytes, nextStepCharacter);
}

std::optional<QByteArray> encodeNextStep(const QString &text)
{
    // The reverse table is built on the first call and shared by later ones; C++ makes the
    // initialisation of a local static thread-safe.
    static const QHash<char16_t, unsigned char> bytes = reverseTable(nextStepCharacter, {});
    return encodeWith(text, bytes);
}

std::optional<QString> decodeSymbol(const QByteArray &bytes)
{
    // Fails on bytes 0x80 to 0x9F and on 0xFF, which have no character in Symbol.
    return decodeWith(bytes, symbolCharacter);
}

std::optional<QByteArray> encodeSymbol(const QString &text)
{
    // The other names of the same glyphs: no-break space, increment, ohm,
    // micro, and the sans-serif register, copyright and trade marks.
    static const QHash<char16_t, unsigned char> bytes =
        reverseTable(symbolCharacter, {{0x00A0, 0x20}, {0x2206, 0x44}, {0x2126, 0x57}, {0x00B5, 0x6D},
                                       {0xF8E8, 0xE2}, {0xF8E9, 0xE3}, {0xF8EA, 0xE4}});
    // Latin letters give no result, because Symbol has Greek letters and signs at their bytes: "A"
    // is not in the table, while U+0391 becomes 0x41.
    return encodeWith(text, bytes);
}

std::optional<QString> decodeNonLossyAscii(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast the test below
        // would not catch them.
        const unsigned char byte = static_cast<unsigned char>(bytes.at(index));
        if (byte >= 0x80)
            return std::nullopt;
        if (byte != '\\') {
            text.append(QChar(byte));
            continue;
        }
        // A lone backslash at the end starts no escape and rejects the input.
        if (index + 1 >= bytes.size())
            return std::nullopt;
        const char next = bytes.at(index + 1);
        if (next == '\\') {
            text.append(QLatin1Char('\\'));
            // Each escape moves index only to its own last byte; the loop's increment then steps
            // past it.
            ++index;
        } else if (next == 'u' || next == 'U') {
            // The last of the four digits sits at index + 5, so that position must exist before
            // any digit is read.
            if (index + 5 >= bytes.size())
                return std::nullopt;
            int unit = 0;
            for (int digit = 0; digit < 4; ++digit) {
                const int value = hexValue(bytes.at(index + 2 + digit));
                if (value < 0)
                    return std::nullopt;
                // Four hex digits reach at most 0xFFFF and so fit one UTF-16 unit. A character
                // beyond that is written as two escapes, whose units join up again in the QString.
                unit = unit * 16 + value;
            }
            text.append(QChar(char16_t(unit)));
            index += 5;
        } else if (next >= '0' && next <= '7') {
            if (index + 3 >= bytes.size())
                return std::nullopt;
            int value = 0;
            for (int digit = 1; digit <= 3; ++digit) {
                const char octal = bytes.at(index + digit);
                if (octal < '0' || octal > '7')
                    return std::nullopt;
                // Builds the value from exactly three octal digits: "\351" gives 3, then 29, then
                // 233, which is U+00E9.
                value = value * 8 + (octal - '0');
            }
            // Three octal digits can reach 511, but this escape stands only for values of one
            // byte, so "\400" and above are rejected.
            if (value > 0xFF)
                return std::nullopt;
            text.append(QChar(char16_t(value)));
            index += 3;
        } else {
            // Other letters after a backslash, such as "\n", are no escapes of this form.
            return std::nullopt;
        }
    }
    return text;
}

QByteArray encodeNonLossyAscii(const QString &text)
{
    QByteArray encoded;
    encoded.reserve(text.size());
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit == '\\')
            encoded.append("\\\\");
        else if (unit < 0x80)
            encoded.append(static_cast<char>(unit));
        else if (unit < 0x100)
            encoded.append(QStringLiteral("\\%1").arg(int(unit), 3, 8, QLatin1Char('0')).toLatin1());
        else
            encoded.append(QStringLiteral("\\u%1").arg(int(unit), 4, 16, QLatin1Char('0')).toLatin1());
    }
    return encoded;
}

} // namespace EncodingTables
