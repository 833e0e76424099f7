#include "log/store/QSORecordOrder.h"

#include "log/store/QSOSortDescriptor.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

template <typename T>
int threeWay(const T &first, const T &second)
{
    return first < second ? -1 : (second < first ? 1 : 0);
}

// Numbers in a total order, a NaN before every number: sorting needs one,
// and a NaN that equals everything is none.
int compareReals(double first, double second)
{
    const bool firstIsNaN = std::isnan(first);
    const bool secondIsNaN = std::isnan(second);
    if (firstIsNaN || secondIsNaN)
        return threeWay(!firstIsNaN, !secondIsNaN);
    return threeWay(first, second);
}

int compareTexts(QStringView first, QStringView second)
{
    return threeWay(first.compare(second, Qt::CaseSensitive), 0);
}

int compareStep(const QSORecordOrder::Step &step, const QSOObject &first, const QSOObject &second)
{
    switch (step.kind) {
    case QSORecordOrder::Kind::Text:
        return compareTexts(first.textView(step.field), second.textView(step.field));
    case QSORecordOrder::Kind::Integer:
        return threeWay(step.integer(first), step.integer(second));
    case QSORecordOrder::Kind::Real:
        return compareReals(step.real(first), step.real(second));
    }
    return 0;
}

} // namespace

QSORecordOrder::QSORecordOrder(const QList<QSOSortDescriptor> &descriptors)
{
    for (const QSOSortDescriptor &descriptor : descriptors) {
        if (std::optional<Step> step = descriptor.step())
            m_steps.append(*step);
    }
}

bool QSORecordOrder::operator()(const QSOObject &first, const QSOObject &second) const
{
    return compareFrom(0, first, second) < 0;
}

int QSORecordOrder::compareFrom(qsizetype from, const QSOObject &first, const QSOObject &second) const
{
    for (qsizetype index = from; index < m_steps.size(); ++index) {
        const Step &step = m_steps.at(index);
        const int order = compareStep(step, first, second);
        if (order != 0)
            return step.ascending ? order : -order;
    }
    return 0;
}

template <typename Key, typename Read>
void QSORecordOrder::sortOnFirstKey(QSOList &list, Read read) const
{
    struct Entry
    {
        Key key;
        qsizetype index;
    };
    const qsizetype count = list.size();
    QSORecord *records = list.data();
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    for (qsizetype index = 0; index < count; ++index)
        entries.push_back({read(*records[index]), index});

    const bool ascending = m_steps.first().ascending;
    std::sort(entries.begin(), entries.end(), [&](const Entry &first, const Entry &second) {
        int order = 0;
        if constexpr (std::is_same_v<Key, QStringView>)
            order = compareTexts(first.key, second.key);
        else if constexpr (std::is_same_v<Key, double>)
            order = compareReals(first.key, second.key);
        else
            order = threeWay(first.key, second.key);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        // Ties go back to the records for the later keys, then keep the
        // list's own order, which makes the sort stable.
        order = compareFrom(1, *records[first.index], *records[second.index]);
        return order != 0 ? order < 0 : first.index < second.index;
    });

    QSOList sorted;
    sorted.reserve(count);
    for (const Entry &entry : entries)
        sorted.append(std::move(records[entry.index]));
    list = std::move(sorted);
}

void QSORecordOrder::sort(QSOList &list) const
{
    if (m_steps.isEmpty() || list.size() < 2)
        return;
    const Step &first = m_steps.first();
    switch (first.kind) {
    case Kind::Text:
        // Views of the records' own texts: the list holds the records, so
        // they outlive the sort.
        sortOnFirstKey<QStringView>(list, [field = first.field](const QSOObject &qso) {
            return QStringView(qso.textView(field));
        });
        return;
    case Kind::Integer:
        sortOnFirstKey<qint64>(list, first.integer);
        return;
    case Kind::Real:
        sortOnFirstKey<double>(list, first.real);
        return;
    }
}
