#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

// Every property of the radio's state, as (form, getter, setter suffix):
// Integer, Flag, Code (a number from a table of names), Text or List.
#define RADIO_STATE_PROPERTIES(X) \
    X(Text, apiVersion, ApiVersion) \
    X(Text, apiHandle, ApiHandle) \
    X(Flag, isGui, IsGui) \
    X(Integer, availableSlices, AvailableSlices) \
    X(Integer, availablePanadapters, AvailablePanadapters) \
    X(Integer, masterSpeakerAfGain, MasterSpeakerAfGain) \
    X(Flag, masterSpeakerMute, MasterSpeakerMute) \
    X(Integer, masterHeadsetAfGain, MasterHeadsetAfGain) \
    X(Flag, masterHeadsetMute, MasterHeadsetMute) \
    X(Flag, remoteOnEnabled, RemoteOnEnabled) \
    X(Flag, tnfEnabled, TnfEnabled) \
    X(Text, radioName, RadioName) \
    X(Text, radioCallsign, RadioCallsign) \
    X(Flag, binauralRx, BinauralRx) \
    X(Flag, fullDuplexEnabled, FullDuplexEnabled) \
    X(Text, callSign6300, CallSign6300) \
    X(Text, callSign6400, CallSign6400) \
    X(Text, callSign6500, CallSign6500) \
    X(Text, callSign6600, CallSign6600) \
    X(Text, callSign6700, CallSign6700) \
    X(Flag, bandPersistenceEnabled, BandPersistenceEnabled) \
    X(Integer, rttyMarkDefault, RttyMarkDefault) \
    X(Flag, enforcePrivateIpConnections, EnforcePrivateIpConnections) \
    X(Integer, filterSharpnessVOICELevel, FilterSharpnessVOICELevel) \
    X(Integer, filterSharpnessCWLevel, FilterSharpnessCWLevel) \
    X(Integer, filterSharpnessDIGITALLevel, FilterSharpnessDIGITALLevel) \
    X(Text, staticNetParams, StaticNetParams) \
    X(Text, gateway, Gateway) \
    X(Text, netMask, NetMask) \
    X(Flag, autoLevel, AutoLevel) \
    X(Integer, backlight, Backlight) \
    X(Flag, muteLocalAudioWhenRemote, MuteLocalAudioWhenRemote) \
    X(Integer, daxiqCapacity, DaxiqCapacity) \
    X(Integer, daxiqAvailable, DaxiqAvailable) \
    X(Integer, frontSpeakerMute, FrontSpeakerMute) \
    X(Text, transmitFrequency, TransmitFrequency) \
    X(Text, transmitFilterLo, TransmitFilterLo) \
    X(Text, transmitFilterHi, TransmitFilterHi) \
    X(Integer, rfPowerLevel, RfPowerLevel) \
    X(Integer, maxPowerLevel, MaxPowerLevel) \
    X(Integer, tunePowerLevel, TunePowerLevel) \
    X(Integer, amCarrierLevel, AmCarrierLevel) \
    X(Integer, micLevel, MicLevel) \
    X(Text, micSelection, MicSelection) \
    X(Flag, micBoost, MicBoost) \
    X(Flag, micBias, MicBias) \
    X(Flag, micAccEnabled, MicAccEnabled) \
    X(Flag, companderEnabled, CompanderEnabled) \
    X(Integer, companderLevel, CompanderLevel) \
    X(Flag, speechProcEnabled, SpeechProcEnabled) \
    X(Integer, speechProcLevel, SpeechProcLevel) \
    X(Integer, noiseGateLevel, NoiseGateLevel) \
    X(Integer, cwPitch, CwPitch) \
    X(Integer, cwSpeed, CwSpeed) \
    X(Integer, cwIambicEnabled, CwIambicEnabled) \
    X(Text, cwIambicMode, CwIambicMode) \
    X(Flag, cwSwapPaddles, CwSwapPaddles) \
    X(Flag, cwBreakinEnabled, CwBreakinEnabled) \
    X(Integer, cwBreakinDelay, CwBreakinDelay) \
    X(Flag, sidetone, Sidetone) \
    X(Integer, sidetoneGain, SidetoneGain) \
    X(Integer, sidetonePan, SidetonePan) \
    X(Flag, phMonitor, PhMonitor) \
    X(Integer, monitorPHGain, MonitorPHGain) \
    X(Integer, monitorPHPan, MonitorPHPan) \
    X(Flag, metInRxEnabled, MetInRxEnabled) \
    X(Flag, voxEnabled, VoxEnabled) \
    X(Integer, voxLevel, VoxLevel) \
    X(Integer, voxDelay, VoxDelay) \
    X(Flag, voxVisible, VoxVisible) \
    X(Flag, tuneEnabled, TuneEnabled) \
    X(Flag, hwAlcEnabled, HwAlcEnabled) \
    X(Flag, txDaxEnabled, TxDaxEnabled) \
    X(Flag, txInhibit, TxInhibit) \
    X(Flag, txInWaterfall, TxInWaterfall) \
    X(Flag, cwlEnabled, CwlEnabled) \
    X(Flag, rawIQEnabled, RawIQEnabled) \
    X(Flag, txFilterChangesAllowed, TxFilterChangesAllowed) \
    X(Flag, txRfPowerChangesAllowed, TxRfPowerChangesAllowed) \
    X(Flag, syncCWX, SyncCWX) \
    X(Flag, monAvailable, MonAvailable) \
    X(Text, txSliceMode, TxSliceMode) \
    X(Text, txAntenna, TxAntenna) \
    X(Integer, interlockTimeoutValue, InterlockTimeoutValue) \
    X(Flag, accTxReqEnable, AccTxReqEnable) \
    X(Flag, rcaTxReqEnable, RcaTxReqEnable) \
    X(Integer, accTxReqPolarity, AccTxReqPolarity) \
    X(Integer, rcaTxReqPolarity, RcaTxReqPolarity) \
    X(Integer, pttDelay, PttDelay) \
    X(Integer, tx1Delay, Tx1Delay) \
    X(Integer, tx2Delay, Tx2Delay) \
    X(Integer, tx3Delay, Tx3Delay) \
    X(Integer, accTxDelay, AccTxDelay) \
    X(Integer, txDelay, TxDelay) \
    X(Code, interlockState, InterlockState) \
    X(Text, pttSource, PttSource) \
    X(Text, interlockReason, InterlockReason) \
    X(Flag, tx1Enabled, Tx1Enabled) \
    X(Flag, tx2Enabled, Tx2Enabled) \
    X(Flag, tx3Enabled, Tx3Enabled) \
    X(Flag, accTxEnabled, AccTxEnabled) \
    X(Flag, txAllowed, TxAllowed) \
    X(Text, amplifierHandles, AmplifierHandles) \
    X(Text, txClientHandle, TxClientHandle) \
    X(Code, atuStatus, AtuStatus) \
    X(Flag, atuEnabled, AtuEnabled) \
    X(Flag, atuMemoriesEnabled, AtuMemoriesEnabled) \
    X(Flag, atuUsingMemories, AtuUsingMemories) \
    X(Flag, atuPresent, AtuPresent) \
    X(Flag, upnp_supported, Upnp_supported) \
    X(Integer, public_upnp_tls_port, Public_upnp_tls_port) \
    X(Integer, public_upnp_udp_port, Public_upnp_udp_port) \
    X(Flag, server_connected, Server_connected) \
    X(Flag, radio_authenticated, Radio_authenticated) \
    X(Integer, public_tls_port, Public_tls_port) \
    X(Integer, public_udp_port, Public_udp_port) \
    X(Integer, wan_enabled, Wan_enabled) \
    X(List, globalProfiles, GlobalProfiles) \
    X(List, txProfiles, TxProfiles) \
    X(List, micProfiles, MicProfiles) \
    X(Text, currentGlobalProfile, CurrentGlobalProfile) \
    X(Text, currentTxProfile, CurrentTxProfile) \
    X(Text, currentMicProfile, CurrentMicProfile) \
    X(Text, radioScreenSaver, RadioScreenSaver) \
    X(Text, radioModel, RadioModel) \
    X(Text, smartSdrVersion, SmartSdrVersion) \
    X(Text, psocMbtrxVersion, PsocMbtrxVersion) \
    X(Text, psocMbPa100Version, PsocMbPa100Version) \
    X(Text, fpgaMbVersion, FpgaMbVersion) \
    X(List, antList, AntList) \
    X(List, micList, MicList) \
    X(Text, amplifierState, AmplifierState) \
    X(Flag, txState, TxState) \
    X(Flag, remoteAudio, RemoteAudio) \
    X(Flag, syncActiveSlice, SyncActiveSlice)

// The connected radio's state as observable properties. Each is absent until
// first set. storeX announces the coming change, stores the new value whole
// and announces the change, all on the caller's thread; readers on any thread
// get the value last stored, never a half-written one, and never wait on a
// lock (each value sits behind an atomic shared pointer).
//
// storeX is the one store of a property: status and reply parsing call it
// from their main-queue jobs, and the Radio's commanding setters (setX, which
// also send the setting to the radio) call it on their caller's thread, so
// both paths meet in the same atomic cell.
class RadioStateModel : public QObject
{
    Q_OBJECT

public:
    using Integer = qint64;
    using Flag = bool;
    using Code = int;
    using Text = QString;
    using List = QStringList;

    // Interlock states that mean the radio is, or is about to be, transmitting.
    enum InterlockStateCode { InterlockPttRequested = 4, InterlockTransmitting = 5, InterlockUnkeyRequested = 9 };
    static constexpr qint64 initialTunePowerLevel = 10;

#define RADIO_STATE_ACCESSORS(form, name, Name) \
    std::optional<form> name() const { return load(m_##name); } \
    void store##Name(std::optional<form> value) { store(QStringLiteral(#name), m_##name, std::move(value)); }
    RADIO_STATE_PROPERTIES(RADIO_STATE_ACCESSORS)
#undef RADIO_STATE_ACCESSORS

    // "0x" and the connection's handle, empty until the radio gave one.
    QString clientHandle() const;
    // The antenna ports: fixed for transmit, by the discovered model for receive.
    QStringList txAntennaPorts() const { return m_txAntennaPorts; }
    QStringList rxAntennaPorts() const { return m_rxAntennaPorts; }
    static QStringList rxAntennaPortsForModel(const QString &model);

signals:
    void propertyWillChange(const QString &name);
    void propertyDidChange(const QString &name);

protected:
    explicit RadioStateModel(const QString &discoveredModel);

private:
    template <typename T>
    using Cell = std::atomic<std::shared_ptr<const T>>;

    template <typename T>
    static std::optional<T> load(const Cell<T> &cell)
    {
        const std::shared_ptr<const T> value = cell.load();
        return value ? std::optional<T>(*value) : std::nullopt;
    }
    template <typename T>
    void store(const QString &name, Cell<T> &cell, std::optional<T> value)
    {
        emit propertyWillChange(name);
        cell.store(value ? std::make_shared<const T>(std::move(*value)) : nullptr);
        emit propertyDidChange(name);
    }

#define RADIO_STATE_CELL(form, name, Name) Cell<form> m_##name;
    RADIO_STATE_PROPERTIES(RADIO_STATE_CELL)
#undef RADIO_STATE_CELL

    const QStringList m_txAntennaPorts;
    const QStringList m_rxAntennaPorts;
};
