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

    // The ping minutes as a number, within what the ping field allows.
    double pingMinutesValue() const;
};
