#pragma once

#include "core/user_location.h"

#include <QString>

// What the station profiles need of the delegate.
class StationProfilesHost
{
public:
    virtual ~StationProfilesHost() = default;
    // A profile of the current station settings and the entry panel's upload
    // identities.
    virtual user_location currentStationProfile() = 0;
    // Applies the profile to the station; false when it was refused.
    virtual bool changeLocation(const user_location &profile) = 0;
    // Tells the operator that something could not be kept.
    virtual void tellUser(const QString &message) = 0;
};
