#pragma once

#include "platform/NamedLock.h"
#include "reference/DxccCallCacheKey.h"
#include "reference/DxccCallCacheTable.h"
#include "reference/DxccPrefixTables.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// Calls resolved before, key to entity number, so a call seen again costs one
// probe. The cache also keeps the entity records of the prefix list it
// answers from, so a hit finds the entity's record without a second look-up.
// A hit is read without taking the lock (see DxccCallCacheTable); everything
// that changes the cache holds it.
//
// Every operation takes the cache lock with the usual deadline and, on
// time-out, logs and gives its empty result.
class DxccCallCache
{
public:
    static constexpr qsizetype pruneAbove = 50000;
    static constexpr qsizetype pruneDownTo = 25000;
    static constexpr qint64 maxArchiveBytes = 16 * 1024 * 1024;

    DxccCallCache();

    NamedLock &lock() { return m_lock; }
    qsizetype size() const { return m_size.load(std::memory_order_relaxed); }
    // Counts the changes that can alter an answer read from the cache: a
    // cached number changed or dropped, the content replaced, a new prefix
    // list taken over. Adding a call that was missing alters none.
    quint64 changes() const { return m_changes.load(std::memory_order_acquire); }

    // Lets the processor fetch the key's slot while the caller does other
    // work; takes no lock.
    void prefetch(const DxccCallCacheKey &key) const { m_entries.prefetch(key); }
    void store(const DxccCallCacheKey &key, qint32 number);
    std::optional<qint32> read(const DxccCallCacheKey &key);
    // The record of the cached number in the current prefix list, or none.
    DxccPtr readRecord(const DxccCallCacheKey &key);

    // Replaces the whole content; false when the lock was not had.
    bool replace(const DxccCallCacheTable::Entries &entries);
    // A copy of the content for writing; none when the lock was not had.
    std::optional<DxccCallCacheTable::Entries> content();
    // Above pruneAbove entries, drops entries in the table's own order until
    // pruneDownTo remain.
    void prune();
    bool reset();

    // Takes over a newly loaded prefix list and moves cached calls that are
    // now exceptions of another entity. The caller holds the collections lock.
    void adoptPrefixList(const DxccPrefixTablesPtr &tables);

    static QByteArray encodeArchive(const DxccCallCacheTable::Entries &entries);
    // Entries of a cache archive; text keys with 32-bit numbers only. Sets
    // *error and gives none for anything that is not such an archive.
    static std::optional<DxccCallCacheTable::Entries> decodeArchive(const QByteArray &bytes, QString *error);

private:
    // The records of one list by entity number: the numbers entities have
    // (up to a thousand or so) index an array, any other number a hash.
    struct EntityRecords
    {
        explicit EntityRecords(const QHash<qint32, DxccPtr> &dictionary);
        DxccPtr value(qint32 number) const
        {
            if (number >= 0 && size_t(number) < byNumber.size())
                return byNumber[size_t(number)];
            return others.value(number);
        }
        std::vector<DxccPtr> byNumber;
        QHash<qint32, DxccPtr> others;
    };

    bool acquire(const char *method);
    void updateSize() { m_size.store(m_entries.size(), std::memory_order_relaxed); }
    void noteChange() { m_changes.fetch_add(1, std::memory_order_acq_rel); }
    DxccPtr recordOf(qint32 number) const;

    NamedLock m_lock;
    DxccCallCacheTable m_entries;
    // The entity records of the current prefix list, read by hits without
    // the lock. Each list's records stay for the cache's life (a few hundred
    // records per load), so a reader never holds a dangling pointer.
    std::atomic<const EntityRecords *> m_entityRecords{nullptr};
    std::vector<std::unique_ptr<const EntityRecords>> m_entityRecordsOfEveryList;
    std::atomic<qsizetype> m_size{0};
    std::atomic<quint64> m_changes{0};
};
