/*
 * Applies a confirmation report to the open log: a record is matched to a logged contact, whose
 * QSL text and, if wanted, state, county and grid are updated. The public calls check the file and
 * queue a pass, which reads it on the confirm queue. confirmWithAdifThread then takes the log's
 * busy mark, parses the records while the log is being indexed, matches them in file order and
 * saves the changed contacts before it gives up the mark. One Pass object carries the index, the
 * open files and the gathered contacts through these steps into the closing step on the main
 * thread.
 */
#include "log/exchange/AdifConfirmation.h"

#include "core/DateTimeHelpers.h"
#include "core/GridSquare.h"
#include "core/StringToolkit.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordReader.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/JobProgress.h"
#include "log/exchange/LoggedQSOIndex.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOErrorReportFile.h"
#include "log/store/QSORowMapping.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kConfirmationRuleWidth = 109;

void tellConfirmationUser(const QString &message, const QString &text, UserAlert::Style style = UserAlert::Style::Warning)
{
    UserAlert alert;
    alert.message = message;
    alert.informativeText = text;
    alert.style = style;
    alert.origin = QStringLiteral("AdifConfirmation");
    UserAlertPresenter::present(alert);
}

// False both for a file that could not be read, which has no value, and for one read without
// finding a record.
bool holdsRecords(const std::optional<AdifFileRecords> &file)
{
    return file && !file->recordsWithFields().isEmpty();
}

// Turns a column name of the log's table into its bit in the mask that writeQSOColumnsToDisk
// takes.
quint64 columnBit(const char *name)
{
    return QSORowMapping::columnBits({QString::fromLatin1(name)});
}

} // namespace

// What one pass owns: nothing of it is shared with another pass.
struct AdifConfirmation::Pass
{
    // The reading state of the first stretch of records, which is where the report's creator is
    // picked up.
    AdifReadPass readPass;
    // Empty until the filing thread has built it; the matching starts after that thread has been
    // joined.
    std::optional<LoggedQSOIndex> log;
    bool updateLocation = true;
    QString dbname;
    std::unique_ptr<QFile> confirmationsLog;
    std::unique_ptr<QFile> errorReport;
    QString errorReportPath;
    QString errorReportProblem;
    // Set at the first attempt, so a report file that cannot be created is not tried again for
    // each unmatched record.
    bool errorReportTried = false;
    QSOList toSave;
    // The columns the pass changed in any of toSave: only these are written.
    quint64 changedColumns = 0;
    // Contacts the report carried a QSL text for, whether or not that changed them; the closing
    // step selects them in the table.
    QSOList toSelect;
    // No second of the clock equals -1, so the first call makes the text.
    qint64 clockSecond = -1;
    QString clockSecondText;

    // The time of the log lines, "yyyy-MM-dd HH:mm:ss" UTC, made once a second.
    QString clockText()
    {
        // Whole seconds are compared: 1999 ms and 1000 ms are both second 1 and share one text,
        // 2000 ms makes a new one.
        const qint64 second = Clock::nowMSecsSinceEpoch() / 1000;
        if (second != clockSecond) {
            clockSecond = second;
            clockSecondText = DateTimeHelpers::adifDateSeconds(Clock::nowUtc());
        }
        return clockSecondText;
    }
};

AdifConfirmation::AdifConfirmation(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host)
    : m_dataSource(dataSource)
    , m_adifHost(adifHost)
    , m_host(host)
{
}

AdifConfirmation::~AdifConfirmation() = default;

void AdifConfirmation::onMainQueue(std::function<void()> job) const
{
    // The weak pointer expires with this object, so a job that comes up afterwards returns without
    // touching it.
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

bool AdifConfirmation::confirmAdif(const QString &path)
{
    return confirmAdif(path, {});
}

// True means that the pass was queued, not that it was applied. How it ended reaches finished
// later, on the main thread; when this returns false, finished is not called and the reason is in
// refusal, if the caller gave one.
bool AdifConfirmation::confirmAdif(const QString &path, std::function<void(bool applied)> finished, QString *refusal)
{
    const auto refuse = [refusal](const QString &reason) {
        if (refusal)
            *refusal = reason;
        return false;
    };
    if (!m_dataSource.dbAvailableWithAlert())
        return refuse(QStringLiteral("No log is open."));
    // Done before the file is looked at, so a search is cancelled even if the path then turns out
    // to be unusable.
    m_host.cancelAnySearch();
    if (!QFileInfo::exists(path)) {
        tellConfirmationUser(QStringLiteral("File does not exist"), path, UserAlert::Style::Critical);
        return refuse(QStringLiteral("%1 does not exist.").arg(path));
    }
    if (const QString refused = AdifRecordSplitter::refusedFile(path); !refused.isEmpty()) {
        debugLog(QStringLiteral("confirmAdif:refused:%1").arg(refused));
        tellConfirmationUser(QStringLiteral("Confirm with ADIF File"), refused);
        return refuse(refused);
    }
    // Through this entry a file without records is mentioned in the status line, whereas
    // confirmWithAdifFile asks for an alert.
    queuePass(path, EmptyFile::StatusText, std::move(finished));
    return true;
}

bool AdifConfirmation::confirmWithAdifFile(const QString &path)
{
    debugLog(QStringLiteral("QSODataSource:confirmWithAdif[%1]").arg(path));
    // Checked here so that the user hears of an unsuitable file at once; queuePass reads it anew
    // and reports a refusal of its own.
    if (const QString refused = AdifRecordSplitter::refusedFile(path); !refused.isEmpty()) {
        tellConfirmationUser(QStringLiteral("Confirm with ADIF File"), refused);
        return false;
    }
    queuePass(path, EmptyFile::Alert);
    return true;
}

// The file is read on the confirm queue: a large one must not hold up the
// window, and the file may still change between the look and the read.
void AdifConfirmation::queuePass(const QString &path, EmptyFile empty, std::function<void(bool applied)> finished)
{
    // Captures copies, since the caller's path and callback may be gone when the job runs.
    m_dataSource.queues().confirm->async([this, alive = std::weak_ptr<int>(m_alive), path, empty,
                                          finished = std::move(finished)] {
        if (!alive.lock())
            return;
        QString refusal;
        const std::optional<AdifFileRecords> file = AdifRecordSplitter::adifRecordsInFile(path, &refusal);
        // A file without a record is applied whole: there was nothing in it.
        bool applied = refusal.isEmpty();
        if (!holdsRecords(file)) {
            if (!refusal.isEmpty())
                tellConfirmationUser(QStringLiteral("Confirm with ADIF File"), refusal);
            else if (empty == EmptyFile::Alert)
                tellConfirmationUser(QStringLiteral("Confirm with ADIF File"), QStringLiteral("Invalid or Empty ADIF file"));
            else
                m_dataSource.showStatusText(QStringLiteral("No ADIF confirmed Log entries"));
        } else {
            // An Escape counts as not applied, although the contacts matched before it have been
            // saved.
            const Outcome outcome = confirmWithAdifThread(*file, path);
            applied = outcome.ran && !outcome.cancelled;
        }
        // After the pass's own end step, which is queued first.
        if (finished)
            onMainQueue([finished, applied] { finished(applied); });
    });
}

AdifConfirmation::Outcome AdifConfirmation::confirmWithAdifThread(const AdifFileRecords &file, const QString &path)
{
    Outcome outcome;
    // Waits a limited time for the mark. It is held from here until after the save, so the log
    // that is indexed is also the log that is written.
    const LogBusyToken token =
        m_dataSource.lockDatabaseWithin(std::chrono::milliseconds(qint64(readyTimeoutSeconds * 1000)));
    // Getting the mark does not mean that a log is open. In that case it has to be given back
    // here, or later jobs would find the log busy.
    if (!token || !m_dataSource.dataBaseOpen()) {
        if (token)
            m_dataSource.unlockDatabase(token);
        debugLog(QStringLiteral("confirmWithAdifThread:log not ready, [%1] not applied").arg(path));
        m_dataSource.showStatusText(QStringLiteral("ADIF confirmation not started: the log is not ready"));
        tellConfirmationUser(QStringLiteral("Confirm with ADIF File"),
                 QStringLiteral("The log was not ready, so nothing of %1 was applied. Please try again when the "
                                "log is open and the operation in progress is complete.")
                     .arg(path));
        return outcome;
    }
    outcome.ran = true;
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    // Counted down again at the end of the closing step on the main thread, so the pass counts as
    // running until its results are shown.
    ++m_runningPasses;

    // Shared because the closing step uses the pass after this function has returned, and the
    // function object queued for it must be copyable, which the file pointers inside are not.
    auto pass = std::make_shared<Pass>();
    pass->dbname = m_dataSource.dbname();
    pass->updateLocation = m_dataSource.updateConfirmedQSOLocationData();
    const QString folder = m_host.adifConfirmationsPath();
    QDir().mkpath(folder);
    pass->confirmationsLog = std::make_unique<QFile>(QDir(folder).filePath(confirmationsLogName()));
    // Opened for appending, so the lines of earlier passes stay. A failure is logged and the pass
    // goes on without this file.
    if (!pass->confirmationsLog->open(QIODevice::WriteOnly | QIODevice::Append)) {
        debugLog(QStringLiteral("confirmWithAdifThread: Failed to open file:[%1], Error:%2")
                     .arg(pass->confirmationsLog->fileName(), pass->confirmationsLog->errorString()));
        pass->confirmationsLog.reset();
    }
    // Switched off by busyChanged(false) in the closing step, not here.
    m_dataSource.showLogBusyIndicator(true);
    const QList<QByteArrayView> records = file.recordsWithFields();
    std::vector<std::optional<QSOObject>> parsed;
    {
        // The log is filed by call while the report is read: neither needs the other.
        const QSOList logged = m_dataSource.getFullLogArrayPointer();
        // The thread refers to pass and logged, which outlive it. It joins at the end of this
        // block, so the index is complete before the first match.
        std::jthread filing([&pass, &logged] { pass->log.emplace(logged); });
        parsed = readRecords(records, pass->readPass, outcome.cancelled);
    }
    pass->toSave.reserve(records.size());
    pass->toSelect.reserve(records.size());
    const QString logName = m_dataSource.getDBFileName();
    JobProgress progress;
    // Limits how often the log file is flushed, apart from the status line's own rhythm.
    JobProgress flushes(std::chrono::milliseconds(250));
    // An Escape during the reading leaves cancelled set, so nothing is matched and there is
    // nothing to save.
    for (qsizetype index = 0; index < records.size() && !outcome.cancelled; ++index) {
        // Asked before the record is handled but acted on after it: the record in hand is still
        // confirmed and counted.
        const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Confirming with the ADIF File"));
        QString error;
        const std::optional<QSOObject> &qso = parsed[size_t(index)];
        // A record that could not be parsed is Unusable and counts neither as processed nor as an
        // error. Of 10 records with 1 unusable, 7 matched and 2 unmatched, the status reads 7 of 9
        // with 2 errors.
        const int result = qso ? confirmAdifQSO(*qso, matchRangeMinutes, *pass, &error) : int(Unusable);
        if (result != Unusable)
            ++outcome.processed;
        if (result == NoMatch) {
            ++outcome.errors;
            // The report file comes into being with the first unmatched record, so a report that
            // matches throughout leaves none behind.
            if (!pass->errorReportTried) {
                pass->errorReportTried = true;
                writeReportHeader(*pass, path);
            }
            QSOErrorReportFile::writeLine(pass->errorReport.get(), error);
        } else if (result == Matched) {
            ++outcome.confirmed;
        }
        // A stop makes this the last round too, so the final flush and the final counts are not
        // held back by the time limits.
        const bool last = stop || index + 1 == records.size();
        if (pass->confirmationsLog && flushes.due(last))
            pass->confirmationsLog->flush();
        if (progress.due(last))
            m_dataSource.showStatusText(QStringLiteral("%1 of %2 Records were Confirmed in %3. %4 errors")
                                            .arg(outcome.confirmed)
                                            .arg(outcome.processed)
                                            .arg(logName)
                                            .arg(outcome.errors));
        if (stop) {
            outcome.cancelled = true;
            break;
        }
    }
    debugLog(QStringLiteral("confirmWithAdifThread:%1 of %2 Records were Confirmed in %3. %4 errors")
                 .arg(outcome.confirmed)
                 .arg(outcome.processed)
                 .arg(logName)
                 .arg(outcome.errors));
    // Saved while the mark is held: no other job can change these contacts
    // between the pass and its save.
    outcome.saved = saveConfirmed(pass->toSave, pass->changedColumns, token);
    // Empty when no report was made, so the caller can tell by the path.
    outcome.errorReportPath = pass->errorReport ? pass->errorReportPath : QString();
    // Given up before the closing step is queued, as that step works on the main thread without
    // the mark.
    m_dataSource.unlockDatabase(token);
    finishOnMainQueue(pass, outcome);
    return outcome;
}

void AdifConfirmation::writeReportHeader(Pass &pass, const QString &path)
{
    const QString base = QDir(m_host.adifConfirmationsPath()).filePath(errorReportBaseName());
    QString chosen;
    // Null when no file could be made. The reason is kept in the pass, because the user is told
    // once at the end and not in the middle of the matching.
    pass.errorReport = QSOErrorReportFile::create(base, &chosen);
    if (!pass.errorReport) {
        pass.errorReportProblem = QSOErrorReportFile::cannotCreateText(base, chosen);
        debugLog(QStringLiteral("confirmWithAdifThread:no error report: %1").arg(pass.errorReportProblem));
        return;
    }
    pass.errorReportPath = chosen;
    QSOErrorReportFile::writeHeader(pass.errorReport.get(), kConfirmationRuleWidth,
                                    QStringLiteral("Vellumar ADIF Confirmation Errors"), pass.dbname, path, chosen,
                                    QStringLiteral("%1, time span: %2 hours")
                                        .arg(QSOErrorReportFile::dateDescription(Clock::nowUtc()))
                                        .arg(QString::number(matchRangeMinutes / 60.0, 'g', 6)));
}

// The records read before the matching, by a few threads at once for a large
// report, each over its own stretch with its own reading state. What the
// text says of itself (its creator) is in its first record, read into pass.
// Escape, or the program's end, stops every reader after the record in hand.
std::vector<std::optional<QSOObject>> AdifConfirmation::readRecords(const QList<QByteArrayView> &records,
                                                                    AdifReadPass &pass, bool &cancelled)
{
    std::atomic_bool stopped{false};
    const qsizetype count = records.size();
    // Sized in advance with one slot per record. The readers fill separate slots without a lock,
    // and a record's place in the report is kept; a slot left empty marks a record that gave no
    // contact.
    std::vector<std::optional<QSOObject>> parsed(static_cast<size_t>(count));
    // A small report is read on the calling thread alone. The clamp keeps the number of readers at
    // one or more, as it divides the stretches below.
    const int readers = count < parallelReadFrom ? 1 : std::clamp(QThread::idealThreadCount(), 1, maxReaders);
    const auto readStretch = [&](int part, AdifReadPass &readPass) {
        const AdifRecordReader reader(&m_adifHost);
        // Neighbouring stretches meet without gap or overlap, because the end of one is computed
        // like the start of the next. 10 records and 4 readers give 0-1, 2-4, 5-6 and 7-9.
        for (qsizetype index = count * part / readers;
             index < count * (part + 1) / readers && !stopped.load(std::memory_order_relaxed); ++index) {
            // The flag is shared, so an Escape seen by one reader ends the others at their next
            // turn. The record in hand is still read.
            if (m_host.checkForCancelAlert(QStringLiteral("Stopped Confirming with the ADIF File")))
                stopped = true;
            const QByteArrayView record = records.at(index);
            if (record.trimmed().isEmpty()) {
                debugLog(QStringLiteral("confirmAdifQSO:zero length QSO"));
                continue;
            }
            QSOObject qso;
            if (reader.importAdifRecord(record, &qso, false, readPass))
                parsed[size_t(index)] = std::move(qso);
        }
    };
    // Held by pointer, so the references given to the threads stay valid while the list grows.
    std::vector<std::unique_ptr<AdifReadPass>> passes;
    std::vector<std::thread> helpers;
    for (int part = 1; part < readers; ++part) {
        passes.push_back(std::make_unique<AdifReadPass>());
        helpers.emplace_back(readStretch, part, std::ref(*passes.back()));
    }
    // The calling thread takes the first stretch itself, with the pass's own reading state, so the
    // creator named there is at hand when confirmAdifQSO asks for it.
    readStretch(0, pass);
    // The helpers refer to locals of this function and must have ended before it returns.
    for (std::thread &helper : helpers)
        helper.join();
    cancelled = stopped.load();
    return parsed;
}

// Saved in one transaction, only the columns the pass changed, with a line
// of progress every saveProgressStep records.
int AdifConfirmation::saveConfirmed(QSOList &toSave, quint64 columns, const LogBusyToken &token)
{
    // The progress function is handed over when there is more than one step to report; with a
    // total equal to saveProgressStep an empty one goes instead.
    const qsizetype total = toSave.size();
    const QSODataSource::SaveProgress progress = [this](int saved, qsizetype all) {
        m_dataSource.showStatusText(QStringLiteral("Saving confirmed QSOs %1/%2").arg(saved).arg(all));
    };
    const int saved = m_dataSource.writeQSOColumnsToDisk(toSave, columns, QStringLiteral("confirmWithAdif"), token,
                                                         saveProgressStep,
                                                         total > saveProgressStep ? progress : QSODataSource::SaveProgress());
    toSave.clear();
    return saved;
}

// Looks up one record in the index and carries its news over to the logged contact. Returns
// NoMatch with the text for the report in error, or Matched, which says that a contact was found
// and not that it changed. Changed contacts are gathered in pass.toSave and written together
// later.
int AdifConfirmation::confirmAdifQSO(const QSOObject &qso, double minutes, Pass &pass, QString *error)
{
    // Looked up once and kept, as this runs for each record of a report.
    static const quint64 qslReceivedColumn = columnBit("qsl_received");
    static const quint64 stateColumn = columnBit("state");
    static const quint64 countyColumn = columnBit("county");
    static const quint64 gridColumns = columnBit("grid") | columnBit("latitude") | columnBit("longitude");
    const QDateTime start = qso.qso_start().toUTC();
    // A start in the minute 12:00 UTC is treated as a date without a time, so the range for such
    // records replaces the usual one. 12:00:30 falls under this, 12:01:00 does not.
    if (start.isValid() && start.time().hour() == 12 && start.time().minute() == 0)
        minutes = noTimeMatchRangeMinutes;
    const QString now = pass.clockText();
    // Padded so that the columns line up from line to line in the log and the report.
    const QString call = StringToolkit::padTo(qso.call(), 10);
    const QString band = StringToolkit::padTo(qso.band_tx(), 4);
    const QString mode = StringToolkit::padTo(qso.mode(), 6);
    const QString at = QSOErrorReportFile::minuteText(start);

    const QSORecord logged = pass.log->findExactQSO(qso, minutes);
    if (!logged) {
        const QString failure =
            QStringLiteral("Failed to Confirm QSO with: %1 on band: %2 in mode: %3 at: %4").arg(call, band, mode, at);
        QSOErrorReportFile::writeLine(pass.confirmationsLog.get(), QStringLiteral("%1 confirmAdifQSO: %2 %3").arg(now, failure, pass.dbname));
        if (error)
            *error = failure;
        debugLog(QStringLiteral("confirmAdifQSO:No Match found in Log for QSO with: %1 on band: %2 in mode: %3 at: %4")
                     .arg(call, band, mode, at));
        return NoMatch;
    }

    const QString creator = pass.readPass.adifCreator();
    // The creator is put in front so that confirmations from several sources can stand side by
    // side in one field: creator "X" and received "Y" make "X:Y". Without a received text the sent
    // one is used.
    QString qslText = creator.isEmpty() ? QString() : creator + QLatin1Char(':');
    const QString &received = qso.textView(QSOObject::TextField::qsl_received);
    qslText += !received.isEmpty() ? received : qso.textView(QSOObject::TextField::qsl_sent);
    const QString &state = qso.textView(QSOObject::TextField::state);
    const QString &county = qso.textView(QSOObject::TextField::county);
    const QString &grid = qso.textView(QSOObject::TextField::grid);

    QString changes;
    bool changed = false;
    {
        // The contact is shared with the rest of the program, so it is read and changed under the
        // array's lock. The wait has a deadline; if it passes, the contact stays as it is and the
        // pass goes on.
        NamedLockGuard lock(m_dataSource.qso_array_lock(), "confirmAdifQSO", m_dataSource.lockDeadline());
        if (!lock) {
            debugLog(QStringLiteral("confirmAdifQSO:timed out waiting for _qso_array_lock, %1 left unchanged").arg(call));
        } else {
            if (!qslText.isEmpty()) {
                const QString logReceived = logged->qsl_received();
                QString merged = logReceived;
                // An empty or "N" entry is replaced and other text is added to. With "X:Y"
                // reported, "N" becomes "X:Y", while a field that already contains "X:Y" stays, so
                // applying the same report twice does not lengthen it.
                if (logReceived.isEmpty() || logReceived == QLatin1String("N") || logReceived == QLatin1String("n"))
                    merged = qslText;
                else if (!logReceived.contains(qslText))
                    merged = StringToolkit::addWithOptionalComma(logReceived, qslText);
                if (merged != logReceived) {
                    logged->setQsl_received(merged);
                    pass.changedColumns |= qslReceivedColumn;
                    changed = true;
                }
            }
            const bool carriesLocation = !state.isEmpty() || !county.isEmpty() || !grid.isEmpty();
            if (pass.updateLocation && carriesLocation) {
                bool located = false;
                // Differences of case alone do not count: "ma" against a logged "MA" changes
                // nothing and causes no write. An empty value in the report does not erase the
                // logged one.
                if (!state.isEmpty()
                    && state.compare(logged->textView(QSOObject::TextField::state), Qt::CaseInsensitive) != 0) {
                    changes += QStringLiteral("state changed from %1 to %2, ").arg(logged->state(), state);
                    logged->setState(state);
                    pass.changedColumns |= stateColumn;
                    located = true;
                }
                if (!county.isEmpty()
                    && county.compare(logged->textView(QSOObject::TextField::county), Qt::CaseInsensitive) != 0) {
                    changes += QStringLiteral("county changed from %1 to %2, ").arg(logged->county(), county);
                    logged->setCounty(county);
                    pass.changedColumns |= countyColumn;
                    located = true;
                }
                if (!grid.isEmpty()
                    && grid.compare(logged->textView(QSOObject::TextField::grid), Qt::CaseInsensitive) != 0
                    && !GridSquare::zeroGrid(grid)) {
                    changes += QStringLiteral("grid changed from %1 to %2, ").arg(logged->grid(), grid);
                    logged->setGrid(grid);
                    // Latitude and longitude are marked with the grid, since they are set from it
                    // below and must be saved with it.
                    pass.changedColumns |= gridColumns;
                    double latitude = 0;
                    double longitude = 0;
                    // Upper case serves the conversion; the grid is stored as reported. When the
                    // conversion fails or gives a zero coordinate, the contact keeps the position
                    // it had.
                    if (Grid2LatLon(grid.toUpper(), &longitude, &latitude) && latitude != 0 && longitude != 0) {
                        logged->setLatitude(latitude);
                        logged->setLongitude(longitude);
                    }
                    located = true;
                }
                if (located) {
                    debugLog(QStringLiteral("confirmAdifQSO:%1 update logged QSO with QSL location detail: %2")
                                 .arg(StringToolkit::padTo(logged->call(), 8), changes));
                    changed = true;
                }
            }
        }
    }
    // Contacts that gained nothing new are left out of the save.
    if (changed)
        pass.toSave.append(logged);
    if (!qslText.isEmpty())
        pass.toSelect.append(logged);
    if (pass.confirmationsLog) {
        // Put together by appending: fifty thousand lines of a report cost
        // two formatting passes each otherwise.
        QString line;
        // The 80 covers the fixed words and blanks between the parts, which saves the line from
        // growing step by step.
        line.reserve(now.size() + call.size() + band.size() + mode.size() + at.size() + changes.size() + qslText.size()
                     + pass.dbname.size() + 80);
        line += now;
        line += QLatin1String(" confirmAdifQSO: Confirmed QSO with: ");
        line += call;
        line += QLatin1String(" on band: ");
        line += band;
        line += QLatin1String(" in mode: ");
        line += mode;
        line += QLatin1String(" at: ");
        line += at;
        line += QLatin1Char(' ');
        line += changes;
        line += QLatin1Char(' ');
        line += qslText;
        line += QLatin1Char(' ');
        line += pass.dbname;
        QSOErrorReportFile::writeLine(pass.confirmationsLog.get(), line);
    }
    return Matched;
}

// The closing step touches the window and emits signals, so it goes to the main thread. The
// captured pointer keeps the pass alive until then; if this object is gone first, the step is
// skipped and the files close with the pass.
void AdifConfirmation::finishOnMainQueue(std::shared_ptr<Pass> pass, const Outcome &outcome)
{
    onMainQueue([this, pass, outcome] {
        m_dataSource.safeSort(false);
        emit m_dataSource.statusChanged(
            QStringLiteral("Confirmed %1 Records, %2 errors from ADIF Confirmation File DB: %3, DB Size: %4 Records.")
                .arg(outcome.confirmed)
                .arg(outcome.errors)
                .arg(m_dataSource.getDBFileName())
                .arg(m_dataSource.getFullLogArrayCount()));
        m_host.playDingSound();
        emit m_dataSource.recordsChanged();
        if (!pass->toSelect.isEmpty())
            m_host.selectQSOsInTable(pass->toSelect, true);
        emit m_dataSource.busyChanged(false);
        m_dataSource.databaseChanged(QStringLiteral("confirmWithAdif"));
        if (pass->errorReport) {
            const QString rule(kConfirmationRuleWidth, QLatin1Char('-'));
            // The summary closes the report and is written here, once the counts are final.
            QSOErrorReportFile::writeLine(pass->errorReport.get(), rule);
            QSOErrorReportFile::writeLine(pass->errorReport.get(), QStringLiteral("%1 QSOs correctly confirmed out of %2 in confirmation file")
                                                   .arg(outcome.confirmed)
                                                   .arg(outcome.processed));
            QSOErrorReportFile::writeLine(pass->errorReport.get(), rule);
            // Closed before the viewer is started, so that the buffered lines are in the file it
            // opens.
            pass->errorReport->close();
            // Reached when there were unmatched records but no file to list them in; the alert
            // gives their number instead.
            m_host.openFileWithViewer(pass->errorReportPath);
        } else if (outcome.errors > 0 && !pass->errorReportProblem.isEmpty()) {
            tellConfirmationUser(QStringLiteral("Confirm with ADIF File"),
                     QStringLiteral("%1 records had no match in the log, but no error report could be written: %2")
                         .arg(outcome.errors)
                         .arg(pass->errorReportProblem));
        }
        if (pass->confirmationsLog)
            pass->confirmationsLog->close();
        // The counterpart of the count taken in confirmWithAdifThread.
        --m_runningPasses;
    });
}
