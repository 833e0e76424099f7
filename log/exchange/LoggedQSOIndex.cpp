#include "log/exchange/LoggedQSOIndex.h"

#include "core/ModeAndBandTables.h"
#include "log/store/LogStatusRules.h"
#include "log/store/QSODataSource.h"

#include <algorithm>
#include <cmath>

namespace {

// Past this window a lookup reads all of the call's entries: the start
// bounds could not be counted in milliseconds.
constexpr double widestBoundedWindowMSecs = 1.0e15;

bool startsBefore(qint64 startMSecs, const auto &entry)
{
    return startMSecs < entry.startMSecs;
}

bool startsEarlier(const auto &entry, qint64 startMSecs)
{
    return entry.startMSecs < startMSecs;
}

} // namespace

LoggedQSOIndex::LoggedQSOIndex(QSOList log)
{
    add(std::move(log));
}

// Many contacts come in any order (a log sorted newest first, a file
// exported so): each is put at the end of its call's entries, and a call's
// entries are put in order of start once, after all are filed, rather than
// one insertion at a time.
void LoggedQSOIndex::add(QSOList contacts)
{
    if (contacts.isEmpty())
        return;
    const qint32 first = m_filedCount;
    m_filed.push_back(std::move(contacts));
    m_filedStarts.push_back(first);
    m_lastListOwn = false;
    const QSOList &kept = m_filed.back();
    m_filedCount += qint32(kept.size());
    bool outOfOrder = false;
    for (qsizetype index = 0; index < kept.size(); ++index) {
        Entry entry;
        const QString *call = file(kept.at(index), first + qint32(index), entry);
        if (!call)
            continue;
        CallEntries &entries = entriesOf(*call);
        outOfOrder = outOfOrder || (!entries.empty() && entries.back().startMSecs > entry.startMSecs);
        entries.push_back(entry);
    }
    if (outOfOrder)
        putInOrderOfStart();
}

void LoggedQSOIndex::putInOrderOfStart()
{
    const auto startsFirst = [](const Entry &a, const Entry &b) {
        return a.startMSecs != b.startMSecs ? a.startMSecs < b.startMSecs : a.filed < b.filed;
    };
    for (CallEntries &entries : m_byCall) {
        if (!std::is_sorted(entries.begin(), entries.end(), startsFirst))
            std::sort(entries.begin(), entries.end(), startsFirst);
    }
}

// The additions of an import mostly come in order of start: each then goes
// at the end of its call's entries.
void LoggedQSOIndex::add(const QSORecord &logged)
{
    Entry entry;
    const QString *call = file(logged, m_filedCount, entry);
    if (!call)
        return;
    if (!m_lastListOwn) {
        m_filed.emplace_back();
        m_filedStarts.push_back(m_filedCount);
        m_lastListOwn = true;
    }
    m_filed.back().append(logged);
    ++m_filedCount;
    CallEntries &entries = entriesOf(*call);
    if (entries.empty() || entries.back().startMSecs <= entry.startMSecs)
        entries.push_back(entry);
    else
        entries.insert(std::upper_bound(entries.begin(), entries.end(), entry.startMSecs, startsBefore<Entry>),
                       entry);
}

// The call's entries, none yet for a call not filed before.
LoggedQSOIndex::CallEntries &LoggedQSOIndex::entriesOf(const QString &call)
{
    const size_t number = size_t(m_callNumbers.insert(call));
    if (number == m_byCall.size())
        m_byCall.emplace_back();
    return m_byCall[number];
}

// Files a contact that can ever match (one with a call and a start): fills
// its entry and answers its call, which the caller files it under; null for
// a contact that never matches.
const QString *LoggedQSOIndex::file(const QSORecord &logged, qint32 filed, Entry &entry)
{
    if (!logged)
        return nullptr;
    const QString &call = logged->textView(QSOObject::TextField::call);
    if (call.isEmpty())
        return nullptr;
    const std::optional<qint64> start = logged->qso_startMSecs();
    if (!start)
        return nullptr; // never a match
    entry.startMSecs = *start;
    entry.filed = filed;
    // A log holds a handful of mode texts: each is classed once.
    const QString &mode = logged->textView(QSOObject::TextField::mode);
    auto known = m_modeTypes.constFind(mode);
    if (known == m_modeTypes.cend())
        known = m_modeTypes.insert(mode, mappedModeType(LogStatusRules::normalisedMode(mode)));
    entry.kind = kindOf(QSODataSource::getQSOBand(*logged).toUpper(), *known);
    return &call;
}

// Bands and mode classes are a handful each: an entry keeps the pair as one
// number, so a look-up compares one number per entry.
int LoggedQSOIndex::kindOf(const QString &band, int modeType)
{
    auto filedBand = m_bands.constFind(band);
    if (filedBand == m_bands.cend())
        filedBand = m_bands.insert(band, int(m_bands.size()));
    const qint64 key = kindKey(*filedBand, modeType);
    auto kind = m_kinds.constFind(key);
    if (kind == m_kinds.cend())
        kind = m_kinds.insert(key, int(m_kinds.size()));
    return *kind;
}

QSORecord LoggedQSOIndex::contactOf(const Entry *entry) const
{
    if (!entry)
        return {};
    const auto list = std::upper_bound(m_filedStarts.cbegin(), m_filedStarts.cend(), entry->filed) - 1;
    return m_filed[size_t(list - m_filedStarts.cbegin())].at(entry->filed - *list);
}

bool LoggedQSOIndex::containsCall(const QString &call) const
{
    return m_callNumbers.find(call) != CallNumberTable::none;
}

QSORecord LoggedQSOIndex::findExactQSO(const QSOObject &qso, double matchRangeMinutes) const
{
    const QString &call = qso.textView(QSOObject::TextField::call);
    if (call.isEmpty())
        return {};
    const int modeType = mappedModeType(qso.mode());
    if (modeType == 0)
        return {};
    const QString band = QSODataSource::getQSOBand(qso).toUpper();
    if (band.isEmpty())
        return {};
    const int number = m_callNumbers.find(call);
    const auto filedBand = m_bands.constFind(band);
    if (number == CallNumberTable::none || filedBand == m_bands.constEnd())
        return {};
    const auto kind = m_kinds.constFind(kindKey(*filedBand, modeType));
    if (kind == m_kinds.constEnd())
        return {};
    const std::optional<qint64> start = qso.qso_startMSecs();
    const double windowMSecs = matchRangeMinutes * 60.0 * 1000.0;
    if (!(windowMSecs > 0))
        return {}; // nothing is less than no time apart
    const CallEntries &entries = m_byCall[size_t(number)];
    if (!start || !(windowMSecs <= widestBoundedWindowMSecs))
        return contactOf(firstFiledMatch(entries.cbegin(), entries.cend(), start, windowMSecs, *kind));
    // Only entries less than the window away can match; a millisecond more
    // each side leaves the exact test to the same comparison as ever.
    const qint64 reach = qint64(std::ceil(windowMSecs)) + 1;
    const auto from = std::lower_bound(entries.cbegin(), entries.cend(), *start - reach, startsEarlier<Entry>);
    const auto to = std::upper_bound(from, entries.cend(), *start + reach, startsBefore<Entry>);
    return contactOf(firstFiledMatch(from, to, start, windowMSecs, *kind));
}

const LoggedQSOIndex::Entry *LoggedQSOIndex::firstFiledMatch(CallEntries::const_iterator from,
                                                             CallEntries::const_iterator to,
                                                             std::optional<qint64> start, double windowMSecs,
                                                             int kind)
{
    const Entry *first = nullptr;
    for (auto entry = from; entry != to; ++entry) {
        // A record without a start time differs by nothing.
        const double apartMSecs = start ? std::fabs(double(*start - entry->startMSecs)) : 0.0;
        if (apartMSecs < windowMSecs && entry->kind == kind
            && (!first || entry->filed < first->filed))
            first = &*entry;
    }
    return first;
}
