/*
 * Turns the radio's status text into numbers, flags and words without a separate error result:
 * flag falls back to false and tokens to an empty list.
 */
#include "sdr/audio/StatusValueText.h"

#include "core/LenientNumber.h"

#include <QStringList>

qint64 StatusValueText::integer(QStringView text)
{
    return LenientNumber::leadingInteger(text);
}

bool StatusValueText::flag(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-')))
        ++at;
    // Passing over zeros lets "007" reach its 7 and count as true, while "000" runs off the end
    // and is false.
    while (at < text.size() && text.at(at) == QLatin1Char('0'))
        ++at;
    if (at >= text.size())
        return false;
    const QChar first = text.at(at);
    return first == QLatin1Char('Y') || first == QLatin1Char('y') || first == QLatin1Char('T')
        || first == QLatin1Char('t') || (first >= QLatin1Char('1') && first <= QLatin1Char('9'));
}

QStringList StatusValueText::tokens(QStringView rest)
{
    const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
    const QStringView line = lineEnd < 0 ? rest : rest.first(lineEnd);
    if (line.isEmpty())
        return {};
    // Empty parts are kept, so two blanks in a row put an empty token between their neighbours.
    return line.toString().split(QLatin1Char(' '));
}
