#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>

// What the program's cache folders hold (callbook replies, placemarks, time
// zones), kept in memory: every spot's call (and its spotter's) is looked for
// in several of them, and nearly always nothing is cached for it, so that
// answer must not cost a file-system call per spot. The index only ever says
// "surely not there" or "may be there"; a name it holds is still checked on
// disk as before, so a file it remembers that has since gone, aged or emptied
// gives the same answer as the file check. Files this program writes are
// known at once (the writer notes them); what something else puts into a
// folder is seen when the folder is looked at again, at most recheckMSecs
// after the last look. Any thread.
class CacheFolderIndex
{
public:
    // Milliseconds of a clock that only goes forward.
    using SteadyClock = std::function<qint64()>;
    static constexpr qint64 recheckMSecs = 1000;

    explicit CacheFolderIndex(SteadyClock steadyMSecs = {}, qint64 recheckAfterMSecs = recheckMSecs);

    // The one the program's caches use.
    static CacheFolderIndex &shared();

    // False when the file surely does not exist; true when it may.
    bool mayHold(const QString &path);
    // A cache file this program has just put in place.
    void noteWritten(const QString &path);

private:
    // The folder as last listed: its entries and what changes when an entry
    // comes or goes (the folder's own modification time, to the nanosecond).
    struct Folder
    {
        QSet<QString> names;
        qint64 stamp = -1; // -1: the folder did not exist
        qint64 inode = -1;
        qint64 checkedAt = 0;
        bool settled = false;
    };
    struct Stamp
    {
        qint64 stamp = -1;
        qint64 inode = -1;
    };

    static Stamp folderStamp(const QString &folder);
    void list(const QString &folder, Folder &entry, const Stamp &stamp, qint64 now);
    Folder &current(const QString &folder);

    SteadyClock m_steadyMSecs;
    qint64 m_recheckAfterMSecs;
    std::mutex m_mutex;
    QHash<QString, Folder> m_folders;
};
