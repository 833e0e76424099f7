#pragma once

#include "records/QSOList.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// The contacts of one log snapshot grouped by their call: each distinct call
// once, with the positions of its contacts in the snapshot. A call search
// then tests a few tens of thousands of distinct calls, read from one array,
// instead of every contact of a big log scattered over the heap.
class LogCallIndex
{
public:
    LogCallIndex() = default;
    explicit LogCallIndex(const QSOList &snapshot);

    qsizetype contactCount() const { return qsizetype(m_positions.size()); }
    qsizetype callCount() const { return m_calls.size(); }
    // The positions, ascending, of the contacts whose call passes.
    std::vector<qint32> positionsWhere(const std::function<bool(const QString &)> &callPasses) const;

private:
    QStringList m_calls;          // distinct, in first-seen order
    std::vector<qint32> m_starts; // m_calls[i]'s contacts: m_positions[m_starts[i] .. m_starts[i + 1])
    std::vector<qint32> m_positions;
};
