/*
 * Matches the lines of an IOTA confirmation file with the log and marks the contacts found as
 * confirmed. confirmWithIotaFile checks the file and queues confirmWithIotaThread, which locks the
 * database, takes a snapshot of the log, handles line after line, saves the changed entries in one
 * write and, if asked, adds entries for the lines without a match. Each way out of that pass goes
 * through finishOnMainQueue, which announces the result and closes the files. What a pass collects
 * lives in a Pass object shared by the worker and that closing job.
 */
#include "log/exchange/IotaConfirmation.h"

#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "core/TextLines.h"
#include "core/UserAlert.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/ExchangeTextFile.h"
#include "log/exchange/JobProgress.h"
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

#include <cstdlib>

namespace {

// Used for the header of the error report and for the rules around its closing line, so that both
// have the same width.
constexpr int kIotaRuleWidth = 89;

void tellIotaUser(const QString &text)
{
    UserAlertPresenter::presentWarning(QStringLiteral("Confirm with IOTA File"), text,
                                       QStringLiteral("IotaConfirmation"));
}

} // namespace

// What one pass owns: nothing of it is shared with another pass or with
// the next validation.
struct IotaConfirmation::Pass
{
    // Empty until the database lock is held, because only then is the log read.
    std::optional<LogSnapshot> log;
    QString dbname;
    // Null when the file could not be opened; the pass goes on without it.
    std::unique_ptr<QFile> confirmationsLog;
    std::unique_ptr<QFile> errorReport;
    QString errorReportPath;
    // Why no report could be created, kept for the message at the end of the pass.
    QString errorReportProblem;
    // Set at the first line without a match, whether or not the report could be created, so a
    // failure is not repeated for each further line.
    bool errorReportTried = false;
    // Entries whose confirmation text changed, each once, for the single write after the loop.
    QSOList toSave;
    // New entries built from lines without a match; stays empty unless the caller wants them
    // added.
    QSOList missing;
};

// Groups the entries by upper-case call, so that a line is compared only with the contacts of its
// own station. Entries without a call or a valid start could never match and are left out. The
// start is kept as milliseconds, which makes each comparison a subtraction.
IotaConfirmation::LogSnapshot::LogSnapshot(const QSOList &log)
{
    for (const QSORecord &qso : log) {
        if (!qso || qso->call().isEmpty())
            continue;
        const QDateTime start = qso->qso_start();
        if (!start.isValid())
            continue;
        m_byCall[qso->call().toUpper()].push_back({qso, start.toMSecsSinceEpoch()});
    }
}

// Finds the entry of the same call whose start is nearest to the time of the line, or null.
// Entries more than matchRangeSeconds away do not count. For a line at 12:00 with entries at 11:58
// and 12:01, the distances are 120 and 60 seconds, and the second entry wins if the range admits
// it.
QSORecord IotaConfirmation::LogSnapshot::findExactIotaQSOInLog(const iota_qso &line) const
{
    if (line.callsign.isEmpty() || !line.dateAndTime.isValid())
        return nullptr;
    const auto entries = m_byCall.constFind(line.callsign.toUpper());
    if (entries == m_byCall.constEnd())
        return nullptr;
    const qint64 wanted = line.dateAndTime.toMSecsSinceEpoch();
    // An upper bound besides the match range: only a distance below one hour can win. As the
    // comparison is strict, the first of two equally near entries is kept.
    qint64 best = 3600 * 1000;
    QSORecord found;
    for (const Entry &entry : *entries) {
        const qint64 distance = std::llabs(wanted - entry.startMSecs);
        if (distance <= matchRangeSeconds * 1000 && distance < best) {
            best = distance;
            found = entry.qso;
        }
    }
    return found;
}

IotaConfirmation::IotaConfirmation(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host,
                                   Services services)
    : m_dataSource(dataSource)
    , m_adifHost(adifHost)
    , m_host(host)
    , m_services(std::move(services))
{
}

IotaConfirmation::~IotaConfirmation() = default;

// The job holds a weak reference to m_alive and checks it when its turn comes, so a job still
// waiting when the object goes away is dropped instead of running on a dead object.
void IotaConfirmation::onMainQueue(std::function<void()> job) const
{
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

// Leaves the lines in m_iota_lines, where confirmWithIotaFile picks them up. The list is cleared
// first, so a file that cannot be read or is too large never passes on the lines of an earlier
// one.
bool IotaConfirmation::validIotaFile(const QString &path)
{
    m_iota_lines.clear();
    QFile file(path);
    // The size is asked before opening, which QFile allows for a named file, so an oversized file
    // is never read. A missing file has size 0 and then fails to open.
    if (file.size() <= ExchangeTextFile::maxFileBytes && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // A file that is not ASCII reads as empty.
        const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return quint8(c) < 0x80; });
        if (ascii && !bytes.isEmpty())
            m_iota_lines = decodeLineEndings(QString::fromLatin1(bytes), 0);
    }
    // The line end of the last line starts no line of its own: a header
    // alone is an empty list.
    while (!m_iota_lines.isEmpty() && m_iota_lines.constLast().isEmpty())
        m_iota_lines.removeLast();
    const QString header = m_iota_lines.isEmpty() ? QString() : m_iota_lines.constFirst();
    // At least two lines are needed, the header and one contact, and the header must show both
    // column titles.
    const bool good = m_iota_lines.size() >= 2 && !header.isEmpty() && header.contains(QStringLiteral("Ref. No."))
                      && header.contains(QStringLiteral("Callsign"));
    debugLog(QStringLiteral("validIotaFile:size:[%1] good_file:[%2] header:[%3]")
                 .arg(m_iota_lines.size())
                 .arg(good ? 1 : 0)
                 .arg(header));
    return good;
}

// True means that the pass was queued, not that anything was confirmed; the result comes later
// through the status signal and the report.
bool IotaConfirmation::confirmWithIotaFile(const QString &path, bool logMissingQSOs)
{
    debugLog(QStringLiteral("QSODataSource:confirmWithIota[%1] iota_log_missing:[%2]").arg(path).arg(logMissingQSOs ? 1 : 0));
    if (!validIotaFile(path)) {
        tellIotaUser(QStringLiteral("Invalid or Empty myqsos.csv file: %1").arg(path));
        return false;
    }
    // The lines are copied into the job, so that another validation, which clears m_iota_lines,
    // cannot take them away from a pass that is waiting or running.
    m_dataSource.queues().confirm->async(
        [this, alive = std::weak_ptr<int>(m_alive), lines = m_iota_lines, path, logMissingQSOs] {
            if (alive.lock())
                confirmWithIotaThread(lines, path, logMissingQSOs);
        });
    return true;
}

IotaConfirmation::Outcome IotaConfirmation::confirmWithIotaThread(const QStringList &lines, const QString &path,
                                                                  bool logMissingQSOs)
{
    Outcome outcome;
    auto pass = std::make_shared<Pass>();
    const QString folder = m_host.adifConfirmationsPath();
    QDir().mkpath(folder);
    // Opened for appending below, so the notes of earlier passes are kept.
    pass->confirmationsLog = std::make_unique<QFile>(QDir(folder).filePath(confirmationsLogName()));
    if (!pass->confirmationsLog->open(QIODevice::WriteOnly | QIODevice::Append)) {
        debugLog(QStringLiteral("confirmWithIotaThread: Failed to open file, Error:%1 path:%2")
                     .arg(pass->confirmationsLog->errorString(), pass->confirmationsLog->fileName()));
        pass->confirmationsLog.reset();
    }
    if (lines.isEmpty()) {
        finishOnMainQueue(pass, outcome, logMissingQSOs);
        return outcome;
    }
    const LogBusyToken token =
        m_dataSource.lockDatabaseWithin(std::chrono::milliseconds(qint64(readyTimeoutSeconds * 1000)));
    // The lock can be obtained while no database is open. The token must then be given back before
    // leaving, or the log would stay locked.
    if (!token || !m_dataSource.dataBaseOpen()) {
        if (token)
            m_dataSource.unlockDatabase(token);
        debugLog(QStringLiteral("confirmWithIotaThread:log not ready, [%1] not applied").arg(path));
        tellIotaUser(QStringLiteral("The log was not ready, so nothing of %1 was applied. Please try again when the "
                                    "log is open and the operation in progress is complete.")
                         .arg(path));
        finishOnMainQueue(pass, outcome, logMissingQSOs);
        return outcome;
    }
    // From here on the outcome counts as a real run; the two exits above leave this false.
    outcome.ran = true;
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    pass->dbname = m_dataSource.dbname();
    // Taken under the database lock and only once. Entries added at the end of this pass are not
    // in it and cannot be matched by its lines.
    pass->log.emplace(m_dataSource.getFullLogArrayPointer());
    const QString logName = m_dataSource.getDBFileName();
    JobProgress progress;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // The answer is acted on only at the end of the loop body: the current line is still
        // handled and the status text shows the final counts before the loop ends.
        const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Confirming with the IOTA File"));
        const QString &text = lines.at(index);
        const QStringList fields = iota_qso::iotaFields(text);
        if (!iota_qso::completeFieldCount(fields.size())) {
            debugLog(QStringLiteral("confirmWithIotaThread:incomplete line:[%1] [%2]").arg(fields.size()).arg(text));
        } else {
            const iota_qso line = iota_qso::fromFields(fields);
            QString error_string;
            const int result = confirmIotaQSO(line, *pass, &error_string);
            // Unusable lines, such as one without a valid date, are counted nowhere. After the
            // loop processed is thus the sum of confirmed and errors: 10 usable lines with 7
            // matches give 3 errors.
            if (result != Unusable)
                ++outcome.processed;
            if (result == Matched) {
                ++outcome.confirmed;
            } else if (result == NoMatch) {
                ++outcome.errors;
                // The report is created at the first line without a match, so a file that matches
                // completely leaves no empty report behind.
                if (!pass->errorReportTried) {
                    pass->errorReportTried = true;
                    writeReportHeader(*pass, path);
                }
                QSOErrorReportFile::writeLine(pass->errorReport.get(), error_string);
                if (logMissingQSOs)
                    pass->missing.append(qsoFromIotaLine(line));
            }
        }
        // The last line and a stop force an update, whatever the pace of the progress display, so
        // the text never ends on an outdated count.
        if (progress.due(stop || index + 1 == lines.size()))
            m_dataSource.showStatusText(QStringLiteral("%1 of %2 IOTA lines were Confirmed in %3. %4 errors")
                                            .arg(outcome.confirmed)
                                            .arg(outcome.processed)
                                            .arg(logName)
                                            .arg(outcome.errors));
        if (stop) {
            outcome.cancelled = true;
            break;
        }
    }
    // Only this column is written, so the save leaves the other columns of the changed entries
    // alone.
    static const quint64 qslReceivedColumn = QSORowMapping::columnBits({QStringLiteral("qsl_received")});
    const qsizetype toSave = pass->toSave.size();
    // Runs after a stop as well: what was confirmed up to then is kept. The token shows that this
    // pass already holds the database lock.
    const int saved = m_dataSource.writeQSOColumnsToDisk(pass->toSave, qslReceivedColumn,
                                                         QStringLiteral("confirmIotaQSO"), token);
    if (saved != toSave)
        debugLog(QStringLiteral("confirmIotaQSO:updateDatabase error"));
    if (logMissingQSOs) {
        // Still under the same lock, and before the outcome is handed on, because it changes the
        // added and errors counts.
        addMissingQSOs(*pass, outcome, token);
        m_dataSource.indexingSetsDone();
    }
    outcome.errorReportPath = pass->errorReport ? pass->errorReportPath : QString();
    m_dataSource.unlockDatabase(token);
    finishOnMainQueue(pass, outcome, logMissingQSOs);
    return outcome;
}

// Handles one line and tells whether it was unusable, had no match or was matched. The text in
// error_string is set only for NoMatch, where the caller puts it into the error report. A match
// changes the entry in memory and notes it in toSave; nothing reaches the database here.
int IotaConfirmation::confirmIotaQSO(const iota_qso &line, Pass &pass, QString *error_string)
{
    if (line.callsign.isEmpty() || !line.dateAndTime.isValid() || line.confirm.isEmpty()) {
        debugLog(QStringLiteral("confirmIotaQSO:zero length call sign, dateAndTime or confirmationString"));
        return Unusable;
    }
    const QString now = DateTimeHelpers::adifDateSeconds(Clock::nowUtc());
    const QString call = StringToolkit::padTo(line.callsign, 10);
    const QString at = QSOErrorReportFile::minuteText(line.dateAndTime);
    const QSORecord logged = pass.log->findExactIotaQSOInLog(line);
    if (!logged) {
        const QString failure = QStringLiteral("Failed to Confirm QSO with: %1 at: %2 %3").arg(call, at, line.confirm);
        QSOErrorReportFile::writeLine(pass.confirmationsLog.get(), QStringLiteral("%1 confirmIotaQSO: %2").arg(now, failure));
        if (error_string)
            *error_string = failure;
        debugLog(QStringLiteral("confirmIotaQSO:No Match found in Log for QSO with: %1 at: %2 %3")
                     .arg(call, at, line.confirm));
        return NoMatch;
    }
    {
        // Reading the old text and setting the merged one must happen under one lock, or a change
        // made in between would be overwritten.
        NamedLockGuard lock(m_dataSource.qso_array_lock(), "confirmIotaQSO", m_dataSource.lockDeadline());
        if (!lock) {
            debugLog(QStringLiteral("confirmIotaQSO:timed out waiting for _qso_array_lock, %1 left unchanged").arg(call));
        } else {
            const QString received = logged->qsl_received();
            QString merged = received;
            // An empty text or "N" is replaced by the confirmation, another text gets it appended,
            // and a text that already contains it stays as it is. Confirming with the same file
            // twice therefore changes and saves nothing the second time.
            if (received.isEmpty() || received == QStringLiteral("N") || received == QStringLiteral("n"))
                merged = line.confirm;
            else if (!received.contains(line.confirm))
                merged = StringToolkit::addWithOptionalComma(received, line.confirm);
            if (merged != received) {
                logged->setQsl_received(merged);
                // Two lines can match the same entry; it is still saved only once.
                if (!pass.toSave.contains(logged))
                    pass.toSave.append(logged);
            }
        }
    }
    QSOErrorReportFile::writeLine(pass.confirmationsLog.get(),
                  QStringLiteral("%1 confirmIotaQSO: %2")
                      .arg(now, QStringLiteral("Confirmed QSO with: %1 %2 %3").arg(call, at, line.confirm)));
    return Matched;
}

// Builds an entry from what the line offers, completed with the station's own grid and call and
// the entity of the call. The services are optional functions, so each is tested before use;
// calling an empty one would throw.
QSORecord IotaConfirmation::qsoFromIotaLine(const iota_qso &line) const
{
    QSOObject qso;
    qso.setQso_start(line.dateAndTime);
    qso.setCall(CallSign::cleanUpCall(line.callsign));
    if (!line.mode.isEmpty())
        qso.setMode(line.mode);
    // The text is tested, not the number, so a line without a frequency leaves frequency and band
    // unset. The file gives one frequency, which serves for both directions.
    if (!line.mhzStr.isEmpty()) {
        qso.setRx_frequency(line.mhz);
        qso.setTx_frequency(line.mhz);
        const QString band = m_adifHost.frequencyToBand(line.mhz);
        qso.setBand_rx(band);
        qso.setBand_tx(band);
    }
    if (m_services.stationGridSquare)
        qso.setMy_grid(m_services.stationGridSquare());
    if (m_services.stationCallSign)
        qso.setMy_call(m_services.stationCallSign());
    qso.setIota(line.refno);
    qso.setQsl_received(line.confirm);
    // Looked up with the cleaned call set above, not with the raw text of the line. Without an
    // entity, country and number keep their initial values.
    if (const DxccPtr entity = m_services.entityOfCall ? m_services.entityOfCall(qso.call()) : nullptr) {
        qso.setDxcc_country(entity->dxccEntity);
        qso.setDxcc_id(entity->dxcc_numeric);
    }
    return makeQSORecord(std::move(qso));
}

void IotaConfirmation::addMissingQSOs(Pass &pass, Outcome &outcome, const LogBusyToken &token)
{
    const QString now = DateTimeHelpers::adifDateSeconds(Clock::nowUtc());
    for (const QSORecord &qso : std::as_const(pass.missing)) {
        // The texts for both reports are made before the entry is handed to the log, so they show
        // the call and time that came from the line.
        const QString reportCall = qso->call();
        const QString reportTime = QSOErrorReportFile::dateDescription(qso->qso_start());
        const QString call = StringToolkit::padTo(qso->call(), 10);
        const QString at = QSOErrorReportFile::minuteText(qso->qso_start());
        if (m_dataSource.addRecord(qso, false, token)) {
            ++outcome.added;
            // A line whose contact was added no longer counts as an error: 3 errors with 2
            // additions end as 1 error and 2 added, while processed stays the same.
            --outcome.errors;
            QSOErrorReportFile::writeLine(pass.errorReport.get(), QStringLiteral("Added QSO with %1 on %2 to log").arg(reportCall, reportTime));
            QSOErrorReportFile::writeLine(pass.confirmationsLog.get(),
                          QStringLiteral("%1 confirmIotaQSO: Added QSO with: %2 at: %3 to log").arg(now, call, at));
        } else {
            QSOErrorReportFile::writeLine(pass.errorReport.get(),
                          QStringLiteral("Failed to add QSO with %1 on %2 to log").arg(reportCall, reportTime));
            QSOErrorReportFile::writeLine(pass.confirmationsLog.get(),
                          QStringLiteral("%1 confirmIotaQSO: Failed to add QSO with: %2 at: %3 to log").arg(now, call, at));
        }
    }
}

void IotaConfirmation::writeReportHeader(Pass &pass, const QString &path)
{
    const QString base = QDir(m_host.adifConfirmationsPath()).filePath(errorReportBaseName());
    QString chosen;
    // The file name finally used comes back in chosen; it, and not the base name, is what the
    // header shows and the viewer opens later.
    pass.errorReport = QSOErrorReportFile::create(base, &chosen);
    if (!pass.errorReport) {
        pass.errorReportProblem = QSOErrorReportFile::cannotCreateText(base, chosen);
        debugLog(QStringLiteral("confirmWithIotaThread:no error report: %1").arg(pass.errorReportProblem));
        return;
    }
    pass.errorReportPath = chosen;
    QSOErrorReportFile::writeHeader(pass.errorReport.get(), kIotaRuleWidth,
                                    QStringLiteral("Vellumar IOTA Confirmation Errors"), pass.dbname, path, chosen,
                                    QSOErrorReportFile::dateDescription(Clock::nowUtc()));
}

// Runs at the end of each pass, including one that found the log not ready, so busyChanged(false)
// is sent then too, with counts of zero. The job holds the shared Pass, which keeps the files open
// after the worker has returned.
void IotaConfirmation::finishOnMainQueue(std::shared_ptr<Pass> pass, const Outcome &outcome, bool logMissingQSOs)
{
    onMainQueue([this, pass, outcome, logMissingQSOs] {
        m_dataSource.safeSort(false);
        emit m_dataSource.statusChanged(
            QStringLiteral("Confirmed %1 Records, %2 added, %3 errors from IOTA Confirmation File DB: %4, DB Size: %5 "
                           "Records.")
                .arg(outcome.confirmed)
                .arg(outcome.added)
                .arg(outcome.errors)
                .arg(m_dataSource.getDBFileName())
                .arg(m_dataSource.getFullLogArrayCount()));
        m_host.playDingSound();
        emit m_dataSource.recordsChanged();
        emit m_dataSource.busyChanged(false);
        m_dataSource.databaseChanged(QStringLiteral("confirmWithIotaThread"));
        // Present only if some line had no match. The closing line needs the final counts, which
        // is why it is written here and not in the loop.
        if (pass->errorReport) {
            const QString rule(kIotaRuleWidth, QLatin1Char('-'));
            QFile *report = pass->errorReport.get();
            QSOErrorReportFile::writeLine(report, rule);
            QSOErrorReportFile::writeLine(report, logMissingQSOs
                                      ? QStringLiteral("%1 QSOs confirmed, %2 QSOs added to log, out of %3 in "
                                                       "confirmation file")
                                            .arg(outcome.confirmed)
                                            .arg(outcome.added)
                                            .arg(outcome.processed)
                                      : QStringLiteral("%1 QSOs correctly confirmed out of %2 in confirmation file")
                                            .arg(outcome.confirmed)
                                            .arg(outcome.processed));
            QSOErrorReportFile::writeLine(report, rule);
            // Closed before the viewer opens it, so that the buffered lines are in the file by
            // then.
            report->close();
            m_host.openFileWithViewer(pass->errorReportPath);
        } else if (outcome.errors > 0 && !pass->errorReportProblem.isEmpty()) {
            // Reached only while errors remain after the additions; if each line without a match
            // became a new entry, there is nothing left to report.
            tellIotaUser(QStringLiteral("%1 lines had no match in the log, but no error report could be written: %2")
                             .arg(outcome.errors)
                             .arg(pass->errorReportProblem));
        }
        if (pass->confirmationsLog) {
            pass->confirmationsLog->flush();
            pass->confirmationsLog->close();
        }
    });
}
