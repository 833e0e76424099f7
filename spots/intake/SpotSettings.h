#pragma once

#include "core/Setting.h"

// How spots age, which radios feed the spot lists, and the watched calls
// (the stations followed in the spots).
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
    // The age pop-up's title ("1 Hour" ...); empty until first chosen.
    Setting<QString> ageSpotsTitle{*this, "age_spots_popup_string", QString()};
    // The watched calls, in list order; absent until the first is added.
    Setting<QStringList> watchedCalls{*this, "vlmr_watched_calls", QStringList()};
    // How far back the watched calls look, as the pop-up titles it.
    Setting<QString> watchedTimeInterval{*this, "vlmr_watched_time_interval", QString()};
    Setting<bool> watchedAlarm{*this, "vlmr_watched_alarm", false};
    Setting<bool> watchedFloating{*this, "vlmr_watched_floating", false};
    // The key that opens the fellow-user file ("geobase.dtx"); only its first
    // 32 bytes are used. It ships with no value: until one is set, the file
    // stays closed and no spot is flagged as a fellow user's.
    Setting<QString> customerListKey{*this, "vlmr_customer_list_key", QString()};
};
