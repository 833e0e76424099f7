#pragma once

#include "lookup/CallbookAccountHost.h"
#include "lookup/CallbookClient.h"
#include "lookup/CallbookLogin.h"

class LookupResults;
class QRZCQSession;

// The QRZCQ XML callbook. The service wants a session key: a lookup while
// none is held logs in first ("?username=&password=", counted like the
// lookup) and then asks for the spot's base call with the key ("?s="). Any
// reply error but "Not found" drops the key, so the next lookup logs in
// again; the failed lookup is not repeated. The account's status shows in
// the lookup page's QRZCQ fields.
//
// Threads: the entry runs on the dispatcher's thread; replies are parsed on
// the main queue, cached replies on the cache reader's thread. Status fields
// are written on the main queue only.
class QRZCQClient : public CallbookClient
{
public:
    QRZCQClient(LookupDispatcher &dispatcher, LookupResults &results, CallbookAccountHost &account);

    qint64 serviceIndex() const override;
    QString entryName() const override { return QStringLiteral("lookupQRZCQ_OnlineFromSpot"); }
    QString commentTag() const override { return QStringLiteral("QRZCQ"); }
    // The lookup with the session key held now.
    QUrl requestUrl(const QString &call, const QString &username, const QString &password) const override;
    bool parseReply(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display) override
    {
        return qrzCQSentData(spot, reply, call, display);
    }
    void lookupFromSpot(const SpotRecord &spot, const QString &call, const QString &username,
                        const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate) override;

    QUrl loginUrl(const QString &username, const QString &password) const;
    // Main queue: takes the key and account status of a login reply.
    void qrzCQSentKey(const QByteArray &reply);
    // The parse entry: true when the reply held at least one station record.
    bool qrzCQSentData(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display);
    // The reply as the reader takes it: UTF-8 (none when it is not), with
    // every "&" that begins no entity escaped, so a bare one in a value parses.
    static std::optional<QByteArray> readableReply(const QByteArray &reply);

    QString qrzCQSessionKey() const;
    void setQrzCQSessionKey(const QString &key);

protected:
    void showTransportError(const QString &call, const QString &error) override;

private:
    // The XML endpoint: the host setting's "/xml/", else the service's own.
    QString endpoint() const;
    void loginFinished(const SpotRecord &spot, const QUrl &url, FollowUp followUp, const QSORecord &qsoToUpdate,
                       const URLSession::Reply &reply);
    void applySession(const QRZCQSession &session, const SpotRecord &spot, const QString &call, bool recordApplied);
    void showAccount(const QRZCQSession &session);
    // In place on the main queue, queued from elsewhere.
    void showStatus(CallbookAccountHost::StatusField field, const QString &text);

    LookupResults &m_results;
    CallbookAccountHost &m_account;
    CallbookLogin m_login;
};
