/*
 * Carries one callbook request from the caller through the lookup queue and the session to the
 * main queue, and there decides what its outcome means. sendRequest packs all the later steps need
 * into a Request; finishRequest then splits into transportFailed, when no usable reply came, and
 * replyArrived, which lets the subclass parse the reply. An update's follow-up is reported to the
 * host on every one of these paths, as answered or as ended without an answer, except when the
 * client is gone or an accepted reply has no contact or record to hand over.
 */
#include "lookup/CallbookClient.h"

#include "core/SecretRedaction.h"
#include "lookup/LookupDispatcher.h"
#include "lookup/ReplyCache.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/URLSession.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QNetworkRequest>

// Copied by value into each queued step, so a request does not depend on its caller's variables or
// on other requests of the same client.
struct CallbookClient::Request
{
    SpotRecord spot;
    QString call;
    QUrl url;
    QString cachePath;
    FollowUp followUp = FollowUp::interactive;
    QSORecord qsoToUpdate;
    // The address as it may be logged and shown.
    QString shownUrl() const { return SecretRedaction::withoutSecrets(url.toString()); }
};

CallbookClient::CallbookClient(LookupDispatcher &dispatcher)
    : m_dispatcher(dispatcher)
{
}

CallbookClient::~CallbookClient() = default;

void CallbookClient::lookupFromSpot(const SpotRecord &spot, const QString &call, const QString &username,
                                    const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate)
{
    sendRequest(spot, call, requestUrl(call, username, password), followUp, qsoToUpdate);
}

void CallbookClient::sendRequest(const SpotRecord &spot, const QString &call, const QUrl &url, FollowUp followUp,
                                 const QSORecord &qsoToUpdate)
{
    Request request{spot, call, url,
                    ReplyCache::filePath(m_dispatcher.host().replyCacheFolder(serviceIndex()), call, serviceIndex()),
                    followUp, qsoToUpdate};
    // Counted before queueing, so a request dropped because its client has gone is still counted.
    m_dispatcher.countInternetLookup();
    // The weak pointer watches m_alive, which dies with the client. An expired one means this no
    // longer points to a client, so each step checks it before using a member.
    m_dispatcher.lookupQueue()->async([this, alive = std::weak_ptr<int>(m_alive), request] {
        const auto living = alive.lock();
        if (!living)
            return;
        const qint64 start = m_dispatcher.startRoundTripTimer();
        // The completion comes on the session's queue: it goes on to the main
        // queue, where the client lives and dies, before touching the client.
        m_dispatcher.session().dataTask(QNetworkRequest(request.url),
                                        [this, alive, request, start](const URLSession::Reply &reply) {
            DispatchQueue::main()->async([this, alive, request, start, reply] {
                if (alive.lock())
                    finishRequest(request, start, reply);
            });
        });
    });
}

void CallbookClient::showTransportError(const QString &, const QString &) {}

void CallbookClient::finishRequest(const Request &request, qint64 start, const URLSession::Reply &reply)
{
    m_dispatcher.endRoundTripTimer(start);
    if (!reply.ok()) {
        debugLog(QStringLiteral("%1:%2:[%3] error:[%4]")
                     .arg(entryName(), addressLogLabel(), request.shownUrl(),
                          SecretRedaction::withoutSecrets(reply.error)));
        // After a transport error the secondary service is asked whatever the follow-up is; after
        // a refused reply, replyArrived does so only for an interactive lookup.
        m_dispatcher.secondaryLookUp(request.spot, serviceIndex());
    }
    // Comes before the outcome is handled, so the animation stops for failed requests as well as
    // answered ones.
    m_dispatcher.host().stopProgressAnimation();
    if (reply.ok())
        replyArrived(request, reply.data);
    else
        transportFailed(request, reply.error);
}

void CallbookClient::transportFailed(const Request &request, const QString &error)
{
    const QString shownError = SecretRedaction::withoutSecrets(error);
    m_dispatcher.lookupErrorForUrl(request.url.toString(), error);
    debugLog(QStringLiteral("%1:didFailWithError:Call:[%2] Requested URL:[%3]\nerror:[%4]")
                 .arg(entryName(), request.call, request.shownUrl(), shownError));
    showTransportError(request.call, shownError);
    // With the tag "QRZXML" and the error "timed out" the comment reads "QRZXML:timed out". An
    // empty error adds no comment.
    if (!shownError.isEmpty())
        request.spot->addSpotQSOComment(commentTag().isEmpty() ? shownError
                                                               : QStringLiteral("%1:%2").arg(commentTag(), shownError));
    showTransportFailure(request.spot, shownError);
    if (isQsoUpdate(request.followUp))
        m_dispatcher.host().followUpEndedWithoutAnswer(request.followUp);
}

void CallbookClient::showTransportFailure(const SpotRecord &spot, const QString &)
{
    m_dispatcher.host().displaySpotOnScreen(spot);
}

void CallbookClient::showRefusedReply(const SpotRecord &, const QString &) {}

void CallbookClient::replyArrived(const Request &request, const QByteArray &reply)
{
    LookupHost &host = m_dispatcher.host();
    // The cache is written only inside this branch, so a refused reply cannot be stored and served
    // again later. A failed write is merely logged, since the spot is already filled by then.
    if (parseReply(request.spot, reply, request.call, true)) {
        QString error;
        if (!ReplyCache::write(request.cachePath, reply, &error))
            debugLog(QStringLiteral("%1:writeToFile:path:[%2] error:[%3]").arg(entryName(), request.cachePath, error));
        // Both records are needed: the contact to update and the looked-up record to take the
        // values from.
        if (isQsoUpdate(request.followUp) && request.qsoToUpdate && request.spot->spot_qso)
            host.followUpAnswered(request.qsoToUpdate, *request.spot->spot_qso, request.followUp);
        return;
    }
    // Must precede the fallback below, which may put its own result on the screen.
    showRefusedReply(request.spot, request.call);
    if (request.followUp == FollowUp::interactive) {
        m_dispatcher.secondaryLookUp(request.spot, serviceIndex());
    } else if (isQsoUpdate(request.followUp)) {
        // The update call counts a contact without an answer as done.
        if (request.qsoToUpdate && request.spot->spot_qso)
            host.followUpAnswered(request.qsoToUpdate, *request.spot->spot_qso, request.followUp);
        else
            host.followUpEndedWithoutAnswer(request.followUp);
    }
}
