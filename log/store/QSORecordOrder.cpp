#include "log/store/QSORecordOrder.h"

#include "log/store/QSOSortDescriptor.h"
#include "log/store/QSOSortTable.h"

#include <QStringView>

#include <algorithm>
#include <bit>
#include <cmath>

using SortEntry = QSOSortTable::Entry;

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

// The first key of every contact as an unsigned integer whose order is the
// key's order, so the table sorts by radix without comparing records. Texts
// keep their first units in the key (eight when every text's first eight
// units fit a byte, else four), the rest is settled among equal keys.
constexpr quint32 latin1KeyUnits = 8;
constexpr quint32 utf16KeyUnits = 4;

// A shorter text pads with zero units: it ties only with a text that has
// zero units there, and the full comparison settles those. `fits` turns
// false when a unit does not fit a byte: the whole table then takes the
// wider keys.
quint64 latin1TextKey(QStringView text, bool &fits)
{
    const qsizetype units = std::min<qsizetype>(text.size(), latin1KeyUnits);
    quint64 key = 0;
    char16_t allUnits = 0;
    for (qsizetype index = 0; index < units; ++index) {
        const char16_t unit = text[index].unicode();
        allUnits |= unit;
        key |= quint64(unit & 0xff) << (8 * (latin1KeyUnits - 1 - quint32(index)));
    }
    fits = fits && allUnits <= 0xff;
    return key;
}

quint64 utf16TextKey(QStringView text)
{
    const qsizetype units = std::min<qsizetype>(text.size(), utf16KeyUnits);
    quint64 key = 0;
    for (qsizetype index = 0; index < units; ++index)
        key |= quint64(text[index].unicode()) << (16 * (utf16KeyUnits - 1 - quint32(index)));
    return key;
}

quint32 textLengthOf(QStringView text)
{
    return quint32(std::min<qsizetype>(text.size(), UINT32_MAX));
}

quint64 integerKey(qint64 value)
{
    return quint64(value) ^ (quint64(1) << 63);
}

// A NaN below every number (zero), and both zeros equal as they compare.
quint64 realKey(double value)
{
    if (std::isnan(value))
        return 0;
    if (value == 0)
        value = 0;
    const quint64 bits = std::bit_cast<quint64>(value);
    return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
}

// Calls read(index, record) for every record of the list in order. The
// records lie scattered in memory and a text takes four dependent reads (the
// record, its text slots, the field's slot, the text), so each is asked for
// a few records ahead of its use, one step further each time the one before
// has had time to arrive: otherwise a big log's pass waits on memory at
// every record.
template <typename Read>
void readRecordsAhead(const QSORecord *records, qsizetype count, const QSOObject::TextField *field, Read read)
{
    constexpr qsizetype stride = 10;
    for (qsizetype index = 0; index < count; ++index) {
        if (index + 4 * stride < count)
            records[index + 4 * stride]->prefetchPassFields();
        if (field && index + 3 * stride < count)
            records[index + 3 * stride]->prefetchTexts();
        if (field && index + 2 * stride < count)
            __builtin_prefetch(&records[index + 2 * stride]->textView(*field)); // the field's slot
        if (field && index + stride < count)
            records[index + stride]->prefetchText(*field);
        read(index, *records[index]);
    }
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

void QSORecordOrder::sort(QSOList &list) const
{
    if (m_steps.isEmpty() || list.size() < 2)
        return;
    sortedTable(list)->arrange(list);
}

std::unique_ptr<QSOSortTable> QSORecordOrder::sortedTable(const QSOList &list) const
{
    if (m_steps.isEmpty())
        return nullptr;
    auto table = std::make_unique<QSOSortTable>(list.size());
    readFirstKeys(*table, list.constData());
    table->sortByKey();
    settleTies(*table, list.constData());
    return table;
}

void QSORecordOrder::readFirstKeys(QSOSortTable &table, const QSORecord *records) const
{
    const Step &first = m_steps.first();
    const qsizetype count = table.size();
    switch (first.kind) {
    case Kind::Text: {
        bool latin1 = true;
        readRecordsAhead(records, count, &first.field, [&](qsizetype index, const QSOObject &qso) {
            const QStringView text = qso.textView(first.field);
            table[index] = {latin1TextKey(text, latin1), quint32(index), textLengthOf(text)};
        });
        table.textKeyUnits = latin1KeyUnits;
        if (latin1)
            break;
        // Rare: a text beyond one byte a unit. The keys are read again, wider.
        readRecordsAhead(records, count, &first.field, [&](qsizetype index, const QSOObject &qso) {
            table[index].key = utf16TextKey(qso.textView(first.field));
        });
        table.textKeyUnits = utf16KeyUnits;
        break;
    }
    case Kind::Integer:
        readRecordsAhead(records, count, nullptr, [&](qsizetype index, const QSOObject &qso) {
            table[index] = {integerKey(first.integer(qso)), quint32(index), 0};
        });
        break;
    case Kind::Real:
        readRecordsAhead(records, count, nullptr, [&](qsizetype index, const QSOObject &qso) {
            table[index] = {realKey(first.real(qso)), quint32(index), 0};
        });
        break;
    }
    if (!first.ascending) {
        for (SortEntry &entry : table)
            entry.key = ~entry.key;
    }
}

void QSORecordOrder::settleTies(QSOSortTable &table, const QSORecord *records) const
{
    const quint32 keyUnits = table.textKeyUnits;
    const Step &first = m_steps.first();
    const bool textKey = first.kind == Kind::Text;
    const bool laterSteps = m_steps.size() > 1;
    if (!textKey && !laterSteps)
        return; // equal keys are equal contacts: the radix sort kept the list's order
    const auto before = [&](const SortEntry &a, const SortEntry &b) {
        int order = 0;
        if (textKey) {
            if (a.textLength <= keyUnits && b.textLength <= keyUnits)
                order = threeWay(a.textLength, b.textLength); // both whole in the key: only the lengths differ
            else
                order = compareTexts(records[a.index]->textView(first.field),
                                     records[b.index]->textView(first.field));
            if (order != 0)
                return first.ascending ? order < 0 : order > 0;
        }
        if (laterSteps)
            order = compareFrom(1, *records[a.index], *records[b.index]);
        return order != 0 ? order < 0 : a.index < b.index;
    };
    // Texts of one length that the keys hold whole are equal texts: with no
    // later key their run is already in the list's order.
    const auto settled = [&](const SortEntry *run, const SortEntry *end) {
        if (laterSteps || run->textLength > keyUnits)
            return false;
        return std::all_of(run + 1, end, [run](const SortEntry &entry) { return entry.textLength == run->textLength; });
    };
    SortEntry *run = table.begin();
    while (run != table.end()) {
        SortEntry *end = run + 1;
        while (end != table.end() && end->key == run->key)
            ++end;
        if (end - run > 1 && !settled(run, end))
            std::sort(run, end, before);
        run = end;
    }
}
