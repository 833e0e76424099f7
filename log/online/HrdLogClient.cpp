/*
 * Turns contact and on-air commands into form POSTs and judges the text that comes back. The menu
 * methods for contacts pass through sendSelected, which checks the selection and the preferences
 * before handing each contact to postToHRDLOG; the on-air report goes there directly without a
 * contact. postToHRDLOG builds the request, the transport's queue starts it, and the reply hops
 * back to the main thread, where judge asks parseHRDLOGResult for the verdict and updates status,
 * log stamp, sound and notification. Pending replies hold a weak reference to m_alive and are
 * dropped once the client is gone.
 */
#include "log/online/HrdLogClient.h"

#include "core/FormEncoding.h"
#include "core/LenientNumber.h"
#include "log/online/OnlineLogbookHost.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"
#include "platform/URLSession.h"

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QUrl>
#include <cmath>

namespace {

const QString entryPath = QStringLiteral("/NewEntry.aspx");
const QString onAirPath = QStringLiteral("/OnAir.aspx");
const QString appName = QStringLiteral("Vellumar");
const QString errorTitle = QStringLiteral("HRDLOG Error");

// From the end of the first opening tag to the first closing tag; empty when
// either is missing or the closing tag comes first.
QString textBetween(const QString &text, const QString &open, const QString &close)
{
    // Both tags are searched for from the start of the text. In "<insert>42</insert>" the opening
    // tag is at 0 and 8 long, the closing tag at 10, so two characters from position 8 are
    // returned.
    const qsizetype openAt = text.indexOf(open);
    const qsizetype closeAt = text.indexOf(close);
    if (openAt < 0 || closeAt < 0)
        return QString();
    const qsizetype start = openAt + open.size();
    return closeAt < start ? QString() : text.mid(start, closeAt - start);
}

// The service's error text, else the whole reply.
QString errorOrReply(const QString &reply)
{
    // An empty error element counts as no error text, so the caller still gets the whole reply to
    // show.
    const QString error = textBetween(reply, QStringLiteral("<error>"), QStringLiteral("</error>"));
    return error.isEmpty() ? reply : error;
}

} // namespace

HrdLogClient::HrdLogClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport,
                           Waits waits)
    : m_logbooks(logbooks)
    , m_settings(settings)
    , m_transport(std::move(transport))
    , m_waits(waits)
{
}

// Delegates with default Waits, which puts 500 ms between the contacts of a batch.
HrdLogClient::HrdLogClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport)
    : HrdLogClient(logbooks, settings, std::move(transport), Waits())
{
}

// Releasing m_alive makes the weak references in waiting replies expire. Those replies test them
// on the main thread, so the client has to be destroyed there too.
HrdLogClient::~HrdLogClient() = default;

qint64 HrdLogClient::onAirHertz(double megahertz)
{
    const double hertz = megahertz * 1e6;
    if (!std::isfinite(hertz) || hertz <= 0.0 || hertz >= 9.0e18)
        return 0;
    // Cut, not rounded; the millionth of a hertz keeps a frequency such as
    // 14.074 MHz, whose product falls a hair below the whole number, whole.
    return qint64(std::floor(hertz + 1e-6));
}

// Puts the same text in the service's own field and in the log's status line, so both show the
// latest step or failure.
void HrdLogClient::showText(const QString &text)
{
    m_logbooks.host().setServiceStatus(OnlineLogbookField::HRDLOG_ErrorTextField, text);
    m_logbooks.dataSource().showStatusText(text);
}

// Everything that can fail locally is checked before a request is built: such a failure returns at
// once, and judge is not called for it. The settings are read here, at the time of sending.
void HrdLogClient::postToHRDLOG(const QSORecord &qso, int command, bool notification, int qsosInBatch)
{
    // The command arrives as a plain int. Refusing values outside 0 to 3 here is what lets the
    // default branch of the switch below stand for onAir alone.
    if (command < insert || command > onAir) {
        debugLog(QStringLiteral("postToHRDLOG:Invalid Command:%1").arg(command));
        return;
    }
    if (command != onAir && !qso) {
        debugLog(QStringLiteral("postToHRDLOG:qso is nil"));
        return;
    }
    OnlineLogbookHost &host = m_logbooks.host();
    const bool showAlert = OnlineLogbooks::alertFor(qsosInBatch);
    const QString code = host.hrdLogUploadKeyField();
    const QString station = host.stationCallSign();

    // Stays empty for an on-air report without a contact; that branch of the switch does not use
    // it.
    QString record;
    if (qso) {
        QString path, openError, readError;
        if (!m_logbooks.uploadRecordText(*qso, QStringLiteral("hrdlog"), &record, &path, &openError, &readError)) {
            // A non-empty openError means the record's file could not be opened, and the path is
            // then part of the message. Otherwise the failure is reported from readError.
            if (!openError.isEmpty()) {
                showText(QStringLiteral("Error opening: %1 - %2").arg(path, openError));
                m_logbooks.logBookUploadError(QStringLiteral("HRDLOG Upload Error %1").arg(path), openError, showAlert);
                return;
            }
            showText(QStringLiteral("File Error: %1").arg(readError));
            m_logbooks.logBookUploadError(QStringLiteral("HRDLOG Upload Error"), readError, showAlert);
            return;
        }
    }

    QList<QPair<QString, QString>> form{{QStringLiteral("Callsign"), station},
                                        {QStringLiteral("Code"), code},
                                        {QStringLiteral("App"), appName}};
    QString path = entryPath;
    switch (command) {
    case insert:
        showText(QStringLiteral("Uploading %1 to HRDLOG").arg(station));
        form.append({QStringLiteral("ADIFData"), record});
        break;
    // The same record text is sent twice: as the new data and as the key that names the entry to
    // change. A delete sends it as the key alone.
    case update:
        showText(QStringLiteral("Updating %1 in HRDLOG").arg(station));
        form.append({QStringLiteral("ADIFData"), record});
        form.append({QStringLiteral("Cmd"), QStringLiteral("UPDATE")});
        form.append({QStringLiteral("ADIFKey"), record});
        break;
    case remove:
        showText(QStringLiteral("Deleting %1 from HRDLOG").arg(station));
        form.append({QStringLiteral("Cmd"), QStringLiteral("DELETE")});
        form.append({QStringLiteral("ADIFKey"), record});
        break;
    default: {
        showText(QStringLiteral("Sending HRDLOG OnAir message"));
        path = onAirPath;
        const OnAirStation onAir = host.onAirStation();
        form.append({QStringLiteral("Frequency"), QString::number(onAirHertz(onAir.receiveMegahertz))});
        form.append({QStringLiteral("Mode"), onAir.mode});
        form.append({QStringLiteral("Radio"), onAir.radio});
        // %g keeps six significant digits, so a longitude of -122.41942 is sent as -122.419.
        form.append({QStringLiteral("Lat"), QString::asprintf("%g", onAir.latitude)});
        form.append({QStringLiteral("Long"), QString::asprintf("%g", onAir.longitude)});
        break;
    }
    }
    const QByteArray body = encodePostDictionary(form);

    QString server = m_settings.hrdLogServerUrl.value().trimmed();
    // Both paths begin with a slash, so trailing ones are cut from the setting; otherwise the
    // joined address would contain a double slash.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    QNetworkRequest request{QUrl(server + path)};
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    // The length is that of the encoded body in bytes, so it has to be taken after
    // encodePostDictionary.
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    if (!m_transport.extraCaCertificates.isEmpty()) {
        // Certificates stay checked; only the set of trusted authorities grows.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_transport.extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    // Everything the verdict needs is copied now. The messages therefore name the station call
    // that was sent, even if the setting changes while the reply is under way.
    auto judgeReply = [this, qso, command, notification, qsosInBatch, station](const QByteArray &data,
                                                                               const QString &error) {
        judge(qso, command, notification, qsosInBatch, station, data, error);
    };
    // The queued work uses copies and does not touch the client. The session is a raw pointer, so
    // it must outlive the queued requests.
    m_transport.queue->async([session = m_transport.session, request, body, judgeReply,
                              alive = std::weak_ptr<int>(m_alive)] {
        session->dataTask(
            request,
            [judgeReply, alive](const URLSession::Reply &reply) {
                // The weak reference is tested after the hop to the main thread, directly before
                // judgeReply uses the client; a test made earlier could be out of date by then.
                DispatchQueue::main()->async([judgeReply, alive, data = reply.data, error = reply.error] {
                    if (alive.lock())
                        judgeReply(data, error);
                });
            },
            body);
    });
}

// Checks the transport error first, then the reply's content, and does the work of a success last.
// Both kinds of failure end with the failure sound, if sounds are on, the status text and an
// upload error.
void HrdLogClient::judge(const QSORecord &qso, int command, bool notification, int qsosInBatch,
                         const QString &station, const QByteArray &data, const QString &transportError)
{
    OnlineLogbookHost &host = m_logbooks.host();
    const QString call = qso ? qso->call() : QString();
    QString successText, errorText;
    switch (command) {
    case insert:
        successText = QStringLiteral("%1 Uploaded to HRDLOG").arg(station);
        errorText = QStringLiteral("Error Uploading %1 and %2 to HRDLOG").arg(call, station);
        break;
    case update:
        successText = QStringLiteral("%1 Updated in HRDLOG").arg(call);
        errorText = QStringLiteral("Error Updating %1 and %2 in HRDLOG").arg(call, station);
        break;
    case remove:
        successText = QStringLiteral("%1 Deleted from HRDLOG").arg(station);
        errorText = QStringLiteral("Error Deleting %1 and %2 from HRDLOG").arg(call, station);
        break;
    default:
        successText = QStringLiteral("HRDLOG Station On Air");
        errorText = QStringLiteral("Error reporting HRDLOG Station On Air");
        break;
    }
    const bool showAlert = OnlineLogbooks::alertFor(qsosInBatch);
    // Tested before the data, since a failed connection may leave no data and its own error says
    // more than "No Data From Server".
    if (!transportError.isEmpty()) {
        if (host.soundsOn())
            host.playUploadSound(false);
        const QString text = QStringLiteral("%1 %2").arg(errorText, transportError);
        showText(text);
        m_logbooks.logBookUploadError(errorTitle, text, showAlert);
        return;
    }
    QString result;
    if (!parseHRDLOGResult(data, command, &result)) {
        if (host.soundsOn())
            host.playUploadSound(false);
        const QString text = QStringLiteral("%1: %2").arg(errorText, result);
        showText(text);
        m_logbooks.logBookUploadError(errorTitle, text, showAlert);
        return;
    }
    debugLog(QStringLiteral("postToHRDLOG:[%1] [%2]").arg(successText, result));
    showText(QStringLiteral("%1: %2").arg(successText, result));
    // The on-air report ends here because it has no contact: the stamp and the notification below
    // need one. It also plays no success sound.
    if (command == onAir) {
        if (notification)
            host.showNotification(QStringLiteral("HRDLOG On Air"), QStringLiteral("HRDLOG notified that we are On Air"),
                                  QString());
        return;
    }
    // A deleted contact stays in the local log unstamped: it was not uploaded.
    if (command != remove && host.hrdLogMarkQSL())
        m_logbooks.stampQslSent(qso, m_logbooks.HRDLOGCommentsTimeStamp(), QStringLiteral("postToHRDLOG"));
    if (host.soundsOn())
        host.playUploadSound(true);
    // Dereferencing the contact is allowed here because postToHRDLOG refuses a null one for
    // insert, update and remove, and onAir has already returned.
    if (notification)
        host.showNotification(QStringLiteral("%1 in HRDLOG").arg(call), successText, host.thumbnailImageForQSO(*qso));
}

// For insert, update and remove, success means a number of at least 1 inside the command's tag.
// "<insert>1</insert>" gives "id=1" and true; "<insert>0</insert>" gives "Duplicate QSO" and
// false; "<update>0</update>" gives "id=0" and false.
bool HrdLogClient::parseHRDLOGResult(const QByteArray &data, int command, QString *resultString)
{
    if (data.isEmpty()) {
        *resultString = QStringLiteral("No Data From Server");
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString reply = decoder.decode(data);
    // Decoding is strict: a byte sequence that is not valid UTF-8 rejects the whole reply instead
    // of being judged with replacement characters in it.
    if (decoder.hasError() || reply.isEmpty()) {
        *resultString = QStringLiteral("Data From Server did not decode");
        return false;
    }
    if (command < insert || command > onAir) {
        *resultString = QStringLiteral("Unrecognized command:%1").arg(command);
        return false;
    }
    // onAir has no tag of its own and is looked up under "insert".
    const QString tag = command == update ? QStringLiteral("update")
                      : command == remove ? QStringLiteral("delete")
                                          : QStringLiteral("insert");
    const QString inner =
        textBetween(reply, QStringLiteral("<%1>").arg(tag), QStringLiteral("</%1>").arg(tag));
    // Covers a missing tag and an empty element alike; the caller then shows the service's error
    // text or the whole reply.
    if (inner.isEmpty()) {
        *resultString = errorOrReply(reply);
        return false;
    }
    // Any text inside the tag counts as success for an on-air report; it is not read as a number.
    if (command == onAir) {
        *resultString = inner;
        return true;
    }
    const qint64 value = LenientNumber::leadingInteger64(inner);
    if (command == insert && value == 0) {
        *resultString = QStringLiteral("Duplicate QSO");
        return false;
    }
    *resultString = QStringLiteral("id=%1").arg(value);
    return value >= 1;
}

// ---- Menu commands ----

void HrdLogClient::sendSelected(const QSOList &selected, int command, const QString &nothingText,
                                const QString &tooManyText)
{
    // The selection is judged before the preferences, so an unsuitable selection ends the command
    // without any question about settings.
    if (!OnlineLogbooks::selectionAccepted(selected, nothingText, tooManyText, QStringLiteral("HrdLogClient")))
        return;
    if (!m_logbooks.HRDLOGPrefsHaveBeenSet(int(selected.size())))
        return;
    // Contacts go out one by one, spaced by batchSpacing, each as its own request with its own
    // verdict and notification. The batch size travels along so that postToHRDLOG and judge can
    // decide on alerts.
    OnlineLogbooks::sendEach(selected, m_waits.batchSpacing, m_alive,
                             [this, command](const QSORecord &qso, int qsosInBatch) {
                                 postToHRDLOG(qso, command, true, qsosInBatch);
                             });
}

void HrdLogClient::uploadSelectedQSOToHRDLOG(const QSOList &selected)
{
    sendSelected(selected, insert, QStringLiteral("Please select the QSOs you want to upload in the Log Panel"),
                 QStringLiteral("Please select %1 or fewer QSOs to upload in the Log Panel or export to ADIF and upload"));
}

void HrdLogClient::updateSelectedQSOInHRDLOG(const QSOList &selected)
{
    sendSelected(selected, update, QStringLiteral("Please select the QSOs you want to update in the Log Panel"),
                 QStringLiteral("Please select %1 or fewer QSOs to update"));
}

void HrdLogClient::deleteSelectedQSOInHRDLOG(const QSOList &selected)
{
    sendSelected(selected, remove,
                 QStringLiteral("Please select the QSOs you want to delete from HRDLog in the Log Panel"),
                 QStringLiteral("Please select %1 or fewer QSOs to delete"));
}

void HrdLogClient::reportOnAirHRDLOG()
{
    // The null contact is accepted for onAir alone, and the batch size of 1 treats the report like
    // a single upload.
    if (m_logbooks.HRDLOGPrefsHaveBeenSet(1))
        postToHRDLOG(nullptr, onAir, true, 1);
}
