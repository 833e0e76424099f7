#pragma once

#include "log/store/SpotWorkedStatus.h"

#include <QCborMap>
#include <QCborValue>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// One DX spot as the cluster delivers it and the spot table, band map and
// alarms show it. The fields the log compares and fills in (call, entity,
// grid, state, mode and band keys; the worked/confirmed statuses and band
// maps) are those of SpotWorkedStatus, so the log store's status pass
// (QSODataSource::processSpotBandMapsAndStatusBlock) takes a spot as it is
// without the log store depending on this folder.
class DXSpotObject : public SpotWorkedStatus
{
public:
    // Where a spot came from.
    enum Origin : qint16 {
        OriginUnknown = 0,
        OriginTelnet = 1,
        OriginExternal = 2,
        OriginWSJTX = 3,
        OriginLoggedContact = 4,
        OriginLookup = 5,
        OriginSchedule = 6,
        OriginOwnStation = 7,
        OriginReporterLookup = 8,
        OriginDXdeLookup = 9,
        OriginQSOUpdate = 10,
    };

    DXSpotObject();

    qint16 origin = OriginUnknown;
    // Where the spot's position came from: 0 none, 1 base, 2 country,
    // 3 exact call geolocation, 4 best prefix match, 5 bearing list, 6 city,
    // 7 ZIP, 8 grid, 9 log grid, 10 log position, 11 web position, 12 web
    // grid, 13 APRS, 14 SOTA, 15 POTA, 16 WSJT, 17 cluster.
    qint16 locator = 0;
    double latitude = 0.0;  // degrees north
    double longitude = 0.0; // degrees east
    QString iota;           // IOTA reference
    // The call without its prefix or suffix parts, the key of the station's
    // pictures; and the DXCC entity's name.
    QString baseCall;
    QString dxcc_country;

    // Keyed-archive form: one object of class archiveClassName whose keys are
    // the field names.
    static constexpr auto archiveClassName = "DXSpotObject";
    // What an archive of spots may hold.
    static QSet<QString> archiveClasses();
    QCborMap encodeWithCoder() const;
    // The spot archived in the value, or nothing when the value is not a spot
    // or a field holds a value of the wrong kind. Missing fields stay as in a
    // new spot.
    static std::optional<DXSpotObject> initWithCoder(const QCborValue &archived);
};

using DXSpotPtr = std::shared_ptr<DXSpotObject>;
