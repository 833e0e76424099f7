/*
 * Reads the clock digits out of a timetable entry's text fields and converts the entry to and from
 * a CBOR map. The window and beacon getters cut fixed positions out of the times and share one
 * lenient number reader, so malformed text yields a number instead of an error. Encoding leaves
 * out null texts and decoding brings them back as null, which the entry comparison treats
 * differently from text that is merely equal.
 */
#include "schedules/schedule.h"

#include "platform/KeyedArchive.h"

#include <QCborMap>

int schedule::leadingNumber(const QString &text)
{
    // A sign counts only in first place and reading stops at the first non-digit, so "30Z" gives
    // 30, while "+" alone fails in toInt, which then answers 0.
    qsizetype end = 0;
    if (end < text.size() && (text.at(end) == QLatin1Char('+') || text.at(end) == QLatin1Char('-')))
        ++end;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.left(end).toInt();
}

int schedule::hourOf(const QString &time) { return time.size() >= 4 ? leadingNumber(time.left(2)) : 0; }
int schedule::minuteOf(const QString &time) { return time.size() >= 4 ? leadingNumber(time.mid(2)) : 0; }

int schedule::startHour() const { return hourOf(start_time); }
int schedule::startMinute() const { return minuteOf(start_time); }
int schedule::endHour() const { return hourOf(end_time); }
int schedule::endMinute() const { return minuteOf(end_time); }

// "02:30" has the five characters needed: the first two give minute 2, and mid(3) steps over the
// colon to give second 30.
int schedule::beaconMinute() const { return start_time.size() >= 5 ? leadingNumber(start_time.left(2)) : 0; }
int schedule::beaconSecond() const { return start_time.size() >= 5 ? leadingNumber(start_time.mid(3)) : 0; }

bool schedule::sameEntryAs(const schedule &other) const
{
    // QString's own == would call two null texts equal, hence the explicit null checks.
    const auto same = [](const QString &a, const QString &b) { return !a.isNull() && !b.isNull() && a == b; };
    return same(start_time, other.start_time) && same(end_time, other.end_time) && same(country, other.country)
           && same(station, other.station) && same(notes, other.notes) && frequency == other.frequency;
}

QCborValue schedule::encode() const
{
    QCborMap map = KeyedArchive::newObject(className());
    const auto putText = [&map](const char *key, const QString &text) {
        if (!text.isNull())
            map.insert(QLatin1String(key), text);
    };
    putText("start_time", start_time);
    putText("end_time", end_time);
    putText("country", country);
    putText("station", station);
    putText("notes", notes);
    map.insert(QLatin1String("enabled"), qint64(enabled));
    map.insert(QLatin1String("frequency"), frequency);
    map.insert(QLatin1String("userModified"), userModified);
    return map;
}

schedule schedule::decode(const QCborValue &value)
{
    const QCborMap map = value.toMap();
    schedule record;
    // A value of another type is treated like a missing key and gives a null text.
    const auto text = [&map](const char *key) {
        const QCborValue field = map.value(QLatin1String(key));
        return field.isString() ? field.toString() : QString();
    };
    record.start_time = text("start_time");
    record.end_time = text("end_time");
    record.country = text("country");
    record.station = text("station");
    record.notes = text("notes");
    record.enabled = qint32(map.value(QLatin1String("enabled")).toInteger());
    record.frequency = map.value(QLatin1String("frequency")).toDouble();
    record.userModified = map.value(QLatin1String("userModified")).toBool();
    return record;
}
