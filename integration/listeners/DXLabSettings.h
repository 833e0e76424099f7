#pragma once

#include "core/Setting.h"

// The DXLab-style command server's port and who may reach it. Its on/off
// switch is the delegate's general setting "dxlab_tcp_server".
class DXLabSettings : public SettingsGroup
{
    Q_OBJECT

public:
    static constexpr int defaultPort = 5002;

    using SettingsGroup::SettingsGroup;

    Setting<int> commanderEmulationPort{*this, "commander_emulation_port", defaultPort};
    // A client can key the transmitter, so the server takes connections
    // from other computers only when this is on.
    Setting<bool> openToNetwork{*this, "dxlab_server_open_to_network", false};
};
