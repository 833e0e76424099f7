/*
 * Talks to the router over named FIFOs: a request byte goes out on one pair, a base path comes
 * back, and the pair it names is opened. The router's pair yields the device's pair, which in turn
 * yields the PTT, CW, WinKey, control and radio pairs. Opening then writes the radio port's
 * configuration to the control channel and starts the read thread last; closing stops that thread
 * before any descriptor goes. Keying, WinKey and control writes share one mutex with closeAll, so
 * a channel cannot be closed in the middle of such a write.
 */
#include "rig/serial/PortRouter.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rig/core/RadioModelTable.h"
#include "rig/keyer/WinKeyerProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The clock of the interface's radio port, divided by the baud.
constexpr int portClockHz = 11059200;
// Time the channels stay open after the release byte, before closeRouterPorts closes them.
constexpr double releaseSettleSeconds = 0.25;
// Waited between opening the device's own pair and asking on it for the first channel.
constexpr double channelRequestPause = 0.1;
// Waited between writing the configuration and starting the read thread.
constexpr double configurationSettleSeconds = 0.5;

// A broken pipe must come back as EPIPE from the write, not end the program.
void ignoreBrokenPipeSignals()
{
    // Signal handling belongs to the whole process, so this reaches beyond the router's own pipes.
    // The local static makes the call once, however many routers are built.
    static const bool ignored = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    Q_UNUSED(ignored);
}

} // namespace

PortRouter::PortRouter(QString folder, Hooks hooks) : m_folder(std::move(folder)), m_hooks(std::move(hooks))
{
    ignoreBrokenPipeSignals();
}

PortRouter::~PortRouter()
{
    {
        // A queued set-up still running finishes before the channels go.
        std::lock_guard lock(m_liveness->mutex);
        // A job that starts later finds this false, or finds the weak pointer expired, and leaves
        // the destroyed router alone.
        m_liveness->alive = false;
    }
    // Must run after the liveness lock is released: closing joins the read thread, and that thread
    // takes the same lock itself when the after hook runs its job at once.
    closeRouterPorts();
}

void PortRouter::addHooks(const Hooks &hooks)
{
    auto keep = [](auto &mine, const auto &given) {
        if (given)
            mine = given;
    };
    keep(m_hooks.speedChanged, hooks.speedChanged);
    keep(m_hooks.cwSendingEnded, hooks.cwSendingEnded);
    keep(m_hooks.pollingDisabled, hooks.pollingDisabled);
    keep(m_hooks.echoedCharacter, hooks.echoedCharacter);
    keep(m_hooks.pipeBroken, hooks.pipeBroken);
    keep(m_hooks.pause, hooks.pause);
    keep(m_hooks.after, hooks.after);
}

void PortRouter::setFolder(const QString &folder)
{
    std::lock_guard lock(m_folderMutex);
    m_folder = folder;
}

QString PortRouter::folder() const
{
    // The caller gets a copy, so paths are built from it without holding the lock.
    std::lock_guard lock(m_folderMutex);
    return m_folder;
}

void PortRouter::doPause(double seconds) const
{
    if (seconds <= 0)
        return;
    if (m_hooks.pause)
        m_hooks.pause(seconds);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void PortRouter::doAfter(double seconds, std::function<void()> job) const
{
    if (m_hooks.after) {
        m_hooks.after(seconds, std::move(job));
        return;
    }
    DispatchQueue::global(DispatchQueue::Priority::Background)
        ->after(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)),
                std::move(job));
}

// ---- The protocol's pure parts ----

std::uint8_t PortRouter::requestCodeForDevice(const QString &portName)
{
    if (portName == QLatin1String("microKEYER"))
        return MicroKeyer;
    if (portName == QLatin1String("CWKeyer"))
        return CWKeyer;
    if (portName == QLatin1String("digiKEYER"))
        return DigiKeyer;
    // Zero stands for an unknown name; openRouterPorts then sends no request and fails. The match
    // is exact, including case.
    return 0;
}

QString PortRouter::deviceNameForCode(std::uint8_t code)
{
    switch (code) {
    case MicroKeyer:
        return QStringLiteral("microKEYER");
    case CWKeyer:
        return QStringLiteral("CWKeyer");
    case DigiKeyer:
        return QStringLiteral("digiKEYER");
    default:
        return QString();
    }
}

std::uint8_t PortRouter::microHamRadioCode(int radioType)
{
    // Keys must equal the titles in RadioModelTable letter for letter; a title that differs falls
    // back to the unknown code.
    static const QHash<QString, std::uint8_t> codes{
        {"Kenwood TS-440S", 0x15}, {"Kenwood TS-450", 0x16}, {"Kenwood TS-480", 0x47}, {"Kenwood TS-570", 0x1A},
        {"Kenwood TS-590S", 0x1A}, {"Kenwood TS-690", 0x17}, {"Kenwood TS-790", 0x4F}, {"Kenwood TS-850", 0x18},
        {"Kenwood TS-870", 0x1B}, {"Kenwood TS-890S", 0x19}, {"Kenwood TS-940S", 0x51}, {"Kenwood TS-950S", 0x19},
        {"Kenwood TS-990S", 0x19}, {"Kenwood TS-2000", 0x1C},
        {"Icom IC-910", 0x5C}, {"Icom IC-703", 0x28}, {"Icom IC-705", 0x28}, {"Icom IC-905", 0x28},
        {"Icom IC-706", 0x02}, {"Icom IC-706MkII", 0x03}, {"Icom IC-706MkIIG", 0x04}, {"Icom IC-718", 0x48},
        {"Icom IC-735", 0x08}, {"Icom IC-736", 0x26}, {"Icom IC-737", 0x26}, {"Icom IC-746", 0x0A},
        {"Icom IC-746Pro", 0x0A}, {"Icom IC-756", 0x0C}, {"Icom IC-756ProII", 0x0E}, {"Icom IC-756ProIII", 0x4A},
        {"Icom IC-765", 0x10}, {"Icom IC-775", 0x11}, {"Icom IC-775A", 0x11}, {"Icom IC-781", 0x13},
        {"Icom IC-781A", 0x13}, {"Icom IC-7000", 0x5A}, {"Icom IC-7100", 0x5A}, {"Icom IC-7200", 0x74},
        {"Icom IC-7300", 0x74}, {"Icom IC-7400", 0x49}, {"Icom IC-7410", 0x76}, {"Icom IC-7600", 0x76},
        {"Icom IC-7610", 0x76}, {"Icom IC-7700", 0x73}, {"Icom IC-7760", 0x76}, {"Icom IC-7800", 0x4B},
        {"Icom IC-7850", 0x4B}, {"Icom IC-7851", 0x4B}, {"Icom IC-9100", 0x4B}, {"Icom IC-9700", 0x4B},
        {"Yaesu FT-X1", 0x58}, {"Yaesu FT dx10", 0x58}, {"Yaesu FT dx101D", 0x58}, {"Yaesu FT dx101MP", 0x58},
        {"Yaesu FT dx1200", 0x58}, {"Yaesu FT dx3000", 0x58}, {"Yaesu FT dx5000", 0x58}, {"Yaesu FT dx9000", 0x58},
        {"Yaesu FT-991", 0x58}, {"Yaesu FT-891", 0x58}, {"Yaesu FT-710", 0x58}, {"Yaesu FT-2000", 0x60},
        {"Yaesu FT-1000MP", 0x21}, {"Yaesu FT-1000D", 0x20}, {"Yaesu FT-990", 0x3C}, {"Yaesu FT-950", 0x67},
        {"Yaesu FT-920", 0x3B}, {"Yaesu FT-900", 0x3A}, {"Yaesu FT-897", 0x2B}, {"Yaesu FT-890", 0x55},
        {"Yaesu FT-857", 0x3D}, {"Yaesu FT-847", 0x2A}, {"Yaesu FT-840", 0x43}, {"Yaesu FT-817", 0x29},
        {"Yaesu FT-818", 0x29}, {"Yaesu FT-757GXII", 0x45}, {"Yaesu FT-450", 0x64},
        {"JRC JST-245", 0x5B},
        {"Elecraft KIO2", 0x44}, {"Elecraft K3", 0x62}, {"Elecraft KX2", 0x62}, {"Elecraft KX3", 0x62},
        {"Elecraft K4", 0x62},
        {"Ten-Tec Jupiter", 0x41}, {"Ten-Tec Argonaut V", 0x42}, {"Ten-Tec Argonaut VI", 0x40},
        {"Ten-Tec Orion", 0x40}, {"Ten-Tec Eagle", 0x40}, {"Ten-Tec Omni VI", 0x38}, {"Ten-Tec Omni VIa", 0x38},
        {"Ten-Tec Omni VII", 0x63},
        {"DZKit Sienna", 0x1A}, {"XieGu G90", 0x5A}, {"XieGu X6100", 0x5A},
    };
    constexpr std::uint8_t unknown = 0xFE;
    // Types outside 2 to 146 are turned away before the title table is consulted.
    if (radioType < 2 || radioType > 146)
        return unknown;
    return codes.value(RadioModelTable::title(radioType), unknown);
}

QByteArray PortRouter::configurationMessage(int baud, int stopBitsIndex, bool mk2Decoding, std::uint8_t radioCode,
                                            std::uint8_t icomAddress)
{
    // At 9600 baud this gives 11059200 / 9600 = 1152, or 0x0480, sent low byte first as 80 04. A
    // baud of zero or less sends a divisor of 0 instead of dividing by it.
    const int divisor = baud > 0 ? portClockHz / baud : 0;
    QByteArray message;
    message.append(char(0x01));
    message.append(char(divisor & 0xFF));
    message.append(char((divisor >> 8) & 0xFF));
    message.append(char(stopBitsIndex == 2 ? 0x64 : 0x60));
    // These three bytes make the message eight bytes long instead of five. Without them, 9600 baud
    // and a stop bits index of 1 give 01 80 04 60 81.
    if (mk2Decoding) {
        message.append(char(radioCode));
        message.append(char(icomAddress));
        message.append(char(0x10));
    }
    message.append(char(0x81));
    return message;
}

// ---- FIFOs ----

int PortRouter::openFifo(const QString &path, int flags) const
{
    // With O_NONBLOCK, opening a write end that has no reader fails at once instead of waiting for
    // one, and later reads and writes on the descriptor do not block either. O_NOFOLLOW refuses a
    // link as the last part of the path, and O_CLOEXEC keeps programs started from here from
    // inheriting the pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The check is made on the open descriptor, not the path, so the object checked is the one
    // used even if the name is replaced meanwhile.
    if (!isOurFifo(fd)) {
        debugLog(QStringLiteral("PortRouter: %1 is not a FIFO of this user; not used").arg(path));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool PortRouter::isOurFifo(int fd) const
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode) && status.st_uid == ::getuid();
}

bool PortRouter::routerFifosExist() const
{
    const QString dir = folder();
    for (const char *name : {routerReadName, routerWriteName}) {
        struct stat status {};
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(name));
        // lstat looks at the name itself, so a link fails the test even when it points to a FIFO.
        // Nothing is opened here, so a true answer does not show that the router is running.
        if (::lstat(path.constData(), &status) != 0 || !S_ISFIFO(status.st_mode) || status.st_uid != ::getuid())
            return false;
    }
    return true;
}

bool PortRouter::openRouterFifos(Pair &router) const
{
    const QString dir = folder();
    router.read = openFifo(dir + QLatin1Char('/') + QLatin1String(routerReadName), O_RDONLY);
    // A write end opens only while the router reads: no router, no open.
    router.write = openFifo(dir + QLatin1Char('/') + QLatin1String(routerWriteName), O_WRONLY);
    // On false one end may still be open; the caller must pass the pair to closePair either way.
    return router.read >= 0 && router.write >= 0;
}

bool PortRouter::writeBytes(int fd, const QByteArray &bytes)
{
    if (fd < 0)
        return false;
    // The descriptors are non-blocking, so a full pipe fails here at once. A partial write also
    // counts as failure, and the rest is not retried.
    const ssize_t wrote = ::write(fd, bytes.constData(), size_t(bytes.size()));
    if (wrote < 0 && errno == EPIPE) {
        // This can run with m_winkeyMutex held by writeWinkey, writeControl or writeKeyingChannel.
        // The pipeBroken hook must therefore not call closeRouterPorts directly: closeAll would
        // wait for the same mutex on the same thread.
        pipeBroken();
        return false;
    }
    return wrote == bytes.size();
}

std::optional<PortRouter::Pair> PortRouter::obtainRouterPorts(std::uint8_t code, const Pair &requesting)
{
    if (!writeBytes(requesting.write, QByteArray(1, char(code))))
        return std::nullopt;
    pollfd readable{requesting.read, POLLIN, 0};
    // The timeout becomes milliseconds: the default 1.0 waits up to 1000. A timeout and a failed
    // or interrupted poll are treated alike, as no answer.
    if (::poll(&readable, 1, int(m_answerTimeoutSeconds * 1000)) <= 0) {
        debugLog(QStringLiteral("obtainRouterPorts: no answer to request %1").arg(code));
        return std::nullopt;
    }
    char answer[maximumAnswer + 2] = {};
    // Asks for one byte more than is allowed, so that 21 bytes show up as too long instead of
    // being cut to a valid-looking 20. The buffer holds 22 zeroed bytes.
    const ssize_t count = ::read(requesting.read, answer, maximumAnswer + 1);
    if (count <= 0)
        return std::nullopt;
    if (count > maximumAnswer) {
        debugLog(QStringLiteral("obtainRouterPorts: answer to request %1 is too long; refused").arg(code));
        return std::nullopt;
    }
    // The path ends at the first zero byte, or at the bytes read when there is none. An answer
    // that starts with a zero byte gives an empty base, which means no channel.
    const QString base = QString::fromLocal8Bit(answer, int(::strnlen(answer, size_t(count))));
    if (base.isEmpty()) {
        debugLog(QStringLiteral("obtainRouterPorts: the router has no channel for request %1").arg(code));
        return Pair{};
    }
    // Only channels in the router's own folder are opened.
    const QFileInfo info(base);
    // With the folder "/tmp", a base of "/tmp/ch1" passes, while "/tmp/sub/ch1" and the relative
    // "ch1" are refused. cleanPath makes a trailing slash on the folder harmless.
    if (!info.isAbsolute() || QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(folder())
        || base.contains(QLatin1String(".."))) {
        debugLog(QStringLiteral("obtainRouterPorts: channel %1 is outside the router's folder; refused").arg(base));
        return std::nullopt;
    }
    Pair pair;
    // A base of "/tmp/ch1" opens "/tmp/ch1Read" and "/tmp/ch1Write". Either may come back as -1,
    // so callers test both ends even when they get a pair.
    pair.read = openFifo(base + QStringLiteral("Read"), O_RDONLY);
    pair.write = openFifo(base + QStringLiteral("Write"), O_WRONLY);
    return pair;
}

void PortRouter::closePair(Pair &pair)
{
    if (pair.read >= 0)
        ::close(pair.read);
    if (pair.write >= 0)
        ::close(pair.write);
    // Resetting to -1 makes a second close harmless; the old number could by then belong to
    // another open file.
    pair = Pair{};
}

// ---- Listing and opening ----

QStringList PortRouter::scanRouterPorts()
{
    QStringList devices;
    Pair router;
    if (!openRouterFifos(router)) {
        closePair(router);
        return devices;
    }
    for (std::uint8_t code : {MicroKeyer, CWKeyer, DigiKeyer}) {
        std::optional<Pair> keyer = obtainRouterPorts(code, router);
        if (!keyer)
            continue;
        // A device is listed only when both its ends opened. The release byte hands it straight
        // back, so listing does not keep the device.
        if (keyer->read >= 0 && keyer->write >= 0) {
            devices.append(deviceNameForCode(code));
            writeBytes(keyer->write, QByteArray(1, releaseByte));
        }
        closePair(*keyer);
    }
    doPause(0.05);
    closePair(router);
    return devices;
}

bool PortRouter::openRouterPorts(const QString &portName, int baud, int stopBitsIndex, bool mk2Decoding,
                                 int radioType, std::uint8_t icomAddress)
{
    closeRouterPorts();
    // The close above has already joined the old read thread, so no job from the previous opening
    // can pick up the new number.
    ++m_openings;
    m_bandDecoding.store(mk2Decoding);
    m_microHamReady.store(false);
    // Cleared after the close above, whose release byte may itself meet a broken pipe and set the
    // flag.
    _pipe_broken_message.store(false);
    // A plain field that the read thread reads later, so it has to be set before that thread
    // starts.
    m_openStarted = std::chrono::steady_clock::now();
    Pair router;
    if (!openRouterFifos(router)) {
        debugLog(QStringLiteral("openRouterPorts:could not open the router read/write ports"));
        closePair(router);
        return false;
    }
    const std::uint8_t code = requestCodeForDevice(portName);
    std::optional<Pair> keyer = code ? obtainRouterPorts(code, router) : std::nullopt;
    // The device channels stand alone once open.
    closePair(router);
    if (!keyer || keyer->read < 1 || keyer->write < 1) {
        debugLog(QStringLiteral("openRouterPorts:could not obtain router ports"));
        if (keyer)
            closePair(*keyer);
        return false;
    }
    keyerRd = keyer->read;
    keyerWr = keyer->write;
    doPause(channelRequestPause);
    const Pair requesting{keyerRd, keyerWr};
    // Channels are requested on the device's own pair, not the router's. When no usable answer
    // comes, the two descriptors keep the -1 that the close left in them.
    auto take = [&](std::uint8_t channel, int &read, int &write) {
        if (std::optional<Pair> pair = obtainRouterPorts(channel, requesting)) {
            read = pair->read;
            write = pair->write;
        }
    };
    take(PTT, pttRead, pttWrite);
    take(CW, cwRead, cwWrite);
    take(WinKey, winkeyRead, winkeyWrite);
    take(Control, controlRead, controlWrite);
    take(Radio, radioRead, radioWrite);
    // Only the control channel is required, because the configuration goes through it. The others,
    // radio included, may still be -1 when this method returns true, so callers check
    // radioPortIsOpen for the radio.
    if (controlRead < 1 || controlWrite < 1) {
        debugLog(QStringLiteral("openRouterPorts:could not open sub ports"));
        closeAll();
        return false;
    }
    const QByteArray configuration =
        configurationMessage(baud, stopBitsIndex, mk2Decoding, microHamRadioCode(radioType), icomAddress);
    if (m_debug.load()) {
        debugLog(QStringLiteral("openRouterPorts:Radio Router port %1 open").arg(portName));
        debugLog(QStringLiteral("configureKeyerPort: baud %1  parity N  databits 8  stopbits index %2  flow N")
                     .arg(baud)
                     .arg(stopBitsIndex));
        debugLog(QStringLiteral("configureKeyerPort:[%1]").arg(QString::fromLatin1(configuration.toHex(' '))));
    }
    if (!writeBytes(controlWrite, configuration)) {
        debugLog(QStringLiteral("openRouterPorts:could not configure %1").arg(portName));
        closeAll();
        return false;
    }
    if (m_debug.load())
        debugLog(QStringLiteral("openRouterPorts:Keyer Port Configured:[%1]").arg(portName));
    doPause(configurationSettleSeconds);
    // Comes last because the thread copies the read descriptors into its poll list once, when it
    // starts; a channel opened later would not be watched.
    startRouterReadChannels();
    return true;
}

void PortRouter::closeRouterPorts()
{
    // The read thread has to end first, or it could poll descriptors that are closed, or whose
    // numbers have been reused.
    stopRouterReadChannels();
    // With nothing open, a repeated close, such as the destructor's, skips the release byte and
    // the quarter-second wait.
    if (keyerWr < 0 && radioRead < 0 && controlRead < 0)
        return;
    writeBytes(keyerWr, QByteArray(1, releaseByte));
    doPause(releaseSettleSeconds);
    closeAll();
    debugLog(QStringLiteral("Radio router ports Closed."));
}

// Every descriptor goes back to -1, so nothing counts a closed channel as open.
void PortRouter::closeAll()
{
    // A locked write either finishes before the descriptors go or finds -1 afterwards and returns
    // false.
    std::lock_guard lock(m_winkeyMutex);
    for (int *fd : {&keyerRd, &keyerWr, &pttRead, &pttWrite, &cwRead, &cwWrite, &winkeyRead, &winkeyWrite,
                    &controlRead, &controlWrite, &radioRead, &radioWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PortRouter::pipeBroken()
{
    debugLog(QStringLiteral("pipeBroken(SIGPIPE)"));
    // The exchange lets one caller through, even when several threads hit the broken pipe
    // together; openRouterPorts arms it again.
    if (_pipe_broken_message.exchange(true))
        return;
    if (m_hooks.pipeBroken)
        m_hooks.pipeBroken();
}

bool PortRouter::winkeyChannelOpen() const
{
    std::lock_guard lock(m_winkeyMutex);
    return winkeyRead > 0 && winkeyWrite > 0;
}

int PortRouter::winkeyWriteDescriptor() const
{
    std::lock_guard lock(m_winkeyMutex);
    // A snapshot: closeAll may close this descriptor as soon as the lock is released. writeWinkey
    // keeps the lock through the write.
    return winkeyWrite;
}

bool PortRouter::writeWinkey(const QByteArray &bytes)
{
    std::lock_guard lock(m_winkeyMutex);
    // Tested under the same lock as the write, so the channel cannot close between the two.
    if (winkeyWrite < 1)
        return false;
    return writeBytes(winkeyWrite, bytes);
}

bool PortRouter::controlChannelOpen() const
{
    std::lock_guard lock(m_winkeyMutex);
    return controlWrite > 0;
}

bool PortRouter::writeControl(const QByteArray &bytes)
{
    std::lock_guard lock(m_winkeyMutex);
    if (controlWrite < 1)
        return false;
    return writeBytes(controlWrite, bytes);
}

// The pot spans 5 to 50 words a minute; its position comes back on the
// WinKey read channel. Nothing is written unless both ends are open.
void PortRouter::requestSpeedPot()
{
    // The mutex is not recursive and each call here takes it itself, so this method must not hold
    // it.
    if (!winkeyChannelOpen())
        return;
    if (!writeWinkey(WinKeyerProtocol::speedPotSetup()))
        return;
    // The lock is free during this pause, so keying goes on. If the channels close meanwhile, the
    // second writeWinkey finds no descriptor and does nothing.
    doPause(0.05);
    writeWinkey(WinKeyerProtocol::getSpeedPot());
}

// The keyer's thread writes here while the open/close queue may close the
// channels: both hold the channel lock.
bool PortRouter::writeKeyingChannel(RequestCode channel, bool on)
{
    std::lock_guard lock(m_winkeyMutex);
    // Any code other than CW or PTT maps to -1 and returns false, so the keying bytes cannot reach
    // another channel.
    const int fd = channel == CW ? cwWrite : channel == PTT ? pttWrite : -1;
    if (fd < 1)
        return false;
    return writeBytes(fd, QByteArray(1, on ? '1' : '0'));
}
