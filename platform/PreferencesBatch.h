#pragma once

#include <memory>

class Preferences;

// Many settings loaded at once through one preference store. Making a store
// checks the store's files again (a few file look-ups each); the hundreds of
// settings loaded while the program builds its parts would pay that one by
// one. The stores of one process share what they hold, so a setting loaded
// through the batch's store reads what a store of its own would have read.
//
// Open on one thread for the span of such a build; settings loaded on other
// threads still make their own stores. Batches nest: the outermost store
// serves them all.
class PreferencesBatch
{
public:
    PreferencesBatch();
    ~PreferencesBatch();
    PreferencesBatch(const PreferencesBatch &) = delete;
    PreferencesBatch &operator=(const PreferencesBatch &) = delete;

    // The store of the batch open on the calling thread; null when none is.
    static Preferences *current();

private:
    std::unique_ptr<Preferences> m_store; // null in a nested batch
};
