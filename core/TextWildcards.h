#pragma once

#include <QString>

// Texts against patterns with wildcards, such as the partial call signs of
// completion. Case counts; an empty pattern matches nothing.
class TextWildcards
{
public:
    // "*" in the pattern stands for any one character; the text may run on.
    static bool hasPrefixWildCard(const QString &text, const QString &pattern);
    // Whole-text match; "*" any run, "?" any one character.
    static bool matchesWildcard(const QString &text, const QString &pattern);
};
