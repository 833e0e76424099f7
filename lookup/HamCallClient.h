#pragma once

#include "lookup/CallbookClient.h"

#include <QString>
#include <functional>

class DXSpotObject;
class HamCallRecord;
class LookupResults;
class QSOObject;

// The HamCall callbook: one request per lookup carrying the stored account
// (no session), the raw lookup form read by HamCallRecord, and the record's
// fields put into the spot and its lookup record.
class HamCallClient : public CallbookClient
{
public:
    struct Settings
    {
        // The "include_comments" switch; read on any thread.
        std::function<bool()> includeComments;
        // "Vellumar_V" and the program's version.
        QString agentString;
        // Main queue: the lookup page's HamCall status line.
        std::function<void(const QString &)> showStatus;
    };
    static constexpr auto defaultSiteRoot = "https://hamcall.net";
    static constexpr auto authenticationNote =
        "Authentication Error, check HamCall username and password in Prefs";

    HamCallClient(LookupDispatcher &dispatcher, LookupResults &results, Settings settings);

    qint64 serviceIndex() const override { return LookupService::HamCall; }
    QString entryName() const override { return QStringLiteral("lookupHamCallFromSpot"); }
    QString commentTag() const override { return QStringLiteral("HamCall"); }
    QUrl requestUrl(const QString &call, const QString &username, const QString &password) const override;
    bool parseReply(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display) override
    {
        return hamCallSentData(spot, reply, call, display);
    }

    void lookupHamCallFromSpot(const SpotRecord &spot, const QString &callSign, const QString &username,
                               const QString &password, FollowUp followUp, const QSORecord &qsoToUpdate)
    {
        lookupFromSpot(spot, callSign, username, password, followUp, qsoToUpdate);
    }
    // The parse entry, for online and cached replies alike.
    bool hamCallSentData(const SpotRecord &spot, const QByteArray &cacheData, const QString &callSign, bool display);
    // The host setting as an address ("https://" unless it names its scheme), or the service's own.
    QString siteRoot() const;

protected:
    void showTransportFailure(const SpotRecord &spot, const QString &shownError) override;
    void showRefusedReply(const SpotRecord &spot, const QString &call) override;
    QString addressLogLabel() const override { return QStringLiteral("urlString"); }

private:
    void mapRecord(DXSpotObject &spot, const HamCallRecord &record, const QString &callSign) const;
    static void mapName(QSOObject &qso, const HamCallRecord &record);
    static void mapAddress(QSOObject &qso, const HamCallRecord &record);
    bool includeComments() const { return m_settings.includeComments && m_settings.includeComments(); }

    LookupResults &m_results;
    Settings m_settings;
};
