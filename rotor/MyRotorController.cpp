/*
 * Opens and closes the link to the antenna rotor and keeps it in step with the preferences, the
 * ports present and the computer's sleep. Requests meet in openCloseRotor(), which compares the
 * wanted state in m_rotorEnabled with the port type and either opens or closes. Serial opening,
 * driver stopping and closing run as jobs on one serial queue, so they follow each other in the
 * order asked. Results that touch the panel or raise an alert go back to the main thread through
 * onMain(). Sleep and a pulled port share m_wasConnected to remember that the rotor is to be
 * reopened.
 */
#include "rotor/MyRotorController.h"

#include "core/UserAlert.h"
#include "platform/DebugLog.h"
#include "platform/OwnerThreadCall.h"
#include "rig/serial/SerialPort.h"
#include "rig/serial/SerialTiming.h"
#include "rotor/BearingPanel.h"
#include "rotor/RotorDrivers.h"
#include "rotor/RotorHost.h"
#include "rotor/RotorSettings.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString yesNo(bool on) { return on ? QStringLiteral("YES") : QStringLiteral("NO"); }

// Gives the caller's timing if there is one, else creates the system timing in own. The link keeps
// working with the result, so own must be constructed before m_link and outlive it.
SerialTiming &timingOf(const MyRotorController::Services &services, std::unique_ptr<SerialTiming> &own)
{
    if (services.timing)
        return *services.timing;
    own = std::make_unique<SystemSerialTiming>();
    return *own;
}

} // namespace

// The settings and the host are dereferenced here, so both must be given and must outlive the
// controller.
MyRotorController::MyRotorController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_settings(*m_services.settings)
    , m_host(*m_services.host)
    , m_link(timingOf(m_services, m_ownTiming))
    , m_readBackQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_rotor_read_back_queue")))
    , m_gotoQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_rotor_goto_queue")))
    , m_openCloseQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_open_close_rotor_queue")))
{
    // The on/off button waits for the start-up sequence.
    m_enabledTitle = QStringLiteral("Rotor NOT Connected");
    // Loads the preferences without opening the port; that waits for startRotorController().
    readRotorPrefs();
}

MyRotorController::~MyRotorController()
{
    // Jobs posted by onMain() and after() hold a weak reference to this, so those that come up
    // from now on do nothing. Jobs queued directly with this are not covered, which is why the
    // queues are drained below.
    m_alive.reset();
    // Before the queues drain: a socket still signalling would call back into
    // a controller that is half gone.
    closeTCPSocketRotor();
    // The open/close queue sets the timer up: it is cancelled once that queue is idle.
    m_openCloseQueue->drain();
    if (m_readBackTimer)
        m_readBackTimer->cancel();
    // Jobs on these queues use the link, so they must finish before the read channel stops and the
    // port is closed.
    m_gotoQueue->drain();
    m_readBackQueue->drain();
    m_link.stopRotorReadChannel();
    delete m_bearingPanel.data();
    // Takes the descriptor out of the link; a negative value means that no serial port was
    // attached.
    const int fd = m_link.detachSerial();
    if (fd >= 0)
        ::close(fd);
}

// A stored driver name that is not in the list gives -1 from indexOf() and is taken as the first
// entry.
int MyRotorController::driverIndex() const
{
    const int index = int(RotorDrivers::driverTitles().indexOf(m_settings.driverName.value()));
    return index < 0 ? 0 : index;
}

void MyRotorController::readRotorPrefs()
{
    m_link.setPortType(m_settings.portType.value());
    m_link.setCommandDelay(m_settings.commandDelayMilliseconds());
    m_link.setDebug(m_settings.debugState.value() != 0);
    scanRotorPorts();
    // A copy for the queues: openSerialRotor() reads it away from the main thread.
    m_driverIndex.store(driverIndex());
    m_rotorEnabled = m_settings.enabledState.value() != 0;
    emit panelChanged();
}

void MyRotorController::scanRotorPorts()
{
    // Without a port finder the list is empty, and selectedPort() then gives an empty name.
    m_ports = m_services.findPorts ? m_services.findPorts() : QStringList();
    emit portsListChanged();
}

void MyRotorController::startRotorController()
{
    // Releases the on/off button, which the constructor left waiting for this step.
    m_enabledAvailable = true;
    debugLog(QStringLiteral("startRotorController:rotorPortType:%1, rotorDriver:%2, rotor_enabled:%3, debug_enabled:%4")
                 .arg(m_settings.portType.value())
                 .arg(m_settings.driverName.value(), yesNo(m_rotorEnabled), yesNo(m_link.debug())));
    emit panelChanged();
    if (m_rotorEnabled)
        openCloseRotor(QStringLiteral("startRotorController"));
}

// The wish is stored before the port is tried; a failed serial open sets the stored state back to
// 0.
void MyRotorController::setRotorEnabled(bool on)
{
    m_rotorEnabled = on;
    m_settings.enabledState.set(on ? 1 : 0);
    openCloseRotor(QStringLiteral("button:") + m_enabledTitle);
}

// Leaves the stored enabled state alone; callers that want the rotor to stay off at the next start
// write it themselves.
void MyRotorController::setOff(const QString &title)
{
    m_rotorEnabled = false;
    m_enabledTitle = title;
    emit panelChanged();
}

void MyRotorController::failedOpen(const QString &message, const QString &informativeText)
{
    setOff(QStringLiteral("Rotor NOT Connected"));
    UserAlertPresenter::present(UserAlert::warning(message, informativeText, QStringLiteral("openCloseRotor")));
}

// Brings the port to the state in m_rotorEnabled, so the same call serves for opening and closing.
// A missing driver is handled first, then the network port types, then the serial port.
void MyRotorController::openCloseRotor(const QString &sender)
{
    if (!DispatchQueue::isMainThread())
        debugLog(QStringLiteral("openCloseRotor: called off the main thread by %1").arg(sender));
    // The preferences may have changed since the last open, so the link and the driver index are
    // refreshed first.
    m_link.setPortType(m_settings.portType.value());
    m_link.setCommandDelay(m_settings.commandDelayMilliseconds());
    m_driverIndex.store(driverIndex());
    const int baud = SerialPort::popupBaudRate(m_settings.baudName.value());
    const int portType = m_link.portType();
    // The alert is raised only when the operator wanted the rotor on. setOff() gets the current
    // title, so the one failedOpen() has just set stays.
    if (driverIndex() == RotorDrivers::noRotor) {
        debugLog(QStringLiteral("openCloseRotor:No Rotor Driver Selected."));
        if (m_rotorEnabled)
            failedOpen(QStringLiteral("No Rotor Driver Selected."),
                       QStringLiteral("Please select the Rotor Driver from the Rotor preferences"));
        m_settings.enabledState.set(0);
        setOff(m_enabledTitle);
        return;
    }
    if (portType == RotorLink::rotctldPort || portType == RotorLink::tcpPort) {
        if (!m_rotorEnabled) {
            debugLog(QStringLiteral("openCloseRotor:Close TCP/IP socket"));
            stopDriverAndCloseRotorPort();
            return;
        }
        debugLog(QStringLiteral("openCloseRotor:Open TCP/IP socket"));
        openTCPRotor(m_settings.url.value());
        return;
    }
    if (portType != RotorLink::serialPort)
        return;
    const QString port = selectedPort();
    // selectedPort() falls back to the first port found, so an empty name means the scan found
    // none.
    if (port.isEmpty()) {
        debugLog(QStringLiteral("openCloseRotor:Invalid Rotor Port Name Selected."));
        m_settings.enabledState.set(0);
        failedOpen(QStringLiteral("Invalid Rotor Port Name Selected."),
                   QStringLiteral("Please select the Rotor USB/Serial port in the Rotor preferences"));
        return;
    }
    if (!m_rotorEnabled) {
        debugLog(QStringLiteral("openCloseRotor:Close Port: [%1] Driver: [%2] debug_enabled: [%3], called by: [%4]")
                     .arg(port, m_settings.driverName.value())
                     .arg(int(m_link.debug()))
                     .arg(sender));
        stopDriverAndCloseRotorPort();
        return;
    }
    debugLog(QStringLiteral("openCloseRotor:Open %1: [%2] Driver: [%3], debug_enabled:%4], called by: [%5]")
                 .arg(QStringLiteral("Serial"), port, m_settings.driverName.value(), yesNo(m_link.debug()), sender));
    // Shown while the open runs on the queue, so that the main thread does not wait for the port.
    m_enabledTitle = QStringLiteral("Opening...");
    emit panelChanged();
    const int stopBits = m_settings.stopBits.value();
    // Port, baud rate and stop bits are copied into the job, so a later change of the preferences
    // does not alter an open already queued.
    m_openCloseQueue->async([this, port, baud, stopBits] { openSerialRotor(port, baud, stopBits); });
}

// Runs on the open/close queue. On success it attaches the port and schedules the driver start; on
// failure it reports on the main thread.
void MyRotorController::openSerialRotor(const QString &port, int baud, int stopBits)
{
    const int fd = SerialPort::openSerialPort(port, baud, stopBits, true, true, m_link.debug());
    if (fd < 0) {
        // Kept at once, since the calls that follow may overwrite errno.
        const int error = errno;
        m_link.stopRotorReadChannel();
        debugLog(QStringLiteral("Rotor serial port %1 open failed.").arg(port));
        const QString text = QStringLiteral("%1 on port %2\n%3 - %4")
                                 .arg(m_settings.driverName.value(), port)
                                 .arg(error)
                                 .arg(QString::fromLocal8Bit(std::strerror(error)));
        // The stored state, the panel and the alert belong to the main thread.
        onMain([this, text] {
            m_settings.enabledState.set(0);
            failedOpen(QStringLiteral("Unable to Open Rotor Port."), text);
        });
        return;
    }
    m_link.attachSerial(fd);
    const int driver = m_driverIndex.load();
    const double pause = RotorDrivers::pauseAfterPortOpen(driver);
    debugLog(QStringLiteral("openCloseRotor:[%1] open on port [%2] startRotorSerialDriver after %3 seconds, with %4 delay")
                 .arg(m_settings.driverName.value(), port)
                 .arg(pause, 0, 'f', 1)
                 .arg(m_link.commandDelay(), 0, 'f', 1));
    // The driver sets how long the device needs after the port opens. The start is scheduled on
    // the same serial queue, so it does not overlap an open or a close.
    after(pause, m_openCloseQueue, [this, port] { startRotorSerialDriver(port); });
}

void MyRotorController::stopDriverAndCloseRotorPort()
{
    debugLog(QStringLiteral("stopDriverAndCloseRotorPort:Driver:%1").arg(m_settings.driverName.value()));
    // Read now and not in the job: rotorPrefsChanged() sets the new port type right after this
    // call, and the job must close the kind of port that was open.
    const bool tcp = m_link.portType() == RotorLink::rotctldPort || m_link.portType() == RotorLink::tcpPort;
    m_openCloseQueue->async([this, tcp] {
        // The driver stops while the port is still there, before either kind is closed.
        stopRotorDriver();
        if (tcp) {
            onMain([this] { closeTCPSocketRotor(); });
            return;
        }
        // Detached first, so the link no longer holds the descriptor when it is closed.
        int fd = m_link.detachSerial();
        if (fd >= 0)
            SerialPort::closeSerialPort(fd, QStringLiteral("Rotor"), true, m_link.debug(), [this](double seconds) {
                // The waits within the close follow the time scale: 0.5 seconds at a scale of 0.1
                // become 0.05.
                m_link.timing().pause(seconds * m_services.timeScale);
            });
    });
}

// Closes with the old settings, then reopens with the new ones if the rotor was on. A rotor that
// was off stays off and just has the link's settings updated.
void MyRotorController::rotorPrefsChanged()
{
    debugLog(QStringLiteral("rotorPrefsChanged:stop rotor"));
    const bool wasOn = m_rotorEnabled;
    stopDriverAndCloseRotorPort();
    m_link.setPortType(m_settings.portType.value());
    m_link.setDebug(m_settings.debugState.value() != 0);
    if (!wasOn)
        return;
    // The reopen waits for the close: the open/close queue is serial, and the
    // main-queue step the close posts (a TCP socket's) runs before ours.
    m_openCloseQueue->async([this] {
        onMain([this] {
            m_rotorEnabled = true;
            m_settings.enabledState.set(1);
            openCloseRotor(QStringLiteral("rotorPrefsChanged"));
        });
    });
}

void MyRotorController::rotorTCPTextFieldChanged(const QString &url)
{
    // Only a stored address counts as unchanged; a default equal to the typed text is still saved.
    if (m_settings.url.isStored() && m_settings.url.value() == url) {
        debugLog(QStringLiteral("rotorTCPTextFieldChanged:No Change:%1").arg(url));
        return;
    }
    debugLog(QStringLiteral("rotorTCPTextFieldChanged:%1").arg(url));
    const int type = m_settings.portType.value();
    // The address is saved and the rotor restarted only while a network port type is selected.
    if (type == RotorLink::rotctldPort || type == RotorLink::tcpPort) {
        m_settings.url.set(url);
        rotorPrefsChanged();
    }
}

// Takes effect on the running link, with no need to close and reopen the port.
void MyRotorController::rotorDebugChanged(bool on)
{
    m_settings.debugState.set(on ? 1 : 0);
    m_link.setDebug(on);
    emit panelChanged();
}

void MyRotorController::setDebugState(bool on)
{
    // Nothing is stored or signalled when the state is already as asked.
    if (m_link.debug() == on) {
        debugLog(QStringLiteral("setDebugState:Rotor:%1 (already set)").arg(yesNo(on)));
        return;
    }
    debugLog(QStringLiteral("setDebugState:Rotor:%1").arg(yesNo(on)));
    rotorDebugChanged(on);
}

// Network rotors do not depend on the serial ports, so they skip this.
void MyRotorController::portsChanged(bool added, const QStringList &devices)
{
    const int type = m_settings.portType.value();
    if (type == RotorLink::rotctldPort || type == RotorLink::tcpPort)
        return;
    // Read before the new scan: with the stored port gone, selectedPort() would give the first
    // port left. With ports A and B and B stored, removing B would yield A, and the removal would
    // not be recognised.
    const QString selected = selectedPort();
    scanRotorPorts();
    for (const QString &device : devices) {
        debugLog(QStringLiteral("RotorController:portsChanged: port %1 %2")
                     .arg(device, added ? QStringLiteral("Added.") : QStringLiteral("Removed.")));
        if (!added && device == selected && m_rotorEnabled) {
            debugLog(QStringLiteral("RotorController:portsChanged: port Removed:[%1] Stopping Rotor Driver").arg(device));
            // Remembered so that the return of this same device reopens the rotor; another port
            // being added does not.
            m_wasConnected = true;
            m_savedPort = selected;
            stopDriverAndCloseRotorPort();
        } else if (added && m_wasConnected && device == m_savedPort) {
            debugLog(QStringLiteral("RotorController:portsChanged: port Added:[%1] Starting Rotor Driver").arg(device));
            m_wasConnected = false;
            m_rotorEnabled = true;
            openCloseRotor(QStringLiteral("portsChanged"));
        }
    }
    restorePortSelection();
}

// Changes no selection, just logs whether the stored port is present; selectedPort() works the
// choice out afresh from the stored name at each call.
void MyRotorController::restorePortSelection()
{
    if (!m_settings.portName.isStored())
        return;
    const QString stored = m_settings.portName.value();
    if (m_ports.contains(stored))
        debugLog(QStringLiteral("RotorController:portsChanged: Restore Rotor Port Selection:[%1]").arg(stored));
    else
        debugLog(QStringLiteral("RotorController:portsChanged: Cannot Restore Rotor Port Selection:[%1]").arg(stored));
}

// Records whether the rotor was on before closing it, so that receiveWakeNote() reopens just a
// rotor that sleep had closed.
void MyRotorController::receiveSleepNote(const QString &note)
{
    m_wasConnected = m_rotorEnabled;
    debugLog(QStringLiteral("RotorController:receiveSleepNote: %1, connected:%2").arg(note, yesNo(m_wasConnected)));
    if (m_wasConnected)
        stopDriverAndCloseRotorPort();
}

void MyRotorController::receiveWakeNote(const QString &note)
{
    debugLog(QStringLiteral("RotorController:receiveWakeNote: %1, connected:%2").arg(note, yesNo(m_wasConnected)));
    if (!m_wasConnected)
        return;
    // Cleared before the reopen, so a second wake note without a sleep between them does nothing.
    m_wasConnected = false;
    m_rotorEnabled = true;
    m_settings.enabledState.set(1);
    openCloseRotor(QStringLiteral("receiveWakeNote"));
}

void MyRotorController::shutDown()
{
    debugLog(QStringLiteral("RotorController:shutDown:rotor_enabled:[%1]").arg(int(m_settings.enabledState.value())));
    // Read back is switched off first, before the close is asked for.
    m_rotorDoesReadBack.store(false);
    // The port and its timers belong to the main thread; the program ends
    // after this step, so the close is waited for, not posted for later.
    const auto close = [this] {
        if (m_rotorEnabled)
            stopDriverAndCloseRotorPort();
    };
    // The wait is limited by shutDownOnMainWait; when it runs out, this is logged and the shutdown
    // goes on.
    if (!runOnOwnerThread(this, close, shutDownOnMainWait))
        debugLog(QStringLiteral("RotorController:shutDown:the main thread did not close the port in time"));
}

// Runs the job on the main thread later, and drops it if the destructor has reset m_alive by then.
void MyRotorController::onMain(std::function<void()> job)
{
    DispatchQueue::main()->async([alive = std::weak_ptr<bool>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

void MyRotorController::after(double seconds, const DispatchQueuePtr &queue, std::function<void()> job)
{
    const auto delay = std::chrono::nanoseconds(std::int64_t(seconds * m_services.timeScale * 1e9));
    queue->after(delay, [alive = std::weak_ptr<bool>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

// The stored port if it is present, else the first one found; value(0) gives an empty string for
// an empty list.
QString MyRotorController::selectedPort() const
{
    const QString stored = m_settings.portName.value();
    return m_ports.contains(stored) ? stored : m_ports.value(0);
}
