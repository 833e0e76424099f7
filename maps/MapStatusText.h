#pragma once

#include "core/TextRange.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class DXSpotObject;

// The texts of the maps' status line: one line describing a spot (or a
// logged contact shown as one) and one describing a bare point, each
// measured from the station. Pure functions of their inputs.
class MapStatusText
{
public:
    struct Context
    {
        double stationLatitude = 0.0;
        double stationLongitude = 0.0;
        // Kilometres as the operator's unit shows them ("1,234 km").
        std::function<QString(double kilometres)> distanceString;
        QDateTime now;
        // The width of the map's status field, in points.
        double fieldWidth = 0.0;
    };

    // A line with the parts to show in bold.
    struct StyledText
    {
        QString text;
        QList<TextRange> bold;
        // The line as rich text: all of it at 12 points, the bold parts bold.
        QString richText() const;
    };

    // Spots wider than this show their spotter ("DX de") too.
    static constexpr double wideFieldPoints = 500.0;
    // A time stamp within this many seconds of now shows only its time.
    static constexpr qint64 timeOnlySeconds = 43200;

    // "DXSpot:", "Log:", "QTH:" … by origin; "Unknown:" for any other.
    static QString originLabel(int origin);
    // "" without a stamp, "HH:mm" within 12 hours of now, else
    // "yyyy-MM-dd HH:mm UTC".
    static QString timeText(const QDateTime &stamp, const QDateTime &now);
    // The spot's line; the call, the entity and the frequency in bold.
    static StyledText spotStatus(const DXSpotObject &spot, const Context &context);
    // The bare point's line, plain.
    static QString locationStatus(double latitude, double longitude, const Context &context);
};
