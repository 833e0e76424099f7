/*
 * Reads the factory and beacon timetables and loads and saves the operator's own schedule list.
 * The two parsers work on text already in memory, such as readText returns, and skip lines that do
 * not fit, with a log entry, so one bad line does not cost the rest. The user file goes through
 * the keyed archive instead: readUserSchedules decodes it record by record, and writeUserSchedules
 * encodes the list back.
 */
#include "schedules/ScheduleFiles.h"

#include "core/ArchiveFiles.h"
#include "platform/KeyedArchive.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QCborArray>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

// A null QString can be told from an empty one with isNull; this gives blank fields a single form.
QString nonEmptyOrNull(const QString &field) { return field.isEmpty() ? QString() : field; }

// A frequency item of a factory line in kHz: a positive finite decimal number.
std::optional<double> kilohertzItem(const QString &item)
{
    bool ok = false;
    // The C locale reads the point as decimal sign whatever the operator's system uses.
    const double value = QLocale::c().toDouble(item.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

} // namespace

// Makes one record for each frequency in the sixth field: "6070,9500" gives two records that share
// times, country, station and notes. In "6070,x,9500" only the "x" is skipped. Fields after the
// sixth are ignored.
QList<schedule> ScheduleFiles::parseFactoryTimetable(const QString &text, const QString &fileName)
{
    QList<schedule> records;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        // Files edited on other systems end their lines with CR as well.
        QString line = lines.at(number);
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty())
            continue;
        line.remove(QLatin1Char('"'));
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 6 || fields.at(5).isEmpty()) {
            // number counts from 0, the log from 1 as an editor does.
            debugLog(QStringLiteral("loadFactorySchedules:%1 line %2 skipped: fewer than six fields").arg(fileName).arg(number + 1));
            continue;
        }
        schedule entry;
        entry.start_time = nonEmptyOrNull(fields.at(0));
        entry.end_time = nonEmptyOrNull(fields.at(1));
        entry.country = nonEmptyOrNull(fields.at(2));
        entry.station = nonEmptyOrNull(fields.at(3));
        entry.notes = nonEmptyOrNull(fields.at(4));
        for (const QString &item : fields.at(5).split(QLatin1Char(','))) {
            const std::optional<double> kilohertz = kilohertzItem(item);
            if (!kilohertz) {
                debugLog(QStringLiteral("loadFactorySchedules:%1 line %2 frequency \"%3\" skipped")
                             .arg(fileName).arg(number + 1).arg(item.left(40)));
                continue;
            }
            schedule record = entry;
            record.frequency = *kilohertz;
            records.append(record);
        }
    }
    return records;
}

// The fields are start time, frequency, a country field, the station's call and a fifth that is
// not used. Unlike the factory parser, this one makes a single record per line and marks it
// enabled.
QList<schedule> ScheduleFiles::parseBeaconTimetable(const QString &text, const QString &fileName,
                                                    const CountryOfCall &countryOf)
{
    QList<schedule> records;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString line = lines.at(number);
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 5) {
            debugLog(QStringLiteral("loadBeaconSchedules:%1 line %2 skipped: not five fields").arg(fileName).arg(number + 1));
            continue;
        }
        schedule record;
        record.enabled = 1;
        record.start_time = nonEmptyOrNull(fields.at(0));
        // The frequency is stored as written, without conversion. An empty field leaves the
        // record's default.
        if (!fields.at(1).isEmpty())
            record.frequency = QLocale::c().toDouble(fields.at(1).trimmed());
        record.station = nonEmptyOrNull(fields.at(3));
        // The third field only decides whether a country is looked up; the name itself comes from
        // countryOf. That needs the call, so station has to be set first.
        if (!fields.at(2).isEmpty() && countryOf)
            record.country = nonEmptyOrNull(countryOf(record.station));
        records.append(record);
    }
    return records;
}

// The order is that of the band index, and each title is also the ending of a file name, so
// changing one changes which file is read.
QStringList ScheduleFiles::beaconBandTitles()
{
    return {QStringLiteral("20m"), QStringLiteral("17m"), QStringLiteral("15m"), QStringLiteral("12m"),
            QStringLiteral("10m")};
}

// Index 1 gives "beacons_17m"; -1 or 5 gives "beacons_20m".
QString ScheduleFiles::beaconFileName(int bandIndex)
{
    const QStringList bands = beaconBandTitles();
    const int index = bandIndex >= 0 && bandIndex < bands.size() ? bandIndex : 0;
    return QStringLiteral("beacons_") + bands.at(index);
}

// An empty file gives an empty text, not nullopt, so callers can tell it from a file that did not
// open.
std::optional<QString> ScheduleFiles::readText(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QSet<QString> ScheduleFiles::userFileClasses() { return {schedule::className()}; }

// An empty list is a valid result and differs from nullopt: the operator may have saved a list
// with no entries.
std::optional<QList<schedule>> ScheduleFiles::readUserSchedules(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QCborValue root = decodeObjectAtPath(path, userFileClasses());
    if (!root.isArray()) {
        // Kept aside: the next save would otherwise write over what the operator may still recover.
        const QString aside = path + QStringLiteral(".unusable-") + Clock::nowUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
        // rename does not replace an existing file. If it fails, the file stays where it was and
        // the log line names no new path.
        const bool moved = QFile::rename(path, aside);
        debugLog(QStringLiteral("refreshSchedules: %1 holds no schedule list%2")
                     .arg(path, moved ? QStringLiteral(", kept as ") + aside : QString()));
        return std::nullopt;
    }
    QList<schedule> records;
    for (const QCborValue &item : root.toArray()) {
        // Items of another kind are dropped without a log line, and the remaining records keep
        // their order.
        if (item.isMap() && KeyedArchive::className(item) == schedule::className())
            records.append(schedule::decode(item));
    }
    return records;
}

// Encodes the whole list before the file is written; the result is whatever encodeObject reports,
// so callers should check it.
bool ScheduleFiles::writeUserSchedules(const QList<schedule> &records, const QString &path)
{
    QCborArray list;
    for (const schedule &record : records)
        list.append(record.encode());
    return encodeObject(list, path);
}
