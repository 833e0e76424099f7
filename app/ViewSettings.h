#pragma once

#include "core/Setting.h"

// Which views the program shows at start, as the last run left them.
class ViewSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<bool> fullScreen{*this, "macos_full_screen", false};
    Setting<bool> displayDetachedLog{*this, "display_detached_log", false};
    Setting<bool> displayDetachedMap{*this, "display_detached_map", false};
    Setting<bool> displayDetachedBands{*this, "display_detached_bands", false};
    Setting<bool> bearingPanelVisible{*this, "bearing_panel_visible", false};
    Setting<bool> watchedCallsWindowVisible{*this, "dxpedition_tracker_window_visible", false};
};
