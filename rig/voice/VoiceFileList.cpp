/*
 * Keeps a sorted list of the files below a folder and finds entries by title or by path. Indexes
 * refer to the list of the latest load, so a new load can make an earlier index mean another file.
 * A path is checked against the disk again just before it is played.
 */
#include "rig/voice/VoiceFileList.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

bool VoiceFileList::load(const QString &folder)
{
    m_folder = folder;
    // Emptied before the folder is checked: after a failed load the list is empty, not left over
    // from the earlier folder.
    m_entries.clear();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Without QDir::Hidden the iterator neither lists hidden entries nor
    // descends into hidden folders.
    QDirIterator walk(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths;
    while (walk.hasNext())
        paths.append(walk.next());
    // The walk's order follows the file system; a sorted list keeps the
    // pop-up the same from one start to the next.
    paths.sort();
    for (const QString &path : paths)
        m_entries.append({QFileInfo(path).fileName(), path});
    return true;
}

QStringList VoiceFileList::titles() const
{
    QStringList titles;
    for (const Entry &entry : m_entries)
        titles.append(entry.title);
    return titles;
}

int VoiceFileList::indexOfTitle(const QString &title) const
{
    // Titles can repeat across subfolders; with a/cq.wav and b/cq.wav the first in path order is
    // found.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].title == title)
            return i;
    return -1;
}

int VoiceFileList::indexOfPath(const QString &path) const
{
    // Both sides are made absolute before the comparison, but links are not resolved: a file
    // reached through a link is found under the path the walk gave it.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < m_entries.size(); ++i)
        if (QFileInfo(m_entries[i].path).absoluteFilePath() == wanted)
            return i;
    return -1;
}

QString VoiceFileList::playablePath(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return {};
    const QString folder = QFileInfo(m_folder).canonicalFilePath();
    const QFileInfo file(m_entries[index].path);
    const QString canonical = file.canonicalFilePath();
    // A canonical path is empty when the file is gone. The added slash makes the folder name match
    // as a whole: without it, a link from /srv/voices to /srv/voices-old/cq.wav would pass as
    // lying inside.
    if (folder.isEmpty() || canonical.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')))
        return {};
    if (!QFileInfo(canonical).isFile() || !QFileInfo(canonical).isReadable())
        return {};
    return canonical;
}
