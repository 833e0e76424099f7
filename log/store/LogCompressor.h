#pragma once

#include <QString>

// Compresses a log file into a gzip archive beside it. The log may be open
// and written while this runs: the archive is made from a consistent copy
// taken through SQLite's online backup, compressed into a temporary file and
// renamed to the first free name ("<log>.zip", then "<log> 2.zip" up to
// "<log> 256.zip"). An existing archive is never overwritten. Runs on any
// thread but the GUI thread (it reads and writes whole files).
class LogCompressor
{
public:
    static constexpr int lastArchiveNumber = 256;

    struct Result
    {
        bool ok = false;
        QString archivePath;
        // The debug-log line of a failure (also for the operator).
        QString error;
    };

    static Result compressLog(const QString &logPath);
    // The first name not in use, or empty when all 256 are taken.
    static QString freeArchiveName(const QString &logPath);
    // gzip of a whole file into another (created, truncated).
    static bool gzipFile(const QString &sourcePath, const QString &targetPath, QString *error);
};
