#pragma once

#include <QHash>
#include <QList>
#include <QPartialOrdering>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>

// The sort an award table keeps: a column identifier and its direction.
struct AwardSortOrder
{
    QString identifier;
    bool ascending = true;
};

// One published state of a simple award table (WAS, WAZ, IOTA): the rows in
// the table's order, the look-up from a unit's key to its row, and the
// totals of the pass that counted them. Built aside by a load or a pass and
// never changed once published, so readers on any thread need no lock.
template <typename Row, typename Key>
struct AwardRows
{
    QList<Row> rows;
    QHash<Key, int> index;
    int unitsWorked = 0;
    int unitsConfirmed = 0;

    const Row *find(const Key &key) const
    {
        const auto it = index.constFind(key);
        return it == index.cend() ? nullptr : &rows.at(it.value());
    }

    // A repeated key keeps the later row, as a dictionary filled in order does.
    void reindex(const std::function<Key(const Row &)> &keyOf)
    {
        index.clear();
        index.reserve(rows.size());
        for (int position = 0; position < rows.size(); ++position)
            index.insert(keyOf(rows.at(position)), position);
    }

    void countTotals()
    {
        unitsWorked = unitsConfirmed = 0;
        for (const Row &row : std::as_const(rows)) {
            unitsWorked += row.worked > 0 ? 1 : 0;
            unitsConfirmed += row.received > 0 ? 1 : 0;
        }
    }

    // Sorts by the value a column sorts by; equal rows keep their order.
    void sortBy(const AwardSortOrder &order, const std::function<QVariant(const Row &, const QString &)> &sortKey,
                const std::function<Key(const Row &)> &keyOf)
    {
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &left, const Row &right) {
            const QPartialOrdering ordering =
                QVariant::compare(sortKey(left, order.identifier), sortKey(right, order.identifier));
            return order.ascending ? ordering == QPartialOrdering::Less : ordering == QPartialOrdering::Greater;
        });
        reindex(keyOf);
    }
};
