#pragma once

// The hosts an ADIF job needs in a benchmark: a log folder of its own, the
// program's DXCC service, a band plan of the log's bands, and a job host that
// is never cancelled.

#include "bench/BenchDxccService.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/store/LogStoreHost.h"

#include <QTemporaryDir>

#include <utility>
#include <vector>

class BenchLogHost : public LogStoreHost
{
public:
    void showNotificationWithTitle(const QString &, const QString &) override {}
    QString notePath() const override { return m_folder.path() + QStringLiteral("/notes"); }
    QString stationGridSquare() const override { return QStringLiteral("FN31pr"); }
    double stationLatitude() const override { return 41.7; }
    double stationLongitude() const override { return -72.7; }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// The program's DXCC service over the shipped list (entities, names and the
// whole-call resolution as the log's record completion asks them), the own
// station's entity from the generated log's own call, and a band plan of the
// log's bands.
class BenchAdifHost : public RecordCompletionHost
{
public:
    BenchAdifHost()
        : m_service(benchDxccService())
        , m_station(m_service.getDXCCFromCombinedCall(QStringLiteral("W1XYZ")))
    {
    }

    DxccPtr station_dxcc() const override { return m_station; }
    DxccPrefixTablesPtr publishedDxccTable() const override { return m_service.dxccSnapshot(); }
    QString frequencyToBand(double megahertz) const override
    {
        static const std::vector<std::pair<double, const char *>> edges{
            {1.8, "160M"}, {3.5, "80M"}, {7.0, "40M"}, {10.1, "30M"}, {14.0, "20M"},
            {18.068, "17M"}, {21.0, "15M"}, {24.89, "12M"}, {28.0, "10M"}, {50.0, "6M"}};
        for (auto it = edges.rbegin(); it != edges.rend(); ++it)
            if (megahertz >= it->first && megahertz <= it->first + 1.0)
                return QString::fromLatin1(it->second);
        return QStringLiteral("???");
    }
    DxccPtr getDXCCFromCombinedCall(const QString &call) override { return m_service.getDXCCFromCombinedCall(call); }
    qsizetype getDXCCByName(const QString &name) override { return m_service.getDXCCByName(name); }
    QString getDXCCName(qint32 number) override { return m_service.getDXCCName(number); }
    bool fillInQSOBandAndFrequency(QSOObject *) override { return false; }
    bool fillInMyStationDetails(QSOObject *) override { return false; }

private:
    QBDXCCController &m_service;
    DxccPtr m_station;
};

class BenchJobHost : public AdifJobHost
{
public:
    explicit BenchJobHost(QString folder)
        : m_folder(std::move(folder))
    {
    }
    bool checkForCancelAlert(const QString &) override { return false; }
    void forgetEarlierEscape() override {}
    QString adifConfirmationsPath() const override { return m_folder; }
    void beep() override {}
    void playDingSound() override {}
    void cancelAnySearch() override {}
    QSOList shownQSOs() const override { return {}; }
    QSOList selectedQSOs() const override { return {}; }
    void selectQSOsInTable(const QSOList &, bool) override {}
    void deselectAllQSOs() override {}
    void openFileWithViewer(const QString &) override {}

private:
    QString m_folder;
};

