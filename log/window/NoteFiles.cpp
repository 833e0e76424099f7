/*
 * Finds, creates and opens the note document of a call. openNoteForCallSign looks on disk through
 * noteFilePath first; only when that finds nothing does it create a note, and only after the file
 * is completely written and closed are the editor started and the call marked in the log.
 * noteFileExists asks the log instead of the disk, so its answer can differ from noteFilePath when
 * files change outside the program.
 */
#include "log/window/NoteFiles.h"

#include "platform/desktop/OpenFileWithApp.h"
#include "log/store/LogNoteFiles.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char *noteFileExtensions[] = {"rtfd", "rtf", "txt"};

QString noteFolderWithoutTrailingSlash(QString folder)
{
    // A lone "/" stays as the root folder; "/notes//" becomes "/notes".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Writes all of the bytes, going on after a signal or a short write.
bool writeWholeNote(int descriptor, const QByteArray &bytes)
{
    // Counts the bytes already taken: if a write of 10 bytes takes 4, the next call offers the
    // remaining 6 from offset 4.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

NoteFiles::NoteFiles(const QString &notePath, QSODataSource *log)
    : m_folder(noteFolderWithoutTrailingSlash(notePath))
    , m_log(log)
{
}

QString NoteFiles::notePathFor(const QString &call, const char *extension) const
{
    return LogNoteFiles::noteFilePath(m_folder, call, QString::fromLatin1(extension));
}

QString NoteFiles::noteFilePath(const QString &call) const
{
    if (call.isEmpty()) {
        debugLog(QStringLiteral("noteFilePath:No Call Sign"));
        return QString(QLatin1String(""));
    }
    if (m_folder.isEmpty())
        return QString(QLatin1String(""));
    // The order decides when a call has several notes: with both an rtf and a txt file, the rtf is
    // answered.
    for (const char *extension : noteFileExtensions) {
        const QString path = notePathFor(call, extension);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString(QLatin1String(""));
}

bool NoteFiles::noteFileExists(const QString &call) const
{
    return m_log && m_log->noteFileExists(call);
}

QString NoteFiles::openNoteForCallSign(const QString &call, const QString &note)
{
    const QString existing = noteFilePath(call);
    if (!existing.isEmpty()) {
        openFileWithApp(existing, QString::fromLatin1(noteEditor), true);
        return existing;
    }
    const QString path = notePathFor(call, "txt");
    if (!createNote(call, path, note))
        return QString();
    openFileWithApp(path, QString::fromLatin1(noteEditor), true);
    // Marked as a new scan of the folder would find it.
    if (m_log)
        m_log->addNoteFileCall(LogNoteFiles::callOfNoteFileName(QFileInfo(path).fileName()));
    return path;
}

// An exclusive create: a note that appeared meanwhile (or any other file of
// that name) is left as it is and the creation fails.
bool NoteFiles::createNote(const QString &call, const QString &path, const QString &note) const
{
    const auto logError = [&call, &path](int error) {
        debugLog(QStringLiteral("openNoteForCallSign:%1 error:%2(%3) path:%4")
                     .arg(call, QString::fromLocal8Bit(std::strerror(error)))
                     .arg(error)
                     .arg(path));
    };
    // noteFilePath also answers "" for an empty call or folder, so openNoteForCallSign can get
    // this far without a usable path.
    if (path.isEmpty()) {
        logError(ENOENT);
        return false;
    }
    // The umask may narrow the 0644 mode; O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) {
        logError(errno);
        return false;
    }
    const bool written = writeWholeNote(descriptor, note.toUtf8() + '\n');
    // Saved before close, which may overwrite errno. When the write succeeded and only close
    // failed, errno itself still holds the reason.
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
        logError(written ? errno : writeError);
        // Only the file made here, never a note that stood before.
        ::unlink(QFile::encodeName(path).constData());
        return false;
    }
    return true;
}
