#pragma once

#include "reference/StationEntity.h"
#include <QString>
#include <optional>

// The names the delegate shows for the station's own call, park and summit.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullStationReferenceNames answers in its place.
class StationReferenceNames
{
public:
    virtual ~StationReferenceNames() = default;

    // Nothing when the call does not resolve.
    virtual std::optional<StationEntity> stationEntityForCall(const QString &call) const = 0;
    // Empty when unknown.
    virtual QString parkName(const QString &reference) const = 0;
    virtual QString summitName(const QString &reference) const = 0;
};
