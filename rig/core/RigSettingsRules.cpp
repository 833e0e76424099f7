/*
 * Works out which settings controls are enabled and which are shown from one set of inputs: radio
 * type, port type, capabilities, keying and connection state. The result is two maps by preference
 * key plus flags for single pop-up items. A key that gets no entry here reads as enabled and
 * visible, because the lookups default to true, so only controls with a condition need a line.
 * Nothing is kept between calls; a changed input needs a new compute.
 */
#include "rig/core/RigSettingsRules.h"

#include "rig/core/RigPreferences.h"

// Both ends of the range count: 25 and 67 match, 24 and 68 do not. The default type of -1 matches
// nothing.
bool RigSettingsRules::isIcomCIV(int radioType)
{
    return (radioType >= 25 && radioType <= 67) || radioType == 145 || radioType == 146;
}

RigSettingsRules RigSettingsRules::compute(const Inputs &in)
{
    RigSettingsRules rules;
    rules.enabled.insert(QStringLiteral("vfo_enabled_state"), in.started);
    const bool icom = isIcomCIV(in.radioType);
    rules.enabled.insert(QStringLiteral("icom_address"), icom);
    rules.enabled.insert(QStringLiteral("send_icom_filter_width_state"), icom);
    rules.enabled.insert(QStringLiteral("requires_icom_echo"), icom);
    rules.enabled.insert(QStringLiteral("echo_icom_address"), in.echoFormat == QLatin1String("Icom"));
    rules.enabled.insert(QStringLiteral("radio_ptt_port_name"), in.dtrRtsKeying || in.wkusbKeying);
    rules.enabled.insert(QStringLiteral("k3_second_rx"), in.radioType >= 107 && in.radioType <= 110);
    rules.enabled.insert(QStringLiteral("decoding_enabled"), in.portType == RigPreferences::Router);
    rules.enabled.insert(QStringLiteral("report_power"), in.capabilities.mReportPowerSupported);
    rules.enabled.insert(QStringLiteral("power_multiplier_string"), in.capabilities.mReportPowerSupported);
    rules.enabled.insert(QStringLiteral("set_time_string"), in.capabilities.mCanSetTime);
    rules.enabled.insert(QStringLiteral("radio_ptt_tx_parameter"), in.capabilities.mCanDoAudioRouting);
    rules.enabled.insert(QStringLiteral("power_standby_on_quit"),
                         in.capabilities.mPowerStandBySupported && in.connected);

    // Only items 1 and 3 depend on the inputs; 0, 2 and 4 keep the true they start with.
    rules.pttMethodItemEnabled[1] = in.capabilities.mCanDoSoftwarePTT;
    rules.cwMethodItemEnabled[1] = in.capabilities.mCanDoRadioCW;
    rules.pttMethodItemEnabled[3] = in.portType == RigPreferences::Router;
    rules.cwMethodItemEnabled[3] = in.portType == RigPreferences::Router;
    rules.routerPortTypeEnabled = in.routerAvailable;

    // A port type outside these four is neither wired nor tcp: it still shows the port pop-up,
    // which asks only for not tcp, but none of the serial line settings.
    const bool wired = in.portType == RigPreferences::Serial || in.portType == RigPreferences::Router;
    const bool tcp = in.portType == RigPreferences::Rigctld || in.portType == RigPreferences::RawTcp;
    rules.visible.insert(QStringLiteral("qb_virtual_serial_port"), in.portType == RigPreferences::Serial);
    // The two address keys are in both maps. Radio type 30 on Rigctld leaves icom_address enabled
    // but hidden.
    for (const char *key : {"radiobaud_name", "radioport_stopbits", "dtr_state", "rts_state", "icom_address",
                            "echo_icom_address"})
        rules.visible.insert(QString::fromLatin1(key), wired);
    rules.visible.insert(QStringLiteral("port_name_popup"), !tcp);
    rules.visible.insert(QStringLiteral("radio_tcp_address"), tcp);
    rules.visible.insert(QStringLiteral("rig_name"), in.portType == RigPreferences::Rigctld);
    return rules;
}
