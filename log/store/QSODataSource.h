#pragma once

#include "log/store/LogBusyFlag.h"
#include "log/store/LogIndexSets.h"
#include "log/store/LogOpenState.h"
#include "log/store/QSORecordOrder.h"
#include "log/store/ShownSnapshotCopier.h"
#include "records/QSOList.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"

#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

class LogStatusHost;
class LogStoreHost;
class QSODatabase;
struct SpotWorkedStatus;

// The log controller: the whole log in memory next to its open SQLite file,
// the search result shown instead of it, the worked/confirmed index sets, and
// the locks, flags and queues that keep the jobs on them apart.
//
// It opens the file it is given and tells whoever listens what happened
// through its signals; it knows no window. The signals come on the main
// thread, except closed and the recordsChanged of a close, which come on the
// thread that closed the log.
//
// Lock order: log_sets_lock before qso_array_lock; find_array_lock is never
// held together with another. Every lock is taken with a deadline (10 s
// unless a test shortens it); on time-out the operation logs and gives up.
//
// Readers on other threads work on snapshots; index-set readers get a copy of
// the sets, which a writer never changes under them. Destroy it on the main
// thread after the jobs it queued have run.
class QSODataSource : public QObject
{
    Q_OBJECT

public:
    // The serial queues of the log's jobs, created once.
    struct Queues
    {
        DispatchQueuePtr openDB;
        DispatchQueuePtr import;
        DispatchQueuePtr exportLog;
        DispatchQueuePtr index;
        DispatchQueuePtr merge;
        DispatchQueuePtr confirm;
        DispatchQueuePtr deleteQSOs;
        DispatchQueuePtr tagQslSent;
        DispatchQueuePtr processSpot;
        DispatchQueuePtr repairDB;
        DispatchQueuePtr updateDB;
    };

    explicit QSODataSource(LogStoreHost *host);
    ~QSODataSource();
    QSODataSource(const QSODataSource &) = delete;
    QSODataSource &operator=(const QSODataSource &) = delete;

    const Queues &queues() const { return m_queues; }
    LogStoreHost *host() const { return m_host; }

    // Locks and their deadline.
    NamedLock &qso_array_lock() const { return m_qsoArrayLock; }
    NamedLock &find_array_lock() const { return m_findArrayLock; }
    NamedLock &log_sets_lock() const { return m_logSetsLock; }
    std::chrono::milliseconds lockDeadline() const { return m_lockDeadline.load(); }
    void setLockDeadline(std::chrono::milliseconds deadline) { m_lockDeadline = deadline; }

    // Open file and flags.
    bool dataBaseOpen() const { return m_dataBaseOpen.load(); }
    void setDataBaseOpen(bool open) { m_dataBaseOpen = open; }
    bool dataBaseBusy() const { return m_busy.isBusy(); }
    bool dataFromFindArray() const { return m_dataFromFindArray.load(); }
    QString dbname() const;
    std::shared_ptr<QSODatabase> main_database() const;
    // The open job's hand-over of the connection (null when closing) and the
    // full path of its file ("" after a failed open).
    void setMainDatabase(std::shared_ptr<QSODatabase> database, const QString &path);
    // Puts a whole new log in place at once, with its index sets built aside
    // (load, delete, undo); false, nothing changed, when a lock is not had.
    bool replaceLog(QSOList records, LogIndexSets sets);

    // The busy mark. A job takes it, runs its log operations with the token,
    // and gives the token back; nobody else can clear it meanwhile.
    LogBusyToken lockDatabase();
    LogBusyToken lockDatabaseWithin(std::chrono::milliseconds timeout);
    bool unlockDatabase(const LogBusyToken &token);
    bool holdsDatabase(const LogBusyToken &token) const { return m_busy.isHeldBy(token); }
    void lockDatabaseForGood() { m_busy.setForGood(); }

    // The log search's result, shown instead of the whole log while active.
    void setFindArray(QSOList results);
    void clearFindArray();
    // The same for the main thread's search, which never waits for a list's
    // lock: false, nothing changed, while another thread holds it. The
    // result comes sorted; the whole log is sorted by the record order
    // (on a copy swapped in) as it is shown again.
    bool tryShowFindArray(QSOList sortedResults);
    bool tryShowWholeLog();

    // The lists as they stand now: copies of the live lists (the pointers,
    // not the records), so adding to them does not change the log, but a
    // record changed through them is changed in the log.
    QSOList getFullLogArrayPointer() const;
    QSOList getFindLogArrayPointer() const;
    QSOList getQualifiedLogArrayPointer() const;
    // The number of contacts in the whole log (0 when its lock is not had):
    // no copy of a list that may hold a million of them.
    qsizetype getFullLogArrayCount() const;
    qsizetype getQualifiedLogArrayCount() const;
    // Snapshots: nothing for an empty list or when the lock is not had.
    std::optional<QSOList> getFullLogSnapShot() const;
    std::optional<QSOList> getFindLogSnapShot() const;
    std::optional<QSOList> getQualifiedLogSnapShot() const;
    // The whole log without waiting: nothing when it is empty, or (with
    // *lockHeld set) when another thread holds its lock now.
    std::optional<QSOList> tryGetFullLogSnapShot(bool *lockHeld = nullptr) const;
    // The shown list (search result or whole log) as the store last
    // published it: a frozen copy, made after every change to the shown list,
    // that no one changes while anyone holds it. Never null; costs no wait on
    // the lists' locks, so the log table reads it on the main thread.
    using ShownSnapshot = std::shared_ptr<const QSOList>;
    ShownSnapshot shownLogSnapshot() const;
    // A number that changes whenever the whole log's list changes (a contact
    // added or removed, the list put in another order) or records are
    // written back after an edit: a reader that keeps something built from
    // a snapshot (a search index) builds it again when the number moved.
    quint64 logGeneration() const { return m_logGeneration.load(); }
    // The same number without the changes of order: it moves when a contact
    // is added or removed or records are written back after an edit, not
    // when the list is only sorted. For a reader that keeps something built
    // from the log's contents that the order does not change (the import's
    // duplicate index). Every addition moves it by exactly one.
    quint64 contentsGeneration() const { return m_contentsGeneration.load(); }
    // For an edit that changes a logged record in place and writes it
    // without writeQSOsToDisk: called after the change, under the list's lock.
    void recordEditedInPlace() { logChanged(); }

    // The order the shown lists keep ("comes before"); empty: no order, the
    // lists stay as they are. The log window sets it from its sort keys.
    using RecordOrder = QSORecordOrder;
    void setRecordOrder(RecordOrder order);
    RecordOrder recordOrder() const;
    // Main thread: sorts the search result (findArray) or the log by the
    // record order.
    void safeSort(bool findArray);
    // The same without waiting for the list's lock: false, nothing changed,
    // when another thread holds it or changed the list during the sort.
    bool trySafeSort(bool findArray);
    // Background jobs: true once the log is open and not busy, false when
    // that has not happened within the time. False at once, and as soon as
    // it comes to that while waiting, when no log is open, busy or on its way
    // (an open asked for), or the log is shut for good: then only the time
    // would end the wait.
    bool waitForLogReadyTimeout(double seconds) const;
    // The one polling wait on the log, on the program clock: until the log
    // is open and not busy and holdBack (when given) answers false, giveUp
    // (when given) answers true, or the seconds (at most a day) have passed.
    // pause runs between two polls (1 ms of sleep when not given). Says
    // whether the log is usable now, how long the wait took and whether it
    // ran past its time.
    struct LogWait
    {
        bool ready = false;
        bool timedOut = false;
        double waitedSeconds = 0.0;
    };
    static constexpr double maxWaitSeconds = 86400.0;
    LogWait waitForLog(double seconds, const std::function<bool()> &holdBack = {},
                       const std::function<void()> &pause = {}, const std::function<bool()> &giveUp = {}) const;

    // Stores a new contact in the file, the index sets and the log. A job
    // that holds the busy mark passes its token; anyone else waits for the
    // mark up to the lock deadline. A job's additions reach the shown
    // snapshot together: at most every shownRepublishInterval (program
    // clock; once more for every further 100,000 contacts shown), and no
    // sooner than republishCostShare times as long as the last copy took,
    // while it runs, and all of them when it gives its token back
    // (unlockDatabase), so a job of n contacts copies the log a bounded
    // number of times, not n, and the copies stay a small share of the job
    // however big the log and however busy the machine.
    bool addRecord(const QSORecord &qso, bool sortAndReloadTable, const LogBusyToken &heldBy = {});
    static constexpr std::chrono::milliseconds shownRepublishInterval{250};
    static constexpr int republishCostShare = 20;
    // Publishes the additions a job made so far, now (the job's token hand-
    // back does it too).
    void publishPendingAdditions();
    // Distance from the own station to the worked one, cut to one decimal.
    void calculateDistance(QSOObject &qso) const;
    static double cutToOneDecimal(double distance);
    // Writes changed records back in one transaction and removes them from
    // the list. A batch that fails is rolled back and stays in the list,
    // whole, for a later try; records of another log file stay there too.
    // Answers the number written.
    int writeQSOsToDisk(QSOList &qsos, const QString &caller, const LogBusyToken &heldBy = {});
    // The same for a job that changed only some columns of many records: only
    // those columns (bits of QSORowMapping::columnBits) are written, all in
    // one transaction, and progress goes to `progress` (saved, total) every
    // progressEvery records and at the end, not record by record.
    using SaveProgress = std::function<void(int saved, qsizetype total)>;
    int writeQSOColumnsToDisk(QSOList &qsos, quint64 columns, const QString &caller, const LogBusyToken &heldBy,
                              qsizetype progressEvery = 0, const SaveProgress &progress = {});

    // The next free numbered error-report file of a confirmation import
    // ("<base>-001.txt" and on), open for writing, or none. The name tried
    // last is kept as confirmationErrorFilePath, the report the user is shown.
    std::unique_ptr<QFile> new_error_file(const QString &basePath);
    QString confirmationErrorFilePath() const;

    // On the main queue: changed(reason), recordsChanged(), statusChanged(text),
    // busyChanged(busy). For the log's jobs that run beside the store.
    void databaseChanged(const QString &reason);
    void reloadRecords();
    void showStatusText(const QString &text) const;
    void showLogBusyIndicator(bool on);

    // Index sets. indexSetQSO and emptyIndexSets are for writers that hold
    // log_sets_lock (load, merge); the rebuilds take it themselves.
    void indexSetQSO(const QSOObject &qso);
    void emptyIndexSets();
    void createLogIndexSets();
    void createLogIndexSetsAsync();
    void createLogIndexSetsSync();
    void indexingSetsDone();
    // A copy of the sets as they stand, the caller's own to keep or change.
    // A full copy, so it costs time on a big log: for lookups use
    // readIndexSets, which runs the reader on the live sets under a short
    // read lock: the reader must not keep references into them nor call
    // back into the index sets.
    LogIndexSets indexSets() const;
    void readIndexSets(const std::function<void(const LogIndexSets &)> &reader) const;
    // Whether the log holds a contact with the base call, under log_sets_lock
    // with the log's deadline; a time-out answers false and is logged under
    // the caller's name.
    bool baseCallInLog(const QString &baseCall, const QString &caller) const;
    QSOList workedTodayArray() const;

    // Calls with a note file.
    void createNoteIndexSetAsync();
    bool noteIndexRunning() const { return m_noteIndexRunning.load(); }
    QSet<QString> noteFileSet() const;
    bool noteFileExists(const QString &call) const;
    void addNoteFileCall(const QString &call);

    // ---- Opening, loading and closing (QSODataSourceOpen.cpp) ----
    // The application's side of the status queries; set once at set-up,
    // before the first open. Without it the defaults answer.
    void setStatusHost(LogStatusHost *host) { m_open.statusHost = host; }
    // Main thread, at start: the log to open, the remembered one
    // (rememberedPath, a null string when none) while it exists, else the
    // default log in logFolder. Alerts the user to a remembered log that
    // cannot be read or written or is gone, and says what opens next.
    QString startLogPath(const QString &rememberedPath, const QString &logFolder);
    // Opens the file as the log: asynchronously (any thread), or to its end
    // on the main thread. The store keeps no preference: whoever remembers
    // the log for the next start listens to opening.
    void openDB(const QString &path);
    void openDBSync(const QString &path);
    void closeDB();
    // Program end: waits up to jobStopWait for the job that holds the log
    // (told to stop by the shut-down) to end, then closes the log and keeps
    // it busy for good. A job still running then can no longer write.
    void shutDown(std::chrono::milliseconds jobStopWait = defaultJobStopWait);
    static constexpr std::chrono::milliseconds defaultJobStopWait{8000};
    // True once the program is ending: a job that stops then says so at the next start.
    bool shuttingDown() const;
    // Main thread: the file holds a log of this program (version 1 to 9).
    bool validLogFile(const QString &path);
    // Main thread for the alert, else a notification: the log is open and idle.
    bool dbAvailableWithAlert();
    void alertDBOpenFailure(const QString &message);
    QString getDBFileName() const;
    int db_version() const { return m_open.dbVersion.load(); }
    QDateTime oldestQSOInLog() const;
    bool qsosWereDeleted() const { return m_open.qsosWereDeleted.load(); }
    void setQsosWereDeleted(bool deleted) { m_open.qsosWereDeleted = deleted; }
    bool useFuzzyModes() const { return m_open.useFuzzyModes.load(); }
    void setUseFuzzyModes(bool fuzzy) { m_open.useFuzzyModes = fuzzy; }
    bool updateConfirmedQSOLocationData() const { return m_open.updateConfirmedQSOLocationData.load(); }
    void setUpdateConfirmedQSOLocationData(bool update) { m_open.updateConfirmedQSOLocationData = update; }
    QSOList openQSOsToSaveToDisk() const;

    // ---- Worked and confirmed status (QSODataSourceStatus.cpp) ----
    // Places the multi-field query raises; a null pointer is not asked for.
    struct ConfirmationPlaces
    {
        quint32 *call = nullptr;
        quint32 *dxcc = nullptr;
        quint32 *cqzone = nullptr;
        quint32 *state = nullptr;
        quint32 *iota = nullptr;
        quint32 *sota = nullptr;
        quint32 *pota = nullptr;
        quint32 *wwff = nullptr;
        quint32 *itu = nullptr;
        quint32 *grid = nullptr;
        quint32 *mode = nullptr;
        quint32 *band = nullptr;
        QSORecord *duplicateQSO = nullptr;
        QSORecord *workedQSO = nullptr;
    };
    QSORecord qsoInLogByExactCall(const SpotWorkedStatus *spot) const;
    quint32 getDxccStatus(int dxcc, bool checkBand, const QString &band, bool checkMode, const QString &mode,
                          bool bothAnd) const;
    void getQSOConfirmations(const QSOObject *qso, bool checkBands, bool checkModes,
                             const ConfirmationPlaces &places) const;
    static QString getQSOBand(const QSOObject &qso);
    QSORecord findExactQSOInLog(const QSOObject *qso, bool verbose, double matchRangeMinutes) const;
    static QString callStatusToString(quint32 status);
    quint32 fastWorkedStatusForState(const SpotWorkedStatus *spot) const;

    // ---- Spot worked and confirmed status (QSODataSourceSpotStatus.cpp) ----
    void processSpotBandMapsAndStatusBlock(SpotWorkedStatus *spot);
    void processSpotBandMapsAndStatusOnQueue(SpotWorkedStatus *spot);
    bool processingSpotBandMapsAndStatus() const { return m_open.processingSpotBandMapsAndStatus.load(); }

signals:
    // The open of path begins; it replaces the open log.
    void opening(const QString &path);
    // path is open and loaded; changed("openDBThread") follows.
    void opened(const QString &path);
    // path was not opened; message is the status line that says why
    // ("Error Opening <path> : <reason>", "<path> is not readable",
    // "Database is busy").
    void failed(const QString &path, const QString &message);
    // The log file at path was closed.
    void closed(const QString &path);
    // The program's end closed the log for good.
    void closedForGood();
    // The log changed; reason names the job ("openDBThread", ...).
    void changed(const QString &reason);
    // The records shown changed: views show them again.
    void recordsChanged();
    // A line about the log's state and jobs.
    void statusChanged(const QString &text);
    // Calls worked / calls confirmed ("12/5"); empty while they are counted.
    void uniqueCallsChanged(const QString &text);
    // A long log job started (true) or ended (false).
    void busyChanged(bool busy);

private:
    void onMainQueue(std::function<void()> job) const;
    // True when no log is open, busy or on its way, or the log is shut for
    // good: nothing will make it ready.
    bool logCannotBecomeReady() const;
    LogBusyToken takeBusyFor(const LogBusyToken &heldBy, std::chrono::milliseconds timeout, bool *ownToken);
    void appendToLists(const QSORecord &qso);
    void afterAddOnMainQueue(const QSORecord &qso);
    struct BatchColumns
    {
        quint64 columns;
        qsizetype progressEvery = 0;
        const SaveProgress *progress = nullptr;
        bool recordByRecordProgress = false; // a line per record from kShowProgressFrom on
    };
    int writeQSOs(QSOList &qsos, const QString &caller, const LogBusyToken &heldBy, const BatchColumns &write);
    bool writeBatch(QSODatabase &database, const QSOList &batch, const QString &caller, const BatchColumns &write);
    void reportBatchProgress(int saved, qsizetype batchSize, const QString &caller, const QString &call) const;
    void swapIndexSets(LogIndexSets &&sets);
    // Publishes the list just changed (the search result when findArray) as
    // the shown snapshot when it is the shown one. Takes that list's lock:
    // call it holding no lock but that one. A job's additions keep the copy
    // they replace, to be refilled by their next publish.
    enum class ReplacedCopy { LetGo, KeepAsSpare };
    void publishShownSnapshot(bool findArray, ReplacedCopy replaced = ReplacedCopy::LetGo);
    // Puts the copy in place and answers the one it replaced.
    ShownSnapshotCopier::Copy setShownSnapshot(ShownSnapshotCopier::Copy snapshot);
    // Lets a replaced copy of letGoAsideFrom contacts or more go on the index
    // queue; a smaller one goes here.
    void letGoAside(ShownSnapshotCopier::Copy replaced) const;
    static constexpr qsizetype letGoAsideFrom = 10000;
    // A job's addition: the shown snapshot waits for the job's end unless the
    // last one is older than shownRepublishInterval.
    void publishJobAddition();
    bool sortShownList(bool findArray, bool withoutWaiting);
    void scanNoteFolder();

    LogStoreHost *m_host;
    Queues m_queues;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    mutable NamedLock m_qsoArrayLock;
    mutable NamedLock m_findArrayLock;
    mutable NamedLock m_logSetsLock;
    std::atomic<std::chrono::milliseconds> m_lockDeadline{NamedLock::defaultDeadline};

    QSOList m_qsoArray;  // qso_array, under m_qsoArrayLock
    QSOList m_findArray; // find_array, under m_findArrayLock
    std::atomic_bool m_dataFromFindArray{false};
    std::atomic_bool m_dataBaseOpen{false};
    LogBusyFlag m_busy;
    // Opens asked for whose job has not yet taken the busy mark: until then
    // the log is neither open nor busy, but about to be.
    std::atomic_int m_opensOnTheirWay{0};

    mutable std::mutex m_databaseMutex; // the connection pointer and dbname
    std::shared_ptr<QSODatabase> m_mainDatabase;
    QString m_dbname;
    QString m_confirmationErrorFilePath; // under m_databaseMutex

    // The index sets. log_sets_lock keeps their writers apart; this short
    // lock only keeps readers from copying them half-changed.
    mutable std::shared_mutex m_setsAccess;
    LogIndexSets m_sets;

    mutable std::mutex m_noteMutex;
    QSet<QString> m_noteFileSet;
    std::atomic_bool m_noteIndexRunning{false};

    // ---- Opening, loading and closing ----
    friend class LogOpenJob;
    // Runs the job on the main queue and waits for it (in place on the main thread).
    void onMainQueueAndWait(const std::function<void()> &job) const;
    void prepareOpen(const QString &path, const LogBusyToken &token);
    void openDBThread(const QString &path, const LogBusyToken &token);
    void finishOpenDB(const QString &path);
    void setOpenErrorMessage(const QString &message);
    LogOpenState m_open;
    mutable std::mutex m_shownMutex; // held only to copy or swap the pointer
    ShownSnapshotCopier::Copy m_shownSnapshot = std::make_shared<QSOList>();
    ShownSnapshotCopier m_shownCopies;
    std::atomic_bool m_additionsUnpublished{false};
    std::atomic<quint64> m_logGeneration{0};
    std::atomic<quint64> m_contentsGeneration{0};
    void logChanged()
    {
        m_contentsGeneration.fetch_add(1);
        m_logGeneration.fetch_add(1);
    }
    void logReordered() { m_logGeneration.fetch_add(1); }
    std::atomic<qint64> m_lastPublishMSecs{0}; // program clock
    std::atomic<qint64> m_lastJobPublishCostMSecs{0}; // program clock
    mutable std::mutex m_orderMutex;
    RecordOrder m_recordOrder; // under m_orderMutex
};
