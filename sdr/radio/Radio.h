#pragma once

#include "sdr/link/SdrRadioLink.h"
#include "sdr/objects/PanSpotObject.h"
#include "sdr/radio/RadioDelegate.h"
#include "sdr/radio/RadioInstance.h"
#include "sdr/objects/MemorySlot.h"
#include "sdr/objects/RadioDeviceRecords.h"
#include "sdr/objects/Xvtr.h"
#include "sdr/radio/RadioSettingCommands.h"
#include "sdr/radio/RadioStateModel.h"
#include "sdr/radio/SdrSpotFeedPeers.h"

#include <QByteArray>
#include <QHash>
#include <QVariantMap>
#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class Cwx;
class DispatchTimer;
class Equalizer;
class RadioSocket;
class RadioStreamObject;
class Slice;
class StatusScanner;
class VitaManager;
struct RadioStreamTables;
struct StatusTokenTables;
enum class StatusObject;

// The client's one connection to a networked FlexRadio's command port: the
// TCP line channel, the connection state, the commands sent and the radio's
// state (RadioStateModel). Socket events, line reading and parsing run on the
// serial radio queue, one at a time; the delegate is told of every state
// change on the main queue.
//
// Only the local path exists: nothing marks a discovered radio as reached over
// the internet, so TLS and remote validation are not built.
class Radio : public RadioStateModel,
              public SdrRadioLink,
              public SpotCommandRadio,
              public std::enable_shared_from_this<Radio>
{
    Q_OBJECT

public:
    // The process-wide connection states.
    enum ConnectionState {
        Disconnected = 0,
        Connecting = 1,
        Connected = 2,
        ConnectedAsGui = 4,
        DisconnectedAfterError = 6,
        TimedOut = 7,
        GuiClientRefused = 8,
        ClosedByRadio = 9,
    };
    static constexpr int connectTimeoutMSecs = 30000;
    static constexpr int traceLogLevel = 2;
    // The keep-alive: a ping a second; warnings once the radio has been
    // silent this long, and the connection counts as timed out after that.
    static constexpr double pingWarningSeconds = 5.0;
    static constexpr double pingTimeoutSeconds = 30.0;

    // The parser of one object word's status lines that lives outside this
    // class (slices, meters, ...): the line's text behind the object word and
    // its space, and whether the line is about this client's own objects.
    using StatusObjectHandler = std::function<void(const QString &rest, bool selfStatus)>;
    // One of the radio's own reply methods.
    using ReplyMethod = void (Radio::*)(const QString &replyLine);

    // Opens the connection to a numeric address; nullptr (and a log line)
    // when it cannot even be started. The state passes through 0 to 1.
    static std::shared_ptr<Radio> create(std::shared_ptr<RadioInstance> radioInstance, const QString &ip,
                                         quint16 port, std::weak_ptr<RadioDelegate> delegate,
                                         const QString &apiProgramName, int logLevel = 0);
    ~Radio() override;

    // The state of the process's radio connection.
    static int radioConnectionState();

    // Ends the connection: no disconnect event follows; the delegate is told 0.
    void close();

    // The start-up sequence once the connection is usable.
    void initializeRadio();
    // Creates and starts the stream endpoint; without a free port the
    // radio runs on without one.
    void StartUDP();
    // The keep-alive: a ping every second on the radio queue.
    void startPingTimer();
    void stopPingTimer();
    void pingTimerFired();
    // Line dispatch (on the radio queue): one received line, without line
    // feed or leading NULs, by its first character: "S" status, "R" reply,
    // "M" message, "V" version, "H" handle; any other line, and an empty
    // one, is dropped without a word.
    void parseRadioStream(const QString &line);
    void parseStatusType(const QString &line);
    void parseMessageType(const QString &line);
    void parseVersionType(const QString &line);
    void parseHandleType(const QString &line);
    // Feeds a status line by hand, as if the radio had sent it (on the radio queue).
    void testStatusMessage(const QString &line);
    // The object-word dispatch: the line's object word, the scanner just
    // behind it and its space, the self-status flag and the whole line.
    void dispatchStatusObject(const QString &objectWord, StatusScanner &scanner, bool selfStatus,
                              const QString &line);
    // The per-band transmit and interlock lines: read through, nothing stored.
    void parseTransmitBand(const QString &line);
    void parseInterlockBand(const QString &line);
    // Installs (or, with an empty one, removes) the parser of an object word.
    void setStatusObjectHandler(StatusObject object, StatusObjectHandler handler);
    // The vocabulary of the status lines, built once per process.
    const StatusTokenTables &tokenTables() const;

    // The parsers of the radio's status objects, installed by create() (each
    // on the radio queue, the scanner just behind the object word's space).
    void installStatusParsers();
    // Radio-wide: "radio" (with its oscillator and spot-action parts), the
    // tuner, the amplifier (one record for the radio), "apd" (only logged).
    void parseRadioToken(StatusScanner &scanner);
    void parseAtuToken(StatusScanner &scanner);
    void parseAmplifierStatusToken(StatusScanner &scanner);
    void parseApdStatusToken(StatusScanner &scanner);
    // Transmitter and interlock. Power values are dropped while tuning.
    void parseTransmitToken(StatusScanner &scanner, bool selfStatus);
    void parseInterlockToken(StatusScanner &scanner);
    // The life of slices, panadapters, waterfalls and meters in the radio.
    void parseSliceToken(StatusScanner &scanner, bool selfStatus);
    void parseDisplayToken(StatusScanner &scanner, bool selfStatus);
    void parseMeterToken(StatusScanner &scanner);
    // Whether a slice or panadapter is this client's own (announced).
    bool ourSlice(const Slice &slice) const;
    bool ourPan(const RadioStreamObject &pan) const;
    // The slice in place n of the slice table, or nullptr.
    std::shared_ptr<Slice> sliceObjectAt(int number) const;
    // GUI clients, remote access and profiles.
    void parseClientToken(StatusScanner &scanner);
    void parseWanToken(StatusScanner &scanner);
    void parseProfileToken(StatusScanner &scanner);
    // A radio serves a handful of clients; a list grown past this is junk
    // from the line, and further clients are dropped.
    static constexpr int maxGuiClients = 64;
    // The audio and IQ streams: handlers found by canonical id, created,
    // fed and removed by their lines; every parser but the DAX receive one
    // acts on this client's own lines only.
    void parseAudioStreamToken(StatusScanner &scanner, bool selfStatus);
    void parseTxAudioStreamToken(StatusScanner &scanner, bool selfStatus);
    void parseMicAudioStreamToken(StatusScanner &scanner, bool selfStatus);
    void parseDaxIQToken(StatusScanner &scanner, bool selfStatus);
    void parseOpusStreamToken(StatusScanner &scanner, bool selfStatus);
    void parseStreamToken(StatusScanner &scanner, bool selfStatus);
    // Transverters, notch filters (own lines only), panadapter spots, the
    // USB cable and memory channels (read and logged, not kept).
    void parseXvtrToken(StatusScanner &scanner);
    void parseTnfToken(StatusScanner &scanner, bool selfStatus);
    void parseSpotToken(StatusScanner &scanner, bool selfStatus);
    void parseUsbCableStatusToken(StatusScanner &scanner);
    void parseMemoryStatusToken(StatusScanner &scanner);

    // The writable settings: each stores and announces on the caller's
    // thread, then sends its command on the radio queue, in call order.
    // Text holding CR, LF or NUL is refused whole (logged, nothing stored).
#define RADIO_SETTING_SETTER(form, name, Name, command, kind) void set##Name(form value);
    RADIO_SETTING_COMMANDS(RADIO_SETTING_SETTER)
#undef RADIO_SETTING_SETTER
    // Below 5 words per minute stores and sends 5.
    void setCwSpeed(Integer value);
    // Sends 1 for "B", 0 for any other text.
    void setCwIambicMode(const Text &value);
    // Only YES acts (stores, announces, sends "client gui"); NO does nothing at all.
    void setIsGui(Flag value);
    // Sends nothing: the value is stored on the main queue.
    void setSyncActiveSlice(Flag value);
    // Loading a profile: the name goes out quoted, without any '"'.
    void setCurrentGlobalProfile(const Text &name);
    void setCurrentTxProfile(const Text &name);
    void setCurrentMicProfile(const Text &name);

    // GUI client, binding and subscriptions.
    void connectAsGui(const QString &clientId);
    void cmdBind(const QString &clientId);
    void disconnectClientByHandle(const std::optional<QString> &handle);
    void cmdSetStationName(const QString &name);
    void cmdRadioMTUCommand(int mtu);
    void subscribe(const QString &subscription);
    // The known GUI client with the given record's (non-empty) handle.
    std::optional<Client> FindGUIClientByClientHandle(const Client &client) const;
    QList<Client> guiClients() const;
    void storeGuiClients(QList<Client> clients);

    // Radio names.
    void cmdSetRadioName(const QString &name);
    void cmdSetRadioCallSign(const QString &callSign);

    // Panadapters and slices. A new panadapter is refused (NO) only while
    // the radio reports none available; slices are asked for only while it
    // reports some.
    bool cmdNewPanafall(double width, double height);
    void cmdRemovePanafall(const QString &streamId);
    void cmdNewSlice();
    void cmdNewSlice(const QString &frequency, const QString &antenna, const QString &mode);
    void cmdNewSlice(const QString &frequency, const QString &antenna, const QString &mode,
                     const QString &panafallId);
    void cmdRemoveSlice(int sliceNumber);

    // Audio streams.
    void cmdNewAudioStream(int channel);
    void cmdNewAudioStreamV3(int channel);
    void cmdRemoveAudioStreamHandler(const std::shared_ptr<RadioStreamObject> &stream);
    void cmdNewRemoteAudioRXStream(const QString &compression);
    void cmdNewRemoteAudioTXStream();
    void cmdRemoveRemoteAudioStream(const QString &streamId);

    // Profiles: the name goes out in double quotes, any '"' in it dropped;
    // saving, creating and deleting transmit or mic profiles drop "*" too.
    void cmdDeleteGlobalProfile(const QString &name);
    void cmdDeleteTxProfile(const QString &name);
    void cmdDeleteMicProfile(const QString &name);
    void cmdSaveGlobalProfile(const QString &name);
    void cmdNewTxProfile(const QString &name);
    void cmdSaveTxProfile(const QString &name);
    void cmdNewMicProfile(const QString &name);
    void cmdSaveMicProfile(const QString &name);

    // CW text: every space goes out as 0x7F, which the radio keys as a space.
    void cmdSendCwx(const QString &text);
    void cmdSendWPM(int wordsPerMinute);
    void cmdSendCWXClear();

    // Antenna tuner and amplifier.
    void cmdSetAtuTune(bool start);
    void cmdSetBypass();
    void cmdSetAmplifier(bool operate);
    std::optional<Amplifier> amplifier() const;
    void storeAmplifier(std::optional<Amplifier> amplifier);

    // Tracking notch filters (frequencies and widths in MHz).
    void createTNF(double frequency);
    void removeTNF(int tnfId);
    void saveTNF(const TNF &tnf);

    // Transverters.
    void cmdCreateXvtr();
    void cmdRemoveXvtr(const QString &key);
    void cmdSetXvtr(const QString &key, const QString &param, const QString &value);
    // The transverter whose key reads as the same integer.
    std::optional<Xvtr> xvtrForKey(const QString &key) const;
    // The transverter whose RF frequency is nearest (the first on a tie),
    // if nearer than 100000 MHz.
    std::optional<Xvtr> xvtrForFrequency(double frequency) const;
    QList<Xvtr> xvtrs() const;
    void storeXvtrs(QList<Xvtr> xvtrs);

    // Status apply steps, called by the status parsers on the radio queue;
    // what they change in the model is stored and announced on the main queue.
    enum class ProfileKind { Global, Transmit, Mic };
    // A profile "list" value: split at every "^", the piece after the last
    // "^" dropped ("A^B^" gives A and B, "A^B" only A).
    static QStringList profileListFromStatus(const QString &value);
    void applyProfileList(ProfileKind kind, const QString &listValue);
    // "rfpower" and "tunepower" statuses are not taken while tune is on.
    bool dropsPowerStatus() const { return tuneEnabled().value_or(false); }
    // A notch filter of this client's own: appended to tnfs, then
    // "com.quenbrysoftware.flex.tnf_created" posted with it.
    void applyTnfStatus(const TNF &tnf);
    QList<TNF> tnfs() const;
    // A transverter: replaces the record of the same key, is dropped when not
    // in use, and "xvtrAdded" is posted with it either way.
    void applyXvtrStatus(const Xvtr &xvtr);
    // An "eq" status (the text after "eq "): the first for an equalizer
    // creates it and hands it the line 25 ms later, later ones at once; a
    // line holding "apf" is only logged.
    void parseEqToken(const QString &status, bool selfStatus);
    enum EqualizerSlot { ReceiveEqualizer = 0, TransmitEqualizer = 1 };
    std::shared_ptr<Equalizer> equalizer(EqualizerSlot slot) const;
    static constexpr std::chrono::milliseconds firstEqStatusDelay{25};

    // The panadapter spot list (radio_spots): changed only under
    // radio_spots_lock, taken with a wait of at most 0.1 s; a change that
    // cannot have it is skipped with a log line naming the step and answers
    // false. Readers take the published snapshot and never wait.
    static constexpr std::chrono::milliseconds radioSpotsLockWait{100};
    using PanSpotList = QList<std::shared_ptr<const PanSpotObject>>;
    // A new spot's call: the earlier spots of the same call are removed.
    bool removeRadioSpotsOfCall(const QString &combinedCallsign);
    // A "removed" spot: the first entry with that number is removed.
    bool removeRadioSpotAtIndex(qint64 spotIndex);
    // The new spot, complete, at the end of its line.
    bool appendRadioSpot(std::shared_ptr<const PanSpotObject> spot);
    PanSpotList radioSpots() const;
    std::timed_mutex &radio_spots_lock() const { return m_radioSpotsLock; }

    // The USB cable and the amplifier records: the first status of each kind
    // creates the radio's one record, later ones overwrite what they carry.
    void applyUsbCableStatus(const QString &status);
    std::optional<USBCable> usbCable() const;
    void applyAmplifierStatus(const QString &status);

    std::shared_ptr<RadioInstance> radioInstance() const { return m_radioInstance; }
    QString apiProgramName() const { return m_apiProgramName; }
    void setDebugLogLevel(int level) { m_debugLogLevel.store(level); }

    // SdrRadioLink. Command text holding a CR, LF or NUL is refused with a log
    // line: it would end the command early and start a second one.
    void commandToRadio(const QString &command) override;
    std::uint32_t commandToRadio(const QString &command, ReplyHandler onReply) override;
    // Sends a command whose reply goes to one of the radio's own reply methods.
    std::int32_t commandToRadio(const QString &command, ReplyMethod notifySel);
    RadioLinkCapabilities radioLinkCapabilities() const override;
    QString clientHandle() const override { return RadioStateModel::clientHandle(); }
    int debugLogLevel() const override { return m_debugLogLevel.load(); }
    DispatchQueuePtr radioRunQueue() const override { return m_radioRunQueue; }
    std::shared_ptr<RadioLinkSlice> sliceAt(int number) const override;
    void setSliceAt(int number, std::shared_ptr<RadioLinkSlice> slice) override;
    bool txStreamPacket(const QByteArray &datagram) override;

    // SpotCommandRadio: the spot feed's commands ("spot add ...", "spot clear").
    void spotCommand(const QString &command) override;
    double fversion() const override;

    // The reply handler waiting for a sequence number, removed as it is taken.
    ReplyHandler takeReplyHandler(std::uint32_t sequence);
    // A reply line ("R<seq>|<code>|<message>"): handed to whoever waits for
    // its number, on the radio queue; dropped when nobody does.
    void parseResponseType(const QString &line);
    // The routing of replies to the radio's own reply methods.
    void radioCommandResponse(std::uint32_t sequence, const QString &replyLine);

    // The reply methods (on the radio queue).
    void infoResponseCallback(const QString &reply);
    void versionResponseCallback(const QString &reply);
    void antListResponseCallback(const QString &reply);
    void micListResponseCallback(const QString &reply);
    void panafallCreateCallback(const QString &reply);
    void audioStreamCreateCallback(const QString &reply);
    void newRemoteAudioStreamCallback(const QString &reply);
    void removeRemoteAudioStreamCallback(const QString &reply);
    void isGuiCallback(const QString &reply);
    void radioBindCallback(const QString &reply);
    void pingResponseCallback(const QString &reply);
    void globalProfileLoadCallback(const QString &reply);
    void globalProfileSaveCallback(const QString &reply);
    void transmitProfileLoadCallback(const QString &reply);
    void transmitProfileSaveCallback(const QString &reply);
    void micProfileLoadCallback(const QString &reply);
    void micProfileSaveCallback(const QString &reply);
    void xvtrChangeCallback(const QString &reply);
    void disconnectChangeCallback(const QString &reply);
    void wanValidateCallback(const QString &reply);
    void radioCallSignCallback(const QString &reply);
    void ampSetCallback(const QString &reply);
    void radioNameCallback(const QString &reply);
    void stationNameCallback(const QString &reply);
    void networkMTUCallBack(const QString &reply);
    void cwxSendCallback(const QString &reply);

    // Stream identifiers: "#" skipped, hexadecimal with or without "0x";
    // the canonical form "0x%08X" keys the stream tables.
    static std::uint32_t intFromHexString(const QString &text);
    static QString hexStringFormatFromInt(std::uint32_t value);
    static QString reformatStreamId(const QString &text);
    // A profile name as commands carry it: in double quotes, any '"' of its
    // own dropped so it cannot end the quoted name early.
    static QString quotedProfileName(const QString &name);
    // The preference key of the GUI-client identifier this radio issued:
    // "client_" and the serial number, empty without a serial number.
    QString clientIdPrefsKey() const;

    std::shared_ptr<RadioStreamTables> streamTables() const { return m_streamTables; }
    // The radio's CW keyer, made with the radio; its "cwx" status lines go to it.
    std::shared_ptr<Cwx> cwx() const { return m_cwx; }
    void parseCwxToken(const QString &rest, bool selfStatus);
    std::shared_ptr<VitaManager> vitaManager() const { return m_vitaManager.load(); }

private:
    Radio(std::shared_ptr<RadioInstance> radioInstance, std::weak_ptr<RadioDelegate> delegate,
          const QString &apiProgramName, int logLevel);

    void startConnecting(const QString &ip, quint16 port);
    // Socket events, on the radio queue.
    void didConnectToHost(const QString &host, quint16 port);
    void didReadLine(const QByteArray &bytes);
    void didDisconnect(bool hasError, int errorCode, const QString &errorText, const QByteArray &unfinishedLine);

    static void setConnectionState(int state);
    void tellDelegate();
    std::uint32_t sendCommand(const QString &command);
    bool refusesCommand(const QString &command) const;
    void logPendingReplies(std::uint32_t sequence) const;
    void sendPing();
    // A setting's command, sent by a radio-queue job holding the radio weakly.
    void sendOnRadioQueue(const QString &command, ReplyMethod replyMethod = nullptr);
    // Saving or creating a profile: "*" dropped from the name, the command
    // sent at once, "<kind>ProfileCreated" or "…Updated" posted by whether
    // the cleaned name is listed.
    void saveProfile(const QString &verb, const QString &name, ReplyMethod replyMethod, const QString &kind,
                     const std::optional<QStringList> &known);
    // Runs the setter on the main queue, as status values are stored.
    void publish(std::function<void(Radio &)> store);
    void postNotification(const QString &name, const QVariantMap &userInfo = {});
    // One change of the spot list under its lock; false (and a log line
    // naming the step) when the lock was not had in time.
    bool changeRadioSpots(const char *step, const std::function<void(PanSpotList &)> &change);

    const std::shared_ptr<RadioInstance> m_radioInstance;
    const std::weak_ptr<RadioDelegate> m_delegate;
    const QString m_apiProgramName;
    const DispatchQueuePtr m_radioRunQueue;
    std::atomic<int> m_debugLogLevel{0};
    std::unique_ptr<RadioSocket> m_socket;
    std::atomic<bool> m_closed{false};

    mutable std::mutex m_statusHandlersMutex; // guards m_statusHandlers
    QHash<int, StatusObjectHandler> m_statusHandlers;
    // The handle the radio gave this client, as status lines are compared
    // against it: set and read on the radio queue only, so a status line
    // right behind the handle line already compares against it.
    QString m_statusApiHandle;
    // This client's handle ("0x…") as status lines are compared against it:
    // on the radio queue the one given by the handle line already parsed,
    // elsewhere the published one.
    QString statusClientHandle() const;

    mutable std::mutex m_recordsMutex; // guards m_guiClients, m_xvtrs, m_amplifier, m_tnfs, m_usbCable
    QList<Client> m_guiClients;
    QList<Xvtr> m_xvtrs;
    std::optional<Amplifier> m_amplifier;
    QList<TNF> m_tnfs;
    std::optional<USBCable> m_usbCable;

    mutable std::timed_mutex m_radioSpotsLock; // guards changes of m_radioSpots
    std::atomic<std::shared_ptr<const PanSpotList>> m_radioSpots;
    std::array<std::atomic<std::shared_ptr<Equalizer>>, 2> m_equalizers;

    mutable std::mutex m_notifyMutex; // guards m_notifyList
    QHash<std::uint32_t, ReplyHandler> m_notifyList;
    mutable std::mutex m_callbacksMutex; // guards m_responseCallbacks
    QHash<std::uint32_t, ReplyMethod> m_responseCallbacks;

    const std::shared_ptr<RadioStreamTables> m_streamTables;
    std::shared_ptr<Cwx> m_cwx; // set once in create, before the radio is shared
    std::atomic<std::shared_ptr<VitaManager>> m_vitaManager;

    std::mutex m_pingTimerMutex; // guards m_pingTimer
    std::shared_ptr<DispatchTimer> m_pingTimer;
    // Milliseconds since the epoch (the program's clock); 0 for none yet.
    std::atomic<qint64> m_keepAliveStartMSecs{0};
    std::atomic<qint64> m_lastPingRxMSecs{0};

    // Read from any thread, the GUI's included, without waiting.
    std::array<std::atomic<std::shared_ptr<RadioLinkSlice>>, sliceSlotCount> m_slices;
};
