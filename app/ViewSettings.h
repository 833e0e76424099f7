#pragma once

#include "core/Setting.h"
#include "core/widgets/ColorSetting.h"

// Which views the program shows at start, as the last run left them, where
// its windows stand, how they look and which band plan the bands show.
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
    Setting<QByteArray> bearingPanelFrame{*this, "vellumar_bearing_panel_frame", QByteArray()};
    Setting<bool> watchedCallsWindowVisible{*this, "dxpedition_tracker_window_visible", false};
    // The main window's frame as it was at quit (empty: the built-in frame).
    Setting<QByteArray> mainWindowFrame{*this, "vellumar_main_window", QByteArray()};
    // Where the operator left the divider between the entry panel and the tabs.
    Setting<QByteArray> mainSplitterState{*this, "vellumar_main_splitter_state", QByteArray()};
    // The detached log, map and band-map windows' frames.
    Setting<QByteArray> detachedLogWindowFrame{*this, "vellumar_detached_log_window_frame", QByteArray()};
    Setting<QByteArray> detachedMapWindowFrame{*this, "vellumar_detached_map_window_frame", QByteArray()};
    Setting<QByteArray> detachedBandsWindowFrame{*this, "vellumar_detached_bands_window_frame", QByteArray()};
    // "Light", "Dark" or "System"; without it the older switch
    // "vlmr_dark_windows" on means dark.
    Setting<QString> darkWindowsChoice{*this, "vlmr_dark_windows_options", QStringLiteral("Light")};
    Setting<bool> darkWindows{*this, "vlmr_dark_windows", false};
    // The band plan: the pop-up's title and the operator's own plan file.
    Setting<QString> bandPlanName{*this, "band_plan_popup_name", QStringLiteral("USA")};
    Setting<QString> customBandPlanPath{*this, "custom_band_plan_path", QString()};
    // The selected tab of the main window's tab views (restored when stored).
    Setting<int> mainTab{*this, "main_tab_view", 0};
    Setting<int> vfoRotatorTab{*this, "vfo_rotator_tab_view", 0};
    Setting<int> dxContestTab{*this, "dx_contest_tab_view", 0};
    Setting<int> awardsTab{*this, "awards_tab_view", 0};
    Setting<int> mapTab{*this, "2d3d_tab_view", 0};
    // The selected tab of the preferences window's tab views (restored when
    // stored); a tab view there named "dx_contest_tab_view" shares dxContestTab
    // with the main window.
    Setting<int> prefsTab{*this, "prefs_tab_view", 0};
    Setting<int> serviceAuthenticationTab{*this, "service_authentication_tab_view", 0};
    Setting<int> mapsPrefsTab{*this, "maps_tab_view", 0};
    Setting<int> dxClusterTab{*this, "dxcluster_tab_view", 0};
    Setting<int> radioRotorTab{*this, "radio_rotor_tab_view", 0};
    // The colours of the tables and spots, one for light and one for dark
    // windows (absent: the preferences window's built-in colour for the look).
    ColorSetting confirmedColor{*this, "confirmed_color_well_color"};
    ColorSetting confirmedColorDark{*this, "confirmed_color_well_color_dark"};
    ColorSetting unConfirmedColor{*this, "unconfirmed_color_well_color"};
    ColorSetting unConfirmedColorDark{*this, "unconfirmed_color_well_color_dark"};
    ColorSetting workedColor{*this, "worked_color_well_color"};
    ColorSetting workedColorDark{*this, "worked_color_well_color_dark"};
    ColorSetting linksColor{*this, "links_color_well_color"};
    ColorSetting linksColorDark{*this, "links_color_well_color_dark"};
    ColorSetting spotAge1Color{*this, "spot_age_color_1"};
    ColorSetting spotAge1ColorDark{*this, "spot_age_color_1_dark"};
    ColorSetting spotAge5Color{*this, "spot_age_color_5"};
    ColorSetting spotAge5ColorDark{*this, "spot_age_color_5_dark"};
    ColorSetting spotAge30Color{*this, "spot_age_color_30"};
    ColorSetting spotAge30ColorDark{*this, "spot_age_color_30_dark"};
    ColorSetting spotLogColor{*this, "spot_log_color"};
    ColorSetting spotLogColorDark{*this, "spot_log_color_dark"};
};
