#pragma once

#include "records/QSOList.h"

#include <QtGlobal>

#include <cstddef>

// The table a whole-log sort orders instead of the records: one entry per
// contact with its first key as an unsigned integer whose order is the key's
// order. A log of a million contacts makes a table of sixteen megabytes and
// the sort a second one as large; both are taken in huge pages, since
// mapping them in page by page as they are first written costs about as
// much as the sort itself, and the last sort's memory is kept for the next.
class QSOSortTable
{
public:
    struct Entry
    {
        quint64 key;
        quint32 index;      // the contact's place in the list
        quint32 textLength; // for texts: the whole text's length
    };

    explicit QSOSortTable(qsizetype count);
    ~QSOSortTable();
    QSOSortTable(const QSOSortTable &) = delete;
    QSOSortTable &operator=(const QSOSortTable &) = delete;

    qsizetype size() const { return m_count; }
    Entry *begin() { return m_entries; }
    Entry *end() { return m_entries + m_count; }
    Entry &operator[](qsizetype index) { return m_entries[index]; }

    // Orders the entries by key, stably: entries with equal keys keep the
    // order they were written in.
    void sortByKey();
    // Puts the list (the one the table was read from) in the table's order.
    // A list no one else shares gives its contacts up to the new one; a
    // shared one is copied, which counts a reference on every contact.
    void arrange(QSOList &list) const;

    // How many of a text's first units each key holds (0: not a text).
    quint32 textKeyUnits = 0;

private:
    struct Memory;
    Memory *m_memory; // the entries, then the sort's second copy
    qsizetype m_count;
    Entry *m_entries;
    Entry *m_spare;
};
