/*
 * Holds the one open connection to the radio, whichever of three kinds it is: a serial device it
 * owns, a pair of router descriptors it borrows, or a TCP socket. Each way of opening first closes
 * what was open, and close undoes just what that kind set up.
 */
#include "rig/serial/SerialRadioPort.h"

#include "platform/DebugLog.h"
#include "rig/serial/RadioSocketChannel.h"
#include "rig/serial/SerialPort.h"
#include "rig/serial/SerialTiming.h"

#include <QFileInfo>

namespace {

// A radio behind a TCP socket that does not accept the connection this soon
// is not there.
constexpr int socketConnectMs = 3000;

} // namespace

SerialRadioPort::SerialRadioPort(NamedLock &serialReadThreadBusy, SerialTiming &timing)
    : m_timing(timing), m_channel(serialReadThreadBusy)
{
}

// Output still queued is not drained here; an owner that needs it sent calls close(true) first.
SerialRadioPort::~SerialRadioPort()
{
    if (isOpen())
        close(false);
}

bool SerialRadioPort::open(const QString &path, int baud, int stopBitsIndex, bool dtr, bool rts)
{
    if (isOpen())
        close(false);
    // Both lines start low and are set only after the reader runs, so whatever the radio sends
    // when they rise is received.
    const int fd = SerialPort::openSerialPort(path, baud, stopBitsIndex, false, false, m_settings.debug);
    if (fd < 0)
        return false;
    radio_serial_fd = fd;
    m_kind = Kind::Serial;
    m_portName = path;
    m_reportedGone = false;
    // The canonical path is empty when it cannot be resolved; the given path then stands in.
    const QString node = QFileInfo(path).canonicalFilePath();
    m_openedNode = node.isEmpty() ? path : node;
    m_channel.startSerialReadChannel(fd);
    SerialPort::setDTR(fd, dtr);
    SerialPort::setRTS(fd, rts);
    return true;
}

bool SerialRadioPort::attachChannel(const QString &name, int readFd, int writeFd)
{
    if (isOpen())
        close(false);
    if (readFd < 0 || writeFd < 0)
        return false;
    radio_serial_fd = readFd;
    m_writeFd = writeFd;
    m_kind = Kind::Router;
    m_portName = name;
    m_openedNode = name;
    m_reportedGone = false;
    return m_channel.startSerialReadChannel(readFd);
}

bool SerialRadioPort::attachSocket(const QString &hostAndPort)
{
    if (isOpen())
        close(false);
    auto socket = std::make_unique<RadioSocketChannel>();
    if (!socket->connectTo(hostAndPort, socketConnectMs))
        return false;
    m_socket = std::move(socket);
    radio_serial_fd = m_socket->descriptor();
    m_kind = Kind::Socket;
    m_portName = hostAndPort;
    m_openedNode = hostAndPort;
    m_reportedGone = false;
    return true;
}

void SerialRadioPort::close(bool drainFirst)
{
    if (!isOpen())
        return;
    if (m_socket) {
        m_socket->close();
        m_socket.reset();
        radio_serial_fd = -1;
        return;
    }
    // The reader stops before the descriptor is closed, or it could read from another file that
    // was given the same number.
    m_channel.stopSerialReadChannel();
    // Only attachChannel sets a write descriptor, so this marks a borrowed router channel.
    if (m_writeFd >= 0) {
        // The channel's owner closes its descriptors.
        radio_serial_fd = -1;
        m_writeFd = -1;
        m_channel.discard();
        return;
    }
    SerialPort::closeSerialPort(radio_serial_fd, QStringLiteral("Radio"), drainFirst, m_settings.debug,
                                [this](double seconds) { m_timing.pause(seconds); });
    radio_serial_fd = -1;
    m_channel.discard();
}

bool SerialRadioPort::setDTR(bool on) { return SerialPort::setDTR(radio_serial_fd, on); }

bool SerialRadioPort::setRTS(bool on) { return SerialPort::setRTS(radio_serial_fd, on); }
