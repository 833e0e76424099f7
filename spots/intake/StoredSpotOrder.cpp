/*
 * Files stored spots by time, combined call and base call through bare pointers, so it does not
 * keep the records alive. Each filing keeps the keys it was made with, and removal goes by those,
 * not by the spot's present fields. After such a field changes, refresh must run before lookups
 * follow the new value.
 */
#include "spots/intake/StoredSpotOrder.h"

#include "records/DXSpotObject.h"

void StoredSpotOrder::clear()
{
    m_timeOrder.clear();
    m_entries.clear();
    m_byCall.clear();
    m_baseCalls.clear();
    m_topOrder = 0;
    m_endOrder = 0;
}

void StoredSpotOrder::rebuild(const SpotsArray &spots)
{
    clear();
    m_entries.reserve(spots.size());
    for (qsizetype at = 0; at < spots.size(); ++at)
        add(spots.at(at).get(), at);
    m_topOrder = 0;
    m_endOrder = spots.size();
}

// After a rebuild of three spots, numbered 0 to 2, the next top spot gets -1 and the next end spot
// 3, so no filed number has to shift.
void StoredSpotOrder::addAtTop(const std::shared_ptr<DXSpotObject> &spot) { add(spot.get(), --m_topOrder); }
void StoredSpotOrder::addAtEnd(const std::shared_ptr<DXSpotObject> &spot) { add(spot.get(), m_endOrder++); }

void StoredSpotOrder::add(DXSpotObject *spot, qint64 listOrder)
{
    // A record stored twice is filed once, at its newer place.
    remove(spot);
    Filed filed;
    filed.entry = {0, listOrder, spot};
    filed.timed = spot->timestamp.isValid();
    if (filed.timed) {
        filed.entry.msecs = spot->timestamp.toMSecsSinceEpoch();
        m_timeOrder.insert(filed.entry);
    }
    filed.callKey = callKey(spot->combinedCallsign);
    m_byCall[filed.callKey].append(spot);
    filed.baseCall = spot->baseCall;
    ++m_baseCalls[filed.baseCall];
    m_entries.insert(spot, std::move(filed));
}

void StoredSpotOrder::remove(const DXSpotObject *spot)
{
    const auto found = m_entries.find(spot);
    if (found == m_entries.end())
        return;
    if (found->timed)
        m_timeOrder.erase(found->entry);
    const auto calls = m_byCall.find(found->callKey);
    if (calls != m_byCall.end()) {
        calls->removeOne(const_cast<DXSpotObject *>(spot));
        if (calls->isEmpty())
            m_byCall.erase(calls);
    }
    const auto bases = m_baseCalls.find(found->baseCall);
    // A base call stays until the last spot filed under it goes.
    if (bases != m_baseCalls.end() && --*bases <= 0)
        m_baseCalls.erase(bases);
    m_entries.erase(found);
}

void StoredSpotOrder::refresh(DXSpotObject *spot)
{
    const auto found = m_entries.constFind(spot);
    if (found == m_entries.cend())
        return;
    const bool timed = spot->timestamp.isValid();
    const qint64 msecs = timed ? spot->timestamp.toMSecsSinceEpoch() : 0;
    if (timed == found->timed && (!timed || msecs == found->entry.msecs) && spot->baseCall == found->baseCall
        && callKey(spot->combinedCallsign) == found->callKey)
        return;
    // Copied out first, because add erases the filing that found points to.
    const qint64 listOrder = found->entry.listOrder;
    // The record is filed again at its own place in the list.
    add(spot, listOrder);
}

QList<DXSpotObject *> StoredSpotOrder::spotsOfCall(const QString &combinedCall) const
{
    // The spots come in filing order, which can differ from list order; an unknown call gives an
    // empty list.
    return m_byCall.value(callKey(combinedCall));
}
