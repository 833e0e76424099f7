#pragma once

#include "core/Setting.h"

// The floating UTC clock: shown at start, its font (empty: the stand-in),
// seconds and local time, and its panel's frame.
class ClockSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<bool> utcPanelVisible{*this, "utc_panel_visible", false};
    Setting<QString> utcClockFont{*this, "utc_clock_font", QString()};
    Setting<bool> utcClockIncludeSeconds{*this, "utc_clock_include_seconds", false};
    Setting<bool> utcClockIncludeLocal{*this, "utc_clock_include_local", false};
    Setting<QByteArray> utcPanelFrame{*this, "vellumar_utc_panel_frame", QByteArray()};
};
