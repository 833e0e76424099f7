/*
 * Turns a memory channel's status text into a record and moves that record in and out of its
 * keyed-archive form. One table of keys and member pointers drives the archive writer, the archive
 * reader and most of the status lookup, so a text field is added for all three in one place.
 * Reading from bytes first finds the archived object, then checks its class, then walks the table.
 */
#include "sdr/objects/MemorySlot.h"

#include "platform/KeyedArchive.h"
#include "sdr/objects/RecordArchive.h"
#include "sdr/objects/RecordStatusWords.h"

#include <array>

namespace {

// Pairs a key with a pointer to member instead of an address, so one constant table serves
// whichever slot a loop applies it to.
struct TextField
{
    const char *key;
    std::optional<QString> MemorySlot::*field;
};

// The archived fields, in archive order, each under its own name.
constexpr std::array<TextField, 21> archivedFields{{
    {"owner", &MemorySlot::owner},
    {"group", &MemorySlot::group},
    {"freq", &MemorySlot::freq},
    {"name", &MemorySlot::name},
    {"mode", &MemorySlot::mode},
    {"step", &MemorySlot::step},
    {"offset_direction", &MemorySlot::offset_direction},
    {"repeater_offset", &MemorySlot::repeater_offset},
    {"tone_mode", &MemorySlot::tone_mode},
    {"tone_value", &MemorySlot::tone_value},
    {"rf_power", &MemorySlot::rf_power},
    {"rx_filter_low", &MemorySlot::rx_filter_low},
    {"rx_filter_high", &MemorySlot::rx_filter_high},
    {"highlight", &MemorySlot::highlight},
    {"highlight_color", &MemorySlot::highlight_color},
    {"squelch", &MemorySlot::squelch},
    {"squelch_level", &MemorySlot::squelch_level},
    {"rtty_mark", &MemorySlot::rtty_mark},
    {"rtty_shift", &MemorySlot::rtty_shift},
    {"digl_offset", &MemorySlot::digl_offset},
    {"digu_offset", &MemorySlot::digu_offset},
}};

// The status keys: the field names, but the direction comes as "repeater"
// and no status carries the power.
std::optional<QString> MemorySlot::*statusField(const QString &key)
{
    // Answered before the table is searched, because the table knows this field only as
    // "offset_direction".
    if (key == QLatin1String("repeater"))
        return &MemorySlot::offset_direction;
    // Both names stand in the table for the archive's sake, so without this test the search below
    // would find them and let a status line fill those fields.
    if (key == QLatin1String("offset_direction") || key == QLatin1String("rf_power"))
        return nullptr;
    for (const TextField &text : archivedFields) {
        if (key == QLatin1String(text.key))
            return text.field;
    }
    return nullptr;
}

} // namespace

MemorySlot MemorySlot::fromStatus(QStringView status)
{
    const RecordStatusWords words = RecordStatusWords::read(status);
    MemorySlot slot;
    // A line without leading words leaves the number absent, which differs from an empty number.
    if (!words.leadingWords.isEmpty())
        slot.number = words.leading(0);
    for (const auto &[key, value] : words.pairs) {
        // A null member pointer marks a key that is not taken from a status; its pair is passed
        // over.
        if (const auto field = statusField(key))
            slot.*field = value;
    }
    return slot;
}

QString MemorySlot::archiveClassName() { return QStringLiteral("MemorySlot"); }

QCborMap MemorySlot::toArchive() const
{
    QCborMap archive = KeyedArchive::newObject(archiveClassName());
    for (const TextField &text : archivedFields)
        archiveText(archive, text.key, this->*text.field);
    return archive;
}

std::optional<MemorySlot> MemorySlot::fromArchive(const QCborMap &archive, QString *error)
{
    if (!RecordArchiveReader::isObjectOf(archive, archiveClassName(), error))
        return std::nullopt;
    RecordArchiveReader reader(archive);
    MemorySlot slot;
    for (const TextField &text : archivedFields)
        reader.text(text.key, slot.*text.field);
    // Asked once, after the whole table: a failure drops the slot with whatever it had already
    // taken in, so the caller gets a complete record or none.
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return slot;
}

QByteArray MemorySlot::archivedData() const { return KeyedArchive::encode(QCborValue(toArchive())); }

std::optional<MemorySlot> MemorySlot::fromArchivedData(const QByteArray &bytes, QString *error)
{
    const std::optional<QCborMap> archive = RecordArchiveReader::objectFromData(bytes, archiveClassName(), error);
    return archive ? fromArchive(*archive, error) : std::nullopt;
}
