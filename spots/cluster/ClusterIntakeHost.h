#pragma once

#include "records/DXSpotObject.h"
#include "reference/Park.h"
#include "reference/dxcc.h"

#include <QColor>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <limits>
#include <memory>
#include <optional>

// What the spot intake asks of the program on the road of a spot: the entity
// of a call, the reference lists and member lists that enrich it, the log's
// status, the spot table's filter, and where a finished spot goes (alarms,
// broadcasts, lookup, store, tuning). The application implements it
// (AppClusterIntake); tests hand a fake. The defaults know nothing and do
// nothing, so a fake overrides only what its test looks at.
//
// Unless marked "main thread", an answer is asked from the telnet buffer
// queue, the external-line queue, the worked-spot queue or the WSJT-X
// listener's queue, and must be safe there.
class ClusterIntakeHost
{
public:
    using SpotPtr = std::shared_ptr<DXSpotObject>;

    virtual ~ClusterIntakeHost() = default;

    // ---- Run state ----
    virtual bool shuttingDown() const { return false; }
    // Lookups and tuning switched off for the moment (contest running, ...).
    virtual bool autoLookUpAndAutoTuneDisabled() const { return false; }
    // A data-file refresh is running: no automatic lookups meanwhile.
    virtual bool updatingFiles() const { return false; }

    // ---- Entities and the log's status ----
    // Fills the spot's entity, country, continent and zones from the call;
    // the entity, or none when the call names none.
    virtual DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call)
    {
        Q_UNUSED(spot);
        Q_UNUSED(call);
        return nullptr;
    }
    // The entity splitCallAndGetDXCC names for the call, without filling a
    // spot: the spotter's, of which the intake keeps only the entity. A host
    // that answers it directly spares every line the split's other tests.
    virtual DxccPtr entityOfCall(const QString &call)
    {
        thread_local DXSpotObject scratch;
        return splitCallAndGetDXCC(scratch, call);
    }
    // Said before a spot's calls are resolved: the resolution may start
    // fetching what it will read for the call, so that the memory two calls
    // need is on its way at once. Changes no answer.
    virtual void prefetchCall(const QString &call) { Q_UNUSED(call); }
    // At least 3 characters, an accepted base call and a known entity.
    virtual bool validDXCCCallSign(const QString &call) { return call.size() >= 3; }
    // 0 not worked, 1 worked, 2 confirmed.
    virtual quint32 fastDxccStatus(int dxcc) const
    {
        Q_UNUSED(dxcc);
        return 0;
    }
    virtual quint32 fastContinentStatus(const DXSpotObject &spot) const
    {
        Q_UNUSED(spot);
        return 0;
    }
    // The log's worked and confirmed status and band maps into the spot;
    // returns when the log has computed them.
    virtual void processSpotBandMapsAndStatusOnQueue(DXSpotObject &spot) { Q_UNUSED(spot); }
    // The cluster window's line colours by status.
    virtual QColor confirmedColor() const { return QColor(Qt::darkGreen); }
    virtual QColor unConfirmedColor() const { return QColor(Qt::red); }
    virtual QColor workedColor() const { return QColor(Qt::blue); }

    // ---- The spot table's filter (any thread, on its settings snapshot) ----
    virtual bool spotQualifiesForTable(const SpotPtr &spot)
    {
        Q_UNUSED(spot);
        return true;
    }

    // ---- Enrichment ----
    // Fills the spot from a callbook reply cache no older than the age, with
    // no network; the answer is not needed by the intake.
    virtual void cacheOnlyLookupFromSpot(const SpotPtr &spot, const QString &baseCallSign, double ageDays)
    {
        Q_UNUSED(spot);
        Q_UNUSED(baseCallSign);
        Q_UNUSED(ageDays);
    }
    // Position, grid, position source and time offset from the geolocation data.
    virtual void fastGeoLocateSpot(const SpotPtr &spot) { Q_UNUSED(spot); }
    // The IOTA reference of the island at the spot's position into its iota.
    virtual bool geolocateSpotIota(DXSpotObject &spot)
    {
        Q_UNUSED(spot);
        return false;
    }
    // The island's name of an IOTA reference.
    virtual std::optional<QString> iotaName(const QString &reference) const
    {
        Q_UNUSED(reference);
        return std::nullopt;
    }
    // Minutes from UTC at the spotted station, 32767 when unknown.
    virtual qint16 cacheOnlyTimeLookup(const DXSpotObject &spot)
    {
        Q_UNUSED(spot);
        return DXSpotObject::unknownTimeOffset;
    }
    // The entry panel's local-time lookup follows every automatic lookup.
    virtual bool autoLookupTime() const { return false; }
    virtual std::optional<QString> skccNumber(const QString &call)
    {
        Q_UNUSED(call);
        return std::nullopt;
    }
    // A CWops member number, or cwopNotFound.
    static constexpr quint64 cwopNotFound = quint64(std::numeric_limits<qint64>::max());
    virtual quint64 getCWop(const QString &baseCall)
    {
        Q_UNUSED(baseCall);
        return cwopNotFound;
    }
    virtual bool doesLotw(const QString &call)
    {
        Q_UNUSED(call);
        return false;
    }
    virtual bool isEqslAg(const QString &call)
    {
        Q_UNUSED(call);
        return false;
    }
    virtual bool suggestCqZone() const { return false; }
    virtual QString suggestCqZoneForCall(const QString &call)
    {
        Q_UNUSED(call);
        return QString();
    }
    // The entry panel's switches.
    virtual bool suggestIota() const { return false; }
    virtual bool includeSigNames() const { return false; }
    virtual bool includeCwop() const { return false; }
    // The fellow users' base calls; none while the list is not loaded.
    virtual std::shared_ptr<const QSet<QString>> registeredUsersSet() const { return nullptr; }
    // Locates the spotter from the caches.
    virtual void lookUpReporter(const SpotPtr &spot) { Q_UNUSED(spot); }

    // ---- Outside spot dictionaries ----
    virtual ParkPtr getPark(const QString &reference)
    {
        Q_UNUSED(reference);
        return nullptr;
    }
    virtual QString stationGridSquare() const { return QString(); }
    virtual double stationLatitude() const { return 0.0; }
    virtual double stationLongitude() const { return 0.0; }
    // The band plan's band and mode of a frequency ("???" outside it) and a
    // band's limits (0 and 0 when unknown); the rig's number of a mode.
    virtual void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const
    {
        Q_UNUSED(megahertz);
        *band = *mode = QStringLiteral("???");
    }
    virtual void getBandLimits(const QString &band, double *lower, double *upper) const
    {
        Q_UNUSED(band);
        *lower = *upper = 0.0;
    }
    virtual int modeStringToNum(const QString &mode) const
    {
        Q_UNUSED(mode);
        return 0;
    }

    // ---- Where a finished spot goes (main thread) ----
    virtual void checkSpotAlarms(const SpotPtr &spot) { Q_UNUSED(spot); }
    virtual void calculateBandOpeningAlarms(const SpotPtr &spot) { Q_UNUSED(spot); }
    virtual void udpSpotReport(double rxMHz, double txMHz, const DXSpotObject &spot)
    {
        Q_UNUSED(rxMHz);
        Q_UNUSED(txMHz);
        Q_UNUSED(spot);
    }
    virtual void requestLookup(const SpotPtr &spot, bool allowCache, bool delayed)
    {
        Q_UNUSED(spot);
        Q_UNUSED(allowCache);
        Q_UNUSED(delayed);
    }
    virtual void addSpotToList(const SpotPtr &spot, bool display)
    {
        Q_UNUSED(spot);
        Q_UNUSED(display);
    }
    // The 2D map centres on each new spot shown.
    virtual bool followSpots() const { return false; }
    // The spot's label on the band map.
    virtual void showBandSpot(const SpotPtr &spot) { Q_UNUSED(spot); }
    virtual void queueTuneWithSpot(const SpotPtr &spot) { Q_UNUSED(spot); }
    virtual void showMainStatus(const QString &text) { Q_UNUSED(text); }
};
