#include "core/CacheFolderIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <chrono>
#include <sys/stat.h>

namespace {

qint64 systemSteadyMSecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The folder part of a path, with its slash; empty for a bare name.
qsizetype nameStart(const QString &path)
{
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

} // namespace

CacheFolderIndex::CacheFolderIndex(SteadyClock steadyMSecs, qint64 recheckAfterMSecs)
    : m_steadyMSecs(steadyMSecs ? std::move(steadyMSecs) : SteadyClock(systemSteadyMSecs))
    , m_recheckAfterMSecs(recheckAfterMSecs)
{
}

CacheFolderIndex &CacheFolderIndex::shared()
{
    static CacheFolderIndex index;
    return index;
}

bool CacheFolderIndex::mayHold(const QString &path)
{
    const qsizetype start = nameStart(path);
    if (start <= 0 || start >= path.size())
        return false;
    const QString folder = path.left(start);
    std::lock_guard lock(m_mutex);
    return current(folder).names.contains(path.mid(start));
}

void CacheFolderIndex::noteWritten(const QString &path)
{
    const qsizetype start = nameStart(path);
    if (start <= 0 || start >= path.size())
        return;
    const QString folder = path.left(start);
    std::lock_guard lock(m_mutex);
    current(folder).names.insert(path.mid(start));
}

// Looked at again once the recheck time has passed: listed again when an
// entry came or went since, or when the last listing was made so soon after a
// change that a later change could have kept the same time stamp.
CacheFolderIndex::Folder &CacheFolderIndex::current(const QString &folder)
{
    const qint64 now = m_steadyMSecs();
    auto found = m_folders.find(folder);
    if (found == m_folders.end()) {
        found = m_folders.insert(folder, Folder());
        list(folder, *found, folderStamp(folder), now);
        return *found;
    }
    if (now - found->checkedAt < m_recheckAfterMSecs)
        return *found;
    const Stamp stamp = folderStamp(folder);
    if (!found->settled || stamp.stamp != found->stamp || stamp.inode != found->inode)
        list(folder, *found, stamp, now);
    else
        found->checkedAt = now;
    return *found;
}

void CacheFolderIndex::list(const QString &folder, Folder &entry, const Stamp &stamp, qint64 now)
{
    entry.names.clear();
    if (stamp.stamp >= 0) {
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        entry.names = QSet<QString>(names.begin(), names.end());
    }
    entry.stamp = stamp.stamp;
    entry.inode = stamp.inode;
    entry.checkedAt = now;
    // A folder changed within the last second or two may change again under
    // the same time stamp: the next look lists it again.
    const qint64 wallNowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    entry.settled = stamp.stamp < 0 || wallNowNs - stamp.stamp > 2000000000LL;
}

CacheFolderIndex::Stamp CacheFolderIndex::folderStamp(const QString &folder)
{
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    return {qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec, qint64(info.st_ino)};
}
