// The call cache: the entity each resolved call or prefix came to, kept in
// memory and in the cache folder between runs.

#include "reference/QBDXCCController.h"

#include "platform/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

void QBDXCCController::cacheDXCCforPrefix(const QString &key, qint32 number)
{
    m_callCache.store(DxccCallCacheKey(key), number);
}

std::optional<qint32> QBDXCCController::readCache(const QString &key)
{
    return m_callCache.read(DxccCallCacheKey(key));
}

QString QBDXCCController::dxccCachePath() const
{
    return QDir(m_appDelegate->dataCachePath()).filePath(QStringLiteral("dxcc.plist"));
}

// Replaces the cache in memory with the file's entries. A missing, oversized or undecodable file
// leaves the entries empty, and that empty set is still handed to the cache.
void QBDXCCController::readDXCCCache()
{
    const QString path = dxccCachePath();
    DxccCallCacheTable::Entries entries;
    QFile file(path);
    if (file.exists()) {
        // Checked before readAll, so an oversized archive is never brought into memory.
        if (file.size() > DxccCallCache::maxArchiveBytes) {
            debugLog(QStringLiteral("readDXCCCache:%1 is larger than %2 bytes, starting empty")
                         .arg(path)
                         .arg(DxccCallCache::maxArchiveBytes));
        } else if (file.open(QIODevice::ReadOnly)) {
            QString error;
            if (auto decoded = DxccCallCache::decodeArchive(file.readAll(), &error))
                entries = std::move(*decoded);
            else
                debugLog(QStringLiteral("readDXCCCache:cannot decode %1 [%2], starting empty").arg(path, error));
        }
    }
    // Taken now because the entries are moved away on the next step.
    const qsizetype count = entries.size();
    if (!m_callCache.replace(std::move(entries)))
        return;
    debugLog(QStringLiteral("loadDxccs:readDXCCCache:cache entries:%1 path:%2").arg(count).arg(path));
}

// Without content from the cache the file on disk is left as it is.
void QBDXCCController::writeDXCCCache()
{
    const std::optional<DxccCallCacheTable::Entries> entries = m_callCache.content();
    if (!entries)
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open
    // or write skips the commit through the && chain, so the earlier cache file survives.
    QSaveFile file(dxccCachePath());
    const bool written = file.open(QIODevice::WriteOnly) && file.write(DxccCallCache::encodeArchive(*entries)) >= 0
                         && file.commit();
    if (!written)
        debugLog(QStringLiteral("writeDXCCCache:Error writing _dxccCallCacheDictionary, %1 calls").arg(entries->size()));
}

void QBDXCCController::pruneDxccCache()
{
    m_callCache.prune();
}

void QBDXCCController::maintainDXCCCache()
{
    // shutDown sets this flag and then writes the cache itself.
    if (m_shuttingDown)
        return;
    // Pruning comes first so that the file receives the reduced cache.
    pruneDxccCache();
    writeDXCCCache();
}

void QBDXCCController::resetDxccCache()
{
    // Memory is emptied before the file goes. If that fails the file is kept too; otherwise
    // removing it stops the next readDXCCCache from bringing the old entries back.
    if (!m_callCache.reset())
        return;
    debugLog(QStringLiteral("dxccController:resetDxccCache:dxccCallCacheDictionary emptied"));
    QFile file(dxccCachePath());
    if (!file.exists())
        return;
    if (file.remove())
        debugLog(QStringLiteral("dxccController:resetDxccCache plist deleted"));
    else
        debugLog(QStringLiteral("deleteFileIfExits:delete error:[%1]").arg(file.errorString()));
}
