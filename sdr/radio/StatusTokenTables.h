/*
 * Keeps each group of status tokens as one row list: a macro that applies another macro, X, to
 * each row of name, code and token. The enums use the name and code, the source file fills the
 * StatusTokenTable objects from the token and code, and so one edit to a row changes both. To read
 * a word, get the set from StatusTokenTables::shared(), ask the table that fits the context for a
 * code, and compare it with the enum made from the same list. Codes start at 1 in every list,
 * which leaves 0 free for unknown tokens.
 */
#pragma once

#include "sdr/objects/RadioDeviceRecords.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <utility>

// The vocabulary of the radio's status lines: tables from a token (exact
// text, case and single spaces significant) to a small code; a token not in
// a table reads as 0, which no parser handles. Built once per process and
// never changed afterwards, so any thread reads them without a lock.
class StatusTokenTable
{
public:
    // The pointers are needed only during construction, since the text is copied into QString
    // keys. Codes are not checked: a row with code 0 could not be told from an unknown token.
    StatusTokenTable(std::initializer_list<std::pair<const char *, int>> rows);

    // Compares the whole token without trimming or case folding: in the radio table "callsign"
    // gives 24 and "6600 callsign" 28, but "Callsign" gives 0. The hash is keyed by QString, so
    // each call copies the view; it is cheaper to look a token up once and keep the code.
    int code(QStringView token) const { return m_codes.value(token.toString(), 0); }
    // The rows as built; a token given twice (the transmit table's
    // "mon_gain") counts twice here and once in tokenCount, the later code winning.
    qsizetype rowCount() const { return m_rowCount; }
    // Falls short of rowCount by the number of repeated rows: the transmit list has 53 rows and 52
    // distinct tokens.
    qsizetype tokenCount() const { return m_codes.size(); }

private:
    QHash<QString, int> m_codes;
    qsizetype m_rowCount = 0;
};

// statusTokens (initStatusTokens).
#define STATUS_OBJECT_TOKENS(X) \
    X(Interlock, 1, "interlock") \
    X(Radio, 2, "radio") \
    X(Atu, 3, "atu") \
    X(Transmit, 4, "transmit") \
    X(Tranmsit, 5, "tranmsit") \
    X(Slice, 6, "slice") \
    X(Mixer, 7, "mixer") \
    X(Display, 8, "display") \
    X(Meter, 9, "meter") \
    X(Eq, 10, "eq") \
    X(Gps, 11, "gps") \
    X(Profile, 12, "profile") \
    X(Cwx, 13, "cwx") \
    X(Waveform, 14, "waveform") \
    X(AudioStream, 15, "audio_stream") \
    X(OpusStream, 16, "opus_stream") \
    X(Client, 17, "client") \
    X(Xvtr, 18, "xvtr") \
    X(Wan, 19, "wan") \
    X(TxAudioStream, 20, "tx_audio_stream") \
    X(MicAudioStream, 21, "mic_audio_stream") \
    X(Daxiq, 22, "daxiq") \
    X(Tnf, 23, "tnf") \
    X(Spot, 24, "spot") \
    X(Stream, 25, "stream") \
    X(Amplifier, 26, "amplifier") \
    X(UsbCable, 27, "usb_cable") \
    X(Memory, 28, "memory") \
    X(Apd, 29, "apd")

// A scoped enum has int as its underlying type, so casting a code to it is well defined even for
// 0, which no enumerator names; a switch needs a default branch for that. "transmit" and
// "tranmsit" are separate rows with codes 4 and 5, so a switch must list both to treat them alike.
enum class StatusObject {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    // Expands to one "name = code," per row, beginning with Interlock = 1. The helper macro is
    // undefined right afterwards so that it does not leak into files that include this header.
    STATUS_OBJECT_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusRadioTokens (initStatusRadioTokens).
#define STATUS_RADIO_TOKENS(X) \
    X(Slices, 1, "slices") \
    X(Panadapters, 2, "panadapters") \
    X(LineoutGain, 3, "lineout_gain") \
    X(LineoutMute, 4, "lineout_mute") \
    X(HeadphoneGain, 5, "headphone_gain") \
    X(HeadphoneMute, 6, "headphone_mute") \
    X(RemoteOnEnabled, 7, "remote_on_enabled") \
    X(TnfEnabled, 8, "tnf_enabled") \
    X(BinauralRx, 9, "binaural_rx") \
    X(FullDuplexEnabled, 10, "full_duplex_enabled") \
    X(BandPersistenceEnabled, 11, "band_persistence_enabled") \
    X(RttyMarkDefault, 12, "rtty_mark_default") \
    X(EnforcePrivateIpConnections, 13, "enforce_private_ip_connections") \
    X(FilterSharpnessVOICELevel, 14, "filter_sharpness VOICE level") \
    X(FilterSharpnessCWLevel, 15, "filter_sharpness CW level") \
    X(FilterSharpnessDIGITALLevel, 16, "filter_sharpness DIGITAL level") \
    X(AutoLevel, 17, "auto_level") \
    X(Backlight, 18, "backlight") \
    X(MuteLocalAudioWhenRemote, 19, "mute_local_audio_when_remote") \
    X(DaxiqCapacity, 20, "daxiq_capacity") \
    X(DaxiqAvailable, 21, "daxiq_available") \
    X(FrontSpeakerMute, 22, "front_speaker_mute") \
    X(Nickname, 23, "nickname") \
    X(Callsign, 24, "callsign") \
    X(Model6300Callsign, 25, "6300 callsign") \
    X(Model6400Callsign, 26, "6400 callsign") \
    X(Model6500Callsign, 27, "6500 callsign") \
    X(Model6600Callsign, 28, "6600 callsign") \
    X(Model6700Callsign, 29, "6700 callsign") \
    X(StaticNetParamsIp, 30, "static_net_params ip") \
    X(Gateway, 31, "gateway") \
    X(Netmask, 32, "netmask") \
    X(PllDone, 33, "pll_done") \
    X(FreqErrorPpb, 34, "freq_error_ppb") \
    X(SnapTuneEnabled, 35, "snap_tune_enabled") \
    X(CalFreq, 36, "cal_freq") \
    X(Alpha, 37, "alpha") \
    X(LowLatencyDigitalModes, 38, "low_latency_digital_modes") \
    X(MfEnable, 39, "mf_enable") \
    X(Scan, 40, "scan") \
    X(OscillatorState, 41, "oscillator state") \
    X(SpotAction, 42, "spot_action")

// Some keys hold spaces and match only as a whole: "filter_sharpness CW level" gives 15 and
// "filter_sharpness" alone gives 0, so a key must not be cut at its first space. The model names
// start with a word because an identifier cannot begin with a digit.
enum class StatusRadioKey {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_RADIO_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusAtuTokens (initStatusAtuTokens).
#define STATUS_ATU_TOKENS(X) \
    X(Status, 1, "status") \
    X(AtuEnabled, 2, "atu_enabled") \
    X(MemoriesEnabled, 3, "memories_enabled") \
    X(AtuMemoriesEnabled, 4, "atu memories_enabled") \
    X(UsingMem, 5, "using_mem")

// "memories_enabled" and "atu memories_enabled" are two tokens with codes 3 and 4, so code that
// treats them alike must name both.
enum class StatusAtuKey {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_ATU_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusAtuStatusTokens (initStatusAtuStatusTokens).
#define STATUS_ATU_STATUS_TOKENS(X) \
    X(TuneNotStarted, 1, "TUNE_NOT_STARTED") \
    X(TuneInProgress, 2, "TUNE_IN_PROGRESS") \
    X(TuneBypass, 3, "TUNE_BYPASS") \
    X(TuneSuccessful, 4, "TUNE_SUCCESSFUL") \
    X(TuneOk, 5, "TUNE_OK") \
    X(TuneFailBypass, 6, "TUNE_FAIL_BYPASS") \
    X(TuneFail, 7, "TUNE_FAIL") \
    X(TuneAborted, 8, "TUNE_ABORTED") \
    X(TuneManualBypass, 9, "TUNE_MANUAL_BYPASS")

// "TUNE_FAIL" is also the beginning of "TUNE_FAIL_BYPASS", but whole tokens are compared, so codes
// 7 and 6 cannot be confused. A prefix test such as scanString would have to try the longer one
// first.
enum class AtuStatus {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_ATU_STATUS_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusTransmitTokens (initStatusTransmitTokens).
#define STATUS_TRANSMIT_TOKENS(X) \
    X(Freq, 1, "freq") \
    X(Lo, 2, "lo") \
    X(Hi, 3, "hi") \
    X(Rfpower, 4, "rfpower") \
    X(MaxPowerLevel, 5, "max_power_level") \
    X(Tunepower, 6, "tunepower") \
    X(AmCarrierLevel, 7, "am_carrier_level") \
    X(AmCarrlerLevel, 8, "am_carrler_level") \
    X(MicLevel, 9, "mic_level") \
    X(MicSelection, 10, "mic_selection") \
    X(MicBoost, 11, "mic_boost") \
    X(MicBias, 12, "mic_bias") \
    X(MicAcc, 13, "mic_acc") \
    X(Compander, 14, "compander") \
    X(CompanderLevel, 15, "compander_level") \
    X(SpeechProcessorEnable, 16, "speech_processor_enable") \
    X(SpeechProcessorLevel, 17, "speech_processor_level") \
    X(NoiseGateLevel, 18, "noise_gate_level") \
    X(Pitch, 19, "pitch") \
    X(Speed, 20, "speed") \
    X(Iambic, 21, "iambic") \
    X(IambicMode, 22, "iambic_mode") \
    X(MonGain, 23, "mon_gain") \
    X(SwapPaddles, 24, "swap_paddles") \
    X(BreakIn, 25, "break_in") \
    X(BreakInDelay, 26, "break_in_delay") \
    X(Vox, 27, "vox") \
    X(VoxEnable, 28, "vox_enable") \
    X(MonGainAgain, 29, "mon_gain") \
    X(VoxLevel, 30, "vox_level") \
    X(VoxDelay, 31, "vox_delay") \
    X(VoxVisible, 32, "vox_visible") \
    X(Tune, 33, "tune") \
    X(HwalcEnabled, 34, "hwalc_enabled") \
    X(MetInRx, 35, "met_in_rx") \
    X(Dax, 36, "dax") \
    X(Inhibit, 37, "inhibit") \
    X(ShowTxInWaterfall, 38, "show_tx_in_waterfall") \
    X(Sidetone, 39, "sidetone") \
    X(MonGainCw, 40, "mon_gain_cw") \
    X(MonPanCw, 41, "mon_pan_cw") \
    X(SbMonitor, 42, "sb_monitor") \
    X(MonGainSb, 43, "mon_gain_sb") \
    X(MonPanSb, 44, "mon_pan_sb") \
    X(CwlEnabled, 45, "cwl_enabled") \
    X(RawIqEnable, 46, "raw_iq_enable") \
    X(TxFilterChangesAllowed, 47, "tx_filter_changes_allowed") \
    X(TxRfPowerChangesAllowed, 48, "tx_rf_power_changes_allowed") \
    X(Synccwx, 49, "synccwx") \
    X(MonAvailable, 50, "mon_available") \
    X(TxSliceMode, 51, "tx_slice_mode") \
    X(TxAntenna, 52, "tx_antenna") \
    X(Monitor, 53, "monitor")

// MonGain and MonGainAgain share the token "mon_gain", and a lookup returns 29 for it, so the
// handling must be reachable from MonGainAgain. "am_carrier_level" and "am_carrler_level" are
// separate tokens with codes 7 and 8.
enum class StatusTransmitKey {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_TRANSMIT_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusInterlockTokens (initStatusInterlockTokens).
#define STATUS_INTERLOCK_TOKENS(X) \
    X(Timeout, 1, "timeout") \
    X(AccTxreqEnable, 2, "acc_txreq_enable") \
    X(RcaTxreqEnable, 3, "rca_txreq_enable") \
    X(AccTxreqPolarity, 4, "acc_txreq_polarity") \
    X(RcaTxreqPolarity, 5, "rca_txreq_polarity") \
    X(PttDelay, 6, "ptt_delay") \
    X(Tx1Delay, 7, "tx1_delay") \
    X(Tx2Delay, 8, "tx2_delay") \
    X(Tx3Delay, 9, "tx3_delay") \
    X(AccTxDelay, 10, "acc_tx_delay") \
    X(TxDelay, 11, "tx_delay") \
    X(State, 12, "state") \
    X(Source, 13, "source") \
    X(Reason, 14, "reason") \
    X(Tx1Enabled, 15, "tx1_enabled") \
    X(Tx2Enabled, 16, "tx2_enabled") \
    X(Tx3Enabled, 17, "tx3_enabled") \
    X(AccTxEnabled, 18, "acc_tx_enabled") \
    X(TxAllowed, 19, "tx_allowed") \
    X(Amplifier, 20, "amplifier") \
    X(TxClientHandle, 21, "tx_client_handle")

// "amplifier" is 20 here and 26 among the object tokens, so a code may be cast only to the enum
// made from the list of the table that returned it.
enum class StatusInterlockKey {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_INTERLOCK_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusInterlockStateTokens (initStatusInterlockStateTokens).
#define STATUS_INTERLOCK_STATE_TOKENS(X) \
    X(Receive, 1, "RECEIVE") \
    X(Ready, 2, "READY") \
    X(NotReady, 3, "NOT_READY") \
    X(PttRequested, 4, "PTT_REQUESTED") \
    X(Transmitting, 5, "TRANSMITTING") \
    X(TxFault, 6, "TX_FAULT") \
    X(Timeout, 7, "TIMEOUT") \
    X(StuckInput, 8, "STUCK_INPUT") \
    X(UnkeyRequested, 9, "UNKEY_REQUESTED")

// Case tells these tokens from the keys: "TIMEOUT" is state 7 here, while "timeout" is key 1 of
// StatusInterlockKey, and neither table knows the other spelling.
enum class InterlockStateToken {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_INTERLOCK_STATE_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusInterlockReasonTokens (initStatusInterlockReasonTokens).
#define STATUS_INTERLOCK_REASON_TOKENS(X) \
    X(RcaTxreq, 1, "RCA_TXREQ") \
    X(AccRxreq, 2, "ACC_RXREQ") \
    X(BadMode, 3, "BAD_MODE") \
    X(TunedTooFar, 4, "TUNED_TOO_FAR") \
    X(OutOfBand, 5, "OUT_OF_BAND") \
    X(PaRange, 6, "PA_RANGE") \
    X(ClientTxInhibit, 7, "CLIENT_TX_INHIBIT") \
    X(XvtrRxOnly, 8, "XVTR_RX_ONLY") \
    X(NoTxAssigned, 9, "NO_TX_ASSIGNED")

// The tables lead from text to code only, so a reason that reads as 0 can be shown later only if
// the caller keeps its text.
enum class InterlockReason {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_INTERLOCK_REASON_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusXvtrTokens (initXvtrTokens).
#define STATUS_XVTR_TOKENS(X) \
    X(Name, 1, "name") \
    X(RfFreq, 2, "rf_freq") \
    X(IfFreq, 3, "if_freq") \
    X(LoError, 4, "lo_error") \
    X(MaxPower, 5, "max_power") \
    X(RxGain, 6, "rx_gain") \
    X(Order, 7, "order") \
    X(RxOnly, 8, "rx_only") \
    X(IsValid, 9, "is_valid") \
    X(Preferred, 10, "preferred") \
    X(TwoMeterInt, 11, "two_meter_int") \
    X(InUse, 12, "in_use")

// A new key takes a code not yet used in its list, here 13. Two rows with the same code would
// still compile, since enumerators may share a value, and their tokens could no longer be told
// apart.
enum class StatusXvtrKey {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_XVTR_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// statusWanTokens (initStatusWanTokens).
#define STATUS_WAN_TOKENS(X) \
    X(UpnpSupported, 1, "upnp_supported") \
    X(ServerConnected, 2, "server_connected") \
    X(RadioAuthenticated, 3, "radio_authenticated") \
    X(PublicUpnpTlsPort, 4, "public_upnp_tls_port") \
    X(PublicUpnpUdpPort, 5, "public_upnp_udp_port") \
    X(PublicTlsPort, 6, "public_tls_port") \
    X(PublicUdpPort, 7, "public_udp_port") \
    X(Enabled, 8, "enabled")

// The ports come in two pairs that are easy to mix up: TLS is 4 with "upnp" in the key and 6
// without, UDP is 5 and 7.
enum class StatusWanKey {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    STATUS_WAN_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// clientTokens (initClientTokens).
#define CLIENT_TOKENS(X) \
    X(ClientId, 1, "client_id") \
    X(Program, 2, "program") \
    X(Station, 3, "station") \
    X(Forced, 4, "forced") \
    X(WanValidationFailed, 5, "wan_validation_failed") \
    X(DuplicateClientId, 6, "duplicate_client_id") \
    X(LocalPtt, 7, "local_ptt")

// Codes may be renumbered as long as they stay distinct and above 0, because enum and table both
// follow the row; a number written by hand elsewhere would not.
enum class ClientKey {
#define STATUS_TOKEN_ENUM(name, code, token) name = code,
    CLIENT_TOKENS(STATUS_TOKEN_ENUM)
#undef STATUS_TOKEN_ENUM
};

// The twelve tables of the status vocabulary, one immutable set per process.
struct StatusTokenTables
{
    // The field order is the order of the initializers in shared(). Eleven fields have the same
    // type, so a swapped pair would still compile and then return codes from the wrong list.
    StatusTokenTable statusTokens;
    StatusTokenTable statusRadioTokens;
    StatusTokenTable statusAtuTokens;
    StatusTokenTable statusAtuStatusTokens;
    StatusTokenTable statusTransmitTokens;
    StatusTokenTable statusInterlockTokens;
    StatusTokenTable statusInterlockStateTokens;
    StatusTokenTable statusInterlockReasonTokens;
    StatusTokenTable statusXvtrTokens;
    StatusTokenTable statusWanTokens;
    StatusTokenTable clientTokens;
    // The filter presets by mode name, each mode's list in display order.
    QMap<QString, QList<FilterSpec>> filters;

    // The first call pays for building the whole set; later ones only hand back the reference,
    // which stays valid until the program exits.
    static const StatusTokenTables &shared();
};
