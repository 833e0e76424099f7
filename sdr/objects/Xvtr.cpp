/*
 * Builds a transverter record from a status line and carries it to and from a keyed archive. One
 * table of key and member pairs drives reading the status, writing the archive and reading it
 * back, so a number field added there takes part in all three. Status reading skips keys it does
 * not know, while archive reading gives up as a whole when the reader reports an error. The byte
 * forms wrap the map forms.
 */
#include "sdr/objects/Xvtr.h"

#include "platform/KeyedArchive.h"
#include "sdr/objects/RecordArchive.h"
#include "sdr/objects/RecordStatusWords.h"

#include <array>

namespace {

// The radio gives the oscillator's error in MHz; the record keeps Hz.
constexpr double loErrorScale = 1000000.0;

// Flags and counts are held as doubles too, so one member pointer type fits every row.
struct NumberField
{
    const char *key;
    double Xvtr::*field;
};

// The number fields in archive order.
constexpr std::array<NumberField, 11> numberFields{{
    {"rf_freq", &Xvtr::rf_freq},
    {"if_freq", &Xvtr::if_freq},
    {"lo_error", &Xvtr::lo_error},
    {"max_power", &Xvtr::max_power},
    {"rx_gain", &Xvtr::rx_gain},
    {"order", &Xvtr::order},
    {"rx_only", &Xvtr::rx_only},
    {"is_valid", &Xvtr::is_valid},
    {"preferred", &Xvtr::preferred},
    {"two_meter_int", &Xvtr::two_meter_int},
    {"in_use", &Xvtr::in_use},
}};

// two_meter_int is not among the flags and is read as a plain number.
bool isFlagKey(const QString &key)
{
    return key == QLatin1String("rx_only") || key == QLatin1String("is_valid") || key == QLatin1String("preferred")
        || key == QLatin1String("in_use");
}

} // namespace

Xvtr Xvtr::fromStatus(QStringView status)
{
    const RecordStatusWords words = RecordStatusWords::read(status);
    Xvtr xvtr;
    xvtr.key = words.leading(0);
    for (const auto &[key, value] : words.pairs) {
        if (key == QLatin1String("name")) {
            xvtr.name = value;
            continue;
        }
        for (const NumberField &number : numberFields) {
            if (key != QLatin1String(number.key))
                continue;
            // A flag is stored as exactly 1.0 or 0.0. An lo_error of 0.0005 is stored as 500.
            if (isFlagKey(key))
                xvtr.*number.field = RecordStatusWords::flag(value) ? 1.0 : 0.0;
            else if (key == QLatin1String("lo_error"))
                xvtr.*number.field = RecordStatusWords::real(value) * loErrorScale;
            else
                xvtr.*number.field = RecordStatusWords::real(value);
            break;
        }
    }
    return xvtr;
}

QString Xvtr::archiveClassName() { return QStringLiteral("Xvtr"); }

QCborMap Xvtr::toArchive() const
{
    QCborMap archive = KeyedArchive::newObject(archiveClassName());
    archive.insert(QLatin1String("key"), key);
    archiveText(archive, "name", name);
    for (const NumberField &number : numberFields)
        archive.insert(QLatin1String(number.key), this->*number.field);
    return archive;
}

std::optional<Xvtr> Xvtr::fromArchive(const QCborMap &archive, QString *error)
{
    if (!RecordArchiveReader::isObjectOf(archive, archiveClassName(), error))
        return std::nullopt;
    RecordArchiveReader reader(archive);
    // in_use is the one number whose member default is not 0, hence the reset.
    Xvtr xvtr;
    // Read into a record whose numbers start at 0: a missing key stays 0.
    xvtr.in_use = 0.0;
    reader.text("key", xvtr.key);
    reader.text("name", xvtr.name);
    // lo_error was scaled in fromStatus and is archived that way, so it must not be multiplied
    // again here.
    for (const NumberField &number : numberFields)
        reader.real(number.key, xvtr.*number.field);
    // Checked once after all reads; a partly filled record is dropped.
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return xvtr;
}

QByteArray Xvtr::archivedData() const { return KeyedArchive::encode(QCborValue(toArchive())); }

std::optional<Xvtr> Xvtr::fromArchivedData(const QByteArray &bytes, QString *error)
{
    const std::optional<QCborMap> archive = RecordArchiveReader::objectFromData(bytes, archiveClassName(), error);
    return archive ? fromArchive(*archive, error) : std::nullopt;
}
