#pragma once

#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "reference/ClubLogCallTables.h"
#include "reference/DxccCallCache.h"
#include "reference/DxccPrefixTables.h"
#include "reference/LocationLists.h"
#include "reference/MembershipLists.h"
#include "reference/ParksAndSummits.h"
#include "reference/PublishedValue.h"
#include "reference/ReferenceDataHost.h"
#include "reference/WholeCallMemo.h"
#include "reference/club_log_entity.h"
#include "reference/dxcc.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

// The one reference-data service: the DXCC prefix list with its exceptions
// and call cache, the Club Log country file and the grid-to-zone tables.
// Each list loads in the background on a serial queue of its own; lookups run
// on the caller's thread and answer from whatever list is published at that
// moment, or give their empty result before the list has loaded.
//
// Lists are built aside by their loader and swapped in whole under their lock,
// so a lookup sees either the old or the new list, never a half-filled one.
// Lock order: dxccCollectionsLock before dxccCallCacheDictionaryLock, never
// the reverse.
class QBDXCCController
{
public:
    using ZoneTable = QHash<QString, QString>;
    using ClubLogEntities = QHash<qint32, club_log_entity_ptr>;

    // getDXCCByName's answer for an unknown name.
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();
    // Bounds on the outside files this service reads.
    static constexpr qint64 maxListFileBytes = 64 * 1024 * 1024;
    static constexpr qint64 defaultMaxClubLogBytes = 128 * 1024 * 1024;
    static constexpr qint64 maxZoneTableBytes = 16 * 1024 * 1024;

    // The serial queues, in the order they are created.
    enum class LoaderQueue {
        Dxcc,
        Countries,
        Cities,
        Bearings,
        Zips,
        CWops,
        Suggestions,
        Parks,
        Summits,
        ClubLog,
        Skcc,
        Lotw,
        Eqsl,
    };
    static constexpr int loaderQueueCount = 13;

    explicit QBDXCCController(ReferenceDataHost *appDelegate);
    ~QBDXCCController();
    QBDXCCController(const QBDXCCController &) = delete;
    QBDXCCController &operator=(const QBDXCCController &) = delete;

    // Queues every loader in the start-up order and returns at once.
    void startLoads();
    // Stops DXCC resolution and cache maintenance, then writes the call cache.
    void shutDown();
    bool isShuttingDown() const { return m_shuttingDown.load(); }

    ReferenceDataHost *app_delegate() const { return m_appDelegate; }
    DispatchQueuePtr queue(LoaderQueue which) const { return m_queues[size_t(which)]; }

    bool dev_debug() const { return m_devDebug.load(); }
    void setDev_debug(bool on) { m_devDebug = on; }
    bool dev_debug_verbose() const { return m_devDebugVerbose.load(); }
    void setDev_debug_verbose(bool on) { m_devDebugVerbose = on; }
    bool countriesLoaded() const { return m_countriesLoaded.load(); }
    void setCountriesLoaded(bool loaded) { m_countriesLoaded = loaded; }
    bool sotaAwardsIdle() const { return m_sotaAwardsIdle.load(); }
    void setSotaAwardsIdle(bool idle) { m_sotaAwardsIdle = idle; }
    bool clubLogLoaded() const { return m_clubLogLoaded.load(); }
    // Percentage of resolutions answered from the call cache.
    double cacheRate() const { return m_cacheRate.load(); }
    quint64 cacheHits() const { return m_cacheHits.load(); }
    quint64 cacheMisses() const { return m_cacheMisses.load(); }

    NamedLock &dxccCollectionsLock() { return m_dxccCollectionsLock; }
    // How long a look-up waits for the prefix list before it gives up (tests
    // that hold the lock set it small so the give-up is seen at once).
    void setCollectionsLockDeadline(std::chrono::milliseconds deadline) { m_collectionsLockDeadline = deadline; }
    NamedLock &dxccCallCacheDictionaryLock() { return m_callCache.lock(); }
    NamedLock &zoneSuggestionsLock() { return m_zoneSuggestionsLock; }
    NamedLock &clubLogCollectionsLock() { return m_clubLogCollectionsLock; }
    NamedLock &skcc_lock() { return m_skccLock; }
    NamedLock &cwops_lock() { return m_cwopsLock; }
    NamedLock &sota_lock() { return m_sotaLock; }
    NamedLock &pota_lock() { return m_potaLock; }

    // ---- DXCC prefix list and call-sign resolution ----

    // Queues a (re)load of dxcclist.dat and the call cache.
    void loadDxccs();

    // A prefix (or base call) with an optional suffix. A whole call with
    // "/" or "-" parts, an empty suffix and exceptions searched is resolved
    // as getDXCCFromCombinedCall does.
    DxccPtr getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions);
    // The one whole-call resolution: the call listed whole (with or without
    // its operation marks), none at sea or in the air (/MM, /AM), the prefix
    // before the call, else the base call with its country suffix or
    // call-area digit, or the prefix that follows it.
    DxccPtr getDXCCFromCombinedCall(const QString &call);
    bool validDXCCPrefix(const QString &text);
    // Starts fetching the call cache's slot of a call without parts, which
    // its resolution reads first; takes no lock and changes nothing.
    void prefetchCall(const QString &call);
    DxccPtr getDXCCException(const QString &call);
    QString getDXCCName(qint32 number);
    qsizetype getDXCCByName(const QString &name);
    QString getDXCCPrefixList(qint32 number);
    QString getContinentForDXCC(qint32 number);
    DxccPtr getDXCCById(qint32 number);

    // The published prefix list, read without a lock (the ADIF writer's
    // continent look-up); an empty list before the first load.
    DxccPrefixTablesPtr dxccSnapshot() const;
    // The list under dxccCollectionsLock; none on time-out.
    DxccPrefixTablesPtr dxccCollections(const char *method);

    void cacheDXCCforPrefix(const QString &key, qint32 number);
    std::optional<qint32> readCache(const QString &key);
    void readDXCCCache();
    void writeDXCCCache();
    void pruneDxccCache();
    void maintainDXCCCache();
    void resetDxccCache();
    qsizetype dxccCacheSize() const { return m_callCache.size(); }
    QString dxccCachePath() const;

    // ---- Club Log country file and zone suggestions ----

    void loadClubLogCountries();
    bool parseAllCLubLog(const QByteArray &xml);
    bool parseCLubLogEntities(const QByteArray &xml);
    QString suggestCqZoneForCall(const QString &call);
    club_log_entity_ptr getClubLogDXCCById(qint32 adif);
    QString getClubLogName(qint32 adif);
    ClubLogCallTablesPtr clubLogCallTables();
    std::shared_ptr<const ClubLogEntities> clubLogEntityDictionary();
    // Largest decompressed country file accepted (tests lower it).
    void setMaxClubLogBytes(qint64 bytes) { m_maxClubLogBytes = bytes; }

    void loadCQSuggestions();
    void loadITUSuggestions();
    std::optional<QString> cqZoneForGrid(const QString &grid);
    std::optional<QString> ituZoneForGrid(const QString &grid);

    // ---- Location lists, membership lists, parks and summits ----
    // (QBDXCCControllerLists.cpp)

    void loadBearings();
    void loadCountries();
    void loadCities();
    void loadZips();
    BearingPtr getBearing(const QString &call);
    CityPtr getCity(const QString &cityName, const QString &state, const QString &countryName);
    ZipPtr getZip(const QString &code);
    // countryArray while countriesLoaded is set, else none.
    std::shared_ptr<const LocationLists::CountryList> getCountries();
    LocationLists &locationLists() { return *m_locationLists; }

    void loadLotw();
    void loadeQSL_AG();
    void loadSkccs();
    void loadCWops();
    bool doesLotw(const QString &call);
    bool isEqslAg(const QString &call);
    SkccPtr getSkcc(const QString &call);
    quint64 getCWop(const QString &call);
    MembershipLists &membershipLists() { return *m_membershipLists; }

    void loadParks();
    void loadSummits();
    ParkPtr getPark(const QString &text);
    QString getParkName(const QString &text);
    SummitPtr getSummit(const QString &code);
    int fastSotaStatus(const QString &code);
    void fillInSotaStats();
    void setLogSnapshotSource(LogSnapshotSource *source);
    ParksAndSummits &parksAndSummits() { return *m_parksAndSummits; }

    // A loader fell back on the shipped copy of a list: logged every time,
    // told to the application once per list and run.
    void noteShippedListInUse(const QString &fileName, const char *method, const QString &reason);

private:
    enum class ZoneKind { Cq, Itu };

    void createReferenceLists();

    DispatchQueuePtr createQueue(const char *shortName);

    // Prefix list.
    void loadDxccsJob();
    std::optional<DxccPrefixTablesPtr> readPrefixList(const QString &path);
    QString listPath(const QString &fileName) const;
    DxccPrefixTables::SpecialRecords resolveSpecialRecords(const DxccPrefixTables &tables);
    void publishPrefixList(const std::shared_ptr<const DxccPrefixTables> &tables);
    DxccPtr resolvePrefix(const QString &prefix, const QString &suffix, bool searchExceptions);
    DxccPtr resolveWholeCall(const QString &call);
    DxccPtr resolveWholeCallParts(const QString &call);
    void updateCacheRate();
    bool locationPrefix(const QString &part);
    DxccPtr resolveInTables(const DxccPrefixTables &tables, const QString &prefix, const QString &suffix,
                            bool searchExceptions, const DxccCallCacheKey &cacheKey);
    void logDevTables(const DxccPrefixTables &tables, qint64 elapsedMs) const;

    // Club Log.
    void loadClubLogCountriesJob();
    void loadZoneTable(ZoneKind kind);
    std::optional<QString> zoneForGrid(ZoneKind kind, const QString &grid);

    ReferenceDataHost *m_appDelegate;
    std::atomic<bool> m_shuttingDown{false};
    std::atomic<bool> m_devDebug{false};
    std::atomic<bool> m_devDebugVerbose{false};
    std::atomic<bool> m_countriesLoaded{false};
    std::atomic<bool> m_clubLogLoaded{false};
    std::atomic<bool> m_sotaAwardsIdle{false};
    std::atomic<double> m_cacheRate{0};
    std::atomic<quint64> m_cacheHits{0};
    std::atomic<quint64> m_cacheMisses{0};
    std::atomic<qint64> m_maxClubLogBytes{defaultMaxClubLogBytes};
    std::atomic<std::chrono::milliseconds> m_collectionsLockDeadline{NamedLock::defaultDeadline};

    std::array<DispatchQueuePtr, loaderQueueCount> m_queues;

    NamedLock m_dxccCollectionsLock;
    NamedLock m_zoneSuggestionsLock;
    NamedLock m_clubLogCollectionsLock;
    NamedLock m_skccLock;
    NamedLock m_cwopsLock;
    NamedLock m_sotaLock;
    NamedLock m_potaLock;

    // Guarded by m_dxccCollectionsLock; the same list is also published in
    // m_dxccSnapshot for readers that take no lock of this service. (Not
    // std::atomic<shared_ptr>: this standard library's version ends a load
    // with a relaxed unlock, which the thread sanitizer reports as a race
    // with the next store.)
    DxccPrefixTablesPtr m_dxccCollections;
    PublishedValue<DxccPrefixTables> m_dxccSnapshot;
    DxccCallCache m_callCache;
    WholeCallMemo m_wholeCalls;

    // Guarded by m_clubLogCollectionsLock.
    ClubLogCallTablesPtr m_clubLogCalls;
    std::shared_ptr<const ClubLogEntities> m_clubLogEntities;

    // Guarded by m_zoneSuggestionsLock.
    std::shared_ptr<const ZoneTable> m_cqZoneDictionary;
    std::shared_ptr<const ZoneTable> m_ituZoneDictionary;

    std::mutex m_shippedListsMutex;
    QSet<QString> m_shippedListsNoted;

    std::unique_ptr<LocationLists> m_locationLists;
    std::unique_ptr<MembershipLists> m_membershipLists;
    std::unique_ptr<ParksAndSummits> m_parksAndSummits;
};
