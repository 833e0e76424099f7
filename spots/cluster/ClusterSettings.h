#pragma once

#include "core/Setting.h"

// The cluster session's preferences. The password is no preference: it is
// kept in the keychain under "dxcluster_password".
class ClusterSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    static constexpr const char *passwordKey = "dxcluster_password";
    static constexpr double defaultPingMinutes = 10.0;
    static constexpr double shortestPingMinutes = 2.0;
    static constexpr double longestPingMinutes = 60.0;

    // Connect after start-up, and keep the session alive and reopen it.
    Setting<bool> reconnect{*this, "dxcluster_reconnect", false};
    // The login call; empty means the station call sign.
    Setting<QString> callSign{*this, "dxcluster_callsign", QString()};
    // Minutes of silence before a keep-alive, kept as the field's text.
    Setting<QString> pingMinutes{*this, "dxcluster_pingminutes", QStringLiteral("10")};
    // The node call of the node last connected, to choose it again.
    Setting<QString> nodeCall{*this, "dxcluster_new_popup_name", QString()};

    // The cluster window's switches and choices.
    Setting<bool> autoTune{*this, "dxcluster_autotune", false};
    Setting<bool> autoLookup{*this, "dxcluster_autolookup", false};
    // Kept for the operator's own use; nothing reads it.
    Setting<bool> stripPrefix{*this, "dxcluster_strip_prefix", false};
    Setting<bool> autoLookupSkimmerSpots{*this, "dxcluster_auto_lookup_skimmer_spots", false};
    Setting<bool> bandOpenings{*this, "band_openings", false};
    Setting<bool> bandOpeningsMyCountry{*this, "band_openings_my_country", false};
    Setting<bool> bandOpeningsSameDXCC{*this, "band_openings_same_dxcc", false};
    Setting<bool> wwvRepeat{*this, "wwv_repeat", false};
    Setting<QString> fontName{*this, "dxcluster_font_name", QString()};
    Setting<double> fontSize{*this, "dxcluster_font_size", 0.0};
    // The band-opening threshold pop-up's item, by title.
    Setting<QString> bandOpeningThreshold{*this, "dxcluster_band_opening_threshold_popup", QString()};
    Setting<bool> wwvPanelVisible{*this, "wwv_panel_visible", false};

    // The ping minutes as a number, within what the ping field allows.
    double pingMinutesValue() const;

    // What the ping field's text becomes: a number outside 2..60 is clamped,
    // text that is no number gives the default. beep says the operator typed
    // something that was changed.
    struct PingMinutes
    {
        double minutes = defaultPingMinutes;
        bool beep = false;
    };
    static PingMinutes checkedPingMinutes(const QString &text);
};
