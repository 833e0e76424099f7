/*
 * Reads a line of text piece by piece through one cursor, m_position, which these methods share
 * and move only forward. The yes-or-no scans move it only when they succeed, so a parser can try
 * one form after another from the same place. The scans up to a stop leave the stop unread: on
 * "freq=14.1" a scan up to "=" returns "freq" and leaves the cursor on the "=" for scanCharacter.
 */
#include "sdr/radio/StatusScanner.h"

#include <limits>

namespace {

// QChar::isDigit also accepts digits of other scripts, and subtracting '0' from those in
// scanInteger would give wrong values.
bool isAsciiDigit(QChar character) { return character >= QLatin1Char('0') && character <= QLatin1Char('9'); }

} // namespace

bool StatusScanner::scanString(QStringView literal)
{
    // Every text starts with an empty literal, so without the first test an empty one would
    // succeed without moving the cursor.
    if (literal.isEmpty() || !remaining().startsWith(literal))
        return false;
    m_position += literal.size();
    return true;
}

bool StatusScanner::scanCharacter(QChar character)
{
    if (atEnd() || m_text.at(m_position) != character)
        return false;
    ++m_position;
    return true;
}

QString StatusScanner::scanUpToAnyOf(QStringView stops)
{
    const qsizetype start = m_position;
    while (!atEnd() && !stops.contains(m_text.at(m_position)))
        ++m_position;
    return m_text.mid(start, m_position - start);
}

QString StatusScanner::scanUpToString(QStringView literal)
{
    const qsizetype start = m_position;
    const qsizetype found = m_text.indexOf(literal, m_position);
    m_position = found < 0 ? m_text.size() : found;
    return m_text.mid(start, m_position - start);
}

void StatusScanner::skipAnyOf(QStringView characters)
{
    while (!atEnd() && characters.contains(m_text.at(m_position)))
        ++m_position;
}

bool StatusScanner::scanInteger(qint64 &value)
{
    qsizetype cursor = m_position;
    bool negative = false;
    if (cursor < m_text.size() && (m_text.at(cursor) == QLatin1Char('-') || m_text.at(cursor) == QLatin1Char('+'))) {
        negative = m_text.at(cursor) == QLatin1Char('-');
        ++cursor;
    }
    const qsizetype digitsStart = cursor;
    quint64 magnitude = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    while (cursor < m_text.size() && isAsciiDigit(m_text.at(cursor))) {
        const quint64 digit = quint64(m_text.at(cursor).unicode() - '0');
        // Clamps before multiplying, so magnitude cannot overflow: with limit 9223372036854775807
        // and 922337203685477580 read so far, a 7 still fits and an 8 gives the limit. Further
        // digits keep the limit and are still consumed.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
        ++cursor;
    }
    if (cursor == digitsStart)
        return false;
    // Negating as unsigned lets 2^63 become the lowest qint64, which has no positive counterpart
    // to negate.
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    m_position = cursor;
    return true;
}

bool StatusScanner::scanDouble(double &value)
{
    qsizetype cursor = m_position;
    const auto digitsFrom = [&](qsizetype at) {
        qsizetype end = at;
        while (end < m_text.size() && isAsciiDigit(m_text.at(end)))
            ++end;
        return end;
    };
    if (cursor < m_text.size() && (m_text.at(cursor) == QLatin1Char('-') || m_text.at(cursor) == QLatin1Char('+')))
        ++cursor;
    qsizetype end = digitsFrom(cursor);
    bool anyDigit = end > cursor;
    if (end < m_text.size() && m_text.at(end) == QLatin1Char('.')) {
        const qsizetype fractionEnd = digitsFrom(end + 1);
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!anyDigit)
        return false;
    if (end < m_text.size() && (m_text.at(end) == QLatin1Char('e') || m_text.at(end) == QLatin1Char('E'))) {
        qsizetype exponent = end + 1;
        if (exponent < m_text.size()
            && (m_text.at(exponent) == QLatin1Char('-') || m_text.at(exponent) == QLatin1Char('+')))
            ++exponent;
        const qsizetype exponentEnd = digitsFrom(exponent);
        // "1e" and "2e+" have no exponent digits, so the number ends before the "e" and the rest
        // stays for the next scan.
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    bool ok = false;
    const double parsed = QStringView(m_text).mid(m_position, end - m_position).toDouble(&ok);
    if (!ok)
        return false;
    value = parsed;
    m_position = end;
    return true;
}
