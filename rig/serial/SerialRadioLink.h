#pragma once

#include "rig/core/RadioLink.h"
#include "rig/serial/EchoCommands.h"
#include "rig/serial/EchoReadChannel.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class NamedLock;
class PortRouter;
class RadioConnectionChecks;
class SerialRadioPort;
class SerialTiming;

// The radio's transport for the connection lifecycle: the serial port (or
// the port router's radio channel) with identification, standby and the
// closing commands over it, and the echo port.
class SerialRadioLink : public RadioLink
{
public:
    // The timing is handed in so tests never sit out a real time-out; none:
    // the real waits. The router is optional: without it the router type
    // cannot open.
    SerialRadioLink(NamedLock &serialReadThreadBusy, RadioConnectionChecks &connections,
                    std::shared_ptr<SerialTiming> timing = {}, PortRouter *router = nullptr);
    ~SerialRadioLink() override;

    bool openRadioPort(const PortSettings &settings, QString *failure) override;
    void closeRadioPort() override;
    bool portIsOpen() const override;
    bool usesDevice(const QString &deviceNode) const override;
    bool deviceReady() const override;
    QString handshakeBits() const override;
    void setRigControlOn(bool on) override;
    void readUnsolicited() override;
    void resetBytesReadInPoll() override;
    int totalBytesReadInPoll() const override;
    bool radioIsAvailable(int radioType) override;
    std::uint64_t radioModesSupported() const override { return m_modes.load(); }
    double setPowerStandby(int radioType, bool standby) override;
    void sendClosingCommands(int radioType) override;

    bool openEchoPort(const QString &portName, int baud) override;
    void closeEchoPort() override;
    bool echoPortIsOpen() const override;
    void echoFrequency(const QString &format, std::uint8_t icomAddress, std::uint64_t hertz, int nativeMode,
                       bool frequencyChange) override;
    // Keying (SerialRadioLinkKeying.cpp).
    int radioDescriptor() const override;
    int openKeyingPort(const QString &path, int baud, int stopBitsIndex, bool dtr, bool rts) override;
    void closeKeyingPort(int &fd) override;
    bool writeRouterChannel(RouterChannel channel, bool on) override;
    // Writes the bytes to the echo port; false when it is closed.
    bool sendEchoCommand(const QByteArray &bytes);
    // Runs after each echo written (the rig window's echo lamp).
    void setEchoSentHandler(std::function<void()> handler) { m_echoSent = std::move(handler); }

    SerialRadioPort &port() const { return *m_port; }
    // Told whether the identified radio can run the band sweep, and false
    // when the port closes.
    void setVisualScanAvailability(std::function<void(bool can)> hook) { m_visualScanAvailability = std::move(hook); }

private:
    void logEchoInput(const QByteArray &bytes) const;

    std::shared_ptr<SerialTiming> m_timing;
    std::unique_ptr<SerialRadioPort> m_port;
    RadioConnectionChecks &m_connections;
    PortRouter *m_router = nullptr;
    PortSettings m_settings;
    std::atomic<std::uint64_t> m_modes{0};
    std::atomic<bool> m_rigControlOn{false};
    std::atomic<bool> m_debug{false};

    mutable std::mutex m_echoMutex;
    int echo_fd = -1;
    EchoFloodGate m_echoGate;
    EchoReadChannel m_echoReadChannel;
    std::function<void()> m_echoSent;
    std::function<void(bool)> m_visualScanAvailability;
};
