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

DxccCallCache::DxccCallCache()
    : m_lock(QStringLiteral("com.quenbrysoftware.vlmr_dxccCallCacheDictionaryLock"))
{
}

void DxccCallCache::store(const QString &key, qint32 number)
{
    NamedLockGuard guard(m_lock, "cacheDXCCforPrefix");
    if (!guard) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("cacheDXCCforPrefix")));
        return;
    }
    m_entries.insert(key, number);
    m_size.store(m_entries.size(), std::memory_order_relaxed);
}

std::optional<qint32> DxccCallCache::read(const QString &key)
{
    NamedLockGuard guard(m_lock, "readCache");
    if (!guard) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("readCache")));
        return std::nullopt;
    }
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend())
        return std::nullopt;
    return *found;
}

DxccPtr DxccCallCache::readRecord(const QString &key)
{
    NamedLockGuard guard(m_lock, "readCache");
    if (!guard) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("readCache")));
        return nullptr;
    }
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend() || !m_tables)
        return nullptr;
    return m_tables->dxccDictionary().value(*found);
}

bool DxccCallCache::replace(Entries entries)
{
    NamedLockGuard guard(m_lock, "readDXCCCache");
    if (!guard) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("readDXCCCache")));
        return false;
    }
    setEntries(std::move(entries));
    return true;
}

std::optional<DxccCallCache::Entries> DxccCallCache::content()
{
    NamedLockGuard guard(m_lock, "writeDXCCCache");
    if (!guard) {
        debugLog(cacheDictionaryLockTimeout.arg(QStringLiteral("writeDXCCCache, %1 calls").arg(size())));
        return std::nullopt;
    }
    // A shallow copy: the encoding happens after the lock is released.
    return m_entries;
}

void DxccCallCache::prune()
{
    if (size() <= pruneAbove)
        return;
    NamedLockGuard guard(m_lock, "pruneDxccCache");
    if (!guard) {
        debugLog(cacheDictionaryLockTimeout.arg(QStringLiteral("pruneDxccCache")));
        return;
    }
    auto entry = m_entries.begin();
    while (m_entries.size() > pruneDownTo && entry != m_entries.end())
        entry = m_entries.erase(entry);
    m_size.store(m_entries.size(), std::memory_order_relaxed);
    debugLog(QStringLiteral("dxccController:pruneDxccCache:down to %1 items").arg(m_entries.size()));
}

bool DxccCallCache::reset()
{
    NamedLockGuard guard(m_lock, "resetDxccCache");
    if (!guard) {
        debugLog(cacheDictionaryLockTimeout.arg(QStringLiteral("resetDxccCache")));
        return false;
    }
    setEntries({});
    return true;
}

void DxccCallCache::adoptPrefixList(const DxccPrefixTablesPtr &tables)
{
    NamedLockGuard guard(m_lock, "loadDxccs");
    if (!guard) {
        debugLog(cacheLockTimeout.arg(QStringLiteral("loadDxccs")));
        return;
    }
    m_tables = tables;
    if (m_entries.isEmpty())
        return;
    const QHash<QString, DxccPtr> &exceptions = tables->dxccExceptionsDictionary();
    for (auto exception = exceptions.cbegin(); exception != exceptions.cend(); ++exception) {
        const auto cached = m_entries.find(exception.key());
        const dxcc &record = **exception;
        if (cached == m_entries.end() || *cached == record.dxcc_numeric)
            continue;
        debugLog(QStringLiteral("loadDXCCs:update:[%1] from:[%2] to dxcc:[%3 %4]")
                     .arg(exception.key(), QStringLiteral("%1").arg(*cached, 3),
                          QStringLiteral("%1").arg(record.dxcc_numeric, 3, 10, QLatin1Char('0')), record.dxccEntity));
        *cached = record.dxcc_numeric;
    }
}

void DxccCallCache::setEntries(Entries entries)
{
    m_entries = std::move(entries);
    m_size.store(m_entries.size(), std::memory_order_relaxed);
}

QByteArray DxccCallCache::encodeArchive(const Entries &entries)
{
    // Streamed rather than built with QCborMap::insert, which searches the
    // map for each key and would make tens of thousands of calls quadratic.
    QByteArray map;
    QCborStreamWriter writer(&map);
    writer.startMap(quint64(entries.size()));
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        writer.append(entry.key());
        writer.append(qint64(entry.value()));
    }
    writer.endMap();
    return KeyedArchive::encode(QCborValue::fromCbor(map));
}

std::optional<DxccCallCache::Entries> DxccCallCache::decodeArchive(const QByteArray &bytes, QString *error)
{
    KeyedArchive::Limits limits;
    limits.maxBytes = maxArchiveBytes;
    limits.maxDepth = 4;
    limits.maxElements = 2 * 1000 * 1000;
    // A map of texts to numbers: no archived classes at all.
    const QCborValue root = KeyedArchive::decode(bytes, {}, error, limits);
    if (!root.isMap()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("not a map of calls");
        return std::nullopt;
    }
    const QCborMap map = root.toMap();
    Entries entries;
    entries.reserve(map.size());
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        if (!entry.key().isString() || !entry.value().isInteger())
            continue;
        const qint64 number = entry.value().toInteger();
        if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            continue;
        entries.insert(entry.key().toString(), qint32(number));
    }
    return entries;
}
