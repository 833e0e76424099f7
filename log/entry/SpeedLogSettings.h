#pragma once

#include "core/Setting.h"
#include "core/SettingsGroup.h"

// The quick-entry window's choices; all survive restarts.
class SpeedLogSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    // Each logged contact runs the entry panel's after-log actions (uploads and the rest).
    Setting<bool> upload{*this, "speed_log_upload", false};
    // The window stays above other windows.
    Setting<bool> floating{*this, "speed_log_float", false};
    // The date of the next contact, ISO 8601 in UTC, rounded to the minute;
    // empty when never chosen (the window then starts at now).
    Setting<QString> savedDate{*this, "speed_log_saved_date", QString()};
};
