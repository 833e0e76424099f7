/*
 * Carries commands to the rotor and replies back, over a serial descriptor or a TCP socket, as the
 * port type says. A send goes byte by byte to the descriptor, or whole to the socket writer.
 * Serial replies come out of the read channel; socket data is parked in waiting lists on the main
 * thread, moved by deliverWaiting() into the locked queues, and taken from there by the readers. A
 * serial port has to be attached before its read channel is started, and detachSerial() hands the
 * descriptor to the caller for closing.
 */
#include "rotor/RotorLink.h"

#include "platform/DebugLog.h"
#include "rig/serial/ByteStrings.h"
#include "rig/serial/SerialTiming.h"

#include <QElapsedTimer>
#include <chrono>
#include <optional>
#include <utility>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds serialLockDeadline{500};
constexpr std::chrono::milliseconds socketLockDeadline{5000};
// How long a port may refuse output (a full adapter buffer, a busy machine)
// before a command is given up.
constexpr std::chrono::milliseconds writeStallLimit{2000};

// The port is opened non-blocking: a write it cannot take now answers
// EAGAIN, and the byte waits for room instead of being lost. The limit
// counts from the first refusal, as a port may call itself writable and
// still refuse the byte.
bool writeByte(int fd, std::uint8_t byte)
{
    // Stays unset until the port first refuses the byte, and is then left alone, so neither
    // signals nor repeated refusals lengthen the wait.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (;;) {
        const ssize_t wrote = ::write(fd, &byte, 1);
        if (wrote == 1)
            return true;
        // A signal came before anything was written, so the same byte can be tried again without
        // being sent twice.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno != EAGAIN) {
            debugLog(QStringLiteral("sendRotorSerialCommand:write failed %1").arg(errno));
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!deadline)
            deadline = now + writeStallLimit;
        // Less than a whole millisecond left counts as zero, and zero skips the poll and gives up.
        // A successful poll only leads back to the write, which alone decides whether the byte
        // went out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now);
        pollfd writable{fd, POLLOUT, 0};
        const int ready = left.count() > 0 ? ::poll(&writable, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (writable.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            debugLog(QStringLiteral("sendRotorSerialCommand:the port takes no output"));
            return false;
        }
    }
}

} // namespace

RotorLink::RotorLink(SerialTiming &timing) : m_timing(timing) {}

// Ends the read channel while the lock it was built on still exists. The descriptor is not closed
// here.
RotorLink::~RotorLink() { stopRotorReadChannel(); }

bool RotorLink::startRotorReadChannel()
{
    const int fd = m_fd.load();
    // F_GETFD changes nothing and fails on a number that is no longer an open descriptor, so it
    // tells a closed port from an open one.
    if (fd < 0 || ::fcntl(fd, F_GETFD) == -1) {
        debugLog(QStringLiteral("startRotorReadChannel:Rotor rotor_serial_fd is closed"));
        return false;
    }
    const bool started = m_readChannel.startSerialReadChannel(fd);
    if (started)
        debugLog(QStringLiteral("startRotorReadChannel: Rotor started on fd %1.").arg(fd));
    return started;
}

void RotorLink::stopRotorReadChannel()
{
    if (m_readChannel.isRunning())
        m_readChannel.stopSerialReadChannel();
}

// The exchange is a single atomic step: of two callers only one gets the descriptor, the other
// gets -1, and so it is not closed twice.
int RotorLink::detachSerial() { return m_fd.exchange(-1); }

void RotorLink::setSocketWriter(std::function<void(const QByteArray &)> writer)
{
    NamedLockGuard guard(socketReportLock, "setSocketWriter", socketLockDeadline);
    if (guard)
        m_socketWriter = std::move(writer);
}

bool RotorLink::appendSocketBlock(const QByteArray &block)
{
    // Empty blocks are left out, since the readers take an empty block to mean that nothing has
    // come in. The delivery is tried even then, which gives blocks held back earlier another
    // chance, and in their order of arrival.
    if (!block.isEmpty())
        m_waitingBlocks.append(block);
    return deliverWaiting();
}

bool RotorLink::appendRotctlReports(const QList<HamlibReport> &reports)
{
    m_waitingReports.append(reports);
    return deliverWaiting();
}

bool RotorLink::deliverWaiting()
{
    if (m_waitingBlocks.isEmpty() && m_waitingReports.isEmpty())
        return true;
    // The main thread never waits here: while a reader holds the queue the
    // data stays with us until the next read (or the retry the caller posts).
    if (!socketReportLock.tryLock())
        return false;
    socket_reports.append(std::move(m_waitingBlocks));
    rotctl_reports.append(std::move(m_waitingReports));
    socketReportLock.unlock();
    // Clearing after the move puts both lists into a known empty state. It needs no lock, as the
    // waiting lists belong to the main thread.
    m_waitingBlocks.clear();
    m_waitingReports.clear();
    return true;
}

bool RotorLink::takeRotctlReports(QList<HamlibReport> &reports)
{
    NamedLockGuard guard(socketReportLock, "parseRotctlReports", socketLockDeadline);
    if (!guard)
        return false;
    // Takes the whole list and leaves an empty one behind, so a report is handed out once. When
    // the lock is not obtained, the caller's list is left as it was.
    reports = std::exchange(rotctl_reports, {});
    return true;
}

void RotorLink::clearSocketBlocks()
{
    // The waiting lists go too, or the next deliverWaiting() would bring old data back into the
    // emptied queues. They have no lock, so this has to run on the main thread.
    m_waitingBlocks.clear();
    m_waitingReports.clear();
    NamedLockGuard guard(socketReportLock, "clearSocketBlocks", socketLockDeadline);
    if (guard) {
        socket_reports.clear();
        rotctl_reports.clear();
    }
}

bool RotorLink::rotorPortOpen() const
{
    const int type = m_portType.load();
    // Socket types go by the flag set from outside; otherwise the descriptor has to be present and
    // still open.
    if (type == rotctldPort || type == tcpPort)
        return m_socketConnected.load();
    const int fd = m_fd.load();
    return fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
}

void RotorLink::sendRotorSerialCommand(const PString &command)
{
    // RotorDrivers answers with an empty string where a driver lacks a command, so callers can
    // pass its result on without asking first.
    if (command.isEmpty())
        return;
    if (!rotorPortOpen()) {
        debugLog(QStringLiteral("sendRotorSerialCommand:Rotor Serial Port port closed"));
        return;
    }
    const double delay = m_smsdelay.load();
    if (m_portType.load() == tcpPort) {
        // The writer is copied under the lock and called after its release. Called inside, it
        // would keep readers from the queue for as long as it runs, and could not itself use
        // anything that needs this lock.
        std::function<void(const QByteArray &)> writer;
        {
            NamedLockGuard guard(socketReportLock, "sendRotorSerialCommand", socketLockDeadline);
            if (guard)
                writer = m_socketWriter;
        }
        if (writer)
            writer(command.bytes());
    } else {
        writeSerialCommand(command, delay);
    }
    if (m_debug.load())
        debugLog(QStringLiteral("sendRotorSerialCommand delay[%1]ms [%2]->%3\n")
                     .arg(delay, 0, 'f', 1)
                     .arg(command.count(), 2, 10, QLatin1Char('0'))
                     .arg(QString::fromLatin1(ByteStrings::logForm(command))));
}

void RotorLink::writeSerialCommand(const PString &command, double delay)
{
    std::lock_guard lock(m_serialWriteLock);
    // Read only once the lock is held. If the port was detached during the wait this is -1, and
    // the first write fails and ends the command.
    const int fd = m_fd.load();
    for (int i = 0; i < command.count(); ++i) {
        // The rest of a command the port refused would reach the rotator as
        // the start of the next one.
        if (!writeByte(fd, command.at(i)))
            return;
        m_serialBytesWritten.fetch_add(1);
        if (delay > 0.0)
            m_timing.pause(delay / 1000.0);
    }
    // The delay is in milliseconds and the pause in seconds. Five bytes at a delay of 10 take 5 *
    // 10 ms plus this closing 20 ms, about 70 ms, all under the lock, so the next command also
    // keeps its distance.
    if (delay > 0.0)
        m_timing.pause(2.0 * delay / 1000.0);
}

QByteArray RotorLink::takeSerial(int max)
{
    if (m_readChannel.bufferedCount() == 0)
        return {};
    QByteArray bytes = m_readChannel.take(max);
    m_serialBytesTaken.fetch_add(bytes.size());
    return bytes;
}

QByteArray RotorLink::takeSocketBlock(int max, const char *method)
{
    NamedLockGuard guard(socketReportLock, method, socketLockDeadline);
    if (!guard) {
        debugLog(QStringLiteral("%1:failed to lock").arg(QLatin1String(method)));
        return {};
    }
    if (socket_reports.isEmpty())
        return {};
    // Bytes past what the reader asked for stay at the head of the queue: a
    // rotator may answer two requests in one packet.
    QByteArray block = socket_reports.takeFirst();
    // With a 26-byte block and a max of 13, the first 13 bytes are returned and the other 13 are
    // what the next call gets.
    if (block.size() > max) {
        socket_reports.prepend(block.mid(max));
        block.truncate(max);
    }
    return block;
}

bool RotorLink::poll(unsigned ticks, const std::function<bool()> &pass)
{
    // Zero ticks means one look at what is already there, which readUnsolicited() relies on.
    // Otherwise the pass is repeated until it answers true or the time is up: 30 ticks are half a
    // second.
    if (ticks == 0)
        return pass();
    return m_timing.waitUntil(pass, double(ticks) * tickSeconds);
}

int RotorLink::readRotorResponse(PString &reply, int wanted, unsigned ticks)
{
    reply.clear();
    wanted = std::min(wanted, PString::capacity);
    const int type = m_portType.load();
    if (wanted < 1 || (type != serialPort && type != tcpPort))
        return 0;
    poll(ticks, [&] {
        // Serial bytes add up over the passes, so only the missing ones are asked for. A socket
        // block replaces the reply instead, so a TCP reply is complete only when one block holds
        // all the wanted bytes.
        const int missing = wanted - reply.count();
        if (type == serialPort) {
            const QByteArray bytes = takeSerial(missing);
            reply.append(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
        } else {
            const QByteArray block = takeSocketBlock(wanted, "readRotorResponse");
            if (!block.isEmpty()) {
                reply.clear();
                reply.append(reinterpret_cast<const std::uint8_t *>(block.constData()), int(block.size()));
            }
        }
        return reply.count() >= wanted;
    });
    logReply(wanted, reply);
    // After a timeout this is the count of a partial reply, so the caller has to compare it with
    // what it wanted.
    return reply.count();
}

int RotorLink::readRotorResponseToTerminator(char terminator, PString &reply, unsigned ticks)
{
    reply.clear();
    if (ticks == 0) {
        debugLog(QStringLiteral("readRotorResponseToTerminator:Requires a timeout value."));
        return 0;
    }
    const int type = m_portType.load();
    if (type != serialPort && type != tcpPort)
        return 0;
    QElapsedTimer elapsed;
    elapsed.start();
    bool found = false;
    bool full = false;
    poll(ticks, [&] {
        if (type == serialPort) {
            // One byte at a time, so whatever follows the terminator stays buffered for the next
            // read. A socket block is taken whole, and its reply may run on past the terminator.
            const QByteArray byte = takeSerial(1);
            if (byte.isEmpty())
                return false;
            reply.append(reinterpret_cast<const std::uint8_t *>(byte.constData()), 1);
            found = byte.at(0) == terminator;
        } else {
            const QByteArray block = takeSocketBlock(PString::capacity, "readRotorResponseToTerminator");
            if (block.isEmpty())
                return false;
            reply.clear();
            reply.append(reinterpret_cast<const std::uint8_t *>(block.constData()), int(block.size()));
            found = block.contains(terminator);
            if (!found && m_debug.load())
                debugLog(QStringLiteral("readRotorResponseToTerminator:[%1] not found").arg(QChar::fromLatin1(terminator)));
        }
        // A full reply without its terminator is noise: stop rather than
        // read on and lose the start of it.
        full = !found && reply.count() >= PString::capacity;
        return found || full;
    });
    if (m_debug.load() && !reply.isEmpty())
        debugLog(QStringLiteral("rotor [00:%1]<-%2 [%3 ms]\n")
                     .arg(reply.count(), 2, 10, QLatin1Char('0'))
                     .arg(QString::fromLatin1(ByteStrings::logForm(reply)))
                     .arg(double(elapsed.nsecsElapsed()) / 1e6, 0, 'f', 1));
    // A reply without its terminator counts as 0 although its bytes are still in the reply, so
    // callers have to go by the count.
    return found ? reply.count() : 0;
}

void RotorLink::readUnsolicited()
{
    const int type = m_portType.load();
    if (type != serialPort && type != tcpPort)
        return;
    PString mBuffer;
    int thrown = 0;
    // Each round makes a single pass without waiting, and the first empty one ends the loop.
    while (readRotorResponse(mBuffer, PString::capacity, 0) > 0) {
        thrown += mBuffer.count();
        m_timing.pause(0.0001);
    }
    if (m_debug.load() && thrown > 0)
        debugLog(QStringLiteral("RotorController:readUnsolicited throwing away %1 bytes").arg(thrown));
}

void RotorLink::logReply(int wanted, const PString &reply) const
{
    if (!m_debug.load() || reply.isEmpty())
        return;
    // Shows wanted and received counts side by side: 5 bytes of an expected 13 appear as [13:05].
    debugLog(QStringLiteral("rotor [%1:%2]<-%3\n")
                 .arg(wanted, 2, 10, QLatin1Char('0'))
                 .arg(reply.count(), 2, 10, QLatin1Char('0'))
                 .arg(QString::fromLatin1(ByteStrings::logForm(reply))));
}
