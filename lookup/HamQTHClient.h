#pragma once

#include "lookup/CallbookAccountHost.h"
#include "lookup/CallbookClient.h"
#include "lookup/CallbookLogin.h"

class HamQTHSession;
class LookupResults;

// The HamQTH XML callbook. The service wants a session id: a lookup while
// none is held logs in first ("/xml.php?u=&p=", not counted) and then asks
// for the spot's base call with the id. A reply saying the session does not
// exist drops the id, so the next lookup logs in again; the failed lookup is
// not repeated. The id, the last error and the interface version show in
// the lookup page's HamQTH fields.
//
// Threads: the entry runs on the dispatcher's thread; replies are parsed on
// the main queue, cached replies on the cache reader's thread. Status fields
// are written on the main queue only.
class HamQTHClient : public CallbookClient
{
public:
    HamQTHClient(LookupDispatcher &dispatcher, LookupResults &results, CallbookAccountHost &account);

    qint64 serviceIndex() const override;
    QString entryName() const override { return QStringLiteral("lookupHamQTHFromSpot"); }
    // Transport errors go into the comments bare.
    QString commentTag() const override { return QString(); }
    // The lookup with the session id held now.
    QUrl requestUrl(const QString &call, const QString &username, const QString &password) const override;
    bool parseReply(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display) override
    {
        return hamQTHSentXMLData(spot, reply, call, display);
    }
    void lookupFromSpot(const SpotRecord &spot, const QString &call, const QString &username,
                        const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate) override;

    QUrl loginUrl(const QString &username, const QString &password) const;
    // Main queue: takes the session id of a login reply.
    void hamQTHSentKey(const QByteArray &reply);
    // The parse entry: true when the reply held a station record.
    bool hamQTHSentXMLData(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display);

    QString hamQTHSessionKey() const;
    void setHamQTHSessionKey(const QString &key);

protected:
    void showTransportError(const QString &call, const QString &error) override;

private:
    // The site the requests go to: the host setting, else the service's own.
    QString siteRoot() const;
    void loginFinished(const SpotRecord &spot, const QUrl &url, FollowUp followUp, const QSORecord &qsoToUpdate,
                       const URLSession::Reply &reply);
    void applySession(HamQTHSession &session, const SpotRecord &spot, const QString &call, bool recordApplied);
    void applySessionError(const QString &error, const SpotRecord &spot, const QString &call);
    void showKeyAndVersion(const QString &version);
    // In place on the main queue, queued from elsewhere.
    void showStatus(CallbookAccountHost::StatusField field, const QString &text);

    LookupResults &m_results;
    CallbookAccountHost &m_account;
    CallbookLogin m_login;
};
