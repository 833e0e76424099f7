#pragma once

#include "reference/bearing.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// The prefix positions of bearings.dat grouped by the first character of
// their pattern, so a call is scored only against the entries that can
// agree with it at all: those that begin with its own first character or
// with the wild card "*". Every other entry scores nothing, so the answer
// is the one a score of every entry would give: the first entry met, in
// the list's visiting order, with the highest score.
//
// The second character narrows it further: of a first character's own
// entries, only those whose second character is the call's or "*" can score
// more than two; all the others score exactly two, so of them only the first
// met counts. Calls of one character or with "-" in front keep the wider scan.
class BearingPrefixIndex
{
public:
    using BearingList = QList<BearingPtr>;

    BearingPrefixIndex() = default;
    explicit BearingPrefixIndex(std::shared_ptr<const BearingList> list);

    // The best entry for a call in capitals, or null when none agrees.
    BearingPtr bestMatch(const QString &upperCall) const;

    // How far a call agrees with a prefix pattern: two for each character
    // alike, one for each "*", up to the first difference or "-"; two more
    // when at least two characters agree and both go on with the same
    // character after a "-".
    static int prefixScore(const QString &call, const QString &prefix);

private:
    const QList<qsizetype> &candidates(QChar first) const;
    BearingPtr bestOf(const QList<qsizetype> &positions, const QString &upperCall, bool backwards,
                      qsizetype *where = nullptr, int *score = nullptr) const;
    BearingPtr bestBySecondCharacter(const QString &upperCall, bool backwards) const;
    void indexSecondCharacters();
    static quint32 firstTwo(QChar first, QChar second) { return quint32(first.unicode()) << 16 | second.unicode(); }

    std::shared_ptr<const BearingList> m_list;
    // Positions in the list, ascending: per first character, those that
    // begin with it or with "*"; and those that begin with "*" alone.
    QHash<QChar, QList<qsizetype>> m_byFirstCharacter;
    QList<qsizetype> m_wildFirst;
    // Per first character, its own entries only; per first and second
    // character, the own entries with that second character or "*" and the
    // wild ones (the key with "*" as second character: those with "*" only).
    QHash<QChar, QList<qsizetype>> m_ownByFirstCharacter;
    QHash<quint32, QList<qsizetype>> m_byFirstTwoCharacters;
    // The visiting order goes from the end when the call's first character
    // sorts after the first character of the list's middle entry.
    QChar m_middleFirst;
};
