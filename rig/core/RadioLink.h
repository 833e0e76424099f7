#pragma once

#include <QString>
#include <cerrno>
#include <cstdint>

// What the connection lifecycle asks of the radio's transport: the serial
// port or the port router's channels, the identification and standby
// exchanges, the closing command and the echo port. The transport lives in
// rig/serial, which stands on this folder; app/ hands it to the controller.
// Every call but the echo's runs on the open/close queue.
class RadioLink
{
public:
    struct PortSettings
    {
        int portType = 0; // RigPreferences::PortType
        QString portName;
        int baud = 9600;
        int stopBitsIndex = 0;
        bool dtr = false;
        bool rts = false;
        int radioType = -1;
        std::uint8_t icomAddress = 0x94;
        bool requiresIcomEcho = false;
        bool enableMKIIDecoding = false;
        double commandDelaySeconds = 0.0;
        bool debug = false;
    };

    virtual ~RadioLink() = default;

    // Opens the port of the settings' type; false with a message for the
    // operator when it cannot.
    virtual bool openRadioPort(const PortSettings &settings, QString *failure) = 0;
    virtual void closeRadioPort() = 0;
    virtual bool portIsOpen() const = 0;
    // The open port is the device node (hot-plug names nodes, the port
    // pop-up names their links).
    virtual bool usesDevice(const QString &deviceNode) const = 0;
    // The port router's device has answered: the driver start waits for it.
    virtual bool deviceReady() const = 0;
    // The modem lines, bit 7 first, as eight "0"/"1" characters; empty when
    // they cannot be read.
    virtual QString handshakeBits() const = 0;
    // Rig control is switched on; the exchanges' own retries stop when off.
    virtual void setRigControlOn(bool on) = 0;
    virtual void readUnsolicited() = 0;
    // The bytes read since the status poll last cleared the count.
    virtual void resetBytesReadInPoll() {}
    virtual int totalBytesReadInPoll() const { return 0; }
    // One identification attempt; on success the native modes it found.
    virtual bool radioIsAvailable(int radioType) = 0;
    virtual std::uint64_t radioModesSupported() const = 0;
    // Answers the seconds to leave the radio alone afterwards.
    virtual double setPowerStandby(int radioType, bool standby) = 0;
    // The model's last command before the port closes, then both lines down.
    virtual void sendClosingCommands(int radioType) = 0;

    // The echo port mirrors the radio's frequency and mode to another device.
    virtual bool openEchoPort(const QString &portName, int baud) = 0;
    virtual void closeEchoPort() = 0;
    virtual bool echoPortIsOpen() const = 0;
    // format "Kenwood" or "Icom"; at most ten echoes a second, the rest dropped.
    virtual void echoFrequency(const QString &format, std::uint8_t icomAddress, std::uint64_t hertz, int nativeMode,
                               bool frequencyChange) = 0;

    // ---- Keying ----
    // The rig's own serial descriptor, which a PTT port naming the same
    // device shares; -1 when the rig port is not an open serial port.
    virtual int radioDescriptor() const { return -1; }
    // Opens a separate PTT/keyer port with the lines as asked; -1, errno
    // kept, when it cannot. The caller closes it with closeKeyingPort,
    // which sets its descriptor to -1.
    virtual int openKeyingPort(const QString &, int, int, bool, bool)
    {
        errno = ENODEV;
        return -1;
    }
    virtual void closeKeyingPort(int &fd) { fd = -1; }
    // The port router's PTT or CW channel: "1" (on) or "0" (off); false when
    // that channel is not open.
    enum class RouterChannel { Ptt, Cw };
    virtual bool writeRouterChannel(RouterChannel, bool) { return false; }
};

// No transport: nothing opens.
class NullRadioLink : public RadioLink
{
public:
    bool openRadioPort(const PortSettings &, QString *failure) override
    {
        if (failure)
            *failure = QStringLiteral("No radio transport.");
        return false;
    }
    void closeRadioPort() override {}
    bool portIsOpen() const override { return false; }
    bool usesDevice(const QString &) const override { return false; }
    bool deviceReady() const override { return true; }
    QString handshakeBits() const override { return QString(); }
    void setRigControlOn(bool) override {}
    void readUnsolicited() override {}
    bool radioIsAvailable(int) override { return false; }
    std::uint64_t radioModesSupported() const override { return 0; }
    double setPowerStandby(int, bool) override { return 0.0; }
    void sendClosingCommands(int) override {}
    bool openEchoPort(const QString &, int) override { return false; }
    void closeEchoPort() override {}
    bool echoPortIsOpen() const override { return false; }
    void echoFrequency(const QString &, std::uint8_t, std::uint64_t, int, bool) override {}
};
