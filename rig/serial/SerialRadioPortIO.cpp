#include "rig/serial/SerialRadioPort.h"

#include "platform/DebugLog.h"
#include "rig/serial/ByteStrings.h"
#include "rig/serial/RadioSocketChannel.h"
#include "rig/serial/SerialTiming.h"

#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// The readers and writers of the radio's port, whichever carries it: the
// serial read channel's buffer (serial port and port router) or the socket's
// report queue (TCP).

namespace {

// A write that cannot go out within this long has a dead line behind it.
constexpr int writeDeadlineMs = 2000;
// A radio that never stops sending must not hold the poll: the drains give
// up after this long.
constexpr std::chrono::milliseconds drainLimit{500};
constexpr std::chrono::microseconds drainGap{100};
constexpr std::chrono::milliseconds drainWithTimeoutGap{10};

using SteadyClock = std::chrono::steady_clock;

double millisecondsSince(SteadyClock::time_point started)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
}

QString dateString() { return QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz")); }

// The traffic log shows printable bytes as text behind the wider gap, any
// other reply in hexadecimal behind the narrower one.
QString trafficText(const PString &bytes, const char *textGap, const char *hexGap)
{
    const bool printable = ByteStrings::isPrintPString(bytes);
    return QLatin1String(printable ? textGap : hexGap)
        + QString::fromLatin1(printable ? ByteStrings::asciiPString(bytes) : ByteStrings::hexPString(bytes));
}

void appendBytes(PString &buffer, const QByteArray &bytes)
{
    buffer.append(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
}

} // namespace

const char *SerialRadioPort::portLabel() const { return m_kind == Kind::Router ? "Router" : "Serial"; }

bool SerialRadioPort::sendRadioCommand(const PString &command)
{
    if (command.isEmpty())
        return false;
    if (!isOpen()) {
        debugLog(QStringLiteral("sendRadioCommand:Radio %1 Port closed").arg(QLatin1String(portLabel())));
        return false;
    }
    bool sent = true;
    if (m_kind == Kind::Socket) {
        sent = writeAll(command.bytes());
        ++_rigctl_seq;
    } else {
        readUnsolicited();
        const double delay = m_settings.commandDelaySeconds;
        if (delay <= 0) {
            sent = writeAll(command.bytes());
        } else {
            // Slow radios lose characters sent back to back.
            for (int i = 0; i < command.count(); ++i) {
                sent = writeAll(QByteArray(1, char(command.at(i)))) && sent;
                m_timing.pause(delay);
            }
            m_timing.pause(2 * delay);
        }
    }
    if (m_settings.debug)
        debugLog(QStringLiteral("%1->[%2]").arg(dateString()).arg(command.count(), 2, 10, QLatin1Char('0'))
                 + trafficText(command, "    ", "   "));
    return sent;
}

bool SerialRadioPort::writeAll(const QByteArray &bytes)
{
    const int fd = m_writeFd >= 0 ? m_writeFd : radio_serial_fd;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const std::size_t left = std::size_t(bytes.size() - done);
        const ssize_t wrote = m_kind == Kind::Socket ? ::send(fd, bytes.constData() + done, left, MSG_NOSIGNAL)
                                                     : ::write(fd, bytes.constData() + done, left);
        if (wrote > 0) {
            done += wrote;
            m_bytesWritten.fetch_add(wrote);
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

QByteArray SerialRadioPort::takeBuffered(int max)
{
    return m_socket ? m_socket->take(max) : m_channel.take(max);
}

// A port whose device or peer has gone sends nothing more: no use sitting
// out the time-out.
bool SerialRadioPort::inputEnded()
{
    if (m_socket)
        return m_socket->hasEnded() && m_socket->bufferedCount() == 0;
    return m_channel.hasEnded() && m_channel.bufferedCount() == 0;
}

int SerialRadioPort::discardBuffered() { return m_socket ? m_socket->discard() : m_channel.discard(); }

void SerialRadioPort::countBytesRead(int count)
{
    totalBytesReadSinceDriverOpenned += count;
    totalBytesReadInPoll += count;
}

int SerialRadioPort::collect(PString &buffer, int count, int timeoutSixtieths)
{
    buffer.clear();
    const int limit = std::min(count, PString::capacity);
    if (!isOpen() || limit < 1)
        return 0;
    auto pass = [&] {
        appendBytes(buffer, takeBuffered(limit - buffer.count()));
        return buffer.count() >= limit || inputEnded();
    };
    if (timeoutSixtieths <= 0)
        pass();
    else
        m_timing.waitUntil(pass, timeoutSixtieths / 60.0);
    countBytesRead(buffer.count());
    if (inputEnded() && !m_reportedGone) {
        m_reportedGone = true;
        debugLog(QStringLiteral("readRadioResponse: the radio port %1 has closed; no reply can arrive").arg(m_portName));
    }
    return buffer.count();
}

int SerialRadioPort::readRadioResponse(PString &buffer, int count, int timeoutSixtieths)
{
    const auto started = SteadyClock::now();
    const int got = collect(buffer, count, timeoutSixtieths);
    if (m_settings.debug && got > 0)
        debugLog(QStringLiteral("%1<-[%2:%3]")
                     .arg(dateString())
                     .arg(std::min(count, PString::capacity), 2, 10, QLatin1Char('0'))
                     .arg(got, 2, 10, QLatin1Char('0'))
                 + trafficText(buffer, " ", "") + QString::asprintf(" [%f ms]", millisecondsSince(started)));
    return got;
}

// One byte per pass from the serial buffer, so a read that may not wait
// takes no more than one; a socket hands over its oldest report up to the
// terminator, the rest staying queued for the next read.
int SerialRadioPort::readRadioResponseToTerminator(char terminator, PString &buffer, int timeoutSixtieths)
{
    const auto started = SteadyClock::now();
    buffer.clear();
    if (!isOpen())
        return 0;
    bool found = false;
    auto pass = [&] {
        if (m_socket) {
            bool reached = false;
            appendBytes(buffer, m_socket->takeThrough(terminator, PString::capacity - buffer.count(), &reached));
            found = reached;
        } else {
            const QByteArray byte = m_channel.take(1);
            appendBytes(buffer, byte);
            found = !byte.isEmpty() && byte.at(0) == terminator;
        }
        return found || buffer.count() >= PString::capacity || inputEnded();
    };
    if (timeoutSixtieths <= 0)
        pass();
    else
        m_timing.waitUntil(pass, timeoutSixtieths / 60.0);
    countBytesRead(buffer.count());
    if (m_settings.debug && buffer.count() > 0)
        debugLog(QStringLiteral("%1<-[00:%2]").arg(dateString()).arg(buffer.count(), 2, 10, QLatin1Char('0'))
                 + trafficText(buffer, " ", "") + QString::asprintf(" [%f ms]", millisecondsSince(started)));
    return found ? buffer.count() : 0;
}

void SerialRadioPort::readUnsolicited()
{
    if (!isOpen())
        return;
    const auto started = SteadyClock::now();
    int dumped = 0;
    for (int got = discardBuffered(); got > 0; got = discardBuffered()) {
        dumped += got;
        if (SteadyClock::now() - started > drainLimit) {
            debugLog(QStringLiteral("readUnsolicited: the radio keeps sending, %1 bytes dumped so far").arg(dumped));
            break;
        }
        std::this_thread::sleep_for(drainGap);
    }
    countBytesRead(dumped);
    if (m_settings.debug && dumped > 0)
        debugLog(QStringLiteral("readUnsolicited %1 bytes dumped").arg(dumped));
}

void SerialRadioPort::readUnsolicitedWithTimeout(int timeoutSixtieths)
{
    const auto started = SteadyClock::now();
    int dumped = 0;
    PString discarded;
    for (int got = collect(discarded, PString::capacity, timeoutSixtieths); got > 0;
         got = collect(discarded, PString::capacity, timeoutSixtieths)) {
        dumped += got;
        if (SteadyClock::now() - started > drainLimit) {
            debugLog(QStringLiteral("readUnsolicitedWithTimeout: the radio keeps sending, %1 bytes dumped so far")
                         .arg(dumped));
            break;
        }
        std::this_thread::sleep_for(drainWithTimeoutGap);
    }
    if (m_settings.debug && dumped > 0)
        debugLog(QStringLiteral("readUnsolicitedWithTimeout %1 bytes dumped").arg(dumped));
}

int SerialRadioPort::readRadioSync(PString &buffer, int count, int timeoutSixtieths)
{
    buffer.clear();
    if (!isOpen() || m_kind != Kind::Serial) {
        debugLog(QStringLiteral("readRadioSync:Radio Serial Port port closed"));
        return 0;
    }
    const int limit = std::clamp(count, 0, PString::capacity);
    // The channel would race this read for every byte. Whatever it took in
    // before it stopped came first from the descriptor, so it is read first:
    // a radio that answers before the channel is held loses no reply.
    m_channel.suspend();
    auto pass = [&] {
        if (buffer.count() < limit)
            appendBytes(buffer, m_channel.take(limit - buffer.count()));
        std::uint8_t byte = 0;
        while (buffer.count() < limit && ::read(radio_serial_fd, &byte, 1) == 1) {
            buffer.append(&byte, 1);
            m_bytesReadDirectly.fetch_add(1);
        }
        return buffer.count() >= limit;
    };
    if (limit > 0) {
        if (timeoutSixtieths <= 0)
            pass();
        else
            m_timing.waitUntil(pass, timeoutSixtieths / 60.0);
    }
    m_channel.resume(radio_serial_fd);
    countBytesRead(buffer.count());
    return buffer.count();
}
