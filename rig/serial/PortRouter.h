#pragma once

#include "rig/core/RouterChannels.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <chrono>
#include <thread>

// The port router's side of rig control: a microHAM keyer interface shared
// with other programs by a router that offers each device as named FIFO
// pairs. This finds the devices, opens and configures a device's channels
// (radio, PTT, CW, WinKey, control), watches the keying channels for the
// device's ready byte and the WinKeyer's speed pot, and releases the device.
//
// The router's two FIFOs live in one folder ("/tmp" unless set otherwise).
// Only FIFOs that belong to this user and sit in that folder are opened, and
// never through a link, so another user cannot hand us a file of theirs.
class PortRouter : public RouterChannels
{
public:
    static constexpr const char *routerReadName = "microHamRouterRead";
    static constexpr const char *routerWriteName = "microHamRouterWrite";
    // An answer is a base path of at most this many bytes.
    static constexpr int maximumAnswer = 20;
    static constexpr std::uint8_t readyByte = 0x81;
    static constexpr char releaseByte = '_';

    enum RequestCode : std::uint8_t {
        MicroKeyer = 129,
        CWKeyer = 130,
        DigiKeyer = 131,
        PTT = 68,
        CW = 69,
        WinKey = 72,
        Control = 67,
        Radio = 66,
    };

    struct Hooks
    {
        // The WinKeyer's speed pot moved (words per minute).
        std::function<void(int wpm)> speedChanged;
        // The WinKeyer reports its send buffer empty while polling is off.
        std::function<void()> cwSendingEnded;
        std::function<bool()> pollingDisabled;
        // A character the WinKeyer echoed as it sent it.
        std::function<void(char)> echoedCharacter;
        // A write found the router gone; the radio port closes once.
        std::function<void()> pipeBroken;
        // Waits; tests pass one that returns at once.
        std::function<void(double seconds)> pause;
        // Runs a job the seconds later on a background thread; tests pass
        // one that records the delay and runs it at once.
        std::function<void(double seconds, std::function<void()> job)> after;
    };

    explicit PortRouter(QString folder = QStringLiteral("/tmp"), Hooks hooks = {});
    ~PortRouter() override;
    PortRouter(const PortRouter &) = delete;
    PortRouter &operator=(const PortRouter &) = delete;

    // Sets the hooks given; an empty member keeps the one set before. Only
    // while no device is open: the read thread calls them unlocked.
    void addHooks(const Hooks &hooks);

    void setFolder(const QString &folder);
    QString folder() const;
    // How long a request waits for the router's answer.
    void setAnswerTimeout(double seconds) { m_answerTimeoutSeconds = seconds; }
    void setDebug(bool on) { m_debug.store(on); }

    // Both router FIFOs exist in the folder and belong to this user.
    bool routerFifosExist() const;
    // The devices the router offers: "microKEYER", "CWKeyer", "digiKEYER".
    QStringList scanRouterPorts();
    // Opens the device's channels and configures its radio port; false,
    // logged, on any failure (every descriptor is closed again).
    bool openRouterPorts(const QString &portName, int baud, int stopBitsIndex, bool mk2Decoding, int radioType,
                         std::uint8_t icomAddress);
    // Releases the device and closes every channel.
    void closeRouterPorts();
    bool radioPortIsOpen() const { return radioRead >= 0 && radioWrite >= 0; }
    int radioReadDescriptor() const { return radioRead; }
    int radioWriteDescriptor() const { return radioWrite; }
    bool microHamReady() const { return m_microHamReady.load(); }
    // RouterChannels: the WinKey and control channels.
    bool winkeyChannelOpen() const override;
    int winkeyWriteDescriptor() const override;
    bool writeWinkey(const QByteArray &bytes) override;
    void requestSpeedPot() override;
    bool controlChannelOpen() const override;
    bool writeControl(const QByteArray &bytes) override;
    bool bandDecodingEnabled() const override { return m_bandDecoding.load(); }
    // Writes "1" (on) or "0" to the PTT or CW channel; false when that
    // channel is not open.
    bool writeKeyingChannel(RequestCode channel, bool on);
    // A write found no reader: the radio port closes once per open.
    void pipeBroken();

    // ---- The protocol's pure parts ----
    static std::uint8_t requestCodeForDevice(const QString &portName);
    static QString deviceNameForCode(std::uint8_t code);
    static std::uint8_t microHamRadioCode(int radioType);
    static QByteArray configurationMessage(int baud, int stopBitsIndex, bool mk2Decoding, std::uint8_t radioCode,
                                           std::uint8_t icomAddress);

private:
    struct Pair
    {
        int read = -1;
        int write = -1;
    };

    bool openRouterFifos(Pair &router) const;
    // Asks on the requesting pair; answers the channel pair (-1 each when
    // the router has none), or nothing when no usable answer came.
    std::optional<Pair> obtainRouterPorts(std::uint8_t code, const Pair &requesting);
    int openFifo(const QString &path, int flags) const;
    bool isOurFifo(int fd) const;
    bool writeBytes(int fd, const QByteArray &bytes);
    void closePair(Pair &pair);
    void closeAll();
    void startRouterReadChannels();
    void stopRouterReadChannels();
    struct ReadChannel;
    void readChannels(int wakeFd);
    // False once the channel has ended or failed.
    bool readChannel(const ReadChannel &channel);
    void deliverKeying(const ReadChannel &channel, const std::uint8_t *bytes, int length);
    void deliverWinkey(const std::uint8_t *bytes, int length);
    void microHamIsReady(const char *channel);
    void doPause(double seconds) const;
    void doAfter(double seconds, std::function<void()> job) const;

    mutable std::mutex m_folderMutex;
    QString m_folder;
    Hooks m_hooks;
    double m_answerTimeoutSeconds = 1.0;
    std::atomic<bool> m_debug{false};

    int keyerRd = -1, keyerWr = -1;
    int pttRead = -1, pttWrite = -1;
    int cwRead = -1, cwWrite = -1;
    int winkeyRead = -1, winkeyWrite = -1;
    int controlRead = -1, controlWrite = -1;
    int radioRead = -1, radioWrite = -1;
    std::atomic<bool> m_microHamReady{false};
    std::atomic<bool> m_bandDecoding{false};
    // Counts the openings: a set-up queued for one never writes to the next.
    std::atomic<unsigned> m_openings{0};
    // A queued set-up holds this while it runs; the destructor clears it.
    struct Liveness
    {
        std::mutex mutex;
        bool alive = true;
    };
    std::shared_ptr<Liveness> m_liveness = std::make_shared<Liveness>();
    std::atomic<bool> _pipe_broken_message{false};
    std::chrono::steady_clock::time_point m_openStarted;
    // Held by the keying, WinKey and control writes and by the close of the
    // channels.
    mutable std::mutex m_winkeyMutex;
    std::thread m_readThread;
    int m_wakeFd = -1;
};
