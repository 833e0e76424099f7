#include "core/TextWildcards.h"

namespace {

// Matches "*" (any run) and "?" (one character) over the whole text, going back
// to the last star on a mismatch: linear for patterns with one star.
bool wildcardMatch(QStringView text, QStringView pattern)
{
    qsizetype t = 0, p = 0;
    qsizetype starPattern = -1, starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || (pattern[p] != u'*' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starText = t;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool TextWildcards::hasPrefixWildCard(const QString &text, const QString &pattern)
{
    if (text.isEmpty() || pattern.isEmpty() || pattern.size() > text.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != u'*' && pattern.at(i) != text.at(i))
            return false;
    }
    return true;
}

bool TextWildcards::matchesWildcard(const QString &text, const QString &pattern)
{
    return !pattern.isEmpty() && wildcardMatch(text, pattern);
}
