/*
 * Maps a call and service to a cache file and moves whole replies in and out of it. A path comes
 * from filePath, which is empty for a refused call, and readFresh and write then take that path.
 * The two share the folder index: write reports each new file to it, and readFresh asks it before
 * looking at the disk.
 */
#include "lookup/ReplyCache.h"

#include "core/CacheFiles.h"
#include "core/CacheFolderIndex.h"
#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString ReplyCache::extension(qint64 service)
{
    return service == LookupService::HamCall ? QStringLiteral(".dat") : QStringLiteral(".xml");
}

bool ReplyCache::usableCall(const QString &call)
{
    if (call.isEmpty() || call.size() > longestCall)
        return false;
    // isLetterOrNumber accepts letters of every script, so the code below 128 is tested as well. A
    // dot fails too, so ".." never reaches a path.
    for (QChar c : call) {
        const bool letterOrDigit = c.unicode() < 128 && c.isLetterOrNumber();
        if (!letterOrDigit && c != QLatin1Char('/') && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

QString ReplyCache::filePath(const QString &folder, const QString &call, qint64 service)
{
    if (folder.isEmpty() || !usableCall(call))
        return QString();
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + CacheFiles::cacheFileName(call) + extension(service);
}

std::optional<QByteArray> ReplyCache::readFresh(const QString &path, double ageDays)
{
    // Most calls have no reply cached: the index says so without a file check.
    if (!CacheFolderIndex::shared().mayHold(path) || CacheFiles::cacheFileMissingOrOld(path, ageDays))
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > largestReply) {
        debugLog(QStringLiteral("ReplyCache:readFresh:not a callbook reply:[%1] size:[%2]").arg(path).arg(info.size()));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("ReplyCache:readFresh:unreadable:[%1] error:[%2]").arg(path, file.errorString()));
        return std::nullopt;
    }
    // Asks for one byte over the limit, 1048577, so a file that grew after the size check shows
    // itself and is dropped, not returned cut short.
    QByteArray data = file.read(largestReply + 1);
    if (data.isEmpty() || data.size() > largestReply)
        return std::nullopt;
    return data;
}

bool ReplyCache::write(const QString &path, const QByteArray &reply, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the old one only in commit, so a failed
    // write leaves the earlier reply whole.
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(reply) != reply.size() || !file.commit()) {
        if (error)
            *error = path.isEmpty() ? QStringLiteral("no cache file") : file.errorString();
        return false;
    }
    // Told only after commit: readFresh trusts the index and would skip a file it had not heard
    // of.
    CacheFolderIndex::shared().noteWritten(path);
    return true;
}
