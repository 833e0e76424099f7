/*
 * Packs a copy of a log into a gzip stream under a free archive name beside it. compressLog has
 * LogFileCopier write the log to a temporary file, gzips that into a second one and renames the
 * second to the name freeArchiveName found. Each temporary path sits in a RemoveOnExit, so every
 * return cleans up what was not renamed.
 */
#include "log/store/LogCompressor.h"

#include "log/store/LogFileCopier.h"
#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <zlib.h>

#include <array>

namespace {

// A temporary file in the log's folder, so the final rename stays on one file system.
QString temporaryPathBeside(const QString &logPath, const QString &suffix)
{
    QTemporaryFile file(logPath + QStringLiteral(".XXXXXX") + suffix);
    // The file must outlive this object: only its name is returned, and the empty file keeps that
    // name reserved until the caller fills it.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

// Removes the file at path when it goes out of scope. Clearing path gives the file up, and an
// empty path removes nothing.
struct RemoveOnExit
{
    QString path;
    ~RemoveOnExit()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

QString LogCompressor::freeArchiveName(const QString &logPath)
{
    const QString first = logPath + QStringLiteral(".zip");
    // exists() follows links and is false for a link whose target is gone, so links are tested
    // separately. For "a.log" the names tried are "a.log.zip", "a.log 2.zip" and so on; an empty
    // answer means all are taken.
    if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink())
        return first;
    for (int number = 2; number <= lastArchiveNumber; ++number) {
        const QString name = logPath + QStringLiteral(" %1.zip").arg(number);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
    return QString();
}

bool LogCompressor::gzipFile(const QString &sourcePath, const QString &targetPath, QString *error)
{
    QFile source(sourcePath);
    QFile target(targetPath);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = target.errorString();
        return false;
    }
    z_stream stream{};
    // 15 window bits plus 16: a gzip header and trailer, as gzip -d reads.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        *error = QStringLiteral("Error compressing");
        return false;
    }
    std::array<char, 64 * 1024> in{};
    std::array<char, 64 * 1024> out{};
    bool ok = true;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 read = source.read(in.data(), qint64(in.size()));
        if (read < 0) {
            *error = source.errorString();
            ok = false;
            break;
        }
        // Z_FINISH must go with the last input, or the gzip trailer is not written. An empty
        // source reads 0 bytes and still gives a complete, empty gzip stream.
        flush = source.atEnd() || read == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(in.data());
        stream.avail_in = uInt(read);
        // A full output buffer means that deflate may hold more, so it is called again with what
        // is left of the input. Room left over means this chunk is used up.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            const int result = deflate(&stream, flush);
            // Z_BUF_ERROR is not a failure here: it only says there was nothing more to do, as
            // when the previous call exactly filled the buffer.
            if (result == Z_STREAM_ERROR) {
                *error = QStringLiteral("Error compressing");
                ok = false;
                break;
            }
            // With 65000 of the 65536 bytes still unused, 536 were produced and are written.
            const qint64 produced = qint64(out.size()) - stream.avail_out;
            if (produced > 0 && target.write(out.data(), produced) != produced) {
                *error = target.errorString();
                ok = false;
                break;
            }
        } while (stream.avail_out == 0);
    } while (ok && flush != Z_FINISH);
    // Reached from the breaks as well, so zlib's memory is freed whether or not the packing
    // worked.
    deflateEnd(&stream);
    // The destructor closes the file without reporting anything, so a write error on the last
    // buffered bytes has to be caught here.
    if (ok && !target.flush()) {
        *error = target.errorString();
        ok = false;
    }
    return ok;
}

LogCompressor::Result LogCompressor::compressLog(const QString &logPath)
{
    Result result;
    if (logPath.isEmpty() || !QFileInfo(logPath).isFile()) {
        result.error = QStringLiteral("compressLog:No log file:[%1]").arg(logPath);
        debugLog(result.error);
        return result;
    }
    RemoveOnExit copy{temporaryPathBeside(logPath, QStringLiteral(".copy"))};
    QString message;
    if (copy.path.isEmpty() || !LogFileCopier::copyLogFile(logPath, copy.path, &message)) {
        // message is still empty when no temporary file could be made, and the shorter text is
        // used then.
        result.error = message.isEmpty() ? QStringLiteral("compressLog:[%1] Error reading").arg(logPath)
                                         : QStringLiteral("compressLog:[%1] Error reading:[%2]").arg(logPath, message);
        debugLog(result.error);
        return result;
    }
    RemoveOnExit packed{temporaryPathBeside(logPath, QStringLiteral(".gz"))};
    if (packed.path.isEmpty() || !gzipFile(copy.path, packed.path, &message)) {
        result.error = QStringLiteral("compressLog:[%1] Error compressing").arg(logPath);
        debugLog(result.error + QLatin1Char(' ') + message);
        return result;
    }
    // QFile::rename refuses an existing target, so a name taken meanwhile is
    // passed over rather than overwritten.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The name is looked up again on each attempt, because a failed rename may mean that
        // another file has just taken it.
        const QString archive = freeArchiveName(logPath);
        if (archive.isEmpty())
            break;
        if (QFile::rename(packed.path, archive)) {
            // The file now lives under the archive name, so the guard gives up its old path.
            packed.path.clear();
            result.ok = true;
            result.archivePath = archive;
            debugLog(QStringLiteral("compressLog:%1 compressed to %2").arg(logPath, archive));
            return result;
        }
    }
    result.error = QStringLiteral("compressLog:[%1] no free archive name: %1.zip to %1 %2.zip all exist")
                       .arg(logPath)
                       .arg(lastArchiveNumber);
    debugLog(result.error);
    return result;
}
