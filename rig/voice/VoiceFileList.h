#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The voice files: every file a deep walk of the voice folder finds, hidden
// entries (and what hidden folders hold) skipped. Each keeps the full path
// the walk found, so a file in a subfolder is played from where it is and
// a title is never turned back into a path.
class VoiceFileList
{
public:
    struct Entry
    {
        QString title; // the last path component, as the pop-ups show it
        QString path;  // the full path the walk found
    };

    // Walks the folder again; false when the folder does not exist.
    bool load(const QString &folder);

    const QList<Entry> &entries() const { return m_entries; }
    QStringList titles() const;
    int indexOfTitle(const QString &title) const;
    int indexOfPath(const QString &path) const;
    // The entry's path when it still lies inside the voice folder (links
    // resolved) and is a readable file; empty otherwise.
    QString playablePath(int index) const;

private:
    QString m_folder;
    QList<Entry> m_entries;
};
