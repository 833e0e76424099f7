/*
 * Loads and saves keyed-archive files, adding path checks, size limits and logging around
 * KeyedArchive. Reading takes the whole file into memory and decodes it against the caller's
 * allowed classes, as one value or element by element. Saving turns a value, or whatever a
 * caller's function streams, into bytes that writeArchiveBytes puts in place through QSaveFile.
 * Between these steps an undefined value or an empty byte array stands for "nothing". No state is
 * kept between calls.
 */
#include "core/ArchiveFiles.h"

#include "platform/DebugLog.h"
#include "platform/KeyedArchive.h"
#include "platform/RecordBlocks.h"

#include <QCborArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <optional>

QCborValue decodeObjectFromData(const QByteArray &bytes, const QSet<QString> &allowedClasses)
{
    if (bytes.isEmpty()) {
        debugLog(QStringLiteral("decodeObjectFromData: No data"));
        return QCborValue(QCborValue::Undefined);
    }
    QString error;
    const QCborValue root = KeyedArchive::decode(bytes, allowedClasses, &error);
    // An error is only logged here; the root alone decides what is returned.
    if (!error.isEmpty())
        debugLog(QStringLiteral("decodeObjectFromData:initForReadingWithData failed with error: %1").arg(error));
    // A null root becomes undefined too, so decodeObjectAtPath needs only isUndefined to notice a
    // failure.
    if (root.isUndefined() || root.isNull()) {
        debugLog(QStringLiteral("decodeObjectFromData: No objects unarchived"));
        return QCborValue(QCborValue::Undefined);
    }
    return root;
}

QCborValue decodeObjectAtPath(const QString &path, const QSet<QString> &allowedClasses)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        debugLog(QStringLiteral("decodeObjectAtPath: No file at path: %1").arg(path));
        return QCborValue(QCborValue::Undefined);
    }
    QFile file(path);
    // Larger than any archive may be: not read at all.
    if (file.size() > KeyedArchive::Limits().maxBytes || !file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("decodeObjectAtPath: No data"));
        return QCborValue(QCborValue::Undefined);
    }
    // A failed read gives empty bytes, which decodeObjectFromData answers with undefined, so one
    // failure is logged by both functions.
    const QCborValue root = decodeObjectFromData(file.readAll(), allowedClasses);
    if (root.isUndefined())
        debugLog(QStringLiteral("decodeObjectAtPath: No objects unarchived"));
    return root;
}

KeyedArchive::ListRead decodeListAtPath(const QString &path, const QSet<QString> &allowedClasses,
                                        const std::function<bool(const QCborValue &)> &takeElement)
{
    // The nullptr becomes an empty readElement, so both overloads share one set of checks and one
    // decoding call.
    return decodeListAtPath(path, allowedClasses, nullptr, takeElement);
}

// Sizes its own buffer instead of calling readAll, so the pages can be mapped before the read
// touches them. A read error, which QFile reports as -1, is raised to 0 and leaves decodeList an
// empty array.
KeyedArchive::ListRead decodeListAtPath(const QString &path, const QSet<QString> &allowedClasses,
                                        const std::function<KeyedArchive::ElementRead(QCborStreamReader &)> &readElement,
                                        const std::function<bool(const QCborValue &)> &takeElement)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        debugLog(QStringLiteral("decodeObjectAtPath: No file at path: %1").arg(path));
        return KeyedArchive::ListRead::Failed;
    }
    QFile file(path);
    if (file.size() > KeyedArchive::Limits().maxBytes || !file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("decodeObjectAtPath: No data"));
        return KeyedArchive::ListRead::Failed;
    }
    // Long lists are tens of megabytes: their buffer's pages are mapped in
    // at once rather than one by one as the read fills them.
    QByteArray bytes(file.size(), Qt::Uninitialized);
    RecordBlocks::mapInAhead(bytes.data(), std::size_t(bytes.size()));
    // A file that shrank meanwhile is read as far as it goes, and refused
    // as damaged by the decoding.
    bytes.resize(std::max<qint64>(file.read(bytes.data(), bytes.size()), 0));
    QString error;
    const KeyedArchive::ListRead read = KeyedArchive::decodeList(bytes, allowedClasses, readElement, takeElement, &error);
    if (read == KeyedArchive::ListRead::Failed) {
        debugLog(QStringLiteral("decodeObjectFromData:initForReadingWithData failed with error: %1").arg(error));
        debugLog(QStringLiteral("decodeObjectAtPath: No objects unarchived"));
    }
    return read;
}

QByteArray encodeObjectToData(const QCborValue &object)
{
    if (object.isUndefined()) {
        debugLog(QStringLiteral("encodeObjectToData:error:[no object]"));
        return {};
    }
    const QByteArray bytes = KeyedArchive::encode(object);
    if (bytes.isEmpty())
        debugLog(QStringLiteral("encodeObjectToData: returned 0 bytes"));
    return bytes;
}

namespace {

// Written aside and renamed into place; the permissions, when given, are set
// on the aside copy, so the file never exists with wider ones.
bool writeArchiveBytes(const QByteArray &bytes, const QString &path,
                       std::optional<QFileDevice::Permissions> permissions = std::nullopt)
{
    // Stopping before a QSaveFile exists leaves the earlier file untouched when the encoding gave
    // nothing.
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    // The order matters: permissions are set before the first byte is written, and commit, which
    // does the rename, is reached only after every byte was accepted. If 60 of 100 bytes are
    // taken, the comparison fails, commit is skipped and QSaveFile discards the aside copy on
    // destruction.
    const bool written = file.open(QIODevice::WriteOnly) && (!permissions || file.setPermissions(*permissions))
        && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        debugLog(QStringLiteral("encodeObject:writeToFile:error:[%1]").arg(file.errorString()));
        return false;
    }
    return true;
}

// An undefined object encodes to empty bytes, which writeArchiveBytes refuses, so the result is
// false and the file stays.
bool writeArchive(const QCborValue &object, const QString &path,
                  std::optional<QFileDevice::Permissions> permissions = std::nullopt)
{
    return writeArchiveBytes(encodeObjectToData(object), path, permissions);
}

} // namespace

bool encodeObject(const QCborValue &object, const QString &path)
{
    return writeArchive(object, path);
}

bool encodeStreamedObject(const std::function<void(QCborStreamWriter &)> &writeRoot, const QString &path,
                          qsizetype expectedBytes)
{
    // The whole archive is built in memory before the file is opened; no permissions are given, as
    // in encodeObject.
    return writeArchiveBytes(KeyedArchive::encode(writeRoot, expectedBytes), path);
}

bool encodeLocationSettings(const QList<user_location> &settings, const QString &path)
{
    if (path.isEmpty()) {
        debugLog(QStringLiteral("encodeLocationSettings: No settingsFilePath"));
        return true;
    }
    if (settings.isEmpty()) {
        debugLog(QStringLiteral("encodeLocationSettings: No settings"));
        return true;
    }
    QCborArray archived;
    // List order is kept: the first profile becomes the first element of the root.
    for (const user_location &profile : settings)
        archived.append(profile.encodeWithCoder());
    return writeArchive(archived, path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Meant as the allowedClasses argument when a file from encodeLocationSettings is decoded.
QSet<QString> locationSettingsClasses()
{
    return {QString::fromLatin1(user_location::archiveClassName)};
}
