// The driver of MyRotorController: its start after the link is up, gotos
// and stops, the start-up exchange, the driver stop and the read-back.
#include "rotor/MyRotorController.h"

#include "platform/DebugLog.h"
#include "rig/serial/SerialPort.h"
#include "rig/serial/SerialTiming.h"
#include "rotor/RotorDrivers.h"
#include "rotor/RotorHost.h"
#include "rotor/RotorReadBack.h"
#include "rotor/RotorSettings.h"

#include <QElapsedTimer>
#include <sys/ioctl.h>

namespace {

// Also sets how long the bulb stays lit, in flashBulb.
constexpr std::uint64_t pollNanoseconds = 2000000000ull;
// How long polls by rotorReadBack are held off after a goto or stop.
constexpr double writingSeconds = 1.0;
constexpr double startUpDelaySeconds = 3.0;

// Writes the low eight bits, highest first: 5 gives "00000101".
QString handshakeBits(int bits)
{
    QString text;
    for (int bit = 7; bit >= 0; --bit)
        text += (bits >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace

// Serial links start here, then share startDriver with the other links. The read channel is
// started before the driver, whose start-up exchange reads replies.
void MyRotorController::startRotorSerialDriver(const QString &port)
{
    if (!m_link.rotorPortOpen()) {
        debugLog(QStringLiteral("startRotorSerialDriver:port:[%1] Not Open.").arg(port));
        return;
    }
    int bits = 0;
    SerialPort::handShakeStatus(m_link.rotor_serial_fd(), &bits);
    debugLog(QStringLiteral("startRotorSerialDriver:port:[%1] Driver:[%2] debug:%3, handshake:[%4]")
                 .arg(port, m_settings.driverName.value(), m_link.debug() ? QStringLiteral("YES") : QStringLiteral("NO"),
                      handshakeBits(bits)));
    m_link.startRotorReadChannel();
    onMain([this, port] {
        m_enabledTitle = m_settings.driverName.value();
        m_link.readUnsolicited();
        setBeamControlsEnabled(true);
        m_savedPort = port;
        emit panelChanged();
    });
    startDriver();
}

// The driver index is taken now and kept for the start-up exchange, while the read-back timer
// loads the current index at each tick.
void MyRotorController::startDriver()
{
    const int driver = m_driverIndex.load();
    // On the open/close queue, so a close queued meanwhile runs before or
    // after the start-up exchange, never in the middle of it.
    after(startUpDelaySeconds, m_openCloseQueue, [this, driver] {
        // The order matters: startReadBackTimer does nothing unless initRotorController has set
        // m_controllerInitialized. If the port closed during the wait, the exchange returns early
        // and no polling begins.
        initRotorController(driver);
        startReadBackTimer();
    });
    // Serial links have already set this title in startRotorSerialDriver.
    if (m_link.portType() != RotorLink::serialPort)
        onMain([this] {
            m_enabledTitle = m_settings.driverName.value();
            emit panelChanged();
        });
}

void MyRotorController::initRotorController(int driver)
{
    const QString title = RotorDrivers::driverTitles().value(driver);
    if (!m_link.rotorPortOpen()) {
        debugLog(QStringLiteral("initRotorController:Port Not Open, rotorDriver:%1 %2").arg(driver).arg(title));
        return;
    }
    debugLog(QStringLiteral("initRotorController:rotorDriver:%1 %2").arg(driver).arg(title));
    if (driver == RotorDrivers::rotctld) {
        // rotorGoto passes each rotctld azimuth through these limits, so those of an earlier
        // connection must not carry over.
        m_rotctlLimits.reset();
        sendRotctlSocketMessage(QStringLiteral("get_info"));
        // Set as soon as the request is sent; gotos and polls do not wait for the answer.
        m_controllerInitialized.store(true);
        onMain([this] {
            m_pollButtonEnabled = true;
            emit panelChanged();
        });
        return;
    }
    m_link.readUnsolicited();
    if (driver == RotorDrivers::gs232 && m_link.portType() == RotorLink::serialPort) {
        // The controller answers its prompt; what it says does not matter.
        for (int i = 0; i < 3; ++i) {
            m_link.sendRotorSerialCommand(PString::fromBytes(QByteArray("\r")));
            PString reply;
            m_link.readRotorResponse(reply, 4, 7);
        }
    }
    m_link.sendRotorSerialCommand(RotorDrivers::startUpCommand(driver));
    m_link.readUnsolicited();
    // Set after the start-up command has gone out, because this flag is what lets gotoBeamHeading
    // and the read-back use the driver.
    m_controllerInitialized.store(true);
    onMain([this] {
        m_pollButtonEnabled = true;
        emit panelChanged();
    });
}

// Clearing the error count and setting the read-back flag also revives polling that an earlier run
// of errors had ended.
void MyRotorController::startReadBackTimer()
{
    if (!m_controllerInitialized.load())
        return;
    m_readBackErrors.store(0);
    m_rotorDoesReadBack.store(true);
    // Replacing a running timer without cancelling it could leave two of them polling the same
    // rotor.
    if (m_readBackTimer)
        m_readBackTimer->cancel();
    // A time scale of 1.0 gives two seconds; 0.01 gives 20 ms.
    const auto period = std::uint64_t(double(pollNanoseconds) * m_services.timeScale);
    // The weak pointer lets a late tick see that the controller has gone, without the timer itself
    // keeping the token alive.
    m_readBackTimer = DispatchTimer::start(period, period / 10, m_readBackQueue, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            rotorReadBackBlock(m_driverIndex.load(), true);
    });
}

// Runs while the link is still open, since some drivers need a last command. It then shuts the
// gates, cancels the timer, waits out a poll under way and finally resets the panel.
void MyRotorController::stopRotorDriver()
{
    debugLog(QStringLiteral("stopRotorDriver"));
    const int driver = m_driverIndex.load();
    const PString last = RotorDrivers::driverStopCommand(driver);
    if (!last.isEmpty() && m_link.rotorPortOpen()) {
        m_link.sendRotorSerialCommand(last);
        // Leaves the last command half a second before the caller goes on to close the port.
        m_link.timing().pause(0.5);
    }
    // Both flags drop before the timer is cancelled, so a tick already queued returns at once in
    // rotorReadBackBlock.
    m_controllerInitialized.store(false);
    m_rotorDoesReadBack.store(false);
    if (m_readBackTimer) {
        m_readBackTimer->cancel();
        m_readBackTimer.reset();
        if (m_link.debug())
            debugLog(QStringLiteral("stopRotorDriver:stop read back timer"));
    }
    // A read-back under way when the timer stopped would otherwise show its
    // bearing after the rotor is closed.
    m_readBackQueue->sync([] {});
    // Stored after the wait above; a poll still finishing could otherwise put its bearing back
    // over noAzimuth.
    rotor_readback_azimuth.store(noAzimuth);
    onMain([this] { m_host.displayRotor(noAzimuth, 0); });
    if (m_link.portType() == RotorLink::serialPort)
        m_link.stopRotorReadChannel();
    onMain([this] {
        m_rotorEnabled = false;
        m_enabledTitle = QStringLiteral("Rotor NOT Connected");
        m_actualBearingText.clear();
        m_sliderBearing = 0.0;
        m_pollButtonEnabled = false;
        rotctld_name.clear();
        setBeamControlsEnabled(false);
        emit panelChanged();
    });
}

// Runs on the goto queue with an azimuth that already includes the band's offset.
void MyRotorController::rotorGoto(double azimuth)
{
    m_link.readUnsolicited();
    debugLog(QStringLiteral("rotorGoto:%1 azimuth").arg(azimuth, 0, 'f', 2));
    // Raised before anything is sent, so that rotorReadBack does not start a poll whose reply
    // could mix with this command.
    m_writingToRotor.store(true);
    const int driver = m_driverIndex.load();
    // The second number is the elevation, fixed at 0.0. If the limits leave 123.44 as it is, the
    // request reads "set_pos 123.4 0.0".
    if (driver == RotorDrivers::rotctld)
        sendRotctlSocketMessage(QString::asprintf("set_pos %0.1f 0.0", m_rotctlLimits.gotoAzimuth(azimuth)));
    else
        m_link.sendRotorSerialCommand(RotorDrivers::gotoCommand(driver, azimuth));
    // Some drivers need a second command to act on the first; for the others the optional is empty
    // and the pause is skipped.
    if (const auto followUp = RotorDrivers::gotoFollowUp(driver)) {
        m_link.timing().pause(RotorDrivers::followUpPauseSeconds);
        m_link.sendRotorSerialCommand(*followUp);
    }
    flashBulb(Bulb::green);
    writingDone();
}

// Sends on the caller's thread, not the goto queue, so a stop does not wait behind a goto that is
// pausing before its follow-up.
void MyRotorController::rotorStop()
{
    flashBulb(Bulb::blue);
    m_host.udpRotorStatusReport(QStringLiteral("Immediate Stop"));
    m_link.readUnsolicited();
    m_writingToRotor.store(true);
    const int driver = m_driverIndex.load();
    if (driver == RotorDrivers::noRotor)
        debugLog(QStringLiteral("rotorStop:No Rotor"));
    if (driver == RotorDrivers::rotctld)
        sendRotctlSocketMessage(QStringLiteral("stop"));
    else
        m_link.sendRotorSerialCommand(RotorDrivers::stopCommand(driver));
    writingDone();
}

void MyRotorController::writingDone()
{
    // Only the last goto or stop clears the flag, a full second after it.
    const int generation = ++m_writeGeneration;
    // A goto at 0 s takes generation 1 and a stop at 0.6 s takes 2. The job at 1.0 s finds 1
    // outdated and returns; the one at 1.6 s clears the flag.
    after(writingSeconds, m_gotoQueue, [this, generation] {
        if (generation != m_writeGeneration.load())
            return;
        m_link.readUnsolicited();
        m_writingToRotor.store(false);
    });
}

void MyRotorController::immediateRotorStop()
{
    if (m_link.rotorPortOpen())
        rotorStop();
}

// The timer keeps ticking after read-back has been given up; the cleared flag turns those ticks
// into no-ops until startReadBackTimer sets it again.
void MyRotorController::rotorReadBackBlock(int driver, bool enabled)
{
    if (!enabled || !m_controllerInitialized.load() || !m_rotorDoesReadBack.load())
        return;
    if (driver == RotorDrivers::rotctld)
        rotctldReadBack();
    else
        rotorReadBack(driver);
}

void MyRotorController::rotorReadBack(int driver)
{
    if (!m_link.rotorPortOpen() || m_writingToRotor.load())
        return;
    // exchange tests and sets in one step, so two polls cannot both get through. The loser returns
    // without clearing the flag, which belongs to the poll still running.
    if (m_pollInProgress.exchange(true)) {
        if (m_link.debug())
            debugLog(QStringLiteral("rotorReadBack:poll Collision."));
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    m_link.readUnsolicited();
    const RotorReadBack::Outcome outcome = RotorReadBack::rotorReadBack(m_link, driver);
    // A driver without read-back ends polling for good and is not counted as an error. An outcome
    // with none of the three set leaves the display unchanged.
    if (outcome.noReadBack)
        m_rotorDoesReadBack.store(false);
    else if (outcome.azimuth)
        readBackBearingDisplay(*outcome.azimuth);
    else if (outcome.failed)
        readBackErrorDisplay();
    // Any return added between the exchange above and this line would have to clear the flag too,
    // or later polls would all count as collisions.
    m_pollInProgress.store(false);
    m_link.readUnsolicited();
    if (!outcome.azimuth)
        return;
    // Nanoseconds to milliseconds: 45,300,000 becomes "45.3 ms". Failed polls returned above, so
    // the last good duration stays on show.
    const QString took = QStringLiteral("%1 ms").arg(double(elapsed.nsecsElapsed()) / 1e6, 0, 'f', 1);
    onMain([this, took] {
        m_pollDurationText = took;
        emit panelChanged();
    });
    if (m_link.debug())
        debugLog(QStringLiteral("rotorReadBack:bytesRead:[%1] azf:[%2] elapsed:%3")
                     .arg(outcome.bytesRead)
                     .arg(*outcome.azimuth, 5, 'f', 1, QLatin1Char('0'))
                     .arg(took));
}

// The stored azimuth, the host and the slider get whole degrees, while the text keeps a decimal:
// 123.7 gives 123 and "123.7". One good reading also resets the error count.
void MyRotorController::readBackBearingDisplay(double azimuth)
{
    const auto whole = std::int32_t(azimuth);
    rotor_readback_azimuth.store(whole);
    m_readBackErrors.store(0);
    onMain([this, azimuth, whole] {
        m_host.displayRotor(whole, 0);
        m_actualBearingText = QStringLiteral("Bearing: %1˚").arg(azimuth, 0, 'f', 1);
        m_sliderBearing = whole;
        emit panelChanged();
    });
    flashBulb(Bulb::green);
}

void MyRotorController::readBackErrorDisplay()
{
    // Callers of rotorReadbackAzimuth() then see that there is no reading instead of an old
    // bearing.
    rotor_readback_azimuth.store(noAzimuth);
    const int errors = ++m_readBackErrors;
    if (m_link.debug())
        debugLog(QStringLiteral("rotorReadBack:readBackErrors:[%1]").arg(errors));
    onMain([this, errors] {
        m_host.displayRotor(noAzimuth, 0);
        m_actualBearingText = QStringLiteral("Readback Error: %1").arg(errors, 2, 10, QLatin1Char('0'));
        emit panelChanged();
    });
    flashBulb(Bulb::yellow);
    // Errors 1 to 15 just show; the 16th in a row stops polling and notifies the operator.
    if (errors < 16)
        return;
    m_rotorDoesReadBack.store(false);
    const QString text = QStringLiteral("Stopping Readback after %1 read back errors").arg(errors);
    debugLog(QStringLiteral("rotorReadBack:") + text);
    onMain([this, text] { m_host.showNotification(QStringLiteral("Readback failed"), text); });
}

void MyRotorController::flashBulb(Bulb bulb)
{
    onMain([this, bulb] {
        m_bulb = bulb;
        const int generation = ++m_bulbGeneration;
        emit panelChanged();
        // 2e9 / 4e9 is 0.5 s, a quarter of the poll period, so the bulb goes grey between polls.
        const double seconds = double(pollNanoseconds) / 4e9;
        // Each flash takes a new generation, so the timer of an earlier flash cannot put out a
        // later one. A plain int is enough, as both steps run on the main thread.
        after(seconds, DispatchQueue::main(), [this, generation] {
            if (generation != m_bulbGeneration)
                return;
            m_bulb = Bulb::grey;
            emit panelChanged();
        });
    });
}

// Main thread only, as it writes panel state; callers on other queues go through onMain.
void MyRotorController::setBeamControlsEnabled(bool enabled)
{
    m_beamControlsEnabled = enabled;
    emit beamControlsChanged(enabled);
    emit panelChanged();
}
