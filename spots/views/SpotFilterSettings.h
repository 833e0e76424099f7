#pragma once

#include "core/Setting.h"

#include <array>

// The spot table's filters as the operator left them. A band, mode or
// worked box ticked means its spots are shown. "spots_worked_button" is also
// the key of the worked column's box: both read the store, so whichever was
// saved last holds.
class SpotFilterSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    static constexpr int bandCount = 14;
    // The band boxes' titles, in box order.
    static constexpr std::array<const char *, bandCount> bandTitles = {
        "160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "4M", "2M", "70cm"};

    Setting<bool> band160M{*this, "spots_band_160M_button", true};
    Setting<bool> band80M{*this, "spots_band_80M_button", true};
    Setting<bool> band60M{*this, "spots_band_60M_button", true};
    Setting<bool> band40M{*this, "spots_band_40M_button", true};
    Setting<bool> band30M{*this, "spots_band_30M_button", true};
    Setting<bool> band20M{*this, "spots_band_20M_button", true};
    Setting<bool> band17M{*this, "spots_band_17M_button", true};
    Setting<bool> band15M{*this, "spots_band_15M_button", true};
    Setting<bool> band12M{*this, "spots_band_12M_button", true};
    Setting<bool> band10M{*this, "spots_band_10M_button", true};
    Setting<bool> band6M{*this, "spots_band_6M_button", true};
    Setting<bool> band4M{*this, "spots_band_4M_button", true};
    Setting<bool> band2M{*this, "spots_band_2M_button", true};
    Setting<bool> band70cm{*this, "spots_band_70cm_button", true};
    std::array<Setting<bool> *, bandCount> bands()
    {
        return {&band160M, &band80M, &band60M, &band40M, &band30M, &band20M, &band17M,
                &band15M,  &band12M, &band10M, &band6M,  &band4M,  &band2M,  &band70cm};
    }

    Setting<bool> followBand{*this, "spots_follow_band_button", false};
    Setting<bool> onlyCq{*this, "spots_only_cq_button", false};
    Setting<bool> phone{*this, "spots_mode_phone_button", true};
    Setting<bool> cw{*this, "spots_mode_cw_button", true};
    Setting<bool> data{*this, "spots_mode_data_button", true};
    Setting<bool> local{*this, "spots_mode_local_button", false};
    Setting<bool> worked{*this, "spots_worked_button", true, SettingReads::fromStore};
    Setting<bool> confirmed{*this, "spots_confirmed_button", true};
    Setting<bool> ignoreBand{*this, "spots_ignore_band_button", false};
    Setting<bool> rejectCalls{*this, "rejected_calls_button", false};
    Setting<QString> rejectedCallsText{*this, "rejected_calls_text", QString()};
    Setting<bool> rejectCallsOnBandToday{*this, "reject_calls_on_band_today_button", false};
    // Kilometres; absent until first saved (the field then shows 1000 in
    // the unit in force).
    Setting<double> localDistanceKm{*this, "local_distance_value", 0.0};
    Setting<bool> workedTodayFilterMode{*this, "worked_today_filter_mode", false};
    Setting<bool> workedTodayFilterPota{*this, "worked_today_filter_pota", false};
    // The station preferences' distance unit, read here only.
    Setting<bool> kilometers{*this, "station_distance_kilometers", false, SettingReads::fromStore};
    Setting<bool> bandPrefsSaved{*this, "spot_bands_prefs_saved", false};
    Setting<bool> modePrefsSaved{*this, "spot_mode_prefs_saved", false};

    // The filter boxes stay enabled off the spot table's page. Older
    // versions stored the key with a double l; it is read when the new one
    // is absent.
    bool filterBandButtonsAlwaysEnabled() const
    {
        return m_alwaysEnabled.isStored() ? m_alwaysEnabled.value() : m_alwaysEnabledOld.value();
    }

private:
    Setting<bool> m_alwaysEnabled{*this, "filter_band_buttons_always_enabled", false, SettingReads::fromStore};
    Setting<bool> m_alwaysEnabledOld{*this, "filter_band_buttons_allways_enabled", false, SettingReads::fromStore};
};
