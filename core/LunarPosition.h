#pragma once

#include <QDateTime>

// The Moon Position Algorithm of NREL's SAMPA (after Meeus, Astronomical
// Algorithms, chapter 47) over the solar algorithm's time and nutation, and
// the sub-lunar point the maps mark: the place the moon stands overhead as
// seen from the station (topocentric, so it moves with the station by up to
// about a degree). Degrees in and out.
class LunarPosition
{
public:
    // The MPA record: built afresh for each computation.
    struct Record
    {
        double l_prime = 0.0;     // moon mean longitude
        double d = 0.0;           // mean elongation
        double m = 0.0;           // sun mean anomaly
        double m_prime = 0.0;     // moon mean anomaly
        double f = 0.0;           // argument of latitude
        double l = 0.0;           // sum of the longitude terms
        double r = 0.0;           // sum of the distance terms
        double b = 0.0;           // sum of the latitude terms
        double lamda_prime = 0.0; // moon longitude
        double beta = 0.0;        // moon latitude
        double cap_delta = 0.0;   // earth-moon distance, km
        double pi = 0.0;          // equatorial horizontal parallax
        double lamda = 0.0;       // apparent longitude
        double alpha = 0.0;       // geocentric right ascension
        double delta = 0.0;       // geocentric declination
        double h = 0.0;           // observer hour angle
        double del_alpha = 0.0;   // right-ascension parallax
        double delta_prime = 0.0; // topocentric declination
    };

    // Fills the record from the solar algorithm's ephemeris century, nutation
    // in longitude, true obliquity and apparent sidereal time, for an
    // observer at the latitude and longitude (east positive) given.
    static void calculate(Record &mpa, double jce, double del_psi, double epsilon, double nu, double latitude,
                          double longitude);

    struct SubLunarPoint
    {
        int errorCode = 0;       // the solar algorithm's input check; the point is unset unless 0
        double latitude = 0.0;
        double longitude = 0.0;  // [-180, 180)
    };
    // The moon overhead at a moment (UTC) seen from the station.
    static SubLunarPoint subLunarPoint(const QDateTime &utc, double stationLatitude, double stationLongitude);
    // A longitude brought into [-180, 180) by one turn either way.
    static double wrapLongitude(double longitude);
};
