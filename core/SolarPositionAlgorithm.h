#pragma once

// The NREL Solar Position Algorithm (Reda and Andreas, NREL/TP-560-34302):
// the parts the sub-lunar point stands on. The record keeps the published
// layout, inputs first, then every intermediate value, so each step can be
// checked against the paper; it is built afresh for each computation.
// Degrees unless said otherwise.
class SolarPositionAlgorithm
{
public:
    // Only the zenith-and-azimuth mode is offered: the maps ask for nothing else.
    enum Function { SPA_ZA };

    struct Record
    {
        // ---- Inputs ----
        int year = 2000;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        double second = 0.0;
        double delta_ut1 = 0.0;   // seconds
        double delta_t = 0.0;     // seconds
        double timezone = 0.0;    // hours
        double longitude = 0.0;   // east positive
        double latitude = 0.0;
        double elevation = 0.0;   // metres
        double pressure = 1000.0; // millibars
        double temperature = 11.0;
        double atmos_refract = 0.5667;
        Function function = SPA_ZA;

        // ---- Intermediate values ----
        double jd = 0.0;
        double jc = 0.0;
        double jde = 0.0;
        double jce = 0.0;
        double jme = 0.0;
        double l = 0.0;           // earth heliocentric longitude
        double b = 0.0;           // earth heliocentric latitude
        double r = 0.0;           // earth radius vector, AU
        double theta = 0.0;       // geocentric longitude
        double beta = 0.0;        // geocentric latitude
        double x0 = 0.0;          // mean elongation of the moon from the sun
        double x1 = 0.0;          // mean anomaly of the sun
        double x2 = 0.0;          // mean anomaly of the moon
        double x3 = 0.0;          // moon's argument of latitude
        double x4 = 0.0;          // longitude of the moon's ascending node
        double del_psi = 0.0;     // nutation in longitude
        double del_epsilon = 0.0; // nutation in obliquity
        double epsilon0 = 0.0;    // mean obliquity, arc seconds
        double epsilon = 0.0;     // true obliquity
        double del_tau = 0.0;     // aberration
        double lamda = 0.0;       // apparent sun longitude
        double nu0 = 0.0;         // mean Greenwich sidereal time
        double nu = 0.0;          // apparent Greenwich sidereal time
        double alpha = 0.0;       // geocentric right ascension
        double delta = 0.0;       // geocentric declination
        double h = 0.0;           // observer hour angle
        double xi = 0.0;          // equatorial horizontal parallax of the sun
        double del_alpha = 0.0;   // right-ascension parallax
        double delta_prime = 0.0; // topocentric declination
        double alpha_prime = 0.0; // topocentric right ascension
        double h_prime = 0.0;     // topocentric hour angle

        // ---- Results ----
        double e0 = 0.0;          // elevation without refraction
        double del_e = 0.0;       // refraction correction
        double e = 0.0;           // topocentric elevation
        double zenith = 0.0;
        double azimuth_astro = 0.0;
        double azimuth = 0.0;
    };

    // 0 when the inputs are usable, else the published error code (1 year,
    // 2 month, 3 day, 4 hour, 5 minute, 6 second, 7 delta T, 8 time zone,
    // 9 longitude, 10 latitude, 11 elevation, 12 pressure, 13 temperature,
    // 16 refraction, 17 UT1 correction).
    static int validate_inputs(const Record &spa);
    // Checks, then fills the record; the error code, 0 on success.
    static int spa_calculate(Record &spa);

    static double julian_day(int year, int month, int day, int hour, int minute, double second, double dut1,
                             double tz);
    // Every value from the Julian century to the geocentric declination.
    static void calculate_geocentric_sun_right_ascension_and_declination(Record &spa);
    static double geocentric_right_ascension(double lamda, double epsilon, double beta);
    static double geocentric_declination(double beta, double epsilon, double lamda);
    static void right_ascension_parallax_and_topocentric_dec(double latitude, double elevation, double xi,
                                                             double h, double delta, double *delta_alpha,
                                                             double *delta_prime);
    static double topocentric_azimuth_angle_astro(double h_prime, double latitude, double delta_prime);
    // Interpolates a value of three consecutive days (yesterday, today,
    // tomorrow) at n days from today.
    static double rts_alpha_delta_prime(const double ad[3], double n);

    static double limit_degrees(double degrees);
};
