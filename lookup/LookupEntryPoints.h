#pragma once

#include "lookup/LookupHost.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class LookupDispatcher;
class LookupResults;

// The ways into a callbook lookup: a typed or asked call, the DX-de spotter,
// a spot from the spot views or the cluster, a spot's reporter and the
// show-previous button. Each turns what it is given into a spot with an
// origin, hops to its thread and calls the dispatcher with the primary service.
//
// A spot handed in belongs to whoever handed it (the spot store, the
// watched-call tracker): the lookup fills a copy, so no stored spot is
// written outside the store's lock.
class LookupEntryPoints
{
public:
    using SpotRecord = LookupHost::SpotRecord;
    // A 32-bit random number; the delay of a delayed lookup is this × 2⁻³² × 2 s.
    using RandomSource = std::function<quint32()>;
    static constexpr std::chrono::milliseconds longestDelay{2000};
    static constexpr std::chrono::milliseconds showPreviousDelay{2000};

    LookupEntryPoints(LookupHost &host, LookupDispatcher &dispatcher, LookupResults &results);
    ~LookupEntryPoints();

    // Any thread: looks the call up as if typed.
    void lookupThisCall(const QString &call);
    // Main thread: the active tab's call; with a sender (the look-up button,
    // a finished call edit) the caches are skipped, without one they answer.
    void lookupCallSign(bool fromSender);
    // Main thread: the call on the DX-de button.
    void lookupDXde();
    // Any thread: clears the panel, then dispatches a copy of the spot on the lookup queue.
    void lookupSpot(const SpotRecord &spot, bool allowCache);
    // Main thread: lookupSpot after a random delay under two seconds.
    void delayedLookup(const SpotRecord &spot, bool allowCache);
    // Any thread: locates the spotter of a cluster, outside or WSJT-X spot.
    void lookUpReporter(DXSpotObject &spot);
    // Any thread: the spotter looked up through the primary callbook.
    void delayedLookupReporter(const DXSpotObject &spot);
    // Main thread: the active call looked up, then the log's earlier contacts.
    void lookUpPrevious();

    int lookupQueueSize() const { return m_lookupQueueSize; }
    void setRandomSource(RandomSource source) { m_random = std::move(source); }

    // Letters and digits, not all digits, not beginning with Q.
    static bool validBaseCall(const QString &baseCall);

private:
    SpotRecord panelSpot(const QString &call, qint16 origin) const;
    void showQueueSize(int size);

    LookupHost &m_host;
    LookupDispatcher &m_dispatcher;
    LookupResults &m_results;
    RandomSource m_random;
    std::atomic<int> m_lookupQueueSize{0};
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
