#pragma once

#include <QMatrix4x4>

// Where the sun stands over the earth at a moment, in the globe's frame
// (pole axis y, longitude 0 toward −z): the turn that carries the globe's
// front point (0, 0, 1) to the sub-solar point. The sun itself comes from
// core's SolarPosition, the one almanac the maps share. The point light of
// the globe sits on that line at one astronomical unit.
class GlobeSunPosition
{
public:
    // Earth radii in one astronomical unit.
    static constexpr double astronomicalUnit = 23454.86;

    // Fractional Julian date of a moment (milliseconds since the epoch).
    static double julianDate(qint64 msecsSinceEpoch);
    // The sub-solar point, degrees north and east (−180 to 180).
    static void subSolarPoint(double julianDate, double *latitude, double *longitude);
    // The sun's turn for a frame: about x by −declination, then about y by
    // its longitude + 180°.
    static QMatrix4x4 sunRotation(double julianDate);
    // The turn about x by −latitude, then about y by longitude + 180°.
    static QMatrix4x4 surfaceRotation(double latitude, double longitude);
};
