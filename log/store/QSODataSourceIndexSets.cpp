#include "log/store/QSODataSource.h"

#include "log/store/LogNoteFiles.h"
#include "log/store/LogStoreHost.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

void QSODataSource::indexSetQSO(const QSOObject &qso)
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    std::unique_lock access(m_setsAccess);
    m_sets.indexSetQSO(qso, now);
}

void QSODataSource::emptyIndexSets()
{
    swapIndexSets(LogIndexSets());
}

// The caller's argument leaves holding the old sets, so they are freed
// outside the short lock.
void QSODataSource::swapIndexSets(LogIndexSets &&sets)
{
    std::unique_lock access(m_setsAccess);
    std::swap(m_sets, sets);
}

// Copies share no buffer with the live sets (see ownCopy of the log lists):
// a writer may later change those in place.
LogIndexSets QSODataSource::indexSets() const
{
    std::shared_lock access(m_setsAccess);
    LogIndexSets copy = m_sets;
    copy.detach();
    return copy;
}

void QSODataSource::readIndexSets(const std::function<void(const LogIndexSets &)> &reader) const
{
    std::shared_lock access(m_setsAccess);
    reader(m_sets);
}

QSOList QSODataSource::workedTodayArray() const
{
    std::shared_lock access(m_setsAccess);
    QSOList copy = m_sets.workedTodayArray;
    copy.detach();
    return copy;
}

// The new sets are built aside from a copy of the log while log_sets_lock
// keeps other writers out, and swapped in at the end: readers meanwhile keep
// answering from the old ones.
void QSODataSource::createLogIndexSets()
{
    NamedLockGuard setsLock(m_logSetsLock, "createLogIndexSets", lockDeadline());
    if (!setsLock) {
        debugLog(QStringLiteral("createLogIndexSets:timed out waiting for log_sets_lock"));
        return;
    }
    onMainQueue([this] { emit uniqueCallsChanged(QString()); });
    const QSOList log = getFullLogArrayPointer();
    swapIndexSets(LogIndexSets::build(log, Clock::nowMSecsSinceEpoch()));
    setsLock.unlock();
    indexingSetsDone();
}

void QSODataSource::createLogIndexSetsAsync()
{
    m_queues.index->async([this] { createLogIndexSets(); });
}

void QSODataSource::createLogIndexSetsSync()
{
    createLogIndexSets();
}

void QSODataSource::indexingSetsDone()
{
    QString summary;
    QString uniqueCalls;
    readIndexSets([&](const LogIndexSets &sets) {
        summary = sets.summaryLine();
        uniqueCalls = QStringLiteral("%1/%2").arg(sets.callsInLogSet.size()).arg(sets.confirmedCallsInLogSet.size());
    });
    debugLog(summary);
    onMainQueue([this, uniqueCalls] { emit uniqueCallsChanged(uniqueCalls); });
    m_queues.index->async([this] { createNoteIndexSetAsync(); });
}

void QSODataSource::createNoteIndexSetAsync()
{
    // Set here rather than when the scan starts, so a scan asked for while
    // one is queued is not queued twice; the queued one sees the folder as
    // it is when it runs.
    bool idle = false;
    if (!m_noteIndexRunning.compare_exchange_strong(idle, true)) {
        debugLog(QStringLiteral("createNoteIndexSetAsync is already running"));
        return;
    }
    m_queues.index->async([this] { scanNoteFolder(); });
}

void QSODataSource::scanNoteFolder()
{
    const auto started = std::chrono::steady_clock::now();
    const QString notePath = m_host->notePath();
    QString error;
    QSet<QString> calls = LogNoteFiles::scanNoteFolder(notePath, &error);
    if (!error.isEmpty())
        debugLog(QStringLiteral("createNoteIndexSetAsync:contentsOfDirectoryAtPath:[%1]\nerror:[%2]").arg(notePath, error));
    const qsizetype count = calls.size();
    {
        std::lock_guard lock(m_noteMutex);
        m_noteFileSet.swap(calls);
    }
    m_noteIndexRunning = false;
    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    debugLog(QStringLiteral("createNoteIndexSetAsync: %1 note %2, elapsed:[%3] ms. %4")
                 .arg(count)
                 .arg(count == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                 .arg(elapsed, 0, 'f', 5)
                 .arg(notePath));
    reloadRecords();
}

QSet<QString> QSODataSource::noteFileSet() const
{
    std::lock_guard lock(m_noteMutex);
    QSet<QString> copy = m_noteFileSet;
    copy.detach();
    return copy;
}

bool QSODataSource::noteFileExists(const QString &call) const
{
    std::lock_guard lock(m_noteMutex);
    return m_noteFileSet.contains(call);
}

void QSODataSource::addNoteFileCall(const QString &call)
{
    std::lock_guard lock(m_noteMutex);
    m_noteFileSet.insert(call);
}

bool QSODataSource::baseCallInLog(const QString &baseCall, const QString &caller) const
{
    const QByteArray method = caller.toUtf8();
    NamedLockGuard sets(log_sets_lock(), method.constData(), lockDeadline());
    if (!sets) {
        debugLog(QStringLiteral("%1:timed out waiting for log_sets_lock").arg(caller));
        return false;
    }
    bool inLog = false;
    readIndexSets([&](const LogIndexSets &index) { inLog = index.baseCallSignCount.contains(baseCall); });
    return inLog;
}
