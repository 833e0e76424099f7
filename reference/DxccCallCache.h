#pragma once

#include "platform/NamedLock.h"
#include "reference/DxccPrefixTables.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <optional>

// Calls resolved before, key to entity number, so a call seen again costs one
// hash probe. The cache also keeps the prefix list it answers from, so a hit
// finds the entity's record under the one lock it already holds.
//
// Keys are upper-cased by the callers' rules (prefix, or prefix "~" suffix).
// Every operation takes the cache lock with the usual deadline and, on
// time-out, logs and gives its empty result.
class DxccCallCache
{
public:
    using Entries = QHash<QString, qint32>;

    static constexpr qsizetype pruneAbove = 50000;
    static constexpr qsizetype pruneDownTo = 25000;
    static constexpr qint64 maxArchiveBytes = 16 * 1024 * 1024;

    DxccCallCache();

    NamedLock &lock() { return m_lock; }
    qsizetype size() const { return m_size.load(std::memory_order_relaxed); }

    void store(const QString &key, qint32 number);
    std::optional<qint32> read(const QString &key);
    // The record of the cached number in the current prefix list, or none.
    DxccPtr readRecord(const QString &key);

    // Replaces the whole content; false when the lock was not had.
    bool replace(Entries entries);
    // A copy of the content for writing; none when the lock was not had.
    std::optional<Entries> content();
    // Above pruneAbove entries, drops entries in the map's own order until
    // pruneDownTo remain.
    void prune();
    bool reset();

    // Takes over a newly loaded prefix list and moves cached calls that are
    // now exceptions of another entity. The caller holds the collections lock.
    void adoptPrefixList(const DxccPrefixTablesPtr &tables);

    static QByteArray encodeArchive(const Entries &entries);
    // Entries of a cache archive; text keys with 32-bit numbers only. Sets
    // *error and gives none for anything that is not such an archive.
    static std::optional<Entries> decodeArchive(const QByteArray &bytes, QString *error);

private:
    void setEntries(Entries entries);

    NamedLock m_lock;
    Entries m_entries;
    DxccPrefixTablesPtr m_tables;
    std::atomic<qsizetype> m_size{0};
};
