/*
 * Drives a keyer over a descriptor that the host lends out under its keying lock. initWKUSB() runs
 * the handshake with direct reads and then hands reading over to the channel, whose thread feeds
 * processDelivery(). A batch sets wkusb_busy and records its text in m_unkeyed; echoes shorten
 * that text and the idle status ends the batch. Speed changes go through the host's send queue,
 * because the read thread must not wait for the keying lock. Several threads touch this state, so
 * the flag and the speed are atomics and m_unkeyed has its own mutex.
 */
#include "rig/keyer/WinKeyer.h"

#include "platform/DebugLog.h"
#include "rig/keyer/WinKeyerHost.h"
#include "rig/keyer/WinKeyerProtocol.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono;

namespace {

QString yesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// A write that has not gone out in this time has met a keyer that stopped
// taking bytes.
constexpr int writeStallMs = 2000;
// Reads of the handshake wait in slices so the keying lock is never held
// for long.
constexpr milliseconds readSlice{25};

} // namespace

WinKeyer::WinKeyer(WinKeyerHost &host) : WinKeyer(host, Timing{}) {}

WinKeyer::WinKeyer(WinKeyerHost &host, Timing timing) : m_host(host), m_timing(timing) {}

WinKeyer::~WinKeyer()
{
    // The channel's callbacks capture this, so the channel stops before any member goes. Taking
    // the liveness mutex then waits out a speed job that is already running. One that runs later
    // finds alive false and returns before it touches the keyer; its own shared_ptr keeps the
    // mutex valid until then.
    m_channel.stop();
    std::lock_guard lock(m_liveness->mutex);
    m_liveness->alive = false;
}

bool WinKeyer::writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    // A partial write moves done forward and the loop sends the rest. EINTR retries at once; a
    // full descriptor (EAGAIN) waits in poll() for room. The stall limit applies to each wait, not
    // to the whole call, so a slow keyer that keeps taking bytes is not cut off. A false does not
    // tell how many bytes went out before it.
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote > 0) {
            done += wrote;
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno != EAGAIN)
            return false;
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, writeStallMs) <= 0 || (writable.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

bool WinKeyer::writeToKeyer(const QByteArray &bytes)
{
    bool written = false;
    // When the port is not usable the lambda does not run and written stays false, so callers see
    // that case and a failed write alike.
    m_host.withKeyerPort([&](int fd) { written = writeAll(fd, bytes); });
    return written;
}

// One byte, or -1 when none came within the wait (or the port went away).
int WinKeyer::readByte(milliseconds wait)
{
    const auto deadline = steady_clock::now() + wait;
    for (;;) {
        int byte = -1;
        bool gone = false;
        // The lock is taken afresh for each slice, so a 2000 ms wait gives other users of the port
        // a chance about every 25 ms. A wait of 0 still polls once without blocking, which the
        // echo loop in initWKUSB() relies on.
        const milliseconds slice =
            std::clamp(duration_cast<milliseconds>(deadline - steady_clock::now()), milliseconds(0), readSlice);
        const bool usable = m_host.withKeyerPort([&](int fd) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, int(slice.count())) <= 0)
                return;
            // Unsigned, so a received 0xFF becomes 255 and cannot be mistaken for the -1 that
            // means no byte.
            unsigned char got = 0;
            if (::read(fd, &got, 1) == 1)
                byte = got;
            else if (errno != EAGAIN && errno != EINTR)
                gone = true;
        });
        if (byte >= 0)
            return byte;
        if (!usable || gone || steady_clock::now() >= deadline)
            return -1;
    }
}

bool WinKeyer::initWKUSB(int savedWordsPerMinute)
{
    m_speed.store(savedWordsPerMinute);
    debugLog(QString::asprintf("initWKUSB:saved speed:[%d] wpm", savedWordsPerMinute));
    // The handshake reads its answers itself. A channel left running from an earlier start would
    // compete for the same descriptor and could take the echo or version byte.
    stopWKUSBChannel();
    wkusb_busy.store(false);
    if (!writeToKeyer(WinKeyerProtocol::resync()))
        return false;
    std::this_thread::sleep_for(m_timing.resyncPause);
    if (!writeToKeyer(WinKeyerProtocol::echoTest()))
        return false;

    // The echo: one byte at a time with a pause between empty reads.
    int echo = -1;
    const auto echoDeadline = steady_clock::now() + m_timing.echoWait;
    // The first byte to arrive ends the loop, whatever it is; a byte other than the echo test byte
    // then fails the handshake just as silence does. With the default timing that is about 80
    // tries, 25 ms apart.
    for (;;) {
        echo = readByte(milliseconds(0));
        if (echo >= 0 || steady_clock::now() >= echoDeadline)
            break;
        std::this_thread::sleep_for(m_timing.emptyReadPause);
    }
    if (echo >= 0)
        debugLog(QString::asprintf("initWKUSB:numBytes:echo test[%d] [%x]", 1, echo));
    if (echo != WinKeyerProtocol::echoTestByte) {
        debugLog(QString::asprintf("initWKUSB:bad response:[%d] bytes received after 2 seconds in response to read "
                                   "after ADMIN_ECHO sent",
                                   echo >= 0 ? 1 : 0));
        return false;
    }

    if (!writeToKeyer(WinKeyerProtocol::hostOpen()))
        return false;
    const int version = readByte(m_timing.versionWait);
    debugLog(QString::asprintf("initWKUSB:numBytes:[%d] Version:[%d]", version >= 0 ? 1 : 0, std::max(version, 0)));
    // Only a missing byte fails here: a version of 0 is accepted, and the version is logged but
    // not otherwise checked.
    if (version < 0)
        return false;
    if (!writeToKeyer(WinKeyerProtocol::setMode()) || !writeToKeyer(WinKeyerProtocol::speedPotSetup()))
        return false;
    debugLog(QString::asprintf("initWKUSB:speed pot limits set:min wpm:[%d] max wpm:[%d]",
                               WinKeyerProtocol::speedPotMinimum,
                               WinKeyerProtocol::speedPotMinimum + WinKeyerProtocol::speedPotRange));
    std::this_thread::sleep_for(m_timing.setupPause);
    // Reading changes hands here: the handshake's last readByte() is done, so the channel can take
    // over the descriptor.
    startWKUSBChannel();
    setWKUSBSpeedQueued(savedWordsPerMinute);
    return true;
}

void WinKeyer::startWKUSBChannel()
{
    // Started under the keying lock: the port cannot close between the
    // check and the start, and its closer stops the channel before closing.
    int descriptor = -1;
    bool started = false;
    const bool usable = m_host.withKeyerPort([&](int fd) {
        descriptor = fd;
        started = m_channel.start(
            fd, [this](const QByteArray &bytes) { processDelivery(bytes); },
            [this](const QString &error) { channelEnded(error); });
    });
    if (!usable) {
        debugLog(QStringLiteral("startWKUSBReadChannel ptt_fd is closed"));
        return;
    }
    if (!started) {
        debugLog(QStringLiteral("startWKUSBReadChannel no wkusbChannel"));
        return;
    }
    debugLog(QStringLiteral("startWKUSBChannel: WKUSB started on fd %1.").arg(descriptor));
}

void WinKeyer::stopWKUSBChannel()
{
    // Lets initWKUSB() and closeWKUSB() call this without knowing whether a channel was ever
    // started.
    if (!m_channel.running())
        return;
    m_channel.stop();
    debugLog(QStringLiteral("stopReadChannel: WKUSB stopped."));
}

// Runs on the read channel's thread: it never takes the keying lock, so the
// port closer, holding it, can always stop the channel.
void WinKeyer::processDelivery(const QByteArray &bytes)
{
    const bool debug = m_host.debugMode();
    // Echoes of one delivery are gathered and shown together, but flushed before an idle or speed
    // byte is handled, so the text appears ahead of its consequences. For 'A', 'B', 0xC0 the host
    // gets showKeyed("AB") first and batchEnded() after it.
    QString keyed;
    const auto showKeyed = [&] {
        if (!keyed.isEmpty())
            m_host.showKeyed(keyed);
        keyed.clear();
    };
    for (char raw : bytes) {
        const auto byte = std::uint8_t(raw);
        const WinKeyerProtocol::Decoded decoded = WinKeyerProtocol::decode(byte);
        switch (decoded.kind) {
        case WinKeyerProtocol::Kind::Busy:
            wkusb_busy.store(true);
            break;
        case WinKeyerProtocol::Kind::Idle:
            showKeyed();
            {
                // The inner block releases the mutex before the host is called.
                std::lock_guard lock(m_unkeyedMutex);
                m_unkeyed.clear();
            }
            // The batch ends before the keyer counts as free, so the next
            // batch cannot start and then be ended by this one's end.
            m_host.batchEnded();
            wkusb_busy.store(false);
            break;
        case WinKeyerProtocol::Kind::OtherStatus:
            break;
        case WinKeyerProtocol::Kind::Speed:
            showKeyed();
            if (debug)
                debugLog(QString::asprintf("readWKUSBThread:Received from WKUSB:pot_value:[%d] speed:[%d] wpm",
                                           byte & 0x3F, decoded.value));
            // Stored before the host hears of it, so speed() already gives the new value inside
            // speedFromPot().
            m_speed.store(decoded.value);
            m_host.speedFromPot(decoded.value);
            setWKUSBSpeedQueued(decoded.value);
            break;
        case WinKeyerProtocol::Kind::Echo:
            if (debug)
                debugLog(QString::asprintf("readWKUSBThread:Received from WKUSB:sent:hex:[%x] char:[%c]", byte,
                                           char(byte)));
            keyed += QChar(char16_t(byte));
            noteEchoed(char(byte));
            break;
        case WinKeyerProtocol::Kind::Unexpected:
            debugLog(QString::asprintf("readWKUSBThread:Received from WKUSB:unexpected byte:[%x], ignored", byte));
            break;
        }
        // Logged after the switch so that the line shows wkusb_busy as this byte left it.
        const bool status = decoded.kind == WinKeyerProtocol::Kind::Busy || decoded.kind == WinKeyerProtocol::Kind::Idle
                            || decoded.kind == WinKeyerProtocol::Kind::OtherStatus;
        if (status && debug)
            debugLog(QString::asprintf("readWKUSBThread:Received from WKUSB:status:[%x] wkusb_busy:[%s]",
                                       decoded.value, qPrintable(yesNo(wkusb_busy.load()))));
    }
    showKeyed();
}

// The keyer went away (unplugged, its port hung up): whatever it was keying
// is over, and the operator is told what it had not keyed yet.
void WinKeyer::channelEnded(const QString &error)
{
    if (error.isEmpty())
        debugLog(QStringLiteral("processWKUSBChannel:done"));
    else
        debugLog(QStringLiteral("processWKUSBChannel error:[%1]").arg(error));
    QByteArray unkeyed;
    {
        std::lock_guard lock(m_unkeyedMutex);
        // The swap takes the text and empties the member in one locked step, so the message is
        // built and shown without holding the mutex.
        unkeyed.swap(m_unkeyed);
    }
    const bool wasBusy = wkusb_busy.exchange(false);
    QString message = QStringLiteral("\nWinKeyer connection lost: keying stopped.");
    if (!unkeyed.isEmpty())
        message += QStringLiteral(" Not keyed: %1").arg(QString::fromLatin1(unkeyed));
    debugLog(QStringLiteral("WinKeyer:%1").arg(message.trimmed()));
    m_host.showProblem(message + QLatin1Char('\n'));
    // Losing an idle keyer shows the message but ends no batch, since none was being keyed.
    if (wasBusy || !unkeyed.isEmpty())
        m_host.batchEnded();
}

void WinKeyer::noteSent(const QByteArray &bytes)
{
    std::lock_guard lock(m_unkeyedMutex);
    for (char byte : bytes) {
        // Only bytes the keyer can echo as characters are kept. The prosign merge byte 0x1B
        // decodes as Unexpected, so for "[AR]" just "AR" is recorded; were it stored, it would
        // stay at the head and block every later match in noteEchoed().
        if (WinKeyerProtocol::decode(std::uint8_t(byte)).kind == WinKeyerProtocol::Kind::Echo)
            m_unkeyed.append(byte);
    }
}

void WinKeyer::noteEchoed(char character)
{
    std::lock_guard lock(m_unkeyedMutex);
    // Paddle keying echoes too: only the head of what we sent is taken off.
    if (!m_unkeyed.isEmpty() && m_unkeyed.front() == character)
        m_unkeyed.remove(0, 1);
}

bool WinKeyer::sendK1EL(const QString &text, int fd)
{
    const WinKeyerProtocol::EncodedText encoded = WinKeyerProtocol::encodeText(text);
    if (encoded.error == WinKeyerProtocol::TextError::Empty)
        return false;
    if (encoded.error == WinKeyerProtocol::TextError::TooLong) {
        debugLog(QString::asprintf("sendK1EL buffer overrun [%lu] chars:[%s]", (unsigned long)text.size(),
                                   qPrintable(text)));
        return false;
    }
    const QString hex = WinKeyerProtocol::hexDump(encoded.bytes);
    // Encoding comes first, so empty or overlong text is refused before the descriptor matters.
    // Any descriptor below 1 counts as not open, including 0.
    if (fd < 1) {
        debugLog(QString::asprintf("sendK1EL PTT port:[%d] is not open, Cannot send [%lu] chars:[%s] %sHex", fd,
                                   (unsigned long)encoded.bytes.size(), encoded.bytes.constData(), qPrintable(hex)));
        return false;
    }
    debugLog(QString::asprintf("sendK1EL port:[%d] %lu chars:[%s] %sHex", fd, (unsigned long)encoded.bytes.size(),
                               encoded.bytes.constData(), qPrintable(hex)));
    if (writeAll(fd, encoded.bytes))
        return true;
    debugLog(QStringLiteral("sendK1EL port:[%1] write failed").arg(fd));
    return false;
}

bool WinKeyer::sendWKUSBCW(const QString &text)
{
    // Busy before the write: the keyer's idle status may arrive before the
    // write call returns, and must not be overtaken by a late "busy".
    wkusb_busy.store(true);
    // Recorded before the write for the same reason: an echo may come back first and must find its
    // character here. Text that cannot be encoded yields no bytes, so nothing is recorded.
    noteSent(WinKeyerProtocol::encodeText(text).bytes);
    bool sent = false;
    // The call with -1 writes nothing; it logs the text that could not be sent.
    if (!m_host.withKeyerPort([&](int fd) { sent = sendK1EL(text, fd); }))
        sent = sendK1EL(text, -1);
    if (!sent) {
        std::lock_guard lock(m_unkeyedMutex);
        m_unkeyed.clear();
        wkusb_busy.store(false);
    }
    return sent;
}

void WinKeyer::setWKUSBSpeedQueued(int wordsPerMinute)
{
    // Updated at once, ahead of the queued write, so speed() and a following clearBuffer() use the
    // newest value even if the port turns out to be unusable.
    m_speed.store(wordsPerMinute);
    // The port is checked on the send queue, in order with the batches: the
    // caller may be the read channel, which never takes the keying lock.
    m_host.runOnSendQueue([this, liveness = m_liveness, wordsPerMinute] {
        // Held until the job ends, not just for the check, because the destructor waits on this
        // same mutex.
        std::lock_guard lock(liveness->mutex);
        if (!liveness->alive)
            return;
        bool written = false;
        const bool usable = m_host.withKeyerPort([&](int fd) {
            if (m_host.debugMode())
                debugLog(QString::asprintf("setWKUSBSpeed:wpm:%d", wordsPerMinute));
            written = writeAll(fd, WinKeyerProtocol::bufferedSpeed(wordsPerMinute));
        });
        if (!usable)
            debugLog(QString::asprintf("setWKUSBSpeed:wpm:%d WKUSB Not Open.", wordsPerMinute));
        else if (!written)
            debugLog(QString::asprintf("setWKUSBSpeed:wpm:%d write failed", wordsPerMinute));
    });
}

void WinKeyer::clearBuffer()
{
    // If the clear command cannot be written, the busy flag and the unkeyed text stay as they
    // were.
    if (!writeToKeyer(WinKeyerProtocol::clearBuffer())) {
        debugLog(QStringLiteral("cancelCW:WKUSB Not Open"));
        return;
    }
    // A buffered speed change still waiting in the keyer is lost with the buffer, so the last
    // known speed is sent again.
    setWKUSBSpeedQueued(m_speed.load());
    {
        std::lock_guard lock(m_unkeyedMutex);
        m_unkeyed.clear();
    }
    wkusb_busy.store(false);
}

void WinKeyer::closeWKUSB()
{
    debugLog(QStringLiteral("closeWKUSB"));
    // The channel goes first, so no delivery can set the busy flag again after it is cleared
    // below. The result of the close command is ignored: the flag drops even when the port is
    // gone.
    stopWKUSBChannel();
    writeToKeyer(WinKeyerProtocol::hostClose());
    wkusb_busy.store(false);
}
