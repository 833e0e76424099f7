#include "core/LenientNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

qsizetype skipBlanks(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

qint64 LenientNumber::leadingInteger(QByteArrayView text)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr qint64 ceiling = std::numeric_limits<qint32>::max();
    qint64 value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), ceiling);
    return negative ? -value : value;
}

double LenientNumber::leadingDouble(QByteArrayView text)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only a digit or a decimal point may start the number: this keeps out the
    // words "inf" and "nan" that the conversion below would otherwise accept.
    if (i >= text.size() || !(isDigit(text[i]) || text[i] == '.'))
        return 0.0;
    double value = 0.0;
    const char *begin = text.data() + i;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}
