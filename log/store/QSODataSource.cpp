#include "log/store/QSODataSource.h"

#include "core/ThreadChecks.h"
#include "log/store/LogStoreHost.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOErrorReportFile.h"
#include "log/store/QSOSortTable.h"
#include "log/store/RecordCountsAhead.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

DispatchQueuePtr serialQueue(const char *job)
{
    return DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_%1").arg(QLatin1String(job)));
}

// A list of its own for the caller. Qt's shared lists decide whether to copy
// before a change by a relaxed look at their count, which does not order the
// last reader's reads before the writer's change; so no buffer a writer may
// change in place is ever shared with another thread. Made under the list's
// lock; it copies the record pointers, never the records.
QSOList ownCopy(const QSOList &list)
{
    QSOList copy;
    copy.reserve(list.size());
    const QSORecord *records = list.constData();
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (index + recordCountsAhead < list.size())
            prefetchCountsOf(records[index + recordCountsAhead]);
        copy.append(records[index]);
    }
    return copy;
}

} // namespace

QSODataSource::QSODataSource(LogStoreHost *host)
    : m_host(host)
    , m_qsoArrayLock(QStringLiteral("com.quenbrysoftware.vlmr_qso_array_lock"))
    , m_findArrayLock(QStringLiteral("com.quenbrysoftware.vlmr_qso_find_array_lock"))
    , m_logSetsLock(QStringLiteral("com.quenbrysoftware.vlmr_log_sets_lock"))
{
    m_queues.openDB = serialQueue("qso_open_db_queue");
    m_queues.import = serialQueue("qso_import_queue");
    m_queues.exportLog = serialQueue("qso_export_queue");
    m_queues.index = serialQueue("qso_index_queue");
    m_queues.merge = serialQueue("qso_merge_queue");
    m_queues.confirm = serialQueue("qso_confirm_queue");
    m_queues.deleteQSOs = serialQueue("qso_delete_queue");
    m_queues.tagQslSent = serialQueue("qso_tag_qsl_sent_queue");
    m_queues.processSpot = serialQueue("qso_process_spot_queue");
    m_queues.repairDB = serialQueue("repair_db_queue");
    m_queues.updateDB = serialQueue("update_db_queue");
}

QSODataSource::~QSODataSource()
{
    // Main-queue jobs still queued see the controller gone and do nothing;
    // index jobs touch the sets, and the write-back of an open touches the
    // log, so they must have finished first.
    m_alive.reset();
    m_queues.updateDB->drain();
    m_queues.index->drain();
}

void QSODataSource::onMainQueue(std::function<void()> job) const
{
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

void QSODataSource::showStatusText(const QString &text) const
{
    // Telling about the log changes nothing of it.
    auto *self = const_cast<QSODataSource *>(this);
    onMainQueue([self, text] { emit self->statusChanged(text); });
}

void QSODataSource::databaseChanged(const QString &reason)
{
    onMainQueue([this, reason] { emit changed(reason); });
}

void QSODataSource::reloadRecords()
{
    onMainQueue([this] { emit recordsChanged(); });
}

void QSODataSource::showLogBusyIndicator(bool on)
{
    onMainQueue([this, on] { emit busyChanged(on); });
}

QString QSODataSource::dbname() const
{
    std::lock_guard lock(m_databaseMutex);
    return m_dbname;
}

std::unique_ptr<QFile> QSODataSource::new_error_file(const QString &basePath)
{
    QString chosenPath;
    std::unique_ptr<QFile> file = QSOErrorReportFile::create(basePath, &chosenPath);
    std::lock_guard lock(m_databaseMutex);
    m_confirmationErrorFilePath = chosenPath;
    return file;
}

QString QSODataSource::confirmationErrorFilePath() const
{
    std::lock_guard lock(m_databaseMutex);
    return m_confirmationErrorFilePath;
}

std::shared_ptr<QSODatabase> QSODataSource::main_database() const
{
    std::lock_guard lock(m_databaseMutex);
    return m_mainDatabase;
}

void QSODataSource::setMainDatabase(std::shared_ptr<QSODatabase> database, const QString &path)
{
    std::lock_guard lock(m_databaseMutex);
    m_mainDatabase = std::move(database);
    m_dbname = path;
}

bool QSODataSource::replaceLog(QSOList records, LogIndexSets sets)
{
    NamedLockGuard setsLock(m_logSetsLock, "replaceLog", lockDeadline());
    if (!setsLock) {
        debugLog(QStringLiteral("replaceLog:timed out waiting for log_sets_lock"));
        return false;
    }
    NamedLockGuard arrayLock(m_qsoArrayLock, "replaceLog", lockDeadline());
    if (!arrayLock) {
        debugLog(QStringLiteral("replaceLog:timed out waiting for _qso_array_lock"));
        return false;
    }
    records.detach();
    swapIndexSets(std::move(sets));
    m_qsoArray = std::move(records);
    logChanged();
    setsLock.unlock();
    publishShownSnapshot(false);
    return true;
}

LogBusyToken QSODataSource::lockDatabase()
{
    return m_busy.tryAcquire();
}

LogBusyToken QSODataSource::lockDatabaseWithin(std::chrono::milliseconds timeout)
{
    return m_busy.acquireWithin(timeout);
}

bool QSODataSource::unlockDatabase(const LogBusyToken &token)
{
    if (m_busy.isHeldBy(token))
        publishPendingAdditions();
    if (m_busy.release(token))
        return true;
    if (!m_busy.isSetForGood())
        debugLog(QStringLiteral("unlockDatabase:the busy mark is not held by this job, left as it is"));
    return false;
}

void QSODataSource::setFindArray(QSOList results)
{
    NamedLockGuard lock(m_findArrayLock, "setFindArray", lockDeadline());
    if (!lock) {
        debugLog(QStringLiteral("setFindArray:timed out waiting for _find_array_lock"));
        return;
    }
    results.detach();
    m_findArray = std::move(results);
    m_dataFromFindArray = true;
    publishShownSnapshot(true);
}

void QSODataSource::clearFindArray()
{
    NamedLockGuard lock(m_findArrayLock, "clearFindArray", lockDeadline());
    m_dataFromFindArray = false;
    if (lock)
        m_findArray.clear();
    else
        debugLog(QStringLiteral("clearFindArray:timed out waiting for _find_array_lock"));
    lock.unlock();
    publishShownSnapshot(false);
}

bool QSODataSource::tryShowFindArray(QSOList sortedResults)
{
    if (!m_findArrayLock.tryLock())
        return false;
    sortedResults.detach();
    m_findArray = std::move(sortedResults);
    m_dataFromFindArray = true;
    auto snapshot = m_shownCopies.copyOf(m_findArray);
    m_findArrayLock.unlock();
    letGoAside(setShownSnapshot(std::move(snapshot)));
    return true;
}

bool QSODataSource::tryShowWholeLog()
{
    if (!m_findArrayLock.tryLock())
        return false;
    m_dataFromFindArray = false;
    m_findArray.clear();
    m_findArrayLock.unlock();
    if (!recordOrder()) {
        // Nothing to sort: the log is shown as it stands.
        if (!m_qsoArrayLock.tryLock())
            return false;
        auto snapshot = m_shownCopies.copyOf(m_qsoArray);
        m_qsoArrayLock.unlock();
        letGoAside(setShownSnapshot(std::move(snapshot)));
        return true;
    }
    return trySafeSort(false);
}

QSOList QSODataSource::getFullLogArrayPointer() const
{
    NamedLockGuard lock(m_qsoArrayLock, "getFullLogArrayPointer", lockDeadline());
    return lock ? ownCopy(m_qsoArray) : QSOList();
}

QSOList QSODataSource::getFindLogArrayPointer() const
{
    NamedLockGuard lock(m_findArrayLock, "getFindLogArrayPointer", lockDeadline());
    return lock ? ownCopy(m_findArray) : QSOList();
}

QSOList QSODataSource::getQualifiedLogArrayPointer() const
{
    return dataFromFindArray() ? getFindLogArrayPointer() : getFullLogArrayPointer();
}

qsizetype QSODataSource::getFullLogArrayCount() const
{
    NamedLockGuard lock(m_qsoArrayLock, "getFullLogArrayCount", lockDeadline());
    return lock ? m_qsoArray.size() : 0;
}

qsizetype QSODataSource::getQualifiedLogArrayCount() const
{
    const bool findArray = dataFromFindArray();
    NamedLockGuard lock(findArray ? m_findArrayLock : m_qsoArrayLock, "getQualifiedLogArrayCount", lockDeadline());
    if (!lock)
        return 0;
    return findArray ? m_findArray.size() : m_qsoArray.size();
}

std::optional<QSOList> QSODataSource::getFullLogSnapShot() const
{
    NamedLockGuard lock(m_qsoArrayLock, "getFullLogSnapShot", lockDeadline());
    if (!lock || m_qsoArray.isEmpty())
        return std::nullopt;
    return ownCopy(m_qsoArray);
}

std::optional<QSOList> QSODataSource::tryGetFullLogSnapShot(bool *lockHeld) const
{
    if (lockHeld)
        *lockHeld = false;
    if (!m_qsoArrayLock.tryLock()) {
        if (lockHeld)
            *lockHeld = true;
        return std::nullopt;
    }
    std::optional<QSOList> snapshot;
    if (!m_qsoArray.isEmpty())
        snapshot = ownCopy(m_qsoArray);
    m_qsoArrayLock.unlock();
    return snapshot;
}

std::optional<QSOList> QSODataSource::getFindLogSnapShot() const
{
    NamedLockGuard lock(m_findArrayLock, "getFindLogSnapShot", lockDeadline());
    if (!lock || m_findArray.isEmpty())
        return std::nullopt;
    return ownCopy(m_findArray);
}

std::optional<QSOList> QSODataSource::getQualifiedLogSnapShot() const
{
    return dataFromFindArray() ? getFindLogSnapShot() : getFullLogSnapShot();
}

QSODataSource::ShownSnapshot QSODataSource::shownLogSnapshot() const
{
    std::lock_guard lock(m_shownMutex);
    return m_shownSnapshot;
}

void QSODataSource::publishShownSnapshot(bool findArray, ReplacedCopy replaced)
{
    if (dataFromFindArray() != findArray)
        return;
    NamedLockGuard guard(findArray ? m_findArrayLock : m_qsoArrayLock, "publishShownSnapshot", lockDeadline());
    if (!guard) {
        debugLog(QStringLiteral("publishShownSnapshot:timed out waiting for the shown list's lock"));
        return;
    }
    ShownSnapshotCopier::Copy before = setShownSnapshot(m_shownCopies.copyOf(findArray ? m_findArray : m_qsoArray));
    if (replaced == ReplacedCopy::KeepAsSpare)
        m_shownCopies.keepAsSpare(std::move(before));
    else
        letGoAside(std::move(before));
}

// A copy of a big log holds a count on each of its contacts: letting the
// last holder of one go costs tens of milliseconds, which the screen's
// search or sort (or, under the list's lock, every writer) would otherwise
// wait for. A copy a reader still holds only loses one count there.
void QSODataSource::letGoAside(ShownSnapshotCopier::Copy replaced) const
{
    if (!replaced || replaced->size() < letGoAsideFrom)
        return;
    m_queues.index->async([replaced = std::move(replaced)]() mutable { replaced.reset(); });
}

ShownSnapshotCopier::Copy QSODataSource::setShownSnapshot(ShownSnapshotCopier::Copy snapshot)
{
    m_lastPublishMSecs = Clock::nowMSecsSinceEpoch();
    // The list shown before is handed back to be let go outside the lock:
    // on a big log that takes long enough to keep the table's reader waiting.
    std::lock_guard lock(m_shownMutex);
    m_shownSnapshot.swap(snapshot);
    return snapshot;
}

void QSODataSource::setRecordOrder(RecordOrder order)
{
    std::lock_guard lock(m_orderMutex);
    m_recordOrder = std::move(order);
}

QSODataSource::RecordOrder QSODataSource::recordOrder() const
{
    std::lock_guard lock(m_orderMutex);
    return m_recordOrder;
}

void QSODataSource::safeSort(bool findArray)
{
    sortShownList(findArray, false);
}

bool QSODataSource::trySafeSort(bool findArray)
{
    return sortShownList(findArray, true);
}

bool QSODataSource::sortShownList(bool findArray, bool withoutWaiting)
{
    threadCheckWarning();
    RecordOrder lessThan;
    {
        std::lock_guard lock(m_orderMutex);
        lessThan = m_recordOrder;
    }
    if (!lessThan) {
        debugLog(QStringLiteral("safeSort:sortDescriptors.count:0"));
        return true;
    }
    NamedLock &lock = findArray ? m_findArrayLock : m_qsoArrayLock;
    QSOList &list = findArray ? m_findArray : m_qsoArray;
    // Takes the list's lock: at once or not at all for the window's header
    // click, which must not hold the screen still; else up to the deadline.
    const auto take = [&]() -> bool {
        if (withoutWaiting)
            return lock.tryLock();
        if (lock.lock("safeSort:", lockDeadline()))
            return true;
        debugLog(findArray ? QStringLiteral("safeSort:timed out waiting for _find_array_lock")
                           : QStringLiteral("safeSort:timed out waiting for _qso_array_lock"));
        return false;
    };
    // The order is worked out outside the lock from a pinned copy and put
    // in under it when no one changed the list meanwhile (a change detaches
    // it from the pinned copy), so writers never wait for a sort of a big
    // log; else sorted in place. Putting it in only moves the contacts,
    // where building a sorted copy would count a reference up on each and
    // letting the old list go count it down again.
    struct Held
    {
        NamedLock &lock;
        ~Held() { lock.unlock(); }
    };
    QSOList pinned; // keeps the live list shared until the order is put in
    {
        if (!take())
            return false;
        Held held{lock};
        pinned = list;
    }
    const QSORecord *before = pinned.constData();
    const std::unique_ptr<QSOSortTable> order = lessThan.sortedTable(pinned);
    {
        if (!take())
            return false;
        Held held{lock};
        if (list.constData() == before) {
            pinned = QSOList(); // the list alone holds its contacts again
            order->arrange(list);
        } else if (withoutWaiting) {
            return false; // changed meanwhile: the caller tries again
        } else {
            lessThan.sort(list);
        }
        if (!findArray)
            logReordered();
    }
    publishShownSnapshot(findArray);
    return true;
}

QSODataSource::LogWait QSODataSource::waitForLog(double seconds, const std::function<bool()> &holdBack,
                                                 const std::function<void()> &pause,
                                                 const std::function<bool()> &giveUp) const
{
    const auto usable = [this] { return dataBaseOpen() && !dataBaseBusy(); };
    const double started = Clock::nowSecondsSinceEpoch();
    const double deadline = started + (std::isfinite(seconds) ? std::clamp(seconds, 0.0, maxWaitSeconds) : 0.0);
    while (Clock::nowSecondsSinceEpoch() <= deadline) {
        if (usable() && !(holdBack && holdBack()))
            break;
        if (giveUp && giveUp())
            break;
        if (pause)
            pause();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double now = Clock::nowSecondsSinceEpoch();
    LogWait wait;
    wait.waitedSeconds = now - started;
    wait.timedOut = now > deadline;
    wait.ready = usable();
    return wait;
}

bool QSODataSource::logCannotBecomeReady() const
{
    if (m_busy.isSetForGood())
        return true;
    // Read in the order an open moves through them: the count falls only
    // after its job took the busy mark, and the mark is given back only
    // after the log was marked open. So a zero count read first, then no
    // mark, then no open log cannot miss an open passing meanwhile.
    if (m_opensOnTheirWay.load() > 0)
        return false;
    if (m_busy.isBusy())
        return false;
    return !dataBaseOpen();
}

bool QSODataSource::waitForLogReadyTimeout(double seconds) const
{
    if (dataBaseOpen() && !dataBaseBusy())
        return true;
    if (logCannotBecomeReady()) {
        debugLog(QStringLiteral("waitForLogReadyTimeout:no log open or on its way"));
        return false;
    }
    const LogWait wait = waitForLog(seconds, {}, {}, [this] { return logCannotBecomeReady(); });
    const QString waited = QString::number(wait.waitedSeconds * 1000.0, 'f', 3);
    if (wait.ready)
        debugLog(QStringLiteral("waitForLogReadyTimeout:waited %1 ms").arg(waited));
    else if (wait.timedOut)
        debugLog(QStringLiteral("waitForLogReadyTimeout:timed out %1 ms").arg(waited));
    else
        debugLog(QStringLiteral("waitForLogReadyTimeout:no log open or on its way after %1 ms").arg(waited));
    return wait.ready;
}
