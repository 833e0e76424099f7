/*
 * Stands in for the program behind ClusterIntakeHost, so the intake can be tested without real
 * tables, lookups or windows. A test sets the public fields before it hands in a spot; the
 * overrides answer from them or from fixed values and note what they were asked to do. The test
 * then waits for the intake to finish and compares those records. Two overrides also write into
 * the spot, so the intake carries on with the entity or grid they supplied.
 */
#pragma once

#include "spots/cluster/ClusterIntakeHost.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// The program as the spot intake sees it: every entity is entity 291 ("United
// States", "NA") except calls beginning "XX", the filter's verdict and the
// member lists are fields, and every hand-off is recorded. Asked from the
// intake's queues, so what it records is guarded.
class FakeClusterIntakeHost : public ClusterIntakeHost
{
public:
    struct UdpReport
    {
        double rx = 0.0;
        double tx = 0.0;
    };

    DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override
    {
        // A refused call returns before the spot is touched, so its entity fields keep what they
        // held.
        if (call.isEmpty() || call.startsWith(QLatin1String("XX")))
            return nullptr;
        auto entity = std::make_shared<dxcc>();
        entity->dxcc_numeric = 291;
        entity->dxccEntity = QStringLiteral("United States");
        // The entity goes into the spot as well as into the returned object, so the two agree.
        spot.dxcc_id = 291;
        spot.dxcc_country = entity->dxccEntity;
        return entity;
    }
    bool validDXCCCallSign(const QString &call) override
    {
        // Length and prefix are separate conditions: "K1" is too short, and "XX1" fails in spite
        // of its three characters.
        return call.size() >= 3 && !call.startsWith(QLatin1String("XX"));
    }
    // Entity 0 has status 0 whatever the test has set.
    quint32 fastDxccStatus(int dxcc) const override { return dxcc == 0 ? 0 : dxccStatus; }
    bool spotQualifiesForTable(const SpotPtr &) override { return qualifies; }
    bool autoLookUpAndAutoTuneDisabled() const override { return lookupsDisabled; }
    bool updatingFiles() const override { return updating; }
    bool shuttingDown() const override { return stopping; }

    void cacheOnlyLookupFromSpot(const SpotPtr &, const QString &baseCallSign, double) override
    {
        QMutexLocker locker(&mutex);
        cacheOnlyCalls.append(baseCallSign);
    }
    void fastGeoLocateSpot(const SpotPtr &spot) override
    {
        QMutexLocker locker(&mutex);
        // Counted even when no grid is set, so a test can tell a call without a result from no
        // call.
        ++geolocations;
        // The grid and its locator change together; with the default empty grid the spot is left
        // alone.
        if (!geolocatedGrid.isEmpty()) {
            spot->grid = geolocatedGrid;
            spot->locator = geolocatedLocator;
        }
    }
    bool doesLotw(const QString &call) override { return lotwUsers.contains(call); }
    bool isEqslAg(const QString &call) override { return eqslAgUsers.contains(call); }
    std::shared_ptr<const QSet<QString>> registeredUsersSet() const override { return fellowUsers; }
    ParkPtr getPark(const QString &) override { return nullptr; }
    // The coordinates below lie inside this square but off its centre, so a test can tell the
    // station's position from one worked out from the grid.
    QString stationGridSquare() const override { return QStringLiteral("FN42"); }
    double stationLatitude() const override { return 42.36; }
    double stationLongitude() const override { return -71.06; }
    void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const override
    {
        const bool twenty = megahertz >= 14.0 && megahertz <= 14.35;
        *band = twenty ? QStringLiteral("20M") : QStringLiteral("???");
        *mode = !twenty ? QStringLiteral("???") : megahertz < 14.07 ? QStringLiteral("CW") : QStringLiteral("USB");
    }
    void getBandLimits(const QString &band, double *lower, double *upper) const override
    {
        // The same limits as in frequencyToBandAndMode(), so the two answers agree; an unknown
        // band gets 0 for both.
        const bool known = band == QLatin1String("20M");
        *lower = known ? 14.0 : 0.0;
        *upper = known ? 14.35 : 0.0;
    }

    void udpSpotReport(double rx, double tx, const DXSpotObject &) override { udpReports.append({rx, tx}); }
    void checkSpotAlarms(const SpotPtr &) override { ++alarmChecks; }
    void requestLookup(const SpotPtr &spot, bool allowCache, bool delayed) override
    {
        lookups.append(spot);
        // True only if both arguments were true, and overwritten by each call, so it describes the
        // latest request.
        lookupsCachedAndDelayed = allowCache && delayed;
    }
    void addSpotToList(const SpotPtr &spot, bool display) override
    {
        // The two lists grow together: displayed[i] belongs to stored[i].
        stored.append(spot);
        displayed.append(display);
    }
    bool followSpots() const override { return follow; }
    void showBandSpot(const SpotPtr &spot) override { labelled.append(spot); }
    void queueTuneWithSpot(const SpotPtr &spot) override { tuned.append(spot); }
    void showMainStatus(const QString &text) override { mainStatus = text; }

    QStringList cacheOnly() const
    {
        // The copy is made under the lock, so the caller can read it while the intake goes on
        // adding calls.
        QMutexLocker locker(&mutex);
        return cacheOnlyCalls;
    }
    // Every spot the main-thread step finished with, whichever way.
    qsizetype finished() const { return stored.size() + lookups.size(); }

    // "Country": where the geolocation data puts a spot.
    static constexpr qint16 geolocatedLocator = 2;
    // With these defaults a spot qualifies and nothing holds it back; a test changes just the
    // switch it is about.
    bool qualifies = true;
    bool lookupsDisabled = false;
    bool updating = false;
    bool stopping = false;
    bool follow = false;
    quint32 dxccStatus = 0;
    QString geolocatedGrid;
    QSet<QString> lotwUsers;
    QSet<QString> eqslAgUsers;
    // Null until a test sets it, so registeredUsersSet() then returns a null pointer and not an
    // empty set.
    std::shared_ptr<const QSet<QString>> fellowUsers;

    // Mutable because cacheOnly() is const and still has to lock it.
    mutable QMutex mutex;
    QStringList cacheOnlyCalls;
    int geolocations = 0;
    QList<UdpReport> udpReports;
    int alarmChecks = 0;
    QList<SpotPtr> lookups;
    bool lookupsCachedAndDelayed = false;
    QList<SpotPtr> stored;
    QList<bool> displayed;
    QList<SpotPtr> labelled;
    QList<SpotPtr> tuned;
    QString mainStatus;
};
