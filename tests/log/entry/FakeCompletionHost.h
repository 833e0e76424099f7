/*
 * Answers questions about stations, zones, places and the radio from tables and plain fields that
 * a test fills beforehand. The builders put records into the tables; ask() and find() note each
 * question before looking up its key, so asked shows the recorded lookups in call order. Rotations
 * and spots handed to the host go into two lists under one mutex and are read back as copies of
 * those lists. The age of a cache file is the exception: it is taken from the real file system.
 */
#pragma once

#include "log/entry/LookupCompletionHost.h"
#include "records/QSOObject.h"

#include "records/DXSpotObject.h"

#include <QHash>
#include <QStringList>
#include <mutex>

// The delegate's answers for completing records and spots, from small tables
// the test fills; every reference question is recorded as "list:key".
class FakeCompletionHost : public LookupCompletionHost
{
public:
    double stationLatitude() const override { return stationLat; }
    double stationLongitude() const override { return stationLon; }
    QString suggestCqZoneForCall(const QString &call) override { return ask(QStringLiteral("cqcall"), call, cqByCall); }
    QString cqZoneForGrid(const QString &grid) override { return ask(QStringLiteral("cqgrid"), grid, cqByGrid); }
    QString ituZoneForGrid(const QString &grid) override { return ask(QStringLiteral("itugrid"), grid, ituByGrid); }
    QString getDXCCName(qint32 number) override { return entityNames.value(number, QStringLiteral("Unknown DXCC")); }
    quint64 getCWop(const QString &call) override
    {
        asked.append(QStringLiteral("cwop:") + call);
        return cwops.value(call, cwopNotFound);
    }
    bool fillInQSOBandAndFrequency(QSOObject *) override { return fillsBand; }
    bool fillInMyStationDetails(QSOObject *qso) override
    {
        if (!fillsStation)
            return false;
        qso->setMy_call(QStringLiteral("W1AW"));
        return true;
    }
    CallGeolocPtr getGeoloc(const QString &call) override { return find(QStringLiteral("exact"), call, exact); }
    // No nearest match is worked out here: the best table needs the exact call as its key, and the
    // prefix "best" in asked tells this question from the exact one.
    CallGeolocPtr getGeolocBestMatch(const QString &call) override { return find(QStringLiteral("best"), call, best); }
    ZipPtr getZip(const QString &code) override { return find(QStringLiteral("zip"), code, zips); }
    CityPtr getCity(const QString &name, const QString &state, const QString &country) override
    {
        // The three parts form one key, so addCity() must be given the same shape, such as
        // "Boston|MA|USA". An empty state still leaves both bars: "Boston||USA".
        return find(QStringLiteral("city"), name + QLatin1Char('|') + state + QLatin1Char('|') + country, cities);
    }
    BearingPtr getBearing(const QString &call) override { return find(QStringLiteral("bearing"), call, bearings); }

    bool doesLotw(const QString &call) override { return lotwUsers.contains(call); }
    bool isEqslAg(const QString &call) override { return agMembers.contains(call); }
    DxccPtr getDXCCidFromPrefix(const QString &prefix, const QString &, bool) override
    {
        if (!entitiesByPrefix.contains(prefix))
            return nullptr;
        auto entity = std::make_shared<dxcc>();
        entity->dxccEntity = entitiesByPrefix.value(prefix);
        return entity;
    }
    bool geolocateSpotIota(DXSpotObject *spot) override
    {
        // An empty islandByPosition means that no island is found; the spot's own position is not
        // looked at.
        if (islandByPosition.isEmpty())
            return false;
        spot->iota = islandByPosition;
        return true;
    }
    std::optional<QString> iotaName(const QString &reference) override
    {
        // Testing contains() first keeps an unknown reference, nullopt, apart from a known one
        // whose name is empty.
        if (!islandNames.contains(reference))
            return std::nullopt;
        return islandNames.value(reference);
    }
    bool radioConnected() const override { return radio; }
    double radioRxMhz() const override { return rigMhz; }
    QString radioMode() const override { return rigMode; }
    QString radioBand() const override { return rigBand; }
    int modeStringToNum(const QString &mode) const override { return mode == QLatin1String("CW") ? 3 : 12; }
    bool optionKeyDown() const override { return optionKey; }
    void autoRotateToLatitude(double latitude, double longitude, const QString &band) override
    {
        std::lock_guard lock(mutex);
        // By default arg() writes a double with six significant digits, so 41.714775 is recorded
        // as 41.7148; expected strings need the same rounding.
        rotations.append(QStringLiteral("%1,%2,%3").arg(latitude).arg(longitude).arg(band));
    }
    void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display) override
    {
        std::lock_guard lock(mutex);
        // Keeps the shared pointer, not a copy of the spot, so changes made to the spot after this
        // call show up in storedSpots() too.
        stored.append({spot, display});
    }
    QString fullApplePlaceMarkPath(const QString &call) const override
    {
        return placemarkFolder + QLatin1Char('/') + call;
    }
    bool cacheFileMissingOrOld(const QString &path, double days) const override;

    struct Stored
    {
        std::shared_ptr<DXSpotObject> spot;
        bool display = false;
    };
    QList<Stored> storedSpots() const
    {
        std::lock_guard lock(mutex);
        return stored;
    }
    QStringList rotationList() const
    {
        std::lock_guard lock(mutex);
        return rotations;
    }

    // Table builders.
    void addStation(QHash<QString, CallGeolocPtr> &table, const QString &call, double latitude, double longitude,
                    qint16 minutes = 32767, std::optional<QString> name = std::nullopt)
    {
        // The table passed in decides which question finds the station: exact for getGeoloc(),
        // best for getGeolocBestMatch(). A second entry for the same call replaces the first.
        auto record = std::make_shared<call_geoloc>();
        record->base_call = call;
        record->latitude = latitude;
        record->longitude = longitude;
        record->minutesFromGMT = minutes;
        record->first_name = std::move(name);
        table.insert(call, record);
    }
    void addZip(const QString &code, float latitude, float longitude)
    {
        auto record = std::make_shared<zip>();
        record->zipcode = code;
        record->latitude = latitude;
        record->longitude = longitude;
        zips.insert(code, record);
    }
    void addCity(const QString &key, double latitude, double longitude)
    {
        auto record = std::make_shared<city>();
        record->latitude = latitude;
        record->longitude = longitude;
        cities.insert(key, record);
    }
    void addBearing(const QString &call, float latitude, float longitude)
    {
        auto record = std::make_shared<bearing>();
        record->prefix = call;
        record->latitude = latitude;
        record->longitude = longitude;
        bearings.insert(call, record);
    }

    double stationLat = 0.0, stationLon = 0.0;
    QHash<QString, QString> cqByCall, cqByGrid, ituByGrid;
    QHash<qint32, QString> entityNames;
    QHash<QString, quint64> cwops;
    bool fillsBand = false, fillsStation = false;
    QHash<QString, CallGeolocPtr> exact, best;
    QHash<QString, ZipPtr> zips;
    QHash<QString, CityPtr> cities;
    QHash<QString, BearingPtr> bearings;
    QStringList asked;
    QSet<QString> lotwUsers, agMembers;
    QHash<QString, QString> entitiesByPrefix, islandNames;
    QString islandByPosition;
    bool radio = false, optionKey = false;
    double rigMhz = 0.0;
    QString rigMode, rigBand;
    QString placemarkFolder;
    mutable std::mutex mutex;
    QList<Stored> stored;
    QStringList rotations;

private:
    QString ask(const QString &list, const QString &key, const QHash<QString, QString> &table)
    {
        // Noted before the lookup, so misses are recorded as well: asking "cqgrid" for FN31 adds
        // "cqgrid:FN31" and returns an empty string if the table lacks it.
        asked.append(list + QLatin1Char(':') + key);
        return table.value(key);
    }
    // The pointer type follows from the table, so one body serves stations, zips, cities and
    // bearings. A missing key gives null; a hit gives the stored record itself, not a copy.
    template <typename Pointer>
    Pointer find(const QString &list, const QString &key, const QHash<QString, Pointer> &table)
    {
        asked.append(list + QLatin1Char(':') + key);
        return table.value(key);
    }
};

#include <QFileInfo>
#include "platform/Clock.h"

inline bool FakeCompletionHost::cacheFileMissingOrOld(const QString &path, double days) const
{
    const QFileInfo info(path);
    // An empty or unreadable file counts as missing, whatever its age.
    if (!info.exists() || !info.isReadable() || info.size() < 1)
        return true;
    // The age in milliseconds becomes seconds and is compared with days of 86400 seconds. With
    // days = 0.5 the limit is 43200 seconds: a file exactly that old already counts as old, one a
    // second younger does not.
    return double(Clock::nowMSecsSinceEpoch() - info.lastModified().toMSecsSinceEpoch()) / 1000.0 >= days * 86400.0;
}
