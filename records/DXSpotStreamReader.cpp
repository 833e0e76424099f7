#include "records/DXSpotStreamReader.h"

#include "records/DXSpotFieldWalk.h"

#include "platform/KeyedArchive.h"

#include <QCborStreamReader>
#include <QDateTime>

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Texts read so far, by their bytes: a day of spots repeats a few hundred
// bands, modes, countries, spotters and comments, and each repeat then
// shares the one buffer instead of allocating its own. One slot per hash of
// the bytes: a new text takes the slot of the one it collides with, so the
// table stays bounded and a text seen once (most calls) costs no search; a
// spot's call comes again at once as its base call and finds its slot.
class DXSpotStreamReader::SharedTexts
{
public:
    QString textOf(const char *bytes, qsizetype length)
    {
        const std::string_view key(bytes, std::size_t(length));
        Slot &slot = m_slots[hashOf(key) & (slotCount - 1)];
        if (slot.used && slot.bytes == key)
            return slot.text;
        QString text = QString::fromUtf8(bytes, length);
        slot.bytes.assign(key);
        slot.text = text;
        slot.used = true;
        return text;
    }

private:
    static constexpr std::size_t slotCount = 8192;
    struct Slot
    {
        std::string bytes;
        QString text;
        bool used = false;
    };
    // FNV-1a: the texts are short, and this runs for most of a spot's fields.
    static std::size_t hashOf(std::string_view key)
    {
        std::uint64_t hash = 14695981039346656037ULL;
        for (const char byte : key) {
            hash ^= std::uint8_t(byte);
            hash *= 1099511628211ULL;
        }
        return std::size_t(hash ^ (hash >> 29));
    }
    std::vector<Slot> m_slots = std::vector<Slot>(slotCount);
};

namespace {

enum class FieldKind { Text, Flag, Date, Real, Segments, Bytes, Point, Record, Integer };

struct BoundField
{
    FieldKind kind = FieldKind::Text;
    void *field = nullptr;
    // For integers: stores the value when the field's type holds it.
    bool (*storeInteger)(void *field, qint64 value) = nullptr;
};

template <typename Integer>
bool storeInteger(void *field, qint64 value)
{
    if (!std::in_range<Integer>(value))
        return false;
    *static_cast<Integer *>(field) = Integer(value);
    return true;
}

constexpr std::size_t maxBoundFields = 128;

// Notes where each field of one spot lives, in the walk's order.
class SpotFieldBinder
{
public:
    void text(const char *, QString &field) { bind(FieldKind::Text, &field); }
    void flag(const char *, bool &field) { bind(FieldKind::Flag, &field); }
    void date(const char *, QDateTime &field) { bind(FieldKind::Date, &field); }
    void real(const char *, double &field) { bind(FieldKind::Real, &field); }
    void segments(const char *, QList<greatCircleSegment> &field) { bind(FieldKind::Segments, &field); }
    void bytes(const char *, QByteArray &field) { bind(FieldKind::Bytes, &field); }
    void point(const char *, QPointF &field) { bind(FieldKind::Point, &field); }
    void record(const char *, std::shared_ptr<QSOObject> &field) { bind(FieldKind::Record, &field); }
    template <typename Integer>
    void integer(const char *, Integer &field)
    {
        bind(FieldKind::Integer, &field, &storeInteger<Integer>);
    }

    const BoundField &at(std::size_t index) const { return m_fields[index]; }
    bool complete() const { return m_count <= maxBoundFields; }

private:
    void bind(FieldKind kind, void *field, bool (*store)(void *, qint64) = nullptr)
    {
        if (m_count < maxBoundFields)
            m_fields[m_count] = {kind, field, store};
        ++m_count;
    }

    std::array<BoundField, maxBoundFields> m_fields{};
    std::size_t m_count = 0;
};

// Short texts (keys, dates) are read into a buffer of this size.
constexpr qsizetype shortTextBytes = 64;

// A text of known length up to shortTextBytes, its bytes into buffer.
std::optional<qsizetype> readShortText(QCborStreamReader &reader, char *buffer)
{
    if (!reader.isString() || !reader.isLengthKnown() || reader.length() > quint64(shortTextBytes))
        return std::nullopt;
    qsizetype total = 0;
    QCborStreamReader::StringResult<qsizetype> chunk = reader.readStringChunk(buffer, shortTextBytes);
    while (chunk.status == QCborStreamReader::Ok) {
        total += chunk.data;
        chunk = reader.readStringChunk(buffer + total, shortTextBytes - total);
    }
    if (chunk.status == QCborStreamReader::Error)
        return std::nullopt;
    return total;
}


std::optional<QString> readText(QCborStreamReader &reader)
{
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

std::optional<QByteArray> readBytes(QCborStreamReader &reader)
{
    QByteArray bytes;
    QCborStreamReader::StringResult<QByteArray> chunk = reader.readByteArray();
    while (chunk.status == QCborStreamReader::Ok) {
        bytes += chunk.data;
        chunk = reader.readByteArray();
    }
    if (chunk.status == QCborStreamReader::Error)
        return std::nullopt;
    return bytes;
}

// An integer that a decoded value holds as an integer: within qint64.
std::optional<qint64> readInteger(QCborStreamReader &reader)
{
    constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
    qint64 value = 0;
    if (reader.isUnsignedInteger()) {
        const quint64 magnitude = reader.toUnsignedInteger();
        if (magnitude > largest)
            return std::nullopt;
        value = qint64(magnitude);
    } else if (reader.isNegativeInteger()) {
        const quint64 magnitude = quint64(reader.toNegativeInteger());
        if (magnitude > largest)
            return std::nullopt;
        value = -qint64(magnitude);
    } else {
        return std::nullopt;
    }
    reader.next();
    return value;
}

// A number as a decoded value's toDouble gives it.
std::optional<double> readNumber(QCborStreamReader &reader)
{
    double value = 0.0;
    if (reader.isDouble())
        value = reader.toDouble();
    else if (reader.isFloat())
        value = double(reader.toFloat());
    else if (reader.isFloat16())
        value = double(reader.toFloat16());
    else if (const std::optional<qint64> integer = reader.isInteger() ? readInteger(reader) : std::nullopt)
        return double(*integer);
    else
        return std::nullopt;
    reader.next();
    return value;
}

int digitsAt(const char *text, int count)
{
    int value = 0;
    for (int at = 0; at < count; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return -1;
        value = value * 10 + (text[at] - '0');
    }
    return value;
}

// The date of a date-time text as the archive writes it,
// "yyyy-MM-ddTHH:mm:ss.zzzZ" or without the milliseconds; anything else
// goes to QDateTime's own reading, which decoding a value uses.
QDateTime dateOfText(const char *text, qsizetype length)
{
    const bool plain = length == 20;
    const bool withMilliseconds = length == 24 && text[19] == '.';
    if ((plain || withMilliseconds) && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':'
        && text[16] == ':' && text[length - 1] == 'Z') {
        const QDate date(digitsAt(text, 4), digitsAt(text + 5, 2), digitsAt(text + 8, 2));
        const QTime time(digitsAt(text + 11, 2), digitsAt(text + 14, 2), digitsAt(text + 17, 2),
                         withMilliseconds ? digitsAt(text + 20, 3) : 0);
        if (digitsAt(text, 4) >= 0 && date.isValid() && time.isValid())
            // By time spec: a time zone object would be made for each date.
            return QDateTime(date, time, Qt::UTC);
    }
    return QDateTime::fromString(QString::fromLatin1(text, length), Qt::ISODateWithMs);
}

// What became of one value offered to its field.
enum class ValueRead {
    Read,    // into the field, the reader past it
    Refused, // not into the field, the reader past it (or in error)
    Left,    // not into the field, the reader still on it
};

// Steps over the rest of the container the reader is in, and leaves it.
// Items are stepped over no deeper than skipDepth: deeper ones are left in
// error, for the value reading to refuse with its own message.
ValueRead refuseRest(QCborStreamReader &reader, int skipDepth)
{
    while (reader.lastError() == QCborError::NoError && reader.hasNext())
        reader.next(skipDepth);
    if (reader.lastError() == QCborError::NoError)
        reader.leaveContainer();
    return ValueRead::Refused;
}

// Reads one value into its field when it is a value this reader takes
// exactly as initWithCoder takes it.
ValueRead readValue(QCborStreamReader &reader, const BoundField &bound, DXSpotStreamReader::SharedTexts &texts,
                    int skipDepth)
{
    if (reader.isNull() || reader.isUndefined()) {
        // Absent: the field keeps a new spot's value.
        reader.next();
        return ValueRead::Read;
    }
    switch (bound.kind) {
    case FieldKind::Text: {
        if (!reader.isString())
            return ValueRead::Left;
        char bytes[shortTextBytes];
        if (const std::optional<qsizetype> length = readShortText(reader, bytes)) {
            // Not UTF-8: left to the value's reading, which refuses it.
            if (!QByteArrayView(bytes, *length).isValidUtf8())
                return ValueRead::Refused;
            *static_cast<QString *>(bound.field) = texts.textOf(bytes, *length);
            return ValueRead::Read;
        }
        if (reader.lastError() != QCborError::NoError)
            return ValueRead::Refused;
        std::optional<QString> text = readText(reader);
        if (!text)
            return ValueRead::Refused;
        *static_cast<QString *>(bound.field) = std::move(*text);
        return ValueRead::Read;
    }
    case FieldKind::Flag:
        if (!reader.isBool())
            return ValueRead::Left;
        *static_cast<bool *>(bound.field) = reader.toBool();
        reader.next();
        return ValueRead::Read;
    case FieldKind::Real: {
        const std::optional<double> number = readNumber(reader);
        if (!number)
            return ValueRead::Left;
        *static_cast<double *>(bound.field) = *number;
        return ValueRead::Read;
    }
    case FieldKind::Integer: {
        const std::optional<qint64> integer = readInteger(reader);
        if (!integer)
            return ValueRead::Left;
        // Out of the field's range: initWithCoder refuses the spot.
        return bound.storeInteger(bound.field, *integer) ? ValueRead::Read : ValueRead::Refused;
    }
    case FieldKind::Bytes: {
        if (!reader.isByteArray())
            return ValueRead::Left;
        std::optional<QByteArray> bytes = readBytes(reader);
        if (!bytes)
            return ValueRead::Refused;
        *static_cast<QByteArray *>(bound.field) = std::move(*bytes);
        return ValueRead::Read;
    }
    case FieldKind::Date: {
        if (!reader.isTag() || reader.toTag() != QCborKnownTags::DateTimeString)
            return ValueRead::Left;
        reader.next();
        char text[shortTextBytes];
        const std::optional<qsizetype> length = readShortText(reader, text);
        if (!length) {
            if (reader.lastError() == QCborError::NoError)
                reader.next(skipDepth);
            return ValueRead::Refused;
        }
        const QDateTime date = dateOfText(text, *length);
        if (!date.isValid())
            return ValueRead::Refused;
        *static_cast<QDateTime *>(bound.field) = date.toUTC();
        return ValueRead::Read;
    }
    case FieldKind::Point: {
        if (!reader.isArray() || !reader.isLengthKnown() || reader.length() != 2)
            return ValueRead::Left;
        if (!reader.enterContainer())
            return ValueRead::Refused;
        const std::optional<double> x = readNumber(reader);
        const std::optional<double> y = x ? readNumber(reader) : std::nullopt;
        if (!y)
            return refuseRest(reader, skipDepth);
        if (!reader.leaveContainer())
            return ValueRead::Refused;
        *static_cast<QPointF *>(bound.field) = QPointF(*x, *y);
        return ValueRead::Read;
    }
    case FieldKind::Segments:
        // Only the empty path, which a new spot has.
        if (!reader.isArray() || !reader.isLengthKnown() || reader.length() != 0)
            return ValueRead::Left;
        if (!reader.enterContainer() || !reader.leaveContainer())
            return ValueRead::Refused;
        return ValueRead::Read;
    case FieldKind::Record:
        return ValueRead::Left;
    }
    return ValueRead::Left;
}

bool isPlainValue(const QCborStreamReader &reader)
{
    return !reader.isArray() && !reader.isMap() && !reader.isTag();
}

// The field a key names, looked for from where the last one was found:
// a spot's keys come in the walk's order.
int fieldOfKey(const SpotFieldTable &table, const char *key, qsizetype length, std::size_t &next)
{
    const std::size_t count = table.keys.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t index = (next + step) % count;
        const QByteArray &candidate = table.keys[index];
        if (candidate.size() == length && std::memcmp(candidate.constData(), key, std::size_t(length)) == 0) {
            next = index + 1;
            return int(index);
        }
    }
    return -1;
}

} // namespace

DXSpotStreamReader::DXSpotStreamReader(const KeyedArchiveLimits &limits)
    : m_limits(limits)
    , m_texts(std::make_unique<SharedTexts>())
{
}

DXSpotStreamReader::~DXSpotStreamReader() = default;

bool DXSpotStreamReader::read(QCborStreamReader &reader, DXSpotObject &spot)
{
    const KeyedArchiveLimits &limits = m_limits;
    SharedTexts &texts = *m_texts;
    const int skipDepth = limits.maxDepth + 1;
    const SpotFieldTable &table = spotFieldTable();
    SpotFieldBinder binder;
    walkSpotFields(spot, binder);
    // A spot's map and the pairs of numbers in it.
    constexpr int depthRead = 2;
    if (!binder.complete() || limits.maxDepth < depthRead || !reader.isMap()) {
        reader.next(skipDepth);
        return false;
    }
    if (!reader.enterContainer())
        return false;
    static const QByteArray classKey = KeyedArchive::classKeyName().toLatin1();
    // Read while all is as a saved list writes it; past the first surprise
    // the rest of the element is only stepped over.
    bool reading = true;
    bool classSeen = false;
    std::bitset<maxBoundFields> seen;
    std::size_t nextField = 0;
    qint64 elements = 1;
    char key[shortTextBytes];
    while (reader.hasNext() && reader.lastError() == QCborError::NoError) {
        // Key, value and a tag or a pair's numbers at most: the bound on a
        // value's items is kept at least as strictly as reading it as a value does.
        elements += 4;
        reading = reading && elements <= limits.maxElements;
        const std::optional<qsizetype> keyLength = reading ? readShortText(reader, key) : std::nullopt;
        if (!keyLength) {
            reading = false;
            if (reader.lastError() == QCborError::NoError && reader.hasNext())
                reader.next(skipDepth);
            if (reader.lastError() == QCborError::NoError && reader.hasNext())
                reader.next(skipDepth);
            continue;
        }
        if (*keyLength == classKey.size() && std::memcmp(key, classKey.constData(), std::size_t(*keyLength)) == 0) {
            char name[shortTextBytes];
            const std::optional<qsizetype> nameLength = classSeen ? std::nullopt : readShortText(reader, name);
            classSeen = nameLength && QByteArrayView(name, *nameLength) == QByteArrayView(DXSpotObject::archiveClassName);
            reading = classSeen;
            if (!nameLength && reader.lastError() == QCborError::NoError)
                reader.next(skipDepth);
            continue;
        }
        const int field = fieldOfKey(table, key, *keyLength, nextField);
        if (field < 0) {
            // A key no spot has: ignored, as initWithCoder ignores it, when
            // its value is plain (and the key a sound text).
            reading = isPlainValue(reader) && QByteArrayView(key, *keyLength).isValidUtf8();
            reader.next(skipDepth);
            continue;
        }
        const ValueRead read =
            seen.test(std::size_t(field)) ? ValueRead::Left : readValue(reader, binder.at(std::size_t(field)), texts, skipDepth);
        if (read == ValueRead::Left && reader.lastError() == QCborError::NoError)
            reader.next(skipDepth);
        reading = read == ValueRead::Read;
        seen.set(std::size_t(field));
    }
    if (reader.lastError() != QCborError::NoError || !reader.leaveContainer())
        return false;
    return reading && classSeen;
}
