#pragma once

#include "records/QSOList.h"
#include "records/QSOObject.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// The contacts of one log snapshot grouped by the text of one field (the
// call, the band): each distinct text once, with the positions of its
// contacts in the snapshot. A search of that field then tests a few tens of
// thousands of distinct calls, or a dozen bands, read from one array,
// instead of every contact of a big log scattered over the heap.
class LogFieldIndex
{
public:
    LogFieldIndex() = default;
    LogFieldIndex(const QSOList &snapshot, QSOObject::TextField field);

    qsizetype contactCount() const { return qsizetype(m_positions.size()); }
    qsizetype valueCount() const { return m_values.size(); }
    // The positions, ascending, of the contacts whose text of the field passes.
    std::vector<qint32> positionsWhere(const std::function<bool(const QString &)> &valuePasses) const;

private:
    QStringList m_values;         // distinct, in first-seen order
    std::vector<qint32> m_starts; // m_values[i]'s contacts: m_positions[m_starts[i] .. m_starts[i + 1])
    std::vector<qint32> m_positions;
};
