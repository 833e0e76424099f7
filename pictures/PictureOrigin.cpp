/*
 * Stores a text in an extended attribute of a file and reads it back. Writing goes through
 * setComment, which checks its arguments and that the file exists before xattr_setComment makes
 * the system call. Nothing is returned from a write: refusals and failures are only logged, so a
 * caller that must know has to ask fileComment afterwards.
 */
#include "pictures/PictureOrigin.h"

#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/xattr.h>

namespace {
// The attribute that keeps the address a file was downloaded from.
constexpr char kPictureOriginAttribute[] = "user.xdg.origin.url";
} // namespace

void PictureOrigin::setComment(const QString &comment, const QString &path)
{
    if (comment.isEmpty() || path.isEmpty()) {
        debugLog(QStringLiteral("setComment:bad parameters comment:[%1] path:[%2]").arg(comment, path));
        return;
    }
    if (!QFileInfo::exists(path)) {
        debugLog(QStringLiteral("setComment:file:[%1] does not exists").arg(path));
        return;
    }
    // The URL-path characters: unreserved, sub-delimiters, ":", "@" and "/".
    static const QString pathCharacters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/");
    const bool anyLegal = std::any_of(comment.begin(), comment.end(),
                                      [](QChar c) { return pathCharacters.contains(c); });
    if (!anyLegal) {
        debugLog(QStringLiteral("setComment:comment contains illegal characters:[%1]").arg(comment));
        return;
    }
    xattr_setComment(comment, path);
}

void PictureOrigin::xattr_setComment(const QString &comment, const QString &path)
{
    if (comment.isEmpty() && path.isEmpty())
        return;
    debugLog(QStringLiteral("setComment:str:[%1]").arg(comment));
    const QByteArray value = comment.toUtf8();
    const QByteArray file = QFile::encodeName(path);
    debugLog(QStringLiteral("setComment:set:[%1]").arg(QString::fromUtf8(value)));
    // The length is passed and no terminating zero is stored, so readers must go by the returned
    // length. Flags of 0 create the attribute or replace an existing one.
    const int result = ::setxattr(file.constData(), kPictureOriginAttribute, value.constData(), size_t(value.size()), 0);
    if (result != 0) {
        debugLog(QStringLiteral("setComment:result:[%1]").arg(result));
        return;
    }
    // The value read back serves only the log line.
    const QString readBack = fileComment(path);
    debugLog(QStringLiteral("setComment:ret:[%1] %2").arg(readBack).arg(readBack.toUtf8().size()));
}

QString PictureOrigin::fileComment(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    char buffer[4096];
    // A missing attribute, a file system without support and a value over 4096 bytes all make the
    // call return -1, so each reads as an empty string.
    const ssize_t length = ::getxattr(file.constData(), kPictureOriginAttribute, buffer, sizeof buffer);
    return length > 0 ? QString::fromUtf8(buffer, length) : QString();
}
