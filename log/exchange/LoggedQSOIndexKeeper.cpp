/*
 * Passes one index between the keeper and its callers by swaps under the mutex: take empties the
 * keeper, so a later take finds nothing until keep is called again.
 */
#include "log/exchange/LoggedQSOIndexKeeper.h"

#include "log/exchange/LoggedQSOIndex.h"

LoggedQSOIndexKeeper::LoggedQSOIndexKeeper() = default;

// Defined here because deleting through the unique_ptr needs the complete LoggedQSOIndex.
LoggedQSOIndexKeeper::~LoggedQSOIndexKeeper() = default;

// Indexes are filed and freed outside the lock: on a big log that takes a
// while.
std::unique_ptr<LoggedQSOIndex> LoggedQSOIndexKeeper::take(quint64 contentsGeneration)
{
    std::unique_ptr<LoggedQSOIndex> kept;
    QSOList unfiled;
    bool current = false;
    {
        std::lock_guard lock(m_mutex);
        kept.swap(m_index);
        unfiled.swap(m_unfiled);
        current = m_contentsGeneration == contentsGeneration;
    }
    // A stale index is already out of the keeper and dies on this return.
    if (!current || !kept)
        return {};
    kept->add(std::move(unfiled));
    return kept;
}

void LoggedQSOIndexKeeper::keep(std::unique_ptr<LoggedQSOIndex> index, QSOList unfiled, quint64 contentsGeneration)
{
    std::lock_guard lock(m_mutex);
    // The replaced index leaves in the parameter, which outlives the lock.
    index.swap(m_index);
    unfiled.swap(m_unfiled);
    m_contentsGeneration = contentsGeneration;
}

void LoggedQSOIndexKeeper::drop()
{
    // Declared before the lock, so destroyed after its release.
    std::unique_ptr<LoggedQSOIndex> gone;
    QSOList goneUnfiled;
    std::lock_guard lock(m_mutex);
    gone.swap(m_index);
    goneUnfiled.swap(m_unfiled);
}
