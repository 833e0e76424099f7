/*
 * Counts inputs in one-second windows, each opened by the first input after the previous window
 * ended, and tells a flood's first refusal from the rest.
 */
#include "platform/InputRateLimit.h"

namespace {

constexpr qint64 secondMSecs = 1000;

} // namespace

void InputRateLimit::startSecond(qint64 nowMSecs)
{
    // A second passed over with nothing taken counts as a quiet one.
    const bool followsDirectly = m_secondStart >= 0 && nowMSecs - m_secondStart < 2 * secondMSecs;
    // After refusals in a second begun at 0, a call at 1500 continues the flood; one at 2000 ends
    // it.
    m_refusedLastSecond = followsDirectly && m_refusedThisSecond;
    if (!m_refusedLastSecond)
        m_refusedInFlood = 0;
    m_secondStart = nowMSecs;
    m_takenThisSecond = 0;
    m_refusedThisSecond = false;
}

InputRateLimit::Verdict InputRateLimit::take(qint64 nowMSecs)
{
    // A clock that steps backwards also opens a new second.
    if (m_secondStart < 0 || nowMSecs - m_secondStart >= secondMSecs || nowMSecs < m_secondStart)
        startSecond(nowMSecs);
    if (m_takenThisSecond < m_perSecond) {
        ++m_takenThisSecond;
        return Verdict::Taken;
    }
    ++m_refusedInFlood;
    const bool begins = !m_refusedThisSecond && !m_refusedLastSecond;
    m_refusedThisSecond = true;
    return begins ? Verdict::RefusedFloodBegins : Verdict::Refused;
}

qint64 InputRateLimit::msecsToNextSecond(qint64 nowMSecs) const
{
    if (m_secondStart < 0)
        return 0;
    return qBound<qint64>(0, m_secondStart + secondMSecs - nowMSecs, secondMSecs);
}
