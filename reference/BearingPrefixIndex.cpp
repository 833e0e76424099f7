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
    for (qsizetype at = 0; at < m_list->size(); ++at) {
        const QString &prefix = m_list->at(at)->prefix;
        if (prefix.isEmpty())
            continue;
        if (prefix.at(0) == u'*')
            m_wildFirst.append(at);
        else
            m_byFirstCharacter[prefix.at(0)].append(at);
    }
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
    const auto bucket = m_byFirstCharacter.constFind(first);
    return bucket == m_byFirstCharacter.cend() ? m_wildFirst : *bucket;
}

BearingPtr BearingPrefixIndex::bestMatch(const QString &upperCall) const
{
    if (!m_list || m_list->isEmpty() || upperCall.isEmpty())
        return nullptr;
    const QChar first = upperCall.at(0);
    const bool backwards = !m_middleFirst.isNull() && first > m_middleFirst;
    const QList<qsizetype> &positions = candidates(first);
    const qsizetype count = positions.size();
    BearingPtr answer;
    int bestScore = 0;
    for (qsizetype step = 0; step < count; ++step) {
        const BearingPtr &entry = m_list->at(positions.at(backwards ? count - 1 - step : step));
        const int score = prefixScore(upperCall, entry->prefix);
        if (score > bestScore) {
            bestScore = score;
            answer = entry;
        }
    }
    return answer;
}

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
    if (score >= 4) {
        const qsizetype callDash = call.indexOf(u'-');
        const qsizetype prefixDash = prefix.indexOf(u'-');
        if (callDash >= 0 && prefixDash >= 0 && callDash + 1 < call.size() && prefixDash + 1 < prefix.size()
            && call.at(callDash + 1) == prefix.at(prefixDash + 1))
            score += 2;
    }
    return score;
}
