/*
 * A thread-local pointer shows nested batches that a store is open; only the batch that made the
 * store clears it, so it must end last.
 */
#include "platform/PreferencesBatch.h"

#include "platform/Preferences.h"

namespace {

thread_local Preferences *t_batchStore = nullptr;

} // namespace

PreferencesBatch::PreferencesBatch()
{
    if (t_batchStore)
        return;
    m_store = std::make_unique<Preferences>();
    t_batchStore = m_store.get();
}

PreferencesBatch::~PreferencesBatch()
{
    if (m_store)
        t_batchStore = nullptr;
}

Preferences *PreferencesBatch::current() { return t_batchStore; }
