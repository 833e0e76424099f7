/*
 * Computes where the moon stands for a given moment and station, then the point on the earth
 * beneath it. The solar algorithm runs first and supplies the century, nutation, obliquity and
 * sidereal time; the moon's mean angles follow from the century, and the periodic sums from those
 * angles. Longitude, latitude and distance then lead to right ascension and declination, which are
 * shifted for the station's parallax. Each stage reads record fields the previous one wrote, so
 * their order is fixed.
 */
#include "core/LunarPosition.h"

#include "core/SolarPosition.h"
#include "core/SolarPositionAlgorithm.h"
#include "core/SolarPositionTables.h"

#include <QTimeZone>

#include <cmath>

using namespace SolarPositionTables;

namespace {
constexpr double moonRadiansPerDegree = 0.017453292519943295;
constexpr double moonDegreesPerRadian = 57.29577951308232;
// The time the maps assume between terrestrial and universal time.
constexpr double moonDeltaTSeconds = 66.4;

double moonSin(double degrees) { return std::sin(degrees * moonRadiansPerDegree); }
double moonCos(double degrees) { return std::cos(degrees * moonRadiansPerDegree); }
double moonReduce(double degrees) { return SolarPosition::reduceDegrees(degrees); }

void meanArguments(LunarPosition::Record &mpa, double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    // The factor of t is in degrees per century of 36525 days: 481267.88 is about 13.18 degrees a
    // day. The result spans many turns, hence the reduction.
    mpa.l_prime = moonReduce(218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841.0 - t4 / 65194000.0);
    mpa.d = moonReduce(297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868.0 - t4 / 113065000.0);
    mpa.m = moonReduce(357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000.0);
    mpa.m_prime = moonReduce(134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699.0 - t4 / 14712000.0);
    mpa.f = moonReduce(93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000.0 + t4 / 863310000.0);
}

// The periodic sums; terms with the sun's anomaly shrink with the earth's
// orbit's eccentricity (E per multiple of M).
void periodicSums(LunarPosition::Record &mpa, double t)
{
    const double e = 1.0 - 0.002516 * t - 0.0000074 * t * t;
    mpa.l = mpa.r = mpa.b = 0.0;
    const auto argument = [&](const double row[6]) {
        return row[0] * mpa.d + row[1] * mpa.m + row[2] * mpa.m_prime + row[3] * mpa.f;
    };
    for (int i = 0; i < moonRowCount; ++i) {
        // Column 1 is the multiple of the sun's anomaly, and its sign must not matter: 0 leaves
        // the term whole, 1 and -1 scale it by e, 2 and -2 by e squared.
        const double factor = std::pow(e, std::fabs(ML_TERMS[i][1]));
        const double a = argument(ML_TERMS[i]);
        mpa.l += factor * ML_TERMS[i][4] * moonSin(a);
        mpa.r += factor * ML_TERMS[i][5] * moonCos(a);
    }
    for (int i = 0; i < moonRowCount; ++i)
        mpa.b += std::pow(e, std::fabs(MB_TERMS[i][1])) * MB_TERMS[i][4] * moonSin(argument(MB_TERMS[i]));
}
} // namespace

void LunarPosition::calculate(Record &mpa, double jce, double del_psi, double epsilon, double nu, double latitude,
                              double longitude)
{
    const double t = jce;
    meanArguments(mpa, t);
    periodicSums(mpa, t);

    const double a1 = 119.75 + 131.849 * t;
    const double a2 = 53.09 + 479264.29 * t;
    const double a3 = 313.45 + 481266.484 * t;
    // These corrections share the unit of the table sums, millionths of a degree, so they are
    // added before the division. Together they shift the longitude by at most 6238 units, about
    // 0.006 degrees.
    const double deltaL = 3958.0 * moonSin(a1) + 318.0 * moonSin(a2) + 1962.0 * moonSin(mpa.l_prime - mpa.f);
    const double deltaB = -2235.0 * moonSin(mpa.l_prime) + 175.0 * moonSin(a1 - mpa.f)
                          + 127.0 * moonSin(mpa.l_prime - mpa.m_prime) + 382.0 * moonSin(a3)
                          + 175.0 * moonSin(a1 + mpa.f) - 115.0 * moonSin(mpa.l_prime + mpa.m_prime);

    mpa.lamda_prime = moonReduce(mpa.l_prime + (mpa.l + deltaL) / 1000000.0);
    mpa.beta = moonReduce((mpa.b + deltaB) / 1000000.0);
    // The distance sum is in thousandths of a kilometre, unlike the two angle sums.
    mpa.cap_delta = 385000.56 + mpa.r / 1000.0;
    // Earth radius over distance, both in km; at the mean 385000.56 km the parallax is about 0.95
    // degrees.
    mpa.pi = std::asin(6378.14 / mpa.cap_delta) * moonDegreesPerRadian;

    mpa.lamda = mpa.lamda_prime + del_psi;
    mpa.alpha = SolarPositionAlgorithm::geocentric_right_ascension(mpa.lamda, epsilon, mpa.beta);
    mpa.delta = SolarPositionAlgorithm::geocentric_declination(mpa.beta, epsilon, mpa.lamda);

    mpa.h = moonReduce(nu + longitude - mpa.alpha);
    SolarPositionAlgorithm::right_ascension_parallax_and_topocentric_dec(latitude, 0.0, mpa.pi, mpa.h, mpa.delta,
                                                                         &mpa.del_alpha, &mpa.delta_prime);
}

double LunarPosition::wrapLongitude(double longitude)
{
    if (longitude >= 180.0)
        return longitude - 360.0;
    if (longitude < -180.0)
        return longitude + 360.0;
    return longitude;
}

LunarPosition::SubLunarPoint LunarPosition::subLunarPoint(const QDateTime &utc, double stationLatitude,
                                                          double stationLongitude)
{
    // The fields below are read as UTC, matching the zero timezone, so a time in another zone must
    // be converted first.
    const QDateTime when = utc.toTimeZone(QTimeZone::utc());
    SolarPositionAlgorithm::Record spa;
    spa.year = when.date().year();
    spa.month = when.date().month();
    spa.day = when.date().day();
    spa.hour = when.time().hour();
    spa.minute = when.time().minute();
    spa.second = when.time().second() + when.time().msec() / 1000.0;
    spa.delta_ut1 = 0.0;
    spa.delta_t = moonDeltaTSeconds;
    spa.timezone = 0.0;
    spa.longitude = stationLongitude;
    spa.latitude = stationLatitude;
    spa.elevation = 0.0;
    // Pressure, temperature and refraction complete the solar record; the moon computation takes
    // just jce, del_psi, epsilon, nu and jd from it.
    spa.pressure = 1000.0;
    spa.temperature = 11.0;
    spa.atmos_refract = 0.5667;
    spa.function = SolarPositionAlgorithm::SPA_ZA;

    SubLunarPoint point;
    point.errorCode = SolarPositionAlgorithm::spa_calculate(spa);
    // The point still reads 0, 0 here, a valid place, so callers must look at errorCode first.
    if (point.errorCode != 0)
        return point;
    Record mpa;
    calculate(mpa, spa.jce, spa.del_psi, spa.epsilon, spa.nu, stationLatitude, stationLongitude);
    point.latitude = mpa.delta_prime;
    // Sidereal time is in hours, 15 degrees each. A right ascension of 20 degrees at 14 hours
    // gives 20 - 210 = -190, which wraps to 170 east.
    point.longitude
        = wrapLongitude((mpa.alpha + mpa.del_alpha) - 15.0 * SolarPosition::greenwichSiderealTime(spa.jd));
    return point;
}
