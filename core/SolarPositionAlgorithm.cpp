/*
 * Computes the sun's zenith angle and azimuth for an observer, following the steps of the NREL
 * algorithm. spa_calculate checks the inputs, forms the Julian day, has the geocentric stage fill
 * in the sun's right ascension and declination, and then corrects these for the observer's place
 * and for refraction. The steps pass their values through one Record, each reading fields that
 * earlier ones wrote, so their order is fixed. The geocentric stage reads only jd and delta_t from
 * the inputs, so it can run without the observer's data.
 */
#include "core/SolarPositionAlgorithm.h"

#include "core/SolarPositionTables.h"

#include <cmath>

using namespace SolarPositionTables;

namespace {
constexpr double pi = 3.1415926535897932384626433832795028841971;
constexpr double sunRadius = 0.26667;

double rad2deg(double radians) { return (180.0 / pi) * radians; }
double deg2rad(double degrees) { return (pi / 180.0) * degrees; }

double thirdOrderPolynomial(double a, double b, double c, double d, double x)
{
    return ((a * x + b) * x + c) * x + d;
}

double earthPeriodicTermSummation(const EarthTermSeries &series, double jme)
{
    double sum = 0.0;
    for (int i = 0; i < series.count; ++i)
        sum += series.rows[i].a * std::cos(series.rows[i].b + series.rows[i].c * jme);
    return sum;
}

// Sum over the powers of the millennium, in units of 1e-8 radian.
template<std::size_t N>
double earthValues(const std::array<EarthTermSeries, N> &terms, double jme)
{
    double sum = 0.0;
    // Before 2000 jme is negative; pow still accepts it because the exponents are whole numbers.
    for (std::size_t i = 0; i < N; ++i)
        sum += earthPeriodicTermSummation(terms[i], jme) * std::pow(jme, double(i));
    return sum / 1.0e8;
}

void nutationLongitudeAndObliquity(SolarPositionAlgorithm::Record &spa)
{
    // The order matters: element j is multiplied by column j of Y_TERMS. All five are in degrees,
    // so the sum is converted once, just before the sine and cosine.
    const double x[5] = {spa.x0, spa.x1, spa.x2, spa.x3, spa.x4};
    double sumPsi = 0.0;
    double sumEpsilon = 0.0;
    for (int i = 0; i < nutationRowCount; ++i) {
        double argument = 0.0;
        for (int j = 0; j < 5; ++j)
            argument += x[j] * Y_TERMS[i][j];
        argument = deg2rad(argument);
        sumPsi += (PE_TERMS[i][0] + spa.jce * PE_TERMS[i][1]) * std::sin(argument);
        sumEpsilon += (PE_TERMS[i][2] + spa.jce * PE_TERMS[i][3]) * std::cos(argument);
    }
    // The divisor brings both sums to degrees, as the caller adds them to angles in degrees.
    spa.del_psi = sumPsi / 36000000.0;
    spa.del_epsilon = sumEpsilon / 36000000.0;
}

double eclipticMeanObliquity(double jme)
{
    // The polynomial runs in units of ten millennia and yields arc seconds, which the caller
    // divides by 3600: at jme 0, 84381.448 becomes about 23.4393 degrees.
    const double u = jme / 10.0;
    return 84381.448
           + u * (-4680.93
                  + u * (-1.55 + u * (1999.25 + u * (-51.38 + u * (-249.67 + u * (-39.05 + u * (7.12 + u * (27.87 + u * (5.79 + u * 2.45)))))))));
}

double greenwichMeanSiderealTime(double jd, double jc)
{
    return SolarPositionAlgorithm::limit_degrees(280.46061837 + 360.98564736629 * (jd - 2451545.0)
                                                 + jc * jc * (0.000387933 - jc / 38710000.0));
}

double atmosphericRefractionCorrection(double pressure, double temperature, double refraction, double e0)
{
    // No correction once the whole disc is below the refracted horizon. With refraction 0.5667 the
    // limit is -0.83337, so a centre at -0.9 gets 0.
    if (e0 < -1.0 * (sunRadius + refraction))
        return 0.0;
    // Both leading factors are 1 at 1010 millibars and 10 degrees Celsius. The formula gives arc
    // minutes, hence the 60; for e0 = 0 the result is then about 0.483 degrees.
    return (pressure / 1010.0) * (283.0 / (273.0 + temperature)) * 1.02
           / (60.0 * std::tan(deg2rad(e0 + 10.3 / (e0 + 5.11))));
}
} // namespace

double SolarPositionAlgorithm::limit_degrees(double degrees)
{
    degrees /= 360.0;
    double limited = 360.0 * (degrees - std::floor(degrees));
    if (limited < 0.0)
        limited += 360.0;
    return limited;
}

int SolarPositionAlgorithm::validate_inputs(const Record &spa)
{
    if (spa.year < -2000 || spa.year > 6000)
        return 1;
    if (spa.month < 1 || spa.month > 12)
        return 2;
    if (spa.day < 1 || spa.day > 31)
        return 3;
    if (spa.hour < 0 || spa.hour > 24)
        return 4;
    if (spa.minute < 0 || spa.minute > 59)
        return 5;
    if (spa.second < 0 || spa.second >= 60)
        return 6;
    if (spa.pressure < 0 || spa.pressure > 5000)
        return 12;
    if (spa.temperature <= -273 || spa.temperature > 6000)
        return 13;
    if (spa.delta_ut1 <= -1 || spa.delta_ut1 >= 1)
        return 17;
    // Hour 24 is accepted only as 24:00:00. julian_day adds hours as a fraction of a day, so it
    // gives the same instant as 0:00 on the next day.
    if (spa.hour == 24 && spa.minute > 0)
        return 5;
    if (spa.hour == 24 && spa.second > 0)
        return 6;
    if (std::fabs(spa.delta_t) > 8000)
        return 7;
    if (std::fabs(spa.timezone) > 18)
        return 8;
    if (std::fabs(spa.longitude) > 180)
        return 9;
    if (std::fabs(spa.latitude) > 90)
        return 10;
    if (std::fabs(spa.atmos_refract) > 5)
        return 16;
    if (spa.elevation < -6500000)
        return 11;
    return 0;
}

double SolarPositionAlgorithm::julian_day(int year, int month, int day, int hour, int minute, double second,
                                          double dut1, double tz)
{
    // Subtracting the zone gives universal time. The result may leave the day or month: day 1 at
    // 2:00 in zone +5 gives 0.875, which works because it is only added below.
    const double dayDecimal = day + (hour - tz + (minute + (second + dut1) / 60.0) / 60.0) / 24.0;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (month < 3) {
        month += 12;
        --year;
    }
    // The casts drop fractions. Noon on 1 January 2000 is counted as month 13 of 1999: 2452653 +
    // 428 + 1.5 - 1524.5 = 2451558, and the century correction below (a = 19, so 2 - 19 + 4 = -13)
    // makes it 2451545.
    double julianDay = int(365.25 * (year + 4716.0)) + int(30.6001 * (month + 1)) + dayDecimal - 1524.5;
    // Only dates after the Gregorian reform get the century correction; earlier ones are taken as
    // Julian calendar dates. The divisions must stay whole-number ones.
    if (julianDay > 2299160.0) {
        const int a = year / 100;
        julianDay += 2 - a + a / 4;
    }
    return julianDay;
}

double SolarPositionAlgorithm::geocentric_right_ascension(double lamda, double epsilon, double beta)
{
    const double lamdaRad = deg2rad(lamda);
    const double epsilonRad = deg2rad(epsilon);
    return limit_degrees(rad2deg(std::atan2(std::sin(lamdaRad) * std::cos(epsilonRad)
                                                - std::tan(deg2rad(beta)) * std::sin(epsilonRad),
                                            std::cos(lamdaRad))));
}

double SolarPositionAlgorithm::geocentric_declination(double beta, double epsilon, double lamda)
{
    const double betaRad = deg2rad(beta);
    const double epsilonRad = deg2rad(epsilon);
    return rad2deg(std::asin(std::sin(betaRad) * std::cos(epsilonRad)
                             + std::cos(betaRad) * std::sin(epsilonRad) * std::sin(deg2rad(lamda))));
}

void SolarPositionAlgorithm::calculate_geocentric_sun_right_ascension_and_declination(Record &spa)
{
    // Two time scales run side by side: jc follows the Earth's rotation and serves the sidereal
    // time, while jce and jme include delta_t and serve the series for the positions. Swapping
    // them would shift the results by delta_t.
    spa.jc = (spa.jd - 2451545.0) / 36525.0;
    spa.jde = spa.jd + spa.delta_t / 86400.0;
    spa.jce = (spa.jde - 2451545.0) / 36525.0;
    spa.jme = spa.jce / 10.0;

    spa.l = limit_degrees(rad2deg(earthValues(L_TERMS, spa.jme)));
    spa.b = rad2deg(earthValues(B_TERMS, spa.jme));
    spa.r = earthValues(R_TERMS, spa.jme);

    // The sun as seen from the Earth lies opposite to the Earth as seen from the sun, so the
    // longitude turns by 180 and the latitude changes sign. One subtraction is enough because l is
    // already below 360.
    spa.theta = spa.l + 180.0;
    if (spa.theta >= 360.0)
        spa.theta -= 360.0;
    spa.beta = -spa.b;

    // These five must be set before the nutation call, which reads them from the record.
    spa.x0 = thirdOrderPolynomial(1.0 / 189474.0, -0.0019142, 445267.11148, 297.85036, spa.jce);
    spa.x1 = thirdOrderPolynomial(-1.0 / 300000.0, -0.0001603, 35999.05034, 357.52772, spa.jce);
    spa.x2 = thirdOrderPolynomial(1.0 / 56250.0, 0.0086972, 477198.867398, 134.96298, spa.jce);
    spa.x3 = thirdOrderPolynomial(1.0 / 327270.0, -0.0036825, 483202.017538, 93.27191, spa.jce);
    spa.x4 = thirdOrderPolynomial(1.0 / 450000.0, 0.0020708, -1934.136261, 125.04452, spa.jce);
    nutationLongitudeAndObliquity(spa);

    spa.epsilon0 = eclipticMeanObliquity(spa.jme);
    spa.epsilon = spa.del_epsilon + spa.epsilon0 / 3600.0;
    // Arc seconds to degrees, about -0.00569 at a distance of 1. It needs r, so the Earth series
    // come first.
    spa.del_tau = -20.4898 / (3600.0 * spa.r);
    spa.lamda = spa.theta + spa.del_psi + spa.del_tau;

    // Sidereal time uses jd and jc, without delta_t. Its nutation term needs the true obliquity,
    // so epsilon must already be set.
    spa.nu0 = greenwichMeanSiderealTime(spa.jd, spa.jc);
    spa.nu = spa.nu0 + spa.del_psi * std::cos(deg2rad(spa.epsilon));

    spa.alpha = geocentric_right_ascension(spa.lamda, spa.epsilon, spa.beta);
    spa.delta = geocentric_declination(spa.beta, spa.epsilon, spa.lamda);
}

void SolarPositionAlgorithm::right_ascension_parallax_and_topocentric_dec(double latitude, double elevation,
                                                                          double xi, double h, double delta,
                                                                          double *delta_alpha,
                                                                          double *delta_prime)
{
    const double latRad = deg2rad(latitude);
    const double xiRad = deg2rad(xi);
    const double hRad = deg2rad(h);
    const double deltaRad = deg2rad(delta);
    // Allows for the flattened Earth. x and y place the observer relative to its centre, in
    // equatorial radii: at latitude 0 and elevation 0, u is 0, x is 1 and y is 0.
    const double u = std::atan(0.99664719 * std::tan(latRad));
    const double y = 0.99664719 * std::sin(u) + elevation * std::sin(latRad) / 6378140.0;
    const double x = std::cos(u) + elevation * std::cos(latRad) / 6378140.0;

    // The shift in right ascension comes first because the declination below uses its cosine. Both
    // outputs are in degrees.
    const double deltaAlphaRad = std::atan2(-x * std::sin(xiRad) * std::sin(hRad),
                                            std::cos(deltaRad) - x * std::sin(xiRad) * std::cos(hRad));
    *delta_prime = rad2deg(std::atan2((std::sin(deltaRad) - y * std::sin(xiRad)) * std::cos(deltaAlphaRad),
                                      std::cos(deltaRad) - x * std::sin(xiRad) * std::cos(hRad)));
    *delta_alpha = rad2deg(deltaAlphaRad);
}

double SolarPositionAlgorithm::topocentric_azimuth_angle_astro(double h_prime, double latitude,
                                                               double delta_prime)
{
    // This azimuth counts westward from south; spa_calculate adds 180 to count from north. On the
    // equator with declination 0 and hour angle 90 it is 90, which becomes 270, due west.
    const double hRad = deg2rad(h_prime);
    const double latRad = deg2rad(latitude);
    return limit_degrees(rad2deg(std::atan2(std::sin(hRad), std::cos(hRad) * std::sin(latRad)
                                                                 - std::tan(deg2rad(delta_prime)) * std::cos(latRad))));
}

double SolarPositionAlgorithm::rts_alpha_delta_prime(const double ad[3], double n)
{
    // A right ascension that passes 360 between days shows up as a huge step, of which only the
    // fraction is kept. For 359.5, 0.4 and 1.4 the first step is -359.1, which becomes 0.9; with b
    // = 1.0 and n = 0.5 the result is 0.8875. Steps smaller than 2 pass unchanged, negative ones
    // included.
    double a = ad[1] - ad[0];
    double b = ad[2] - ad[1];
    if (std::fabs(a) >= 2.0)
        a = a - std::floor(a);
    if (std::fabs(b) >= 2.0)
        b = b - std::floor(b);
    return ad[1] + n * (a + b + (b - a) * n) / 2.0;
}

int SolarPositionAlgorithm::spa_calculate(Record &spa)
{
    // A failed check returns before any field is written, so the record keeps its former values.
    if (const int result = validate_inputs(spa))
        return result;
    spa.jd = julian_day(spa.year, spa.month, spa.day, spa.hour, spa.minute, spa.second, spa.delta_ut1,
                        spa.timezone);
    calculate_geocentric_sun_right_ascension_and_declination(spa);

    spa.h = limit_degrees(spa.nu + spa.longitude - spa.alpha);
    spa.xi = 8.794 / (3600.0 * spa.r);
    right_ascension_parallax_and_topocentric_dec(spa.latitude, spa.elevation, spa.xi, spa.h, spa.delta,
                                                 &spa.del_alpha, &spa.delta_prime);
    // The same shift is added to the right ascension and taken from the hour angle, because h
    // contains alpha with a minus sign.
    spa.alpha_prime = spa.alpha + spa.del_alpha;
    spa.h_prime = spa.h - spa.del_alpha;

    const double latRad = deg2rad(spa.latitude);
    const double deltaPrimeRad = deg2rad(spa.delta_prime);
    spa.e0 = rad2deg(std::asin(std::sin(latRad) * std::sin(deltaPrimeRad)
                               + std::cos(latRad) * std::cos(deltaPrimeRad) * std::cos(deg2rad(spa.h_prime))));
    // The correction depends on the uncorrected elevation, so e0 must come first; zenith is then
    // taken from the corrected e.
    spa.del_e = atmosphericRefractionCorrection(spa.pressure, spa.temperature, spa.atmos_refract, spa.e0);
    spa.e = spa.e0 + spa.del_e;
    spa.zenith = 90.0 - spa.e;
    spa.azimuth_astro = topocentric_azimuth_angle_astro(spa.h_prime, spa.latitude, spa.delta_prime);
    spa.azimuth = limit_degrees(spa.azimuth_astro + 180.0);
    return 0;
}
