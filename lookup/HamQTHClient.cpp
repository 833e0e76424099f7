/*
 * Looks calls up on HamQTH, which answers only to a session id. With an id stored, the request
 * goes out at once; without one, a login is sent first, and its reply stores the id and starts the
 * lookup again. Login and lookup replies go through the same reader map, which yields session and
 * station objects. The id lives in the account host, not in this class, and is emptied when the
 * service no longer knows the session, so the next lookup logs in anew. Status texts are passed to
 * the main queue when the caller is on another thread.
 */
#include "lookup/HamQTHClient.h"

#include "core/SecretRedaction.h"
#include "core/TextEscaping.h"
#include "lookup/CallbookReplyReader.h"
#include "lookup/HamQTHRecord.h"
#include "lookup/HamQTHRecordMapping.h"
#include "lookup/HamQTHSession.h"
#include "log/entry/LookupControllerResources.h"
#include "lookup/LookupDispatcher.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"

namespace {

using Field = CallbookAccountHost::StatusField;

const QString defaultSiteRoot = QStringLiteral("https://www.hamqth.com");
// Caller index of a failed login: never a primary service, so no fallback.
constexpr qint64 hamQTHKeyCaller = 9;

// The root starts the session, so its children land in it whatever encloses
// them; "search" starts a station.
CallbookReplyReader hamQTHReplyReader()
{
    // The reader map below names its classes by text, so both are registered before a reader is
    // handed out.
    XMLModelObject::registerClass(HamQTHSession::modelClassDescription());
    XMLModelObject::registerClass(HamQTHRecord::modelClassDescription());
    return CallbookReplyReader({{QStringLiteral("HamQTH"), QStringLiteral("HamQTHSession")},
                                {QStringLiteral("search"), QStringLiteral("HamQTHRecord")}});
}

// The attributes may be absent; the version is then empty, and the callers leave the version field
// alone.
QString hamQTHRootVersion(const HamQTHSession &session)
{
    const auto &attributes = session.rawAttributes();
    return attributes ? attributes->value(QStringLiteral("HamQTH.version")) : QString();
}

} // namespace

HamQTHClient::HamQTHClient(LookupDispatcher &dispatcher, LookupResults &results, CallbookAccountHost &account)
    : CallbookClient(dispatcher)
    , m_results(results)
    , m_account(account)
    , m_login(dispatcher)
{
}

qint64 HamQTHClient::serviceIndex() const { return LookupService::HamQTH; }

// Read from the account host at each use, so a key stored or cleared elsewhere takes effect at
// once.
QString HamQTHClient::hamQTHSessionKey() const { return m_account.sessionKey(LookupService::HamQTH); }
void HamQTHClient::setHamQTHSessionKey(const QString &key) { m_account.setSessionKey(LookupService::HamQTH, key); }

QString HamQTHClient::siteRoot() const
{
    QString host = dispatcher().host().serviceHost(LookupService::HamQTH);
    if (host.isEmpty())
        return defaultSiteRoot;
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("https://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

// Name and password are encoded, so their characters cannot end a parameter early. They still
// stand in the address, which is why loginFinished logs only a redacted form of it.
QUrl HamQTHClient::loginUrl(const QString &username, const QString &password) const
{
    return QUrl(QStringLiteral("%1/xml.php?u=%2&p=%3")
                    .arg(siteRoot(), TextEscaping::stringByUrlEncoding(username),
                         TextEscaping::stringByUrlEncoding(password)));
}

// The account parameters go unused: the session id stands in for them, so a key must be stored
// before this address is of use.
QUrl HamQTHClient::requestUrl(const QString &call, const QString &, const QString &) const
{
    // The id comes from the service: encoded, so that it cannot add to the query.
    return QUrl(QStringLiteral("%1/xml.php?id=%2&callsign=%3&prg=%4")
                    .arg(siteRoot(), TextEscaping::stringByUrlEncoding(hamQTHSessionKey()),
                         TextEscaping::stringByUrlEncoding(call),
                         TextEscaping::stringByUrlEncoding(m_account.agentString())));
}

void HamQTHClient::lookupFromSpot(const SpotRecord &spot, const QString &call, const QString &username,
                                  const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate)
{
    // The stored key alone decides the path; whether the service still accepts it shows only in
    // the reply.
    if (!hamQTHSessionKey().isEmpty()) {
        sendRequest(spot, call, requestUrl(call, username, password), followUp, qsoToUpdate);
        return;
    }
    debugLog(QStringLiteral("requesting hamQTHSessionKey"));
    const QUrl url = loginUrl(username, password);
    // Spot, address, follow-up and QSO are captured by value, because this method has returned by
    // the time the reply comes.
    m_login.send(url, false, [this, spot, url, followUp, qsoToUpdate](const URLSession::Reply &reply) {
        loginFinished(spot, url, followUp, qsoToUpdate, reply);
    });
}

// A login ends in one of three ways: a transport failure passes the spot to the secondary lookup,
// a stored key starts the real lookup, and a reply that leaves no key just displays the spot and
// closes a QSO update.
void HamQTHClient::loginFinished(const SpotRecord &spot, const QUrl &url, FollowUp followUp,
                                 const QSORecord &qsoToUpdate, const URLSession::Reply &reply)
{
    LookupHost &host = dispatcher().host();
    const QString shownUrl = SecretRedaction::withoutSecrets(url.toString());
    if (!reply.ok()) {
        const QString error = SecretRedaction::withoutSecrets(reply.error);
        debugLog(QStringLiteral("lookupHamQTHFromSpot:keyurl:[%1] error:[%2]").arg(shownUrl, error));
        dispatcher().secondaryLookUp(spot, hamQTHKeyCaller);
        host.stopProgressAnimation();
        showStatus(Field::hamQTHErrorTextField, QStringLiteral("%1 %2").arg(spot->baseCall, error));
        dispatcher().lookupErrorForUrl(url.toString(), reply.error);
        debugLog(QStringLiteral("lookupHamQTHFromSpot:didFailWithError:Call:[%1] Requested URL:[%2]\nerror:[%3]")
                     .arg(spot->baseCall, shownUrl, error));
        return;
    }
    host.stopProgressAnimation();
    // Must run before the key is tested below, since it is what stores the id from this reply.
    hamQTHSentKey(reply.data);
    // This test keeps the login from repeating without end: lookupFromSpot sends the request
    // directly when a key is there, but would log in again without one.
    if (!hamQTHSessionKey().isEmpty()) {
        lookupFromSpot(spot, spot->baseCall, host.username(LookupService::HamQTH),
                       host.password(LookupService::HamQTH), followUp, qsoToUpdate);
        return;
    }
    debugLog(QStringLiteral("lookupHamQTHFromSpot:No key received"));
    host.displaySpotOnScreen(spot);
    // A QSO update is told that no answer will come, since no request was sent that could end it.
    if (isQsoUpdate(followUp))
        host.followUpEndedWithoutAnswer(followUp);
}

// An unreadable reply or one without an id leaves the stored key as it was; loginFinished then
// judges by the key alone.
void HamQTHClient::hamQTHSentKey(const QByteArray &reply)
{
    CallbookReplyReader reader = hamQTHReplyReader();
    if (!reader.parse(reply)) {
        debugLog(QStringLiteral("LookupController:hamQTHSentKey:error:[%1]")
                     .arg(SecretRedaction::withoutSecrets(reader.errorText())));
        return;
    }
    for (const XMLModelObjectPtr &object : reader.parsedModelObjects()) {
        // The cast gives null for objects of another class, which are passed over.
        auto *session = dynamic_cast<HamQTHSession *>(object.get());
        if (!session)
            continue;
        // The version is an attribute of the root element, not a child, so it has to be fetched
        // from the raw attributes.
        session->version = hamQTHRootVersion(*session);
        if (!session->session_id.isEmpty()) {
            setHamQTHSessionKey(session->session_id);
            showStatus(Field::hamQTHKeyTextField, session->session_id);
        }
        // Not an alternative to the id: one session may carry both, and each is handled.
        if (!session->error.isEmpty()) {
            showStatus(Field::hamQTHErrorTextField, session->error);
            dispatcher().lookupErrorForUrl(QStringLiteral("HamQTH Key"), session->error);
        }
        if (!session->version.isEmpty())
            showStatus(Field::hamQTHVersionTextField, session->version);
    }
}

// Returns true only when a station record was mapped. A reply with nothing but a session, such as
// one reporting an unknown call, gives false, as does an unreadable one.
bool HamQTHClient::hamQTHSentXMLData(const SpotRecord &spot, const QByteArray &reply, const QString &call,
                                     bool display)
{
    CallbookReplyReader reader = hamQTHReplyReader();
    bool recordApplied = false;
    if (reader.parse(reply)) {
        for (const XMLModelObjectPtr &object : reader.parsedModelObjects()) {
            if (auto *record = dynamic_cast<HamQTHRecord *>(object.get())) {
                HamQTHRecordMapping::apply(*record, *spot, call, m_account.includeComments(), m_results);
                recordApplied = true;
            } else if (auto *session = dynamic_cast<HamQTHSession *>(object.get())) {
                // The flag covers only the objects earlier in the list: a session listed before
                // the station is still handled in full.
                applySession(*session, spot, call, recordApplied);
            } else {
                debugLog(QStringLiteral("hamQTHSentXMLData:Unrecognized model object:[%1]").arg(object->className()));
            }
        }
    }
    // The error text is set only by a failed parse, so this block is skipped for replies that were
    // read.
    if (!reader.errorText().isEmpty()) {
        debugLog(QStringLiteral("hamQTHSentXMLData:parse error:[%1]\ncacheData;[%2]")
                     .arg(reader.errorText(), CallbookReplyReader::quotedReply(reply)));
        showStatus(Field::hamQTHErrorTextField, reader.errorText());
    }
    // Runs after a parse error or a session error too, so the spot's display is completed even
    // without a record.
    if (display)
        dispatcher().host().completeDisplayAndStoreSpot(spot);
    return recordApplied;
}

// Once a station has been mapped the lookup has succeeded, so the session's id and error are left
// aside and only the key and version display is refreshed.
void HamQTHClient::applySession(HamQTHSession &session, const SpotRecord &spot, const QString &call,
                                bool recordApplied)
{
    session.version = hamQTHRootVersion(session);
    if (!recordApplied) {
        if (!session.session_id.isEmpty())
            setHamQTHSessionKey(session.session_id);
        if (!session.error.isEmpty())
            applySessionError(session.error, spot, call);
    }
    showKeyAndVersion(session.version);
}

// The error is sorted by its wording, ignoring case, with "not found" tested first. An unknown
// call is noted on the spot and remembered. A lost session only empties the key; the lookup is not
// repeated here, but the next one finds no key and logs in.
void HamQTHClient::applySessionError(const QString &error, const SpotRecord &spot, const QString &call)
{
    showStatus(Field::hamQTHErrorTextField, QStringLiteral("%1 %2").arg(call, error));
    if (error.contains(QLatin1String("not found"), Qt::CaseInsensitive)) {
        dispatcher().serviceNote(*spot, error, QStringLiteral("HamQTH"));
        dispatcher().callsNotFound().insert(call);
    } else if (error.contains(QLatin1String("Session does not"), Qt::CaseInsensitive)) {
        setHamQTHSessionKey(QString());
        debugLog(QStringLiteral("hamQTHSentXMLData:Session Key Reset"));
    } else {
        debugLog(QStringLiteral("hamQTHSentXMLData:Unrecognized session error:[%1]").arg(error));
        showStatus(Field::hamQTHErrorTextField, error);
    }
}

void HamQTHClient::showKeyAndVersion(const QString &version)
{
    // The id is read when the update runs: a login may have come meanwhile.
    dispatcher().onMainQueue([this, version] {
        const QString key = hamQTHSessionKey();
        // An empty key is what applySessionError leaves behind after a lost session, hence the
        // word displayed.
        m_account.showStatus(Field::hamQTHKeyTextField, key.isEmpty() ? QStringLiteral("Expired") : key);
        if (!version.isEmpty())
            m_account.showStatus(Field::hamQTHVersionTextField, version);
    });
}

void HamQTHClient::showTransportError(const QString &call, const QString &error)
{
    showStatus(Field::hamQTHErrorTextField, QStringLiteral("%1 %2").arg(call, error));
}

// On the main thread the text appears at once; from another thread it is queued, with the text
// captured by value because the caller's string may be gone when the update runs.
void HamQTHClient::showStatus(CallbookAccountHost::StatusField field, const QString &text)
{
    if (DispatchQueue::isMainThread())
        m_account.showStatus(field, text);
    else
        dispatcher().onMainQueue([this, field, text] { m_account.showStatus(field, text); });
}
