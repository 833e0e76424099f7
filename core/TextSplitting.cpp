/*
 * Counts substrings and cuts texts into lists. The three tokenizers differ only in the separator
 * test they hand to tokensBetween, which drops empty tokens. The other splitters keep empty
 * pieces, so callers can rely on their position in the list. Empty separators and piece lengths
 * below 1 are handled before the loops, which would otherwise not advance.
 */
#include "core/TextSplitting.h"

namespace {

// The runs of characters that do not separate. A template, so the fixed
// classes below cost no call through a std::function per character.
template <typename SeparatorTest>
QStringList tokensBetween(const QString &text, SeparatorTest isSeparator)
{
    QStringList tokens;
    qsizetype tokenStart = -1;
    // The end of the text acts as one more separator, which closes a token that reaches it.
    // tokenStart is -1 between tokens, so neighbouring separators add nothing: "a,,b" cut at
    // commas gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separates = i == text.size() || isSeparator(text.at(i));
        if (separates && tokenStart >= 0) {
            tokens << text.mid(tokenStart, i - tokenStart);
            tokenStart = -1;
        } else if (!separates && tokenStart < 0) {
            tokenStart = i;
        }
    }
    return tokens;
}

} // namespace

qsizetype TextSplitting::occurencesOfSubstring(const QString &text, const QString &needle,
                                               Qt::CaseSensitivity caseSensitivity)
{
    // indexOf finds an empty needle at the position it starts from, so the loop below would never
    // move on.
    if (needle.isEmpty())
        return 0;
    qsizetype count = 0;
    // The search resumes behind the whole match, so "aa" is counted twice in "aaaa", not three
    // times.
    for (qsizetype at = text.indexOf(needle, 0, caseSensitivity); at >= 0;
         at = text.indexOf(needle, at + needle.size(), caseSensitivity))
        ++count;
    return count;
}

qsizetype TextSplitting::occurencesOfSubstring(const QString &text, const QString &needle)
{
    return occurencesOfSubstring(text, needle, Qt::CaseInsensitive);
}

QStringList TextSplitting::tokensSeparatedByCharactersFromSet(const QString &text, const CharacterSet &separators)
{
    return tokensBetween(text, [&separators](QChar c) { return separators.contains(c); });
}

QStringList TextSplitting::objCTokens(const QString &text)
{
    // Since ":" belongs to a token, "setX:forY: z" gives "setX:forY:" and "z".
    return tokensBetween(text, [](QChar c) {
        return !(c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u':');
    });
}

QStringList TextSplitting::words(const QString &text)
{
    // Letters with their marks, as the platform's letter class has them.
    return tokensBetween(text, [](QChar c) { return !(c.isLetter() || c.isMark() || c == u'-'); });
}

QStringList TextSplitting::splitByToken(const QString &text, QChar token)
{
    // The result has either no items or exactly two; later tokens stay in the second, so "a=b=c"
    // cut at "=" gives "a" and "b=c".
    const qsizetype at = text.indexOf(token);
    if (at < 0)
        return {};
    return {text.left(at), text.mid(at + 1)};
}

QStringList TextSplitting::splitToSize(const QString &text, qsizetype pieceLength)
{
    if (pieceLength < 1)
        return {text};
    QStringList pieces;
    qsizetype at = 0;
    // Only full pieces are taken here, and the rest is added afterwards even when empty. With a
    // length of 3, "abcdefg" gives "abc", "def", "g", while "abcdef" gives "abc", "def", "".
    for (; text.size() - at >= pieceLength; at += pieceLength)
        pieces << text.mid(at, pieceLength);
    pieces << text.mid(at);
    return pieces;
}

QStringList TextSplitting::componentsSeparatedByCaseInsensitiveString(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    if (text.isEmpty())
        return {QString()};
    QStringList components;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseInsensitive);
        if (at < 0) {
            components << text.mid(from);
            return components;
        }
        components << text.mid(from, at - from);
        from = at + separator.size();
        // A separator at the very end is followed by an empty component, so the list has one item
        // more than there are separators: "aXbx" cut at "x" gives "a", "b", "".
        if (from >= text.size()) {
            components << QString();
            return components;
        }
    }
}
