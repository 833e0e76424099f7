#include "rig/serial/SerialRadioPort.h"

#include "platform/DebugLog.h"
#include "rig/serial/ByteStrings.h"
#include "rig/serial/SerialPort.h"
#include "rig/serial/SerialTiming.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

// A write that cannot go out within this long has a dead line behind it.
constexpr int writeDeadlineMs = 2000;

} // namespace

SerialRadioPort::SerialRadioPort(NamedLock &serialReadThreadBusy, SerialTiming &timing)
    : m_timing(timing), m_channel(serialReadThreadBusy)
{
}

SerialRadioPort::~SerialRadioPort()
{
    if (isOpen())
        close(false);
}

bool SerialRadioPort::open(const QString &path, int baud, int stopBitsIndex, bool dtr, bool rts)
{
    if (isOpen())
        close(false);
    const int fd = SerialPort::openSerialPort(path, baud, stopBitsIndex, false, false, m_settings.debug);
    if (fd < 0)
        return false;
    radio_serial_fd = fd;
    m_portName = path;
    m_reportedGone = false;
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
    m_portName = name;
    m_openedNode = name;
    m_reportedGone = false;
    return m_channel.startSerialReadChannel(readFd);
}

void SerialRadioPort::close(bool drainFirst)
{
    if (!isOpen())
        return;
    m_channel.stopSerialReadChannel();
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

bool SerialRadioPort::sendRadioCommand(const PString &command)
{
    if (!isOpen())
        return false;
    if (m_settings.debug)
        logTraffic(">>", command);
    const bool sent = writeAll(command.bytes());
    if (m_settings.commandDelaySeconds > 0)
        m_timing.pause(m_settings.commandDelaySeconds);
    return sent;
}

bool SerialRadioPort::writeAll(const QByteArray &bytes)
{
    const int fd = m_writeFd >= 0 ? m_writeFd : radio_serial_fd;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (wrote > 0) {
            done += wrote;
            continue;
        }
        if (wrote < 0 && errno == EPIPE && m_brokenPipe) {
            debugLog(QStringLiteral("sendRadioCommand: %1 has no reader").arg(m_portName));
            m_brokenPipe();
            return false;
        }
        if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
            debugLog(QStringLiteral("sendRadioCommand: write to %1 failed, Error:[%2]").arg(m_portName).arg(errno));
            return false;
        }
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, writeDeadlineMs) <= 0) {
            debugLog(QStringLiteral("sendRadioCommand: %1 does not take output").arg(m_portName));
            return false;
        }
    }
    return true;
}

int SerialRadioPort::readRadioResponse(PString &buffer, int count, int timeoutSixtieths)
{
    buffer.clear();
    const int wanted = std::clamp(count, 0, PString::capacity);
    if (!isOpen() || wanted == 0)
        return 0;
    auto collect = [&] {
        const QByteArray bytes = m_channel.take(wanted - buffer.count());
        buffer.append(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
        // A port whose device has gone will send nothing more: no use
        // sitting out the time-out.
        return buffer.count() >= wanted || (m_channel.hasEnded() && m_channel.bufferedCount() == 0);
    };
    if (timeoutSixtieths <= 0)
        collect();
    else
        m_timing.waitUntil(collect, timeoutSixtieths / 60.0);
    if (m_settings.debug && buffer.count() > 0)
        logTraffic("<<", buffer);
    if (m_channel.hasEnded() && !m_reportedGone) {
        m_reportedGone = true;
        debugLog(QStringLiteral("readRadioResponse: the radio port %1 has closed; no reply can arrive").arg(m_portName));
    }
    return buffer.count();
}

void SerialRadioPort::readUnsolicited()
{
    const int dropped = m_channel.discard();
    if (m_settings.debug && dropped > 0)
        debugLog(QStringLiteral("readUnsolicited: %1 bytes discarded").arg(dropped));
}

void SerialRadioPort::logTraffic(const char *direction, const PString &bytes) const
{
    const bool printable = ByteStrings::isPrintPString(bytes);
    debugLog(QStringLiteral("%1%2[%3]%4%5")
                 .arg(m_portName, QLatin1String(direction))
                 .arg(bytes.count(), 2, 10, QLatin1Char('0'))
                 .arg(printable ? QStringLiteral("    ") : QStringLiteral("   "))
                 .arg(QString::fromLatin1(printable ? ByteStrings::asciiPString(bytes) : ByteStrings::hexPString(bytes))));
}
