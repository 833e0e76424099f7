/*
 * Pulls typed fields out of one CBOR map. A caller gets the map from objectFromData or checks it
 * with isObjectOf, builds a reader on it, and then asks for each key by kind. The read methods
 * return nothing, so ok() must be checked after the last one; a refusal does not stop later reads.
 */
#include "sdr/objects/RecordArchive.h"

#include "platform/KeyedArchive.h"

#include <QCborValue>

void RecordArchiveReader::refuse(const char *key, const char *expected)
{
    // ok() tests this text for being empty, so the message is also the failure flag.
    if (m_error.isEmpty())
        m_error = QStringLiteral("archived \"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected));
}

void RecordArchiveReader::text(const char *key, std::optional<QString> &field)
{
    const QCborValue value = m_archive.value(QLatin1String(key));
    // Undefined means the key is missing; a stored null is not undefined and is refused below.
    if (value.isUndefined())
        return;
    if (!value.isString())
        return refuse(key, "text");
    field = value.toString();
}

void RecordArchiveReader::text(const char *key, QString &field)
{
    // Reading through an optional leaves the caller's default in place when the key is missing or
    // refused.
    std::optional<QString> read;
    text(key, read);
    if (read)
        field = *read;
}

void RecordArchiveReader::real(const char *key, double &field)
{
    const QCborValue value = m_archive.value(QLatin1String(key));
    if (value.isUndefined())
        return;
    // CBOR keeps whole numbers as integers, so 14 must pass as well as 14.5.
    if (!value.isDouble() && !value.isInteger())
        return refuse(key, "a number");
    field = value.toDouble();
}

void RecordArchiveReader::date(const char *key, std::optional<QDateTime> &field)
{
    const QCborValue value = m_archive.value(QLatin1String(key));
    if (value.isUndefined())
        return;
    if (!value.isDateTime())
        return refuse(key, "a date");
    field = value.toDateTime().toUTC();
}

bool RecordArchiveReader::isObjectOf(const QCborMap &archive, const QString &className, QString *error)
{
    if (KeyedArchive::className(QCborValue(archive)) == className)
        return true;
    if (error)
        *error = QStringLiteral("not an archived %1").arg(className);
    return false;
}

std::optional<QCborMap> RecordArchiveReader::objectFromData(const QByteArray &bytes, const QString &className,
                                                            QString *error)
{
    const QCborValue root = KeyedArchive::decode(bytes, {className}, error);
    if (!root.isMap() || !isObjectOf(root.toMap(), className, error))
        return std::nullopt;
    return root.toMap();
}

void archiveText(QCborMap &archive, const char *key, const std::optional<QString> &value)
{
    if (value)
        archive.insert(QLatin1String(key), *value);
}
