// Sun and moon positions and the sunrise countdown, against PyEphem (Debian's
// python3-ephem) over a year of dates, plus the fixed values and edge cases.

#include "core/LunarPosition.h"
#include "core/SolarPosition.h"
#include "core/SolarPositionAlgorithm.h"
#include "core/SunriseAndSunset.h"
#include "platform/Clock.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

const QString kSunMoonPython = QStringLiteral("/usr/bin/python3");

// One line of input for the reference script; the moment is in UTC.
struct SunMoonCase
{
    QDateTime when;
    double latitude;
    double longitude;
};

// Every third day of 2026 at an hour that walks round the clock, from
// stations that walk round the globe between the polar circles.
QList<SunMoonCase> sunMoonYearOfCases()
{
    QList<SunMoonCase> cases;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    // 122 steps of three days end on 30 December. The multipliers scatter the other values: 37
    // shares no factor with 121, so the first 121 cases visit each whole latitude from -60 to 60
    // once, and the longitudes stay within -179 to 179. For i = 1 this gives 02:11:59 on 4 January
    // at latitude -23, longitude -126.
    for (int i = 0; i < 122; ++i) {
        const QDateTime when = start.addDays(3 * i).addSecs((i * 7919) % 86400);
        const double latitude = -60.0 + (i * 37) % 121;
        const double longitude = -179.0 + (i * 53) % 359;
        cases.append({when, latitude, longitude});
    }
    return cases;
}

// Sends the cases to the script's standard input and returns its output lines, in order. The list
// is empty if the script cannot start, takes too long or fails, and the caller detects that by its
// size.
QStringList sunMoonReference(const QList<SunMoonCase> &cases)
{
    QString input;
    // The time is written without a zone, so the script must read it as UTC.
    for (const SunMoonCase &c : cases)
        input += QStringLiteral("%1 %2 %3\n")
                     .arg(c.when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                     .arg(c.latitude, 0, 'f', 4)
                     .arg(c.longitude, 0, 'f', 4);
    QProcess python;
    python.start(kSunMoonPython, {TestEnvironment::sourceDir() + QStringLiteral("/tests/core/sun_moon_reference.py")});
    if (!python.waitForStarted(TestWait::limitMs))
        return {};
    python.write(input.toUtf8());
    // Closing the channel gives the script its end of input; one that reads until then would
    // otherwise wait until the time limit.
    python.closeWriteChannel();
    if (!python.waitForFinished(TestWait::limitMs) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().constData();
        return {};
    }
    // The output ends with a newline, and skipping empty parts keeps that from adding an extra
    // answer to the count.
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Takes the short way round the circle. For 179.9 and -179.9 the plain difference is 359.8, but
// the remainder is -0.2 and the result 0.2 degrees.
double sunMoonLongitudeDifference(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

// Keeps the largest difference seen and the moment it occurred. The comparison is strict, so the
// first of equal values stays, and the moment remains empty if no difference exceeds zero.
struct SunMoonWorst
{
    double value = 0.0;
    QString when;
    void note(double difference, const QDateTime &at)
    {
        if (difference > value) {
            value = difference;
            when = at.toString(Qt::ISODate);
        }
    }
};

} // namespace

// Differences are gathered over the whole year and judged after the loop, so a failing run still
// prints the worst value of each quantity.
TEST(SunAndMoonPosition, AgreesWithEphemOverAYear)
{
    if (!QFileInfo::exists(kSunMoonPython))
        GTEST_SKIP() << "python3 is not installed";
    const QList<SunMoonCase> cases = sunMoonYearOfCases();
    const QStringList answers = sunMoonReference(cases);
    // Must hold before the loop, which pairs answers and cases by index.
    ASSERT_EQ(answers.size(), cases.size()) << "python3-ephem did not answer (is it installed?)";

    SunMoonWorst sunLatitude, sunLongitude, sunDistance, moonLatitude, moonLongitude, rise, set;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const SunMoonCase &c = cases.at(i);
        const QStringList ref = answers.at(i).split(QLatin1Char(' '));
        // Fields 0 to 2 are the sun's latitude, longitude and distance, 3 and 4 the moon's
        // latitude and longitude, 5 and 6 sunrise and sunset.
        ASSERT_EQ(ref.size(), 7) << qPrintable(answers.at(i));

        // Days since 1970 plus 2440587.5, the Julian date of the Unix epoch. 1 January 2026 at 0 h
        // is day 20454, which gives 2461041.5.
        const double jd = c.when.toMSecsSinceEpoch() / 86400000.0 + 2440587.5;
        const SolarPosition::SubSolarPoint sun = SolarPosition::subSolarPoint(jd);
        sunLatitude.note(std::fabs(sun.declination - ref.at(0).toDouble()), c.when);
        // Our longitude is counted from the 180th meridian, so 180 is taken off to reach the
        // reference's count from Greenwich.
        sunLongitude.note(sunMoonLongitudeDifference(sun.longitudeFrom180 - 180.0, ref.at(1).toDouble()), c.when);
        sunDistance.note(std::fabs(sun.radiusVector - ref.at(2).toDouble()), c.when);

        const LunarPosition::SubLunarPoint moon = LunarPosition::subLunarPoint(c.when, c.latitude, c.longitude);
        ASSERT_EQ(moon.errorCode, 0);
        // The range is half open: the date line appears as -180, not as 180.
        EXPECT_GE(moon.longitude, -180.0);
        EXPECT_LT(moon.longitude, 180.0);
        moonLatitude.note(std::fabs(moon.latitude - ref.at(3).toDouble()), c.when);
        moonLongitude.note(sunMoonLongitudeDifference(moon.longitude, ref.at(4).toDouble()), c.when);

        const SunriseAndSunset::Times times = SunriseAndSunset::timesForDate(c.when, c.latitude, c.longitude);
        // A dash means the reference has no sunrise and sunset to compare for this case.
        if (ref.at(5) != QLatin1String("-")) {
            const QDateTime refRise = QDateTime::fromString(ref.at(5), Qt::ISODate).toTimeZone(QTimeZone::utc());
            const QDateTime refSet = QDateTime::fromString(ref.at(6), Qt::ISODate).toTimeZone(QTimeZone::utc());
            QDateTime rawRise(refRise.date(), refRise.time(), QTimeZone::utc());
            QDateTime rawSet(refSet.date(), refSet.time(), QTimeZone::utc());
            // Seconds become minutes, so 90 seconds either way count as 1.5.
            rise.note(std::abs(times.sunrise.secsTo(rawRise)) / 60.0, c.when);
            set.note(std::abs(times.sunset.secsTo(rawSet)) / 60.0, c.when);
        }
    }
    std::printf("worst against ephem: sun latitude %.4f deg (%s), sun longitude %.4f deg (%s), sun distance "
                "%.6f AU, moon latitude %.4f deg (%s), moon longitude %.4f deg (%s), sunrise %.2f min, sunset "
                "%.2f min\n",
                sunLatitude.value, qPrintable(sunLatitude.when), sunLongitude.value, qPrintable(sunLongitude.when),
                sunDistance.value, moonLatitude.value, qPrintable(moonLatitude.when), moonLongitude.value,
                qPrintable(moonLongitude.when), rise.value, set.value);
    // The limits are in degrees, then astronomical units, then minutes. 0.0002 AU is about 30,000
    // km.
    EXPECT_LT(sunLatitude.value, 0.01);
    EXPECT_LT(sunLongitude.value, 0.03);
    EXPECT_LT(sunDistance.value, 0.0002);
    EXPECT_LT(moonLatitude.value, 0.01);
    EXPECT_LT(moonLongitude.value, 0.01);
    EXPECT_LT(rise.value, 2.0);
    EXPECT_LT(set.value, 2.0);
}

// 2415020.0 is the epoch the mean elements are counted from. Elapsed time is zero there, so the
// series shrink to their constant terms and can be compared without a tolerance.
TEST(SunAndMoonPosition, SunposAtItsEpoch)
{
    const SolarPosition::MeanElements m = SolarPosition::meanElements(2415020.0);
    EXPECT_DOUBLE_EQ(m.t, 0.0);
    EXPECT_DOUBLE_EQ(m.meanAnomaly, 358.47583);
    EXPECT_DOUBLE_EQ(m.meanLongitude, 279.69668);
    EXPECT_DOUBLE_EQ(m.obliquity, 23.452294);
    const SolarPosition::Sun sun = SolarPosition::sunpos(2415020.0);
    // Bounds the rounds of the Kepler solution: at least one is made, and it has to settle within
    // five.
    EXPECT_GE(sun.keplerRounds, 1);
    EXPECT_LE(sun.keplerRounds, 5);
    EXPECT_GE(sun.rightAscension, 0.0);
    EXPECT_LT(sun.rightAscension, 360.0);
    EXPECT_NEAR(sun.declination, -23.0, 0.2); // the last day of 1899: near the winter solstice
}

TEST(SunAndMoonPosition, SolarAlgorithmMatchesThePublishedExample)
{
    // The worked example of the SPA paper: 2003 October 17, 12:30:30 at -7 h.
    SolarPositionAlgorithm::Record spa;
    // The record carries both input and output, so the input fields are filled before
    // spa_calculate, which writes its results into the same record.
    spa.year = 2003;
    spa.month = 10;
    spa.day = 17;
    spa.hour = 12;
    spa.minute = 30;
    spa.second = 30;
    spa.timezone = -7.0;
    spa.delta_ut1 = 0;
    spa.delta_t = 67;
    spa.longitude = -105.1786;
    spa.latitude = 39.742476;
    spa.elevation = 1830.14;
    spa.pressure = 820;
    spa.temperature = 11;
    spa.atmos_refract = 0.5667;
    // Zero means the input was accepted; the checks below make sense only then, hence the ASSERT.
    ASSERT_EQ(SolarPositionAlgorithm::spa_calculate(spa), 0);
    // 12:30:30 at -7 h is 19:30:30 UTC, which is 27030 seconds after noon. Divided by 86400 that
    // gives the fraction .312847, so this also checks that the time zone is applied with the right
    // sign.
    EXPECT_NEAR(spa.jd, 2452930.312847, 1e-6);
    EXPECT_NEAR(spa.l, 24.0182616917, 1e-6);
    EXPECT_NEAR(spa.r, 0.9965422974, 1e-8);
    EXPECT_NEAR(spa.del_psi, -0.00399840, 1e-7);
    EXPECT_NEAR(spa.epsilon, 23.440465, 1e-6);
    EXPECT_NEAR(spa.zenith, 50.11162, 1e-4);
    EXPECT_NEAR(spa.azimuth, 194.34024, 1e-4);
}

TEST(SunAndMoonPosition, SubLunarEdgeCases)
{
    struct Wrap
    {
        double computed;
        double shown;
    };
    // Longitudes are brought into -180 up to but not including 180: 200 becomes -160, and 180
    // itself becomes -180.
    for (const Wrap &w : {Wrap{200.0, -160.0}, Wrap{-200.0, 160.0}, Wrap{179.5, 179.5}, Wrap{180.0, -180.0}})
        EXPECT_DOUBLE_EQ(LunarPosition::wrapLongitude(w.computed), w.shown) << w.computed;

    const QDateTime when(QDate(2026, 3, 20), QTime(12, 0), QTimeZone::utc());
    // Code 10 reports the latitude and 9 the longitude. The limits themselves are valid, as the
    // pole on the date line shows.
    EXPECT_EQ(LunarPosition::subLunarPoint(when, 91.0, 0.0).errorCode, 10);
    EXPECT_EQ(LunarPosition::subLunarPoint(when, 0.0, 181.0).errorCode, 9);
    EXPECT_EQ(LunarPosition::subLunarPoint(when, -90.0, -180.0).errorCode, 0);
}

TEST(SunAndMoonPosition, PolarDayAndNightAtEightyNorth)
{
    const QDateTime june(QDate(2026, 6, 21), QTime(10, 0), QTimeZone::utc());
    // sunriseAndSetForDate works out daylight and the countdown from the current time, so the
    // clock is set to a known moment before the call.
    ManualClock clock(june);
    const QVariantMap summer = SunriseAndSunset::sunriseAndSetForDate(june, 80.0, 10.0);
    EXPECT_EQ(summer.value(QStringLiteral("daylight")).toString(), QStringLiteral("Light"));
    const SunriseAndSunset::Times summerTimes = SunriseAndSunset::timesForDate(june, 80.0, 10.0);
    // When the sun does not set, the half arc is held at 12 hours; sunrise and sunset then lie
    // twice that apart, the 24 hours checked below.
    EXPECT_DOUBLE_EQ(summerTimes.halfArcHours, 12.0);
    EXPECT_EQ(summer.value(QStringLiteral("sunrise")).toDateTime().secsTo(
                  summer.value(QStringLiteral("sunset")).toDateTime()),
              24 * 3600);
    // Only the ending is compared, as the hours and minutes depend on the computed sunset.
    EXPECT_TRUE(summer.value(QStringLiteral("next_event")).toString().endsWith(QStringLiteral(" to Sunset")));

    const QDateTime december(QDate(2026, 12, 21), QTime(10, 0), QTimeZone::utc());
    // The clock has to move together with the date, or the countdown would still be measured from
    // June.
    clock.set(december);
    const QVariantMap winter = SunriseAndSunset::sunriseAndSetForDate(december, 80.0, 10.0);
    EXPECT_EQ(winter.value(QStringLiteral("daylight")).toString(), QStringLiteral("Dark"));
    // In polar night the arc has no length, so both events fall on the same moment.
    EXPECT_EQ(winter.value(QStringLiteral("sunrise")).toDateTime(), winter.value(QStringLiteral("sunset")).toDateTime());
    EXPECT_TRUE(winter.value(QStringLiteral("next_event")).toString().endsWith(QStringLiteral(" to Sunrise")));
}

TEST(SunAndMoonPosition, CountdownAcrossMidnightUtc)
{
    // Honolulu in June: the sun sets after 05:00 UTC of the next day.
    const QDateTime day(QDate(2026, 6, 21), QTime(0, 0), QTimeZone::utc());
    const SunriseAndSunset::Times times = SunriseAndSunset::timesForDate(day, 21.3, -157.86);
    // The rest of the test relies on the sunset falling on the next UTC date.
    ASSERT_EQ(times.sunset.date(), QDate(2026, 6, 22));

    // 02:00 UTC of the 21st is the afternoon of the 20th there: before this
    // UTC day's sunrise, so it counts as the day after, still in daylight.
    ManualClock clock(QDateTime(QDate(2026, 6, 21), QTime(2, 0), QTimeZone::utc()));
    const QVariantMap afternoon = SunriseAndSunset::sunriseAndSetForDate(day, 21.3, -157.86);
    EXPECT_EQ(afternoon.value(QStringLiteral("daylight")).toString(), QStringLiteral("Light"));
    // Measured from 02:00 on the 22nd, the clock's time moved on by a day. Leftover seconds are
    // cut off, not rounded: 11,610 seconds would read 03:13.
    const qint64 toSunset = QDateTime(QDate(2026, 6, 22), QTime(2, 0), QTimeZone::utc()).secsTo(times.sunset);
    EXPECT_EQ(afternoon.value(QStringLiteral("next_event")).toString(),
              QStringLiteral("%1:%2 to Sunset")
                  .arg(toSunset / 3600, 2, 10, QLatin1Char('0'))
                  .arg((toSunset % 3600) / 60, 2, 10, QLatin1Char('0')));

    clock.set(QDateTime(QDate(2026, 6, 21), QTime(10, 0), QTimeZone::utc())); // midnight there
    // The date argument is the same as before; only the clock has changed, and with it the answer.
    EXPECT_EQ(SunriseAndSunset::sunriseAndSetForDate(day, 21.3, -157.86).value(QStringLiteral("daylight")).toString(),
              QStringLiteral("Dark"));
}
