#pragma once

#include "core/AppFolderPaths.h"

#include <QString>
#include <functional>

// Keeps the cache folders and the debug log folder from growing without end:
// removes files of one extension older than an age limit, folder by folder.
// Touches only the file system and takes no lock, so it runs on any
// background queue, also twice at once.
class CachePurger
{
public:
    using ShuttingDown = std::function<bool()>;

    explicit CachePurger(ShuttingDown shuttingDown = {});

    // Removes from one folder (not recursive) every file with the extension
    // (no dot, any case) whose age is strictly greater than olderThan seconds.
    static void purgeFilesAtPath(const QString &path, double olderThan, const QString &extension);

    // The whole sweep over the caches, in a fixed order; a shut-down that has
    // begun skips the remaining folders.
    void cleanUpFileCaches(const AppFolderPaths &paths) const;

private:
    static QString savedSizeLine(double bytes, const QString &folderName, const QString &extension);

    ShuttingDown m_shuttingDown;
};
