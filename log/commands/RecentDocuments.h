#pragma once

#include "core/Setting.h"

#include <QString>
#include <QStringList>

class QDateTime;

// The logs the user opened or merged lately: kept newest first in the
// setting "recent_documents" for the File menu's Open Recent, and added to
// the desktop's recently-used list (the freedesktop XBEL file
// "recently-used.xbel" in the user's data folder) for the file managers.
class RecentDocuments
{
public:
    static constexpr int maximumCount = 10;

    explicit RecentDocuments(Setting<QStringList> &paths);

    // Puts the path first in the list and records it in the desktop's list.
    void noteRecentDocument(const QString &path);
    // The stored paths whose files still exist, newest first.
    QStringList recentDocuments() const;
    void clearRecentDocuments();

    // Adds or refreshes the file's entry in the XBEL file at xbelPath. A file
    // that is there but cannot be read as XBEL is left as it is (false).
    static bool addToRecentlyUsed(const QString &xbelPath, const QString &filePath, const QDateTime &when);
    static QString recentlyUsedPath();

private:
    Setting<QStringList> &m_paths;
};
