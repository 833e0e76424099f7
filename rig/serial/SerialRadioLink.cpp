/*
 * Carries the rig's traffic over one of three transports and runs a separate echo port beside it.
 * openRadioPort stores the settings and opens a serial device, a TCP socket or the router's
 * channel; the stored port type then decides how the link is checked and closed. Identification,
 * standby and closing commands all go through the same SerialRadioPort, so they need it open. The
 * echo port has its own descriptor and reader, and m_echoMutex guards opening, closing and writing
 * it.
 */
#include "rig/serial/SerialRadioLink.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigPreferences.h"
#include "rig/serial/ByteStrings.h"
#include "rig/serial/PortRouter.h"
#include "rig/serial/PowerStandby.h"
#include "rig/serial/RadioIdentification.h"
#include "rig/serial/SerialPort.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

#include <QDateTime>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Compares whole titles, case included, so a model missing from a list is not matched by a similar
// name.
bool titleIs(const QString &title, std::initializer_list<const char *> titles)
{
    for (const char *candidate : titles) {
        if (title == QLatin1String(candidate))
            return true;
    }
    return false;
}

QString timeStamp() { return QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz")); }

} // namespace

// m_timing has to be set before m_port, which is given a reference to it. The header declares them
// in that order, so the timing is also destroyed after the port that uses it.
SerialRadioLink::SerialRadioLink(NamedLock &serialReadThreadBusy, RadioConnectionChecks &connections,
                                 std::shared_ptr<SerialTiming> timing, PortRouter *router)
    : m_timing(timing ? std::move(timing) : std::make_shared<SystemSerialTiming>())
    , m_port(std::make_unique<SerialRadioPort>(serialReadThreadBusy, *m_timing))
    , m_connections(connections)
    , m_router(router)
{
}

// Closing the radio port calls the visual-scan hook, so whatever that hook refers to must still
// exist when the link is destroyed.
SerialRadioLink::~SerialRadioLink()
{
    closeEchoPort();
    closeRadioPort();
}

// The settings are stored before anything is opened, so after a failed attempt the other methods
// already go by the new port type. Call closeRadioPort before opening with another type: it looks
// at the stored type to decide whether the router's ports must be closed too.
bool SerialRadioLink::openRadioPort(const PortSettings &settings, QString *failure)
{
    m_settings = settings;
    m_debug = settings.debug;
    m_port->clearBytesReadSinceDriverOpened();
    // These go in before the opening, because SerialRadioPort::open already uses the debug
    // setting.
    SerialRadioPort::Settings &port = m_port->settings();
    port.commandDelaySeconds = settings.commandDelaySeconds;
    port.icomAddress = settings.icomAddress;
    port.icomEchoReadBack = settings.requiresIcomEcho;
    port.debug = settings.debug;
    if (settings.portType == RigPreferences::Router) {
        if (!m_router) {
            if (failure)
                *failure = QStringLiteral("The port router is not available.");
            return false;
        }
        if (!m_router->openRouterPorts(settings.portName, settings.baud, settings.stopBitsIndex,
                                       settings.enableMKIIDecoding, settings.radioType, settings.icomAddress)) {
            if (failure)
                *failure = QStringLiteral("The port router did not open %1.").arg(settings.portName);
            return false;
        }
        // The handler captures the router pointer and not this link, so the router must outlive
        // the port's use of it. It is installed before the channel is attached, so it is in place
        // when traffic starts.
        PortRouter *router = m_router;
        m_port->setBrokenPipeHandler([router] { router->pipeBroken(); });
        return m_port->attachChannel(settings.portName, router->radioReadDescriptor(), router->radioWriteDescriptor());
    }
    if (settings.portType == RigPreferences::RawTcp) {
        if (m_port->attachSocket(settings.portName))
            return true;
        if (failure)
            *failure = QStringLiteral("Could not connect to %1.").arg(settings.portName);
        return false;
    }
    if (!m_port->open(settings.portName, settings.baud, settings.stopBitsIndex, settings.dtr, settings.rts)) {
        // errno is still the one from the failed open and is copied before the string calls below
        // can change it.
        const int error = errno;
        if (failure)
            *failure = QStringLiteral("%1 - %2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    return true;
}

// The radio channel stops reading before the router closes its descriptors.
void SerialRadioLink::closeRadioPort()
{
    // Draining lets closing commands still in the output queue reach the radio. It has an effect
    // on a serial device only; sockets and router channels are closed without it.
    m_port->close(true);
    if (m_router && m_settings.portType == RigPreferences::Router)
        m_router->closeRouterPorts();
    if (m_visualScanAvailability)
        m_visualScanAvailability(false);
}

// For the router the answer comes from the router itself, and a TCP link counts as open while its
// channel is attached. The serial check shows only that the descriptor is valid, not that the
// device is still plugged in.
bool SerialRadioLink::portIsOpen() const
{
    if (m_settings.portType == RigPreferences::Router)
        return m_router && m_router->radioPortIsOpen();
    if (!m_port->isOpen())
        return false;
    if (m_settings.portType == RigPreferences::RawTcp)
        return true;
    // The descriptor must still name an open file.
    return ::fcntl(m_port->descriptor(), F_GETFD) != -1;
}

// Matches both the name the port was opened by and the node it resolved to then. A port opened
// through a link to /dev/ttyUSB0 is found under the link and under /dev/ttyUSB0, but not under a
// second link to the same node.
bool SerialRadioLink::usesDevice(const QString &deviceNode) const
{
    if (!m_port->isOpen())
        return false;
    return m_port->openedDeviceNode() == deviceNode || m_port->portName() == deviceNode;
}

// Only the router has a readiness of its own to wait for. The other types give true even while the
// port is closed.
bool SerialRadioLink::deviceReady() const
{
    return m_settings.portType != RigPreferences::Router || (m_router && m_router->microHamReady());
}

// Writes the low eight modem bits, highest first: with only DTR (0x002) and RTS (0x004) set the
// text is "00000110". It is empty when the port is closed or the descriptor has no modem lines, as
// with a socket.
QString SerialRadioLink::handshakeBits() const
{
    int bits = 0;
    if (!m_port->isOpen() || !SerialPort::handShakeStatus(m_port->descriptor(), &bits))
        return QString();
    QString text;
    for (int bit = 7; bit >= 0; --bit)
        text.append((bits >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
    return text;
}

void SerialRadioLink::setRigControlOn(bool on)
{
    m_rigControlOn.store(on);
    m_port->setRigControlOn(on);
}

void SerialRadioLink::readUnsolicited() { m_port->readUnsolicited(); }

void SerialRadioLink::resetBytesReadInPoll() { m_port->clearBytesReadInPoll(); }

int SerialRadioLink::totalBytesReadInPoll() const { return m_port->bytesReadInPoll(); }

bool SerialRadioLink::radioIsAvailable(int radioType)
{
    RadioIdentification::Environment environment;
    environment.portType = m_settings.portType;
    environment.debug = m_settings.debug;
    environment.showVisualScanButton = m_visualScanAvailability;
    RadioIdentification identification(*m_port, m_connections, std::move(environment));
    const bool available = identification.radioIsAvailable(radioType);
    // The modes change only on success, so after a failed identification radioModesSupported still
    // gives those of the last radio identified.
    if (available)
        m_modes.store(identification.radioModesSupported());
    return available;
}

// The standby code is handed the DTR and RTS levels the port was opened with, so it knows the
// line's normal state.
double SerialRadioLink::setPowerStandby(int radioType, bool standby)
{
    PowerStandby power(*m_port, m_connections);
    return power.setPowerStandby(radioType, standby, PowerStandby::Line{m_settings.dtr, m_settings.rts},
                                 m_settings.debug);
}

// Some receivers keep talking or stay locked to the computer until told the
// session is over.
void SerialRadioLink::sendClosingCommands(int radioType)
{
    // Must run before closeRadioPort, while the port can still send. A model that is in none of
    // the lists gets no command but still has its lines dropped below.
    const QString title = RadioModelTable::title(radioType);
    auto send = [this](const QByteArray &text) { m_port->sendRadioCommand(PString::fromBytes(text)); };
    if (titleIs(title, {"AOR AR-5000", "AOR AR-8200", "AOR AR-8600"})) {
        send("EX\r\n");
    } else if (titleIs(title, {"Icom PCR-1000", "Icom PCR-2500"})) {
        send("H100\r\n");
    } else if (titleIs(title, {"JRC JST-245", "JRC NRD-525", "JRC NRD-535", "JRC NRD-545"})) {
        send("H0\r");
    } else if (titleIs(title, {"Yaesu FT-847", "Yaesu VR-5000"})) {
        m_port->yaesuCommand_d4(0x80, 0x00);
        // The reply is taken off the input and not examined; a silent radio costs no more than the
        // read's time-out.
        PString reply;
        m_port->readRadioResponse(reply, 5, ReadTimeout::halfSecond);
    } else if (titleIs(title, {"Racal 6790GM"})) {
        send("$99S1\r");
    } else if (titleIs(title, {"AOR-Collins DDS-2A"})) {
        send("Q\r");
    }
    // The lines drop last, after the commands have been handed to the port.
    if (m_port->isOpen()) {
        m_port->setDTR(false);
        m_port->setRTS(false);
    }
}

bool SerialRadioLink::openEchoPort(const QString &portName, int baud)
{
    std::lock_guard lock(m_echoMutex);
    // An echo port that is already open is closed first, reader before descriptor; exclusive use
    // could otherwise refuse a reopening of the same device. The empty pause skips the settle
    // time.
    if (echo_fd >= 0) {
        m_echoReadChannel.stopEchoReadChannel();
        SerialPort::closeSerialPort(echo_fd, QStringLiteral("Echo"), false, false, [](double) {});
    }
    // Up to 4800 baud the port uses two stop bits, above that one: 4800 passes index 2, 9600
    // passes index 0.
    echo_fd = SerialPort::openSerialPort(portName, baud, baud <= 4800 ? 2 : 0, true, true, m_settings.debug);
    if (echo_fd < 0) {
        debugLog(QStringLiteral("startEchoReadChannel Echo: echo_fd is closed"));
        return false;
    }
    // The callback must not take m_echoMutex. The reader is stopped with that mutex held, so a
    // stop that waits for a running callback would deadlock.
    m_echoReadChannel.startEchoReadChannel(echo_fd, [this](const QByteArray &bytes) { logEchoInput(bytes); });
    debugLog(QStringLiteral("startEchoReadChannel: Echo started on fd %1.").arg(echo_fd));
    return true;
}

// Does nothing when the port is already closed. The mutex stays held through the drain and the
// settle pause, so an echo sent meanwhile waits and then finds the port closed.
void SerialRadioLink::closeEchoPort()
{
    std::lock_guard lock(m_echoMutex);
    if (echo_fd < 0)
        return;
    m_echoReadChannel.stopEchoReadChannel();
    SerialPort::closeSerialPort(echo_fd, QStringLiteral("Echo"), true, m_settings.debug,
                                [this](double seconds) { m_timing->pause(seconds); });
    echo_fd = -1;
}

bool SerialRadioLink::echoPortIsOpen() const
{
    std::lock_guard lock(m_echoMutex);
    return echo_fd >= 0;
}

// The gate counts calls, not frames, and one admitted call may write several frames. A refused
// echo is not queued; the far end catches up with the next call that is admitted.
void SerialRadioLink::echoFrequency(const QString &format, std::uint8_t icomAddress, std::uint64_t hertz,
                                    int nativeMode, bool frequencyChange)
{
    if (!m_echoGate.admit(EchoFloodGate::Clock::now())) {
        if (m_settings.debug)
            debugLog(QStringLiteral("echoFrequency:dropping echo flood, freqChange:%1 (maximum %2 echoes per second)")
                         .arg(int(frequencyChange))
                         .arg(EchoFloodGate::maximumPerSecond));
        return;
    }
    for (const QByteArray &frame :
         EchoCommands::compose(format.toLatin1(), icomAddress, hertz, nativeMode, frequencyChange))
        sendEchoCommand(frame);
}

bool SerialRadioLink::sendEchoCommand(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    {
        // The lock covers only the check and the write. The handler below runs without it, so it
        // may call echoPortIsOpen, which would deadlock on this non-recursive mutex otherwise.
        std::lock_guard lock(m_echoMutex);
        if (echo_fd < 0) {
            debugLog(QStringLiteral("sendEchoCommand:Echo Serial Port port closed"));
            return false;
        }
        if (::write(echo_fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            debugLog(QStringLiteral("sendEchoCommand:write failed, Error:[%1]").arg(errno));
    }
    if (m_echoSent)
        m_echoSent();
    if (m_debug.load()) {
        const PString command = PString::fromBytes(bytes);
        // Text frames are logged as characters, others as hex, after a two-digit byte count: five
        // bytes show as [05].
        const bool printable = ByteStrings::isPrintPString(command);
        debugLog(QStringLiteral("%1>>[%2]").arg(timeStamp()).arg(command.count(), 2, 10, QLatin1Char('0'))
                 + (printable ? QStringLiteral("    ") + QString::fromLatin1(ByteStrings::asciiPString(command))
                              : QStringLiteral("   ") + QString::fromLatin1(ByteStrings::hexPString(command))));
    }
    return true;
}

// What the far end sends on the echo port is only shown in the debug log.
void SerialRadioLink::logEchoInput(const QByteArray &bytes) const
{
    if (m_debug.load())
        debugLog(QStringLiteral("%1<<[%2] %3")
                     .arg(timeStamp())
                     .arg(int(bytes.size()), 2, 10, QLatin1Char('0'))
                     .arg(QString::fromLatin1(bytes)));
}
