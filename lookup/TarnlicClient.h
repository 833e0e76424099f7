#pragma once

#include "lookup/CallbookClient.h"

#include <QString>

class DXSpotObject;
class LookupResults;
class TarnlicDatabase;

// The Tarnlic callbook of United States licences: no account, one request
// per lookup, a refusal text for calls it does not know and an XML reply of
// "data" records put into the spot and its lookup record.
class TarnlicClient : public CallbookClient
{
public:
    static constexpr auto defaultSiteRoot = "https://www.tarnlic.com";
    static constexpr auto refusalText = "Sorry, your request for callsign";

    TarnlicClient(LookupDispatcher &dispatcher, LookupResults &results);

    qint64 serviceIndex() const override { return LookupService::Tarnlic; }
    QString entryName() const override { return QStringLiteral("lookupTarnlicFromSpot"); }
    QString commentTag() const override { return QStringLiteral("Tarnlic"); }
    QUrl requestUrl(const QString &call, const QString &username, const QString &password) const override;
    bool parseReply(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display) override
    {
        return tarnlicSentData(spot, reply, call, display);
    }

    void lookupTarnlicFromSpot(const SpotRecord &spot, const QString &callSign, FollowUp followUp,
                               const QSORecord &qsoToUpdate)
    {
        lookupFromSpot(spot, callSign, QString(), QString(), followUp, qsoToUpdate);
    }
    // The parse entry, for online and cached replies alike.
    bool tarnlicSentData(const SpotRecord &spot, const QByteArray &cacheData, const QString &callSign, bool display);
    // The host setting as an address ("https://" unless it names its scheme), or the service's own.
    QString siteRoot() const;
    // The refusal text anywhere in the reply, ASCII letters in any case.
    static bool isRefusal(const QByteArray &reply);

private:
    bool readRecords(DXSpotObject &spot, const QByteArray &reply, const QString &callSign) const;
    void mapRecord(DXSpotObject &spot, const TarnlicDatabase &record, const QString &callSign) const;

    LookupResults &m_results;
};
