/*
 * Writes contacts to an ADIF file as a background job and can stamp each written contact's
 * QSL-sent text. A caller either hands over the contacts or, as scripts do, gives a date range or
 * relies on the current selection. Both ways check and open the target on the calling thread, then
 * queue the open file with the list. The job holds the log's busy mark while it writes and saves
 * the stamps, then posts its closing messages to the main queue. Queued work holds a weak pointer
 * to m_alive and does nothing if the object is gone when it starts.
 */
#include "log/exchange/AdifExport.h"

#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifDateFormatter.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/AdifRecordWriter.h"
#include "log/exchange/JobProgress.h"
#include "log/store/LogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "log/exchange/AdifSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <QTimeZone>

namespace {

// stat follows symbolic links, so a link to a pipe counts as a pipe. A path that cannot be
// examined, such as a file yet to be created, gives false and passes.
bool waitsForAReader(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0
           && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

constexpr auto kExportReadyTimeout = std::chrono::seconds(5);

QString exportCanonicalPath(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath resolves links but is empty for a file that does not exist; the absolute
    // path then stands in, so a new target still has something to compare.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Accepts exactly 19 characters after trimming, such as "2024-03-01 12:30:00": ten for the date,
// one separator that is not checked, eight for the time. Anything else gives an invalid QDateTime.
// The result is in UTC.
QDateTime scriptDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(trimmed.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid() || trimmed.size() != 19)
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

void tellExportUser(const QString &message, const QString &text)
{
    UserAlertPresenter::presentWarning(message, text, QStringLiteral("AdifExport"));
}

} // namespace

// Counterpart of save: an option added to one has to be added to the other, or it will not survive
// from one export to the next.
AdifExport::Options AdifExport::Options::fromSettings(const AdifSettings &settings)
{
    Options options;
    options.addresses = settings.exportAddresses.value();
    options.skipIgnore = settings.skipIgnore.value();
    return options;
}

void AdifExport::Options::save(AdifSettings &settings) const
{
    settings.exportAddresses.set(addresses);
    settings.skipIgnore.set(skipIgnore);
}

// The number of comma-separated fields decides their meaning: 1 is the path, 2 the path and stamp
// flag, 3 the path, start and end, 4 the path, start, end and stamp flag. So "a.adi,1" stamps,
// while "a.adi,2024-01-01 00:00:00,2024-02-01 00:00:00" sets a range without stamping. Blank text
// or more than four fields gives nullopt, which also means that a path cannot contain a comma.
std::optional<AdifExport::ScriptParameter> AdifExport::ScriptParameter::parse(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (text.trimmed().isEmpty() || fields.size() > 4)
        return std::nullopt;
    ScriptParameter parameter;
    parameter.path = fields.at(0).trimmed();
    if (parameter.path.startsWith(QLatin1Char('~')))
        parameter.path = QDir::homePath() + parameter.path.mid(1);
    if (fields.size() == 2 || fields.size() == 4)
        parameter.stampQSLSent = fields.last().contains(QLatin1Char('1'));
    if (fields.size() >= 3) {
        parameter.startDate = scriptDate(fields.at(1));
        parameter.endDate = scriptDate(fields.at(2));
    }
    return parameter;
}

AdifExport::AdifExport(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host,
                       AdifSettings &settings)
    : m_dataSource(dataSource)
    , m_adifHost(adifHost)
    , m_host(host)
    , m_settings(settings)
{
}

AdifExport::~AdifExport() = default;

// The job usually captures this, so it is run only if m_alive still exists when the main queue
// reaches it; otherwise it is dropped silently.
void AdifExport::onMainQueue(std::function<void()> job) const
{
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

void AdifExport::notify(const QString &title, const QString &text) const
{
    onMainQueue([this, title, text] {
        // The host is looked up when the job runs, not when it is posted; without one the
        // notification is skipped.
        if (LogStoreHost *host = m_dataSource.host())
            host->showNotificationWithTitle(title, text);
    });
}

// Writing over the open log would destroy it; a folder is no file to write.
QString AdifExport::refusedTarget(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("No file name was given.");
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a file.").arg(path);
    // Opening a FIFO for writing waits until some program reads it: the
    // export would never start, nor end.
    if (waitsForAReader(path))
        return QStringLiteral("%1 is a pipe or socket, not a file.").arg(path);
    // Both sides are resolved first, so a relative path or a symbolic link that leads to the open
    // log is refused too. An empty dbname skips the comparison.
    const QString open = m_dataSource.dbname();
    if (!open.isEmpty() && exportCanonicalPath(open) == exportCanonicalPath(path))
        return QStringLiteral("%1 is the open log file.").arg(path);
    return {};
}

// Returns an open file owned by the caller, or nullptr with *error filled in; error must not be
// null. The refusal check has to come before open, because Truncate empties an existing file at
// once.
std::unique_ptr<QFile> AdifExport::openTarget(const QString &path, QString *error) const
{
    if (const QString refused = refusedTarget(path); !refused.isEmpty()) {
        *error = refused;
        return nullptr;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file->errorString();
        return nullptr;
    }
    return file;
}

bool AdifExport::exportAdifFile(const QString &path, const Options &options, const QSOList &qsos)
{
    // The choices are stored before the file is opened, so they are remembered even when the
    // export fails. Script exports read them back later.
    options.save(m_settings);
    QString error;
    std::unique_ptr<QFile> file = openTarget(path, &error);
    if (!file) {
        debugLog(QStringLiteral("exportAdif: Failed to open file, Error:%1 path:%2").arg(error, path));
        m_dataSource.showStatusText(QStringLiteral("Could not open %1").arg(path));
        tellExportUser(QStringLiteral("ADIF Export Failed"), QStringLiteral("Could not write %1:\n%2").arg(path, error));
        return false;
    }
    // True only means that the job is queued; a failure while writing is told to the user later.
    // The last argument is false because this way in never stamps contacts.
    queueExport(std::move(file), qsos, options.addresses, options.skipIgnore, false);
    return true;
}

// Refusals return false, with the reason in *refusal if given. The target is checked at the start
// but opened only once there is a contact to write, so an empty result leaves an existing file as
// it was and still returns true.
bool AdifExport::exportADIFTo(const QString &path, const QDateTime &startDate, const QDateTime &endDate,
                              bool stampQSLSent, QString *refusal)
{
    debugLog(QStringLiteral("exportADIFTo:[%1]").arg(path));
    // A script's target that exists must be a file: a device such as
    // /dev/zero takes every byte and the export would pass for done.
    const QFileInfo target(path);
    QString error = refusedTarget(path);
    if (error.isEmpty() && target.exists() && !target.isFile())
        error = QStringLiteral("%1 is not a regular file.").arg(path);
    if (!error.isEmpty()) {
        emit m_dataSource.statusChanged(QStringLiteral("Could not open %1").arg(path));
        debugLog(QStringLiteral("exportADIFTo:Open File Failed:[%1] %2").arg(path, error));
        notify(QStringLiteral("Vellumar Export Error"), QStringLiteral("Open File Failed:[%1] %2").arg(path, error));
        if (refusal)
            *refusal = error;
        return false;
    }
    if (!m_dataSource.dbAvailableWithAlert()) {
        emit m_dataSource.statusChanged(QStringLiteral("db not available"));
        debugLog(QStringLiteral("exportADIFTo:db not available "));
        if (refusal)
            *refusal = QStringLiteral("No log is open.");
        return false;
    }
    QSOList toExport;
    // Both bounds must be valid for the range to be used; otherwise the contacts selected at this
    // moment are exported.
    if (startDate.isValid() && endDate.isValid()) {
        const LogBusyToken token = m_dataSource.lockDatabase();
        if (!token) {
            debugLog(QStringLiteral("exportADIFTo:Database is Locked."));
            emit m_dataSource.statusChanged(QStringLiteral("Database is Locked"));
            notify(QStringLiteral("Vellumar Export Error"), QStringLiteral("db is locked"));
            if (refusal)
                *refusal = QStringLiteral("The log is busy.");
            return false;
        }
        m_host.deselectAllQSOs();
        const QSOList shown = m_host.shownQSOs();
        const qsizetype total = shown.size();
        JobProgress progress;
        for (qsizetype row = 0; row < total; ++row) {
            const QSORecord &qso = shown.at(row);
            // A contact without a valid start is judged by its end time; one with neither is left
            // out.
            QDateTime date = qso->qso_start();
            if (!date.isValid())
                date = qso->qso_done();
            // The end is exclusive, so back-to-back ranges do not export a contact twice: with an
            // end of 2024-02-01 00:00:00, a contact at exactly that time belongs to the next
            // range.
            if (date.isValid() && startDate <= date && date < endDate)
                toExport.append(qso);
            if (progress.due(row + 1 == total))
                emit m_dataSource.statusChanged(QStringLiteral("%1 of %2 Records Checked %3 qualified.")
                                                    .arg(row + 1)
                                                    .arg(total)
                                                    .arg(toExport.size()));
        }
        // Replaces the selection cleared above, so the table shows which contacts qualified.
        m_host.selectQSOsInTable(toExport, false);
        // The mark must be given back before the export is queued: exportAdifThread takes its own
        // and would otherwise wait in vain for this one.
        m_dataSource.unlockDatabase(token);
    } else {
        toExport = m_host.selectedQSOs();
    }
    const qsizetype count = toExport.size();
    debugLog(count == 1 ? QStringLiteral("exportADIFTo: %1 QSO selected for export.").arg(count)
                        : QStringLiteral("exportADIFTo: %1 QSOs selected for export.").arg(count));
    if (count < 1) {
        notify(QStringLiteral("Vellumar ADIF Export"), QStringLiteral("No QSOs selected for export"));
        debugLog(QStringLiteral("exportADIFTo: No QSOs selected for export."));
        return true;
    }
    // Repeats the refusal check, since the path may have changed in the meantime, and empties the
    // file.
    std::unique_ptr<QFile> file = openTarget(path, &error);
    if (!file) {
        emit m_dataSource.statusChanged(QStringLiteral("Could not open %1").arg(path));
        debugLog(QStringLiteral("exportADIFTo:Open File Failed:[%1] %2").arg(path, error));
        notify(QStringLiteral("Vellumar Export Error"), QStringLiteral("Open File Failed:[%1] %2").arg(path, error));
        if (refusal)
            *refusal = error;
        return false;
    }
    const Options options = Options::fromSettings(m_settings);
    queueExport(std::move(file), toExport, options.addresses, options.skipIgnore, stampQSLSent);
    return true;
}

void AdifExport::queueExport(std::unique_ptr<QFile> file, const QSOList &qsos, bool addresses, bool skipIgnore,
                             bool stampQSLSent)
{
    // A lambda that captured the unique_ptr itself could not be copied. The shared_ptr around it
    // keeps the job copyable, and the job moves the file out when it runs.
    auto shared = std::make_shared<std::unique_ptr<QFile>>(std::move(file));
    m_dataSource.queues().exportLog->async(
        [this, alive = std::weak_ptr<int>(m_alive), shared, qsos, addresses, skipIgnore, stampQSLSent] {
            if (alive.lock())
                exportAdifThread(std::move(*shared), qsos, addresses, skipIgnore, stampQSLSent);
        });
}

// Runs on the export queue and owns the file. It returns before setting ran if the file is not
// open or the log stays busy; after that, each way out must release the busy mark.
AdifExport::Outcome AdifExport::exportAdifThread(std::unique_ptr<QFile> file, const QSOList &qsos, bool addresses,
                                                 bool skipIgnore, bool stampQSLSent)
{
    Outcome outcome;
    if (!file || !file->isOpen())
        return outcome;
    const QString path = file->fileName();
    const LogBusyToken token = m_dataSource.lockDatabaseWithin(kExportReadyTimeout);
    if (!token) {
        // The file was already created or emptied when it was opened, so it is removed rather than
        // left behind with no records.
        file->close();
        file->remove();
        debugLog(QStringLiteral("exportAdifThread:log busy, nothing exported to %1").arg(path));
        m_dataSource.showStatusText(QStringLiteral("ADIF export not started: the log is busy"));
        tellExportUser(QStringLiteral("ADIF Export Failed"),
                 QStringLiteral("The log stayed busy with another job, so nothing was written to %1. Please try "
                                "again when the operation is complete.")
                     .arg(path));
        return outcome;
    }
    outcome.ran = true;
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    m_dataSource.showLogBusyIndicator(true);

    AdifFieldWriter::addADIFHeader(file.get());
    // Made once before the loop, so contacts of one export share the same stamp even if the
    // writing takes minutes.
    const QString stamp =
        QStringLiteral("Script:%1 UTC").arg(DateTimeHelpers::adifDateNoSeconds(Clock::nowUtc()));
    const AdifDateFormatter dateFormatter = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter timeFormatter = AdifDateFormatter::createADIFTimeFormatter();
    const AdifRecordWriter writer(&m_adifHost);
    const QString logName = m_dataSource.getDBFileName();
    // These two lists grow together: entry i of sentBefore belongs to entry i of stamped, and the
    // undo below relies on that.
    QSOList stamped;
    QStringList sentBefore; // each stamped contact's text before its stamp
    JobProgress progress;
    for (qsizetype index = 0; index < qsos.size(); ++index) {
        // The answer is acted on only at the end of this round, so the current record is still
        // written whole. A stop noticed at index 2 leaves three records, if none was ignored.
        const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Exporting QSOs"));
        const QSORecord &qso = qsos.at(index);
        if (!(skipIgnore && qso->ignoreForAwards())) {
            writer.exportAdifQSO(file.get(), *qso, addresses, &dateFormatter, &timeFormatter);
            if (stampQSLSent) {
                // Taken for one contact at a time, around reading and changing its text, so that
                // other users of the log need not wait for the whole export.
                NamedLockGuard lock(m_dataSource.qso_array_lock(), "exportAdifThread", m_dataSource.lockDeadline());
                const QString sent = StringToolkit::addWithOptionalCommaIfNotRedundant(qso->qsl_sent(), stamp);
                // Text that already covers the stamp comes back unchanged; such a contact is not
                // listed and causes no save.
                if (sent != qso->qsl_sent()) {
                    sentBefore.append(qso->qsl_sent());
                    qso->setQsl_sent(sent);
                    stamped.append(qso);
                }
            }
            ++outcome.exportedCount;
            if (progress.due(stop || index + 1 == qsos.size()))
                m_dataSource.showStatusText(
                    QStringLiteral("%1 Records Exported from %2").arg(outcome.exportedCount).arg(logName));
        }
        // Checked after ignored contacts too. QFile buffers its output, so an error may belong to
        // an earlier record than the current one.
        if (file->error() != QFileDevice::NoError)
            break;
        if (stop) {
            outcome.cancelled = true;
            // A stop on the last contact leaves a complete file: with 10 contacts, index 9 gives
            // 10 < 10, false, so the file and its stamps are kept. A stop by the user also keeps
            // the records written so far.
            outcome.stoppedByQuit = m_dataSource.shuttingDown() && index + 1 < qsos.size();
            break;
        }
    }
    if (outcome.stoppedByQuit) {
        // Part of an export must not outlive the program's end unseen: a file
        // cut mid-way would pass for the whole selection, and its contacts
        // must not be stamped as sent.
        file->close();
        file->remove();
        // The stamps have changed only the contacts in memory, as saving comes further down, so
        // putting the old texts back undoes them fully.
        if (!stamped.isEmpty()) {
            NamedLockGuard lock(m_dataSource.qso_array_lock(), "exportAdifThread", m_dataSource.lockDeadline());
            for (qsizetype index = 0; index < stamped.size(); ++index)
                stamped.at(index)->setQsl_sent(sentBefore.at(index));
        }
        debugLog(QStringLiteral("exportAdifThread:stopped by the program's end after %1 of %2 QSOs, %3 removed")
                     .arg(outcome.exportedCount)
                     .arg(qsos.size())
                     .arg(path));
        m_dataSource.unlockDatabase(token);
        return outcome;
    }
    // The stamps are saved while the mark is still held, so no other job can
    // come between the export and its record of it.
    if (!stamped.isEmpty())
        m_dataSource.writeQSOsToDisk(stamped, QStringLiteral("exportAdifThread"), token);
    // Pushes out the buffered rest, so a full disk can show up as late as here. The error text is
    // read before close, which can reset it.
    const bool flushed = file->flush();
    QString writeError;
    if (!flushed || file->error() != QFileDevice::NoError) {
        outcome.writeFailed = true;
        writeError = file->errorString();
    }
    file->close();
    m_dataSource.unlockDatabase(token);
    finishOnMainQueue(outcome, path, writeError);
    return outcome;
}

// Takes copies of the results, since the job runs after exportAdifThread has returned. A cancelled
// export takes the success branch and reports the number of records written.
void AdifExport::finishOnMainQueue(const Outcome &outcome, const QString &path, const QString &writeError)
{
    onMainQueue([this, outcome, path, writeError] {
        const QString logName = m_dataSource.getDBFileName();
        if (outcome.writeFailed) {
            debugLog(QStringLiteral("exportAdifThread:writing %1 failed: %2").arg(path, writeError));
            emit m_dataSource.statusChanged(QStringLiteral("ADIF export to %1 failed: %2").arg(path, writeError));
            tellExportUser(QStringLiteral("ADIF Export Failed"),
                     QStringLiteral("Could not write %1:\n%2\nThe file is incomplete.").arg(path, writeError));
        } else {
            debugLog(QStringLiteral("exportAdifThread:%1 QSOs exported from %2").arg(outcome.exportedCount).arg(logName));
            emit m_dataSource.statusChanged(
                QStringLiteral("%1 Records Exported from %2").arg(outcome.exportedCount).arg(logName));
            m_host.playDingSound();
        }
        // Sent after success, cancellation and failure alike, so views refresh and the busy state
        // ends whatever the result.
        emit m_dataSource.recordsChanged();
        emit m_dataSource.busyChanged(false);
    });
}
