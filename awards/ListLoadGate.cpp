/*
 * Counts the loads inside under one mutex, so entering and closing cannot cross: a load is either
 * refused or waited for.
 */
#include "awards/ListLoadGate.h"

bool ListLoadGate::enter()
{
    std::lock_guard guard(m_mutex);
    if (m_closed)
        return false;
    ++m_inside;
    return true;
}

void ListLoadGate::leave()
{
    {
        std::lock_guard guard(m_mutex);
        --m_inside;
    }
    m_empty.notify_all();
}

void ListLoadGate::close()
{
    std::unique_lock lock(m_mutex);
    m_closed = true;
    m_empty.wait(lock, [this] { return m_inside == 0; });
}
