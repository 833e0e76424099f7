#pragma once

#include "core/Setting.h"

// The delegate's general switches: updates, broadcasts and listeners and
// their ports, the peer server, and how the preferences and detached windows
// float.
class GeneralSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<bool> checkForUpdates{*this, "check_for_updates_at_startup", true};
    Setting<bool> sendDriverData{*this, "send_driver_data", true};
    Setting<bool> kmDistance{*this, "station_distance_kilometers", false};
    Setting<bool> sounds{*this, "sounds_enabled", false};
    Setting<bool> udpBroadcasts{*this, "send_udp_broadcasts_1", false};
    Setting<bool> n1mmBroadcasts{*this, "send_udp_n1mm_broadcasts_1", false};
    Setting<bool> wsjtUdpBroadcasts{*this, "listen_for_wsjt_udp_broadcasts", false};
    Setting<bool> dxlabTcpServer{*this, "dxlab_tcp_server", false};
    Setting<bool> allowSplitView{*this, "allow_split_view", false};
    Setting<bool> floatingPrefs{*this, "floating_prefs", true};
    Setting<bool> allowBonjour{*this, "allow_bonjour", true};
    // The peer server takes connections from other devices only when this is on.
    Setting<bool> peerServerOpenToNetwork{*this, "peer_server_open_to_network", false};
    Setting<bool> floatWhenMapDetached{*this, "float_when_map_detached", true};
    Setting<bool> floatMapWithinApp{*this, "float_map_within_app", true};
    Setting<bool> floatBearingDisplay{*this, "float_bearing_display", false};
    Setting<bool> floatWhenLogDetached{*this, "float_when_log_detached", true};
    Setting<bool> floatWhenBandsDetached{*this, "float_when_bands_detached", true};
    Setting<bool> listenForWakeUp{*this, "listen_for_wake_up", false};
    // Satellite changes from Skyvane are logged (read once, at start).
    Setting<bool> satChangedMessages{*this, "sat_changed_messages", false};
    // vlmr://ptt links may key the transmitter: any web page can open one,
    // so they are refused unless the operator allows them.
    Setting<bool> allowUrlPtt{*this, "allow_url_ptt", false};
    // The alarm sound's title (empty: the entry panel's own logging sound);
    // the entry panel reads this one setting.
    Setting<QString> alarmSoundTitle{*this, "alarm_sound_popup_title", QString()};
    // The frequency stack: texts of a call, its frequency in MHz and split.
    Setting<QStringList> frequencyStack{*this, "stacking_popup_list", QStringList()};
    // The voice the program speaks with (empty: the system's default voice).
    Setting<QString> selectedVoice{*this, "selected_voice", QString()};
    // The WSJT-X listener's debug output.
    Setting<bool> wsjtDebug{*this, "wsjt_debug", false};
    // Ports of the own UDP text broadcasts and of the contest-logger radio
    // broadcasts; a stored port outside 1..65535 leaves the default.
    Setting<int> vlmrUdpPort{*this, "vlmr_udp_port", 9932};
    Setting<int> n1mmRadioPort{*this, "n1mm_radio_port", 12060};
    // A broadcast address the operator typed into the preferences store; a
    // valid one replaces the chosen interface's. No window shows it, so it
    // is read from the store each time.
    Setting<QString> broadcastIpAddress{*this, "broadcast_ip_address", QString(), SettingReads::fromStore};
};
