/*
 * Numbers the distinct calls of a snapshot and groups the contacts' positions by that number in
 * one flat array. A search runs its test once per distinct call and gathers the groups that pass,
 * without touching the contacts again.
 */
#include "log/window/LogCallIndex.h"

#include <QHash>

#include <algorithm>

// A counting sort on the call's number: every call's positions come out
// ascending, because the snapshot is walked in order.
LogCallIndex::LogCallIndex(const QSOList &snapshot)
{
    const qsizetype total = snapshot.size();
    QHash<QString, qint32> numberOf;
    std::vector<qint32> callNumbers(size_t(total), 0);
    std::vector<qint32> counts;
    for (qsizetype position = 0; position < total; ++position) {
        const QString call = snapshot.at(position)->call();
        auto found = numberOf.constFind(call);
        if (found == numberOf.constEnd()) {
            found = numberOf.insert(call, qint32(m_calls.size()));
            m_calls.append(call);
            counts.push_back(0);
        }
        callNumbers[size_t(position)] = *found;
        ++counts[size_t(*found)];
    }
    // One entry more than there are calls, so the last group has an end too. Calls A, B, A give
    // counts 2 and 1, starts 0, 2, 3 and positions 0, 2, 1.
    m_starts.assign(counts.size() + 1, 0);
    for (size_t number = 0; number < counts.size(); ++number)
        m_starts[number + 1] = m_starts[number] + counts[number];
    // Write cursors, one per call; m_starts itself must stay as it is.
    std::vector<qint32> next(m_starts.begin(), m_starts.end() - 1);
    m_positions.resize(size_t(total));
    for (qsizetype position = 0; position < total; ++position)
        m_positions[size_t(next[size_t(callNumbers[size_t(position)])]++)] = qint32(position);
}

std::vector<qint32> LogCallIndex::positionsWhere(const std::function<bool(const QString &)> &callPasses) const
{
    std::vector<qint32> positions;
    for (qsizetype number = 0; number < m_calls.size(); ++number) {
        if (!callPasses(m_calls.at(number)))
            continue;
        positions.insert(positions.end(), m_positions.begin() + m_starts[size_t(number)],
                         m_positions.begin() + m_starts[size_t(number) + 1]);
    }
    // Each group is ascending but groups interleave: A's 0, 2 followed by B's 1 needs sorting.
    std::sort(positions.begin(), positions.end());
    return positions;
}
