#pragma once

#include "core/Setting.h"

// The WSJT-X listener's port, multicast group and how it takes contacts and
// spots. The listen and debug switches are the delegate's general settings.
class WsjtSettings : public SettingsGroup
{
    Q_OBJECT

public:
    static constexpr int defaultPort = 2237;

    using SettingsGroup::SettingsGroup;

    Setting<int> udpPort{*this, "wsjtx_udp_port", defaultPort};
    // Empty: no group is joined.
    Setting<QString> multicastGroup{*this, "wsjtx_multicast_group", QString()};
    // Contacts come from Logged ADIF messages instead of QSO Logged ones.
    Setting<bool> logAdif{*this, "wsjt_log_adif", false};
    // Spots carry the dial frequency without the audio offset.
    Setting<bool> spotDialFreq{*this, "wsjt_spot_dial_freq", false};
};
