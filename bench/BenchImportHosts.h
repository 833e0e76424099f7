#pragma once

// The hosts an ADIF job needs in a benchmark: a log folder of its own, the
// entity table of the generated log's entities, a band plan of its bands,
// and a job host that is never cancelled.

#include "reference/DxccPrefixTables.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/store/LogStoreHost.h"

#include <QTemporaryDir>

#include <limits>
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

// The entity table of the entities the log holds and a band plan of its bands.
class BenchAdifHost : public RecordCompletionHost
{
public:
    BenchAdifHost()
        : m_table(DxccPrefixTables::fromListData(QByteArrayLiteral("W\tUnited States\tNA\t8\t5\t291\n"
                                                                   "K\tUnited States\tNA\t8\t5\t291\n"
                                                                   "N\tUnited States\tNA\t8\t5\t291\n"
                                                                   "DL\tFed. Rep. of Germany\tEU\t28\t14\t230\n"
                                                                   "G\tEngland\tEU\t27\t14\t223\n"
                                                                   "JA\tJapan\tAS\t45\t25\t339\n"
                                                                   "VE\tCanada\tNA\t4\t5\t1\n"
                                                                   "EA\tSpain\tEU\t14\t37\t281\n"
                                                                   "I\tItaly\tEU\t15\t28\t248\n")))
        , m_station(m_table->dxccDictionary().value(291))
    {
    }

    DxccPtr station_dxcc() const override { return m_station; }
    DxccPrefixTablesPtr publishedDxccTable() const override { return m_table; }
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
    DxccPtr getDXCCFromCombinedCall(const QString &call) override { return m_table->longestPrefixMatch(call).record; }
    qsizetype getDXCCByName(const QString &name) override
    {
        const DxccPtr record = m_table->dxccNameDictionary().value(name.toUpper());
        return record ? record->dxcc_numeric : std::numeric_limits<qsizetype>::max();
    }
    QString getDXCCName(qint32 number) override
    {
        const DxccPtr record = m_table->dxccDictionary().value(number);
        return record ? record->dxccEntity : unknownDxccName;
    }
    bool fillInQSOBandAndFrequency(QSOObject *) override { return false; }
    bool fillInMyStationDetails(QSOObject *) override { return false; }

private:
    DxccPrefixTablesPtr m_table;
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

