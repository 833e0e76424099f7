/*
 * Runs a flashing light as a small state machine. setDuplicateLight() sets the first colour and
 * starts a repeating timer, whose ticks hop to the main queue, where oneSecondTimer() swaps gray
 * with a lit colour. A step that arrives while the light is off changes nothing.
 */
#include "log/entry/DuplicateLight.h"

#include "core/DispatchTimers.h"

namespace {

constexpr std::uint64_t flashIntervalNs = 1000000000ULL;
constexpr std::uint64_t flashLeewayNs = 100000000ULL;

} // namespace

DuplicateLight::DuplicateLight(DispatchQueuePtr dupQueue, QObject *parent)
    : QObject(parent)
    , m_dupQueue(std::move(dupQueue))
{
}

DuplicateLight::~DuplicateLight()
{
    // m_alive holds the only lasting reference, so after this reset a step still waiting on the
    // main queue fails its lock() and never touches the destroyed object.
    m_alive.reset();
    cancelTimer();
}

void DuplicateLight::cancelTimer()
{
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
}

void DuplicateLight::setDuplicateLight(bool on)
{
    m_enabled = on;
    cancelTimer();
    if (!on) {
        m_bulb = Bulb::gray;
        emit changed();
        return;
    }
    m_bulb = Bulb::green;
    emit changed();
    // A weak hold: a flash step queued just before the panel goes finds it gone.
    std::weak_ptr<int> alive = m_alive;
    m_timer = qb_create_dispatch_timer(flashIntervalNs, flashLeewayNs, m_dupQueue, [this, alive] {
        DispatchQueue::main()->async([this, alive] {
            if (alive.lock())
                oneSecondTimer();
        });
    });
}

void DuplicateLight::oneSecondTimer()
{
    if (!m_enabled)
        return;
    // From green, the first tick gives gray with a red call, the second green or red with the call
    // back to normal.
    if (m_bulb != Bulb::gray) {
        m_bulb = Bulb::gray;
        m_contestCallRed = true;
    } else {
        m_bulb = m_dupConfirmed ? Bulb::green : Bulb::red;
        m_contestCallRed = false;
    }
    emit changed();
}

void DuplicateLight::setBulb(Bulb bulb)
{
    if (m_bulb == bulb)
        return;
    m_bulb = bulb;
    emit changed();
}

QString DuplicateLight::bulbFileName(Bulb bulb)
{
    switch (bulb) {
    case Bulb::green:
        return QStringLiteral("green_ball.png");
    case Bulb::red:
        return QStringLiteral("red_ball.png");
    case Bulb::gray:
        break;
    }
    return QStringLiteral("gray_ball.png");
}
