#pragma once

#include "lookup/LookupHost.h"
#include "platform/DispatchQueue.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <memory>

class CallbookClient;
class DXSpotObject;
class LookupCounters;
class SharedTextSet;
class URLSession;

// The one way into a callbook lookup: doLookupToLogObjectFromSpot prepares
// the spot from local reference data (fellow users, SKCC, CWops, activity
// references, entity and zones), answers from the reply caches when it may,
// and otherwise hands the lookup to the chosen service's client. Nothing
// comes back to the caller: the answer travels in the spot and its lookup
// record, which the display completes, stores and shows.
//
// It also keeps what every callbook client shares: the reply-cache readers,
// the not-found set, the one fallback to the secondary service, the counters,
// the round-trip line, service notes and the lookup error report.
//
// Threads: the dispatcher runs on its caller's thread (main thread or the
// lookup queue); what it shows goes to the main queue in order. The cache
// readers also run on the cluster's queues. The not-found set takes its own
// lock; the counters are atomic.
class LookupDispatcher
{
public:
    using SpotRecord = LookupHost::SpotRecord;
    struct Resources
    {
        // Every callbook request starts on this serial queue.
        DispatchQueuePtr lookupQueue;
        // The callbook requests' session (10 s request, 15 s resource limit).
        URLSession *session = nullptr;
        // Base calls a callbook reported as unknown.
        SharedTextSet *callsNotFound = nullptr;
        // The panel's counters, which it shows as hit rates; absent, the
        // dispatcher counts for itself.
        LookupCounters *counters = nullptr;
    };

    // Cache ages in days: an interactive lookup, a lookup with no callbook.
    static constexpr double panelCacheDays = 60.0;
    static constexpr double noCallbookCacheDays = 1825.0;

    LookupDispatcher(LookupHost &host, const Resources &resources);
    ~LookupDispatcher();
    LookupDispatcher(const LookupDispatcher &) = delete;
    LookupDispatcher &operator=(const LookupDispatcher &) = delete;

    // The client of its service; a later client of the same service replaces it.
    void addClient(std::unique_ptr<CallbookClient> client);
    CallbookClient *client(qint64 service) const;

    void doLookupToLogObjectFromSpot(const SpotRecord &spot, qint64 service, bool allowCache, FollowUp followUp,
                                     const QSORecord &qsoToUpdate);
    // Fills the spot from a stored reply: primary, secondary, then every
    // other service in the fixed order. No network; any thread. The follow-up
    // and contact are accepted and not used.
    bool cacheOnlyLookupFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age, bool display,
                                 FollowUp followUp, const QSORecord &qsoToUpdate);
    // One service's cache reader: only while its folder holds two files or
    // more, and only a file fresh for the age; the service's parse entry decides.
    bool cacheOnlyServiceFromSpot(qint64 service, const SpotRecord &spot, const QString &baseCallSign, bool display,
                                  double age);
    bool cacheOnlyQRZFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age, bool display);
    bool cacheOnlyHamCallFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age, bool display);
    bool cacheOnlyHamQTHFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age, bool display);
    bool cacheOnlyQRZCQFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age, bool display);
    bool cacheOnlyTarnlicFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age, bool display);

    // The one fallback after the primary service (caller) failed.
    void secondaryLookUp(const SpotRecord &spot, qint64 caller);

    static QString callBookIndexToName(qint64 index) { return LookupService::callBookIndexToName(index); }
    QString primaryLookupServiceName() const;
    QString secondaryLookupServiceName() const;

    // "RTT:" now, "RTT: %1 ms." when the request ends; the start in ms since 1970.
    qint64 startRoundTripTimer();
    void endRoundTripTimer(qint64 start);
    // "<call> <message> on <service>" (or "<message> on <service>" when the
    // message names the call) into the lookup record's comments.
    void serviceNote(DXSpotObject &spot, const QString &message, const QString &service);
    // Counted, logged and posted as "Vellumar Lookup Error"; the address
    // without its secrets.
    void lookupErrorForUrl(const QString &url, const QString &errorDescription);
    void lookupSetToNoneNotification(const QString &service);

    quint32 internetLookups() const;
    quint32 cachedLookups() const;
    qint32 connectionErrors() const;
    void countInternetLookup();
    void resetLookupCounters();
    void resetConnectionErrors();

    SharedTextSet &callsNotFound() const { return *m_resources.callsNotFound; }
    const DispatchQueuePtr &lookupQueue() const { return m_resources.lookupQueue; }
    URLSession &session() const { return *m_resources.session; }
    LookupHost &host() const { return m_host; }
    // Runs the job on the main queue while the dispatcher lives.
    void onMainQueue(std::function<void()> job) const;

private:
    void prepareSpot(DXSpotObject &spot) const;
    void copyActivityReferences(DXSpotObject &spot) const;
    void suggestZones(DXSpotObject &spot, const dxcc &entity) const;
    void zonesFromGrid(DXSpotObject &spot) const;
    void showPanelCall(const DXSpotObject &spot);
    void showInvalidEntity(const QString &call);
    void countCacheHit(FollowUp followUp, const QSORecord &qsoToUpdate, const QSOObject &record);
    void startClient(qint64 service, const SpotRecord &spot, FollowUp followUp, const QSORecord &qsoToUpdate);
    void stopProgress();
    void endFollowUpUnanswered(FollowUp followUp);

    LookupHost &m_host;
    Resources m_resources;
    std::map<qint64, std::unique_ptr<CallbookClient>> m_clients;
    std::unique_ptr<LookupCounters> m_ownCounters;
    LookupCounters &m_counters;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
