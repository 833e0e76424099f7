#include "rig/core/MyRadioController.h"

#include "core/ThreadChecks.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/keyer/WinKeyer.h"
#include "rig/keyer/WinKeyerHost.h"

#include <QColor>

// The WinKeyer on the PTT/keyer port (CW method 4): rig/keyer's WinKeyer
// does the talking; the controller gives it the port under the keying lock,
// the CW send queue and the keyer's outputs.

namespace {

constexpr int winKeyerDefaultSpeed = 24;

void setKeyerSpeed(CwKeyer *keyer, int wordsPerMinute)
{
    if (!keyer)
        return;
    KeyerSettings settings = keyer->settings();
    settings.wordsPerMinute = wordsPerMinute;
    keyer->setSettings(settings);
}

} // namespace

class MyRadioController::WinKeyerLink : public WinKeyerHost
{
public:
    explicit WinKeyerLink(MyRadioController &rig) : m_rig(rig) {}

    bool withKeyerPort(const std::function<void(int)> &io) override
    {
        std::lock_guard keying(m_rig.m_keying.mutex);
        if (!m_rig.keyerPortPresent())
            return false;
        io(m_rig.m_connection.ptt_fd);
        return true;
    }
    void runOnSendQueue(std::function<void()> job) override { m_rig.m_queues.sendCW->async(std::move(job)); }
    void batchEnded() override { m_rig.cwSending(false); }
    void speedFromPot(int wordsPerMinute) override
    {
        m_rig.onMain([rig = &m_rig, wordsPerMinute] {
            setKeyerSpeed(rig->m_keyer.get(), wordsPerMinute);
            emit rig->cwSpeedFromWinKeyer(wordsPerMinute);
        });
    }
    void showKeyed(const QString &text) override { m_rig.appendStatusString(text, QColor(), true); }
    void showProblem(const QString &text) override { m_rig.appendStatusString(text, QColor(Qt::red), true); }
    bool debugMode() override { return m_rig.debug(); }

private:
    MyRadioController &m_rig;
};

struct MyRadioController::WinKeyerParts
{
    explicit WinKeyerParts(MyRadioController &rig) : link(rig), keyer(link), rig(rig) {}
    ~WinKeyerParts()
    {
        // A handshake under way uses the keyer to its end.
        if (rig.m_queues.wkusbInit)
            rig.m_queues.wkusbInit->drain(std::chrono::seconds(10));
    }
    WinKeyerLink link;
    WinKeyer keyer;
    MyRadioController &rig;
};

std::shared_ptr<MyRadioController::WinKeyerParts> MyRadioController::makeWinKeyer()
{
    KeyingHooks hooks;
    hooks.initWKUSB = [this] { return initWKUSB(); };
    hooks.closeWKUSB = [this] { closeWKUSB(); };
    setKeyingHooks(std::move(hooks));
    return std::make_shared<WinKeyerParts>(*this);
}


bool MyRadioController::initWKUSB()
{
    if (DispatchQueue::isMainThread())
        threadCheckWarning();
    // The stored preferences: the rig's own copy belongs to the main thread.
    bool isNumber = false;
    const double stored = Preferences().value(QStringLiteral("cw_speed")).toString().trimmed().toDouble(&isNumber);
    const int speed = isNumber && stored >= 1 ? int(stored) : winKeyerDefaultSpeed;
    setKeyerSpeed(m_keyer.get(), speed);
    return m_winKeyer->keyer.initWKUSB(speed);
}

void MyRadioController::closeWKUSB()
{
    const int speed = m_winKeyer->keyer.speed();
    // The speed the keyer ended on is the next session's start.
    Preferences().setInt(QStringLiteral("cw_speed"), speed);
    onMain([this, speed] { m_prefs.set(QStringLiteral("cw_speed"), speed); });
    m_winKeyer->keyer.closeWKUSB();
}

void MyRadioController::setWKUSBSpeedQueued(int wordsPerMinute)
{
    m_winKeyer->keyer.setWKUSBSpeedQueued(wordsPerMinute);
}

bool MyRadioController::winKeyerChannelRunning() const { return m_winKeyer->keyer.channelRunning(); }

void MyRadioController::sendWKUSBCW(const QString &text)
{
    // Nothing written (no port, a refused text): the batch is over now, or
    // the poll would stay paused for an end that never comes.
    if (!m_winKeyer->keyer.sendWKUSBCW(text))
        cwSending(false);
}

void MyRadioController::clearWinKeyerBuffer()
{
    if (wkusbKeying())
        m_winKeyer->keyer.clearBuffer();
    else if (routerKeying())
        clearRouterWinKeyerBuffer();
}

bool MyRadioController::winKeyerBusy() const { return m_winKeyer->keyer.busy(); }
