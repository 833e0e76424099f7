#pragma once

#include "records/QSOList.h"
#include "records/QSOObject.h"

#include <QSet>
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
    // The distinct texts, in upper case, of the contacts at the positions: a
    // search's count of calls found reads each distinct call once instead of
    // every contact found.
    QSet<QString> upperValuesAt(const std::vector<qint32> &positions) const;

private:
    QStringList m_values;         // distinct, in first-seen order
    std::vector<qint32> m_starts; // m_values[i]'s contacts: m_positions[m_starts[i] .. m_starts[i + 1])
    std::vector<qint32> m_positions;
    std::vector<qint32> m_numberAt; // the value number of the contact at each position
};
