#include "reference/DxccPrefixListCache.h"

#include <QList>

#include <mutex>

namespace {

struct Entry
{
    QByteArray data;
    DxccPrefixTablesPtr tables;
};

struct Kept
{
    std::mutex mutex;
    QList<Entry> newestFirst;
};

Kept &kept()
{
    static Kept instance;
    return instance;
}

// Moves the entry for these bytes to the front; none when there is none.
DxccPrefixTablesPtr takeToFront(QList<Entry> &entries, const QByteArray &data)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).data == data) {
            entries.move(i, 0);
            return entries.constFirst().tables;
        }
    }
    return nullptr;
}

} // namespace

DxccPrefixListCache::Found DxccPrefixListCache::obtain(const QByteArray &data, const Build &build)
{
    Kept &cache = kept();
    {
        std::lock_guard guard(cache.mutex);
        if (DxccPrefixTablesPtr tables = takeToFront(cache.newestFirst, data))
            return {std::move(tables), false};
    }
    DxccPrefixTablesPtr built = build(data);
    if (!built)
        return {nullptr, true};
    // Lists let go here are freed outside the lock, with the last reader.
    QList<Entry> dropped;
    {
        std::lock_guard guard(cache.mutex);
        // Another service may have parsed the same bytes meanwhile: both
        // lists are alike, and the one kept first stays the shared one.
        if (DxccPrefixTablesPtr tables = takeToFront(cache.newestFirst, data))
            return {std::move(tables), true};
        cache.newestFirst.prepend({data, built});
        while (cache.newestFirst.size() > capacity)
            dropped.append(cache.newestFirst.takeLast());
    }
    return {std::move(built), true};
}

void DxccPrefixListCache::clear()
{
    QList<Entry> dropped;
    std::lock_guard guard(kept().mutex);
    dropped.swap(kept().newestFirst);
}
