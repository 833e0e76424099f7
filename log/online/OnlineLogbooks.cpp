/*
 * Gives the logbook clients their common steps around an upload or download: credential checks,
 * error reports, stamps and files. Settings are read from the host at each call; the QRZ and Club
 * Log checks copy what they accept into members, so those copies are current only after a check
 * that returned true. Missing credentials are reported through logBookUploadError, which picks
 * between alert and notification. Stamping changes the contacts in memory under the log's lock,
 * then saves them, then reloads the table.
 */
#include "log/online/OnlineLogbooks.h"

#include "core/DateStamps.h"
#include "core/FileHelpers.h"
#include "core/DateTimeHelpers.h"
#include "core/TextFileWriting.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifRecordWriter.h"
#include "log/online/OnlineLogbookHost.h"
#include "log/store/QSODataSource.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace {

UserAlert onlineLogbookAlert(const QString &title, const QString &text)
{
    UserAlert alert;
    alert.message = title;
    alert.informativeText = text;
    alert.origin = QStringLiteral("OnlineLogbooks");
    return alert;
}

// A modal alert's text on one line: every line break becomes ", ".
QString alertTextOnOneLine(QString text)
{
    // The pair has to go first; otherwise "a\r\nb" would turn into "a, , b" instead of "a, b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    text.replace(QLatin1Char('\r'), QStringLiteral(", "));
    text.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return text;
}

} // namespace

// Both are held by reference, so the host and the data source have to outlive this object.
OnlineLogbooks::OnlineLogbooks(OnlineLogbookHost &host, QSODataSource &dataSource)
    : m_host(host)
    , m_dataSource(dataSource)
{
}

// The notification carries the error with its line breaks as received; only the alert gets it on
// one line. The unattended switch is read at each call, so a change takes effect with the next
// error.
void OnlineLogbooks::logBookUploadError(const QString &title, const QString &error, bool showAlert)
{
    const bool suppress = m_host.supressUploadAlerts();
    // Title and error are filled in by one arg call, so a "%1" inside a service's error text is
    // not taken for a placeholder.
    debugLog(QStringLiteral("logBookUploadError:showAlert:[%1] suppress alerts:[%2] title:[%3] andError:[%4]")
                 .arg(int(showAlert))
                 .arg(suppress ? QStringLiteral("YES") : QStringLiteral("NO"), title, error));
    if (!showAlert || suppress) {
        m_host.showNotification(title, error, QString());
        return;
    }
    UserAlertPresenter::present(onlineLogbookAlert(title, alertTextOnOneLine(error)));
}

void OnlineLogbooks::logBookConfirmationError(const QString &title, const QString &error, bool showAlert)
{
    debugLog(QStringLiteral("logBookConfirmationError:showAlert:[%1] title:[%2] andError:[%3]")
                 .arg(int(showAlert))
                 .arg(title, error));
    if (!showAlert) {
        m_host.showNotification(title, error, QString());
        return;
    }
    UserAlertPresenter::present(onlineLogbookAlert(title, alertTextOnOneLine(error)));
}

// Tests silently and only for some text: a key of 5 characters counts as in use here but is turned
// down by qrzPrefsHaveBeenSet.
bool OnlineLogbooks::qrzLogInUse() const
{
    return !m_host.qrzUploadAPIKeyField().isEmpty();
}

// The key is measured as the host returns it, without trimming, so a trailing space makes 20
// characters and fails. A failed check leaves the previously accepted key in place; callers have
// to look at the result before they use qrzUploadAPIKey().
bool OnlineLogbooks::qrzPrefsHaveBeenSet(int level)
{
    // Without a database the check ends before the key is looked at, and nothing more is reported
    // from here.
    if (!m_dataSource.dbAvailableWithAlert())
        return false;
    const QString key = m_host.qrzUploadAPIKeyField();
    if (key.size() == qrzKeyLength) {
        m_qrzUploadAPIKey = key;
        return true;
    }
    // The key itself is a credential: only its length is shown and logged.
    QString text = QStringLiteral("Please enter your QRZ Logbook API Key in the QRZ XML Lookup Preferences");
    if (!key.isEmpty())
        text += QStringLiteral(" You entered a key of %1 characters").arg(key.size());
    // Level 1 may raise an alert; a batch of 2, or the 12 of the all-confirmations command, gives
    // a notification. The status line and the preferences follow in both cases.
    logBookUploadError(QStringLiteral("QRZ Logbook API Key Missing or wrong length"), text, level < 2);
    m_host.setServiceStatus(OnlineLogbookField::qrzUploadErrorTextField, QStringLiteral("Missing QRZ Logbook API Key"));
    m_host.openLookupPreferences(0);
    if (!key.isEmpty())
        debugLog(QStringLiteral("qrzPrefsHaveBeenSet:API Key wrong length:%1 (should be %2)")
                     .arg(key.size())
                     .arg(qrzKeyLength));
    return false;
}

// True means stop: the contact must not be sent under this station call. The isEmpty tests are
// needed because two empty calls would compare equal and let the contact pass. "n0call" matches
// "N0CALL", but "N0CALL/P" does not.
bool OnlineLogbooks::missingMyCall(const QString &label, const QSOObject &qso, bool showAlert)
{
    const QString station = m_host.stationCallSign();
    const QString myCall = qso.my_call();
    if (!station.isEmpty() && !myCall.isEmpty() && station.compare(myCall, Qt::CaseInsensitive) == 0)
        return false;
    const QString text = QStringLiteral("%1:QSO my_call:%2 does not match station call:%3 for QSO with %4")
                             .arg(label, myCall, station, qso.call());
    m_host.setServiceStatus(OnlineLogbookField::qrzUploadErrorTextField, text);
    logBookUploadError(QStringLiteral("%1 Error").arg(label), text, showAlert);
    return true;
}

bool OnlineLogbooks::clubLogInUse() const
{
    return !m_host.stationCallSign().isEmpty() && !m_host.clubLogPasswordField().isEmpty()
        && !m_host.clubLogEmailField().isEmpty();
}

// Goes through call, password and e-mail in turn and stops at the first one missing, so the
// operator hears of one at a time. Each value is kept as soon as it passes: after false, m_clubLog
// can hold a new call beside an earlier password, so clubLogCredentials() is meant to be read only
// after true.
bool OnlineLogbooks::clubLogPrefsHaveBeenSet(int level)
{
    if (!m_dataSource.dbAvailableWithAlert())
        return false;
    const bool showAlert = alertFor(level);
    // The pane of the lookup preferences that holds the Club Log account.
    constexpr int clubLogPane = 5;
    const QString station = m_host.stationCallSign();
    if (station.isEmpty()) {
        logBookUploadError(QStringLiteral("Call Sign Missing"),
                           QStringLiteral("Please enter your Call sign in the Station Preferences"), showAlert);
        m_host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, QStringLiteral("Missing Call Sign"));
        m_host.selectMainTab(0);
        return false;
    }
    m_clubLog.stationCallSign = station;
    const QString password = m_host.clubLogPasswordField();
    if (password.isEmpty()) {
        logBookUploadError(QStringLiteral("Club Log Password Missing"),
                           QStringLiteral("Please enter your Password in the Lookup Preferences/Club Log"), showAlert);
        m_host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, QStringLiteral("Missing Password"));
        m_host.openLookupPreferences(clubLogPane);
        return false;
    }
    m_clubLog.password = password;
    const QString email = m_host.clubLogEmailField();
    if (email.isEmpty()) {
        logBookUploadError(QStringLiteral("Club Log Email Address Missing"),
                           QStringLiteral("Please enter your email address in the Lookup Preferences/Club Log"),
                           showAlert);
        m_host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, QStringLiteral("Missing Email Address"));
        m_host.openLookupPreferences(clubLogPane);
        return false;
    }
    m_clubLog.email = email;
    return true;
}

bool OnlineLogbooks::eqslInUse() const
{
    return !m_host.stationCallSign().isEmpty() && !m_host.eQSLPasswordField().isEmpty();
}

// The user name is required here although eqslInUse does not look at it, so a service that counts
// as in use can still fail this check. Nothing is copied, unlike in the Club Log check: true only
// says that both fields held text at that moment.
bool OnlineLogbooks::eQSLPrefsHaveBeenSet(int level)
{
    if (!m_dataSource.dbAvailableWithAlert())
        return false;
    const bool showAlert = alertFor(level);
    // The pane of the lookup preferences that holds the eQSL account.
    constexpr int eqslPane = 6;
    if (m_host.eQSLUsernameField().isEmpty()) {
        logBookUploadError(QStringLiteral("eQSL Username Missing"),
                           QStringLiteral("Please enter your eQSL Username in the Lookup Preferences/eQSL"), showAlert);
        m_host.setServiceStatus(OnlineLogbookField::eQSLErrorTextField, QStringLiteral("Missing eQSL Username"));
        m_host.openLookupPreferences(eqslPane);
        return false;
    }
    if (m_host.eQSLPasswordField().isEmpty()) {
        logBookUploadError(QStringLiteral("eQSL Password Missing"),
                           QStringLiteral("Please enter your Password in the Lookup Preferences/eQSL"), showAlert);
        m_host.setServiceStatus(OnlineLogbookField::eQSLErrorTextField, QStringLiteral("Missing Password"));
        m_host.openLookupPreferences(eqslPane);
        return false;
    }
    return true;
}

bool OnlineLogbooks::hrdLogInUse() const
{
    return !m_host.stationCallSign().isEmpty() && !m_host.hrdLogUploadKeyField().isEmpty();
}

// Tests only that call and upload code are present, not their form, and keeps no copy of either.
bool OnlineLogbooks::HRDLOGPrefsHaveBeenSet(int level)
{
    if (!m_dataSource.dbAvailableWithAlert())
        return false;
    const bool showAlert = alertFor(level);
    // The pane of the lookup preferences that holds the HRDLOG upload code.
    constexpr int hrdLogPane = 4;
    if (m_host.stationCallSign().isEmpty()) {
        logBookUploadError(QStringLiteral("Call Sign Missing"),
                           QStringLiteral("Please enter your Call sign in the Station Preferences"), showAlert);
        m_host.setServiceStatus(OnlineLogbookField::HRDLOG_ErrorTextField, QStringLiteral("Missing Call Sign"));
        m_host.selectMainTab(0);
        return false;
    }
    if (m_host.hrdLogUploadKeyField().isEmpty()) {
        logBookUploadError(QStringLiteral("HRDLOG Upload Code Missing"),
                           QStringLiteral("Please enter your Upload Code in the Lookup Preferences/HRDLOG"), showAlert);
        m_host.setServiceStatus(OnlineLogbookField::HRDLOG_ErrorTextField, QStringLiteral("Missing Upload Code"));
        m_host.openLookupPreferences(hrdLogPane);
        return false;
    }
    return true;
}

// The limit itself is allowed: 100 contacts pass, 101 bring the alert. Both refusals share the one
// present call at the end.
bool OnlineLogbooks::selectionAccepted(const QSOList &selected, const QString &nothingText,
                                       const QString &tooManyText, const QString &origin)
{
    UserAlert alert;
    alert.origin = origin;
    if (selected.isEmpty()) {
        alert.message = QStringLiteral("Nothing Selected");
        alert.informativeText = nothingText;
    } else if (selected.size() > maxSelected) {
        alert.message = QStringLiteral("Too Many Selected");
        alert.informativeText = tooManyText.arg(maxSelected);
    } else {
        return true;
    }
    UserAlertPresenter::present(alert);
    return false;
}

// A single contact is sent before this returns, without asking alive. Several are all handed to
// the main queue up front, and an empty list sends nothing.
void OnlineLogbooks::sendEach(const QSOList &selected, std::chrono::milliseconds spacing,
                              const std::weak_ptr<int> &alive,
                              const std::function<void(const QSORecord &, int)> &send)
{
    const int count = int(selected.size());
    if (count == 1) {
        send(selected.constFirst(), 1);
        return;
    }
    for (int index = 0; index < count; ++index) {
        // Delays count from now, not from the previous send: with a spacing of 500 ms the first
        // three contacts are due at 0, 500 and 1000 ms. The lambda holds its own copies of the
        // contact and of send, because the caller's references may be gone when it runs.
        DispatchQueue::main()->after(spacing * index, [alive, send, qso = selected.at(index), count] {
            // The weak pointer keeps waiting sends from prolonging the owner's life. It is tested
            // when each turn comes, so sends already queued are dropped quietly once the owner has
            // gone.
            if (alive.lock())
                send(qso, count);
        });
    }
}

// The time is passed in, which keeps the result independent of the clock; the three wrappers below
// supply the current UTC time.
QString OnlineLogbooks::timeStamp(const QString &service, bool update, const QDateTime &now)
{
    return (update ? QStringLiteral("Updated in %1 %2") : QStringLiteral("Uploaded to %1 %2"))
        .arg(service, DateTimeHelpers::adifDateNoSeconds(now));
}

QString OnlineLogbooks::qrzUploadCommentsTimeStamp(bool update) const
{
    return timeStamp(QStringLiteral("QRZ Logbook"), update, Clock::nowUtc());
}

QString OnlineLogbooks::eQSLCommentsTimeStamp() const
{
    return timeStamp(QStringLiteral("eQSL"), false, Clock::nowUtc());
}

QString OnlineLogbooks::HRDLOGCommentsTimeStamp() const
{
    return timeStamp(QStringLiteral("HRDLOG"), false, Clock::nowUtc());
}

// The one-contact form of stampContacts; the comments field is left alone.
bool OnlineLogbooks::stampQslSent(const QSORecord &qso, const QString &stamp, const QString &caller)
{
    return stampContacts(QSOList{qso}, stamp, qslSentField, caller);
}

// "A" with the stamp "B" gives "A, B"; an empty text gives just "B", with no leading separator.
// Earlier stamps are not looked for, so repeated uploads add up in the field.
QString OnlineLogbooks::withStamp(const QString &before, const QString &stamp)
{
    return before.isEmpty() ? stamp : before + QStringLiteral(", ") + stamp;
}

// fields is a bit mask: 1 stamps the comments, 2 qsl_sent, 3 both. An empty list counts as
// success. False covers two states: without the lock the contacts are untouched, while after a
// failed save they already carry the stamp in memory.
bool OnlineLogbooks::stampContacts(const QSOList &qsos, const QString &stamp, int fields, const QString &caller)
{
    if (qsos.isEmpty())
        return true;
    {
        // The contacts are the log's own: other queues read them under this lock.
        NamedLockGuard lock(m_dataSource.qso_array_lock(), "stampContacts", m_dataSource.lockDeadline());
        // The guard can come back without the lock, and then nothing may be changed.
        if (!lock) {
            debugLog(QStringLiteral("%1:updateDatabase error").arg(caller));
            return false;
        }
        for (const QSORecord &qso : qsos) {
            if (fields & commentsField)
                qso->setComments(withStamp(qso->comments(), stamp));
            if (fields & qslSentField)
                qso->setQsl_sent(withStamp(qso->qsl_sent(), stamp));
        }
    }
    // The block above has ended, so its lock is released: neither the disk write nor the reload
    // runs under this hold.
    QSOList toSave = qsos;
    if (m_dataSource.writeQSOsToDisk(toSave, caller) < 1) {
        debugLog(QStringLiteral("%1:updateDatabase error").arg(caller));
        return false;
    }
    m_dataSource.reloadRecords();
    return true;
}

// Writes, closes, reopens and reads back, so the caller gets what reached the file, decoded as
// UTF-8. The string that is set tells the failures apart: openError when the file could not be
// opened for writing, readError for trouble afterwards. *path stays set after the removal, so a
// message can still name the file.
bool OnlineLogbooks::uploadRecordText(const QSOObject &qso, const QString &serviceWord, QString *record,
                                      QString *path, QString *openError, QString *readError,
                                      const QString &extraFields) const
{
    *path = temporaryADIFPath(qso.call(), serviceWord);
    QFile file(*path);
    // Only the owner is given read and write permission, since a temporary folder may be shared
    // with other users of the machine.
    if (path->isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *openError = QStringLiteral("%1 %2").arg(errno).arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    AdifRecordWriter(m_host.adifHost()).exportAdifQSO(&file, qso, false, nullptr, nullptr, extraFields);
    // Flushing pushes buffered data out now, so a full disk shows up here and not as a shortened
    // record read back. error() also catches a write that failed during the export.
    const bool written = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    if (!written) {
        *readError = file.errorString();
        // Once the file has been opened, each way out removes it, so a failed upload leaves none
        // behind.
        file.remove();
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *readError = file.errorString();
        file.remove();
        return false;
    }
    *record = QString::fromUtf8(file.readAll());
    file.close();
    file.remove();
    return true;
}

QString OnlineLogbooks::writeConfirmationReport(const QString &prefix, const QString &text, QString *error) const
{
    const QString folder = m_host.adifReportsPath();
    // Two pages within one second keep both files.
    const QString path =
        TextFileWriting::safeFilePath(QStringLiteral("%1/%2_%3.adi").arg(folder, prefix, debugTimeStamp()));
    // The reason also decides the result: still empty after this chain means the file was written.
    // That is why the last branch supplies a text when the writer fails without giving one;
    // otherwise the path of an unwritten file would be returned as a success. An empty folder name
    // is caught before anything is created.
    QString reason;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        reason = QStringLiteral("the reports folder %1 cannot be made").arg(folder);
    else if (!TextFileWriting::writeUTF8ToFile(text, path, &reason) && reason.isEmpty())
        reason = QStringLiteral("the file cannot be written");
    if (reason.isEmpty())
        return path;
    // error may be null for a caller that needs only the path; the empty result still tells of the
    // failure.
    if (error)
        *error = reason;
    return QString();
}
