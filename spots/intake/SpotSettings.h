#pragma once

#include "core/Setting.h"

// How spots age and which radios feed the spot lists.
class SpotSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<bool> ageSpotsIgnoreTime{*this, "age_spots_ignore_time", false};
    Setting<bool> ageLookupSpots{*this, "age_lookup_spots", true};
    Setting<bool> smartSdrSpots{*this, "smart_sdr_spots", false};
    Setting<bool> quenbrySdrSpots{*this, "quenbry_sdr_spots", true};
    Setting<bool> sunSdrSpots{*this, "sun_sdr_spots", false};
};
