#pragma once

// The low-precision solar ephemeris the maps place the sun with, and the
// Greenwich sidereal time that turns a right ascension into a longitude.
// Both after the classic almanac formulas with T counted from 1900 January
// 0.5 (JD 2415020.0); good to a few hundredths of a degree for this century,
// plenty for a marker and a night shade. Degrees in and out.
class SolarPosition
{
public:
    struct Sun
    {
        double rightAscension = 0.0;     // [0, 360)
        double declination = 0.0;
        double radiusVector = 0.0;       // astronomical units
        double eclipticLongitude = 0.0;
        int keplerRounds = 0;            // Newton steps Kepler's equation took
    };

    // The terms sunpos starts from, exposed so the epoch values can be checked.
    struct MeanElements
    {
        double t = 0.0;        // Julian centuries from JD 2415020.0
        double meanAnomaly = 0.0;
        double meanLongitude = 0.0;
        double eccentricity = 0.0;
        double obliquity = 0.0;
    };

    // The sub-solar point as the 2D map keeps it.
    struct SubSolarPoint
    {
        double longitudeFrom180 = 0.0;   // geographic longitude + 180, in [0, 360)
        double declination = 0.0;
        double radiusVector = 0.0;
    };

    static MeanElements meanElements(double julianDay);
    static Sun sunpos(double julianDay);
    // Hours in [0, 24).
    static double greenwichSiderealTime(double julianDay);
    static SubSolarPoint subSolarPoint(double julianDay);

    // x - 360 floor(x / 360) and x - 24 floor(x / 24).
    static double reduceDegrees(double degrees);
    static double reduceHours(double hours);
};
