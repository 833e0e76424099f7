/*
 * Finds the operator's script, builds its arguments and runs it for one contact at a time. run
 * copies the contact and queues runNow, which writes the ADIF record to a temporary file, reads it
 * back as text, starts the script with it and removes the file at the end. Because the queue is
 * serial, contacts logged in quick succession have their scripts run one after another, in the
 * order logged.
 */
#include "log/entry/AfterLogScript.h"

#include "core/FileHelpers.h"
#include "core/ProcessRunner.h"
#include "log/exchange/AdifRecordWriter.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString formatG(double value)
{
    // %g keeps six significant digits and drops trailing zeros: 14.0 becomes "14" and 14.074 stays
    // "14.074".
    return QString::asprintf("%g", value);
}

// Year-month-day, 24-hour time with seconds and the zone offset, in UTC.
QString dateWithZone(const QDateTime &date)
{
    // A contact without a valid time gives an empty text, so the arguments after it keep their
    // positions.
    if (!date.isValid())
        return QString();
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

bool isExecutableFile(const QString &path)
{
    // The file test matters because folders usually carry the execute permission too.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

AfterLogScript::AfterLogScript(RecordCompletionHost *adifHost)
    : m_adifHost(adifHost)
    , m_queue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_lookup_after_log_script_queue")))
{
}

QString AfterLogScript::scriptPathIn(const QString &logFolder)
{
    if (logFolder.isEmpty())
        return QString();
    // The order decides: with both files present and executable, the name without an extension
    // wins.
    for (const QString &name : {QStringLiteral("/qso_was_logged"), QStringLiteral("/qso_was_logged.scpt")}) {
        const QString path = logFolder + name;
        if (isExecutableFile(path))
            return path;
    }
    return QString();
}

QStringList AfterLogScript::arguments(const QSOObject &qso, const QString &adifText)
{
    // Scripts read these by position, so the order is a contract; a new value in the middle would
    // shift all that follow, and argumentCount has to match.
    return {qso.call(),
            dateWithZone(qso.qso_done()),
            formatG(qso.rx_frequency()),
            formatG(qso.tx_frequency()),
            qso.band_rx(),
            qso.mode(),
            formatG(qso.power()),
            QString::asprintf("%d", qso.dxcc_id()),
            qso.dxcc_country(),
            qso.city(),
            qso.state(),
            qso.first_name(),
            qso.last_name(),
            adifText};
}

void AfterLogScript::run(const QString &scriptPath, const QSORecord &qso, std::function<void(bool called)> finished)
{
    // Nothing is queued for a missing contact or path, so finished is not called in that case.
    if (!qso || scriptPath.isEmpty())
        return;
    // The queue runs the job with its own copy of the record, so a later edit
    // of the logged contact cannot change what the script is given.
    auto contact = std::make_shared<QSOObject>(qso->copy());
    m_queue->async([this, scriptPath, contact, finished = std::move(finished)] {
        const bool called = runNow(scriptPath, *contact);
        if (finished)
            finished(called);
    });
}

QString AfterLogScript::writeTemporaryFile(const QSOObject &qso) const
{
    const QString path = temporaryADIFPath(qso.call(), QStringLiteral("log_script"));
    if (path.isEmpty())
        return QString();
    // A new file only: never one that someone placed at the name beforehand.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        // Saved at once, because the calls that build the log message may change errno.
        const int error = errno;
        debugLog(QStringLiteral("Error opening: %1 - %2")
                     .arg(path, QString::asprintf("%d %s", error, std::strerror(error))));
        return QString();
    }
    QFile file;
    // QFile takes over the descriptor only when this open succeeds; on failure it must be closed
    // here, and the empty file just created is removed.
    if (!file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        debugLog(QStringLiteral("Error opening: %1 - %2").arg(path, file.errorString()));
        QFile::remove(path);
        return QString();
    }
    AdifRecordWriter(m_adifHost).exportAdifQSO(&file, qso, false);
    // Closing flushes the buffered record to disk; runNow opens the file again by its path and
    // would otherwise read an incomplete text.
    file.close();
    return path;
}

bool AfterLogScript::runNow(const QString &scriptPath, const QSOObject &qso) const
{
    const QString adifPath = writeTemporaryFile(qso);
    if (adifPath.isEmpty())
        return false;

    QString adifText;
    QFile adifFile(adifPath);
    if (adifFile.open(QIODevice::ReadOnly)) {
        adifText = QString::fromUtf8(adifFile.readAll());
        adifFile.close();
    } else {
        // A failed read does not stop the run: the script then gets the error text as its last
        // argument in place of the record.
        adifText = adifFile.errorString();
        debugLog(QStringLiteral("logIt:exportAdifQSO:File Error: %1").arg(adifText));
    }

    const ProcessResult result = ProcessRunner::run(scriptPath, arguments(qso, adifText), m_timeLimitSeconds);
    // All four conditions must hold, so a script that runs to its end but exits with 1 counts as
    // failed.
    const bool called = result.started && !result.timedOut && !result.crashed && result.exitCode == 0;
    if (!result.started)
        debugLog(QStringLiteral("executeScriptWithPath:Could not start %1: %2").arg(scriptPath, result.errorText));
    else if (result.timedOut)
        debugLog(QStringLiteral("executeScriptWithPath:%1 did not end within %2 s and was stopped")
                     .arg(scriptPath, formatG(m_timeLimitSeconds)));
    else if (!called)
        debugLog(QStringLiteral("executeScriptWithPath:error while executing script. Error exit status %1: %2")
                     .arg(result.exitCode)
                     .arg(ProcessRunner::decodeOutput(result.output).left(2000)));
    debugLog(QStringLiteral("afterLogActions:Script:[%1] %2\n%3")
                 .arg(scriptPath, called ? QStringLiteral("called") : QStringLiteral("failed"), adifText));
    QFile::remove(adifPath);
    return called;
}
