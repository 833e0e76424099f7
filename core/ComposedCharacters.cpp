/*
 * Walks a text by the grapheme boundaries of QTextBoundaryFinder and builds cuts and counts on
 * that walk. All positions passed in and out are UTF-16 indexes, except the counts and the
 * composed range, which are in whole characters. The substring functions that take indexes widen
 * their range through rangeOfComposedCharacterSequences; those that take counts go through
 * forEachComposedCharacter and stop it early by answering false.
 */
#include "core/ComposedCharacters.h"

#include <QTextBoundaryFinder>

void ComposedCharacters::forEachComposedCharacter(const QString &text, const Visitor &visit)
{
    if (text.isEmpty())
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at position 0 and answers -1 once no boundary is left; each step from
    // start to next is one character.
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next <= start)
            continue;
        if (!visit(start, next - start))
            return;
        start = next;
    }
}

TextRange ComposedCharacters::rangeOfComposedCharacterSequences(const QString &text, TextRange range)
{
    const qsizetype length = text.size();
    const qsizetype first = qBound<qsizetype>(0, range.location, length);
    // The length is limited to the text's size before it is added, so a huge length cannot
    // overflow the sum; a negative one counts as 0.
    const qsizetype last = qBound<qsizetype>(first, first + qMax<qsizetype>(0, qMin(range.length, length)), length);
    if (text.isEmpty())
        return TextRange{0, 0};

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(first);
    // An end inside a character moves outward. With "e", a combining accent and "x", the range {1,
    // 1} becomes {0, 2}, and even the empty range {1, 0} grows to {0, 2}.
    const qsizetype start = finder.isAtBoundary() ? first : finder.toPreviousBoundary();
    finder.setPosition(last);
    const qsizetype end = finder.isAtBoundary() ? last : finder.toNextBoundary();
    return TextRange{qMax<qsizetype>(0, start), (end < 0 ? length : end) - qMax<qsizetype>(0, start)};
}

QString ComposedCharacters::safeSubstringToIndex(const QString &text, qsizetype index)
{
    if (index >= text.size())
        return text;
    // A character cut by the index is kept whole, so the result can be longer than index; a
    // negative index gives an empty text.
    const TextRange widened = rangeOfComposedCharacterSequences(text, TextRange{0, qMax<qsizetype>(0, index)});
    return text.mid(widened.location, widened.length);
}

QString ComposedCharacters::safeSubstringFromIndex(const QString &text, qsizetype index)
{
    if (index >= text.size())
        return QString();
    const qsizetype from = qMax<qsizetype>(0, index);
    // A character cut by the index is included here as well, so the head and tail taken at such an
    // index both contain it.
    const TextRange widened = rangeOfComposedCharacterSequences(text, TextRange{from, text.size() - from});
    return text.mid(widened.location, widened.length);
}

std::optional<QString> ComposedCharacters::safeSubstringWithRange(const QString &text, TextRange range)
{
    // Comparing the length with what remains after the location avoids a sum that could overflow.
    // A location at the very end with length 0 passes and gives an empty text.
    if (range.location < 0 || range.length < 0 || range.location > text.size()
        || range.length > text.size() - range.location)
        return std::nullopt;
    const TextRange widened = rangeOfComposedCharacterSequences(text, range);
    return text.mid(widened.location, widened.length);
}

QString ComposedCharacters::ss_substringByCharacterCount(const QString &text, qsizetype count)
{
    qsizetype counted = 0;
    qsizetype end = 0;
    forEachComposedCharacter(text, [&](qsizetype start, qsizetype length) {
        // Checked before counting, so a count of 0 or less leaves end at 0 and the result empty.
        if (counted >= count)
            return false;
        ++counted;
        end = start + length;
        return true;
    });
    return text.left(end);
}

QString ComposedCharacters::ss_truncateToCharacterCount(const QString &text, qsizetype count,
                                                        const QString &ellipsis)
{
    // Counting stops one past the limit: a megabyte text need not be walked whole.
    qsizetype counted = 0;
    forEachComposedCharacter(text, [&](qsizetype, qsizetype) { return ++counted <= count; });
    if (counted <= count)
        return text;
    // The ellipsis comes on top of the limit: "abc" cut to 2 with "…" gives "ab…", three
    // characters.
    return ss_substringByCharacterCount(text, count) + ellipsis;
}

qsizetype ComposedCharacters::graphemeClusterCount(const QString &text)
{
    qsizetype counted = 0;
    forEachComposedCharacter(text, [&](qsizetype, qsizetype) {
        ++counted;
        return true;
    });
    return counted;
}

std::optional<QString> ComposedCharacters::substringWithComposedRange(const QString &text,
                                                                      TextRange composedRange)
{
    if (composedRange.isNotFound() || composedRange.location < 0)
        return std::nullopt;
    qsizetype index = 0;
    std::optional<qsizetype> start;
    std::optional<qsizetype> end;
    forEachComposedCharacter(text, [&](qsizetype characterStart, qsizetype length) {
        if (index == composedRange.location)
            start = characterStart;
        // Written as a difference so that a very large length cannot overflow. For {1, 1} on
        // "abc", index 1 sets both start 1 and end 2, which gives "b".
        if (index - composedRange.location == composedRange.length - 1) {
            end = characterStart + length;
            return false;
        }
        ++index;
        return true;
    });
    if (!start)
        return std::nullopt;
    // Without an end the range reaches past the last character, and the rest of the text is taken.
    return text.mid(*start, end.value_or(text.size()) - *start);
}
