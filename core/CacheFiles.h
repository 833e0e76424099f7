#pragma once

#include <QString>

// The files of the program's caches: a key's file name and whether a cached
// file is still fresh enough to use. Callable from any queue.
class CacheFiles
{
public:
    // A key (a call sign or a place, outside data) as a file name inside a
    // cache folder: slashes and backslashes become "_", control characters go, upper-cased.
    static QString cacheFileName(const QString &key);
    // True when the file is missing, unreadable, empty or at least days old.
    static bool cacheFileMissingOrOld(const QString &path, double days);
    // True when the file is missing, empty or at least days old.
    static bool cacheFileOld(const QString &path, double days);
};
