/*
 * Checks a position by the rule parks use and stores the two counts separately, so an unlocked
 * reader may see one updated without the other.
 */
#include "reference/Summit.h"

#include "reference/Park.h"

void Summit::setCounts(qint32 worked, qint32 confirmed) const
{
    m_worked.store(worked, std::memory_order_relaxed);
    m_confirmed.store(confirmed, std::memory_order_relaxed);
}

bool Summit::validGeo() const
{
    return Park::validGeo(grid, latitude, longitude);
}
