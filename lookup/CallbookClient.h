#pragma once

#include "lookup/LookupHost.h"
#include "platform/URLSession.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class LookupDispatcher;

// The frame every online callbook client shares. A client names its service,
// builds its request and parses its reply (the parse entry); the frame sends
// the request on the lookup queue through the callbook session, times it,
// finishes on the main queue, writes the reply cache only after the parse
// entry accepted the reply, falls back once to the secondary service and
// reports the answer of a callbook update's follow-up.
//
// A client whose service needs a login first overrides lookupFromSpot and
// calls sendRequest once it has its key.
class CallbookClient
{
public:
    using SpotRecord = LookupHost::SpotRecord;

    explicit CallbookClient(LookupDispatcher &dispatcher);
    virtual ~CallbookClient();
    CallbookClient(const CallbookClient &) = delete;
    CallbookClient &operator=(const CallbookClient &) = delete;

    virtual qint64 serviceIndex() const = 0;
    // The entry's name, first word of its log lines ("lookupTarnlicFromSpot").
    virtual QString entryName() const = 0;
    // The tag of its error comments ("Tarnlic", "QRZXML"); none adds the bare error.
    virtual QString commentTag() const = 0;
    // The request for the call; the call is URL-encoded by the query.
    virtual QUrl requestUrl(const QString &call, const QString &username, const QString &password) const = 0;
    // The parse entry: true when the reply described a station and the spot
    // and its lookup record were filled (with display, the entry hands the
    // spot to the display itself). Never changes the reply. Runs on the main
    // queue for online replies and on the caller's thread for cached ones.
    virtual bool parseReply(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display) = 0;

    // The client's entry: one request for the call (the spot's base call).
    virtual void lookupFromSpot(const SpotRecord &spot, const QString &call, const QString &username,
                                const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate);

protected:
    LookupDispatcher &dispatcher() const { return m_dispatcher; }
    // Steps 1 to 4 of the frame for a ready request.
    void sendRequest(const SpotRecord &spot, const QString &call, const QUrl &url, FollowUp followUp,
                     const QSORecord &qsoToUpdate);
    // Main queue: a lookup request failed in transport (the error without
    // secrets); a client with a status field shows it there.
    virtual void showTransportError(const QString &call, const QString &error);
    // Main queue. What the operator sees after a transport error (the error
    // without its secrets): by default the spot as it stands.
    virtual void showTransportFailure(const SpotRecord &spot, const QString &shownError);
    // Main queue. What the operator sees after the parse entry refused the
    // reply, before the fallback: by default what the parse entry showed.
    virtual void showRefusedReply(const SpotRecord &spot, const QString &call);
    // The word before the address in the transport-error log line.
    virtual QString addressLogLabel() const { return QStringLiteral("urlstr"); }

private:
    struct Request;
    // Main queue: the round trip, the fallback after a transport error, then the answer.
    void finishRequest(const Request &request, qint64 start, const URLSession::Reply &reply);
    void transportFailed(const Request &request, const QString &error);
    void replyArrived(const Request &request, const QByteArray &reply);

    LookupDispatcher &m_dispatcher;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
