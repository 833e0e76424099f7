#pragma once

#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "spots/intake/SpotHistoryControl.h"
#include "spots/intake/SpotStoreControl.h"

#include <QObject>
#include <QString>
#include <QHash>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class DXSpotObject;
class SpotHistoryHost;
class SpotHistorySettings;

// The spot history: every cluster, outside and decoded spot the store hands
// over, newest first, kept for the age the operator picked and across runs in
// "history_spots_033.plist", independent of the spot table's filters and the
// store's own ageing. It holds the store's records themselves, so later
// changes to a spot (worked status, alarms) show here too.
//
// Every change to the lists runs on the history queue under the history
// lock. The window never takes that lock: each refresh publishes the shown
// list whole (shownSnapshot), and the search list is built aside and swapped
// in, so a row read never waits and never sees a list half rebuilt. The
// search criteria are taken on the main thread.
class HistoryDataSource : public QObject, public SpotHistoryControl
{
    Q_OBJECT

public:
    // What a search asks of a spot; texts upper-cased.
    struct SearchCriteria
    {
        QString call;
        QString band;
        QString mode;
        // 0 every spot, 1 confirmed entities only, 2 unconfirmed ones only.
        qint64 confirmations = 0;
        bool active() const { return !call.isEmpty() || !band.isEmpty() || !mode.isEmpty() || confirmations > 0; }
    };
    // One picture of what the table shows.
    struct Shown
    {
        SpotsArray spots;
        qsizetype historyCount = 0;
        QString ageTitle;
    };

    HistoryDataSource(SpotHistoryHost &host, SpotHistorySettings &settings, DispatchQueuePtr mainQueue = nullptr,
                      QObject *parent = nullptr);
    ~HistoryDataSource() override;

    // ---- SpotHistoryControl ----
    void startupHistoryController() override { startUp(); }
    void oneSecondTimer() override;
    void shutDown() override { saveHistorySpots(); }
    void reloadHistoryData() override;
    void addSpotToHistory(const std::shared_ptr<DXSpotObject> &spot) override;

    void startUp();
    // Reads the file on the history queue; the history is ready when it ends.
    void loadHistorySpots();
    // Stops taking spots, then writes (or with an empty history deletes) the
    // file and reports setHistorySaved(true) whatever the outcome.
    void saveHistorySpots();

    // ---- The window's controls (main thread) ----
    void searchFieldChanged(const QString &call, const QString &band, const QString &mode, qint64 confirmations);
    void ageHistoryPopupChanged(const QString &title);
    void showSkimmersChanged(bool on);
    QString ageHistory() const;
    bool showSkimmers() const { return m_showSkimmers.load(); }
    bool historyArrayReady() const { return m_ready.load(); }
    bool dataFromFindArray() const { return m_dataFromFindArray.load(); }

    // The list the table shows, as last published; any thread, no lock.
    std::shared_ptr<const Shown> shownSnapshot() const { return m_shown.load(); }
    std::shared_ptr<DXSpotObject> qualifiedSpotForRow(qsizetype row) const;
    std::shared_ptr<DXSpotObject> selectedSpot() const { return m_selectedSpot.load(); }
    void setSelectedSpot(const std::shared_ptr<DXSpotObject> &spot) { m_selectedSpot.store(spot); }

    // ---- Rules, for any caller ----
    // The age limit a pop-up title names: "12 Hours" 12, "2 Days" 48, else 1.
    static int ageLimitHours(const QString &title);
    static bool spotMeetsSearchCriteria(const DXSpotObject &spot, const SearchCriteria &criteria);
    static QString historyFileName() { return QStringLiteral("history_spots_033.plist"); }
    QString historyPath() const;

    DispatchQueuePtr historyQueue() const { return m_queue; }
    NamedLock &historyLock() { return m_lock; }
    // Tests shorten the lock's deadline.
    void setLockDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    static constexpr qint64 ageingIntervalMs = 30000;
    static constexpr qint64 progressPanelBytes = 6291456;
    static constexpr qsizetype progressPanelSpots = 3001;
    // No history the program writes comes near this; a larger file is
    // refused rather than read into memory.
    static constexpr qint64 maxHistoryBytes = 1024LL * 1024 * 1024;

signals:
    // A new shownSnapshot() is ready (main thread).
    void historyReloaded();
    // The delegate's one-second beat: the indicator blinks.
    void oneSecondTick();

private:
    void reloadOnMain();
    void insertSpot(const std::shared_ptr<DXSpotObject> &spot);
    bool duplicateSpot(const DXSpotObject &spot) const;
    void fileCalls();
    void ageEntries(qint64 now);
    void rebuildShownList(const SearchCriteria &criteria);
    void readHistoryFile();
    void writeHistoryFile();
    void keepUnreadableFile(const QString &path) const;
    void onMain(std::function<void(HistoryDataSource &)> job);

    SpotHistoryHost &m_host;
    SpotHistorySettings &m_settings;
    DispatchQueuePtr m_mainQueue;
    DispatchQueuePtr m_queue;
    NamedLock m_lock;
    SpotsArray m_history; // guarded by m_lock
    // The entries by call (ignoring case), so a repeat is looked for among
    // the same call's entries only; filed again whenever entries leave.
    QMultiHash<QString, const DXSpotObject *> m_byCall; // guarded by m_lock
    SpotsArray m_search;  // guarded by m_lock
    std::atomic<std::shared_ptr<const Shown>> m_shown;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_dataFromFindArray{false};
    std::atomic<bool> m_showSkimmers{false};
    mutable std::mutex m_criteriaMutex;
    SearchCriteria m_criteria; // guarded by m_criteriaMutex; written on main
    QString m_ageHistory;      // guarded by m_criteriaMutex; written on main
    qint64 m_lastPurge = 0;    // history queue
    std::atomic<std::shared_ptr<DXSpotObject>> m_selectedSpot;
    std::chrono::milliseconds m_deadline = NamedLock::defaultDeadline;
    std::shared_ptr<HistoryDataSource *> m_alive;
};
