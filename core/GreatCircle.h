#pragma once

// Great-circle bearings, distances and points on a sphere of radius 6371.0 km.
// Bearings are degrees clockwise from true north in [0, 360). Note the argument
// orders: longitude comes first everywhere here.

constexpr double earthRadiusKm = 6371.0;
constexpr double degreesToRadians = 0.017453292519943295;

// Initial bearing from point 1 to point 2 (degrees in, degrees out).
double bearingBetween(double lon1, double lat1, double lon2, double lat2);

// The bearing turned around: the long path, or the compass's reciprocal.
// Always in [0, 360), whatever the sign of the bearing given.
double longPathBearing(double bearing);

// The initial bearing and the haversine distance in kilometres.
void bearing_Distance(double &bearing, double &distance, double lon1, double lat1, double lon2,
                      double lat2);

// The point a fraction f of the way from point 1 to point 2. Takes radians and
// the angular distance d between the points (radians, not 0); gives degrees,
// latitude first.
void intermediatePointOnGreatCircle(double &latitude, double &longitude, double lon1, double lat1,
                                    double lon2, double lat2, double d, double f);
