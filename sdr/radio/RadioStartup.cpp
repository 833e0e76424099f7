// The radio connection's start-up sequence, its stream endpoint and the
// keep-alive.
#include "sdr/radio/Radio.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchTimer.h"
#include "sdr/radio/VitaManager.h"

namespace {

// In nanoseconds: one tick a second, with a tenth of a second of leeway.
constexpr std::uint64_t pingIntervalNs = 1'000'000'000;
constexpr std::uint64_t pingLeewayNs = 100'000'000;

} // namespace

// The order at the top matters: StartUDP must store the endpoint before its port can be read, and
// startPingTimer clears the last reply time before the first ping goes out, so that ping's reply
// cannot be wiped by the reset.
void Radio::initializeRadio()
{
    debugLog(QStringLiteral("Radio:initializeRadio"));
    StartUDP();
    // The local reference keeps the endpoint alive while its port is read. It is null when
    // StartUDP failed, and the radio is then told port 0.
    const std::shared_ptr<VitaManager> endpoint = m_vitaManager.load();
    // Only the local path exists, so the radio is always told the port.
    commandToRadio(QStringLiteral("client udpport %1").arg(endpoint ? endpoint->vitaPort() : 0));
    startPingTimer();
    commandToRadio(QStringLiteral("ping"), &Radio::pingResponseCallback);
    commandToRadio(QStringLiteral("client program %1").arg(m_apiProgramName));
    commandToRadio(QStringLiteral("keepalive enable"));
    commandToRadio(QStringLiteral("sub client all"));
    commandToRadio(QStringLiteral("sub slice all"));
    commandToRadio(QStringLiteral("info"), &Radio::infoResponseCallback);
    commandToRadio(QStringLiteral("version"), &Radio::versionResponseCallback);
    commandToRadio(QStringLiteral("ant list"), &Radio::antListResponseCallback);
    commandToRadio(QStringLiteral("mic list"), &Radio::micListResponseCallback);
    commandToRadio(QStringLiteral("eq rx info"));
    commandToRadio(QStringLiteral("eq tx info"));
    commandToRadio(QStringLiteral("profile global info"));
    commandToRadio(QStringLiteral("profile tx info"));
    commandToRadio(QStringLiteral("profile mic info"));
}

// The endpoint is stored only after handleRadio has succeeded, and a failure stores null, so
// readers of m_vitaManager never get one that did not start.
void Radio::StartUDP()
{
    const QString radioName = m_radioInstance ? m_radioInstance->name.value_or(QString()) : QString();
    std::shared_ptr<VitaManager> endpoint = VitaManager::create();
    if (!endpoint->handleRadio(*this)) {
        debugLog(QStringLiteral("Radio:StartUDP:failed to start vitaManager:handleRadio for %1").arg(radioName));
        m_vitaManager.store(nullptr);
        return;
    }
    debugLog(QStringLiteral("Radio:StartUDP:vitaManager started for %1").arg(radioName));
    m_vitaManager.store(std::move(endpoint));
}

void Radio::startPingTimer()
{
    // A second start replaces the running timer instead of doubling the pings.
    stopPingTimer();
    // Until the first reply the age counts from here: the first tick comes
    // before any reply can, and must not find the radio silent for ever.
    m_keepAliveStartMSecs.store(Clock::nowMSecsSinceEpoch());
    // Zero stands for "no reply yet". It is stored after the start time, so a tick that reads this
    // zero also finds the new start.
    m_lastPingRxMSecs.store(0);
    if (debugLogLevel() >= traceLogLevel)
        debugLog(QStringLiteral("Radio:startPingTimer"));
    // The radio owns the timer, so the handler holds the radio weakly; a strong reference would
    // let each keep the other alive.
    const std::weak_ptr<Radio> weak = weak_from_this();
    DispatchTimerPtr timer = DispatchTimer::start(pingIntervalNs, pingLeewayNs, m_radioRunQueue, [weak] {
        if (const std::shared_ptr<Radio> radio = weak.lock(); radio && !radio->m_closed.load())
            radio->pingTimerFired();
    });
    std::lock_guard lock(m_pingTimerMutex);
    m_pingTimer = std::move(timer);
}

void Radio::stopPingTimer()
{
    DispatchTimerPtr timer;
    {
        std::lock_guard lock(m_pingTimerMutex);
        // Taken out under the lock but cancelled after it is released, so cancel never runs with
        // the mutex held.
        timer = std::move(m_pingTimer);
    }
    if (timer)
        timer->cancel();
}

void Radio::pingTimerFired()
{
    const qint64 lastHeard = m_lastPingRxMSecs.load();
    const qint64 since = lastHeard != 0 ? lastHeard : m_keepAliveStartMSecs.load();
    // With the last reply at 10,000 ms and the clock at 12,500 ms the age is 2.5 seconds.
    const double age = double(Clock::nowMSecsSinceEpoch() - since) / 1000.0;
    const QString radioName = m_radioInstance ? m_radioInstance->name.value_or(QString()) : QString();
    if (age > pingWarningSeconds)
        debugLog(QStringLiteral("Radio:pingTimerFired:Warning: %1 last seen %2 seconds ago")
                     .arg(radioName)
                     .arg(age, 0, 'f', 2));
    // An age exactly at the limit still passes and sends the next ping, whether or not the
    // previous one was answered.
    if (age <= pingTimeoutSeconds) {
        commandToRadio(QStringLiteral("ping"), &Radio::pingResponseCallback);
        return;
    }
    // The connection stays open: its owner closes it on hearing state 7.
    debugLog(QStringLiteral("Radio:pingTimerFired:Timeout: %1 last seen %2 seconds ago, sending radioTimedOut "
                            "radio connection state change")
                 .arg(radioName)
                 .arg(age, 0, 'f', 2));
    // Stopped before the state changes, so later ticks do not report the same timeout again.
    stopPingTimer();
    setConnectionState(TimedOut);
    tellDelegate();
}

void Radio::pingResponseCallback(const QString &)
{
    // The reply's text does not matter: its arrival alone restarts the age.
    m_lastPingRxMSecs.store(Clock::nowMSecsSinceEpoch());
    postNotification(QStringLiteral("com.quenbrysoftware.flex.remote_radio_vita_pinged"));
}
