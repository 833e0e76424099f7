/*
 * Reads ADIF records into contacts and adds them to the open log, either a whole file as a job on
 * the import queue or a single record at once. A file job takes the log's busy mark, reads the
 * records on one or more threads, drops duplicates if asked, adds the rest in one transaction and
 * gives the mark back; the closing sort and signals then run on the main queue. The Outcome is
 * filled in along the way, and its cancelled flag decides whether the next step still runs. An
 * index of the logged contacts is carried from one import to the next while it still matches the
 * log.
 */
#include "log/exchange/AdifImport.h"

#include "core/UserAlert.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordReader.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/JobProgress.h"
#include "log/exchange/LoggedQSOIndex.h"
#include "log/exchange/LoggedQSOIndexKeeper.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/RecordArena.h"
#include "log/exchange/AdifSettings.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {


void tellImportUser(const QString &message, const QString &text)
{
    UserAlertPresenter::presentWarning(message, text, QStringLiteral("AdifImport"));
}

// The order of a stable sort by QSOObject::compareTimesDescending (newest
// first, contacts without a start last, ties as given), sorted by each
// contact's start read once: sorted through the contacts, a big file's
// records were read again at every step of the sort, a cache miss each.
void sortNewestFirst(QSOList &candidates)
{
    struct Start
    {
        // The 0 stored for a missing start is only a filler. The absent flag decides the order, so
        // a contact that really starts at 0 ms is not mistaken for one without a start.
        qint64 msecs = 0;
        bool absent = false;
        qsizetype at = 0;
    };
    std::vector<Start> starts;
    starts.reserve(size_t(candidates.size()));
    for (qsizetype at = 0; at < candidates.size(); ++at) {
        const std::optional<qint64> start = candidates.at(at)->qso_startMSecs();
        starts.push_back({start.value_or(0), !start, at});
    }
    std::stable_sort(starts.begin(), starts.end(), [](const Start &a, const Start &b) {
        // Two contacts without a start compare as equal, which keeps the order strict as
        // stable_sort requires. Starts of 100, none and 300 come out as 300, 100, none.
        if (a.absent || b.absent)
            return !a.absent && b.absent;
        return a.msecs > b.msecs;
    });
    QSOList sorted;
    sorted.reserve(candidates.size());
    // The records are moved rather than copied, so candidates holds moved-from entries until the
    // swap below. Each position occurs once in starts, so no entry is moved twice.
    QSORecord *unsorted = candidates.data();
    for (const Start &start : starts)
        sorted.append(std::move(unsorted[start.at]));
    candidates.swap(sorted);
}

} // namespace

AdifImport::Options AdifImport::Options::fromSettings(const AdifSettings &settings)
{
    Options options;
    options.withAddress = settings.importAddresses.value();
    options.rejectDupes = settings.rejectDuplicates.value();
    return options;
}

void AdifImport::Options::save(AdifSettings &settings) const
{
    settings.importAddresses.set(withAddress);
    settings.rejectDuplicates.set(rejectDupes);
}

AdifImport::AdifImport(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host,
                       AdifSettings &settings)
    : m_dataSource(dataSource)
    , m_adifHost(adifHost)
    , m_host(host)
    , m_settings(settings)
    , m_keptIndex(std::make_shared<LoggedQSOIndexKeeper>())
{
    // The kept index holds every contact of the log: it goes with the log.
    const auto dropIndex = [keeper = m_keptIndex] { keeper->drop(); };
    // Direct connections run the drop inside the signal, on the thread that emits it, so the index
    // is gone before the emitter goes on. The lambda owns a share of the keeper and does not touch
    // this object.
    m_logClosing.append(QObject::connect(&m_dataSource, &QSODataSource::opening, &m_dataSource, dropIndex,
                                         Qt::DirectConnection));
    m_logClosing.append(QObject::connect(&m_dataSource, &QSODataSource::closed, &m_dataSource, dropIndex,
                                         Qt::DirectConnection));
    tellStoppedAtLastQuit();
}

AdifImport::~AdifImport()
{
    // The connections have the data source as their context, not this object, so they would
    // outlast it if they were not cut here.
    for (const QMetaObject::Connection &connection : std::as_const(m_logClosing))
        QObject::disconnect(connection);
}

// Runs the job later on the main queue, unless this object is gone by then. The job holds only a
// weak reference to m_alive, so a waiting job does not prolong anything. As the object is
// destroyed on the main thread too, it cannot vanish between the check and the end of the job.
void AdifImport::onMainQueue(std::function<void()> job) const
{
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

void AdifImport::importAdifFile(const QString &path, const Options &options)
{
    options.save(m_settings);
    debugLog(QStringLiteral("QSODataSource:importAdif[%1] reject Dupes: %2")
                 .arg(path, options.rejectDupes ? QStringLiteral("YES") : QStringLiteral("NO")));
    queueFileImport(path, options.withAddress, options.rejectDupes);
}

void AdifImport::importADIFFromFinder(const QString &path)
{
    UserAlert alert;
    alert.message = QStringLiteral("Import ADIF file");
    alert.informativeText = QStringLiteral("ADIF file: %1").arg(path);
    alert.buttons = {QStringLiteral("Import"), QStringLiteral("Cancel")};
    alert.origin = QStringLiteral("importADIFFromFinder");
    alert.onDismiss = [this, alive = std::weak_ptr<int>(m_alive), path](int button) {
        // Button 0 is "Import", the first in the list above. The alert can be answered long after
        // this call, so the object's life is checked before any member is used.
        if (button != 0 || !alive.lock())
            return;
        m_host.cancelAnySearch();
        // The choices are fixed here: the options saved by the import panel are neither read nor
        // changed.
        queueFileImport(path, false, true);
    };
    UserAlertPresenter::present(alert);
}

void AdifImport::queueFileImport(const QString &path, bool withAddress, bool rejectDupes)
{
    m_dataSource.showStatusText(QStringLiteral("Checking ADIF file contents"));
    m_dataSource.queues().import->async([this, alive = std::weak_ptr<int>(m_alive), path, withAddress, rejectDupes] {
        if (!alive.lock())
            return;
        QString refusal;
        const std::optional<AdifFileRecords> file = AdifRecordSplitter::adifRecordsInFile(path, &refusal);
        if (!file || file->recordsWithFields().isEmpty()) {
            // The splitter's own reason is preferred. The general text serves when it gave none,
            // for example when the file was read but held no record with fields.
            const QString why = refusal.isEmpty() ? QStringLiteral("Invalid or Empty ADIF file") : refusal;
            m_dataSource.showStatusText(why);
            tellImportUser(QStringLiteral("Import ADIF File"), why);
            return;
        }
        // Runs to its end within this job, so file outlives the import, which works on byte views
        // of its records.
        importAdifThread(*file, withAddress, rejectDupes);
    });
}

// Carries out the whole job on the calling thread and returns when the additions are settled; only
// the closing signals come later. An Escape while reading or reviewing leaves the log as it was,
// whereas one during the additions keeps those already made.
AdifImport::Outcome AdifImport::importAdifThread(const AdifFileRecords &file, bool withAddress, bool rejectDupes)
{
    Outcome outcome;
    // Taking the mark is the wait for the log: from here to the end no other
    // job changes the log, so the review below sees the log the additions
    // go into.
    const LogBusyToken token =
        m_dataSource.lockDatabaseWithin(std::chrono::milliseconds(qint64(readyTimeoutSeconds * 1000)));
    if (!token || !m_dataSource.dataBaseOpen()) {
        // The mark may have been had although no log is open, and it must then be given back
        // before leaving.
        if (token)
            m_dataSource.unlockDatabase(token);
        debugLog(QStringLiteral("importAdifThread:log not ready, nothing imported"));
        const QString why = m_dataSource.dataBaseOpen() ? QStringLiteral("The log stayed busy with another job.")
                                                        : QStringLiteral("No log is open.");
        m_dataSource.showStatusText(QStringLiteral("ADIF import not started: the log is not ready"));
        tellImportUser(QStringLiteral("Import ADIF File"),
                 QStringLiteral("%1 Nothing was imported; please try again when the log is ready.").arg(why));
        return outcome;
    }
    outcome.ran = true;
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    m_dataSource.showLogBusyIndicator(true);

    const QList<QByteArrayView> records = file.recordsWithFields();
    // The log does not change while the mark is held: its index for the
    // review is the one the last import kept, else it is built while the
    // file is read. The additions are filed in it for the next import.
    const quint64 contentsAtStart = m_dataSource.contentsGeneration();
    std::unique_ptr<LoggedQSOIndex> log;
    std::thread indexer;
    // Only this thread writes log until the join below, and nothing else looks at it before then.
    // Without the review no index is fetched or built, and log stays null.
    if (rejectDupes)
        indexer = std::thread([&] { log = loggedIndex(contentsAtStart); });
    QSOList readList = readPass(records, withAddress, outcome);
    // Joined even when the reading was cancelled or gave nothing: the thread uses local variables
    // of this function, and a std::thread destroyed while joinable ends the program.
    if (indexer.joinable())
        indexer.join();
    QSOList added;
    if (!readList.isEmpty() && !outcome.cancelled) {
        if (rejectDupes) {
            const QSOList rejected = rejectedDupesInQSOArray(readList, outcome.cancelled, *log);
            if (!outcome.cancelled && !rejected.isEmpty()) {
                // Compared by address, not by content: a repeated contact's remaining twin has
                // equal contents and must stay. The set also absorbs contacts that the review
                // listed more than once.
                QSet<const QSOObject *> rejectedSet;
                for (const QSORecord &qso : rejected)
                    rejectedSet.insert(qso.get());
                readList.removeIf([&](const QSORecord &qso) { return rejectedSet.contains(qso.get()); });
                debugLog(QStringLiteral("importAdif:%1 adif duplicate QSOs removed").arg(rejected.size()));
            }
        }
        if (!readList.isEmpty() && !outcome.cancelled)
            outcome.loadedCount = loadPass(readList, token, outcome, QStringLiteral("ADIF"), &added);
    }
    // Also done after a cancelled review or a failed load. The list of additions is then empty,
    // and the comparison of generations decides whether the index still fits.
    if (log)
        keepIndexWhenCurrent(std::move(log), std::move(added), contentsAtStart);

    m_dataSource.indexingSetsDone();
    m_dataSource.unlockDatabase(token);
    finishOnMainQueue(outcome);
    return outcome;
}

std::unique_ptr<LoggedQSOIndex> AdifImport::loggedIndex(quint64 contentsGeneration) const
{
    // The index is taken out of the keeper, not shared with it. Unless keepIndexWhenCurrent puts
    // it back at the end of the job, the next import with a review builds a new one.
    std::unique_ptr<LoggedQSOIndex> kept = m_keptIndex->take(contentsGeneration);
    return kept ? std::move(kept) : std::make_unique<LoggedQSOIndex>(m_dataSource.getFullLogArrayPointer());
}

// Kept while the mark is still held, and only when the job's own additions
// (one step each) are all that changed the log since the index was had: an
// edit on another thread, or additions rolled back, leave it to be built
// again.
void AdifImport::keepIndexWhenCurrent(std::unique_ptr<LoggedQSOIndex> index, QSOList added, quint64 contentsAtStart)
{
    const quint64 contentsNow = m_dataSource.contentsGeneration();
    // With a generation of 40 at the start and 3 contacts added, the index is kept only if the log
    // now stands at 43. At 44 something else changed it too, and the index is dropped.
    if (contentsNow == contentsAtStart + quint64(added.size()))
        m_keptIndex->keep(std::move(index), std::move(added), contentsNow);
}

// A large file is read by a few threads at once, each over its own stretch
// of records with its own reading state; the lists are joined in file order.
// Every record is still polled for Escape, which stops every reader after the
// record in hand.
QSOList AdifImport::readPass(const QList<QByteArrayView> &records, bool withAddress, Outcome &outcome)
{
    const qsizetype count = records.size();
    // A file of 1999 records is read by the calling thread alone. From 2000 on, the number follows
    // the processor but stays within 1 to 4, also when idealThreadCount reports less than 1.
    const int readers = count < parallelReadFrom ? 1 : std::clamp(QThread::idealThreadCount(), 1, maxReaders);
    std::vector<QSOList> parts(static_cast<size_t>(readers));
    std::atomic_int readCount{0};
    std::atomic_bool stopped{false};
    const auto readStretch = [&](int part) {
        // Each stretch ends where the next begins, so no record is skipped or read twice. With
        // 2001 records and 4 readers they start at 0, 500, 1000 and 1500, and the last ends at
        // 2001.
        const qsizetype first = count * part / readers;
        const qsizetype last = count * (part + 1) / readers;
        QSOList &list = parts[size_t(part)];
        list.reserve(last - first);
        // The records of a large file are kept in the reader's arena: most
        // of their memory is new to the program, and mapping it in page by
        // page cost more than reading the records.
        std::optional<RecordArena> arena;
        if (count >= parallelReadFrom)
            arena.emplace();
        AdifReadPass pass;
        pass.setArena(arena ? &*arena : nullptr);
        const AdifRecordReader reader(&m_adifHost);
        JobProgress progress;
        // Relaxed access is enough, as the flag only asks the others to stop and guards no data.
        // The lists are read after the joins, which make the helpers' writes visible.
        for (qsizetype index = first; index < last && !stopped.load(std::memory_order_relaxed); ++index) {
            const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Reading the ADIF File"));
            QSOObject qso;
            if (reader.importAdifRecord(records.at(index), &qso, withAddress, pass)) {
                list.append(arena ? makeQSORecord(std::move(qso), *arena) : makeQSORecord(std::move(qso)));
                readCount.fetch_add(1, std::memory_order_relaxed);
            }
            // Only the first stretch reports, so the status text has a single writer, but the
            // count it shows is the total of all readers.
            if (part == 0 && progress.due(stop || index + 1 == last))
                m_dataSource.showStatusText(QStringLiteral("Reading %1/%2 QSOs from ADIF File.")
                                                .arg(readCount.load(std::memory_order_relaxed))
                                                .arg(count));
            if (stop)
                stopped = true;
        }
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < readers; ++part)
        helpers.emplace_back(readStretch, part);
    // The calling thread reads the first stretch itself, so with one reader no thread is started.
    readStretch(0);
    for (std::thread &helper : helpers)
        helper.join();
    outcome.cancelled = stopped.load();
    outcome.readCount = readCount.load();
    // The first stretch may finish before the others, leaving a lower count on display, so the
    // final one is shown once all have joined.
    if (readers > 1)
        m_dataSource.showStatusText(
            QStringLiteral("Reading %1/%2 QSOs from ADIF File.").arg(outcome.readCount).arg(count));
    QSOList readList;
    readList.reserve(outcome.readCount);
    for (const QSOList &part : parts)
        readList += part;
    return readList;
}

// Reviews in two rounds: each candidate against the log's index, then the candidates against each
// other. After a cancel the list is incomplete, and importAdifThread does not use it. A contact
// found in both rounds is listed twice.
QSOList AdifImport::rejectedDupesInQSOArray(QSOList &candidates, bool &cancelled, const LoggedQSOIndex &log)
{
    QSOList rejected;
    const QString stopText = QStringLiteral("Stopped Checking for duplicate QSOs in LOG");
    JobProgress progress;
    if (!log.isEmpty()) {
        m_dataSource.showStatusText(QStringLiteral("Checking for duplicate QSOs in LOG"));
        for (const QSORecord &candidate : std::as_const(candidates)) {
            const bool stop = m_host.checkForCancelAlert(stopText);
            if (log.findExactQSO(*candidate, 1.0)) {
                rejected.append(candidate);
                if (progress.due(stop))
                    m_dataSource.showStatusText(QStringLiteral("Found duplicate QSO in LOG %1 %2")
                                                    .arg(rejected.size())
                                                    .arg(candidate->call()));
            }
            if (stop) {
                cancelled = true;
                break;
            }
        }
    }
    if (cancelled)
        return rejected;

    // The second round relies on this order: contacts with the same time become neighbours, so the
    // inner loop can stop at the first follower with another time.
    sortNewestFirst(candidates);
    m_dataSource.showStatusText(QStringLiteral("Checking for duplicate QSOs in ADIF file"));
    const qsizetype count = candidates.size();
    for (qsizetype index = 0; index < count; ++index) {
        const bool stop = m_host.checkForCancelAlert(stopText);
        const QSOObject &candidate = *candidates.at(index);
        // With 100 candidates, index 10 is compared up to 60 and index 80 up to 99, the end of the
        // list. The limit keeps the work in proportion to the list even when a great many contacts
        // share one time.
        const qsizetype last = std::min(count - 1, index + inFileLookAhead);
        for (qsizetype other = index + 1; other <= last; ++other) {
            const QSOObject &later = *candidates.at(other);
            if (!candidate.sameTime(later))
                break;
            if (candidate.isEqualToQSO(later)) {
                // The earlier of two equal contacts is rejected, so the last one of a group stays.
                // Of three equal contacts A, B and C, A is listed twice, B once and C not at all.
                rejected.append(candidates.at(index));
                if (progress.due(false))
                    m_dataSource.showStatusText(QStringLiteral("Found duplicate QSO in ADIF %1 %2")
                                                    .arg(rejected.size())
                                                    .arg(candidate.call()));
            }
        }
        if (stop) {
            cancelled = true;
            break;
        }
    }
    return rejected;
}

// All additions of the pass go into the file in one transaction: much
// faster than a commit per contact. Each contact enters the log through the
// store's addRecord under the job's mark; a commit that fails (a full disk)
// takes them out of the log again, so the count shown is what the log holds.
// Escape ends the pass after the contact in hand; what was added until then
// is kept.
int AdifImport::loadPass(const QSOList &readList, const LogBusyToken &token, Outcome &outcome,
                         const QString &formatName, QSOList *addedOut)
{
    const std::shared_ptr<QSODatabase> database = m_dataSource.main_database();
    if (!database || !m_dataSource.holdsDatabase(token)) {
        outcome.writeFailed = true;
        return 0;
    }
    // Holds exactly the contacts that entered the in-memory log, so that they can be taken out
    // again if the transaction does not hold.
    QSOList added;
    added.reserve(readList.size());
    JobProgress progress;
    int failedAdditions = 0;
    const bool committed = database->runInTransaction([&] {
        for (qsizetype index = 0; index < readList.size(); ++index) {
            const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Loading the %1 File").arg(formatName));
            const QSORecord &qso = readList.at(index);
            if (m_dataSource.addRecord(qso, false, token))
                added.append(qso);
            else
                ++failedAdditions;
            // The count shown is of contacts added, not of those tried, so it stays below the
            // total when additions fail.
            if (progress.due(stop || index + 1 == readList.size()))
                m_dataSource.showStatusText(QStringLiteral("Loading %1/%2 QSOs from %3 File, into Log.")
                                                .arg(added.size())
                                                .arg(readList.size())
                                                .arg(formatName));
            if (stop) {
                outcome.cancelled = true;
                // Part of an import must not outlive the program's end unseen:
                // none of it is kept.
                outcome.stoppedByQuit = m_dataSource.shuttingDown();
                // Returning false gives up the transaction, while the break below leads to the
                // return of true, which commits what was added before the Escape.
                if (outcome.stoppedByQuit)
                    return false;
                break;
            }
        }
        return true;
    });
    // Settled before the test of committed: this case ended the transaction with false as well,
    // and would otherwise be reported to the user as a write error.
    if (outcome.stoppedByQuit) {
        debugLog(QStringLiteral("importAdifThread:stopped by the program's end, %1 additions rolled back").arg(added.size()));
        takeOutOfLog(added);
        rememberStoppedByQuit(readList.size(), formatName);
        return 0;
    }
    if (!committed) {
        outcome.writeFailed = true;
        // Fetched before takeOutOfLog works on the log, so the message told is the one the
        // transaction left behind.
        const QString error = database->lastErrorMessage();
        debugLog(QStringLiteral("importAdifThread:the additions were rolled back: %1").arg(error));
        takeOutOfLog(added);
        tellImportUser(QStringLiteral("Import %1 File").arg(formatName),
                       QStringLiteral("The QSOs could not be written to %1: %2\nNothing was imported.")
                           .arg(m_dataSource.dbname(), error));
        return 0;
    }
    // Single failures do not end the pass. If 2 of 10 contacts are refused, the other 8 are
    // committed, 8 is returned and the user is told of the 2.
    if (failedAdditions > 0)
        tellImportUser(QStringLiteral("Import %1 File").arg(formatName),
                       QStringLiteral("%1 QSOs could not be written to %2 and were not imported: %3")
                           .arg(failedAdditions)
                           .arg(m_dataSource.dbname(), database->lastErrorMessage()));
    // Reached only after a commit. On the earlier returns the caller's list is untouched, so it
    // does not name contacts that were rolled back.
    if (addedOut)
        *addedOut = added;
    return int(added.size());
}

// The notice goes into the settings because the program is ending; the constructor's
// tellStoppedAtLastQuit shows it at the next start. The count is of all contacts that were to be
// added, not of those reached before the stop.
void AdifImport::rememberStoppedByQuit(qsizetype count, const QString &formatName)
{
    m_settings.importStoppedByQuit.set(
        QStringLiteral("The import of %1 QSOs from the %2 file into %3 was stopped when Vellumar quit. None of them were "
                       "saved: the log is as it was before the import. Please import the file again.")
            .arg(count)
            .arg(formatName, m_dataSource.dbname()));
}

void AdifImport::tellStoppedAtLastQuit()
{
    const QString notice = m_settings.importStoppedByQuit.value();
    if (notice.isEmpty())
        return;
    // Cleared as soon as it is read, so that the notice does not come back at every start.
    m_settings.importStoppedByQuit.set(QString());
    debugLog(QStringLiteral("AdifImport:%1").arg(notice));
    onMainQueue([notice] { tellImportUser(QStringLiteral("Import Stopped"), notice); });
}

// The rolled-back contacts leave the in-memory log and its index sets.
void AdifImport::takeOutOfLog(const QSOList &rolledBack)
{
    if (rolledBack.isEmpty())
        return;
    // The log and the job's list refer to the same contact objects, so addresses pick out exactly
    // the contacts of this job and spare an equal one logged before.
    QSet<const QSOObject *> gone;
    for (const QSORecord &qso : rolledBack)
        gone.insert(qso.get());
    QSOList kept = m_dataSource.getFullLogArrayPointer();
    kept.removeIf([&](const QSORecord &qso) { return gone.contains(qso.get()); });
    // The index sets are built from the shortened list and handed over together with it, so that
    // the two agree.
    LogIndexSets sets = LogIndexSets::build(kept, Clock::nowMSecsSinceEpoch());
    if (!m_dataSource.replaceLog(kept, std::move(sets)))
        debugLog(QStringLiteral("importAdifThread:the log keeps contacts the file does not have until it is opened again"));
    // The results of a search are a list of their own and would go on showing the contacts that
    // were removed.
    if (m_dataSource.dataFromFindArray()) {
        QSOList found = m_dataSource.getFindLogArrayPointer();
        found.removeIf([&](const QSORecord &qso) { return gone.contains(qso.get()); });
        m_dataSource.setFindArray(found);
    }
}

void AdifImport::finishOnMainQueue(const Outcome &outcome)
{
    // The outcome is captured by value, since the job can run after importAdifThread has returned
    // and its local copy is gone.
    onMainQueue([this, outcome] {
        m_dataSource.safeSort(false);
        // The first number is of contacts added, the second of records read: 120 read with 20
        // duplicates rejected shows "Read 100/120".
        const QString text = QStringLiteral("Read %1/%2 Records from ADIF File, into %3, DB Size: %4 Records.")
                                 .arg(outcome.loadedCount)
                                 .arg(outcome.readCount)
                                 .arg(m_dataSource.getDBFileName())
                                 .arg(m_dataSource.getFullLogArrayCount());
        emit m_dataSource.statusChanged(text);
        m_host.playDingSound();
        emit m_dataSource.recordsChanged();
        emit m_dataSource.busyChanged(false);
        m_dataSource.databaseChanged(QStringLiteral("importAdifThread"));
    });
}

// Works without the job's mark or a transaction, straight through the store's addRecord. An empty
// result stands for a refused record, a twin in the log or a failed addition; only the refused
// record beeps, and the debug log tells the three apart.
QSORecord AdifImport::importOneADIFRecord(const QString &record, bool sortAndReload, bool withAddress)
{
    AdifReadPass pass;
    QSOObject read;
    if (!AdifRecordReader(&m_adifHost).importAdifRecord(record, &read, withAddress, pass)) {
        // Sent through the main queue, so the beep happens there whichever thread handed over the
        // record.
        onMainQueue([this] { m_host.beep(); });
        debugLog(QStringLiteral("QSODataSource:importOneADIFRecord:Error Invald ADIF Record"));
        return {};
    }
    const QSORecord qso = makeQSORecord(std::move(read));
    if (m_dataSource.findExactQSOInLog(qso.get(), false, 0.01)) {
        debugLog(QStringLiteral("QSODataSource:importOneADIFRecord:Duplicate QSO with %1").arg(qso->call()));
        return {};
    }
    debugLog(QStringLiteral("QSODataSource:importOneADIFRecord:QSO with %1").arg(qso->call()));
    if (!m_dataSource.addRecord(qso, sortAndReload)) {
        debugLog(QStringLiteral("QSODataSource:importOneADIFRecord:QSO with %1 not added").arg(qso->call()));
        return {};
    }
    return qso;
}
