#pragma once

#include "lookup/CallbookClient.h"
#include "lookup/QRZHost.h"
#include "lookup/QRZReplyParser.h"

#include <functional>

class LookupResults;

// The QRZ XML callbook: asks for a session key when it holds none, looks a
// call up with the key, tries a portable call whole before its base call, and
// tests the account in the browser. Requests go through the lookup queue and
// the callbook session like every client's; a reply the parse entry refused
// falls back to the secondary service once, as the frame does.
class QRZXMLClient : public CallbookClient
{
public:
    QRZXMLClient(LookupDispatcher &dispatcher, LookupResults &results, QRZHost &host);
    ~QRZXMLClient() override;

    qint64 serviceIndex() const override { return LookupService::QrzXml; }
    QString entryName() const override { return QStringLiteral("lookupQRZ_OnlineFromSpot"); }
    QString commentTag() const override { return QStringLiteral("QRZXML"); }
    QUrl requestUrl(const QString &call, const QString &username, const QString &password) const override;
    bool parseReply(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display) override;
    void lookupFromSpot(const SpotRecord &spot, const QString &call, const QString &username,
                        const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate) override;

    // A portable call looked up whole; its base call follows when the
    // service does not know it.
    void qrzSecondaryCallExists(const SpotRecord &spot, const QString &call, const QString &username,
                                const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate);
    QString composeQRZXMLKeyURL(const QString &username, const QString &password) const;
    QString composeQRZXMLURL(const QString &call) const;
    void qrzSentKey(const QByteArray &reply) { m_parser.qrzSentKey(reply); }
    // Opens the account-check pages the maker's list names, or the service's own.
    void testQRZAccount();

    // Letters, digits and "/" only: the call goes unencoded into the query.
    static bool acceptableCall(const QString &call);

private:
    struct Lookup;
    void lookUp(Lookup lookup, const QString &username, const QString &password);
    void start(const Lookup &lookup, const QString &username, const QString &password);
    void requestKey(const Lookup &lookup, const QString &username, const QString &password);
    void keyArrived(const Lookup &lookup, const QString &shownUrl, const URLSession::Reply &reply);
    void requestStation(const Lookup &lookup);
    void stationArrived(const Lookup &lookup, const QString &shownUrl, const URLSession::Reply &reply);
    void stationRefused(const Lookup &lookup);
    void transportFailed(const Lookup &lookup, const QString &shownUrl, const QString &error);
    void lookUpBaseCall(const Lookup &lookup);
    void endWithoutAnswer(const Lookup &lookup);
    void send(const QString &url, std::function<void(const URLSession::Reply &)> done, bool timed);
    void openAccountPages(const URLSession::Reply &reply);
    bool isAccountPage(const QString &line) const;
    QString storedUsername() const;
    QString storedPassword() const;

    QRZHost &m_host;
    QRZReplyParser m_parser;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
