/*
 * Runs station lookups against the XML service, fetching a session key first when none is held. A
 * lookup passes from lookUp(), which may switch to the whole portable call, to start(), which
 * checks the call and chooses between the key and the station request; a received key leads back
 * to the same entry. Replies come back through send() on the main queue and go to the parser,
 * whose answer decides between storing the reply, asking for the base call and ending the
 * follow-up. The session key lives in the host and is shared by all lookups. The account test at
 * the end uses send() alone and needs no key.
 */
#include "lookup/QRZXMLClient.h"

#include "core/SecretRedaction.h"
#include "log/entry/LookupControllerResources.h"
#include "lookup/LookupDispatcher.h"
#include "lookup/ReplyCache.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QNetworkRequest>
#include <QStringDecoder>

// What one lookup carries through its asynchronous steps; it is copied into the reply handlers. It
// is filled by position in lookupFromSpot() and qrzSecondaryCallExists(), so the order of the
// members matters. It holds no user name or password.
struct QRZXMLClient::Lookup
{
    SpotRecord spot;
    QString call;
    FollowUp followUp = FollowUp::interactive;
    QSORecord qsoToUpdate;
    // The whole portable call, asked before its base call.
    bool portable = false;
    // The follow-up the caller gave: a portable call runs under the portable
    // form of it, but reports back as what was asked, since the caller tells
    // its own kinds apart by that number.
    FollowUp asked = FollowUp::interactive;

    // The name that the log lines start with, to tell whole-call requests from the others.
    QString entry() const
    {
        return portable ? QStringLiteral("qrzSecondaryCallExists") : QStringLiteral("lookupQRZ_OnlineFromSpot");
    }
};

namespace {

// Letters, digits and "-._~/?" stay; everything else is percent-encoded.
QString urlEncoded(const QString &text)
{
    // Encoding ";" and "=" matters because the key address separates its parts with them: a
    // password "a;b" is sent as "a%3Bb" and can't end its own field early.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("/?", QByteArray()));
}

} // namespace

QRZXMLClient::QRZXMLClient(LookupDispatcher &dispatcher, LookupResults &results, QRZHost &host)
    : CallbookClient(dispatcher)
    , m_host(host)
    , m_parser(dispatcher, results, host)
{
}

QRZXMLClient::~QRZXMLClient() = default;

// start() applies this before a call is put into the address unencoded and, later, into a file
// name. The range test comes first because isLetterOrNumber() also accepts letters of other
// scripts. "DL/N0CALL" passes; "N0CALL-1" and a call with a space don't.
bool QRZXMLClient::acceptableCall(const QString &call)
{
    if (call.isEmpty() || call.size() > ReplyCache::longestCall)
        return false;
    for (QChar c : call) {
        const bool asciiLetterOrDigit = c.unicode() < 128 && c.isLetterOrNumber();
        if (!asciiLetterOrDigit && c != QLatin1Char('/'))
            return false;
    }
    return true;
}

QString QRZXMLClient::composeQRZXMLKeyURL(const QString &username, const QString &password) const
{
    // All values go in with a single arg() call, which replaces the markers in one pass. Chained
    // calls would take an encoded character such as "%24" in a password for another place marker.
    return QStringLiteral("%1%2/?username=%3;password=%4;agent=%5")
        .arg(m_host.xmlServiceBase(), QStringLiteral("current"), urlEncoded(username), urlEncoded(password),
             urlEncoded(m_host.agentString()));
}

QString QRZXMLClient::composeQRZXMLURL(const QString &call) const
{
    // An empty call gives an empty address; the session key is read from the host at the moment
    // the address is built.
    if (call.isEmpty()) {
        debugLog(QStringLiteral("composeQRZXMLURL:null string"));
        return QString();
    }
    return QStringLiteral("%1%2/?s=%3;callsign=%4")
        .arg(m_host.xmlServiceBase(), QStringLiteral("current"), m_host.sessionKey(), call);
}

QUrl QRZXMLClient::requestUrl(const QString &call, const QString &, const QString &) const
{
    // The user name and password aren't needed, since the session key in the address stands for
    // the account.
    return QUrl(composeQRZXMLURL(call));
}

bool QRZXMLClient::parseReply(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display)
{
    return m_parser.qrzSentData(spot, reply, call, display);
}

void QRZXMLClient::lookupFromSpot(const SpotRecord &spot, const QString &call, const QString &username,
                                  const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate)
{
    // The follow-up is stored twice: the first copy may change to a portable form, while the last
    // one is what gets reported back.
    lookUp(Lookup{spot, call, followUp, qsoToUpdate, false, followUp}, username, password);
}

void QRZXMLClient::lookUp(Lookup lookup, const QString &username, const QString &password)
{
    // The change of followUp is what keeps this from repeating. For "DL/N0CALL" the whole call is
    // asked first as portableInteractive; if that fails, the base call "N0CALL" comes through here
    // again with that value, mayTryWhole is false, and the whole call isn't tried a second time.
    const bool mayTryWhole = lookup.followUp == FollowUp::interactive || lookup.followUp == FollowUp::qsoUpdate;
    if (mayTryWhole && lookup.spot->combinedCallsign.contains(QLatin1Char('/'))) {
        lookup.call = lookup.spot->combinedCallsign;
        lookup.followUp =
            lookup.followUp == FollowUp::interactive ? FollowUp::portableInteractive : FollowUp::portableQsoUpdate;
        lookup.portable = true;
    }
    start(lookup, username, password);
}

void QRZXMLClient::qrzSecondaryCallExists(const SpotRecord &spot, const QString &call, const QString &username,
                                          const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate)
{
    // Goes straight to start(), because the caller has already chosen the call to ask; portable is
    // set so that a refusal falls back to the base call.
    start(Lookup{spot, call, followUp, qsoToUpdate, true, followUp}, username, password);
}

void QRZXMLClient::start(const Lookup &lookup, const QString &username, const QString &password)
{
    if (!acceptableCall(lookup.call)) {
        debugLog(QStringLiteral("%1:refused call:[%2] (letters, digits and \"/\" only)")
                     .arg(lookup.entry(), lookup.call.left(40)));
        // A refused portable call still leaves its base call to try. The base call runs with
        // portable off, so if it is refused too, the lookup ends.
        if (lookup.portable)
            lookUpBaseCall(lookup);
        else
            endWithoutAnswer(lookup);
        return;
    }
    // The given user name and password are used only on the key path; with a key held they play no
    // part.
    if (m_host.sessionKey().isEmpty())
        requestKey(lookup, username, password);
    else
        requestStation(lookup);
}

void QRZXMLClient::send(const QString &url, std::function<void(const URLSession::Reply &)> done, bool timed)
{
    LookupDispatcher &lookups = dispatcher();
    // The request starts on the lookup queue, but done holds a bare pointer to this client. The
    // weak pointer tells whether the client still exists: it is tested before the request goes out
    // and again on the main queue just before done runs. Only the dispatcher is touched off the
    // main queue, and it has to outlive the request.
    lookups.lookupQueue()->async([&lookups, alive = std::weak_ptr<int>(m_alive), url, done, timed] {
        if (!alive.lock())
            return;
        const qint64 start = timed ? lookups.startRoundTripTimer() : 0;
        lookups.session().dataTask(QNetworkRequest(QUrl(url)), [&lookups, alive, done, start, timed](
                                                                    const URLSession::Reply &reply) {
            // The client lives and dies on the main queue: finish there.
            DispatchQueue::main()->async([&lookups, alive, done, start, timed, reply] {
                if (!alive.lock())
                    return;
                if (timed)
                    lookups.endRoundTripTimer(start);
                done(reply);
            });
        });
    });
}

// ---- The key ----

void QRZXMLClient::requestKey(const Lookup &lookup, const QString &username, const QString &password)
{
    debugLog(lookup.portable ? QStringLiteral("qrzSecondaryCallExists:requesting qrzSessionKey")
                             : QStringLiteral("requesting qrzSessionKey"));
    const QString url = composeQRZXMLKeyURL(username, password);
    // Only this redacted form travels with the reply handler and reaches the log and error
    // displays; the real address holds the password.
    const QString shownUrl = SecretRedaction::withoutSecrets(url);
    send(url, [this, lookup, shownUrl](const URLSession::Reply &reply) { keyArrived(lookup, shownUrl, reply); },
         true);
}

void QRZXMLClient::keyArrived(const Lookup &lookup, const QString &shownUrl, const URLSession::Reply &reply)
{
    LookupHost &host = dispatcher().host();
    if (!reply.ok()) {
        const QString error = SecretRedaction::withoutSecrets(reply.error);
        debugLog(QStringLiteral("%1:keyurl:[%2] error:[%3]").arg(lookup.entry(), shownUrl, error));
        dispatcher().secondaryLookUp(lookup.spot, serviceIndex());
        host.stopProgressAnimation();
        m_host.showField(QRZHost::Field::error, error);
        dispatcher().lookupErrorForUrl(shownUrl, error);
        debugLog(QStringLiteral("%1:didFailWithError:Call:[%2] Requested URL:[%3]\nerror:[%4]")
                     .arg(lookup.entry(), lookup.call, shownUrl, error));
        return;
    }
    host.stopProgressAnimation();
    m_parser.qrzSentKey(reply.data);
    // Success is judged by the key the host now holds, since the parser stores it there and
    // returns nothing.
    if (!m_host.sessionKey().isEmpty()) {
        debugLog(QStringLiteral("%1:received key:[<removed>]").arg(lookup.entry()));
        // A portable lookup already carries the call to ask and goes back to start(). The restart
        // uses the stored account, because the lookup doesn't carry the values first given.
        if (lookup.portable)
            start(lookup, storedUsername(), storedPassword());
        else
            lookUp(lookup, storedUsername(), storedPassword());
        return;
    }
    debugLog(QStringLiteral("%1:No key received").arg(lookup.entry()));
    host.displaySpotOnScreen(lookup.spot);
    // Reports the follow-up as it was asked, not the portable form that lookUp() may have put in
    // its place.
    if (isQsoUpdate(lookup.followUp))
        host.followUpEndedWithoutAnswer(lookup.asked);
}

// ---- The station ----

void QRZXMLClient::requestStation(const Lookup &lookup)
{
    // Counts station requests, not key requests; a portable call that falls back to its base call
    // counts twice.
    dispatcher().countInternetLookup();
    const QString url = composeQRZXMLURL(lookup.call);
    const QString shownUrl = SecretRedaction::withoutSecrets(url);
    send(url, [this, lookup, shownUrl](const URLSession::Reply &reply) { stationArrived(lookup, shownUrl, reply); },
         true);
}

void QRZXMLClient::stationArrived(const Lookup &lookup, const QString &shownUrl, const URLSession::Reply &reply)
{
    // An error status is a failed request, unless it is QRZ's refusal, whose
    // text the operator should see.
    const bool forbidden = !reply.ok() && reply.status == 403;
    if (!reply.ok() && !forbidden) {
        const QString error = SecretRedaction::withoutSecrets(reply.error);
        debugLog(QStringLiteral("%1:urlstr:[%2] error:[%3]").arg(lookup.entry(), shownUrl, error));
        dispatcher().secondaryLookUp(lookup.spot, serviceIndex());
        dispatcher().host().stopProgressAnimation();
        transportFailed(lookup, shownUrl, error);
        return;
    }
    dispatcher().host().stopProgressAnimation();
    // Stays rejected for a 403 status, so a refusal takes the same way out as a station that
    // wasn't found. A portable call passes false for display, because its base call may still
    // follow.
    QRZReplyParser::Answer answer = QRZReplyParser::Answer::rejected;
    if (forbidden)
        m_parser.forbidden(lookup.spot, lookup.call, !lookup.portable);
    else
        answer = m_parser.parse(lookup.spot, reply.data, lookup.call, !lookup.portable);
    if (answer != QRZReplyParser::Answer::found) {
        stationRefused(lookup);
        return;
    }
    // The parser was told not to display a portable call, so the display is completed here, now
    // that the answer is known to be good. For other calls the parser has already done it.
    if (lookup.portable)
        dispatcher().host().completeDisplayAndStoreSpot(lookup.spot);
    QString callInName = lookup.call;
    // A "/" would be read as a folder separator in the path: "DL/N0CALL" is stored under
    // "DL_N0CALL".
    callInName.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path =
        ReplyCache::filePath(dispatcher().host().replyCacheFolder(serviceIndex()), callInName, serviceIndex());
    QString error;
    // Only replies that named a station get this far. A failed write is logged and nothing more;
    // the contact is still updated below.
    if (!ReplyCache::write(path, reply.data, &error))
        debugLog(QStringLiteral("%1:writeToFile:path:[%2] error:[%3]").arg(lookup.entry(), path, error));
    if (isQsoUpdate(lookup.followUp) && lookup.qsoToUpdate && lookup.spot->spot_qso)
        dispatcher().host().followUpAnswered(lookup.qsoToUpdate, *lookup.spot->spot_qso, lookup.asked);
}

void QRZXMLClient::stationRefused(const Lookup &lookup)
{
    if (lookup.portable) {
        lookUpBaseCall(lookup);
        return;
    }
    if (lookup.followUp == FollowUp::interactive) {
        dispatcher().secondaryLookUp(lookup.spot, serviceIndex());
    } else if (isQsoUpdate(lookup.followUp)) {
        // The update counts a contact without an answer as done.
        if (lookup.qsoToUpdate && lookup.spot->spot_qso)
            dispatcher().host().followUpAnswered(lookup.qsoToUpdate, *lookup.spot->spot_qso, lookup.asked);
        else
            dispatcher().host().followUpEndedWithoutAnswer(lookup.asked);
    }
}

void QRZXMLClient::transportFailed(const Lookup &lookup, const QString &shownUrl, const QString &error)
{
    m_host.showField(QRZHost::Field::error, error);
    dispatcher().lookupErrorForUrl(shownUrl, error);
    debugLog(QStringLiteral("%1:didFailWithError:Call:[%2] Requested URL:[%3]\nerror:[%4]")
                 .arg(lookup.entry(), lookup.call, shownUrl, error));
    // A portable call goes on to its base call before any error is written into the spot's
    // comments. Only the failure of a request that isn't the portable one leaves that mark.
    if (lookup.portable) {
        lookUpBaseCall(lookup);
        return;
    }
    if (!error.isEmpty())
        lookup.spot->addSpotQSOComment(QStringLiteral("QRZXML:%1").arg(error));
    endWithoutAnswer(lookup);
}

// The base call is asked once, by the lookup that carries the contact.
void QRZXMLClient::lookUpBaseCall(const Lookup &lookup)
{
    Lookup base = lookup;
    // followUp keeps its portable form on purpose, as lookUp() relies on it not to ask for the
    // whole call again.
    base.call = lookup.spot->baseCall;
    base.portable = false;
    lookUp(base, storedUsername(), storedPassword());
}

void QRZXMLClient::endWithoutAnswer(const Lookup &lookup)
{
    dispatcher().host().displaySpotOnScreen(lookup.spot);
    if (isQsoUpdate(lookup.followUp))
        dispatcher().host().followUpEndedWithoutAnswer(lookup.asked);
}

// Read from the host at the time of use, so a retry or a base call lookup works with the account
// as it is stored then.
QString QRZXMLClient::storedUsername() const { return dispatcher().host().username(serviceIndex()); }
QString QRZXMLClient::storedPassword() const { return dispatcher().host().password(serviceIndex()); }

// ---- The account test ----

void QRZXMLClient::testQRZAccount()
{
    const QString url = m_host.makerSiteUrl(QStringLiteral("vlmrfc_data_files/qrz_check.dat"));
    // Sent without timing, so this download doesn't enter the round trip figures of the lookups.
    send(url, [this](const URLSession::Reply &reply) { openAccountPages(reply); }, false);
}

void QRZXMLClient::openAccountPages(const URLSession::Reply &reply)
{
    int opened = 0;
    if (!reply.ok()) {
        debugLog(QStringLiteral("testQRZAccount:Error:[%1]").arg(SecretRedaction::withoutSecrets(reply.error)));
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(reply.data);
        // A list that isn't valid UTF-8 counts as empty, which leads to the default page below.
        const QStringList lines = decoder.hasError() ? QStringList() : text.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Trimming also removes the "\r" that remains when the list has Windows line ends.
            const QString address = line.trimmed();
            if (address.isEmpty() || !address.contains(QLatin1String("xcheck")))
                continue;
            // The list comes from the network: only the service's own https
            // pages are opened from it.
            if (!isAccountPage(address)) {
                debugLog(QStringLiteral("testQRZAccount:skipped:[%1]").arg(address.left(200)));
                continue;
            }
            m_host.openUrlWithString(address);
            ++opened;
        }
    }
    // Covers a failed download, an unreadable list and a list without an acceptable line alike:
    // the site's own page is opened, so the test leads somewhere in each case.
    if (opened == 0)
        m_host.openUrlWithString(m_host.webSiteBase() + QStringLiteral("xcheck"));
}

bool QRZXMLClient::isAccountPage(const QString &line) const
{
    const QUrl address(line, QUrl::StrictMode);
    const QUrl site(m_host.webSiteBase());
    return address.isValid() && address.scheme() == QLatin1String("https")
        && address.host().compare(site.host(), Qt::CaseInsensitive) == 0 && address.port() == site.port()
        && address.userInfo().isEmpty();
}
