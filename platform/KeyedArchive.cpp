/*
 * Writes and reads CBOR archives: one top map holding a format name, a version and a root value.
 * Both encoders write the three pairs in the same order, and the list reader depends on that
 * order. decode walks all the bytes with checkShape before it builds a value, then checks the
 * header and the classes in the root. decodeList instead moves forward through the stream, refuses
 * a root met before a matching header, and hands the list's elements to callbacks one by one.
 * Failures are told through an optional error text, which is cleared when the whole archive was
 * read.
 */
#include "platform/KeyedArchive.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>

#include <optional>

namespace {

// These texts are written into the archives and compared on reading, so changing one makes
// archives written before unreadable.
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
    // The reason is optional: callers that pass no error pointer only see the return value.
    if (error)
        *error = text;
}

// Walks one encoded item without building anything, so a hostile length or
// nesting is refused before QCborValue allocates for it.
bool checkItemShape(QCborStreamReader &reader, const KeyedArchive::Limits &limits, QString *error)
{
    // Counts the archive's items as they are met: containers, tags, map keys and map values each
    // count as one. {"a": [1, 2]} makes five elements (map, key, list, 1, 2) and reaches depth 2.
    qint64 elements = 0;
    int depth = 0;
    int tagsInARow = 0;
    bool topLevelDone = false;
    while (!topLevelDone) {
        // Catches an error left by the step before, such as the move past a tag, whose result is
        // not tested there.
        if (reader.lastError() != QCborError::NoError) {
            setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
            return false;
        }
        // The end of a container is handled before anything is counted, so closing one costs no
        // element. An empty list at the top raises depth to 1, comes straight here, drops back to
        // 0 and ends the walk.
        if (depth > 0 && !reader.hasNext()) {
            if (!reader.leaveContainer()) {
                setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
                return false;
            }
            topLevelDone = --depth == 0;
            continue;
        }
        // The limit itself is still allowed: with maxElements 5, the fifth element passes and the
        // sixth is refused.
        if (++elements > limits.maxElements) {
            setError(error, QStringLiteral("KeyedArchive:too many elements (more than %1)").arg(limits.maxElements));
            return false;
        }
        // A tag does not complete an item, because the value it wraps still follows. The walk
        // therefore goes on even at depth 0. Four tags in a row pass and the fifth is refused.
        if (reader.isTag()) {
            if (++tagsInARow > maxTagsInARow) {
                setError(error, QStringLiteral("KeyedArchive:too many nested tags"));
                return false;
            }
            reader.next();
            continue;
        }
        // Anything but a tag ends the chain, so only directly nested tags add up, not those spread
        // over a list.
        tagsInARow = 0;
        if (reader.isArray() || reader.isMap()) {
            // Tested before the container is entered. With maxDepth 64, the 64th open container
            // passes and the 65th is refused.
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
        // Skips a text or byte string together with its chunks, so a string counts as one element
        // however it was split.
        if (!reader.next()) {
            setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
            return false;
        }
        // A plain value outside any container is the whole item; inside one, the walk goes on with
        // its next neighbour.
        topLevelDone = depth == 0;
    }
    if (reader.lastError() != QCborError::NoError) {
        setError(error, QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString()));
        return false;
    }
    return true;
}

// Accepts exactly one well-formed item that fills the byte array; the limits run over the archive
// map and everything in it.
bool checkShape(const QByteArray &bytes, const KeyedArchive::Limits &limits, QString *error)
{
    QCborStreamReader reader(bytes);
    if (!checkItemShape(reader, limits, error))
        return false;
    if (reader.currentOffset() != bytes.size()) {
        setError(error, QStringLiteral("KeyedArchive:extra bytes after the archive"));
        return false;
    }
    return true;
}

// The item that starts at offset, checked on its own.
bool checkShapeAt(const QByteArray &bytes, qint64 offset, const KeyedArchive::Limits &limits, QString *error)
{
    // Only the item at offset is walked, so bytes after it are no fault here, unlike in
    // checkShape. Depth and element count start from that item: one nested 64 deep passes the
    // default limits, while inside the archive's map and root list it would reach depth 66 and
    // checkShape would refuse it.
    QCborStreamReader reader(bytes.constData() + offset, bytes.size() - offset);
    return checkItemShape(reader, limits, error);
}

// Recurses as deep as the value is nested, so decode calls it only after checkShape has bounded
// the depth. The first class that is not allowed ends the walk, and its error text is the one the
// caller sees.
bool checkClasses(const QCborValue &value, const QSet<QString> &allowedClasses, QString *error)
{
    // The tag is looked through, so an object wrapped in one still has its class checked.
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
    // A missing key reads as undefined, which makes the map a plain one. A class tag that is
    // present must be text and in the allowed set.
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
    // Keys are walked like values, because CBOR lets a map key be a list or an object too.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!checkClasses(it.key(), allowedClasses, error) || !checkClasses(it.value(), allowedClasses, error))
            return false;
    }
    return true;
}

// A text item, its chunks joined; none (the reader not moved) for any other.
std::optional<QString> readText(QCborStreamReader &reader)
{
    if (!reader.isString())
        return std::nullopt;
    // The reader moves past a text only when readString reports the end of the string, so even a
    // text of one chunk needs a further call. On an error nothing is returned and the reader keeps
    // the error, by which the caller tells damage from an item that is not text.
    QString text;
    QCborStreamReader::StringResult<QString> chunk = reader.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        text += chunk.data;
        chunk = reader.readString();
    }
    if (chunk.status == QCborStreamReader::Error)
        return std::nullopt;
    return text;
}

QString damagedData(QCborStreamReader &reader)
{
    return QStringLiteral("KeyedArchive:damaged data [%1]").arg(reader.lastError().toString());
}

// One element of the root list as a value, the reader standing on it; none
// when it was read and taken.
std::optional<KeyedArchive::ListRead> readElementValue(QCborStreamReader &reader, const QByteArray &bytes,
                                                       const QSet<QString> &allowedClasses,
                                                       const std::function<bool(const QCborValue &)> &takeElement,
                                                       QString *error, const KeyedArchive::Limits &limits)
{
    using ListRead = KeyedArchive::ListRead;
    // The check uses a reader of its own, so this one still stands on the element when fromCbor
    // builds it below. It must come first, since fromCbor allocates for what it reads.
    if (!checkShapeAt(bytes, reader.currentOffset(), limits, error))
        return ListRead::Failed;
    const QCborValue element = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError) {
        setError(error, damagedData(reader));
        return ListRead::Failed;
    }
    if (!checkClasses(element, allowedClasses, error))
        return ListRead::Failed;
    // A false answer is the caller's wish to stop, not a fault, so no error text is set.
    if (!takeElement(element))
        return ListRead::Stopped;
    return std::nullopt;
}

// The root list's elements, the reader standing on the list.
KeyedArchive::ListRead readListElements(QCborStreamReader &reader, const QByteArray &bytes,
                                        const QSet<QString> &allowedClasses,
                                        const std::function<KeyedArchive::ElementRead(QCborStreamReader &)> &readElement,
                                        const std::function<bool(const QCborValue &)> &takeElement,
                                        QString *error, const KeyedArchive::Limits &limits)
{
    using ListRead = KeyedArchive::ListRead;
    using ElementRead = KeyedArchive::ElementRead;
    // Not a fault of the archive, which decode may still read, so no error text is set.
    if (!reader.isArray())
        return ListRead::NotAList;
    if (!reader.enterContainer()) {
        setError(error, damagedData(reader));
        return ListRead::Failed;
    }
    while (reader.hasNext()) {
        // Without readElement, which is how the shorter decodeList calls this, each element is
        // built as a value.
        if (!readElement) {
            if (const std::optional<ListRead> read =
                    readElementValue(reader, bytes, allowedClasses, takeElement, error, limits))
                return *read;
            continue;
        }
        // Noted before readElement moves the reader, since a NotRead answer leaves it past the
        // element.
        const qint64 start = reader.currentOffset();
        const ElementRead read = readElement(reader);
        // A taken element goes round checkClasses, so readElement answers for its class.
        if (read == ElementRead::Taken)
            continue;
        if (read == ElementRead::Stopped)
            return ListRead::Stopped;
        // Read again from its start as a value, which finds and names any
        // fault of the element as a reader without readElement would.
        QCborStreamReader again(bytes.constData() + start, bytes.size() - start);
        if (const std::optional<ListRead> readAgain =
                readElementValue(again, bytes, allowedClasses, takeElement, error, limits))
            return *readAgain;
        // The list continues with this reader and not with the second one, so an error that
        // readElement left in it ends the reading here.
        if (reader.lastError() != QCborError::NoError) {
            setError(error, damagedData(reader));
            return ListRead::Failed;
        }
    }
    // hasNext also answers false after an error, so the end of the loop alone does not prove that
    // the list was complete.
    if (reader.lastError() != QCborError::NoError || !reader.leaveContainer()) {
        setError(error, damagedData(reader));
        return ListRead::Failed;
    }
    return ListRead::Read;
}

} // namespace

QCborMap KeyedArchive::newObject(const QString &className)
{
    QCborMap object;
    // QCborMap keeps the order of insertion, so the fields a caller adds later follow the class
    // tag.
    object.insert(classKey, className);
    return object;
}

QString KeyedArchive::classKeyName() { return classKey; }

// Looks only at a map itself: one wrapped in a CBOR tag gives an empty name, as does a class tag
// that is not text.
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
    // Format and version go in before the root. decodeList meets the pairs in this order and
    // refuses a root that comes first, whereas decode looks them up by key.
    archive.insert(formatKey, formatName);
    archive.insert(versionKey, formatVersion);
    archive.insert(rootKey, root);
    return archive.toCborValue().toCbor();
}

QByteArray KeyedArchive::encode(const std::function<void(QCborStreamWriter &)> &writeRoot, qsizetype expectedBytes)
{
    QByteArray bytes;
    bytes.reserve(expectedBytes);
    QCborStreamWriter writer(&bytes);
    // The order KeyedArchive::encode(QCborValue) writes, so one reader takes both.
    writer.startMap(3);
    writer.append(formatKey);
    writer.append(formatName);
    writer.append(versionKey);
    writer.append(qint64(formatVersion));
    writer.append(rootKey);
    // writeRoot must append exactly one item, the value of the root key. The map was announced
    // with three pairs, so none or two items would break the archive.
    writeRoot(writer);
    writer.endMap();
    return bytes;
}

KeyedArchive::ListRead KeyedArchive::decodeList(const QByteArray &bytes, const QSet<QString> &allowedClasses,
                                                const std::function<bool(const QCborValue &)> &takeElement,
                                                QString *error, const Limits &limits)
{
    return decodeList(bytes, allowedClasses, nullptr, takeElement, error, limits);
}

// A Failed answer can come after elements were already handed out: if the fourth of five is
// damaged, the callbacks have had three. The caller must be ready to drop what it collected unless
// the answer is Read.
KeyedArchive::ListRead KeyedArchive::decodeList(const QByteArray &bytes, const QSet<QString> &allowedClasses,
                                                const std::function<ElementRead(QCborStreamReader &)> &readElement,
                                                const std::function<bool(const QCborValue &)> &takeElement,
                                                QString *error, const Limits &limits)
{
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("KeyedArchive:no data"));
        return ListRead::Failed;
    }
    if (bytes.size() > limits.maxBytes) {
        setError(error, QStringLiteral("KeyedArchive:archive too large [%1 bytes, at most %2]")
                            .arg(bytes.size())
                            .arg(limits.maxBytes));
        return ListRead::Failed;
    }
    QCborStreamReader reader(bytes);
    if (!reader.isMap() || !reader.enterContainer()) {
        setError(error, QStringLiteral("KeyedArchive:not a Vellumar archive"));
        return ListRead::Failed;
    }
    // The header comes before the root, as encode writes it.
    bool ours = false;
    // Stays empty when the version is missing or not an integer; an empty optional differs from
    // formatVersion, so both cases are refused at the root with "none" in the message.
    std::optional<qint64> version;
    std::optional<ListRead> rootRead;
    while (reader.hasNext()) {
        const std::optional<QString> key = readText(reader);
        if (!key) {
            setError(error, reader.lastError() != QCborError::NoError
                                ? damagedData(reader)
                                : QStringLiteral("KeyedArchive:not a Vellumar archive"));
            return ListRead::Failed;
        }
        // A format value that is not text falls through to the skip at the end of the chain. ours
        // then stays false and the root is refused.
        if (*key == formatKey && reader.isString()) {
            ours = readText(reader) == formatName;
        } else if (*key == versionKey && reader.isInteger()) {
            version = reader.toInteger();
            // toInteger leaves the reader on the number, so it has to be moved on to the next key.
            reader.next();
        } else if (*key == rootKey) {
            // Both header tests come before the list is touched, so no element of a foreign
            // archive or another version reaches the callbacks.
            if (!ours) {
                setError(error, QStringLiteral("KeyedArchive:not a Vellumar archive"));
                return ListRead::Failed;
            }
            if (version != formatVersion) {
                setError(error, QStringLiteral("KeyedArchive:unsupported archive version [%1]")
                                    .arg(version ? QString::number(*version) : QStringLiteral("none")));
                return ListRead::Failed;
            }
            rootRead = readListElements(reader, bytes, allowedClasses, readElement, takeElement, error, limits);
            // NotAList, Failed and Stopped leave at once, so whatever follows the root is not
            // looked at in these cases.
            if (*rootRead != ListRead::Read)
                return *rootRead;
        } else if (!reader.next()) {
            // An unknown key is skipped with its value. If skipping fails, the reader holds the
            // error, which is reported after the loop.
            break;
        }
    }
    if (reader.lastError() != QCborError::NoError || !reader.leaveContainer()) {
        setError(error, damagedData(reader));
        return ListRead::Failed;
    }
    if (reader.currentOffset() != bytes.size()) {
        setError(error, QStringLiteral("KeyedArchive:extra bytes after the archive"));
        return ListRead::Failed;
    }
    if (!rootRead) {
        setError(error, ours ? QStringLiteral("KeyedArchive:archive has no root")
                             : QStringLiteral("KeyedArchive:not a Vellumar archive"));
        return ListRead::Failed;
    }
    // Reached only when everything was read. After Stopped or NotAList the text keeps what the
    // caller had in it.
    if (error)
        error->clear();
    return ListRead::Read;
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
    // Comes before fromCbor, so the limits are applied to the encoded bytes and no value is built
    // for an archive that breaks them.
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
    // Asks for the key and not for its value, because a root that is itself undefined would look
    // the same as a missing one.
    if (!archive.contains(rootKey)) {
        setError(error, QStringLiteral("KeyedArchive:archive has no root"));
        return QCborValue();
    }
    const QCborValue root = archive.value(rootKey);
    if (!checkClasses(root, allowedClasses, error))
        return QCborValue();
    // An empty text marks success. The returned value alone cannot, since an archived undefined
    // root equals the value returned on failure.
    if (error)
        error->clear();
    return root;
}
