#pragma once

// The radio's writable settings that send one command when set, as
// (value form, property, setter suffix, command, value written as): the
// command's "%1" takes the value as an integer (AsInteger), as 1 or 0
// (AsFlag) or as the text unchanged (AsText). The settings whose setters
// differ (cwSpeed, cwIambicMode, isGui, syncActiveSlice and the three current
// profiles) are written out in Radio.h.
#define RADIO_SETTING_COMMANDS(X) \
    X(Text, transmitFilterLo, TransmitFilterLo, "transmit set filter_low=%1", AsInteger) \
    X(Text, transmitFilterHi, TransmitFilterHi, "transmit set filter_high=%1", AsInteger) \
    X(Integer, rfPowerLevel, RfPowerLevel, "transmit set rfpower=%1", AsInteger) \
    X(Integer, maxPowerLevel, MaxPowerLevel, "transmit set max_power_level=%1", AsInteger) \
    X(Integer, tunePowerLevel, TunePowerLevel, "transmit set tunepower=%1", AsInteger) \
    X(Integer, amCarrierLevel, AmCarrierLevel, "transmit set am_carrier=%1", AsInteger) \
    X(Flag, txDaxEnabled, TxDaxEnabled, "transmit set dax=%1", AsInteger) \
    X(Text, micSelection, MicSelection, "mic input %1", AsText) \
    X(Integer, micLevel, MicLevel, "transmit set miclevel=%1", AsInteger) \
    X(Flag, micBias, MicBias, "mic bias %1", AsFlag) \
    X(Flag, micBoost, MicBoost, "mic boost %1", AsFlag) \
    X(Flag, micAccEnabled, MicAccEnabled, "mic acc %1", AsFlag) \
    X(Flag, companderEnabled, CompanderEnabled, "transmit set compander=%1", AsFlag) \
    X(Integer, companderLevel, CompanderLevel, "transmit set compander_level=%1", AsInteger) \
    X(Flag, speechProcEnabled, SpeechProcEnabled, "transmit set speech_processor_enable=%1", AsFlag) \
    X(Integer, speechProcLevel, SpeechProcLevel, "transmit set speech_processor_level=%1", AsInteger) \
    X(Flag, voxEnabled, VoxEnabled, "transmit set vox_enable=%1", AsFlag) \
    X(Integer, voxLevel, VoxLevel, "transmit set vox_level=%1", AsInteger) \
    X(Integer, voxDelay, VoxDelay, "transmit set vox_delay=%1", AsInteger) \
    X(Integer, cwPitch, CwPitch, "cw pitch %1", AsInteger) \
    X(Flag, cwSwapPaddles, CwSwapPaddles, "cw swap %1", AsFlag) \
    X(Integer, cwIambicEnabled, CwIambicEnabled, "cw iambic %1", AsFlag) \
    X(Flag, cwBreakinEnabled, CwBreakinEnabled, "cw break_in %1", AsFlag) \
    X(Integer, cwBreakinDelay, CwBreakinDelay, "cw break_in_delay %1", AsInteger) \
    X(Flag, sidetone, Sidetone, "cw sidetone %1", AsFlag) \
    X(Integer, sidetoneGain, SidetoneGain, "transmit set mon_gain_cw=%1", AsInteger) \
    X(Integer, sidetonePan, SidetonePan, "transmit set mon_pan_cw=%1", AsInteger) \
    X(Flag, phMonitor, PhMonitor, "transmit set mon=%1", AsFlag) \
    X(Integer, monitorPHGain, MonitorPHGain, "transmit set mon_gain_sb=%1", AsInteger) \
    X(Integer, monitorPHPan, MonitorPHPan, "transmit set mon_pan_sb=%1", AsInteger) \
    X(Flag, cwlEnabled, CwlEnabled, "cw cwl_enabled %1", AsFlag) \
    X(Flag, txState, TxState, "xmit %1", AsFlag) \
    X(Flag, atuMemoriesEnabled, AtuMemoriesEnabled, "atu set memories_enabled=%1", AsFlag) \
    X(Flag, tuneEnabled, TuneEnabled, "transmit tune %1", AsFlag) \
    X(Integer, masterSpeakerAfGain, MasterSpeakerAfGain, "mixer lineout gain %1", AsInteger) \
    X(Integer, masterHeadsetAfGain, MasterHeadsetAfGain, "mixer headphone gain %1", AsInteger) \
    X(Flag, masterSpeakerMute, MasterSpeakerMute, "mixer lineout mute %1", AsFlag) \
    X(Flag, masterHeadsetMute, MasterHeadsetMute, "mixer headphone mute %1", AsFlag) \
    X(Flag, remoteOnEnabled, RemoteOnEnabled, "radio set remote_on_enabled=%1", AsFlag) \
    X(Flag, tnfEnabled, TnfEnabled, "radio set tnf_enabled=%1", AsFlag) \
    X(Flag, txInWaterfall, TxInWaterfall, "transmit set show_tx_in_waterfall=%1", AsFlag) \
    X(Flag, txInhibit, TxInhibit, "transmit set inhibit=%1", AsFlag) \
    X(Integer, txDelay, TxDelay, "interlock tx_delay=%1", AsInteger) \
    X(Integer, tx1Delay, Tx1Delay, "interlock tx1_delay=%1", AsInteger) \
    X(Integer, tx2Delay, Tx2Delay, "interlock tx2_delay=%1", AsInteger) \
    X(Integer, tx3Delay, Tx3Delay, "interlock tx3_delay=%1", AsInteger) \
    X(Integer, accTxDelay, AccTxDelay, "interlock acc_tx_delay=%1", AsInteger) \
    X(Flag, tx1Enabled, Tx1Enabled, "interlock tx1_enabled=%1", AsFlag) \
    X(Flag, tx2Enabled, Tx2Enabled, "interlock tx2_enabled=%1", AsFlag) \
    X(Flag, tx3Enabled, Tx3Enabled, "interlock tx3_enabled=%1", AsFlag) \
    X(Flag, accTxEnabled, AccTxEnabled, "interlock acc_tx_enabled=%1", AsFlag) \
    X(Flag, hwAlcEnabled, HwAlcEnabled, "transmit set hwalc_enabled=%1", AsFlag) \
    X(Flag, rcaTxReqEnable, RcaTxReqEnable, "interlock rca_txreq_enable=%1", AsFlag) \
    X(Integer, rcaTxReqPolarity, RcaTxReqPolarity, "interlock rca_txreq_polarity=%1", AsFlag) \
    X(Flag, accTxReqEnable, AccTxReqEnable, "interlock acc_txreq_enable=%1", AsFlag) \
    X(Integer, accTxReqPolarity, AccTxReqPolarity, "interlock acc_txreq_polarity=%1", AsFlag) \
    X(Integer, interlockTimeoutValue, InterlockTimeoutValue, "interlock timeout=%1", AsInteger) \
    X(Text, radioScreenSaver, RadioScreenSaver, "radio screensaver %1", AsText) \
    X(Text, radioCallsign, RadioCallsign, "radio callsign %1", AsText) \
    X(Text, radioName, RadioName, "radio name %1", AsText) \
    X(Flag, binauralRx, BinauralRx, "radio set binaural_rx=%1", AsFlag) \
    X(Flag, fullDuplexEnabled, FullDuplexEnabled, "radio set full_duplex_enabled=%1", AsFlag) \
    X(Text, callSign6300, CallSign6300, "6300 callsign %1", AsText) \
    X(Text, callSign6400, CallSign6400, "6400 callsign %1", AsText) \
    X(Text, callSign6500, CallSign6500, "6500 callsign %1", AsText) \
    X(Text, callSign6600, CallSign6600, "6600 callsign %1", AsText) \
    X(Text, callSign6700, CallSign6700, "6700 callsign %1", AsText) \
    X(Flag, bandPersistenceEnabled, BandPersistenceEnabled, "band_persistence_enabled=%1", AsFlag) \
    X(Integer, rttyMarkDefault, RttyMarkDefault, "rtty_mark_default=%1", AsInteger) \
    X(Flag, enforcePrivateIpConnections, EnforcePrivateIpConnections, "enforce_private_ip_connections=%1", AsFlag) \
    X(Integer, filterSharpnessVOICELevel, FilterSharpnessVOICELevel, "filter_sharpness VOICE level=%1", AsInteger) \
    X(Integer, filterSharpnessCWLevel, FilterSharpnessCWLevel, "filter_sharpness CW level=%1", AsInteger) \
    X(Integer, filterSharpnessDIGITALLevel, FilterSharpnessDIGITALLevel, "filter_sharpness DIGITAL level=%1", \
      AsInteger) \
    X(Text, staticNetParams, StaticNetParams, "static_net_params %1", AsText) \
    X(Text, gateway, Gateway, "gateway %1", AsText) \
    X(Text, netMask, NetMask, "netmask %1", AsText) \
    X(Flag, autoLevel, AutoLevel, "auto_level=%1", AsFlag) \
    X(Flag, remoteAudio, RemoteAudio, "remote_audio rx_on %1", AsFlag) \
    X(Integer, backlight, Backlight, "backlight=%1", AsInteger)
