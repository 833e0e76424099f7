#pragma once

#include "records/QSOList.h"
#include "records/QSOObject.h"

#include <QList>

#include <memory>

class QSOSortDescriptor;
class QSOSortTable;

// The order a list of sort descriptors gives contacts: the first key decides
// and the later ones break ties. Besides comparing two contacts it sorts a
// whole list, reading each contact's first key once into a table of integer
// keys of its own and sorting that by radix: a comparator that goes back to
// the records at every comparison spends most of a big log's sort waiting on
// memory. Only contacts whose keys tie go back to the records.
class QSORecordOrder
{
public:
    QSORecordOrder() = default;
    explicit QSORecordOrder(const QList<QSOSortDescriptor> &descriptors);

    // False when no descriptor names a known key: nothing to sort by.
    explicit operator bool() const { return !m_steps.isEmpty(); }
    // Whether the first contact comes before the second.
    bool operator()(const QSOObject &first, const QSOObject &second) const;
    // Sorts stably: contacts the keys find equal keep their order.
    void sort(QSOList &list) const;
    // The list's order as a table, the list left as it is: for a list that
    // others share while it is sorted and that is put in order afterwards
    // (QSOSortTable::arrange). Empty when there is nothing to sort by.
    std::unique_ptr<QSOSortTable> sortedTable(const QSOList &list) const;

    // How a key is read, for the sort table.
    enum class Kind { Text, Integer, Real };
    struct Step
    {
        Kind kind = Kind::Text;
        QSOObject::TextField field = QSOObject::TextField(0);
        qint64 (*integer)(const QSOObject &) = nullptr;
        double (*real)(const QSOObject &) = nullptr;
        bool ascending = true;
    };

private:
    // -1, 0 or +1 over the steps from `from` on, each in its direction.
    int compareFrom(qsizetype from, const QSOObject &first, const QSOObject &second) const;
    void readFirstKeys(QSOSortTable &table, const QSORecord *records) const;
    void settleTies(QSOSortTable &table, const QSORecord *records) const;

    QList<Step> m_steps;
};
