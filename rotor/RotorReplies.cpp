/*
 * Turns the bytes of a rotor's reply into a bearing, or into nothing when they do not fit. The
 * text readers copy the bytes into a zero-ended string and let strtol or strtod read the number at
 * its start, ignoring what follows; an end pointer that has not moved means no number was there.
 * The Rot2Prog reader works on byte values instead.
 */
#include "rotor/RotorReplies.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// A private copy ending in a zero byte: the reply's own bytes, nothing past them.
std::string terminated(const QByteArray &bytes) { return std::string(bytes.constData(), std::size_t(bytes.size())); }

// "123.4" gives 123; "abc" or an empty text gives nothing, which keeps it apart from a real 0.
std::optional<long> integerIn(const std::string &text)
{
    const char *start = text.c_str();
    char *end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end == start)
        return std::nullopt;
    return value;
}

std::optional<double> decimalIn(const std::string &text)
{
    const char *start = text.c_str();
    char *end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start)
        return std::nullopt;
    return value;
}

} // namespace

namespace RotorReplies {

std::optional<int> leadingInteger(const QByteArray &bytes) { return integerAfter(QByteArray(), bytes); }

std::optional<int> integerAfter(const QByteArray &prefix, const QByteArray &bytes)
{
    QByteArray rest = bytes;
    if (!prefix.isEmpty()) {
        // scanf skips blanks before a literal only where the format has one.
        if (!rest.startsWith(prefix))
            return std::nullopt;
        rest = rest.mid(prefix.size());
    }
    const std::optional<long> value = integerIn(terminated(rest));
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// "123,045" gives 123. The comma must directly follow the number, and "123, " is refused because
// only blanks come after it.
std::optional<int> integerThenField(const QByteArray &bytes)
{
    const std::string text = terminated(bytes);
    const char *start = text.c_str();
    char *end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end == start || *end != ',')
        return std::nullopt;
    const char *field = end + 1;
    while (*field && std::isspace(static_cast<unsigned char>(*field)))
        ++field;
    if (!*field)
        return std::nullopt;
    return int(value);
}

std::optional<double> decimalAfterOK(const QByteArray &bytes)
{
    if (!bytes.startsWith("OK"))
        return std::nullopt;
    return decimalIn(terminated(bytes.mid(2)));
}

std::optional<double> decimalWithoutSemicolons(const QByteArray &bytes)
{
    QByteArray rest = bytes;
    rest.replace(';', QByteArray());
    return decimalIn(terminated(rest));
}

// The digits are plain byte values, not ASCII characters: 4, 8, 3 make 483, and less 360 that is
// 123. The first and fifth bytes are not checked.
std::optional<double> rot2progAzimuth(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    // The cast keeps bytes above 127 from turning negative where char is signed.
    const auto digit = [&bytes](int i) { return int(static_cast<unsigned char>(bytes.at(i))); };
    const int azimuth = digit(1) * 100 + digit(2) * 10 + digit(3) - 360;
    if (azimuth < 0 || azimuth > 360)
        return std::nullopt;
    return double(azimuth);
}

} // namespace RotorReplies
