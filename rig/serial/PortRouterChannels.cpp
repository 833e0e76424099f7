#include "rig/serial/PortRouter.h"

#include "platform/DebugLog.h"
#include "rig/keyer/WinKeyerProtocol.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

// The device's read channels: the PTT, CW and control channels until the
// device's ready byte, and the WinKeyer's status, speed-pot and echo bytes.

// ---- Read channels ----

void PortRouter::startRouterReadChannels()
{
    stopRouterReadChannels();
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int wakeFd = m_wakeFd;
    m_readThread = std::thread([this, wakeFd] { readChannels(wakeFd); });
    debugLog(QStringLiteral("startRouterReadChannels: started"));
}

void PortRouter::stopRouterReadChannels()
{
    if (!m_readThread.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t wrote = ::write(m_wakeFd, &one, sizeof one);
    m_readThread.join();
    ::close(m_wakeFd);
    m_wakeFd = -1;
    debugLog(QStringLiteral("stopRouterReadChannels: Stopped"));
}

// Each channel's names in the log: its own read handler's and the names
// of its descriptor and ready-wait line.
struct PortRouter::ReadChannel
{
    const char *name;
    int fd;
    const char *handler;    // "processRouterPTTChannel" ...
    const char *descriptor; // "pttRead" ...
    const char *waitingLine;
};

namespace {

QString routerErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString routerHexBytes(const std::uint8_t *bytes, int length)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), length).toHex(' '));
}

} // namespace

void PortRouter::readChannels(int wakeFd)
{
    const ReadChannel all[] = {
        {"WinKey", winkeyRead, "processWinkeyReadChannel", "winkeyRead", nullptr},
        {"PTT", pttRead, "processRouterPTTChannel", "pttRead",
         "processSerialReadPTT waiting for ready data: length:[%1 - %2]"},
        {"CW", cwRead, "processRouterCWChannel", "cwRead", "processSerialReadCW waiting for ready data:[%1 - %2]"},
        {"Control", controlRead, "processControlReadChannel", "controlRead",
         "processSerialReadControl waiting for ready data:[%1 - %2]"},
    };
    std::vector<ReadChannel> channels;
    for (const ReadChannel &channel : all) {
        if (channel.fd >= 0)
            channels.push_back(channel);
        else
            debugLog(QStringLiteral("startRouterChannels %1 is closed").arg(QLatin1String(channel.name)));
    }
    std::vector<pollfd> polls;
    polls.push_back({wakeFd, POLLIN, 0});
    for (const ReadChannel &channel : channels)
        polls.push_back({channel.fd, POLLIN, 0});
    while (true) {
        if (::poll(polls.data(), nfds_t(polls.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            debugLog(QStringLiteral("startRouterReadChannels: poll failed: %1").arg(routerErrorText(errno)));
            return;
        }
        if (polls[0].revents)
            return;
        for (std::size_t i = 1; i < polls.size(); ++i) {
            // A channel that ended is left out of the poll (a negative
            // descriptor is skipped); it would otherwise report its end on
            // every pass and spin.
            if (polls[i].fd >= 0 && polls[i].revents && !readChannel(channels[i - 1]))
                polls[i].fd = -1;
        }
    }
}

// One read per wake-up: what a delivery leaves in the pipe wakes the poll
// again, so every byte is decoded however much arrives at once.
bool PortRouter::readChannel(const ReadChannel &channel)
{
    std::uint8_t buffer[1024];
    const ssize_t count = ::read(channel.fd, buffer, sizeof buffer);
    if (count > 0) {
        if (std::strcmp(channel.name, "WinKey") == 0)
            deliverWinkey(buffer, int(count));
        else
            deliverKeying(channel, buffer, int(count));
        return true;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (count < 0) {
        const int error = errno;
        debugLog(QStringLiteral("%1 error:[%2]").arg(QLatin1String(channel.handler), routerErrorText(error)));
        debugLog(QStringLiteral("startRouterReadChannels got an error from %1: %2 (%3)")
                     .arg(QLatin1String(channel.descriptor))
                     .arg(error)
                     .arg(routerErrorText(error)));
        return false;
    }
    debugLog(QStringLiteral("%1:done").arg(QLatin1String(channel.handler)));
    return false;
}

void PortRouter::deliverKeying(const ReadChannel &channel, const std::uint8_t *bytes, int length)
{
    if (m_microHamReady.load())
        return;
    debugLog(QString::fromLatin1(channel.waitingLine).arg(length).arg(routerHexBytes(bytes, length)));
    for (int i = 0; i < length; ++i) {
        // Whichever channel sees the byte first makes the device ready.
        if (bytes[i] == readyByte && !m_microHamReady.exchange(true)) {
            microHamIsReady(channel.name);
            return;
        }
    }
}

// The WinKeyer is set up off the read thread, 0.1 s after the device
// answered, so the channels keep being read meanwhile.
void PortRouter::microHamIsReady(const char *channel)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_openStarted).count();
    debugLog(QStringLiteral("microHamIsReady: %1 device is ready in %2 seconds")
                 .arg(QLatin1String(channel))
                 .arg(seconds, 0, 'f', 2));
    const unsigned opening = m_openings.load();
    std::weak_ptr<Liveness> liveness = m_liveness;
    doAfter(0.1, [this, liveness, opening] {
        const std::shared_ptr<Liveness> alive = liveness.lock();
        if (!alive)
            return;
        std::lock_guard lock(alive->mutex);
        if (alive->alive && m_openings.load() == opening)
            requestSpeedPot();
    });
}

void PortRouter::deliverWinkey(const std::uint8_t *bytes, int length)
{
    for (int i = 0; i < length; ++i) {
        const WinKeyerProtocol::Decoded decoded = WinKeyerProtocol::decode(bytes[i]);
        switch (decoded.kind) {
        case WinKeyerProtocol::Kind::Idle:
            // Idle while a CW batch is under way (polling paused): the batch
            // has been keyed.
            if (m_hooks.pollingDisabled && m_hooks.pollingDisabled() && m_hooks.cwSendingEnded)
                m_hooks.cwSendingEnded();
            break;
        case WinKeyerProtocol::Kind::Busy:
        case WinKeyerProtocol::Kind::OtherStatus:
            break;
        case WinKeyerProtocol::Kind::Speed:
            if (m_debug.load())
                debugLog(QStringLiteral("WINKEYPORT:speed:[%1]").arg(decoded.value, 0, 16));
            if (m_hooks.speedChanged)
                m_hooks.speedChanged(decoded.value);
            break;
        case WinKeyerProtocol::Kind::Echo:
            if (m_hooks.echoedCharacter)
                m_hooks.echoedCharacter(char(decoded.value));
            break;
        case WinKeyerProtocol::Kind::Unexpected:
            // Line noise stays out of the operator's status view.
            debugLog(QStringLiteral("processWinkeyReadChannel: byte %1 is neither a status, a speed nor a "
                                    "printable character; ignored")
                         .arg(decoded.value, 2, 16, QLatin1Char('0')));
            break;
        }
    }
}
