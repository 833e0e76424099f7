#pragma once

#include "core/Setting.h"

// The 2D map's preferences, one per control of the map page.
class MapSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    // Limits of the two number fields: below 0 is 0, above 16384 is 16384.
    static constexpr int largestSpotCount = 16384;
    // The number held to 0…16384; *outOfRange tells that it was changed.
    static int clampedSpotCount(int typed, bool *outOfRange);

    // The titles of the resolution and propagation pop-ups, in the order of
    // the values stored for them.
    static const QStringList &resolutionTitles();
    static const QStringList &propagationTitles();

    // The pop-ups' selections: a stored value outside its list selects
    // nothing (-1), as the pop-up shows it.
    int resolutionSelection() const;
    int propagationSelection() const;
    // The selected propagation title; empty when nothing is selected.
    QString propagationTitle() const;

    Setting<bool> followSpots{*this, "map_follow_spots", true};
    Setting<int> numberOfSpots{*this, "map_show_number_of_spots", 100};
    Setting<int> numberOfLogSpots{*this, "map_show_log_number_of_spots", 0};
    Setting<bool> gridSquares{*this, "2d_grid_squares", false};
    Setting<bool> countryNames{*this, "2d_country_names", false};
    Setting<bool> showSpots{*this, "map_show_spots", true};
    Setting<bool> showSpotLabels{*this, "map_show_spot_labels", true};
    Setting<bool> showSkimmers{*this, "map_show_skimmers", true};
    Setting<bool> showSun{*this, "map_show_sun", true};
    Setting<bool> showLog{*this, "map_show_log", false};
    Setting<bool> showLogLabels{*this, "map_show_log_labels", false};
    Setting<int> mapResolution{*this, "map_resolution", 2};
    Setting<int> showPropagation{*this, "show_propagation", 2};
};
