/*
 * Turns a spot's call into a QRZCQ request and the reply into changes to the spot, logging in
 * first when no session key is held. lookupFromSpot either sends the request or logs in, and
 * loginFinished stores the key through qrzCQSentKey before it enters lookupFromSpot again.
 * qrzCQSentData handles the lookup reply, handing stations to QRZCQRecordMapping and sessions to
 * applySession, which may replace or drop the key. The key lives in the account host, so these
 * steps share it without passing it along.
 */
#include "lookup/QRZCQClient.h"

#include "core/SecretRedaction.h"
#include "core/TextEscaping.h"
#include "lookup/CallbookReplyReader.h"
#include "log/entry/LookupControllerResources.h"
#include "lookup/LookupDispatcher.h"
#include "lookup/QRZCQRecord.h"
#include "lookup/QRZCQRecordMapping.h"
#include "lookup/QRZCQSession.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

using Field = CallbookAccountHost::StatusField;

const QString defaultEndpoint = QStringLiteral("https://ssl.qrzcq.com/xml/");

CallbookReplyReader qrzCQReplyReader(bool login)
{
    // The reader below refers to both classes by name, so they are registered before it is built.
    XMLModelObject::registerClass(QRZCQSession::modelClassDescription());
    XMLModelObject::registerClass(QRZCQRecord::modelClassDescription());
    // A login's session is the root, so its version attribute is read; a
    // lookup's session is its "Session" element.
    return CallbookReplyReader(
        {{QStringLiteral("Callsign"), QStringLiteral("QRZCQRecord")},
         {login ? QStringLiteral("QRZCQDatabase") : QStringLiteral("Session"), QStringLiteral("QRZCQSession")}});
}

} // namespace

QRZCQClient::QRZCQClient(LookupDispatcher &dispatcher, LookupResults &results, CallbookAccountHost &account)
    : CallbookClient(dispatcher)
    , m_results(results)
    , m_account(account)
    , m_login(dispatcher)
{
}

qint64 QRZCQClient::serviceIndex() const { return LookupService::QRZCQ; }

// The client keeps no copy of the key: each read asks the account host, so a key stored or cleared
// elsewhere counts at once.
QString QRZCQClient::qrzCQSessionKey() const { return m_account.sessionKey(LookupService::QRZCQ); }
void QRZCQClient::setQrzCQSessionKey(const QString &key) { m_account.setSessionKey(LookupService::QRZCQ, key); }

QString QRZCQClient::endpoint() const
{
    // A setting of "host//" gains the https scheme, loses both slashes and ends in "/xml/". A
    // setting that already names a scheme keeps it.
    QString host = dispatcher().host().serviceHost(LookupService::QRZCQ);
    if (host.isEmpty())
        return defaultEndpoint;
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("https://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QLatin1String("/xml/");
}

QUrl QRZCQClient::loginUrl(const QString &username, const QString &password) const
{
    // All three values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, an encoded "/" in the username ("%2F") would offer its "%2" as a marker and
    // the password would land there.
    return QUrl(QStringLiteral("%1?username=%2&password=%3")
                    .arg(endpoint(), TextEscaping::stringByUrlEncoding(username),
                         TextEscaping::stringByUrlEncoding(password)));
}

// The account name and password are unused, since the session key stands for them. The key is read
// at the time of the call, so the URL has to be built after the login has stored one.
QUrl QRZCQClient::requestUrl(const QString &call, const QString &, const QString &) const
{
    // The key comes from the service: encoded, so that it cannot add to the query.
    return QUrl(QStringLiteral("%1?s=%2&callsign=%3")
                    .arg(endpoint(), TextEscaping::stringByUrlEncoding(qrzCQSessionKey()),
                         TextEscaping::stringByUrlEncoding(call)));
}

void QRZCQClient::lookupFromSpot(const SpotRecord &spot, const QString &call, const QString &username,
                                 const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate)
{
    if (!qrzCQSessionKey().isEmpty()) {
        sendRequest(spot, call, requestUrl(call, username, password), followUp, qsoToUpdate);
        return;
    }
    debugLog(QStringLiteral("requesting qrzCQSessionKey"));
    const QUrl url = loginUrl(username, password);
    // The reply arrives later, so the spot, URL and record are captured by value. The password is
    // not captured on its own; loginFinished asks the host for it again.
    m_login.send(url, true, [this, spot, url, followUp, qsoToUpdate](const URLSession::Reply &reply) {
        loginFinished(spot, url, followUp, qsoToUpdate, reply);
    });
}

void QRZCQClient::loginFinished(const SpotRecord &spot, const QUrl &url, FollowUp followUp,
                                const QSORecord &qsoToUpdate, const URLSession::Reply &reply)
{
    LookupHost &host = dispatcher().host();
    // The login URL carries the username and password in its query, so the debug lines below print
    // this redacted form.
    const QString shownUrl = SecretRedaction::withoutSecrets(url.toString());
    if (!reply.ok()) {
        const QString error = SecretRedaction::withoutSecrets(reply.error);
        debugLog(QStringLiteral("lookupQRZCQ_OnlineFromSpot:keyurl:[%1] error:[%2]").arg(shownUrl, error));
        // A failed login ends this service's attempt, and the spot is passed on to the secondary
        // lookup.
        dispatcher().secondaryLookUp(spot, LookupService::QRZCQ);
        host.stopProgressAnimation();
        showStatus(Field::qrzCQErrorTextField, error);
        dispatcher().lookupErrorForUrl(url.toString(), reply.error);
        debugLog(QStringLiteral("lookupQRZCQ_OnlineFromSpot:didFailWithError:Call:[%1] Requested URL:[%2]\nerror:[%3]")
                     .arg(spot->baseCall, shownUrl, error));
        return;
    }
    host.stopProgressAnimation();
    // Has to run before the key test below, which reads what this call stored.
    qrzCQSentKey(reply.data);
    // Going back to lookupFromSpot only with a key in hand keeps a login that yields none from
    // starting another login.
    if (!qrzCQSessionKey().isEmpty()) {
        lookupFromSpot(spot, spot->baseCall, host.username(LookupService::QRZCQ), host.password(LookupService::QRZCQ),
                       followUp, qsoToUpdate);
        return;
    }
    debugLog(QStringLiteral("lookupQRZCQ_OnlineFromSpot:No key received"));
    // Without a key there is no answer to wait for: the spot is shown as it stands, and a waiting
    // contact update is told that it has ended.
    host.displaySpotOnScreen(spot);
    if (isQsoUpdate(followUp))
        host.followUpEndedWithoutAnswer(followUp);
}

void QRZCQClient::qrzCQSentKey(const QByteArray &reply)
{
    CallbookReplyReader reader = qrzCQReplyReader(true);
    // A reply that does not parse stores nothing, so loginFinished finds no new key and takes its
    // "No key received" path.
    if (!reader.parse(reply)) {
        debugLog(QStringLiteral("LookupController:qrzCQSentKey:error:[%1]")
                     .arg(SecretRedaction::withoutSecrets(reader.errorText())));
        return;
    }
    for (const XMLModelObjectPtr &object : reader.parsedModelObjects()) {
        auto *session = dynamic_cast<QRZCQSession *>(object.get());
        if (!session) {
            debugLog(QStringLiteral("qrzCQSentKey:Unrecognized model object:[%1]").arg(object->className()));
            continue;
        }
        const auto &attributes = session->rawAttributes();
        // The version is an attribute of the root element, which the reader keeps under
        // "element.attribute". Without attributes the field becomes empty and is skipped in the
        // status loop below.
        session->version = attributes ? attributes->value(QStringLiteral("QRZCQDatabase.version")) : QString();
        // Key and error are tested separately, as one session may carry both; an error here does
        // not clear the key just stored.
        if (!session->key.isEmpty()) {
            setQrzCQSessionKey(session->key);
            showStatus(Field::qrzCQKeyTextField, session->key);
        }
        if (!session->error.isEmpty()) {
            showStatus(Field::qrzCQErrorTextField, session->error);
            dispatcher().lookupErrorForUrl(QStringLiteral("QRZCQ XML Key"), session->error);
        }
        if (!session->remark.isEmpty())
            debugLog(QStringLiteral("LookupController:qrzCQSentKey remark:[%1]").arg(session->remark));
        const std::pair<Field, const QString *> account[] = {{Field::qrzCQGMTTextField, &session->gmtime},
                                                              {Field::qrzCQLookupsTextField, &session->count},
                                                              {Field::qrzCQExpiresTextField, &session->subexp},
                                                              {Field::qrzCQVersionTextField, &session->version}};
        // The table points into the session, which the reader still owns during this loop. Empty
        // values are skipped, so a field that the reply lacks keeps the text it showed before.
        for (const auto &[field, text] : account) {
            if (!text->isEmpty())
                showStatus(field, *text);
        }
    }
}

std::optional<QByteArray> QRZCQClient::readableReply(const QByteArray &reply)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(reply);
    // One malformed sequence rejects the whole reply instead of letting replacement characters
    // into the record.
    if (decoder.hasError())
        return std::nullopt;
    // The service does not escape "&" in its values; its escaped ones stay.
    static const QRegularExpression bareAmpersand(
        QStringLiteral("&(?!(?:amp|lt|gt|quot|apos|#[0-9]+|#x[0-9A-Fa-f]+);)"));
    // "A&B" becomes "A&amp;B", while "&amp;" and "&#233;" stay as they are. A named entity outside
    // the five of XML, such as "&nbsp;", is escaped too and so comes through as literal text.
    text.replace(bareAmpersand, QStringLiteral("&amp;"));
    return text.toUtf8();
}

bool QRZCQClient::qrzCQSentData(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display)
{
    CallbookReplyReader reader = qrzCQReplyReader(false);
    // Set by the first station and passed to applySession, so the order of elements in the reply
    // decides how a session is treated. It is also the return value, and stays false when the
    // reply cannot be read.
    bool recordApplied = false;
    QString error;
    const std::optional<QByteArray> readable = readableReply(reply);
    if (!readable) {
        error = QStringLiteral("reply is not UTF-8 text");
    } else if (reader.parse(*readable)) {
        for (const XMLModelObjectPtr &object : reader.parsedModelObjects()) {
            if (auto *record = dynamic_cast<QRZCQRecord *>(object.get())) {
                // Several stations in one reply are applied in turn to the same spot, so a later
                // one can overwrite fields of an earlier one.
                QRZCQRecordMapping::apply(*record, *spot, call, m_account.includeComments(), m_results);
                recordApplied = true;
            } else if (auto *session = dynamic_cast<QRZCQSession *>(object.get())) {
                applySession(*session, spot, call, recordApplied);
            } else {
                debugLog(QStringLiteral("qrzCQSentData:Unrecognized model object:[%1]").arg(object->className()));
            }
        }
    } else {
        error = reader.errorText();
    }
    if (!error.isEmpty()) {
        debugLog(QStringLiteral("qrzCQSentData:parse error:[%1]\ncacheData:[%2]")
                     .arg(error, CallbookReplyReader::quotedReply(reply)));
        // Cached replies are parsed off the main queue, so the text is copied into a task that
        // writes the status field there.
        dispatcher().onMainQueue([this, error] { m_account.showStatus(Field::qrzCQErrorTextField, error); });
    }
    // Runs after a failed parse as well, so that the spot is still completed and stored without
    // callbook data.
    if (display)
        dispatcher().host().completeDisplayAndStoreSpot(spot);
    return recordApplied;
}

void QRZCQClient::applySession(const QRZCQSession &session, const SpotRecord &spot, const QString &call,
                               bool recordApplied)
{
    // A session after a station describes the account, not this lookup.
    if (!recordApplied) {
        // Comes before the error test: a session with both a new key and an error other than "Not
        // found" ends with no key held.
        if (!session.key.isEmpty())
            setQrzCQSessionKey(session.key);
        if (!session.error.isEmpty()) {
            const QString error = session.error;
            dispatcher().onMainQueue([this, error] { m_account.showStatus(Field::qrzCQErrorTextField, error); });
            // "Not found" is an answer about the call, so the key stays valid and the call is
            // remembered as not found. Other errors are taken as being about the session, and
            // clearing the key makes the next lookup log in. The comparison is case-sensitive.
            if (!error.contains(QLatin1String("Not found"))) {
                setQrzCQSessionKey(QString());
                debugLog(QStringLiteral("qrzCQSentData:Session Key Reset"));
            } else {
                dispatcher().serviceNote(*spot, error, QStringLiteral("QRZCQ"));
                dispatcher().callsNotFound().insert(call);
            }
        }
    }
    showAccount(session);
}

void QRZCQClient::showAccount(const QRZCQSession &session)
{
    // The key is read when the update runs: a login may have come meanwhile.
    dispatcher().onMainQueue([this, gmtime = session.gmtime, key = session.key, count = session.count,
                              subexp = session.subexp] {
        const QString held = qrzCQSessionKey();
        m_account.showStatus(Field::qrzCQKeyTextField, held.isEmpty() ? QStringLiteral("Expired") : held);
        const std::pair<Field, QString> account[] = {{Field::qrzCQGMTTextField, gmtime},
                                                      {Field::qrzCQKeyTextField, key},
                                                      {Field::qrzCQLookupsTextField, count},
                                                      {Field::qrzCQExpiresTextField, subexp}};
        // The key of this reply, if there is one, is written after the held key and replaces it in
        // the field.
        for (const auto &[field, text] : account) {
            if (!text.isEmpty())
                m_account.showStatus(field, text);
        }
    });
}

void QRZCQClient::showTransportError(const QString &, const QString &error)
{
    showStatus(Field::qrzCQErrorTextField, error);
}

void QRZCQClient::showStatus(CallbookAccountHost::StatusField field, const QString &text)
{
    // A caller on the main queue sees its text at once; from another thread the update runs later,
    // with its own copy of the text.
    if (DispatchQueue::isMainThread())
        m_account.showStatus(field, text);
    else
        dispatcher().onMainQueue([this, field, text] { m_account.showStatus(field, text); });
}
