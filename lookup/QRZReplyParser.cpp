/*
 * Reads the two kinds of XML reply, a station lookup and a key request, and carries their results
 * to the spot, the session key and the status fields. Both go through readReply() with a map that
 * says which element becomes which object. For a lookup, parse() refuses a 403 page and
 * undecodable text first, then hands station records to the mapping and the session to
 * applySession(), which needs to know whether a station has been found by then. Lookups may run on
 * any thread and post field changes to the main queue; qrzSentKey() writes the fields directly and
 * so belongs on the main thread.
 */
#include "lookup/QRZReplyParser.h"

#include "core/SecretRedaction.h"
#include "core/XMLReaderSAX.h"
#include "log/entry/LookupControllerResources.h"
#include "lookup/LookupDispatcher.h"
#include "lookup/QRZRecord.h"
#include "lookup/QRZSession.h"
#include "lookup/ReplyCache.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"

#include <QStringDecoder>
#include <optional>

namespace {

// Element name to record for the two replies: a lookup's session is its
// "Session" element, a key request's the whole document.
const QHash<QString, QString> &lookupReaderMap()
{
    static const QHash<QString, QString> map{{QStringLiteral("Callsign"), QStringLiteral("QRZRecord")},
                                             {QStringLiteral("Session"), QStringLiteral("QRZSession")}};
    return map;
}

const QHash<QString, QString> &keyReaderMap()
{
    static const QHash<QString, QString> map{{QStringLiteral("Callsign"), QStringLiteral("QRZRecord")},
                                             {QStringLiteral("QRZDatabase"), QStringLiteral("QRZSession")}};
    return map;
}

// No callbook reply comes near a megabyte; a larger one is refused unread.
XMLReaderSAX::Limits qrzReplyLimits()
{
    XMLReaderSAX::Limits limits;
    limits.maxBytes = ReplyCache::largestReply;
    limits.maxDepth = 16;
    limits.maxModelObjects = 64;
    return limits;
}

struct ReadReply
{
    bool ok = false;
    XMLReaderSAX::ParseError error;
    QList<XMLModelObjectPtr> objects;
};

ReadReply readReply(const QByteArray &reply, const QHash<QString, QString> &map)
{
    // Asking for the descriptions registers both classes on first use, before the reader gets a
    // map that names them.
    QRZRecord::modelClassDescription();
    QRZSession::modelClassDescription();
    XMLReaderSAX reader(qrzReplyLimits());
    reader.setModelObjectDictionary(map);
    ReadReply read;
    read.ok = reader.parseXMLData(reply, &read.error);
    // The objects are collected even when parsing fails, so callers have to look at ok before
    // using them.
    read.objects = reader.parsedModelObjects();
    return read;
}

std::optional<QString> utf8Text(const QByteArray &reply)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(reply);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString sessionVersion(const QRZSession &session)
{
    // The attributes may be absent, which gives an empty version. The key joins the element and
    // the attribute name.
    const auto &attributes = session.rawAttributes();
    return attributes ? attributes->value(QStringLiteral("QRZDatabase.version")) : QString();
}

} // namespace

QRZReplyParser::QRZReplyParser(LookupDispatcher &dispatcher, LookupResults &results, QRZHost &host)
    : m_dispatcher(dispatcher)
    , m_host(host)
    , m_mapping(results, host)
{
}

bool QRZReplyParser::isForbiddenPage(const QByteArray &reply)
{
    // Looking at the first 4096 bytes is enough for an error page. A character cut in half at that
    // limit does no harm, because the two markers searched for are plain ASCII. Both must be
    // present, so a station text that merely mentions "403 Forbidden" isn't taken for the page.
    const QString text = QString::fromUtf8(reply.left(4096));
    return text.contains(QLatin1String("DOCTYPE HTML"), Qt::CaseInsensitive)
        && text.contains(QLatin1String("403 Forbidden"), Qt::CaseInsensitive);
}

bool QRZReplyParser::forbidden(const SpotRecord &spot, const QString &call, bool display)
{
    debugLog(QStringLiteral("qrzSentData:call:%1 Error 403 Forbidden - You don't have permission to access "
                            "/xml/current/ on this server.")
                 .arg(call));
    show(QRZHost::Field::error, QStringLiteral("403 Access Forbidden to /xml/current/"));
    if (display)
        m_dispatcher.host().completeDisplayAndStoreSpot(spot);
    return false;
}

bool QRZReplyParser::qrzSentData(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display)
{
    // A portable call's "Not found" becomes a plain false here; callers who need to tell it apart
    // use parse().
    return parse(spot, reply, call, display) == Answer::found;
}

QRZReplyParser::Answer QRZReplyParser::parse(const SpotRecord &spot, const QByteArray &reply, const QString &call,
                                             bool display)
{
    // Ends a lookup in one place: the spot is completed and stored if display was asked for,
    // whatever the outcome.
    auto finish = [&](bool found) {
        if (display)
            m_dispatcher.host().completeDisplayAndStoreSpot(spot);
        return found ? Answer::found : Answer::rejected;
    };
    // forbidden() completes the display itself, so this path must not go through finish(), which
    // would do it a second time.
    if (isForbiddenPage(reply)) {
        forbidden(spot, call, display);
        return Answer::rejected;
    }
    const std::optional<QString> text = utf8Text(reply);
    // The decoded text serves this check and the log line further down; the XML reader is given
    // the untouched bytes.
    if (!text) {
        debugLog(QStringLiteral("qrzSentData:call:[%1] the reply is not UTF-8 text (%2 bytes)")
                     .arg(call)
                     .arg(reply.size()));
        show(QRZHost::Field::error, QStringLiteral("%1: the reply is not UTF-8 text").arg(call));
        return finish(false);
    }
    const ReadReply read = readReply(reply, lookupReaderMap());
    bool found = false;
    if (read.ok) {
        for (const XMLModelObjectPtr &object : read.objects) {
            if (auto *record = dynamic_cast<QRZRecord *>(object.get())) {
                // apply() stands on the left of || so that it runs for each record, even after an
                // earlier one has set found.
                found = m_mapping.apply(*record, *spot, call) || found;
            } else if (auto *session = dynamic_cast<QRZSession *>(object.get())) {
                // Returns without finish(), so that nothing is displayed before the caller has
                // asked for the base call.
                if (!applySession(*session, *spot, call, found))
                    return Answer::portableNotFound;
            } else {
                debugLog(QStringLiteral("qrzSentData:Unrecognized model object:[%1]").arg(object->className()));
            }
        }
    } else {
        // The text is cut to 2000 characters and passed through the redaction, because a reply can
        // carry the session key.
        debugLog(QStringLiteral("qrzSentData:parse error: call:[%1] [%2]\nxmlString:[%3]")
                     .arg(call, read.error.description, SecretRedaction::withoutSecrets(text->left(2000))));
        show(QRZHost::Field::error, read.error.description);
    }
    return finish(found);
}

// False when the reply was a portable call's "Not found": the caller goes on
// with the base call and shows nothing of this reply.
bool QRZReplyParser::applySession(const QRZSession &session, DXSpotObject &spot, const QString &call, bool found)
{
    // Once a station has been found, the key and error of the session are ignored and only the
    // status fields are refreshed.
    if (!found) {
        if (!session.key.isEmpty())
            m_host.setSessionKey(session.key);
        if (session.error.isEmpty()) {
            show(QRZHost::Field::error, QStringLiteral("None"));
        } else {
            show(QRZHost::Field::error, session.error);
            // An error other than "Not found" empties the key, even one stored from this same
            // reply a few lines above. The client asks for a new key when it next finds none. "Not
            // found" says something about the call and not the session, so the key survives it.
            if (!session.error.contains(QLatin1String("Not found"))) {
                m_host.setSessionKey(QString());
                debugLog(QStringLiteral("qrzSentData:Session Key Reset"));
            } else if (call.contains(QLatin1Char('/'))) {
                return false;
            } else {
                m_dispatcher.serviceNote(spot, session.error, QStringLiteral("QRZXML"));
                // Reached only for a call without "/"; a portable call isn't recorded as unknown
                // here, as its base call is still to be asked.
                m_dispatcher.callsNotFound().insert(call);
            }
        }
    }
    showSessionFields(session);
    return true;
}

void QRZReplyParser::showSessionFields(const QRZSession &session)
{
    // The key field is filled when the update runs, from the key held then.
    m_dispatcher.onMainQueue([this] {
        m_host.showField(QRZHost::Field::key,
                         m_host.sessionKey().isEmpty() ? QStringLiteral("Expired") : QStringLiteral("Active"));
    });
    if (!session.gmtime.isEmpty())
        show(QRZHost::Field::gmt, session.gmtime);
    if (!session.count.isEmpty())
        show(QRZHost::Field::lookups, session.count);
    if (!session.subexp.isEmpty())
        show(QRZHost::Field::expires, session.subexp);
}

void QRZReplyParser::qrzSentKey(const QByteArray &reply)
{
    const ReadReply read = readReply(reply, keyReaderMap());
    // A reply that can't be read leaves the held key as it was. The client learns the outcome by
    // looking at the key afterwards, as nothing is returned.
    if (!read.ok) {
        debugLog(QStringLiteral("LookupController:qrzSentKey:error:[%1]").arg(read.error.description));
        return;
    }
    for (const XMLModelObjectPtr &object : read.objects) {
        auto *session = dynamic_cast<QRZSession *>(object.get());
        if (!session) {
            debugLog(QStringLiteral("qrzSentKey:Unrecognized model object:[%1]").arg(object->className()));
            continue;
        }
        // Replaces whatever the version member held, with empty text if the attribute is missing;
        // the field is then not updated.
        session->version = sessionVersion(*session);
        if (!session->key.isEmpty()) {
            // Kept for this run only: a stored key would be a stored secret.
            m_host.setSessionKey(session->key);
            m_host.showField(QRZHost::Field::key, QStringLiteral("Active"));
        }
        // Independent of the key test above: a reply may bring both a key and an error, and then
        // both are shown.
        if (!session->error.isEmpty()) {
            m_host.showField(QRZHost::Field::error, session->error);
            m_dispatcher.lookupErrorForUrl(QStringLiteral("QRZ XML Key"), session->error);
        } else {
            m_host.showField(QRZHost::Field::error, QStringLiteral("None"));
        }
        if (!session->gmtime.isEmpty())
            m_host.showField(QRZHost::Field::gmt, session->gmtime);
        if (!session->count.isEmpty())
            m_host.showField(QRZHost::Field::lookups, session->count);
        if (!session->subexp.isEmpty())
            m_host.showField(QRZHost::Field::expires, session->subexp);
        if (!session->version.isEmpty())
            m_host.showField(QRZHost::Field::version, session->version);
    }
}

void QRZReplyParser::show(QRZHost::Field field, const QString &text)
{
    // The field and its text are captured by value, because the caller's string may be gone when
    // the main queue gets to it.
    m_dispatcher.onMainQueue([this, field, text] { m_host.showField(field, text); });
}
