#pragma once

#include "lookup/LookupService.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The callbook reply caches: one folder per service, one file per base call
// holding the reply exactly as the service sent it. The file's name comes
// from a call of outside input (a spot, another program), so a call that
// cannot be a plain file name (a path part, a control character, a text far
// longer than any call) gives no file at all. Plain logic, any thread.
class ReplyCache
{
public:
    // A reply larger than this is no callbook reply: it is not read.
    static constexpr qint64 largestReply = 1024 * 1024;
    static constexpr qsizetype longestCall = 32;

    // ".dat" for HamCall, ".xml" for the others.
    static QString extension(qint64 service);
    // Letters, digits, "/" and "-" only, at most longestCall characters.
    static bool usableCall(const QString &call);
    // The folder + the call + the extension; empty for an empty folder or a
    // call that is not usable.
    static QString filePath(const QString &folder, const QString &call, qint64 service);
    // The file's bytes when it is fresh for the age in days (modified less
    // than that long ago, at least one byte); none for a missing, stale,
    // empty, oversized or unreadable file (the last two logged).
    static std::optional<QByteArray> readFresh(const QString &path, double ageDays);
    // Writes the reply in place of the file's old one; false (logged by the
    // caller) when it could not.
    static bool write(const QString &path, const QByteArray &reply, QString *error = nullptr);
};
