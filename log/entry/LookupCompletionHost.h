#pragma once

#include "reference/bearing.h"
#include "reference/call_geoloc.h"
#include "reference/city.h"
#include "reference/zip.h"

#include <QString>
#include <QtGlobal>

#include <limits>

class QSOObject;

// What completing a looked-up record or spot needs of the application
// delegate: the station's position, the reference lists in memory (zones,
// entity names, CWops numbers, call-sign geolocation, ZIP codes, cities and
// bearings) and the delegate's own fill-in of band, frequency and station.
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
};
