/*
 * Runs the export and import of line-based log files for any LineLogFormat: the format supplies
 * texts, bytes and verdicts on lines, while the file handling, queues, Escape and messages are
 * here. exportFile opens the target at once and queues runExport; importFile queues runImport,
 * which opens its file itself. Both runs take the log's busy mark, forget an earlier Escape, do
 * their work, give the mark back and then post a finish job to the main queue, which reports the
 * result and ends the busy display. Queued jobs first check m_alive, so they do nothing once this
 * object is gone.
 */
#include "log/exchange/LineFileJob.h"

#include "core/StringToolkit.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifExport.h"
#include "log/exchange/AdifImport.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/ExchangeTextFile.h"
#include "log/exchange/JobProgress.h"
#include "log/exchange/LineLogFormat.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// How long an export or import waits for the log's busy mark before it gives up and tells the
// user.
constexpr auto kLineJobReadyTimeout = std::chrono::seconds(5);

void tellLineJobUser(const QString &message, const QString &text)
{
    UserAlertPresenter::presentWarning(message, text, QStringLiteral("LineFileJob"));
}

// The flush is checked on its own: a file written in place reports a failed
// last flush nowhere else.
bool finishWriting(QFileDevice &file)
{
    if (!file.flush())
        return false;
    // commit puts the new file in the place of the old one, and fails if an earlier write to it
    // failed.
    if (auto *saveFile = qobject_cast<QSaveFile *>(&file))
        return saveFile->commit();
    // The error is read after the close, so that a close that fails counts as a failed export too.
    file.close();
    return file.error() == QFileDevice::NoError;
}

// A new file is dropped and the old one kept; a device is just closed.
void abandonWriting(QFileDevice &file)
{
    if (auto *saveFile = qobject_cast<QSaveFile *>(&file))
        saveFile->cancelWriting();
    file.close();
}

} // namespace

// Default wording for formats without their own; the log path is passed for overrides that want to
// show it.
QString LineLogFormat::exportProgress(int count, const QString &) const
{
    return QStringLiteral("%1 Records Exported").arg(count);
}

QString LineLogFormat::exportedStatus(int count, const QString &logName, const QString &) const
{
    return QStringLiteral("%1 Records Exported from %2").arg(count).arg(logName);
}

LineFileJob::LineFileJob(QSODataSource &dataSource, AdifJobHost &host, AdifImport &adifImport,
                         AdifExport &adifExport, const LineLogFormat &format)
    : m_dataSource(dataSource)
    , m_host(host)
    , m_adifImport(adifImport)
    , m_adifExport(adifExport)
    , m_format(format)
{
}

LineFileJob::~LineFileJob() = default;

void LineFileJob::onMainQueue(std::function<void()> job) const
{
    // The weak pointer expires with this object, so a finish job still waiting in the main queue
    // then does nothing instead of using dead members.
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

std::unique_ptr<QFileDevice> LineFileJob::openTarget(const QString &path, QString *error) const
{
    // A non-empty answer is the reason for refusing the path, and it goes to the user as the
    // error. It is asked before anything is opened.
    if (const QString refused = m_adifExport.refusedTarget(path); !refused.isEmpty()) {
        *error = refused;
        return nullptr;
    }
    const QFileInfo info(path);
    std::unique_ptr<QFileDevice> file;
    // A folder takes this branch too; its open fails below and gives the reason.
    if (info.exists() && !info.isFile()) {
        // A device or pipe is written where it is, never replaced by a file.
        file = std::make_unique<QFile>(path);
    } else {
        auto saveFile = std::make_unique<QSaveFile>(path);
        // A file whose folder takes no new files is written in place;
        // everywhere else the old file stays until the new one is whole.
        saveFile->setDirectWriteFallback(true);
        file = std::move(saveFile);
    }
    if (!file->open(QIODevice::WriteOnly)) {
        *error = file->errorString();
        return nullptr;
    }
    return file;
}

bool LineFileJob::exportFile(const QString &path, const QSOList &qsos, const QString &debugName)
{
    QString error;
    // Opened before queuing, so the caller learns of a bad path from the return value. A true
    // result says just that the job is queued, not that anything has been written.
    std::unique_ptr<QFileDevice> file = openTarget(path, &error);
    if (!file) {
        debugLog(QStringLiteral("%1: Failed to open file, Error:%2 path:%3").arg(debugName, error, path));
        m_dataSource.showStatusText(QStringLiteral("Could not open %1").arg(path));
        tellLineJobUser(m_format.texts().exportFailed, QStringLiteral("Could not write %1:\n%2").arg(path, error));
        return false;
    }
    // A unique_ptr cannot be copied, and a closure holding one could not be either; the shared
    // holder gets round that, and the job moves the file out of it.
    auto shared = std::make_shared<std::unique_ptr<QFileDevice>>(std::move(file));
    m_dataSource.queues().exportLog->async([this, alive = std::weak_ptr<int>(m_alive), shared, qsos] {
        if (alive.lock())
            runExport(std::move(*shared), qsos);
    });
    return true;
}

LineFileJob::ExportOutcome LineFileJob::runExport(std::unique_ptr<QFileDevice> file, const QSOList &qsos)
{
    ExportOutcome outcome;
    if (!file || !file->isOpen())
        return outcome;
    const QString path = file->fileName();
    const LineLogFormat::Texts &texts = m_format.texts();
    const LogBusyToken token = m_dataSource.lockDatabaseWithin(kLineJobReadyTimeout);
    // The busy display has not been switched on yet, so this path tells the user directly and
    // skips finishExport; ran stays false.
    if (!token) {
        abandonWriting(*file);
        debugLog(QStringLiteral("%1:log busy, nothing exported to %2").arg(texts.exportJob, path));
        m_dataSource.showStatusText(QStringLiteral("%1 export not started: the log is busy").arg(texts.formatName));
        tellLineJobUser(texts.exportFailed,
                        QStringLiteral("The log stayed busy with another job, so nothing was written to %1. Please "
                                       "try again when the operation is complete.")
                            .arg(path));
        return outcome;
    }
    outcome.ran = true;
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    // From here on the run has to reach finishExport, whose busyChanged(false) is the counterpart
    // of this call.
    m_dataSource.showLogBusyIndicator(true);

    // A short write counts as a failure as well: write returns the number of bytes taken, or -1 on
    // an error.
    const auto written = [&file](const QByteArray &bytes) { return file->write(bytes) == bytes.size(); };
    const QByteArray header = m_format.header();
    // A format without a header writes nothing here, which counts as success.
    bool writing = header.isEmpty() || written(header);
    const QSOList ordered = m_format.exportOrder(qsos);
    JobProgress progress;
    const QString logPath = m_dataSource.dbname();
    for (qsizetype index = 0; writing && index < ordered.size(); ++index) {
        // Escape is asked for before the contact but acted on after it, so the contact in hand is
        // still written. Noticed at index 4 of 10, it leaves five contacts exported.
        const bool stop = m_host.checkForCancelAlert(m_format.stoppedExporting());
        const QSORecord &qso = ordered.at(index);
        // A null record or one without a line writes nothing but is still counted below. Ten
        // contacts with one null and two without a line give exportedCount 10 and writtenLines 7.
        if (qso) {
            if (const std::optional<QByteArray> line = m_format.lineForQSO(*qso)) {
                writing = written(*line);
                if (writing)
                    ++outcome.writtenLines;
            }
        }
        ++outcome.exportedCount;
        // The step that stops the job counts as its last one, so the final count is shown even
        // when the interval has not passed.
        if (progress.due(stop || index + 1 == ordered.size()))
            m_dataSource.showStatusText(m_format.exportProgress(outcome.exportedCount, logPath));
        if (stop) {
            outcome.cancelled = true;
            break;
        }
    }
    // Also reached after Escape, so a stopped export still gets its footer and is a whole, shorter
    // document.
    if (writing) {
        const QByteArray footer = m_format.footer();
        writing = footer.isEmpty() || written(footer);
    }
    // The file is finished only when the header, lines and footer went out in full; otherwise a
    // partial file could replace the old one.
    if (writing)
        writing = finishWriting(*file);
    if (!writing) {
        // Taken before the file is given up, so that cancelling cannot change the text.
        // finishExport tells failure from success by this text being non-empty.
        outcome.failure = file->errorString();
        abandonWriting(*file);
        debugLog(QStringLiteral("%1:writeError:%2").arg(texts.exportJob, outcome.failure));
    }
    // Given back before the finish job is posted, so listeners to recordsChanged do not find the
    // log still held by this run.
    m_dataSource.unlockDatabase(token);
    finishExport(outcome, path);
    return outcome;
}

void LineFileJob::finishExport(const ExportOutcome &outcome, const QString &path)
{
    // The outcome and path are copied into the job, because the run may have returned by the time
    // the main queue gets to it.
    onMainQueue([this, outcome, path] {
        const LineLogFormat::Texts &texts = m_format.texts();
        if (!outcome.failure.isEmpty()) {
            emit m_dataSource.statusChanged(
                QStringLiteral("%1 export to %2 failed: %3").arg(texts.formatName, path, outcome.failure));
            tellLineJobUser(texts.exportFailed,
                            QStringLiteral("Could not write %1:\n%2\nNo QSOs were exported.").arg(path, outcome.failure));
        } else {
            // A cancelled export comes through here too, with the count it reached.
            debugLog(QStringLiteral("%1:%2 QSOs exported, %3 lines written to %4")
                         .arg(texts.exportJob)
                         .arg(outcome.exportedCount)
                         .arg(outcome.writtenLines)
                         .arg(path));
            emit m_dataSource.statusChanged(m_format.exportedStatus(outcome.exportedCount,
                                                                    m_dataSource.getDBFileName(),
                                                                    m_dataSource.dbname()));
            m_host.playDingSound();
        }
        // Sent after a failure as well, so the busy display ends either way.
        emit m_dataSource.recordsChanged();
        emit m_dataSource.busyChanged(false);
    });
}

void LineFileJob::importFile(const QString &path)
{
    debugLog(QStringLiteral("%1[%2]").arg(m_format.texts().importJob, path));
    m_dataSource.showStatusText(QStringLiteral("Checking %1 file contents").arg(m_format.texts().formatName));
    // The file is not looked at before this job runs; one that cannot be read is reported by
    // finishImport.
    m_dataSource.queues().import->async([this, alive = std::weak_ptr<int>(m_alive), path] {
        if (alive.lock())
            runImport(path);
    });
}

LineFileJob::ImportOutcome LineFileJob::runImport(const QString &path)
{
    ImportOutcome outcome;
    const LineLogFormat::Texts &texts = m_format.texts();
    const LogBusyToken token = m_dataSource.lockDatabaseWithin(kLineJobReadyTimeout);
    if (!token || !m_dataSource.dataBaseOpen()) {
        // The mark may have been taken although no log is open, and it has to be given back before
        // leaving.
        if (token)
            m_dataSource.unlockDatabase(token);
        // With a log open, the missing mark must be the cause; when the log is both busy and
        // closed, the user is told that none is open.
        const QString why = m_dataSource.dataBaseOpen() ? QStringLiteral("The log stayed busy with another job.")
                                                        : QStringLiteral("No log is open.");
        debugLog(QStringLiteral("%1:log not ready, nothing imported").arg(texts.importJob));
        m_dataSource.showStatusText(QStringLiteral("%1 import not started: the log is not ready").arg(texts.formatName));
        tellLineJobUser(texts.importTitle,
                        QStringLiteral("%1 Nothing was imported; please try again when the log is ready.").arg(why));
        return outcome;
    }
    outcome.ran = true;
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    m_dataSource.showLogBusyIndicator(true);

    QSOList toAdd;
    {
        // When reading fails, toAdd stays empty and the run goes on to the common ending, so the
        // mark is given back and finishImport reports the failure.
        const std::optional<QString> text = ExchangeTextFile::readText(path, &outcome.failure);
        if (text) {
            const QStringList pieces = m_format.splitLines(*text);
            debugLog(QStringLiteral("%1:size[%2]").arg(texts.importJob).arg(pieces.size()));
            toAdd = readLines(pieces, outcome);
        } else {
            debugLog(QStringLiteral("%1:readError[%2]").arg(texts.importJob, outcome.failure));
        }
    }
    // Escape stops the reading before the line in hand; the lines read
    // before it are still added.
    if (!toAdd.isEmpty()) {
        // The pass works under the mark this run already holds, which is why the token is handed
        // over and released only afterwards.
        AdifImport::Outcome load;
        outcome.added = m_adifImport.loadPass(toAdd, token, load, texts.formatName);
        // Escape can stop the reading or the adding; either one marks the import as cancelled.
        outcome.cancelled = outcome.cancelled || load.cancelled;
    }
    m_dataSource.indexingSetsDone();
    m_dataSource.unlockDatabase(token);
    finishImport(outcome, path);
    return outcome;
}

QSOList LineFileJob::readLines(const QStringList &pieces, ImportOutcome &outcome)
{
    const LineLogFormat::Texts &texts = m_format.texts();
    QSOList toAdd;
    JobProgress progress;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        if (m_host.checkForCancelAlert(texts.stoppedImporting)) {
            outcome.cancelled = true;
            break;
        }
        // A piece that is empty after this is passed over without a verdict, but it still counts
        // in the line numbers.
        const QString line = StringToolkit::removeLineControls(pieces.at(index));
        if (!line.isEmpty()) {
            // A new contact for each line, so fields of one line cannot carry over to the next.
            QSOObject qso;
            const LineLogFormat::LineVerdict verdict = m_format.readLine(line, &qso);
            if (verdict.kind == LineLogFormat::LineVerdict::Kind::Read) {
                toAdd.append(makeQSORecord(std::move(qso)));
                ++outcome.readCount;
            } else if (verdict.kind == LineLogFormat::LineVerdict::Kind::Rejected) {
                // A line the format skips raises neither counter, so headings and the like do not
                // appear in the totals shown to the user.
                ++outcome.rejected;
                // Keeps the message short: rejections past the limit are counted but not named,
                // and finishImport gives their number as "and n more".
                if (outcome.namedRejections.size() < namedRejects)
                    outcome.namedRejections.append(QStringLiteral("Line %1: %2").arg(index + 1).arg(verdict.why));
            }
        }
        if (progress.due(index + 1 == pieces.size()))
            m_dataSource.showStatusText(QStringLiteral("Reading %1/%2 lines of %3 File.")
                                            .arg(index + 1)
                                            .arg(pieces.size())
                                            .arg(texts.formatName));
    }
    return toAdd;
}

void LineFileJob::finishImport(const ImportOutcome &outcome, const QString &path)
{
    onMainQueue([this, outcome, path] {
        const LineLogFormat::Texts &texts = m_format.texts();
        m_dataSource.safeSort(false);
        // The format's text needs three places, filled in the order of their numbers: contacts
        // added, name of the log, size of the whole log.
        emit m_dataSource.statusChanged(texts.importedStatus.arg(outcome.added)
                                            .arg(m_dataSource.getDBFileName())
                                            .arg(m_dataSource.getFullLogArrayCount()));
        // A read failure and rejected lines cannot occur together, since no line is looked at when
        // the file could not be read.
        if (!outcome.failure.isEmpty()) {
            tellLineJobUser(texts.importTitle, QStringLiteral("%1\nNothing was imported from it.").arg(outcome.failure));
        } else if (outcome.rejected > 0) {
            // The total is rejected plus read lines: 12 rejected and 188 read give "12 of 200",
            // however many blank or skipped lines the file has.
            QString text = QStringLiteral("%1 of %2 lines of %3 were not imported:\n%4")
                               .arg(outcome.rejected)
                               .arg(outcome.rejected + outcome.readCount)
                               .arg(path, outcome.namedRejections.join(QLatin1Char('\n')));
            if (outcome.rejected > outcome.namedRejections.size())
                text += QStringLiteral("\nand %1 more.").arg(outcome.rejected - outcome.namedRejections.size());
            tellLineJobUser(texts.importTitle, text);
        }
        // Unlike an export, an import plays the sound after a failure too.
        m_host.playDingSound();
        emit m_dataSource.recordsChanged();
        emit m_dataSource.busyChanged(false);
        m_dataSource.databaseChanged(texts.importJob);
    });
}
