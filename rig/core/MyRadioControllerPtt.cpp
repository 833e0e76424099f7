#include "rig/core/MyRadioController.h"

#include "core/UserAlert.h"
#include "platform/DebugLog.h"
#include "rig/core/KeyingSettings.h"
#include "rig/core/RigPreferences.h"

#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>

// Keying the transmitter: PTT by the radio set's method, the modem lines,
// the PTT/keyer port, VOX and the FlexRadio tuner.
//
// Locks: a caller that needs both takes the controller's poll lock before
// the keying lock, never the other way round, so the keyer's thread, the
// radio queue and the open/close queue cannot hold one each and wait.

namespace {

constexpr int keyingWinKeyerBaud = 1200;
constexpr auto keyingWinKeyerStartDelay = std::chrono::milliseconds(450);
constexpr int keyingFirstFlexType = 135;
constexpr int keyingLastFlexType = 143;

QString keyingYesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

QString keyingErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The Kenwood group whose VOX switch the radio-CW sender turns on.
bool keyingModelHasVox(int radioType)
{
    for (int type : {4, 5, 6, 11, 12, 15, 16, 106, 107, 108, 109, 110, 133}) {
        if (type == radioType)
            return true;
    }
    return false;
}

} // namespace

void MyRadioController::setKeyingHooks(KeyingHooks hooks)
{
    // The WinKeyer and the keyer window each hand over their own hooks: a
    // member left empty keeps the one set before.
    std::lock_guard keying(m_keying.mutex);
    KeyingHooks &kept = m_keying.hooks;
    if (hooks.initWKUSB)
        kept.initWKUSB = std::move(hooks.initWKUSB);
    if (hooks.closeWKUSB)
        kept.closeWKUSB = std::move(hooks.closeWKUSB);
    if (hooks.showVoxStatus)
        kept.showVoxStatus = std::move(hooks.showVoxStatus);
    if (hooks.enableKeyerControls)
        kept.enableKeyerControls = std::move(hooks.enableKeyerControls);
    if (hooks.enableKeyerSendControls)
        kept.enableKeyerSendControls = std::move(hooks.enableKeyerSendControls);
}

// ---- PTT ----

void MyRadioController::setPTT(const QString &state)
{
    const bool on = state == QLatin1String("ON");
    if (!on && state != QLatin1String("OFF"))
        return;
    const KeyingSettings settings = KeyingSettings::fromPreferences();
    m_keying.portType.store(settings.portType);
    switch (settings.pttMethod) {
    case 0:
        UserAlertPresenter::presentWarning(QStringLiteral("No PTT Method Selected in Radio Prefs."), QString(),
                                           QStringLiteral("setPTT"));
        break;
    case 1: pttByRadio(on); break;
    case 2: pttByLine(on, settings); break;
    case 3: pttByRouter(on); break;
    default: break; // a WinKeyer keys itself
    }
}

void MyRadioController::setPTTQueued(const QString &state)
{
    runOnRadioQueue("setPTTQueued", [this, state] { setPTT(state); });
}

void MyRadioController::pttByRadio(bool on)
{
    if (!pollModel().capabilities.mCanDoSoftwarePTT)
        return;
    std::lock_guard poll(m_poll.pollLock);
    setReportTransmitting(on);
    setRadioPTT(on);
}

void MyRadioController::pttByLine(bool on, const KeyingSettings &settings)
{
    std::lock_guard poll(m_poll.pollLock);
    std::lock_guard keying(m_keying.mutex);
    const int fd = pttDescriptorForLine(settings);
    if (fd < 0) {
        debugLog(QStringLiteral("setPTT m_connection.ptt_fd is closed"));
        return;
    }
    setReportTransmitting(on);
    setRTS(fd, on);
}

void MyRadioController::pttByRouter(bool on)
{
    {
        std::lock_guard poll(m_poll.pollLock);
        setReportTransmitting(on);
    }
    link().writeRouterChannel(RadioLink::RouterChannel::Ptt, on);
}

// The descriptor already open, else the rig's own when the PTT port is the
// rig port (or none is named), else the named port opened with both lines
// down. Caller holds the poll lock and the keying lock.
int MyRadioController::pttDescriptorForLine(const KeyingSettings &settings)
{
    forgetStaleKeyingDescriptor();
    if (m_connection.ptt_fd >= 0)
        return m_connection.ptt_fd;
    debugLog(QStringLiteral("setPTT opening m_connection.ptt_fd"));
    const int rigFd = link().radioDescriptor();
    const bool rigPort = settings.pttPortName.isEmpty() || samePorts(settings.pttPortName, settings.rigPortName);
    if (rigPort && rigFd >= 0) {
        m_connection.ptt_fd = rigFd;
        m_keying.shared = true;
    } else if (!settings.pttPortName.isEmpty()) {
        openSeparateKeyingPort(settings, settings.baud, settings.stopBitsIndex, false);
    }
    return m_connection.ptt_fd;
}

// A shared descriptor dies with the rig port and a separate port with its
// device (a USB adapter pulled out): the number is dropped, never reused, so
// no line is set on whatever file the system hands that number next.
void MyRadioController::forgetStaleKeyingDescriptor()
{
    const int fd = m_connection.ptt_fd;
    if (fd < 0)
        return;
    if (m_keying.shared) {
        if (link().radioDescriptor() == fd)
            return;
        debugLog(QStringLiteral("setPTT: the rig port of m_connection.ptt_fd %1 has closed").arg(fd));
        m_connection.ptt_fd = -1;
        m_keying.shared = false;
        return;
    }
    if (m_keying.openedPath.isEmpty() || QFileInfo::exists(m_keying.openedPath))
        return;
    debugLog(QStringLiteral("setPTT: PTT port %1 has vanished, fd %2 closed").arg(m_keying.openedPath).arg(fd));
    int closing = fd;
    link().closeKeyingPort(closing);
    m_connection.ptt_fd = -1;
    m_keying.openedPath.clear();
}

void MyRadioController::openSeparateKeyingPort(const KeyingSettings &settings, int baud, int stopBitsIndex,
                                               bool lines)
{
    const int fd = link().openKeyingPort(settings.pttPortName, baud, stopBitsIndex, lines, lines);
    m_connection.ptt_fd = fd;
    m_keying.shared = false;
    m_keying.openedPath = fd >= 0 ? settings.pttPortName : QString();
}

// The report says transmit at once; the next poll confirms it.
void MyRadioController::setReportTransmitting(bool on)
{
    std::lock_guard poll(m_poll.pollLock);
    m_poll.report.RXTX = on ? '1' : '0';
    publishReport();
}

void MyRadioController::setRadioPTT(bool transmit)
{
    if (debug())
        debugLog(QStringLiteral("setRadioPTT:inTransmit:[%1]").arg(keyingYesNo(transmit)));
    bool sent = false;
    {
        std::lock_guard poll(m_poll.pollLock);
        commands().setAudioRouting(KeyingSettings::fromPreferences().audioRouting);
        sent = commands().setRadioPTT(transmit);
    }
    if (!sent)
        onMain([this] {
            if (m_services.beep)
                m_services.beep();
        });
}

// ---- Modem lines ----

void MyRadioController::setDTR(int fd, bool on) { setModemLine(ModemLines::Line::DTR, fd, on); }

void MyRadioController::setRTS(int fd, bool on) { setModemLine(ModemLines::Line::RTS, fd, on); }

// Through the port router the lines are its channels: DTR the CW channel,
// RTS the PTT channel. Any other port type sets the descriptor's own line,
// so a serial PTT port beside a networked radio keys too.
void MyRadioController::setModemLine(ModemLines::Line line, int fd, bool on)
{
    const bool dtr = line == ModemLines::Line::DTR;
    int portType = m_keying.portType.load();
    if (portType < 0) {
        portType = KeyingSettings::fromPreferences().portType;
        m_keying.portType.store(portType);
    }
    if (portType == RigPreferences::Router) {
        link().writeRouterChannel(dtr ? RadioLink::RouterChannel::Cw : RadioLink::RouterChannel::Ptt, on);
        return;
    }
    if (fd == -1) {
        debugLog(dtr ? QStringLiteral("setDtr: no file descriptor") : QStringLiteral("setRts: no file descriptor"));
        return;
    }
    ModemLines &lines = m_services.modemLines ? *m_services.modemLines : m_keying.systemLines;
    std::lock_guard keying(m_keying.mutex);
    if (lines.set(fd, line, on))
        return;
    const int error = errno;
    debugLog(QString::asprintf(dtr ? "setDtr:fd:[%02d] Error: dtr:[%d] %s(%d)" : "setRts:fd:[%02d] Error: rts:[%d] %s(%d)",
                               fd, int(on), qPrintable(keyingErrorText(error)), error));
}

// ---- The PTT/keyer port ----

bool MyRadioController::openPTTPort()
{
    const KeyingSettings settings = KeyingSettings::fromPreferences();
    m_keying.portType.store(settings.portType);
    debugLog(QStringLiteral("openPTTPort %1").arg(settings.pttPortName));
    const bool router = settings.portType == RigPreferences::Router;
    if (settings.routerKeying())
        return keyingThroughRig(router);
    if (settings.radioKeying())
        return keyingThroughRig(true);
    if (settings.wkusbKeying())
        return openWinKeyerPort(settings);
    if (settings.dtrRtsKeying())
        return router ? keyingThroughRig(true) : openLineKeyingPort(settings);
    if (settings.pttMethod == 1)
        return keyingThroughRig(true);
    if (settings.pttMethod == 3)
        return keyingThroughRig(router);
    return keyingThroughRig(false);
}

// The rig port when the PTT port names it and it is open, else the port
// kept open before, else the PTT port opened with both lines down.
bool MyRadioController::openLineKeyingPort(const KeyingSettings &settings)
{
    bool open = false;
    {
        std::lock_guard poll(m_poll.pollLock);
        std::lock_guard keying(m_keying.mutex);
        forgetStaleKeyingDescriptor();
        const int rigFd = link().radioDescriptor();
        if (samePorts(settings.pttPortName, settings.rigPortName) && rigFd >= 0) {
            if (m_connection.ptt_fd >= 0 && !m_keying.shared) {
                int closing = m_connection.ptt_fd;
                link().closeKeyingPort(closing);
            }
            m_connection.ptt_fd = rigFd;
            m_keying.shared = true;
            m_keying.openedPath.clear();
        } else if (m_connection.ptt_fd >= 0 && !m_keying.shared) {
            debugLog(QStringLiteral("openPTTPort %1 is already open %2").arg(settings.pttPortName).arg(int(m_connection.ptt_fd)));
        } else {
            openSeparateKeyingPort(settings, settings.baud, settings.stopBitsIndex, false);
        }
        open = m_connection.ptt_fd >= 0;
    }
    enableKeyer(open, open);
    return open;
}

// A WinKeyer needs a port of its own; its handshake runs on its own queue
// once the device has settled (it can wait 4 s: never on the main thread),
// and a keyer that does not answer closes it.
bool MyRadioController::openWinKeyerPort(const KeyingSettings &settings)
{
    if (samePorts(settings.pttPortName, settings.rigPortName)) {
        UserAlertPresenter::presentWarning(QStringLiteral("WKUSB and Radio cannot share the same serial port"),
                                           QStringLiteral("Port: %1").arg(settings.pttPortName),
                                           QStringLiteral("openPTTPort"));
        enableKeyer(false, false);
        return false;
    }
    bool open = false;
    {
        std::lock_guard keying(m_keying.mutex);
        if (m_connection.ptt_fd < 0 || m_keying.shared)
            openSeparateKeyingPort(settings, keyingWinKeyerBaud, 0, true);
        open = m_connection.ptt_fd >= 0;
    }
    if (open) {
        std::weak_ptr<int> alive = m_lifetime;
        const QString port = settings.pttPortName;
        m_queues.wkusbInit->after(keyingWinKeyerStartDelay, [this, alive, port] {
            if (!alive.lock())
                return;
            std::function<bool()> init;
            {
                std::lock_guard keying(m_keying.mutex);
                init = m_keying.hooks.initWKUSB;
            }
            if (init && init())
                return;
            onMain([this, port] {
                UserAlertPresenter::presentWarning(QStringLiteral("Unable to Init WKUSB."),
                                                   QStringLiteral("WKUSB Port: %1").arg(port),
                                                   QStringLiteral("openPTTPort"));
                closePTTPort();
            });
        });
    }
    enableKeyer(open, open);
    return open;
}

bool MyRadioController::keyingThroughRig(bool possible)
{
    const bool usable = possible && m_connection._vfo.load() && portIsOpen();
    enableKeyer(usable, usable);
    return usable;
}

void MyRadioController::enableKeyer(bool controls, bool sendControls)
{
    std::function<void(bool)> enableControls;
    std::function<void(bool)> enableSendControls;
    {
        std::lock_guard keying(m_keying.mutex);
        enableControls = m_keying.hooks.enableKeyerControls;
        enableSendControls = m_keying.hooks.enableKeyerSendControls;
    }
    if (!enableControls && !enableSendControls)
        return;
    onMain([enableControls, enableSendControls, controls, sendControls] {
        if (enableControls)
            enableControls(controls);
        if (enableSendControls)
            enableSendControls(sendControls);
    });
}

bool MyRadioController::samePorts(const QString &first, const QString &second)
{
    return !first.isEmpty() && first.compare(second, Qt::CaseInsensitive) == 0;
}

// A descriptor shared with the rig is only forgotten: the rig port keeps it.
void MyRadioController::closePTTPort()
{
    const KeyingSettings settings = KeyingSettings::fromPreferences();
    std::function<void()> closeWinKeyer;
    {
        std::lock_guard keying(m_keying.mutex);
        const int fd = m_connection.ptt_fd;
        if (fd >= 0 && !m_keying.shared) {
            debugLog(QStringLiteral("closePTTPort: fd:%1, Radio fd:%2").arg(fd).arg(link().radioDescriptor()));
            if (settings.wkusbKeying() && m_keying.hooks.closeWKUSB)
                m_keying.hooks.closeWKUSB();
            debugLog(QStringLiteral("closePTTPort: [%1]").arg(settings.pttPortName));
            int closing = fd;
            link().closeKeyingPort(closing);
            m_connection.ptt_fd = -1;
            m_keying.openedPath.clear();
        } else if (fd >= 0) {
            m_connection.ptt_fd = -1;
            m_keying.shared = false;
        } else {
            debugLog(QStringLiteral("closePTTPort:port %1 not open").arg(settings.pttPortName));
        }
    }
    enableKeyer(false, false);
}

// ---- VOX ----

bool MyRadioController::radioHasVoxSwitch() const
{
    return KeyingSettings::fromPreferences().radioKeying() && keyingModelHasVox(pollModel().radioType);
}

// Runs on the radio queue between polls; the caller waits.
bool MyRadioController::readVoxState()
{
    bool on = false;
    m_queues.tuneRadio->sync([this, &on] {
        std::lock_guard poll(m_poll.pollLock);
        on = commands().readVox().value_or(false);
    });
    return on;
}

bool MyRadioController::getVox()
{
    if (!radioHasVoxSwitch())
        return false;
    const bool on = readVoxState();
    if (debug())
        debugLog(QStringLiteral("getVox:%1").arg(keyingYesNo(on)));
    voxStatusDisplay(on);
    return on;
}

void MyRadioController::setVox(bool on)
{
    if (!radioHasVoxSwitch())
        return;
    m_queues.tuneRadio->sync([this, on] {
        std::lock_guard poll(m_poll.pollLock);
        commands().writeVox(on);
    });
    if (debug())
        debugLog(QStringLiteral("setVox:%1").arg(keyingYesNo(on)));
    voxStatusDisplay(on);
}

void MyRadioController::restoreVox()
{
    if (!KeyingSettings::fromPreferences().radioKeying())
        return;
    const bool wanted = m_connection.vox_default_state.load();
    if (getVox() == wanted)
        return;
    if (debug())
        debugLog(QStringLiteral("restoreVox to default:%1").arg(keyingYesNo(wanted)));
    setVox(wanted);
}

void MyRadioController::voxStatusDisplay(bool on)
{
    std::function<void(const QString &)> show;
    {
        std::lock_guard keying(m_keying.mutex);
        show = m_keying.hooks.showVoxStatus;
    }
    if (!show)
        return;
    onMain([show, on] { show(on ? QStringLiteral("VOX") : QString()); });
}

// ---- Tuner ----

void MyRadioController::startAutoTune()
{
    const int type = pollModel().radioType;
    if (type < keyingFirstFlexType || type > keyingLastFlexType)
        return;
    commands().startAutoTune();
}
