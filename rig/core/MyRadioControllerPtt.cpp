/*
 * Keys the transmitter by the method the preferences name: a command to the radio, a modem line on
 * a descriptor, or a port router channel. setPTT reads the settings afresh and dispatches, while
 * openPTTPort prepares a descriptor where one is needed and tells the keyer window whether its
 * controls may be used. Both share m_connection.ptt_fd and the m_keying.shared flag, which says
 * whether that descriptor is borrowed from the rig port or owned here and so must be closed here.
 * VOX reads and writes run on the radio queue under the poll lock, and hooks that touch a window
 * are copied out under the keying lock and called on the main thread.
 */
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

// Used in place of the baud rate from the settings when openWinKeyerPort opens the port.
constexpr int keyingWinKeyerBaud = 1200;
constexpr auto keyingWinKeyerStartDelay = std::chrono::milliseconds(450);
// Both ends count: startAutoTune accepts 135 and 143 and ignores 134 and 144.
constexpr int keyingFirstFlexType = 135;
constexpr int keyingLastFlexType = 143;

QString keyingYesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// strerror answers in the locale's encoding, so the bytes are converted as local 8-bit text and
// not as UTF-8.
QString keyingErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The Kenwood group whose VOX switch the radio-CW sender turns on.
bool keyingModelHasVox(int radioType)
{
    // The types are listed one by one because they have gaps: 106 to 110 match, while 105 and 7 do
    // not.
    for (int type : {4, 5, 6, 11, 12, 15, 16, 106, 107, 108, 109, 110, 133}) {
        if (type == radioType)
            return true;
    }
    return false;
}

} // namespace

// The keying steps behind PTT, the PTT/keyer port and VOX.
class MyRadioController::KeyingSteps {
public:
    // Static members of a nested class reach the controller's private state through the reference
    // they are given and keep none of their own.
    static void pttByRadio(MyRadioController &rig, bool on);
    static void pttByLine(MyRadioController &rig, bool on, const KeyingSettings &settings);
    static void pttByRouter(MyRadioController &rig, bool on);
    // Answers a negative number when no port can be had, and callers must test for that before
    // they set a line.
    static int pttDescriptorForLine(MyRadioController &rig, const KeyingSettings &settings);
    static void forgetStaleKeyingDescriptor(MyRadioController &rig);
    static void openSeparateKeyingPort(MyRadioController &rig, const KeyingSettings &settings, int baud,
                                       int stopBitsIndex, bool lines);
    static void setModemLine(MyRadioController &rig, ModemLines::Line line, int fd, bool on);
    static void setReportTransmitting(MyRadioController &rig, bool on);
    static bool openLineKeyingPort(MyRadioController &rig, const KeyingSettings &settings);
    static bool openWinKeyerPort(MyRadioController &rig, const KeyingSettings &settings);
    // The caller decides in possible whether the configuration allows keying this way; the state
    // of the rig is checked inside.
    static bool keyingThroughRig(MyRadioController &rig, bool possible);
    static void enableKeyer(MyRadioController &rig, bool controls, bool sendControls);
    static bool radioHasVoxSwitch(const MyRadioController &rig);
    static bool readVoxState(MyRadioController &rig);
};

void MyRadioController::setKeyingHooks(KeyingHooks hooks)
{
    // The WinKeyer and the keyer window each hand over their own hooks: a
    // member left empty keeps the one set before.
    std::lock_guard keying(m_keying.mutex);
    // The hooks are read from other threads, such as the WinKeyer's init queue, so they are
    // replaced under the same lock that the readers copy them under.
    KeyingHooks &kept = m_keying.hooks;
    // An empty member is skipped, so a hook can be replaced through this method but not removed.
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
    // The match is exact: "on" in lower case or an empty string returns without touching the
    // transmitter, and is not taken as a request to stop.
    const bool on = state == QLatin1String("ON");
    if (!on && state != QLatin1String("OFF"))
        return;
    // The settings are read again at each call, so a changed PTT method takes effect at the next
    // keying without reopening anything.
    const KeyingSettings settings = KeyingSettings::fromPreferences();
    // setModemLine is called with a descriptor and no settings, so it learns the port type from
    // this stored copy.
    m_keying.portType.store(settings.portType);
    switch (settings.pttMethod) {
    case 0:
        UserAlertPresenter::presentWarning(QStringLiteral("No PTT Method Selected in Radio Prefs."), QString(),
                                           QStringLiteral("setPTT"));
        break;
    case 1: KeyingSteps::pttByRadio(*this, on); break;
    case 2: KeyingSteps::pttByLine(*this, on, settings); break;
    case 3: KeyingSteps::pttByRouter(*this, on); break;
    default: break; // a WinKeyer keys itself
    }
}

void MyRadioController::setPTTQueued(const QString &state)
{
    // The job holds its own copy of the text, since it may run after the caller's string is gone.
    runOnRadioQueue("setPTTQueued", [this, state] { setPTT(state); });
}

void MyRadioController::KeyingSteps::pttByRadio(MyRadioController &rig, bool on)
{
    // A radio that cannot be keyed by command leaves here before the report changes, so the
    // display does not claim a transmission that was never asked for.
    if (!rig.pollModel().capabilities.mCanDoSoftwarePTT)
        return;
    // Holding the lock over both steps keeps a poll from falling between the new report and the
    // command. setReportTransmitting and setRadioPTT take it again on this thread, so it must stay
    // a recursive lock.
    std::lock_guard poll(rig.m_poll.pollLock);
    KeyingSteps::setReportTransmitting(rig, on);
    rig.setRadioPTT(on);
}

void MyRadioController::KeyingSteps::pttByLine(MyRadioController &rig, bool on, const KeyingSettings &settings)
{
    std::lock_guard poll(rig.m_poll.pollLock);
    // Held from the lookup until the line is set, so closePTTPort cannot close the descriptor in
    // between. setModemLine locks it once more, which needs a recursive mutex.
    std::lock_guard keying(rig.m_keying.mutex);
    const int fd = KeyingSteps::pttDescriptorForLine(rig, settings);
    // Without a descriptor the report keeps its old state, because nothing has been keyed.
    if (fd < 0) {
        debugLog(QStringLiteral("setPTT ptt_fd is closed"));
        return;
    }
    KeyingSteps::setReportTransmitting(rig, on);
    rig.setRTS(fd, on);
}

void MyRadioController::KeyingSteps::pttByRouter(MyRadioController &rig, bool on)
{
    {
        // The poll lock covers the report alone and is given up before the router is written to.
        std::lock_guard poll(rig.m_poll.pollLock);
        KeyingSteps::setReportTransmitting(rig, on);
    }
    rig.link().writeRouterChannel(RadioLink::RouterChannel::Ptt, on);
}

// The descriptor already open, else the rig's own when the PTT port is the
// rig port (or none is named), else the named port opened with both lines
// down. Caller holds the poll lock and the keying lock.
int MyRadioController::KeyingSteps::pttDescriptorForLine(MyRadioController &rig, const KeyingSettings &settings)
{
    // Must come first: the number kept from an earlier keying may belong to a port that has since
    // closed.
    KeyingSteps::forgetStaleKeyingDescriptor(rig);
    if (rig.m_connection.ptt_fd >= 0)
        return rig.m_connection.ptt_fd;
    debugLog(QStringLiteral("setPTT opening ptt_fd"));
    const int rigFd = rig.link().radioDescriptor();
    // samePorts answers false for an empty name, so an unnamed PTT port needs its own test to
    // count as the rig port.
    const bool rigPort = settings.pttPortName.isEmpty() || rig.samePorts(settings.pttPortName, settings.rigPortName);
    // When the PTT port has the rig port's name but the rig is closed, rigFd is negative and the
    // named port is opened on its own below. With no name and a closed rig nothing is opened, and
    // the result stays negative.
    if (rigPort && rigFd >= 0) {
        rig.m_connection.ptt_fd = rigFd;
        rig.m_keying.shared = true;
    } else if (!settings.pttPortName.isEmpty()) {
        // Both lines start low because RTS is the PTT line here: raising it on opening would key
        // the transmitter before pttByLine asks for it.
        KeyingSteps::openSeparateKeyingPort(rig, settings, settings.baud, settings.stopBitsIndex, false);
    }
    return rig.m_connection.ptt_fd;
}

// A shared descriptor dies with the rig port and a separate port with its
// device (a USB adapter pulled out): the number is dropped, never reused, so
// no line is set on whatever file the system hands that number next.
void MyRadioController::KeyingSteps::forgetStaleKeyingDescriptor(MyRadioController &rig)
{
    const int fd = rig.m_connection.ptt_fd;
    if (fd < 0)
        return;
    if (rig.m_keying.shared) {
        // Compared with the rig's present descriptor: if the rig port was 12 and is now 14, the
        // stored 12 is dropped and the next lookup borrows 14.
        if (rig.link().radioDescriptor() == fd)
            return;
        debugLog(QStringLiteral("setPTT: the rig port of ptt_fd %1 has closed").arg(fd));
        rig.m_connection.ptt_fd = -1;
        rig.m_keying.shared = false;
        return;
    }
    // With no path on record there is nothing to look for, so the descriptor is taken as still
    // good.
    if (rig.m_keying.openedPath.isEmpty() || QFileInfo::exists(rig.m_keying.openedPath))
        return;
    debugLog(QStringLiteral("setPTT: PTT port %1 has vanished, fd %2 closed").arg(rig.m_keying.openedPath).arg(fd));
    int closing = fd;
    // The descriptor outlives the vanished device until it is closed, so it is released here
    // before its number is forgotten.
    rig.link().closeKeyingPort(closing);
    rig.m_connection.ptt_fd = -1;
    rig.m_keying.openedPath.clear();
}

void MyRadioController::KeyingSteps::openSeparateKeyingPort(MyRadioController &rig, const KeyingSettings &settings,
                                                            int baud, int stopBitsIndex, bool lines)
{
    // One flag serves both lines: true raises DTR and RTS for a WinKeyer, false leaves them down
    // for line keying.
    const int fd = rig.link().openKeyingPort(settings.pttPortName, baud, stopBitsIndex, lines, lines);
    // Overwrites the old number without closing it, so callers come here with no descriptor or
    // with one borrowed from the rig, never with an open port of their own. A failed open stores a
    // negative number, which reads as no port.
    rig.m_connection.ptt_fd = fd;
    rig.m_keying.shared = false;
    // The path is kept for an open port alone; forgetStaleKeyingDescriptor later checks whether it
    // still exists.
    rig.m_keying.openedPath = fd >= 0 ? settings.pttPortName : QString();
}

// The report says transmit at once; the next poll confirms it.
void MyRadioController::KeyingSteps::setReportTransmitting(MyRadioController &rig, bool on)
{
    std::lock_guard poll(rig.m_poll.pollLock);
    // RXTX holds a character, '1' for transmit and '0' for receive, not a number. Publishing under
    // the same lock keeps other holders from changing the report first.
    rig.m_poll.report.RXTX = on ? '1' : '0';
    rig.publishReport();
}

void MyRadioController::setRadioPTT(bool transmit)
{
    if (debug())
        debugLog(QStringLiteral("setRadioPTT:inTransmit:[%1]").arg(keyingYesNo(transmit)));
    bool sent = false;
    {
        std::lock_guard poll(m_poll.pollLock);
        // The routing goes out before the PTT command and under the same lock, so no other
        // exchange that takes the lock separates the two. It is sent when PTT is released as well.
        commands().setAudioRouting(KeyingSettings::fromPreferences().audioRouting);
        sent = commands().setRadioPTT(transmit);
    }
    // The lock is already released when a refused command is signalled, and the beep is left to
    // the main thread.
    if (!sent)
        onMain([this] {
            if (m_services.beep)
                m_services.beep();
        });
}

// ---- Modem lines ----

void MyRadioController::setDTR(int fd, bool on) { KeyingSteps::setModemLine(*this, ModemLines::Line::DTR, fd, on); }

void MyRadioController::setRTS(int fd, bool on) { KeyingSteps::setModemLine(*this, ModemLines::Line::RTS, fd, on); }

// Through the port router the lines are its channels: DTR the CW channel,
// RTS the PTT channel. Any other port type sets the descriptor's own line,
// so a serial PTT port beside a networked radio keys too.
void MyRadioController::KeyingSteps::setModemLine(MyRadioController &rig, ModemLines::Line line, int fd, bool on)
{
    const bool dtr = line == ModemLines::Line::DTR;
    int portType = rig.m_keying.portType.load();
    // A negative value means no port type has been stored yet. The first caller then reads the
    // preferences once; later changes arrive through setPTT or openPTTPort.
    if (portType < 0) {
        portType = KeyingSettings::fromPreferences().portType;
        rig.m_keying.portType.store(portType);
    }
    // The router has no modem lines of its own, so fd is ignored and may be -1 here.
    if (portType == RigPreferences::Router) {
        rig.link().writeRouterChannel(dtr ? RadioLink::RouterChannel::Cw : RadioLink::RouterChannel::Ptt, on);
        return;
    }
    if (fd == -1) {
        debugLog(dtr ? QStringLiteral("setDtr: no file descriptor") : QStringLiteral("setRts: no file descriptor"));
        return;
    }
    ModemLines &lines = rig.m_services.modemLines ? *rig.m_services.modemLines : rig.m_keying.systemLines;
    // Keeps closePTTPort from closing the descriptor while its line is being set. A caller such as
    // pttByLine may already hold this lock.
    std::lock_guard keying(rig.m_keying.mutex);
    if (lines.set(fd, line, on))
        return;
    // Saved at once, since building the message below can change errno. With fd 7, on true and
    // error 5 the RTS text begins "setRts:fd:[07] Error: rts:[1]" and ends in "(5)".
    const int error = errno;
    debugLog(QString::asprintf(dtr ? "setDtr:fd:[%02d] Error: dtr:[%d] %s(%d)" : "setRts:fd:[%02d] Error: rts:[%d] %s(%d)",
                               fd, int(on), qPrintable(keyingErrorText(error)), error));
}

// ---- The PTT/keyer port ----

bool MyRadioController::openPTTPort()
{
    // The CW keying method decides first, and the PTT method is looked at when none of the keying
    // methods applies. The result says whether the keyer can be used, and each branch passes the
    // same answer to the keyer window.
    const KeyingSettings settings = KeyingSettings::fromPreferences();
    m_keying.portType.store(settings.portType);
    debugLog(QStringLiteral("openPTTPort %1").arg(settings.pttPortName));
    const bool router = settings.portType == RigPreferences::Router;
    // Router keying needs the router as the port type; with another type the keyer is switched
    // off.
    if (settings.routerKeying())
        return KeyingSteps::keyingThroughRig(*this, router);
    if (settings.radioKeying())
        return KeyingSteps::keyingThroughRig(*this, true);
    if (settings.wkusbKeying())
        return KeyingSteps::openWinKeyerPort(*this, settings);
    // On the router the two lines are channels, so there is no descriptor to open and an open rig
    // port is enough.
    if (settings.dtrRtsKeying())
        return router ? KeyingSteps::keyingThroughRig(*this, true) : KeyingSteps::openLineKeyingPort(*this, settings);
    if (settings.pttMethod == 1)
        return KeyingSteps::keyingThroughRig(*this, true);
    if (settings.pttMethod == 3)
        return KeyingSteps::keyingThroughRig(*this, router);
    // PTT by modem line that gets this far opens nothing yet: pttByLine obtains the descriptor at
    // the first keying.
    return KeyingSteps::keyingThroughRig(*this, false);
}

// The rig port when the PTT port names it and it is open, else the port
// kept open before, else the PTT port opened with both lines down.
bool MyRadioController::KeyingSteps::openLineKeyingPort(MyRadioController &rig, const KeyingSettings &settings)
{
    bool open = false;
    {
        std::lock_guard poll(rig.m_poll.pollLock);
        std::lock_guard keying(rig.m_keying.mutex);
        KeyingSteps::forgetStaleKeyingDescriptor(rig);
        const int rigFd = rig.link().radioDescriptor();
        // Unlike pttDescriptorForLine, an empty PTT port name does not stand for the rig port
        // here, since samePorts rejects it.
        if (rig.samePorts(settings.pttPortName, settings.rigPortName) && rigFd >= 0) {
            // A separate port left from earlier is closed before its number is overwritten, or the
            // descriptor would leak.
            if (rig.m_connection.ptt_fd >= 0 && !rig.m_keying.shared) {
                int closing = rig.m_connection.ptt_fd;
                rig.link().closeKeyingPort(closing);
            }
            rig.m_connection.ptt_fd = rigFd;
            rig.m_keying.shared = true;
            rig.m_keying.openedPath.clear();
        } else if (rig.m_connection.ptt_fd >= 0 && !rig.m_keying.shared) {
            debugLog(QStringLiteral("openPTTPort %1 is already open %2").arg(settings.pttPortName).arg(int(rig.m_connection.ptt_fd)));
        } else {
            KeyingSteps::openSeparateKeyingPort(rig, settings, settings.baud, settings.stopBitsIndex, false);
        }
        open = rig.m_connection.ptt_fd >= 0;
    }
    // Called once both locks are released, so the window hooks do not run while this method holds
    // up polling or keying.
    KeyingSteps::enableKeyer(rig, open, open);
    return open;
}

// A WinKeyer needs a port of its own; its handshake runs on its own queue
// once the device has settled (it can wait 4 s: never on the main thread),
// and a keyer that does not answer closes it.
bool MyRadioController::KeyingSteps::openWinKeyerPort(MyRadioController &rig, const KeyingSettings &settings)
{
    // Refused by name alone, even when the rig port is closed at the moment, because the radio
    // would need the same port later.
    if (rig.samePorts(settings.pttPortName, settings.rigPortName)) {
        UserAlertPresenter::presentWarning(QStringLiteral("WKUSB and Radio cannot share the same serial port"),
                                           QStringLiteral("Port: %1").arg(settings.pttPortName),
                                           QStringLiteral("openPTTPort"));
        KeyingSteps::enableKeyer(rig, false, false);
        return false;
    }
    bool open = false;
    {
        std::lock_guard keying(rig.m_keying.mutex);
        // A borrowed descriptor is replaced without closing it, as it belongs to the rig. A port
        // already open as the keyer's own is kept, and the handshake runs on it again.
        if (rig.m_connection.ptt_fd < 0 || rig.m_keying.shared)
            KeyingSteps::openSeparateKeyingPort(rig, settings, keyingWinKeyerBaud, 0, true);
        open = rig.m_connection.ptt_fd >= 0;
    }
    if (open) {
        // The job starts 450 ms later and holds a bare reference to the controller, so this token
        // tells it whether the controller still exists.
        std::weak_ptr<int> alive = rig.m_lifetime;
        const QString port = settings.pttPortName;
        rig.m_queues.wkusbInit->after(keyingWinKeyerStartDelay, [&rig = rig, alive, port] {
            if (!alive.lock())
                return;
            std::function<bool()> init;
            {
                // The hook is copied and then called without the lock: the handshake can take
                // seconds, and PTT needs the same lock meanwhile.
                std::lock_guard keying(rig.m_keying.mutex);
                init = rig.m_keying.hooks.initWKUSB;
            }
            // A missing hook counts as a failed handshake, so the port is closed again.
            if (init && init())
                return;
            rig.onMain([&rig = rig, port] {
                UserAlertPresenter::presentWarning(QStringLiteral("Unable to Init WKUSB."),
                                                   QStringLiteral("WKUSB Port: %1").arg(port),
                                                   QStringLiteral("openPTTPort"));
                rig.closePTTPort();
            });
        });
    }
    // The controls are enabled and true is returned before the handshake has run; a failure is
    // reported later and closePTTPort then disables them.
    KeyingSteps::enableKeyer(rig, open, open);
    return open;
}

bool MyRadioController::KeyingSteps::keyingThroughRig(MyRadioController &rig, bool possible)
{
    // Three things must hold together: a suitable configuration, the _vfo flag and an open rig
    // port. ptt_fd is neither needed nor changed.
    const bool usable = possible && rig.m_connection._vfo.load() && rig.portIsOpen();
    KeyingSteps::enableKeyer(rig, usable, usable);
    return usable;
}

void MyRadioController::KeyingSteps::enableKeyer(MyRadioController &rig, bool controls, bool sendControls)
{
    std::function<void(bool)> enableControls;
    std::function<void(bool)> enableSendControls;
    {
        std::lock_guard keying(rig.m_keying.mutex);
        enableControls = rig.m_keying.hooks.enableKeyerControls;
        enableSendControls = rig.m_keying.hooks.enableKeyerSendControls;
    }
    if (!enableControls && !enableSendControls)
        return;
    // The lambda carries copies of the hooks and flags, so it needs neither the lock nor the
    // controller when it runs.
    rig.onMain([enableControls, enableSendControls, controls, sendControls] {
        if (enableControls)
            enableControls(controls);
        if (enableSendControls)
            enableSendControls(sendControls);
    });
}

bool MyRadioController::samePorts(const QString &first, const QString &second)
{
    // Two empty names are not the same port. "COM3" equals "com3", but only the text is compared,
    // so two names for one device count as different ports.
    return !first.isEmpty() && first.compare(second, Qt::CaseInsensitive) == 0;
}

// A descriptor shared with the rig is only forgotten: the rig port keeps it.
void MyRadioController::closePTTPort()
{
    const KeyingSettings settings = KeyingSettings::fromPreferences();
    std::function<void()> closeWinKeyer;
    {
        // Held through the whole close so that no line is set on a dying descriptor. The
        // closeWKUSB hook runs under it too, so it must not wait for a thread that needs the
        // keying lock.
        std::lock_guard keying(m_keying.mutex);
        const int fd = m_connection.ptt_fd;
        if (fd >= 0 && !m_keying.shared) {
            debugLog(QStringLiteral("closePTTPort: fd:%1, Radio fd:%2").arg(fd).arg(link().radioDescriptor()));
            // The keyer's own closing step comes first, while its descriptor is still open.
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
    // The keyer window is disabled even when no port was open, so its controls cannot stay enabled
    // after a close.
    KeyingSteps::enableKeyer(*this, false, false);
}

// ---- VOX ----

bool MyRadioController::KeyingSteps::radioHasVoxSwitch(const MyRadioController &rig)
{
    // Both must hold: CW is sent by the radio itself and the model is in the list above.
    return KeyingSettings::fromPreferences().radioKeying() && keyingModelHasVox(rig.pollModel().radioType);
}

// Runs on the radio queue between polls; the caller waits.
bool MyRadioController::KeyingSteps::readVoxState(MyRadioController &rig)
{
    bool on = false;
    // sync returns after the job is done, which is what allows the job to write to a local through
    // a reference.
    rig.m_queues.tuneRadio->sync([&rig = rig, &on] {
        std::lock_guard poll(rig.m_poll.pollLock);
        // A radio that gives no answer is read as VOX off.
        on = rig.commands().readVox().value_or(false);
    });
    return on;
}

bool MyRadioController::getVox()
{
    // False also stands for a radio without the switch, and the display is then left as it was.
    if (!KeyingSteps::radioHasVoxSwitch(*this))
        return false;
    const bool on = KeyingSteps::readVoxState(*this);
    if (debug())
        debugLog(QStringLiteral("getVox:%1").arg(keyingYesNo(on)));
    voxStatusDisplay(on);
    return on;
}

void MyRadioController::setVox(bool on)
{
    if (!KeyingSteps::radioHasVoxSwitch(*this))
        return;
    m_queues.tuneRadio->sync([this, on] {
        std::lock_guard poll(m_poll.pollLock);
        commands().writeVox(on);
    });
    if (debug())
        debugLog(QStringLiteral("setVox:%1").arg(keyingYesNo(on)));
    // Shows the value just asked for; the radio is not read again.
    voxStatusDisplay(on);
}

void MyRadioController::restoreVox()
{
    if (!KeyingSettings::fromPreferences().radioKeying())
        return;
    const bool wanted = m_connection.vox_default_state.load();
    // Writes to the radio only on a difference. For a model without the switch getVox answers
    // false, and if the default is on, setVox returns without sending anything.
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
    // An empty text clears the display when VOX is off.
    onMain([show, on] { show(on ? QStringLiteral("VOX") : QString()); });
}

// ---- Tuner ----

void MyRadioController::startAutoTune()
{
    const int type = pollModel().radioType;
    // Other radio types return without a command being sent.
    if (type < keyingFirstFlexType || type > keyingLastFlexType)
        return;
    commands().startAutoTune();
}
