#pragma once

#include <QString>

class QSODataSource;

// The operator's notes about a station: one document per call in the note
// folder ("<call> notes.rtfd", ".rtf" or ".txt", looked for in that order),
// edited in the desktop's own editor, never inside the program. The call is
// outside data, so it becomes a file name only through
// LogNoteFiles::safeFileName (case kept, nothing that leaves the folder).
// A new note is always the ".txt" form, created only where no file stands:
// the program never rewrites or deletes a note.
//
// Main thread.
class NoteFiles
{
public:
    // The program that opens a note: started with the note's path as its one
    // argument; the desktop's default application for the file.
    static constexpr const char *noteEditor = "xdg-open";

    // log may be null (no log controller): nothing is marked then.
    NoteFiles(const QString &notePath, QSODataSource *log);

    // The first existing note file of the call, or "" (empty call, no note
    // folder, no note).
    QString noteFilePath(const QString &call) const;
    // Whether the log controller knows a note for the call (its note set,
    // not the disk).
    bool noteFileExists(const QString &call) const;
    // Opens the call's note; without one, creates the ".txt" note holding
    // the text and one line end, opens it and marks the call at once. A note
    // that cannot be created is logged and nothing is opened or marked.
    // Answers the path opened, or "".
    QString openNoteForCallSign(const QString &call, const QString &note);

private:
    QString notePathFor(const QString &call, const char *extension) const;
    bool createNote(const QString &call, const QString &path, const QString &note) const;

    QString m_folder; // without a trailing "/"
    QSODataSource *m_log;
};
