/*
 * Uploads contacts by writing them to a temporary ADIF file and running the external tqsl program
 * on it. Each upload first passes lotwPrefsHaveBeenSet, which also fills in the program path and
 * station call that prepareRun reads afterwards, so that order must hold. startRun executes the
 * program on the upload queue and brings its output back to the main thread, where judgeSingle or
 * judgeBulk reads the result through interpretTqslOutput. Selections up to bulkThreshold get one
 * run per contact and can be stamped as sent; larger ones share one file and one run, without
 * stamps.
 */
#include "log/online/LotwClient.h"

#include "core/DateTimeHelpers.h"
#include "core/FileHelpers.h"
#include "core/ProcessRunner.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifDateFormatter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "log/online/OnlineLogbookHost.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace {

// The pane of the lookup preferences that holds the LoTW settings.
constexpr int lotw_lotwPane = 7;

// Directories often carry the execute bit too, so isFile is needed beside isExecutable.
bool lotw_isProgram(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

// The field's text, or empty when it holds only white space.
QString lotw_notBlank(const QString &text)
{
    // Only the test is trimmed. A text with other characters comes back as it was, outer spaces
    // included, which matters for a password.
    return text.trimmed().isEmpty() ? QString() : text;
}

// The text between the first open and the first close after it; empty when
// either is missing or out of order.
QString lotw_between(const QString &line, QChar open, QChar close)
{
    const qsizetype from = line.indexOf(open);
    const qsizetype to = line.indexOf(close);
    if (from < 0 || to < 0 || to <= from)
        return QString();
    // In "Done (0)" the brackets are at 5 and 7, so one character from position 6 is returned:
    // "0". Both are the first of their kind in the line, so ") (5)" gives an empty result.
    return line.mid(from + 1, to - from - 1);
}

} // namespace

// Used when no switches are stored in the preferences; lotwArguments adds call, password, location
// and file after them.
const QString LotwClient::defaultSwitches = QStringLiteral("-d -u -a all -x");

// What the upload queue's probe hands back; read on the main thread.
struct LotwClient::Shared
{
    // Guards version, which the upload queue writes and the main thread reads. The probe holds its
    // own shared pointer to this struct, so it can still store its answer after the client is
    // gone.
    mutable QMutex lock;
    QString version;
};

LotwClient::LotwClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport, Limits limits)
    : m_logbooks(logbooks)
    , m_settings(settings)
    , m_transport(std::move(transport))
    , m_limits(limits)
    , m_shared(std::make_shared<Shared>())
{
}

LotwClient::LotwClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport)
    : LotwClient(logbooks, settings, std::move(transport), Limits())
{
}

// Releasing m_alive tells results still on their way to the main thread that there is no client
// left to judge them. Their temporary files are removed all the same.
LotwClient::~LotwClient() = default;

// ---- Settings ----

bool LotwClient::lotwInUse() const
{
    // A quiet check of the three fields: unlike lotwPrefsHaveBeenSet it does not look for the
    // program, show a message or open a window.
    const OnlineLogbookHost &host = m_logbooks.host();
    return !host.stationCallSign().isEmpty() && !host.lotwWebUsernameField().isEmpty()
        && !host.lotwWebPasswordField().isEmpty();
}

// Tries the saved location, then the search path, then asks the user; m_tqslAppPath changes only
// when one of them is a runnable file. When all three fail, the error is reported, the preferences
// pane is opened and the caller has to stop.
bool LotwClient::findTqsl(bool showAlert)
{
    OnlineLogbookHost &host = m_logbooks.host();
    const QString saved = host.lotwAppLocation();
    // The saved path is tested again on each call, so a program that was moved or removed since
    // leads on to the search instead of a failed run.
    if (lotw_isProgram(saved)) {
        m_tqslAppPath = saved;
        debugLog(QStringLiteral("lotwPrefsHaveBeenSet:found tqsl app at saved location:[%1]").arg(saved));
        return true;
    }
    // findExecutable returns an empty string when nothing is found, which lotw_isProgram rejects.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("tqsl"));
    if (lotw_isProgram(onPath)) {
        // Used, not saved: a program installed later in another place is found then.
        m_tqslAppPath = onPath;
        debugLog(QStringLiteral("lotwPrefsHaveBeenSet:found tqsl app at default location:[%1]").arg(onPath));
        return true;
    }
    debugLog(QStringLiteral("lotwPrefsHaveBeenSet:ask user to select app"));
    const QString chosen = host.chooseTqslProgram();
    // A cancelled choice and an unusable one both fall through to the same error below; they
    // differ only in the log.
    if (chosen.isEmpty()) {
        debugLog(QStringLiteral("lotwPrefsHaveBeenSet:user cancelled selection"));
    } else {
        debugLog(QStringLiteral("lotwPrefsHaveBeenSet:tqslPath:[%1]").arg(chosen));
        if (lotw_isProgram(chosen)) {
            m_tqslAppPath = chosen;
            host.setLotwAppLocation(chosen);
            debugLog(QStringLiteral("lotwPrefsHaveBeenSet:tqsl app found:[%1]").arg(chosen));
            return true;
        }
        debugLog(QStringLiteral("lotwPrefsHaveBeenSet:selected tqsl app can't be found:[%1]").arg(chosen));
    }
    m_logbooks.logBookUploadError(QStringLiteral("tqsl Application"),
                                  QStringLiteral("Please download and install the tqsl application"), showAlert);
    host.setServiceStatus(OnlineLogbookField::lotwErrorTextField, QStringLiteral("Missing tqsl App"));
    host.openLookupPreferences(lotw_lotwPane);
    return false;
}

// Stops at the first thing missing, in the order program, call sign, web username, web password,
// and takes the user to the place where it is entered. Besides answering, it sets m_tqslAppPath
// and m_stationCallSign for the run that follows.
bool LotwClient::lotwPrefsHaveBeenSet(int qsosInBatch)
{
    OnlineLogbookHost &host = m_logbooks.host();
    const bool showAlert = OnlineLogbooks::alertFor(qsosInBatch);
    if (!findTqsl(showAlert))
        return false;
    const QString station = host.stationCallSign();
    if (station.isEmpty()) {
        m_logbooks.logBookUploadError(QStringLiteral("Call Sign Missing"),
                                      QStringLiteral("Please enter your Call sign in the Station Preferences"), showAlert);
        host.setServiceStatus(OnlineLogbookField::lotwErrorTextField, QStringLiteral("Missing Call Sign"));
        host.selectMainTab(0);
        return false;
    }
    // Kept for prepareRun, which passes it to tqsl as the call sign of the upload.
    m_stationCallSign = station;
    if (host.lotwWebUsernameField().isEmpty()) {
        m_logbooks.logBookUploadError(
            QStringLiteral("LoTW Web Username"),
            QStringLiteral("Please enter a valid LoTW Web Username in the Lookup Preferences/LoTW"), showAlert);
        host.setServiceStatus(OnlineLogbookField::lotwErrorTextField, QStringLiteral("Missing LoTW Web Username"));
        host.openLookupPreferences(lotw_lotwPane);
        return false;
    }
    if (host.lotwWebPasswordField().isEmpty()) {
        m_logbooks.logBookUploadError(
            QStringLiteral("LoTW Web Password"),
            QStringLiteral("Please enter a valid LoTW Web Password in the Lookup Preferences/LoTW"), showAlert);
        host.setServiceStatus(OnlineLogbookField::lotwErrorTextField, QStringLiteral("Missing LoTW Web Password"));
        host.openLookupPreferences(lotw_lotwPane);
        return false;
    }
    // Placed after the checks because the probe needs the path that findTqsl has just set.
    probeVersionOnce();
    return true;
}

// The version only feeds the log: asked once per session, on the upload
// queue, so no check ever waits for it.
void LotwClient::probeVersionOnce()
{
    if (m_versionAsked || !m_transport.uploadQueue)
        return;
    // Set before the work is queued, so a second check made while the first probe still waits does
    // not queue another.
    m_versionAsked = true;
    // The probe captures copies and the shared state but not the client, so it may run on after
    // the client is destroyed.
    m_transport.uploadQueue->async([program = m_tqslAppPath, limit = m_limits.versionProbeSeconds,
                                    shared = m_shared] {
        const ProcessResult result = ProcessRunner::run(program, {QStringLiteral("-v")}, limit);
        const QString text = runOutputText(result, ProcessRunner::displayCommand(program, {QStringLiteral("-v")}));
        debugLog(QStringLiteral("lotwPrefsHaveBeenSet:tqslVersion:[%1]").arg(text));
        // The lock is taken after the program has ended, so a reader does not wait for the run
        // itself.
        QMutexLocker locker(&shared->lock);
        // The placeholder tells a probe that got no text from one that has not finished, for which
        // version is still empty.
        shared->version = text.isEmpty() ? QStringLiteral("(no answer)") : text;
    });
}

QString LotwClient::tqslVersion() const
{
    // Returns a copy made under the lock. It is empty until the probe has stored its answer.
    QMutexLocker locker(&m_shared->lock);
    return m_shared->version;
}

// ---- Upload ----

QString LotwClient::lotwUploadCommentsTimeStamp(bool updating)
{
    return OnlineLogbooks::timeStamp(QStringLiteral("LoTW"), updating, Clock::nowUtc());
}

QString LotwClient::tqslResultCodeDescription(int code)
{
    // The result code is the index, so the order of the texts is the mapping: 0 is the success
    // text, 8 the one for all duplicates and 11 the connection error. A text inserted in the
    // middle would shift those after it.
    static const char *const texts[] = {
        "success:all qsos submitted were signed and saved or signed and uploaded",
        "cancelled by user",
        "rejected by LoTW",
        "unexpected response from TQSL server",
        "TQSL error",
        "TQSLlib error",
        "unable to open input file",
        "sunable to open output file",
        "all QSOs were duplicates or out of date range",
        "some QSOs were duplicates or out of date range",
        "command syntax error",
        "LoTW Connection error (no network or LoTW is unreachable)"};
    // Rejects codes outside 0 to 11, including the -1 that interpretTqslOutput gives for a number
    // too large for an int.
    if (code < 0 || code >= int(std::size(texts)))
        return QStringLiteral("Unknown result code");
    return QString::fromLatin1(texts[code]);
}

// Builds the argument list as switches, call sign, optional password, optional location, and the
// file last. The result may hold the password in the clear, so anything shown or logged has to
// pass through shownCommand.
QStringList LotwClient::lotwArguments(const QString &adifPath, const QString &callSign, const QString &password,
                                      const QString &location) const
{
    QString switches = defaultSwitches;
    // A stored value replaces the defaults as a whole. An empty stored string therefore means no
    // switches at all, which differs from nothing being stored.
    if (const std::optional<QString> stored = m_logbooks.host().tqslCommandLineSwitches()) {
        debugLog(QStringLiteral("lotwCommandLine:switchOptions read from prefs:[%1]").arg(*stored));
        switches = *stored;
    }
    // Words as a shell would split them, quotes honoured; nothing is run by one.
    QStringList arguments = QProcess::splitCommand(switches);
    arguments << QStringLiteral("-c") << callSign;
    // Option and value are added together or not at all; a lone -p would take the next argument as
    // its value.
    if (!lotw_notBlank(password).isEmpty())
        arguments << QStringLiteral("-p") << password;
    if (!lotw_notBlank(location).isEmpty())
        arguments << QStringLiteral("-l") << location;
    // Worth a log line but no quoting: the path stays one element of the list, spaces and all.
    if (adifPath.contains(QLatin1Char(' ')))
        debugLog(QStringLiteral("lotwCommandLine:tempFilePath contains space:[%1]").arg(adifPath));
    arguments << adifPath;
    return arguments;
}

// Works on a copy, so the real arguments stay usable. "-c CALL -p word file" is shown as "-c CALL
// -p ******** file".
QString LotwClient::shownCommand(const QString &program, const QStringList &arguments)
{
    QStringList shown = arguments;
    // Stops one short of the end because a -p in last place has no following element to mask.
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown.at(i) == QLatin1String("-p"))
            shown[i + 1] = QStringLiteral("********");
    }
    return ProcessRunner::displayCommand(program, shown);
}

// Gives one text for any ending of a run. A failed start or a timeout yields a message of its own
// in place of the program's output, and interpretTqslOutput later reads that message as if tqsl
// had printed it.
QString LotwClient::runOutputText(const ProcessResult &result, const QString &shown)
{
    if (!result.started)
        return QStringLiteral("tqsl could not be started: %1").arg(result.errorText);
    if (result.timedOut)
        return QStringLiteral("runAsCommand timed out after %1 seconds. [%2]")
            .arg(QString::number(result.elapsedSeconds, 'f', 1), shown);
    return ProcessRunner::decodeOutput(result.output);
}

// The verdict is taken from a number in brackets on the last line. For "Signing" followed by
// "Finished (0)" the code is 0 and a normal end makes it a success; with "Finished (8)" the code
// is 8 and "Signing" becomes the error line.
LotwClient::TqslOutcome LotwClient::interpretTqslOutput(const QString &output, bool endedNormally)
{
    TqslOutcome outcome;
    QStringList lines;
    // Drops empty and one-character lines. Output normally ends in a line break, whose empty
    // remainder would otherwise be taken for the last line.
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.size() >= 2)
            lines.append(line);
    if (lines.isEmpty()) {
        outcome.errorLine = QStringLiteral("NA");
        return outcome;
    }
    const QString last = lines.constLast();
    // Plain brackets are tried first, then the full-width ones used in East Asian text.
    QString codeText = lotw_between(last, u'(', u')');
    if (codeText.isEmpty())
        codeText = lotw_between(last, QChar(0xFF08), QChar(0xFF09));
    // Only digits with an optional sign make a code: "(ok)" is no success.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (number.match(codeText).hasMatch()) {
        bool ok = false;
        const int code = codeText.trimmed().toInt(&ok);
        // The pattern puts no limit on the digits, so "(99999999999)" matches but does not fit an
        // int; it becomes -1 and a failure.
        outcome.code = ok ? code : -1;
        // A printed zero is not enough: the process must also have ended normally.
        outcome.success = ok && code == 0 && endedNormally;
    }
    if (!outcome.success) {
        // The line before the last is taken as the detail, since the last one holds the closing
        // status. A single line has to serve as both.
        outcome.errorLine = lines.size() == 1 ? last : lines.at(lines.size() - 2);
        // A zero read from the output fails only through an abnormal end. The prefix says so,
        // because the line alone would not explain the failure.
        if (outcome.code == 0)
            outcome.errorLine = QStringLiteral("tqsl did not end normally: %1").arg(outcome.errorLine);
    }
    return outcome;
}

// Copies path, program and current settings into one value, so the run and its later log text
// agree even if the preferences change meanwhile. Call it after lotwPrefsHaveBeenSet has
// succeeded.
LotwClient::Run LotwClient::prepareRun(const QString &path) const
{
    const OnlineLogbookHost &host = m_logbooks.host();
    Run run;
    run.program = m_tqslAppPath;
    run.path = path;
    run.arguments = lotwArguments(path, m_stationCallSign, host.lotwPasswordField(), host.lotwLocationField());
    return run;
}

// Runs the program on the upload queue and calls judge on the main thread with its text and
// whether it ended normally. The file named in run belongs to this method from here on and is
// removed after judging.
void LotwClient::startRun(const Run &run, std::function<void(const QString &, bool)> judge)
{
    // Counted up when the run is queued and down on the main thread before judge is called, so
    // judge no longer sees its own run as pending.
    ++m_uploadsPending;
    m_transport.uploadQueue->async([run, limit = m_limits.uploadSeconds, judge = std::move(judge),
                                    alive = std::weak_ptr<int>(m_alive), this] {
        // Holds the upload queue's task until tqsl ends or the limit is reached, which is why this
        // does not happen on the main thread.
        const ProcessResult result = ProcessRunner::run(run.program, run.arguments, limit);
        const QString output = runOutputText(result, shownCommand(run.program, run.arguments));
        // A crash, a kill at the limit or a failed start fails the run whatever it printed.
        const bool endedNormally = result.started && !result.timedOut && !result.crashed;
        DispatchQueue::main()->async([output, endedNormally, judge, alive, this, path = run.path] {
            // The client pointer is captured but used only behind this test, on the main thread.
            if (alive.lock()) {
                --m_uploadsPending;
                judge(output, endedNormally);
            }
            // The run is over and judged (a failure has logged what was
            // sent): the contacts' ADIF is not left behind in the temp folder.
            QFile::remove(path);
        });
    });
}

void LotwClient::showUploadText(const QString &text)
{
    m_logbooks.host().setServiceStatus(OnlineLogbookField::lotwErrorTextField, text);
    m_logbooks.dataSource().showStatusText(text);
}

// Sends one contact with its own file and its own run, so the result can be tied to that contact
// and stamped on it. A failure before startRun is shown at once and leaves nothing pending.
void LotwClient::postNewQSOToLoTWRealTime(const QSORecord &qso, bool notification, int qsosInBatch)
{
    if (!qso) {
        debugLog(QStringLiteral("postNewQSOToLoTWRealTime:qso is nil"));
        showUploadText(QStringLiteral("qso is nil"));
        return;
    }
    // The check reports its own failures, so nothing more needs to be shown here.
    if (!lotwPrefsHaveBeenSet(qsosInBatch))
        return;
    showUploadText(QStringLiteral("Uploading %1 to LoTW").arg(qso->call()));
    const QString path = temporaryADIFPath(qso->call(), QStringLiteral("lotw"));
    QFile file(path);
    // The owner's only: the temp folder is shared, the contacts are not.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString reason = QStringLiteral("%1 %2").arg(errno).arg(QString::fromLocal8Bit(strerror(errno)));
        showUploadText(QStringLiteral("Error opening: %1 - %2").arg(path, reason));
        m_logbooks.logBookUploadError(QStringLiteral("LoTW Upload Error %1").arg(path), reason,
                                      OnlineLogbooks::alertFor(qsosInBatch));
        return;
    }
    AdifRecordWriter(m_logbooks.host().adifHost()).exportAdifQSO(&file, *qso, false);
    // Closing writes out what is still buffered; tqsl opens the file by its path and would
    // otherwise find it incomplete.
    file.close();
    const Run run = prepareRun(path);
    // The run is captured as well, because a failure is logged with the file's content and the
    // command line.
    startRun(run, [this, qso, notification, qsosInBatch, run](const QString &output, bool endedNormally) {
        judgeSingle(qso, notification, qsosInBatch, run, output, endedNormally);
    });
}

// A success stamps, sounds, shows and notifies, each as far as the settings or the caller ask for
// it. A failure logs what was sent and reports the line picked by interpretTqslOutput.
void LotwClient::judgeSingle(const QSORecord &qso, bool notification, int qsosInBatch, const Run &run,
                             const QString &output, bool endedNormally)
{
    OnlineLogbookHost &host = m_logbooks.host();
    const QStringList lines = output.split(QLatin1Char('\n'));
    debugLog(QStringLiteral("postNewQSOToLoTWRealTime:response:numlines:[%1] responseString:[%2]")
                 .arg(lines.size())
                 .arg(output));
    const TqslOutcome outcome = interpretTqslOutput(output, endedNormally);
    debugLog(QStringLiteral("postNewQSOToLoTWRealTime:resultCode:[%1] errorLine:[%2]")
                 .arg(outcome.code)
                 .arg(outcome.errorLine));
    const QString call = qso->call();
    if (outcome.success) {
        if (host.lotwComments()) {
            // The return value decides only about the log line; the upload is reported as
            // successful either way.
            if (m_logbooks.stampQslSent(qso, lotwUploadCommentsTimeStamp(false),
                                        QStringLiteral("postNewQSOToLoTWRealTime")))
                debugLog(QStringLiteral("postNewQSOToLoTWRealTime:[%1] qsl_sent:[%2]").arg(call, qso->qsl_sent()));
        }
        if (host.soundsOn())
            host.playUploadSound(true);
        showUploadText(QStringLiteral("%1 Uploaded to LoTW").arg(call));
        if (notification)
            host.showNotification(QStringLiteral("%1 Uploaded to LoTW").arg(call),
                                  QStringLiteral("QSO with %1 uploaded to LoTW").arg(call),
                                  host.thumbnailImageForQSO(*qso));
        return;
    }
    QString sent;
    // The file is still there because startRun removes it after this method returns. If it cannot
    // be read, that is logged and the error report goes on with an empty text.
    QFile file(run.path);
    if (file.open(QIODevice::ReadOnly))
        sent = QString::fromLatin1(file.readAll());
    else
        debugLog(QStringLiteral("postNewQSOToLoTWRealTime:ADIF temp file error:[%1]").arg(file.errorString()));
    debugLog(QStringLiteral("postNewQSOToLoTWRealTime:Did Not upload QSO with %1 successfully.\nADIF sent:[%2]\n"
                            "commandLine:[%3]")
                 .arg(call, sent, shownCommand(run.program, run.arguments)));
    if (host.soundsOn())
        host.playUploadSound(false);
    const QString head = QStringLiteral("Error Uploading %1 and %2 to LoTW:").arg(call, qso->my_call());
    // The status line gets the call signs and the detail, the service's own field just the detail,
    // so showUploadText with its single text does not fit here.
    m_logbooks.dataSource().showStatusText(QStringLiteral("%1 %2").arg(head, outcome.errorLine));
    host.setServiceStatus(OnlineLogbookField::lotwErrorTextField, outcome.errorLine);
    m_logbooks.logBookUploadError(QStringLiteral("LoTW Upload Error"),
                                  QStringLiteral("%1 %2").arg(head, outcome.errorLine),
                                  OnlineLogbooks::alertFor(qsosInBatch));
}

// Writes all contacts to one file and starts tqsl once, so there is one verdict for the lot and no
// stamp on any contact.
void LotwClient::postBulkQSOsToLoTW(const QSOList &qsos, bool notification)
{
    if (qsos.isEmpty()) {
        debugLog(QStringLiteral("postBulkQSOsToLoTW:no qsos to upload"));
        showUploadText(QStringLiteral("no qsos to upload"));
        return;
    }
    // The batch size is given as 1 although there are many contacts: this is one run with one
    // possible error, not a series of them.
    if (!lotwPrefsHaveBeenSet(1))
        return;
    const int count = int(qsos.size());
    showUploadText(QStringLiteral("Uploading %1 QSOs to LoTW").arg(count));
    const QString path = temporaryADIFPath(QStringLiteral("bulk"), QStringLiteral("lotw"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString reason = QStringLiteral("%1 %2").arg(errno).arg(QString::fromLocal8Bit(strerror(errno)));
        showUploadText(QStringLiteral("Error opening: %1 - %2").arg(path, reason));
        m_logbooks.logBookUploadError(QStringLiteral("LoTW Upload Error %1").arg(path), reason, true);
        return;
    }
    // Made once and passed to each export, so the loop does not have to set up date and time
    // formatting for each contact.
    const AdifDateFormatter dates = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter times = AdifDateFormatter::createADIFTimeFormatter();
    const AdifRecordWriter writer(m_logbooks.host().adifHost());
    for (const QSORecord &qso : qsos)
        if (qso)
            writer.exportAdifQSO(&file, *qso, false, &dates, &times);
    // The file must be complete on disk before the run is queued.
    file.close();
    const Run run = prepareRun(path);
    startRun(run, [this, count, notification, run](const QString &output, bool endedNormally) {
        judgeBulk(count, notification, run, output, endedNormally);
    });
}

// Receives just the number of contacts, for the messages. The outcome applies to the file as a
// whole, so an error cannot be assigned to one contact here.
void LotwClient::judgeBulk(int count, bool notification, const Run &run, const QString &output, bool endedNormally)
{
    OnlineLogbookHost &host = m_logbooks.host();
    debugLog(QStringLiteral("postBulkQSOsToLoTW:response:numlines:[%1] responseString:[%2]")
                 .arg(output.split(QLatin1Char('\n')).size())
                 .arg(output));
    const TqslOutcome outcome = interpretTqslOutput(output, endedNormally);
    if (outcome.success) {
        if (host.soundsOn())
            host.playUploadSound(true);
        showUploadText(QStringLiteral("%1 QSOs Uploaded to LoTW").arg(count));
        if (notification)
            host.showNotification(QStringLiteral("QSOs Uploaded to LoTW"),
                                  QStringLiteral("%1 QSOs uploaded to LoTW").arg(count), QString());
        return;
    }
    // Unlike the single upload, the file's content is not logged, only the masked command and the
    // response.
    debugLog(QStringLiteral("postBulkQSOsToLoTW:Did Not upload QSOs successfully\n    commandLine:[%1]\n"
                            "    responseString:[%2]")
                 .arg(shownCommand(run.program, run.arguments), output));
    if (host.soundsOn())
        host.playUploadSound(false);
    const QString head = QStringLiteral("Error Uploading %1 QSOs to LoTW:").arg(count);
    m_logbooks.dataSource().showStatusText(QStringLiteral("%1 %2").arg(head, outcome.errorLine));
    host.setServiceStatus(OnlineLogbookField::lotwErrorTextField, outcome.errorLine);
    m_logbooks.logBookUploadError(QStringLiteral("LoTW Bulk Upload Error"),
                                  QStringLiteral("%1 %2").arg(head, outcome.errorLine), true);
}

// Chooses between single runs and one bulk run by the size of the selection.
void LotwClient::uploadSelectedQSOToLoTW(const QSOList &selected)
{
    if (selected.isEmpty()) {
        UserAlert alert;
        alert.message = QStringLiteral("Nothing Selected");
        alert.informativeText = QStringLiteral("Please select the QSOs you want to upload in the Log Panel");
        alert.origin = QStringLiteral("LotwClient");
        UserAlertPresenter::present(alert);
        return;
    }
    // Checked before the question about a large selection, so the user is not asked to confirm an
    // upload that cannot start. The upload methods check again when they begin.
    if (!lotwPrefsHaveBeenSet(1))
        return;
    const int count = int(selected.size());
    // A selection of exactly bulkThreshold contacts still goes one by one and keeps its stamps;
    // one more leads to the question.
    if (count > bulkThreshold) {
        UserAlert alert;
        alert.message = QStringLiteral("%1 QSOs Selected").arg(count);
        alert.informativeText =
            QStringLiteral("If more than %1 QSOs are uploaded at a time, QSL Sent fields will not be updated")
                .arg(bulkThreshold);
        alert.buttons = {QStringLiteral("Upload"), QStringLiteral("Cancel")};
        alert.origin = QStringLiteral("LotwClient");
        // The selection is copied into the handler, since the answer may come after this method
        // has returned. Button 0 is "Upload", the first in the list above; any other answer
        // uploads nothing.
        alert.onDismiss = [this, selected, alive = std::weak_ptr<int>(m_alive)](int button) {
            if (alive.lock() && button == 0)
                postBulkQSOsToLoTW(selected, true);
        };
        UserAlertPresenter::present(alert);
        return;
    }
    // Each contact becomes its own run, spaced by batchSpacing. The batch size passed along lets
    // the error handling decide whether a failure raises an alert.
    OnlineLogbooks::sendEach(selected, m_limits.batchSpacing, m_alive, [this](const QSORecord &qso, int qsosInBatch) {
        postNewQSOToLoTWRealTime(qso, true, qsosInBatch);
    });
}
