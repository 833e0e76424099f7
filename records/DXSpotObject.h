#pragma once

#include "core/GreatCircleSegment.h"
#include "records/ColouredText.h"
#include "records/SpotWorkedStatus.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class QCborStreamWriter;
class QSOObject;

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

    // For a non-empty call: the call, its base call and its prefix or suffix
    // part; an empty call changes nothing.
    void loadSpotWithCall(const QString &call);
    void setOrigin(qint16 value) { origin = value; }
    void setComments(const QString &text) { comments = text; }
    void setTimestamp(const QDateTime &date) { timestamp = date; }

    // Whether this spot and other are one spot announced twice: both from a
    // cluster line, an outside spot or a decode (origins 1 to 3), the same
    // call (any case), native mode, frequency and split frequency (within
    // 0.0001 MHz); unless ignoreTime, also the same spotter (its "-@" marks
    // left out) and time stamps less than 5 s apart.
    bool duplicatesSpot(const DXSpotObject &other, bool ignoreTime) const;
    // Fills greatCircleSegments with the path from the spotter to the
    // spotted station (at least three points, the last the station itself)
    // for a spot of origin 1 to 3 with a position source; leaves it as it is
    // when either position is unknown or both are the same.
    void calculateSegments();
    // Origins 1 to 3: spots a cluster, an outside program or a decoder sent.
    bool fromSpotSource() const { return origin >= OriginTelnet && origin <= OriginWSJTX; }
    // The same call (case matters) within 0.0001 MHz; nothing else compared.
    bool similarSpot(const DXSpotObject &other) const;
    // Every identifying field the same: origin, call (any case), native mode,
    // frequency and split exactly, spotter and time stamp.
    bool exactSpot(const DXSpotObject &other) const;
    // Newest first (-1 when this spot sorts before other, 1 after, 0 same
    // time); a spot without a time stamp sorts last.
    int compareTimes(const DXSpotObject &other) const;
    // The mirror: oldest first, spots without a time stamp first.
    int compareTimesReversed(const DXSpotObject &other) const;
    // Great-circle distance in km between the two spots' positions.
    double distanceFromSpot(const DXSpotObject &other) const;
    // Appends to the comments, the alarm kinds or the lookup record's
    // comments; a text already there is not added twice.
    void addSpotNote(const QString &note);
    void addAlarmType(const QString &type);
    void addSpotQSOComment(const QString &comment);
    // The lookup record, made empty for the call on first use.
    QSOObject &spotQSO();
    // The comments of a decode ("CQ", "QRZ", "DE" ...) in wholeMessage, with
    // its report in negativeReport or positiveReport; other comments plain.
    ColouredText wsjtComments(quint32 wholeMessage, quint32 negativeReport, quint32 positiveReport) const;
    // qsl_via with "LoTW" and "eQSL_AG" in listMember for the member lists,
    // and "LoTW" in clusterFlag when the cluster line flagged the call.
    ColouredText qsl_via_attributed_string(quint32 clusterFlag, quint32 listMember) const;
    // A copy that owns its own lookup record and has no 2D-map label; the
    // C++ copy shares spot_qso, as the list copies share their records.
    DXSpotObject copy() const;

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

    // The call's prefix part (a portable call's area), the spotter and the
    // texts a lookup or the cluster line gave.
    QString prefixCall;
    QString dxde;
    QString band;
    QString comments;
    QString cq_zone;
    QString itu_zone;
    QString city;
    QString postal_state;
    QString source;
    QString reportingCountry;
    // A skimmer's spot: the spotter is a skimmer, and the mode it decoded.
    bool dxde_skimmer = false;
    QString skimmer_mode;
    // The park and SKCC member number the spot names.
    QString pota;
    QString skcc;
    // A call-area digit written after the call ("K1ABC/3");
    // noNumericSuffix unless the call split finds one.
    static constexpr qint64 noNumericSuffix = 2147483647;
    qint64 numeric_suffix = noNumericSuffix;
    double megahertz = 0.0;
    // The split frequency the comment announces, 0 when none.
    double qsx_megahertz = 0.0;
    // From our station to the spotted station (degrees, km), and the
    // bearing from the spotted station to the spotter.
    double spotBearing = 0.0;
    double spotDistance = 0.0;
    double reportingBearing = 0.0;
    // The summit and WWFF reference the spot names.
    QString sota;
    QString wwff;
    // The path from the spotter to the spotted station, for the maps.
    QList<greatCircleSegment> greatCircleSegments;
    // The spotter: its distance from the spotted station and from us (km),
    // and its position.
    double reportingDistance = 0.0;
    double reportersDistanceFromMe = 0.0;
    double reportingLatitude = 0.0;
    double reportingLongitude = 0.0;
    // Minutes of the station's local time east of UTC; unknownTimeOffset
    // while no offset is known.
    static constexpr qint16 unknownTimeOffset = 32767;
    qint16 minutesFromGMT = unknownTimeOffset;
    // The cluster line's membership flags: 1 LoTW user, 2 eQSL user, 3 both.
    quint32 dxcluster_flags = 0;
    quint32 native_numeric_mode = 0;
    bool eqsl_ag = false;
    bool portable = false;
    bool bandsLabelVisible = true;
    bool dxde_vlmr_customer = false;
    bool alarm_raised = false;
    bool alarm_hidden = false;
    bool workedBandAndMode = false;
    QDateTime timestamp;
    // The record a callbook lookup of the call filled; null stands for an
    // empty record, made on first use so that a new spot stays cheap.
    std::shared_ptr<QSOObject> spot_qso;

    // Audio offset (Hz) and signal-to-noise ratio (dB) of a decode.
    quint32 delta_hz = 0;
    static constexpr qint32 unknownSnr = -20;
    qint32 snr = unknownSnr;
    // When the cluster line came in.
    QDateTime received_stamp;
    // The decode's datagram, kept for a Reply.
    QByteArray reply;
    // The spotter's grid square and DXCC entity number.
    QString reportingGrid;
    qint32 reporting_dxcc_id = 0;
    // Reserved: always 0, kept in archives and copies.
    qint16 reporter_locator = 0;
    // The spotted call is a known user of this program.
    bool vlmr_customer = false;
    // The WCA castle and DCI references the spot names.
    QString wca;
    QString dci;
    // Comma list of the alarm kinds this spot raised.
    QString alarms;
    // The label's place on the band map, and on the 2D map (never archived
    // or copied: the map lays its labels out anew).
    QPointF bandPosition;
    QRectF labelRect2D;

    // Keyed-archive form: one object of class archiveClassName whose keys are
    // the field names, every field but labelRect2D.
    static constexpr auto archiveClassName = "DXSpotObject";
    // What an archive of spots may hold.
    static QSet<QString> archiveClasses();
    QCborMap encodeWithCoder() const;
    // The same object written straight to a stream (long lists of spots).
    void encodeWithCoder(QCborStreamWriter &writer) const;
    // The spot archived in the value, or nothing when the value is not a spot
    // or a field holds a value of the wrong kind. Missing fields stay as in a
    // new spot.
    static std::optional<DXSpotObject> initWithCoder(const QCborValue &archived);
};

using DXSpotPtr = std::shared_ptr<DXSpotObject>;
