#include "log/store/QSODataSource.h"

#include "core/GreatCircle.h"
#include "core/GridSquare.h"
#include "log/store/ElapsedMilliseconds.h"
#include "log/store/LogStoreHost.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSORowMapping.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kLogEachRecordUpTo = 99;
constexpr qsizetype kShowProgressFrom = 5001;
constexpr qint64 kContactsPerRepublishStep = 100000;

QString coordinate(double value)
{
    return QString::number(value, 'g', 6);
}

// Some columns of every record of the batch, a progress step at a time (all
// at once without progress): the store writes each step in runs of rows.
// False, with the call of the record that could not be written, on a failure.
bool writeColumnsInSteps(QSODatabase &database, const QSOList &batch, quint64 columns,
                         const QSODataSource::SaveProgress *progress, qsizetype progressEvery, int &count,
                         QString &failedCall)
{
    count = 0;
    while (count < batch.size()) {
        const qsizetype left = batch.size() - count;
        const qsizetype step = progress ? std::min(progressEvery - count % progressEvery, left) : left;
        const std::span<const QSORecord> records(batch.constData() + count, size_t(step));
        const qsizetype written = database.updateColumnsOfRecords(records, columns, false);
        count += int(written);
        if (written < step) {
            failedCall = batch.at(count)->call();
            return false;
        }
        if (progress)
            (*progress)(count, batch.size());
    }
    return true;
}

} // namespace

LogBusyToken QSODataSource::takeBusyFor(const LogBusyToken &heldBy, std::chrono::milliseconds timeout,
                                        bool *ownToken)
{
    if (m_busy.isHeldBy(heldBy)) {
        *ownToken = false;
        return heldBy;
    }
    *ownToken = true;
    return m_busy.acquireWithin(timeout);
}

bool QSODataSource::addRecord(const QSORecord &qso, bool sortAndReloadTable, const LogBusyToken &heldBy)
{
    if (!qso) {
        debugLog(QStringLiteral("addRecord:no QSO"));
        return false;
    }
    if (!main_database()) {
        debugLog(QStringLiteral("addRecord:main_database closed"));
        return false;
    }
    bool ownToken = false;
    const LogBusyToken token = takeBusyFor(heldBy, lockDeadline(), &ownToken);
    if (!token) {
        debugLog(QStringLiteral("addRecord:timed out waiting for the busy log, %1 not logged").arg(qso->call()));
        showStatusText(QStringLiteral("Database is busy"));
        return false;
    }
    const auto releaseOwnToken = [&] {
        if (ownToken)
            m_busy.release(token);
    };
    // The log may have been closed while this add waited for it.
    const std::shared_ptr<QSODatabase> database = main_database();
    if (!database) {
        releaseOwnToken();
        debugLog(QStringLiteral("addRecord:main_database closed"));
        return false;
    }

    if (qso->latitude() < -90.0 || qso->latitude() > 90.0) {
        debugLog(QStringLiteral("addRecord:latitude out of range: %1, setting to 0").arg(coordinate(qso->latitude())));
        qso->setLatitude(0);
    }
    if (qso->longitude() < -180.0 || qso->longitude() > 180.0) {
        debugLog(QStringLiteral("addRecord:longitude out of range: %1, setting to 0").arg(coordinate(qso->longitude())));
        qso->setLongitude(0);
    }
    if (!database->insertRecord(*qso)) {
        releaseOwnToken();
        debugLog(QStringLiteral("addRecord:insertIntoDatabase failed"));
        return false;
    }
    appendToLists(qso);
    if (ownToken)
        publishShownSnapshot(dataFromFindArray());
    else
        publishJobAddition();
    releaseOwnToken();
    if (sortAndReloadTable)
        afterAddOnMainQueue(qso);
    return true;
}

// Indexes and appends under log_sets_lock, so a rebuild that walks the log
// under the same lock sees either both or neither. The row is in the file
// already: a lock time-out only leaves the record out of the sets or the
// list until the next rebuild or open.
void QSODataSource::appendToLists(const QSORecord &qso)
{
    {
        NamedLockGuard setsLock(m_logSetsLock, "addRecord", lockDeadline());
        if (setsLock)
            indexSetQSO(*qso);
        else
            debugLog(QStringLiteral("addRecord:timed out waiting for log_sets_lock"));
        NamedLockGuard arrayLock(m_qsoArrayLock, "addRecord", lockDeadline());
        if (arrayLock) {
            m_qsoArray.append(qso);
            logChanged();
        } else {
            debugLog(QStringLiteral("addRecord:timed out waiting for _qso_array_lock"));
        }
    }
    if (dataFromFindArray()) {
        NamedLockGuard findLock(m_findArrayLock, "addRecord", lockDeadline());
        if (findLock)
            m_findArray.append(qso);
        else
            debugLog(QStringLiteral("addRecord:timed out waiting for _find_array_lock"));
    }
}

void QSODataSource::publishJobAddition()
{
    m_additionsUnpublished = true;
    // A copy costs in proportion to the log, and more than that once the log
    // outgrows the processor's caches: on a big log the copies come further
    // apart, and never closer than the last one's cost allows, so they stay a
    // small share of the job however big it is.
    const qint64 steps = std::max<qint64>(1, shownLogSnapshot()->size() / kContactsPerRepublishStep);
    const qint64 pause = std::max(shownRepublishInterval.count() * steps,
                                  republishCostShare * m_lastJobPublishCostMSecs.load());
    const qint64 sinceLast = Clock::nowMSecsSinceEpoch() - m_lastPublishMSecs.load();
    if (sinceLast >= pause || sinceLast < 0)
        publishPendingAdditions();
}

void QSODataSource::publishPendingAdditions()
{
    if (!m_additionsUnpublished.exchange(false))
        return;
    const qint64 started = Clock::nowMSecsSinceEpoch();
    publishShownSnapshot(dataFromFindArray(), ReplacedCopy::KeepAsSpare);
    m_lastJobPublishCostMSecs = std::max<qint64>(0, Clock::nowMSecsSinceEpoch() - started);
}

void QSODataSource::afterAddOnMainQueue(const QSORecord &qso)
{
    onMainQueue([this, call = qso->call()] {
        // From the quit request on the table is not shown again: a flood's
        // backlog of re-sorts and index rebuilds would only hold the quit.
        if (shuttingDown())
            return;
        safeSort(dataFromFindArray());
        emit recordsChanged();
        const qsizetype records = getFullLogArrayCount();
        const QString path = dbname();
        if (records > 0 && !path.isEmpty())
            emit statusChanged(
                QStringLiteral("QSO with %1 logged, %2 Records in %3").arg(call).arg(records).arg(path));
        indexingSetsDone();
    });
}

double QSODataSource::cutToOneDecimal(double distance)
{
    return double(qint32(distance * 10.0)) / 10.0;
}

void QSODataSource::calculateDistance(QSOObject &qso) const
{
    double stationLatitude = qso.latitude();
    double stationLongitude = qso.longitude();
    if (stationLatitude == 0.0 && stationLongitude == 0.0) {
        if (qso.grid().isEmpty() || !Grid2LatLon(qso.grid(), &stationLongitude, &stationLatitude)) {
            qso.setDistance(0);
            return;
        }
    }

    double ownLatitude = 0.0;
    double ownLongitude = 0.0;
    const QString myGrid = qso.my_grid();
    const QString stationGrid = m_host->stationGridSquare();
    if (!myGrid.isEmpty() && !stationGrid.isEmpty()) {
        if (myGrid.compare(stationGrid, Qt::CaseInsensitive) == 0) {
            ownLatitude = m_host->stationLatitude();
            ownLongitude = m_host->stationLongitude();
        } else if (!Grid2LatLon(myGrid, &ownLongitude, &ownLatitude)) {
            qso.setDistance(0);
            return;
        }
    }

    if ((ownLatitude == 0.0 && ownLongitude == 0.0) || (stationLatitude == 0.0 && stationLongitude == 0.0)) {
        qso.setDistance(0);
        return;
    }
    double bearing = 0.0;
    double distance = 0.0;
    bearing_Distance(bearing, distance, ownLongitude, ownLatitude, stationLongitude, stationLatitude);
    qso.setDistance(cutToOneDecimal(distance));
}

int QSODataSource::writeQSOsToDisk(QSOList &qsos, const QString &caller, const LogBusyToken &heldBy)
{
    return writeQSOs(qsos, caller, heldBy, BatchColumns{QSORowMapping::allColumns, 0, nullptr, true});
}

int QSODataSource::writeQSOColumnsToDisk(QSOList &qsos, quint64 columns, const QString &caller,
                                         const LogBusyToken &heldBy, qsizetype progressEvery,
                                         const SaveProgress &progress)
{
    return writeQSOs(qsos, caller, heldBy, BatchColumns{columns, progressEvery, progress ? &progress : nullptr});
}

int QSODataSource::writeQSOs(QSOList &qsos, const QString &caller, const LogBusyToken &heldBy,
                             const BatchColumns &write)
{
    if (qsos.isEmpty()) {
        debugLog(QStringLiteral("writeQSOsToDisk:%1: no QSOs to save").arg(caller));
        return 0;
    }
    // The records were edited in place before they came here, written or not.
    logChanged();
    const bool ownToken = !m_busy.isHeldBy(heldBy);
    const LogBusyToken token = ownToken ? m_busy.tryAcquire() : heldBy;
    if (!token) {
        debugLog(QStringLiteral("writeQSOsToDisk:%1: lockDatabase failed").arg(caller));
        showStatusText(QStringLiteral("Database is busy"));
        return 0;
    }
    debugLog(qsos.size() == 1 ? QStringLiteral("writeQSOsToDisk:%1: saving %2 QSO").arg(caller).arg(qsos.size())
                              : QStringLiteral("writeQSOsToDisk:%1: saving %2 QSOs").arg(caller).arg(qsos.size()));
    const auto started = std::chrono::steady_clock::now();

    // A record is written only through the connection of the file it was
    // read from, and only while that file is the open log.
    const std::shared_ptr<QSODatabase> database = main_database();
    QSOList batch;
    QSOList otherLogs;
    batch.reserve(qsos.size());
    for (const QSORecord &qso : std::as_const(qsos)) {
        if (qso && database && qso->database() == database.get())
            batch.append(qso);
        else if (qso)
            otherLogs.append(qso);
    }
    if (!otherLogs.isEmpty())
        debugLog(QStringLiteral("writeQSOsToDisk:%1: %2 QSOs are not of the open log, kept unsaved")
                     .arg(caller)
                     .arg(otherLogs.size()));

    const bool written = batch.isEmpty() || writeBatch(*database, batch, caller, write);
    const int saved = written ? int(batch.size()) : 0;
    if (ownToken)
        m_busy.release(token);
    const QString elapsed = QString::number(elapsedMilliseconds(started), 'f', 2);
    debugLog(saved == 1 ? QStringLiteral("writeQSOsToDisk:%1: saved  %2 QSO, elapsed:%3 ms").arg(caller).arg(saved).arg(elapsed)
                        : QStringLiteral("writeQSOsToDisk:%1: saved  %2 QSOs, elapsed:%3 ms").arg(caller).arg(saved).arg(elapsed));
    if (written)
        qsos = otherLogs;
    return saved;
}

// All of the batch or none of it: a record that cannot be written, or a
// commit that fails (a full disk), rolls the whole batch back, so the file
// never holds half an edit and the caller's list still holds every record.
bool QSODataSource::writeBatch(QSODatabase &database, const QSOList &batch, const QString &caller,
                               const BatchColumns &write)
{
    QString failedCall;
    int count = 0;
    const bool wholeRows = write.columns == QSORowMapping::allColumns;
    const bool recordProgress = write.recordByRecordProgress && batch.size() >= kShowProgressFrom;
    const bool stepProgress = write.progress && write.progressEvery > 0;
    const bool committed = database.runInTransaction([&] {
        if (!wholeRows)
            return writeColumnsInSteps(database, batch, write.columns, stepProgress ? write.progress : nullptr,
                                       write.progressEvery, count, failedCall);
        for (const QSORecord &qso : batch) {
            if (!database.updateRecord(*qso, false)) {
                failedCall = qso->call();
                return false;
            }
            ++count;
            if (recordProgress)
                reportBatchProgress(count, batch.size(), caller, qso->call());
            else if (stepProgress && (count % write.progressEvery == 0 || count == batch.size()))
                (*write.progress)(count, batch.size());
        }
        return true;
    });
    if (committed) {
        if (batch.size() <= kLogEachRecordUpTo) {
            for (int index = 0; index < batch.size(); ++index)
                debugLog(QStringLiteral("writeQSOsToDisk:%1: %2 saved QSO with %3")
                             .arg(caller)
                             .arg(index + 1)
                             .arg(batch.at(index)->call()));
        }
        return true;
    }
    if (failedCall.isNull())
        failedCall = batch.last()->call();
    debugLog(QStringLiteral("writeQSOsToDisk:%1: updateDatabase error saving QSO with %2 to disk, stopping")
                 .arg(caller, failedCall));
    debugLog(QStringLiteral("writeQSOsToDisk:%1: batch rolled back, %2 QSOs kept to save again: %3")
                 .arg(caller)
                 .arg(batch.size())
                 .arg(database.lastErrorMessage()));
    onMainQueue([this, failedCall] {
        m_host->showNotificationWithTitle(QStringLiteral("Error saving QSO"),
                                          QStringLiteral("Error saving QSO with %1 to disk, Stopping").arg(failedCall));
    });
    return false;
}

void QSODataSource::reportBatchProgress(int saved, qsizetype batchSize, const QString &caller,
                                        const QString &call) const
{
    showStatusText(QStringLiteral("%1 saving QSO %2/%3 with %4").arg(caller).arg(saved).arg(batchSize).arg(call));
}
