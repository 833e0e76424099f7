#pragma once

#include "reference/bearing.h"
#include "reference/call_geoloc.h"
#include "reference/city.h"
#include "reference/dxcc.h"
#include "reference/zip.h"

#include <QString>
#include <QtGlobal>

#include <limits>
#include <memory>
#include <optional>

class DXSpotObject;
class QSOObject;

// What completing a looked-up record or spot needs of the application
// delegate: the station's position, the reference lists in memory (zones,
// entity names, CWops numbers, call-sign geolocation, ZIP codes, cities,
// bearings, islands, LoTW and eQSL members), the delegate's own fill-in of
// band, frequency and station, the radio, the rotor and the spot store.
// Called on the thread that completes the lookup, which may be any thread;
// every answer takes its own locks.
class LookupCompletionHost
{
public:
    // getCWop's answer for a call that is not a member.
    static constexpr quint64 cwopNotFound = quint64(std::numeric_limits<qint64>::max());

    virtual ~LookupCompletionHost() = default;

    // The station's own position in degrees, north and east positive.
    virtual double stationLatitude() const = 0;
    virtual double stationLongitude() const = 0;

    // Zones: the suggestion for a call and the zone tables' answer for a
    // grid; empty when there is none.
    virtual QString suggestCqZoneForCall(const QString &call) = 0;
    virtual QString cqZoneForGrid(const QString &grid) = 0;
    virtual QString ituZoneForGrid(const QString &grid) = 0;
    // The entity's name; "Unknown DXCC" for a number that names none.
    virtual QString getDXCCName(qint32 number) = 0;
    // The CWops member number of a base call, or cwopNotFound.
    virtual quint64 getCWop(const QString &call) = 0;

    // Complete what is still empty or zero; true when something changed.
    virtual bool fillInQSOBandAndFrequency(QSOObject *qso) = 0;
    virtual bool fillInMyStationDetails(QSOObject *qso) = 0;

    // The reference lists held in memory; none when the list does not know
    // the key, is not loaded or is busy beyond its deadline.
    virtual CallGeolocPtr getGeoloc(const QString &call) = 0;
    virtual CallGeolocPtr getGeolocBestMatch(const QString &call) = 0;
    virtual ZipPtr getZip(const QString &code) = 0;
    virtual CityPtr getCity(const QString &cityName, const QString &state, const QString &countryName) = 0;
    virtual BearingPtr getBearing(const QString &call) = 0;

    // Membership lists, by the call as given.
    virtual bool doesLotw(const QString &call) = 0;
    virtual bool isEqslAg(const QString &call) = 0;
    // The entity of a prefix (and suffix); none when it resolves to none.
    virtual DxccPtr getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions) = 0;
    // Gives the spot the IOTA reference whose area holds its position; true
    // when it did.
    virtual bool geolocateSpotIota(DXSpotObject *spot) = 0;
    // The island group's name of an IOTA reference the IOTA list knows.
    virtual std::optional<QString> iotaName(const QString &reference) = 0;

    // The radio while one is connected: its receive frequency in MHz, mode
    // and band.
    virtual bool radioConnected() const = 0;
    virtual double radioRxMhz() const = 0;
    virtual QString radioMode() const = 0;
    virtual QString radioBand() const = 0;
    // The rig's number for a mode name.
    virtual int modeStringToNum(const QString &mode) const = 0;
    // Whether the Option (Alt) key is held down now.
    virtual bool optionKeyDown() const = 0;

    // Turns the beam toward the position when automatic rotation is on for
    // the band.
    virtual void autoRotateToLatitude(double latitude, double longitude, const QString &band) = 0;
    // Hands the spot to the spot store; with display the maps show it as
    // the current spot.
    virtual void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display) = 0;

    // The placemark cache file of a call, and whether a cache file is
    // missing, unreadable, empty or at least the given days old.
    virtual QString fullApplePlaceMarkPath(const QString &call) const = 0;
    virtual bool cacheFileMissingOrOld(const QString &path, double days) const = 0;
};
