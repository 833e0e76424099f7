#pragma once

#include "core/TextRange.h"

#include <QString>
#include <functional>
#include <optional>

// Substrings and counts by composed characters (a letter with its combining
// marks, an emoji with its modifiers, a flag) instead of UTF-16 code units, so
// that cutting a text for a narrow field never splits a character in two.
class ComposedCharacters
{
public:
    // Calls visit(start, length) for each composed character in order, until
    // visit answers false.
    using Visitor = std::function<bool(qsizetype start, qsizetype length)>;
    static void forEachComposedCharacter(const QString &text, const Visitor &visit);

    // The range widened outward to whole composed characters at both ends.
    static TextRange rangeOfComposedCharacterSequences(const QString &text, TextRange range);

    static QString safeSubstringToIndex(const QString &text, qsizetype index);
    static QString safeSubstringFromIndex(const QString &text, qsizetype index);
    // Nothing when the range runs past the text.
    static std::optional<QString> safeSubstringWithRange(const QString &text, TextRange range);

    static QString ss_substringByCharacterCount(const QString &text, qsizetype count);
    static QString ss_truncateToCharacterCount(const QString &text, qsizetype count,
                                               const QString &ellipsis);
    static qsizetype graphemeClusterCount(const QString &text);
    // The range is counted in composed characters; nothing when its location is
    // the not-found location or lies past the last composed character.
    static std::optional<QString> substringWithComposedRange(const QString &text,
                                                             TextRange composedRange);
};
