#pragma once

#include "rig/core/RadioLink.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class TciClient;
class MyRadioController;

// The connection lifecycle's transport when the port type is TCI: the open
// makes the WebSocket connection to the URL of the port name, the driver
// start's identification waits for it and asks the server for its
// transceivers, the close ends it. Every other port type goes to the wrapped
// link (the serial port, the router, a TCP socket) unchanged.
class TciRadioLink : public RadioLink
{
public:
    struct Hooks
    {
        // The connection was lost or refused while rig control was on: the
        // driver stops and the rig goes off. Main thread.
        std::function<void()> connectionLost;
        // The connection is up: the URL is worth keeping. Main thread.
        std::function<void(const QString &url)> connected;
    };

    // How long one identification try waits for the connection.
    static constexpr std::chrono::milliseconds identificationWait{1000};

    TciRadioLink(RadioLink &inner, TciClient &client, Hooks hooks = {});
    ~TciRadioLink() override;

    // The rig button's port type 3 reaches the client through this link:
    // fills the TCI members of the controller's openers, and has the
    // controller start the driver once the client is connected.
    void fillOpeners(MyRadioController &controller, std::function<QStringList()> scanPorts);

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
    std::uint64_t radioModesSupported() const override;
    double setPowerStandby(int radioType, bool standby) override;
    void sendClosingCommands(int radioType) override;
    bool openEchoPort(const QString &portName, int baud) override { return m_inner.openEchoPort(portName, baud); }
    void closeEchoPort() override { m_inner.closeEchoPort(); }
    bool echoPortIsOpen() const override { return m_inner.echoPortIsOpen(); }
    void echoFrequency(const QString &format, std::uint8_t icomAddress, std::uint64_t hertz, int nativeMode,
                       bool frequencyChange) override
    {
        m_inner.echoFrequency(format, icomAddress, hertz, nativeMode, frequencyChange);
    }
    int radioDescriptor() const override { return m_inner.radioDescriptor(); }
    int openKeyingPort(const QString &path, int baud, int stopBitsIndex, bool dtr, bool rts) override
    {
        return m_inner.openKeyingPort(path, baud, stopBitsIndex, dtr, rts);
    }
    void closeKeyingPort(int &fd) override { m_inner.closeKeyingPort(fd); }
    bool writeRouterChannel(RouterChannel channel, bool on) override { return m_inner.writeRouterChannel(channel, on); }

    bool tciOpen() const { return m_tciOpen.load(); }

private:
    void connectionEnded(const QString &error);

    RadioLink &m_inner;
    TciClient &m_client;
    Hooks m_hooks;
    std::unique_ptr<QObject> m_context; // the client's signals end with it
    std::atomic<bool> m_tciOpen{false};
    std::atomic<bool> m_rigOn{false};
    mutable std::mutex m_mutex;
    PortSettings m_settings; // under m_mutex
};
