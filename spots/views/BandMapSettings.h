#pragma once

#include "core/Setting.h"

#include <array>

// The band map's boxes as the operator left them.
class BandMapSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    // In band-map order; 4 m is the one band hidden until asked for.
    Setting<bool> visible160M{*this, "band_visible_160M", true};
    Setting<bool> visible80M{*this, "band_visible_80M", true};
    Setting<bool> visible60M{*this, "band_visible_60M", true};
    Setting<bool> visible40M{*this, "band_visible_40M", true};
    Setting<bool> visible30M{*this, "band_visible_30M", true};
    Setting<bool> visible20M{*this, "band_visible_20M", true};
    Setting<bool> visible17M{*this, "band_visible_17M", true};
    Setting<bool> visible15M{*this, "band_visible_15M", true};
    Setting<bool> visible12M{*this, "band_visible_12M", true};
    Setting<bool> visible10M{*this, "band_visible_10M", true};
    Setting<bool> visible6M{*this, "band_visible_6M", true};
    Setting<bool> visible4M{*this, "band_visible_4M", false};
    Setting<bool> visible2M{*this, "band_visible_2M", true};
    Setting<bool> visible70CM{*this, "band_visible_70CM", true};
    std::array<Setting<bool> *, 14> bandVisible()
    {
        return {&visible160M, &visible80M, &visible60M, &visible40M, &visible30M, &visible20M, &visible17M,
                &visible15M,  &visible12M, &visible10M, &visible6M,  &visible4M,  &visible2M,  &visible70CM};
    }

    // Labels for every stored spot rather than only those the spot table shows.
    Setting<bool> displayUnfilteredSpots{*this, "display_unfiltered_spots", true};
    Setting<bool> displaySkimmerSpots{*this, "display_skimmer_spots", true};
    // The lamps show the bands the current call was worked on rather than
    // summing up each band's spots.
    Setting<bool> bandLightsByCall{*this, "band_lights_by_call", true};
};
