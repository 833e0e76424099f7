#pragma once

#include "core/TextRange.h"

#include <QString>

// Substrings by marker or range that never run past the text: a bad range
// gives the empty text (or the not-found range), with a log line where the
// caller is expected to have known better.
class TextRanges
{
public:
    // From the first double quote through the next one.
    static TextRange rangeOfQuoteInString(const QString &text);
    static QString subStringBetweenString(const QString &text, const QString &startMarker, const QString &endMarker);
    static QString substringBeforeRange(const QString &text, TextRange range);
    static QString substringAfterRange(const QString &text, TextRange range);
    // The whitespace-delimited word around the range.
    static TextRange whitespaceRangeForRange(const QString &text, TextRange range);
    static QString substringWithRangeAndTrim(const QString &text, TextRange range);
    // The substring, clipped at the text's end.
    static QString substringWithRangeSafe(const QString &text, TextRange range);
    // Callers never ask this of the empty text; it answers the empty text then.
    static QString lastChar(const QString &text);
};
