#pragma once

#include "awards/AwardRows.h"

#include <QString>
#include <QStringList>

// The area of an island group in degrees: x is the western longitude, y the
// southern latitude. A group across the 180° meridian keeps x on its
// western side and a width that reaches past 180, so both sides lie in it.
struct IotaRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // The list's bounds; a longitude span of more than 90 degrees is a group
    // across the meridian, whichever way round its bounds are written.
    static IotaRect fromBounds(double latitudeMin, double latitudeMax, double longitudeMin, double longitudeMax);
    // origin <= value < origin + extent on both axes, the longitude also one
    // turn east for a box that reaches past 180.
    bool contains(double longitude, double latitude) const;
    double area() const { return width * height; }
};

// One island group's row of the IOTA table: what the list says of it and
// what the last count of the log found for it.
struct iota_award
{
    QString iota_id;
    QString iota_prefix;
    QString iota_name;
    // The calls, each once, in the order first counted: some thousand rows
    // each hold a handful, which a list stores in a fraction of a set's room.
    QStringList calls;
    QString dxcc_num;
    QString confirmed_by;
    IotaRect iotaRect;
    qint32 worked = 0;
    qint32 sent = 0;
    qint32 received = 0;

    void resetValues()
    {
        worked = sent = received = 0;
        confirmed_by.clear();
        calls.clear();
    }
};

// The IOTA table, keyed by the reference as the list writes it.
using IotaTable = AwardRows<iota_award, QString>;
