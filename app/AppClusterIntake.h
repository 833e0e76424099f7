#pragma once

#include "spots/cluster/ClusterIntakeHost.h"

#include <memory>

class AppBandOpenings;
class AppController;
class DXClusterController;

// The delegate's side of the cluster's spot intake: each question the road of
// a spot asks goes to the part of the program that knows the answer (the
// reference data, the log's status, the spot table's filter, the callbook
// caches, the entry panel's switches), and each finished spot to the alarms,
// the broadcasts, the lookup, the spot store and the 2D map.
class AppClusterIntake : public ClusterIntakeHost
{
public:
    AppClusterIntake(AppController &app, DXClusterController &session);
    ~AppClusterIntake() override;

    bool shuttingDown() const override;
    bool autoLookUpAndAutoTuneDisabled() const override;
    bool updatingFiles() const override;

    DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override;
    DxccPtr entityOfCall(const QString &call) override;
    void prefetchCall(const QString &call) override;
    bool validDXCCCallSign(const QString &call) override;
    quint32 fastDxccStatus(int dxcc) const override;
    quint32 fastContinentStatus(const DXSpotObject &spot) const override;
    void processSpotBandMapsAndStatusOnQueue(DXSpotObject &spot) override;
    QColor confirmedColor() const override;
    QColor unConfirmedColor() const override;
    QColor workedColor() const override;
    bool spotQualifiesForTable(const SpotPtr &spot) override;

    void cacheOnlyLookupFromSpot(const SpotPtr &spot, const QString &baseCallSign, double ageDays) override;
    void fastGeoLocateSpot(const SpotPtr &spot) override;
    bool geolocateSpotIota(DXSpotObject &spot) override;
    std::optional<QString> iotaName(const QString &reference) const override;
    qint16 cacheOnlyTimeLookup(const DXSpotObject &spot) override;
    bool autoLookupTime() const override;
    std::optional<QString> skccNumber(const QString &call) override;
    quint64 getCWop(const QString &baseCall) override;
    bool doesLotw(const QString &call) override;
    bool isEqslAg(const QString &call) override;
    bool suggestCqZone() const override;
    QString suggestCqZoneForCall(const QString &call) override;
    bool suggestIota() const override;
    bool includeSigNames() const override;
    bool includeCwop() const override;
    std::shared_ptr<const QSet<QString>> registeredUsersSet() const override;
    void lookUpReporter(const SpotPtr &spot) override;

    ParkPtr getPark(const QString &reference) override;
    QString stationGridSquare() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const override;
    void getBandLimits(const QString &band, double *lower, double *upper) const override;
    int modeStringToNum(const QString &mode) const override;

    void checkSpotAlarms(const SpotPtr &spot) override;
    void calculateBandOpeningAlarms(const SpotPtr &spot) override;
    void udpSpotReport(double rxMHz, double txMHz, const DXSpotObject &spot) override;
    void requestLookup(const SpotPtr &spot, bool allowCache, bool delayed) override;
    void addSpotToList(const SpotPtr &spot, bool display) override;
    bool followSpots() const override;
    void queueTuneWithSpot(const SpotPtr &spot) override;
    void showMainStatus(const QString &text) override;

private:
    AppController &m_app;
    std::unique_ptr<AppBandOpenings> m_bandOpenings;
};
