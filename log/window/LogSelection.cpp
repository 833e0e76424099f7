/*
 * Holds the rows selected in the log table together with the list they index, and splits record
 * lists into selected and unselected parts. One mutex guards both pointers; a reader copies what
 * it needs under the lock and works on the frozen data after releasing it. Both selectedQSOs forms
 * end in contactsAt, while the static lookups use no shared state.
 */
#include "log/window/LogSelection.h"

#include "platform/DebugLog.h"

#include <algorithm>

LogSelection::LogSelection()
    : m_rows(std::make_shared<const QList<qsizetype>>())
{
}

void LogSelection::setSelectedRows(QList<qsizetype> rows, Shown shown)
{
    // Sorted and unique because unselectedQSOs walks the rows with one forward cursor: {5, 2, 5}
    // becomes {2, 5}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    auto published = std::make_shared<const QList<qsizetype>>(std::move(rows));
    std::lock_guard lock(m_mutex);
    m_rows = std::move(published);
    m_shown = std::move(shown);
}

QSOList LogSelection::selectedQSOs() const
{
    RowSet rows;
    Shown shown;
    {
        // Both pointers are copied under one lock, so rows can't be paired with the list of
        // another selection change.
        std::lock_guard lock(m_mutex);
        rows = m_rows;
        shown = m_shown;
    }
    return shown ? contactsAt(*rows, *shown) : QSOList();
}

LogSelection::RowSet LogSelection::selected_row_set() const
{
    std::lock_guard lock(m_mutex);
    return m_rows;
}

quint64 LogSelection::number_of_rows_selected() const
{
    return quint64(selected_row_set()->size());
}

QSOList LogSelection::selectedQSOs(const QSOList &array) const
{
    return contactsAt(*selected_row_set(), array);
}

QSOList LogSelection::contactsAt(const QList<qsizetype> &rows, const QSOList &array)
{
    QSOList selected;
    selected.reserve(rows.size());
    for (const qsizetype row : rows) {
        if (row < 0 || row >= array.size()) {
            debugLog(QStringLiteral("selectedQSOs:Exception:[%1]")
                         .arg(QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(row).arg(array.size() - 1)));
            // One bad index discards the contacts gathered so far; a partial answer is not given.
            return {};
        }
        selected.append(array.at(row));
    }
    return selected;
}

QSOList LogSelection::unselectedQSOs(const QSOList &array) const
{
    const RowSet rows = selected_row_set();
    QSOList unselected;
    unselected.reserve(array.size());
    // With rows {1, 3} and four contacts the cursor skips 1 and 3, leaving contacts 0 and 2; rows
    // past the array's end have no effect.
    auto next = rows->cbegin();
    for (qsizetype row = 0; row < array.size(); ++row) {
        while (next != rows->cend() && *next < row)
            ++next;
        if (next != rows->cend() && *next == row)
            continue;
        unselected.append(array.at(row));
    }
    return unselected;
}

qsizetype LogSelection::rowOfQSO(const QSOList &records, const QSOObject *qso)
{
    if (!qso)
        return -1;
    for (qsizetype row = 0; row < records.size(); ++row)
        if (records.at(row).get() == qso)
            return row;
    return -1;
}

qsizetype LogSelection::firstUnconfirmedRowForCall(const QSOList &records, const QString &call)
{
    for (qsizetype row = 0; row < records.size(); ++row) {
        const QSOObject &qso = *records.at(row);
        if (qso.call() == call && !qso.qslReceivedStatus() && !qso.qslSentStatus())
            return row;
    }
    return -1;
}
