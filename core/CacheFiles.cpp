/*
 * Turns cache keys into file names and judges a cached file by its presence, size and modification
 * time, answering "old" whenever the file cannot be found.
 */
#include "core/CacheFiles.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <QFileInfo>

// Nothing that could climb out of the folder or upset the file system stays.
QString CacheFiles::cacheFileName(const QString &key)
{
    QString name;
    name.reserve(key.size());
    for (QChar c : key) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            name += QLatin1Char('_');
        else if (c.category() != QChar::Other_Control)
            name += c;
    }
    return name.toUpper();
}

bool CacheFiles::cacheFileMissingOrOld(const QString &path, double days)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    if (!info.exists() || !info.isReadable())
        return true;
    return cacheFileOld(path, days);
}

bool CacheFiles::cacheFileOld(const QString &path, double days)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const double ageSeconds = double(Clock::nowMSecsSinceEpoch() - info.lastModified().toMSecsSinceEpoch()) / 1000.0;
    // The limit itself counts as old: days at 0.5 gives 43200 seconds. A modification time ahead
    // of the clock gives a negative age, which stays below a positive limit.
    if (ageSeconds >= days * 86400.0)
        return true;
    return info.size() < 1;
}
