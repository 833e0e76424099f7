/*
 * Cuts substrings out of a text by marker or by range and checks the positions before using them.
 * The functions differ in how they treat a range that does not fit: some refuse it with the empty
 * text, one clips it, and whitespaceRangeForRange clamps it into the text. The two substringWith
 * functions also write the refused values to the debug log. A not-found range can be passed in, as
 * its huge location fails the bounds checks or is clamped.
 */
#include "core/TextRanges.h"

#include "core/CharacterSet.h"
#include "platform/DebugLog.h"

namespace {

bool isWhitespaceOrNewline(QChar c)
{
    static const CharacterSet set = CharacterSet::whitespaceAndNewlines();
    return set.contains(c);
}

// Spaces and tabs go, line ends stay.
QString trimmedHorizontally(const QString &text)
{
    static const CharacterSet whitespace = CharacterSet::whitespace();
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && whitespace.contains(text.at(first)))
        ++first;
    while (last > first && whitespace.contains(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// Whether the range lies inside the text, without overflowing on a huge length.
bool rangeFits(const QString &text, TextRange range)
{
    // The order matters: once location is known to be within the text, the subtraction cannot go
    // negative. Adding location and length instead could overflow.
    return range.location >= 0 && range.length >= 0 && range.location <= text.size()
        && range.length <= text.size() - range.location;
}

void logSafeRangeRefusal(const QString &text, TextRange range)
{
    debugLog(QStringLiteral("substringWithRangeSafe:stringlength:[%1] location:[%2] length:[%3]")
                 .arg(text.size()).arg(range.location).arg(range.length));
}

} // namespace

TextRange TextRanges::rangeOfQuoteInString(const QString &text)
{
    const qsizetype first = text.indexOf(u'"');
    if (first < 0)
        return TextRange::notFoundRange();
    const qsizetype second = text.indexOf(u'"', first + 1);
    if (second < 0)
        return TextRange::notFoundRange();
    // The length covers both quotes: in "say "hi" now" they stand at 4 and 7, which gives {4, 4}.
    return TextRange{first, second - first + 1};
}

QString TextRanges::subStringBetweenString(const QString &text, const QString &startMarker, const QString &endMarker)
{
    if (startMarker.isEmpty() || endMarker.isEmpty())
        return QString();
    const qsizetype start = text.indexOf(startMarker);
    // The end marker is searched from the start of the text, not from behind the start marker. If
    // its first occurrence comes before the start marker, or both markers are the same, the result
    // is empty.
    const qsizetype end = text.indexOf(endMarker);
    if (start < 0 || end < 0)
        return QString();
    const qsizetype afterStart = start + startMarker.size();
    if (end <= afterStart)
        return QString();
    return text.mid(afterStart, end - afterStart);
}

QString TextRanges::substringBeforeRange(const QString &text, TextRange range)
{
    // Only the location counts here, the length is ignored. A location equal to the text's size is
    // valid and gives the whole text.
    if (range.location < 0 || range.location > text.size())
        return QString();
    return text.left(range.location);
}

QString TextRanges::substringAfterRange(const QString &text, TextRange range)
{
    if (!rangeFits(text, range))
        return QString();
    return text.mid(range.end());
}

TextRange TextRanges::whitespaceRangeForRange(const QString &text, TextRange range)
{
    // Clamping replaces refusal. In "one two three" the range {5, 0} grows to {4, 3}, the word
    // "two". A not-found range is moved to the end of the text and so yields the last word, or an
    // empty range after trailing whitespace.
    const qsizetype location = qBound<qsizetype>(0, range.location, text.size());
    const qsizetype rangeEnd = location + qBound<qsizetype>(0, range.length, text.size() - location);
    qsizetype start = location;
    while (start > 0 && !isWhitespaceOrNewline(text.at(start - 1)))
        --start;
    qsizetype end = rangeEnd;
    while (end < text.size() && !isWhitespaceOrNewline(text.at(end)))
        ++end;
    return TextRange{start, end - start};
}

QString TextRanges::substringWithRangeAndTrim(const QString &text, TextRange range)
{
    // A range running past the end is refused here, not clipped as in substringWithRangeSafe.
    if (range.length == 0 || range.location < 0 || range.location >= text.size() || !rangeFits(text, range)) {
        debugLog(QStringLiteral("substringWithRangeAndTrim:length:[%1] location:[%2] length:[%3]")
                     .arg(text.size()).arg(range.location).arg(range.length));
        return QString();
    }
    return trimmedHorizontally(text.mid(range.location, range.length));
}

QString TextRanges::substringWithRangeSafe(const QString &text, TextRange range)
{
    const qsizetype length = text.size();
    // A length greater than the whole text is refused outright, even where the location is valid;
    // clipping below applies only to lengths up to the text's size.
    if (range.isNotFound() || range.location < 0 || range.length < 0 || range.length > length
        || range.length == 0 || range.location >= length) {
        logSafeRangeRefusal(text, range);
        return QString();
    }
    // For "abcde" and {3, 4} only two units remain, so the call is logged and gives "de".
    if (range.length > length - range.location) {
        logSafeRangeRefusal(text, range);
        return text.mid(range.location);
    }
    return text.mid(range.location, range.length);
}

QString TextRanges::lastChar(const QString &text)
{
    return text.right(1);
}
