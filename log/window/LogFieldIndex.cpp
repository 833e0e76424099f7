/*
 * Groups a snapshot's contacts by the text of one field, so that a condition on that text runs
 * once per distinct text instead of once per contact. The constructor numbers the texts as they
 * first appear, counts them, and lays the positions out group by group. The two queries then work
 * on numbers and positions alone; the positions mean something only for the snapshot the index was
 * built from.
 */
#include "log/window/LogFieldIndex.h"

#include <QHash>

#include <algorithm>

// A counting sort on the value's number: every value's positions come out
// ascending, because the snapshot is walked in order.
LogFieldIndex::LogFieldIndex(const QSOList &snapshot, QSOObject::TextField field)
{
    const qsizetype total = snapshot.size();
    QHash<QString, qint32> numberOf;
    std::vector<qint32> &valueNumbers = m_numberAt;
    valueNumbers.assign(size_t(total), 0);
    std::vector<qint32> counts;
    for (qsizetype position = 0; position < total; ++position) {
        const QString &value = snapshot.at(position)->textView(field);
        auto found = numberOf.constFind(value);
        if (found == numberOf.constEnd()) {
            found = numberOf.insert(value, qint32(m_values.size()));
            m_values.append(value);
            counts.push_back(0);
        }
        valueNumbers[size_t(position)] = *found;
        ++counts[size_t(*found)];
    }
    // Running sums turn counts into group bounds. For the texts A, B, A the counts are 2 and 1,
    // m_starts becomes 0, 2, 3 and m_positions 0, 2, 1.
    m_starts.assign(counts.size() + 1, 0);
    for (size_t number = 0; number < counts.size(); ++number)
        m_starts[number + 1] = m_starts[number] + counts[number];
    // The next free slot of each group, a copy because m_starts must keep the bounds.
    std::vector<qint32> next(m_starts.begin(), m_starts.end() - 1);
    m_positions.resize(size_t(total));
    for (qsizetype position = 0; position < total; ++position)
        m_positions[size_t(next[size_t(valueNumbers[size_t(position)])]++)] = qint32(position);
}

std::vector<qint32> LogFieldIndex::positionsWhere(const std::function<bool(const QString &)> &valuePasses) const
{
    std::vector<qint32> positions;
    for (qsizetype number = 0; number < m_values.size(); ++number) {
        if (!valuePasses(m_values.at(number)))
            continue;
        positions.insert(positions.end(), m_positions.begin() + m_starts[size_t(number)],
                         m_positions.begin() + m_starts[size_t(number) + 1]);
    }
    // Groups are joined in value order, so their positions interleave; LogSearch intersects these
    // lists and needs them ascending.
    std::sort(positions.begin(), positions.end());
    return positions;
}

QSet<QString> LogFieldIndex::upperValuesAt(const std::vector<qint32> &positions) const
{
    std::vector<bool> seen(size_t(m_values.size()), false);
    for (const qint32 position : positions)
        seen[size_t(m_numberAt[size_t(position)])] = true;
    // Texts that differ only in case are separate values but become one entry here.
    QSet<QString> upper;
    for (qsizetype number = 0; number < m_values.size(); ++number) {
        if (seen[size_t(number)])
            upper.insert(m_values.at(number).toUpper());
    }
    return upper;
}
