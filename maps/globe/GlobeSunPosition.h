#pragma once

#include <QMatrix4x4>

// Where the sun stands over the earth at a moment: the turn that carries the
// globe's front point (0, 0, 1) to the sub-solar point, in the globe's
// frame (pole axis y, longitude 0 toward −z). The point light of the globe
// sits on that line at one astronomical unit.
class GlobeSunPosition
{
public:
    // Earth radii in one astronomical unit.
    static constexpr double astronomicalUnit = 23454.86;

    // Fractional Julian date of a moment (milliseconds since the epoch).
    static double julianDate(qint64 msecsSinceEpoch);
    // Declination and right ascension (degrees) by the low-precision
    // almanac formulas, good to about a hundredth of a degree.
    static void declinationAndRightAscension(double julianDate, double *declination, double *rightAscension);
    // Greenwich mean sidereal time in hours, 0 to 24.
    static double siderealHours(double julianDate);
    // The sub-solar point, degrees north and east.
    static void subSolarPoint(double julianDate, double *latitude, double *longitude);
    // The turn about x by −latitude, then about y by longitude + 180°.
    static QMatrix4x4 surfaceRotation(double latitude, double longitude);
};
