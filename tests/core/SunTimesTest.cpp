// Sunrise and sunset against PyEphem (Debian's python3-ephem) as reference.

#include "core/SunTimes.h"

#include "tests/support/TestWait.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The date is a calendar day in the place's own zone, not in UTC.
struct Place
{
    const char *name;
    double latitude;
    double longitude;
    const char *zone;
    QDate date;
};

// The order matters, since answers are matched to places by index. The two Tromso rows are the
// ones where the sun stays on one side of the horizon, so that no time is expected.
const Place kPlaces[] = {
    {"London midsummer", 51.5074, -0.1278, "Europe/London", QDate(2024, 6, 21)},
    {"New York midwinter", 40.7128, -74.0060, "America/New_York", QDate(2024, 12, 21)},
    {"Sydney autumn", -33.8688, 151.2093, "Australia/Sydney", QDate(2024, 3, 15)},
    {"Quito equinox", -0.1807, -78.4678, "America/Guayaquil", QDate(2024, 9, 22)},
    {"Tokyo", 35.6762, 139.6503, "Asia/Tokyo", QDate(2025, 9, 1)},
    {"Cape Town", -33.9249, 18.4241, "Africa/Johannesburg", QDate(2024, 7, 1)},
    {"Honolulu", 21.3069, -157.8583, "Pacific/Honolulu", QDate(2023, 2, 10)},
    {"Reykjavik spring", 64.1466, -21.9426, "Atlantic/Reykjavik", QDate(2024, 4, 20)},
    {"Tromso midnight sun", 69.6492, 18.9553, "Europe/Oslo", QDate(2024, 6, 21)},
    {"Tromso polar night", 69.6492, 18.9553, "Europe/Oslo", QDate(2024, 12, 21)},
};

const QString kPython = QStringLiteral("/usr/bin/python3");

// Asks ephem for the first rising and setting after local midnight, with its
// standard atmosphere; "up" or "down" when the sun stays on one side all day.
const char *const kReferenceScript = R"(
import sys, ephem
for line in sys.stdin:
    lat, lon, start = line.split()
    start = start.replace("_", " ")
    o = ephem.Observer(); o.lat = lat; o.lon = lon; o.elevation = 0; o.date = start
    sun = ephem.Sun()
    out = []
    for f in (o.next_rising, o.next_setting):
        try:
            out.append(ephem.Date(f(sun)).datetime().strftime('%Y-%m-%dT%H:%M:%SZ'))
        except ephem.AlwaysUpError:
            out.append('up')
        except ephem.NeverUpError:
            out.append('down')
    print(' '.join(out))
)";

// Writes one line per place and reads one line back. The day starts at local midnight, converted
// to UTC because ephem works in UTC: London on 21 June, in summer time, is sent as
// 2024/06/20_23:00:00.
QStringList referenceAnswers()
{
    QString input;
    for (const Place &place : kPlaces) {
        const QDateTime midnight(place.date, QTime(0, 0), QTimeZone(place.zone));
        // The underscore keeps date and time in one field, as the script splits at blanks and puts
        // the space back afterwards. It hands the coordinates to ephem as text, which is read as
        // degrees; numbers would be taken as radians.
        input += QStringLiteral("%1 %2 %3\n")
                     .arg(place.latitude, 0, 'f', 4)
                     .arg(place.longitude, 0, 'f', 4)
                     .arg(midnight.toUTC().toString(QStringLiteral("yyyy/MM/dd_HH:mm:ss")));
    }
    QProcess python;
    python.start(kPython, {QStringLiteral("-c"), QString::fromLatin1(kReferenceScript)});
    if (!python.waitForStarted(TestWait::limitMs))
        return {};
    python.write(input.toUtf8());
    // Ends the script's loop over its standard input; without it the process would not finish
    // before the limit.
    python.closeWriteChannel();
    if (!python.waitForFinished(TestWait::limitMs) || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Compares one event with the reference. An ASSERT here leaves only this function, so the caller's
// loop goes on to the next event and place.
void expectNear(const std::optional<QDateTime> &ours, const QString &reference, const char *what, const Place &place)
{
    // Both words mean that the event does not occur that day, so our side must hold no value.
    if (reference == QLatin1String("up") || reference == QLatin1String("down")) {
        EXPECT_FALSE(ours.has_value()) << place.name << ' ' << what;
        return;
    }
    ASSERT_TRUE(ours.has_value()) << place.name << ' ' << what;
    const QDateTime expected = QDateTime::fromString(reference, Qt::ISODate);
    ASSERT_TRUE(expected.isValid()) << qPrintable(reference);
    // secsTo compares moments, so our local time and the reference's UTC need no conversion. The
    // limit holds in both directions.
    EXPECT_LE(std::abs(ours->secsTo(expected)), 120)
        << place.name << ' ' << what << ": ours " << qPrintable(ours->toString(Qt::ISODate)) << ", ephem "
        << qPrintable(reference);
}

} // namespace

TEST(SunTimes, AgreesWithEphemWithinTwoMinutes)
{
    if (!QFileInfo::exists(kPython))
        GTEST_SKIP() << "python3 is not installed";
    const QStringList answers = referenceAnswers();
    // Guards the access by index below; a script that failed gives an empty list and stops here.
    ASSERT_EQ(answers.size(), qsizetype(std::size(kPlaces))) << "python3-ephem did not answer (is it installed?)";
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        const Place &place = kPlaces[i];
        const QStringList reference = answers.at(qsizetype(i)).split(QLatin1Char(' '));
        ASSERT_EQ(reference.size(), 2) << place.name;
        const SunTimes ours = SunTimes::forDay(place.date, place.latitude, place.longitude, QTimeZone(place.zone));
        expectNear(ours.sunrise, reference.at(0), "sunrise", place);
        expectNear(ours.sunset, reference.at(1), "sunset", place);
    }
}

TEST(SunTimes, ImpossibleInputGivesNoTimes)
{
    const QTimeZone utc = QTimeZone::utc();
    // The three inputs are a null date, a latitude beyond the pole and a latitude that is not a
    // number. The last compares false with everything, so a check like "latitude > 90" alone would
    // let it through.
    for (const SunTimes &times : {SunTimes::forDay(QDate(), 10, 10, utc), SunTimes::forDay(QDate(2024, 1, 1), 91, 0, utc),
                                  SunTimes::forDay(QDate(2024, 1, 1), std::nan(""), 0, utc)}) {
        EXPECT_FALSE(times.sunrise.has_value());
        EXPECT_FALSE(times.sunset.has_value());
    }
    // A zone that does not exist counts as UTC.
    const SunTimes times = SunTimes::forDay(QDate(2024, 1, 1), 0, 0, QTimeZone("No/Where"));
    // The optionals are dereferenced next, so both must hold a value first.
    ASSERT_TRUE(times.sunrise && times.sunset);
    EXPECT_LT(*times.sunrise, *times.sunset);
    // Times come in whole seconds.
    EXPECT_EQ(times.sunrise->time().msec(), 0);
}
