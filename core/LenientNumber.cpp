#include "core/LenientNumber.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isLenientBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isLenientBlank(QChar c)
{
    return c.isSpace();
}

char16_t codeOf(char c)
{
    return char16_t(uchar(c));
}

char16_t codeOf(QChar c)
{
    return c.unicode();
}

bool isAsciiDigitCode(char16_t code)
{
    return code >= u'0' && code <= u'9';
}

template <typename View>
qsizetype lenientBlanksEnd(View text)
{
    qsizetype i = 0;
    while (i < text.size() && isLenientBlank(text[i]))
        ++i;
    return i;
}

// Bytes and text share one reading so that they can only differ in what
// counts as a blank.
template <typename View>
qint64 lenientInteger(View text, qint64 ceiling)
{
    qsizetype i = lenientBlanksEnd(text);
    bool negative = false;
    if (i < text.size() && (codeOf(text[i]) == u'-' || codeOf(text[i]) == u'+')) {
        negative = codeOf(text[i]) == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && isAsciiDigitCode(codeOf(text[i])); ++i) {
        const int digit = codeOf(text[i]) - u'0';
        value = value > (ceiling - digit) / 10 ? ceiling : value * 10 + digit;
    }
    return negative ? -value : value;
}

// A plain decimal ("14025.3", "7.0", ".5") with at most 15 digits is its
// digits as a whole number divided by a power of ten: both are exact doubles,
// so the one division rounds correctly, as the general conversion does, at a
// fraction of its cost. Nothing is written for any other text (an exponent,
// more digits), which the general conversion reads.
bool readPlainDecimal(const char *begin, const char *end, double *value)
{
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int mostDigits = 15;
    quint64 digits = 0;
    int count = 0;
    int fractionDigits = 0;
    bool point = false;
    const char *at = begin;
    for (; at != end; ++at) {
        if (*at == '.' && !point) {
            point = true;
            continue;
        }
        if (*at < '0' || *at > '9')
            break;
        if (++count > mostDigits)
            return false;
        digits = digits * 10 + quint64(*at - '0');
        fractionDigits += point ? 1 : 0;
    }
    if (count == 0 || (at != end && (*at == 'e' || *at == 'E')))
        return false;
    *value = double(digits) / powersOfTen[fractionDigits];
    return true;
}

constexpr qint64 int32Ceiling = std::numeric_limits<qint32>::max();
constexpr qint64 int64Ceiling = std::numeric_limits<qint64>::max();

bool isLenientDigit(QChar c)
{
    return isAsciiDigitCode(c.unicode());
}

} // namespace

qint64 LenientNumber::leadingInteger(QByteArrayView text)
{
    return lenientInteger(text, int32Ceiling);
}

qint64 LenientNumber::leadingInteger(QStringView text)
{
    return lenientInteger(text, int32Ceiling);
}

qint64 LenientNumber::leadingInteger64(QByteArrayView text)
{
    return lenientInteger(text, int64Ceiling);
}

qint64 LenientNumber::leadingInteger64(QStringView text)
{
    return lenientInteger(text, int64Ceiling);
}

double LenientNumber::leadingDouble(QByteArrayView text)
{
    qsizetype i = lenientBlanksEnd(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only a digit or a decimal point may start the number: this keeps out the
    // words "inf" and "nan" that the conversion below would otherwise accept.
    if (i >= text.size() || !(isAsciiDigitCode(codeOf(text[i])) || text[i] == '.'))
        return 0.0;
    double value = 0.0;
    const char *begin = text.data() + i;
    if (readPlainDecimal(begin, text.data() + text.size(), &value))
        return negative ? -value : value;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

double LenientNumber::leadingNumber(QStringView text, bool *found)
{
    qsizetype at = lenientBlanksEnd(text);
    const qsizetype size = text.size();
    const qsizetype start = at;
    if (at < size && (text.at(at) == u'+' || text.at(at) == u'-'))
        ++at;
    qsizetype digits = 0;
    while (at < size && isLenientDigit(text.at(at))) {
        ++at;
        ++digits;
    }
    if (at < size && text.at(at) == u'.') {
        ++at;
        while (at < size && isLenientDigit(text.at(at))) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0) {
        if (found)
            *found = false;
        return 0.0;
    }
    // An "e" without a digit after it ends the number instead of spoiling it.
    if (at < size && (text.at(at) == u'e' || text.at(at) == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < size && (text.at(exponent) == u'+' || text.at(exponent) == u'-'))
            ++exponent;
        if (exponent < size && isLenientDigit(text.at(exponent))) {
            at = exponent;
            while (at < size && isLenientDigit(text.at(at)))
                ++at;
        }
    }
    if (found)
        *found = true;
    return text.mid(start, at - start).toDouble();
}

int LenientNumber::leadingWholeNumber(QStringView text, bool *found)
{
    const double number = leadingNumber(text, found);
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(number);
}

int LenientNumber::leadingFieldInteger(QStringView text)
{
    constexpr qsizetype longestField = 10;
    const QStringView trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(end) == u'-' || trimmed.at(end) == u'+'))
        ++end;
    while (end < trimmed.size() && trimmed.at(end).isDigit() && end < longestField)
        ++end;
    bool ok = false;
    const int number = trimmed.left(end).toInt(&ok);
    return ok ? number : 0;
}
