// The delegate's note files, in the note folder of its paths, marked in the
// log controller's note set.

#include "app/AppController.h"
#include "log/window/NoteFiles.h"
#include "pictures/PictureWindows.h"

QString AppController::noteFilePath(const QString &call) const
{
    return NoteFiles(paths().notePath, qsoDataSource()).noteFilePath(call);
}

bool AppController::noteFileExists(const QString &call) const
{
    return NoteFiles(paths().notePath, qsoDataSource()).noteFileExists(call);
}

void AppController::openNoteForCallSign(const QString &call, const QString &note)
{
    NoteFiles(paths().notePath, qsoDataSource()).openNoteForCallSign(call, note);
}

PictureWindows &AppController::picWindows() const
{
    if (!m_picWindows)
        m_picWindows = std::make_shared<PictureWindows>();
    return *m_picWindows;
}
