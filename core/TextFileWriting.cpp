/*
 * Turns text into bytes and writes them to a file, either replacing it or adding to its end, and
 * finds unused file names. The writers encode the whole text before touching the file, so text
 * that cannot be encoded leaves the disk as it was. Appending first tries the existing file and
 * falls back to an atomic write only when nothing is at the path.
 */
#include "core/TextFileWriting.h"

#include "core/AsciiTransliteration.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <optional>

namespace {

std::optional<QByteArray> encoded(const QString &text, QStringConverter::Encoding encoding)
{
    // No encoding carries a lone surrogate, and Qt's encoders do not all say so.
    if (!AsciiTransliteration::validUTF8(text))
        return std::nullopt;
    QStringEncoder encoder(encoding);
    // The encoder does its work when its result is converted to QByteArray here, so hasError() has
    // to be asked after this line.
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

void setError(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

bool writeAtomically(const QByteArray &bytes, const QString &path, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that takes the target's place only in commit(). When
    // opening or writing fails, commit() is not reached and the old content stays. A failed write
    // returns -1, which the size comparison also catches.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool somethingExistsAt(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone; isSymLink() makes such
    // a link count as taken.
    return info.exists() || info.isSymLink();
}

// Appends to an existing file; answers nothing when there is no file at the path.
std::optional<bool> appendToExistingFile(const QByteArray &bytes, const QString &path, QString *error)
{
    if (!somethingExistsAt(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        setError(error, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

const QString utf8Failure = QStringLiteral("NSUTF8StringEncoding failed");

} // namespace

bool TextFileWriting::writeUTF8ToFile(const QString &text, const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = encoded(text, QStringConverter::Utf8);
    if (!bytes) {
        setError(error, utf8Failure);
        return false;
    }
    return writeAtomically(*bytes, path, error);
}

bool TextFileWriting::appendUTF8StringToFile(const QString &text, const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = encoded(text, QStringConverter::Utf8);
    if (!bytes) {
        setError(error, utf8Failure);
        return false;
    }
    // The condition tests whether there was a file to append to, not whether appending worked. A
    // failed append is returned as false and must not fall through to the write below, which would
    // replace the file.
    if (const std::optional<bool> appended = appendToExistingFile(*bytes, path, error))
        return *appended;
    return writeAtomically(*bytes, path, error);
}

bool TextFileWriting::appendToFile(const QString &text, const QString &path, QStringConverter::Encoding encoding)
{
    const std::optional<QByteArray> bytes = encoded(text, encoding);
    if (!bytes)
        return false;
    if (const std::optional<bool> appended = appendToExistingFile(*bytes, path, nullptr))
        return *appended;
    return writeAtomically(*bytes, path, nullptr);
}

QString TextFileWriting::safeFilePath(const QString &path)
{
    if (!somethingExistsAt(path))
        return path;
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot must lie beyond the first character of the name. In "/a.b/file" it belongs to the
    // folder, and in "/x/.profile" it starts the name, so neither has an extension.
    const bool hasExtension = dot > nameStart;
    const QString stem = hasExtension ? path.left(dot) : path;
    const QString extension = hasExtension ? path.mid(dot + 1) : QString();
    for (int n = 1;; ++n) {
        // All three values go into one arg() call, so a "%1" or "%2" within the path itself is not
        // taken for a placeholder. "/tmp/log.adi" gives "/tmp/log 1.adi", then "/tmp/log 2.adi".
        // The name is only looked up, not reserved.
        const QString candidate = QStringLiteral("%1 %2.%3").arg(stem, QString::number(n), extension);
        if (!somethingExistsAt(candidate))
            return candidate;
    }
}
