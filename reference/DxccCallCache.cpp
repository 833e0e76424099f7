/*
 * Remembers which entity number each call resolved to and turns a hit into the entity's record
 * from the prefix list in use. Changes to the table happen under the named lock, after which the
 * separate size count is refreshed where the number of entries may differ and the change counter
 * is raised where an earlier answer may no longer hold. readRecord first tries to read without the
 * lock and takes it only when the table reports itself busy. Archives are encoded and decoded by
 * static functions that work on detached entries and so need no lock.
 */
#include "reference/DxccCallCache.h"

#include "platform/DebugLog.h"
#include "platform/KeyedArchive.h"

#include <QCborMap>
#include <QCborStreamWriter>

#include <limits>

namespace {

const QString cacheLockTimeout = QStringLiteral("_dxccCallDictionaryLock:timeout in %1");
const QString cacheDictionaryLockTimeout = QStringLiteral("_dxccCallCacheDictionaryLock:timeout in %1");

} // namespace

// Splits the records at the same bounds that value() tests: 0 to 1023 go to the array, while -1 or
// 1024 goes to the hash. Array slots without a record stay null, so an unknown number gives null
// from either place.
DxccCallCache::EntityRecords::EntityRecords(const QHash<qint32, DxccPtr> &dictionary)
{
    constexpr qint32 arrayedNumbers = 1024;
    byNumber.resize(arrayedNumbers);
    for (auto record = dictionary.cbegin(); record != dictionary.cend(); ++record) {
        if (record.key() >= 0 && record.key() < arrayedNumbers)
            byNumber[size_t(record.key())] = record.value();
        else
            others.insert(record.key(), record.value());
    }
}

DxccCallCache::DxccCallCache()
    : m_lock(QStringLiteral("com.quenbrysoftware.vlmr_dxccCallCacheDictionaryLock"))
{
}

// Resolutions take this lock once per call, so the uncontended case skips
// the deadline bookkeeping.
bool DxccCallCache::acquire(const char *method)
{
    // On true the caller holds the lock and must release it itself; no guard does so here.
    return m_lock.tryLock() || m_lock.lock(method);
}

void DxccCallCache::store(const DxccCallCacheKey &key, qint32 number)
{
    if (!acquire("cacheDXCCforPrefix")) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("cacheDXCCforPrefix")));
        return;
    }
    // Storing the same number again is not a change: 291 over 291 leaves the counter alone, 110
    // over 291 raises it.
    if (const std::optional<qint32> before = m_entries.find(key); before && *before != number)
        noteChange();
    m_entries.insert(key, number);
    // size() reads its own atomic count without the lock, so the count is brought up to date
    // before the lock is released.
    updateSize();
    m_lock.unlock();
}

// A time-out and a missing call both give none, so the caller cannot tell them apart.
std::optional<qint32> DxccCallCache::read(const DxccCallCacheKey &key)
{
    if (!acquire("readCache")) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("readCache")));
        return std::nullopt;
    }
    const std::optional<qint32> number = m_entries.find(key);
    m_lock.unlock();
    return number;
}

DxccPtr DxccCallCache::recordOf(qint32 number) const
{
    // The acquire pairs with the release in adoptPrefixList, so a reader that sees the pointer
    // also sees the finished records behind it. Until a first list is adopted the pointer is null
    // and every number gives no record.
    const EntityRecords *records = m_entityRecords.load(std::memory_order_acquire);
    return records ? records->value(number) : nullptr;
}

DxccPtr DxccCallCache::readRecord(const DxccCallCacheKey &key)
{
    qint32 number = 0;
    switch (m_entries.readWithoutLock(key, &number)) {
    case DxccCallCacheTable::ReadOutcome::Found:
        // A cached number that the current list does not know gives null, just like a call that is
        // not cached.
        return recordOf(number);
    case DxccCallCacheTable::ReadOutcome::Missing:
        return nullptr;
    // The table could not give a settled answer without the lock, so the look-up is repeated under
    // it below.
    case DxccCallCacheTable::ReadOutcome::Busy:
        break;
    }
    if (!acquire("readCache")) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("readCache")));
        return nullptr;
    }
    const std::optional<qint32> cached = m_entries.find(key);
    m_lock.unlock();
    return cached ? recordOf(*cached) : nullptr;
}

bool DxccCallCache::replace(const DxccCallCacheTable::Entries &entries)
{
    NamedLockGuard guard(m_lock, "readDXCCCache");
    if (!guard) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("readDXCCCache")));
        return false;
    }
    m_entries.assign(entries);
    updateSize();
    noteChange();
    return true;
}

std::optional<DxccCallCacheTable::Entries> DxccCallCache::content()
{
    NamedLockGuard guard(m_lock, "writeDXCCCache");
    if (!guard) {
        debugLog(cacheDictionaryLockTimeout.arg(QStringLiteral("writeDXCCCache, %1 calls").arg(size())));
        return std::nullopt;
    }
    // A flat copy: the encoding happens after the lock is released.
    return m_entries.entries();
}

void DxccCallCache::prune()
{
    // Tested without the lock, so the usual case costs one atomic read. 50000 entries are left
    // alone, 50001 are cut to 25000; the wide gap keeps pruning rare.
    if (size() <= pruneAbove)
        return;
    NamedLockGuard guard(m_lock, "pruneDxccCache");
    if (!guard) {
        debugLog(cacheDictionaryLockTimeout.arg(QStringLiteral("pruneDxccCache")));
        return;
    }
    m_entries.keepFirst(pruneDownTo);
    updateSize();
    noteChange();
    debugLog(QStringLiteral("dxccController:pruneDxccCache:down to %1 items").arg(m_entries.size()));
}

// On false the old entries are all still there.
bool DxccCallCache::reset()
{
    NamedLockGuard guard(m_lock, "resetDxccCache");
    if (!guard) {
        debugLog(cacheDictionaryLockTimeout.arg(QStringLiteral("resetDxccCache")));
        return false;
    }
    m_entries.clear();
    updateSize();
    noteChange();
    return true;
}

void DxccCallCache::adoptPrefixList(const DxccPrefixTablesPtr &tables)
{
    NamedLockGuard guard(m_lock, "loadDxccs");
    if (!guard) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("loadDxccs")));
        return;
    }
    auto records = std::make_unique<const EntityRecords>(tables->dxccDictionary());
    // Publishes the pointer while the unique_ptr still owns the records; moving the owner into the
    // vector afterwards does not change their address.
    m_entityRecords.store(records.get(), std::memory_order_release);
    m_entityRecordsOfEveryList.push_back(std::move(records));
    // Hits now name the new list's records.
    noteChange();
    if (m_entries.size() == 0)
        return;
    const QHash<QString, DxccPtr> &exceptions = tables->dxccExceptionsDictionary();
    for (auto exception = exceptions.cbegin(); exception != exceptions.cend(); ++exception) {
        const DxccCallCacheKey key(exception.key());
        const std::optional<qint32> cached = m_entries.find(key);
        const dxcc &record = **exception;
        // Only calls already cached under another number are corrected: a call cached as 291 whose
        // exception now says 6 becomes 6, and exceptions that are not cached are not added. The
        // key exists already, so the size count needs no update.
        if (!cached || *cached == record.dxcc_numeric)
            continue;
        debugLog(QStringLiteral("loadDXCCs:update:[%1] from:[%2] to dxcc:[%3 %4]")
                     .arg(exception.key(), QStringLiteral("%1").arg(*cached, 3),
                          QStringLiteral("%1").arg(record.dxcc_numeric, 3, 10, QLatin1Char('0')), record.dxccEntity));
        m_entries.insert(key, record.dxcc_numeric);
    }
}

QByteArray DxccCallCache::encodeArchive(const DxccCallCacheTable::Entries &entries)
{
    // Streamed rather than built with QCborMap::insert, which searches the
    // map for each key and would make tens of thousands of calls quadratic.
    QByteArray map;
    QCborStreamWriter writer(&map);
    // The map is written with a fixed length, so the count given here must equal the number of
    // pairs that forEach visits, or the result is not valid CBOR.
    writer.startMap(quint64(entries.size()));
    DxccCallCacheTable::forEach(entries, [&writer](const QString &key, qint32 value) {
        writer.append(key);
        writer.append(qint64(value));
    });
    writer.endMap();
    return KeyedArchive::encode(QCborValue::fromCbor(map));
}

std::optional<DxccCallCacheTable::Entries> DxccCallCache::decodeArchive(const QByteArray &bytes, QString *error)
{
    KeyedArchive::Limits limits;
    limits.maxBytes = maxArchiveBytes;
    limits.maxDepth = 4;
    limits.maxElements = 2 * 1000 * 1000;
    // A map of texts to numbers: no archived classes at all.
    const QCborValue root = KeyedArchive::decode(bytes, {}, error, limits);
    if (!root.isMap()) {
        // The error pointer may be null here, and a message already in it is kept, as it can say
        // more than this general one.
        if (error && error->isEmpty())
            *error = QStringLiteral("not a map of calls");
        return std::nullopt;
    }
    const QCborMap map = root.toMap();
    DxccCallCacheTable::Entries entries;
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        // An unusable pair is skipped by itself, so the rest of the archive is still used.
        if (!entry.key().isString() || !entry.value().isInteger())
            continue;
        const qint64 number = entry.value().toInteger();
        // The range is tested on the 64-bit value, because a cast would turn 2147483648 into a
        // negative entity number.
        if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            continue;
        const DxccCallCacheKey key(entry.key().toString());
        // The key itself decides which of the two containers takes the entry, so its form here
        // matches the one that later look-ups build from the same call.
        if (key.isPacked())
            entries.packed.emplace_back(key.packed(), qint32(number));
        else
            entries.text.insert(key.text(), qint32(number));
    }
    return entries;
}
