#pragma once

#include <QCborMap>
#include <QCborValue>
#include <optional>

// One point of a spot's great-circle path, kept in the spot's path list and
// drawn by the maps. Archived as the class "greatCircleSegment" with the doubles
// "longitude" and "latitude".
class greatCircleSegment
{
public:
    static constexpr auto archiveClassName = "greatCircleSegment";

    double longitude = 0;
    double latitude = 0;

    QCborMap encode() const;
    // Nothing when the value is not an archived segment or a field is not a number;
    // a missing field decodes as 0.
    static std::optional<greatCircleSegment> decode(const QCborValue &value);

    friend bool operator==(const greatCircleSegment &, const greatCircleSegment &) = default;
};
