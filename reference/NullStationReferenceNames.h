#pragma once

#include "reference/StationReferenceNames.h"

// The StationReferenceNames of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullStationReferenceNames : public StationReferenceNames
{
public:
    std::optional<StationEntity> stationEntityForCall(const QString &) const override { return std::nullopt; }
    QString parkName(const QString &) const override { return QString(); }
    QString summitName(const QString &) const override { return QString(); }
};
