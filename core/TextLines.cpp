/*
 * Finds line boundaries and pulls out the values that follow a marker or tag. Counting and
 * locating lines both step through nextLineStart, so they agree on what ends a line. Sorting and
 * decodeLineEndings split at fixed separators instead and know nothing of the Unicode line ends.
 * Tag lookup cuts its values with stringToTerminator, while the marker functions share one helper
 * that takes everything after the marker.
 */
#include "core/TextLines.h"

#include "core/CharacterSet.h"
#include "core/ColumnComparators.h"
#include "core/StringToolkit.h"

#include <algorithm>
#include <optional>

namespace {

// Length of the line terminator starting at position, 0 when there is none there.
qsizetype terminatorLength(const QString &text, qsizetype position)
{
    // The position must lie inside the text. CR followed by LF counts as one terminator of length
    // 2, otherwise "a\r\nb" would have an empty line in the middle.
    const char16_t c = text.at(position).unicode();
    if (c == u'\r')
        return position + 1 < text.size() && text.at(position + 1) == u'\n' ? 2 : 1;
    if (c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
        return 1;
    return 0;
}

// Start of the next line after the one starting at position (the text's size at the end).
qsizetype nextLineStart(const QString &text, qsizetype position)
{
    while (position < text.size()) {
        const qsizetype length = terminatorLength(text, position);
        if (length > 0)
            return position + length;
        ++position;
    }
    return position;
}

QString cleanTextAfter(const QString &text, QChar marker)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return QString();
    return StringToolkit::stripLeadingAndTrailingBlanks(text.mid(at + 1));
}

// The value after the first occurrence of prefix + tag; nothing when that does
// not occur or nothing follows it.
std::optional<QString> tagValueAfter(const QString &text, const QString &prefixedTag)
{
    const qsizetype at = text.indexOf(prefixedTag, 0, Qt::CaseInsensitive);
    // A tag at the very end of the text counts as not found, which lets extractTag go on to its
    // next separator.
    if (at < 0 || at + prefixedTag.size() >= text.size())
        return std::nullopt;
    return TextLines::stringToTerminator(text.mid(at + prefixedTag.size()));
}

} // namespace

qsizetype TextLines::lineCount(const QString &text)
{
    qsizetype lines = 0;
    // A terminator at the very end opens no further line: "a\nb" and "a\nb\n" both count 2, and
    // the empty text counts 0.
    for (qsizetype start = 0; start < text.size(); start = nextLineStart(text, start))
        ++lines;
    return lines;
}

TextRange TextLines::rangeOfLine(const QString &text, qsizetype lineNumber)
{
    if (lineNumber < 0)
        return TextRange::notFoundRange();
    qsizetype start = 0;
    for (qsizetype line = 0; start < text.size(); ++line) {
        const qsizetype next = nextLineStart(text, start);
        if (line == lineNumber)
            return next >= text.size() ? TextRange::notFoundRange() : TextRange{start, next - start};
        start = next;
    }
    return TextRange::notFoundRange();
}

QStringList TextLines::linesSortedByLength(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // std::sort is not stable, so lines that compare equal may come out in a different order than
    // they had in the text.
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return ColumnComparators::compareLength(a, b) < 0;
    });
    return lines;
}

QString TextLines::stringToTerminator(const QString &text)
{
    const CharacterSet newlines = CharacterSet::newlines();
    const auto end = std::find_if(text.cbegin(), text.cend(), [&](QChar c) { return c == u',' || newlines(c); });
    return end == text.cend() ? text : text.left(end - text.cbegin());
}

QString TextLines::cleanTextAfterColon(const QString &text)
{
    return cleanTextAfter(text, u':');
}

QString TextLines::cleanTextAfterEqualSign(const QString &text)
{
    return cleanTextAfter(text, u'=');
}

QString TextLines::cleanTextAfterSpace(const QString &text)
{
    return cleanTextAfter(text, u' ');
}

QString TextLines::extractTag(const QString &text, const QString &tag)
{
    if (tag.isEmpty() || !StringToolkit::containsString(text, tag, true))
        return QString();
    // A tag at the start of the text wins, even when its value is empty. Elsewhere it needs a
    // space or comma before it, so a tag inside a longer word is passed over.
    if (text.startsWith(tag, Qt::CaseInsensitive))
        return stringToTerminator(text.mid(tag.size()));
    // The space is tried first, even if a comma form comes earlier in the text. With the tag
    // "POTA:", "hi,POTA:K-1,x" gives "K-1". Spaces do not end a value.
    for (const QChar separator : {u' ', u','}) {
        if (const std::optional<QString> value = tagValueAfter(text, separator + tag))
            return *value;
    }
    return QString();
}

QStringList decodeLineEndings(const QString &text, int minimumLines)
{
    // Splitting the empty text would give a list with one empty line.
    if (text.isEmpty())
        return QStringList();
    const QStringList byLineFeed = text.split(u'\n');
    if (minimumLines > 0) {
        if (byLineFeed.size() >= minimumLines)
            return byLineFeed;
        const QStringList byCrLf = text.split(QStringLiteral("\r\n"));
        if (byCrLf.size() >= minimumLines)
            return byCrLf;
        // The last attempt is returned whatever its size, so the result can have fewer lines than
        // the minimum.
        return text.split(u'\r');
    }
    QStringList best = byLineFeed;
    for (QStringList candidate : {text.split(u'\r'), text.split(QStringLiteral("\r\n"))}) {
        // Only a larger count replaces the choice, so LF wins a tie. "a\rb\rc" is one line by LF
        // and three by CR, so CR is taken. The candidate is a copy because elements of an
        // initializer list are const and could not be moved from.
        if (candidate.size() > best.size())
            best = std::move(candidate);
    }
    return best;
}
