/*
 * Builds temporary file paths, queries files and folders through POSIX calls, and deletes or
 * creates them. The functions work independently, except that the ADIF name is finished by
 * temporaryFilePath and new folders are made by makePath. The only state kept between calls is the
 * notification poster, guarded by a mutex, which createFolderIfNeeded uses to tell the user what
 * happened. A missing poster changes no result.
 */
#include "core/FileHelpers.h"

#include "core/StringToolkit.h"
#include "platform/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

namespace {

std::mutex g_posterMutex;
FileNotificationPoster g_poster;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The poster is copied under the lock but called after it is released. The mutex is not recursive,
// so a poster that installed another one while the lock was held would deadlock.
void postNotification(const QString &title, const QString &body)
{
    FileNotificationPoster poster;
    {
        std::lock_guard lock(g_posterMutex);
        poster = g_poster;
    }
    if (poster)
        poster(title, body);
}

// A call sign or a word as one file-name component: no "/", no control
// characters, no "..", so it can never leave the folder it is put in.
QString safeNameComponent(const QString &text)
{
    QString name = StringToolkit::escapedFileName(text);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name.replace(QLatin1String(".."), QLatin1String("_"));
    return name;
}

// mkdir -p that keeps the reason of a failure.
bool makePath(const QString &folderPath, QString *error)
{
    // Cleaning removes doubled and trailing slashes and resolves "..", so the path rebuilt part by
    // part ends up equal to this string, which the error choice below relies on.
    const QString absolute = QDir::cleanPath(QDir(folderPath).absolutePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    // Works from the root down: "/a/b/c" tests "/a", then "/a/b", then "/a/b/c", creating
    // whichever does not exist yet.
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat info;
        if (::stat(native.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            *error = systemError(current == absolute ? EEXIST : ENOTDIR);
            return false;
        }
        // EEXIST is tolerated because another process or thread may create the same folder between
        // the stat and this call.
        if (::mkdir(native.constData(), 0755) != 0 && errno != EEXIST) {
            const int failure = errno;
            *error = systemError(failure);
            return false;
        }
    }
    return true;
}

} // namespace

void setFileNotificationPoster(FileNotificationPoster poster)
{
    std::lock_guard lock(g_posterMutex);
    g_poster = std::move(poster);
}

QString temporaryFilePath(const QString &fileName)
{
    if (fileName.isEmpty()) {
        debugLog(QStringLiteral("temporaryFilePath:error no fileName"));
        return {};
    }
    // The system's temporary path normally has no slash at its end, but a root folder does, so one
    // is added only when absent.
    QString folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName;
}

QString temporaryADIFPath(const QString &callSign, const QString &fileType)
{
    if (callSign.isEmpty()) {
        debugLog(QStringLiteral("temporaryADIFPath:error no call sign"));
        return {};
    }
    if (fileType.isEmpty()) {
        debugLog(QStringLiteral("temporaryADIFPath:error no fileType"));
        return {};
    }
    // The fresh UUID keeps two exports for the same call sign and type from sharing a file.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The three values go in through one arg call, so a "%2" inside a call sign stays text and is
    // not taken for a placeholder.
    return temporaryFilePath(
        QStringLiteral("%1_%2_vlmr_%3.adi").arg(safeNameComponent(callSign), uuid, safeNameComponent(fileType)));
}

quint64 sizeOfFile(const QString &path)
{
    struct stat info;
    // An empty file also gives 0, so callers cannot tell it from a failure by the result. Symbolic
    // links are followed.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return quint64(info.st_size);
}

int numberOfFilesAtPath(const QString &folderPath)
{
    if (folderPath.isEmpty())
        return 0;
    DIR *folder = ::opendir(QFile::encodeName(folderPath).constData());
    if (!folder) {
        // errno is saved first, since building the log text may overwrite it.
        const int error = errno;
        debugLog(QStringLiteral("numberOfFilesAtPath:[%1] Error:[%2]").arg(folderPath, systemError(error)));
        return 0;
    }
    int count = 0;
    while (const dirent *entry = ::readdir(folder)) {
        // Every folder lists itself and its parent; skipping both makes an empty folder count as
        // 0. A subfolder counts as one entry, and its contents are not visited.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++count;
    }
    ::closedir(folder);
    return count;
}

std::optional<QDateTime> localFileModDate(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        // A file that does not exist is an ordinary answer here, so it gives no log line; other
        // failures do.
        if (error != ENOENT)
            debugLog(QStringLiteral("localFileModDate:Error reading file attributes for: %1 - %2")
                         .arg(path, systemError(error)));
        return std::nullopt;
    }
    // Nanoseconds are cut down to whole milliseconds: 5 s and 250,900,000 ns give 5250.
    const qint64 msecs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

void deleteFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone, so the link test is
    // needed for such a link to be removed at all.
    if (!info.exists() && !info.isSymLink())
        return;
    bool removed;
    QString error;
    // isDir() follows links too. Without the second test, a link to a folder would take the
    // recursive branch meant for real folders.
    if (info.isDir() && !info.isSymLink()) {
        removed = QDir(path).removeRecursively();
        // removeRecursively reports only success or failure, so a fixed text stands in for a
        // system reason.
        error = QStringLiteral("could not remove every item of the folder");
    } else {
        QFile file(path);
        removed = file.remove();
        error = file.errorString();
    }
    if (!removed)
        debugLog(QStringLiteral("deleteFile:Error: %1").arg(error));
}

bool createFolderIfNeeded(const QString &folderPath)
{
    if (folderPath.isEmpty()) {
        debugLog(QStringLiteral("createFolderIfNeeded:no path"));
        return false;
    }
    // An existing folder returns here, before any log or notice, so repeated calls do not bother
    // the user.
    if (QFileInfo(folderPath).isDir())
        return true;
    QString error;
    if (makePath(folderPath, &error)) {
        debugLog(QStringLiteral("createFolderIfNeeded:created: %1").arg(folderPath));
        postNotification(QStringLiteral("Create Folder"), QStringLiteral("Folder created at %1").arg(folderPath));
        return true;
    }
    debugLog(QStringLiteral("createFolderIfNeeded: error creating: %1 - %2").arg(folderPath, error));
    postNotification(QStringLiteral("Create Folder"),
                     QStringLiteral("Error: [%1] creating Folder at %2").arg(error, folderPath));
    return false;
}
