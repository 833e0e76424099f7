/*
 * Converts between byte strings and numbers by going through Qt text: a number is formatted as a
 * QString and fromText turns it into Latin-1 bytes, while a string is read through its text or its
 * raw bytes. The packed-BCD frequencies all come from one template that peels decimal digits off
 * the low end. For the log, logForm first tests the whole string and then picks one of the two
 * dump formats.
 */
#include "rig/serial/ByteStrings.h"

#include "core/TextEncodings.h"

#include <QString>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace ByteStrings {

namespace {

PString fromText(const QString &text) { return PString::fromBytes(text.toLatin1()); }

// Each byte takes two decimal digits, the lower one in the low nibble, starting at the low end of
// the value. With N = 5, 14250000 gives 00 00 25 14 00. Digits beyond 2 * N are dropped without
// notice.
template <std::size_t N>
std::array<std::uint8_t, N> packedBCD(std::uint64_t value)
{
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        const unsigned low = unsigned(value % 10);
        value /= 10;
        const unsigned high = unsigned(value % 10);
        value /= 10;
        bytes[i] = std::uint8_t((high << 4) | low);
    }
    return bytes;
}

// -1 marks a character that is no hexadecimal digit, so callers must test the sign before using
// the result.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isPrintable(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

} // namespace

std::int32_t pStringToSInt32(const PString &string)
{
    return std::int32_t(std::strtol(string.text().constData(), nullptr, 10));
}

std::int64_t pStringToSInt64(const PString &string)
{
    return std::int64_t(std::strtoll(string.text().constData(), nullptr, 10));
}

PString SInt32ToPString(std::int32_t value) { return fromText(QString::number(value)); }

PString SInt64ToPString(std::int64_t value) { return fromText(QString::number(value)); }

// The width is a minimum: 7100000 becomes "07100000", while a value of nine digits keeps all nine.
PString UInt64ToEightDigitsPString(std::uint64_t value)
{
    return fromText(QString::asprintf("%08llu", static_cast<unsigned long long>(value)));
}

PString UInt64ToNineDigitsPString(std::uint64_t value)
{
    return fromText(QString::asprintf("%09llu", static_cast<unsigned long long>(value)));
}

// QString::asprintf formats in the C locale whatever the program's locale,
// so a radio never receives "7,50".
PString floatToString(std::int16_t width, std::int16_t precision, double value)
{
    // The extra 1 is room for the decimal point. Width 5 and precision 2 make a field of 8, so
    // 14.2 comes out as "14.20" behind three spaces.
    const int places = std::abs(int(precision));
    if (width != 0)
        return fromText(QString::asprintf("%*.*f", width + places + 1, places, value));
    return fromText(QString::asprintf("%.*f", places, value));
}

PString floatToFString(double value) { return fromText(QString::asprintf("%05.2f", value)); }

double stringToFloat(const PString &string)
{
    // std::from_chars accepts neither leading white space nor a plus sign, so both are removed
    // first. When it finds no number, value keeps its 0.0.
    QByteArray text = string.text().trimmed();
    if (text.startsWith('+'))
        text.remove(0, 1);
    double value = 0.0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

PString numToHex(std::uint32_t value) { return fromText(QString::asprintf("%02X", value)); }

std::optional<std::uint32_t> hexToNum(const PString &string)
{
    // Eight digits of four bits fill the 32-bit result exactly; a ninth would push the first one
    // out.
    const QByteArray digits = string.bytes().left(8);
    std::uint32_t value = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | std::uint32_t(digit);
    }
    return value;
}

QByteArray hexPString(const PString &string) { return hexCString(string.data(), string.count()); }

QByteArray hexCString(const std::uint8_t *bytes, int count)
{
    QByteArray text;
    // The nibbles are written one at a time so that a leading zero survives: 0x0A gives "0A ". The
    // last byte also has its space.
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(bytes[i] >> 4, 16).toUpper() + QByteArray::number(bytes[i] & 0xF, 16).toUpper() + ' ';
    return text;
}

QByteArray asciiPString(const PString &string)
{
    QByteArray text;
    for (int i = 0; i < string.count(); ++i) {
        const std::uint8_t byte = string.at(i);
        if (isPrintable(byte))
            text += char(byte);
        else
            text += QString::asprintf("<%02X>", byte).toLatin1();
    }
    return text;
}

// Looser than isPrintable, so that a text reply with its line ending still counts as text.
bool isPrintPString(const PString &string)
{
    for (int i = 0; i < string.count(); ++i) {
        const std::uint8_t byte = string.at(i);
        if (!isPrintable(byte) && byte != 0 && byte != '\n' && byte != '\r')
            return false;
    }
    return true;
}

bool findIPString(const PString &haystack, const PString &needle)
{
    return haystack.text().contains(needle.text());
}

// "FA" with a carriage return passes the test and is shown as FA<0D>; a single byte such as 0xFE
// turns the whole string into hexadecimal.
QByteArray logForm(const PString &string)
{
    return isPrintPString(string) ? asciiPString(string) : hexPString(string);
}

std::array<std::uint8_t, 4> IcomBCD4(std::uint64_t value) { return packedBCD<4>(value); }

std::array<std::uint8_t, 5> IcomBCD5(std::uint64_t value) { return packedBCD<5>(value); }

// 10368000000 splits into 368000000, packed as 00 00 00 68 03, and 1, which becomes the sixth byte
// 01.
std::array<std::uint8_t, 6> IcomBCD6(std::uint64_t value)
{
    std::array<std::uint8_t, 6> bytes{};
    const auto low = packedBCD<5>(value % 10000000000ULL);
    std::copy(low.begin(), low.end(), bytes.begin());
    bytes[5] = packedBCD<1>(value / 10000000000ULL)[0];
    return bytes;
}

QString stringFromStr255(const PString &string)
{
    return TextEncodings::decode(string.bytes(), TextEncodings::MacOSRoman).value_or(QString());
}

} // namespace ByteStrings
