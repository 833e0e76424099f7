#pragma once

#include "rig/core/RadioLink.h"

#include <atomic>

class RigctldCommandSet;
struct RadioNetworkOpeners;

// The radio's transport as the connection lifecycle sees it, with port type
// 4 (Hamlib rigctld) added: that port opens and closes the rigctld client's
// socket ("host:port" as the settings name it); every other port type, and
// what the lifecycle asks beyond opening (identification, standby, the echo
// port), goes to the wrapped transport.
class RigctldRadioLink : public RadioLink
{
public:
    RigctldRadioLink(RadioLink &other, RigctldCommandSet &rigctld) : m_other(other), m_rigctld(rigctld) {}

    // The rig button's port type 4 reaches the client through this link:
    // fills the rigctld members of the controller's openers.
    void fillOpeners(RadioNetworkOpeners &openers);

    bool openRadioPort(const PortSettings &settings, QString *failure) override;
    void closeRadioPort() override;
    bool portIsOpen() const override;
    bool usesDevice(const QString &deviceNode) const override;
    bool deviceReady() const override { return m_daemon.load() || m_other.deviceReady(); }
    QString handshakeBits() const override;
    void setRigControlOn(bool on) override { m_other.setRigControlOn(on); }
    void readUnsolicited() override;
    void resetBytesReadInPoll() override { m_other.resetBytesReadInPoll(); }
    int totalBytesReadInPoll() const override { return m_other.totalBytesReadInPoll(); }
    bool radioIsAvailable(int radioType) override { return m_other.radioIsAvailable(radioType); }
    std::uint64_t radioModesSupported() const override { return m_other.radioModesSupported(); }
    double setPowerStandby(int radioType, bool standby) override { return m_other.setPowerStandby(radioType, standby); }
    void sendClosingCommands(int radioType) override;
    bool openEchoPort(const QString &portName, int baud) override { return m_other.openEchoPort(portName, baud); }
    void closeEchoPort() override { m_other.closeEchoPort(); }
    bool echoPortIsOpen() const override { return m_other.echoPortIsOpen(); }
    void echoFrequency(const QString &format, std::uint8_t icomAddress, std::uint64_t hertz, int nativeMode,
                       bool frequencyChange) override
    {
        m_other.echoFrequency(format, icomAddress, hertz, nativeMode, frequencyChange);
    }
    int radioDescriptor() const override { return m_other.radioDescriptor(); }
    int openKeyingPort(const QString &path, int baud, int stopBitsIndex, bool dtr, bool rts) override
    {
        return m_other.openKeyingPort(path, baud, stopBitsIndex, dtr, rts);
    }
    void closeKeyingPort(int &fd) override { m_other.closeKeyingPort(fd); }
    bool writeRouterChannel(RouterChannel channel, bool on) override { return m_other.writeRouterChannel(channel, on); }

private:
    RadioLink &m_other;
    RigctldCommandSet &m_rigctld;
    // The port open (or last opened) is the daemon's.
    std::atomic<bool> m_daemon{false};
};
