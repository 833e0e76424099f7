/*
 * Splits a status line into words and turns value texts into numbers. read() fills leadingWords by
 * position first, then pairs in line order, repeated keys included. Values stay text until a
 * caller passes them to real, integer or flag.
 */
#include "sdr/objects/RecordStatusWords.h"

#include "sdr/objects/BoxedValue.h"

RecordStatusWords RecordStatusWords::read(QStringView status, int leadingWordCount)
{
    RecordStatusWords words;
    for (const QStringView word : status.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringView trimmed = word.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Position alone decides here: a leading word is kept whole even if it contains "=".
        if (words.leadingWords.size() < leadingWordCount) {
            words.leadingWords.append(trimmed.toString());
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // Zero means an empty key, as in "=5", which is skipped too.
        if (equals <= 0)
            continue;
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c", and "a=" gives an empty value.
        words.pairs.append({trimmed.left(equals).toString(), trimmed.mid(equals + 1).toString()});
    }
    return words;
}

double RecordStatusWords::real(QStringView value)
{
    // Read in double precision: the radio's frequencies carry more digits
    // than a float keeps.
    const QStringView text = value.trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    bool seenPoint = false;
    while (end < text.size()) {
        const QChar character = text[end];
        if (character == QLatin1Char('.') && !seenPoint)
            seenPoint = true;
        else if (!character.isDigit())
            break;
        ++end;
    }
    // An exponent: only when digits follow it.
    if (end < text.size() && (text[end] == QLatin1Char('e') || text[end] == QLatin1Char('E'))) {
        qsizetype exponentEnd = end + 1;
        if (exponentEnd < text.size() && (text[exponentEnd] == QLatin1Char('-') || text[exponentEnd] == QLatin1Char('+')))
            ++exponentEnd;
        const qsizetype digitsStart = exponentEnd;
        while (exponentEnd < text.size() && text[exponentEnd].isDigit())
            ++exponentEnd;
        // "2e3x" reads as 2000, while "2e" keeps end before the "e" and reads as 2.
        if (exponentEnd > digitsStart)
            end = exponentEnd;
    }
    bool ok = false;
    const double number = text.left(end).toDouble(&ok);
    // A lone sign or point passes the scan but fails the conversion, giving 0.
    return ok ? number : 0.0;
}

qint64 RecordStatusWords::integer(QStringView value) { return BoxedValue::leadingInteger(value); }

bool RecordStatusWords::flag(QStringView value) { return integer(value) != 0; }
