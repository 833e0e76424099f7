#include "log/store/QSORecordOrder.h"

#include "log/store/QSOSortDescriptor.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <cmath>
#include <limits>
#include <vector>

// A namespace of this file's own, not an anonymous one: the sort table, a
// member's type, holds these.
namespace QSORecordOrderTable {

// One contact in the sort table: its first key, its place in the list, and
// for texts the text's length.
struct SortEntry
{
    quint64 key;
    quint32 index;
    quint32 textLength;
};

} // namespace QSORecordOrderTable

using QSORecordOrderTable::SortEntry;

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

bool fitsLatin1Key(QStringView text)
{
    const qsizetype units = std::min<qsizetype>(text.size(), latin1KeyUnits);
    for (qsizetype index = 0; index < units; ++index) {
        if (text[index].unicode() > 0xff)
            return false;
    }
    return true;
}

// A shorter text pads with zero units: it ties only with a text that has
// zero units there, and the full comparison settles those.
quint64 textKey(QStringView text, bool latin1)
{
    const quint32 units = latin1 ? latin1KeyUnits : utf16KeyUnits;
    const int unitBits = latin1 ? 8 : 16;
    quint64 key = 0;
    for (quint32 index = 0; index < units; ++index) {
        const quint64 unit = index < quint64(text.size()) ? text[index].unicode() : 0;
        key = (key << unitBits) | unit;
    }
    return key;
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

// Least significant byte first, each pass stable, so equal keys keep the
// list's order; bytes all entries share are skipped (dates share the high
// ones).
void radixSort(std::vector<SortEntry> &entries)
{
    constexpr int passes = 8;
    std::array<std::array<size_t, 256>, passes> counts{};
    for (const SortEntry &entry : entries) {
        for (int pass = 0; pass < passes; ++pass)
            ++counts[size_t(pass)][(entry.key >> (8 * pass)) & 0xff];
    }
    std::vector<SortEntry> buffer(entries.size());
    for (int pass = 0; pass < passes; ++pass) {
        std::array<size_t, 256> &count = counts[size_t(pass)];
        if (std::find(count.begin(), count.end(), entries.size()) != count.end())
            continue;
        size_t offset = 0;
        for (size_t &bucket : count)
            offset += std::exchange(bucket, offset);
        for (const SortEntry &entry : entries)
            buffer[count[(entry.key >> (8 * pass)) & 0xff]++] = entry;
        entries.swap(buffer);
    }
}

} // namespace

struct QSORecordOrder::SortTable
{
    std::vector<SortEntry> entries;
    // How many of a text's first units its key holds.
    quint32 textKeyUnits = 0;
};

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
    QSORecord *records = list.data();
    SortTable table = firstKeyTable(list);
    radixSort(table.entries);
    settleTies(table, records);

    QSOList sorted;
    sorted.reserve(list.size());
    for (const SortEntry &entry : table.entries)
        sorted.append(std::move(records[entry.index]));
    list = std::move(sorted);
}

QSORecordOrder::SortTable QSORecordOrder::firstKeyTable(const QSOList &list) const
{
    SortTable table;
    const Step &first = m_steps.first();
    const qsizetype count = list.size();
    const QSORecord *records = list.constData();
    std::vector<SortEntry> &entries = table.entries;
    entries.resize(size_t(count));
    switch (first.kind) {
    case Kind::Text: {
        std::vector<QStringView> texts(static_cast<size_t>(count));
        bool latin1 = true;
        for (qsizetype index = 0; index < count; ++index) {
            texts[size_t(index)] = records[index]->textView(first.field);
            latin1 = latin1 && fitsLatin1Key(texts[size_t(index)]);
        }
        for (qsizetype index = 0; index < count; ++index) {
            const QStringView text = texts[size_t(index)];
            entries[size_t(index)] = {textKey(text, latin1), quint32(index),
                                      quint32(std::min<qsizetype>(text.size(), UINT32_MAX))};
        }
        table.textKeyUnits = latin1 ? latin1KeyUnits : utf16KeyUnits;
        break;
    }
    case Kind::Integer:
        for (qsizetype index = 0; index < count; ++index)
            entries[size_t(index)] = {integerKey(first.integer(*records[index])), quint32(index), 0};
        break;
    case Kind::Real:
        for (qsizetype index = 0; index < count; ++index)
            entries[size_t(index)] = {realKey(first.real(*records[index])), quint32(index), 0};
        break;
    }
    if (!first.ascending) {
        for (SortEntry &entry : entries)
            entry.key = ~entry.key;
    }
    return table;
}

void QSORecordOrder::settleTies(SortTable &table, const QSORecord *records) const
{
    std::vector<SortEntry> &entries = table.entries;
    const quint32 keyUnits = table.textKeyUnits;
    const Step &first = m_steps.first();
    const bool textKey = first.kind == Kind::Text;
    if (!textKey && m_steps.size() == 1)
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
        order = compareFrom(1, *records[a.index], *records[b.index]);
        return order != 0 ? order < 0 : a.index < b.index;
    };
    auto run = entries.begin();
    while (run != entries.end()) {
        auto end = run + 1;
        while (end != entries.end() && end->key == run->key)
            ++end;
        if (end - run > 1)
            std::sort(run, end, before);
        run = end;
    }
}
