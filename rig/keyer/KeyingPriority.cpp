#include "rig/keyer/KeyingPriority.h"

#include <pthread.h>
#include <sched.h>

namespace {

// Low among real-time priorities: above every normal thread, below the
// kernel's own and any audio server's.
constexpr int keyingPriority = 10;

} // namespace

KeyingPriority::KeyingPriority()
{
    sched_param current{};
    if (pthread_getschedparam(pthread_self(), &m_policy, &current) != 0)
        return;
    m_priority = current.sched_priority;
    const sched_param raised{keyingPriority};
    m_raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &raised) == 0;
}

KeyingPriority::~KeyingPriority()
{
    if (!m_raised)
        return;
    const sched_param restored{m_priority};
    pthread_setschedparam(pthread_self(), m_policy, &restored);
}
