#pragma once

#include "records/QSOList.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <mutex>

// The log table's selection as every part of the program reads it: the
// selected row indexes of the shown list, as the table had them at its last
// selection change. The table publishes each change as a new frozen copy,
// so worker queues (deleting, exports, QSL stamping) read a set that no one
// changes under them while the operator clicks on.
class LogSelection
{
public:
    // Row indexes in ascending order; never null.
    using RowSet = std::shared_ptr<const QList<qsizetype>>;

    LogSelection();

    using Shown = std::shared_ptr<const QSOList>;

    // Main thread, from the table's selection change: the rows and the
    // shown list they were chosen in.
    void setSelectedRows(QList<qsizetype> rows, Shown shown = {});
    // Any thread.
    RowSet selected_row_set() const;
    quint64 number_of_rows_selected() const;

    // The contacts of the array at the selected indexes, in row order; none
    // when nothing is selected, and none (with a log line) when an index lies
    // beyond the array, which then is no longer the list the rows were
    // chosen in. Any thread.
    QSOList selectedQSOs(const QSOList &array) const;
    // The selected contacts of the list the rows were chosen in. Any thread.
    QSOList selectedQSOs() const;
    // A copy of the array without the selected indexes. Any thread.
    QSOList unselectedQSOs(const QSOList &array) const;

    // Row of the contact itself (the same object) in the list; -1 when absent.
    static qsizetype rowOfQSO(const QSOList &records, const QSOObject *qso);
    // Row of the first contact whose call is exactly this call and that is
    // neither confirmed nor marked as QSL sent; -1 when none.
    static qsizetype firstUnconfirmedRowForCall(const QSOList &records, const QString &call);

private:
    static QSOList contactsAt(const QList<qsizetype> &rows, const QSOList &array);

    mutable std::mutex m_mutex;
    RowSet m_rows;
    Shown m_shown;
};
