#include "platform/KeyedArchive.h"

#include <QCborArray>
#include <QCborStreamReader>

namespace {

const QString formatKey = QStringLiteral("format");
const QString versionKey = QStringLiteral("version");
const QString rootKey = QStringLiteral("root");
const QString classKey = QStringLiteral("$class");
const QString formatName = QStringLiteral("vellumar-archive");

// Tags wrap one value each, and Qt builds them recursively; a long chain of
// them is no archive of ours.
constexpr int maxTagsInARow = 4;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Walks the encoded bytes without building anything, so a hostile length or
// nesting is refused before QCborValue allocates for it.
bool checkShape(const QByteArray &bytes, const KeyedArchive::Limits &limits, QString *error)
{
    QCborStreamReader reader(bytes);
    qint64 elements = 0;
    int depth = 0;
    int tagsInARow = 0;
    bool topLevelDone = false;
    while (!topLevelDone) {
        if (reader.lastError() != QCborError::NoError) {
            setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
            return false;
        }
        if (depth > 0 && !reader.hasNext()) {
            if (!reader.leaveContainer()) {
                setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
                return false;
            }
            topLevelDone = --depth == 0;
            continue;
        }
        if (++elements > limits.maxElements) {
            setError(error, QStringLiteral("KeyedArchive:too many elements (more than %1)").arg(limits.maxElements));
            return false;
        }
        if (reader.isTag()) {
            if (++tagsInARow > maxTagsInARow) {
                setError(error, QStringLiteral("KeyedArchive:too many nested tags"));
                return false;
            }
            reader.next();
            continue;
        }
        tagsInARow = 0;
        if (reader.isArray() || reader.isMap()) {
            if (++depth > limits.maxDepth) {
                setError(error, QStringLiteral("KeyedArchive:nested deeper than %1").arg(limits.maxDepth));
                return false;
            }
            if (!reader.enterContainer()) {
                setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
                return false;
            }
            continue;
        }
        if (reader.type() == QCborStreamReader::Invalid) {
            setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
            return false;
        }
        if (!reader.next()) {
            setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
            return false;
        }
        topLevelDone = depth == 0;
    }
    if (reader.lastError() != QCborError::NoError) {
        setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
        return false;
    }
    if (reader.currentOffset() != bytes.size()) {
        setError(error, QStringLiteral("KeyedArchive:extra bytes after the archive"));
        return false;
    }
    return true;
}

bool checkClasses(const QCborValue &value, const QSet<QString> &allowedClasses, QString *error)
{
    if (value.isTag())
        return checkClasses(value.taggedValue(), allowedClasses, error);
    if (value.isArray()) {
        const QCborArray array = value.toArray();
        for (const QCborValue &element : array)
            if (!checkClasses(element, allowedClasses, error))
                return false;
        return true;
    }
    if (!value.isMap())
        return true;
    const QCborMap map = value.toMap();
    const QCborValue tag = map.value(classKey);
    if (!tag.isUndefined()) {
        if (!tag.isString()) {
            setError(error, QStringLiteral("KeyedArchive:class tag is not text"));
            return false;
        }
        if (!allowedClasses.contains(tag.toString())) {
            setError(error, QStringLiteral("KeyedArchive:class not allowed [%1]").arg(tag.toString()));
            return false;
        }
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!checkClasses(it.key(), allowedClasses, error) || !checkClasses(it.value(), allowedClasses, error))
            return false;
    }
    return true;
}

} // namespace

QCborMap KeyedArchive::newObject(const QString &className)
{
    QCborMap object;
    object.insert(classKey, className);
    return object;
}

QString KeyedArchive::className(const QCborValue &value)
{
    if (!value.isMap())
        return QString();
    const QCborValue tag = value.toMap().value(classKey);
    return tag.isString() ? tag.toString() : QString();
}

QByteArray KeyedArchive::encode(const QCborValue &root)
{
    QCborMap archive;
    archive.insert(formatKey, formatName);
    archive.insert(versionKey, formatVersion);
    archive.insert(rootKey, root);
    return archive.toCborValue().toCbor();
}

QCborValue KeyedArchive::decode(const QByteArray &bytes, const QSet<QString> &allowedClasses,
                                QString *error, const Limits &limits)
{
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("KeyedArchive:no data"));
        return QCborValue();
    }
    if (bytes.size() > limits.maxBytes) {
        setError(error, QStringLiteral("KeyedArchive:archive too large [%1 bytes, at most %2]")
                            .arg(bytes.size())
                            .arg(limits.maxBytes));
        return QCborValue();
    }
    if (!checkShape(bytes, limits, error))
        return QCborValue();

    QCborParserError parseError;
    const QCborValue top = QCborValue::fromCbor(bytes, &parseError);
    if (parseError.error != QCborError::NoError) {
        setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(parseError.errorString()));
        return QCborValue();
    }
    const QCborMap archive = top.toMap();
    if (!top.isMap() || archive.value(formatKey).toString() != formatName) {
        setError(error, QStringLiteral("KeyedArchive:not a Vellumar archive"));
        return QCborValue();
    }
    const QCborValue version = archive.value(versionKey);
    if (!version.isInteger() || version.toInteger() != formatVersion) {
        setError(error, QStringLiteral("KeyedArchive:unsupported archive version [%1]")
                            .arg(version.isInteger() ? QString::number(version.toInteger()) : QStringLiteral("none")));
        return QCborValue();
    }
    if (!archive.contains(rootKey)) {
        setError(error, QStringLiteral("KeyedArchive:archive has no root"));
        return QCborValue();
    }
    const QCborValue root = archive.value(rootKey);
    if (!checkClasses(root, allowedClasses, error))
        return QCborValue();
    if (error)
        error->clear();
    return root;
}
