#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Search with a POSIX extended regular expression. A match answers the whole
// match followed by every group; a group that took no part in the match is a
// null QString.
class RegexSearch
{
public:
    // For patterns written in the program: a malformed one is a programming
    // error and throws std::invalid_argument ("regcomp: <reason>"), as does a
    // failing match ("regexec: <reason>"). Nothing when the text does not match.
    static std::optional<QStringList> findRegularExpression(const QString &text, const QString &pattern,
                                                            bool ignoreCase);

    // For patterns that come from outside (the user, a file, a peer): never
    // throws. Nothing either when the text does not match (error left empty)
    // or when the pattern or the match failed (*error says why).
    static std::optional<QStringList> tryFindRegularExpression(const QString &text, const QString &pattern,
                                                               bool ignoreCase, QString *error);
};
