/*
 * Reads a number or truth value off the start of a text and ignores whatever follows it. The
 * integer is built digit by digit, while the floating-point reading only measures the longest
 * well-formed stretch and leaves the conversion to the C locale. No state is kept between calls.
 */
#include "reference/TextNumberValues.h"

#include <QLocale>

#include <limits>

namespace {

qsizetype skipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// QChar::isDigit would also accept digits of other scripts, for which subtracting '0' does not
// give the digit's value.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

qint32 TextNumberValues::intValue(QStringView text)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    // One above the largest qint32, so that -2147483648 can still be reached; the positive return
    // cuts it back to 2147483647.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size() && isAsciiDigit(text.at(i)); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Clamping at each digit keeps the next value * 10 well inside 64 bits, however long the
        // run of digits is.
        if (value > limit)
            value = limit;
    }
    if (negative)
        return qint32(-value);
    return qint32(std::min<qint64>(value, std::numeric_limits<qint32>::max()));
}

double TextNumberValues::doubleValue(QStringView text)
{
    const qsizetype start = skipBlanks(text);
    qsizetype i = start;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    for (; i < text.size() && isAsciiDigit(text.at(i)); ++i)
        ++digits;
    if (i < text.size() && text.at(i) == QLatin1Char('.'))
        for (++i; i < text.size() && isAsciiDigit(text.at(i)); ++i)
            ++digits;
    if (digits == 0)
        return 0;
    qsizetype end = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        // An exponent counts only with a digit after it: "5e+" ends at the 5 and reads as 5.
        if (j < text.size() && isAsciiDigit(text.at(j))) {
            while (j < text.size() && isAsciiDigit(text.at(j)))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.mid(start, end - start), &ok);
    return ok ? value : 0;
}

bool TextNumberValues::boolValue(QStringView text)
{
    const qsizetype i = skipBlanks(text);
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
           || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}
