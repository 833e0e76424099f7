#pragma once

#include <QSet>
#include <QString>

// Note files: one per call in the notes folder, named by the call, a blank
// and "notes" with the extension "txt", "rtf" or "rtfd".
class LogNoteFiles
{
public:
    // A call (or any outside text) as one file-name component: no path
    // separator, no control character, no "..", never empty or ".", so a
    // name made from it cannot leave the folder it is put in. Ordinary calls
    // come back unchanged; "/" and "\" become "_".
    static QString safeFileName(const QString &call);

    // The note file of a call with the extension given ("txt", "rtf",
    // "rtfd"), in the folder; empty when the folder or call is empty.
    static QString noteFilePath(const QString &notePath, const QString &call, const QString &extension);

    // The upper-cased call part (before the first blank) of each note file
    // name in the folder. On a folder that cannot be listed the set is empty
    // and *error tells why.
    static QSet<QString> scanNoteFolder(const QString &notePath, QString *error);

    // The call a note file name stands for, or empty for other files.
    static QString callOfNoteFileName(const QString &fileName);
};
