/*
 * Finds the list entry whose prefix best fits a call without scoring the whole list. The
 * constructor sorts list positions into buckets by first character and by first two characters,
 * with entries starting in "*" merged in. bestMatch picks a walking direction and a bucket, and
 * prefixScore rates the entries in it. On equal scores the first entry met wins, so buckets must
 * stay in list order. They hold positions, so the list must not change while the index is in use.
 */
#include "reference/BearingPrefixIndex.h"

#include <algorithm>

BearingPrefixIndex::BearingPrefixIndex(std::shared_ptr<const BearingList> list)
    : m_list(std::move(list))
{
    if (!m_list || m_list->isEmpty())
        return;
    const QString &middle = m_list->at(m_list->size() / 2)->prefix;
    if (!middle.isEmpty())
        m_middleFirst = middle.at(0);
    // Positions are appended in rising order, which leaves every bucket sorted as the merges below
    // require.
    for (qsizetype at = 0; at < m_list->size(); ++at) {
        const QString &prefix = m_list->at(at)->prefix;
        if (prefix.isEmpty())
            continue;
        if (prefix.at(0) == u'*')
            m_wildFirst.append(at);
        else
            m_byFirstCharacter[prefix.at(0)].append(at);
    }
    // Copied before the wild entries are merged in, because the two-character index and the tie
    // check need the plain buckets.
    m_ownByFirstCharacter = m_byFirstCharacter;
    indexSecondCharacters();
    // Each character's entries take the wild ones in, in list order.
    for (auto bucket = m_byFirstCharacter.begin(); bucket != m_byFirstCharacter.end(); ++bucket) {
        QList<qsizetype> merged;
        merged.reserve(bucket->size() + m_wildFirst.size());
        std::merge(bucket->cbegin(), bucket->cend(), m_wildFirst.cbegin(), m_wildFirst.cend(),
                   std::back_inserter(merged));
        *bucket = std::move(merged);
    }
}

const QList<qsizetype> &BearingPrefixIndex::candidates(QChar first) const
{
    // A first character with no entries of its own can still match the wild ones.
    const auto bucket = m_byFirstCharacter.constFind(first);
    return bucket == m_byFirstCharacter.cend() ? m_wildFirst : *bucket;
}

BearingPtr BearingPrefixIndex::bestMatch(const QString &upperCall) const
{
    if (!m_list || m_list->isEmpty() || upperCall.isEmpty())
        return nullptr;
    const QChar first = upperCall.at(0);
    // Calls sorting after the middle entry are walked from the end, so among equal scores the last
    // in the list wins. With a middle prefix "K", a call starting with "V" goes backwards and one
    // starting with "D" forwards.
    const bool backwards = !m_middleFirst.isNull() && first > m_middleFirst;
    // The two-character buckets do not cover a single character, or a dash or star in these
    // places.
    if (upperCall.size() < 2 || first == u'-' || first == u'*' || upperCall.at(1) == u'-')
        return bestOf(candidates(first), upperCall, backwards);
    return bestBySecondCharacter(upperCall, backwards);
}

// The first entry met with the highest score above zero; where it stands in
// the list and its score when asked.
BearingPtr BearingPrefixIndex::bestOf(const QList<qsizetype> &positions, const QString &upperCall, bool backwards,
                                      qsizetype *where, int *score) const
{
    const qsizetype count = positions.size();
    BearingPtr answer;
    qsizetype answerAt = -1;
    int bestScore = 0;
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype at = positions.at(backwards ? count - 1 - step : step);
        const BearingPtr &entry = m_list->at(at);
        const int entryScore = prefixScore(upperCall, entry->prefix);
        // Strictly greater, so a later equal score does not replace the first one met.
        if (entryScore > bestScore) {
            bestScore = entryScore;
            answer = entry;
            answerAt = at;
        }
    }
    if (where)
        *where = answerAt;
    if (score)
        *score = bestScore;
    return answer;
}

// The entries that can score above two are scored; of the first character's
// other entries (two each) the first met stands against them.
BearingPtr BearingPrefixIndex::bestBySecondCharacter(const QString &upperCall, bool backwards) const
{
    const QChar first = upperCall.at(0);
    const QChar second = upperCall.at(1);
    auto deep = m_byFirstTwoCharacters.constFind(firstTwo(first, second));
    // With no entry for this exact pair, those with a star second, such as "D*", are still
    // candidates.
    if (deep == m_byFirstTwoCharacters.cend())
        deep = m_byFirstTwoCharacters.constFind(firstTwo(first, u'*'));
    qsizetype deepAt = -1;
    int deepScore = 0;
    const BearingPtr deepAnswer =
        bestOf(deep == m_byFirstTwoCharacters.cend() ? m_wildFirst : *deep, upperCall, backwards, &deepAt, &deepScore);
    // An entry outside the bucket matches in its first character at most, for two points, so it
    // cannot win.
    if (deepScore > 2)
        return deepAnswer;

    const auto own = m_ownByFirstCharacter.constFind(first);
    if (own == m_ownByFirstCharacter.cend())
        return deepAnswer;
    const qsizetype count = own->size();
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype at = own->at(backwards ? count - 1 - step : step);
        const QString &prefix = m_list->at(at)->prefix;
        if (prefix.size() >= 2 && (prefix.at(1) == u'*' || prefix.at(1) == second))
            continue; // scored above
        // This entry scores two, and later ones of its kind score no more. Walking forwards, "D"
        // at position 40 loses to "**" at 12 for the call "DL1ABC", since both score two and 12 is
        // met first; walking backwards "D" wins.
        if (deepScore < 2 || (backwards ? at > deepAt : at < deepAt))
            return m_list->at(at);
        return deepAnswer;
    }
    return deepAnswer;
}

void BearingPrefixIndex::indexSecondCharacters()
{
    for (auto bucket = m_ownByFirstCharacter.cbegin(); bucket != m_ownByFirstCharacter.cend(); ++bucket) {
        QHash<QChar, QList<qsizetype>> bySecond;
        QList<qsizetype> starSecond;
        for (qsizetype at : *bucket) {
            const QString &prefix = m_list->at(at)->prefix;
            // Such a prefix cannot score above two, so it is left to the tie check in
            // bestBySecondCharacter.
            if (prefix.size() < 2 || prefix.at(1) == u'-')
                continue;
            if (prefix.at(1) == u'*')
                starSecond.append(at);
            else
                bySecond[prefix.at(1)].append(at);
        }
        QList<qsizetype> starAndWild;
        std::merge(starSecond.cbegin(), starSecond.cend(), m_wildFirst.cbegin(), m_wildFirst.cend(),
                   std::back_inserter(starAndWild));
        for (auto second = bySecond.cbegin(); second != bySecond.cend(); ++second) {
            QList<qsizetype> merged;
            std::merge(second->cbegin(), second->cend(), starAndWild.cbegin(), starAndWild.cend(),
                       std::back_inserter(merged));
            m_byFirstTwoCharacters.insert(firstTwo(bucket.key(), second.key()), std::move(merged));
        }
        // Inserted even when empty, and last, because the move empties the list that the loop
        // above reads.
        m_byFirstTwoCharacters.insert(firstTwo(bucket.key(), u'*'), std::move(starAndWild));
    }
}

// Two points for an equal character, one for a star in the prefix; a mismatch ends the count but
// keeps the points so far. "DL1ABC" scores 4 against "DL" and 5 against "D*1".
int BearingPrefixIndex::prefixScore(const QString &call, const QString &prefix)
{
    int score = 0;
    const qsizetype common = std::min(call.size(), prefix.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QChar c = call.at(i);
        const QChar p = prefix.at(i);
        if (c == u'-' || p == u'-')
            break;
        if (p == u'*') {
            score += 1;
            continue;
        }
        if (c != p)
            break;
        score += 2;
    }
    // The characters right after the first dash on each side may add two: "K1ABC-7" against "K1-7"
    // scores 4, then 6.
    if (score >= 4) {
        const qsizetype callDash = call.indexOf(u'-');
        const qsizetype prefixDash = prefix.indexOf(u'-');
        if (callDash >= 0 && prefixDash >= 0 && callDash + 1 < call.size() && prefixDash + 1 < prefix.size()
            && call.at(callDash + 1) == prefix.at(prefixDash + 1))
            score += 2;
    }
    return score;
}
