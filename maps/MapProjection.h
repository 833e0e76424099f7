#pragma once

#include <QPointF>

// The 2D map's equirectangular projection, turned so that the station's
// meridian lies in the middle: y grows upward from the map's bottom edge
// (the view flips it for the screen), x wraps at the date line.
class MapProjection
{
public:
    // Pixels per degree follow the picture's size.
    void setImageSize(double width, double height);
    // The turn: the focus longitude (0…360) and its offset in pixels.
    void setStationLongitude(double longitude);

    static double focusLongitudeFor(double stationLongitude);

    double width() const { return m_width; }
    double height() const { return m_height; }
    double xScale() const { return m_xScale; }
    double yScale() const { return m_yScale; }
    double focusLongitude() const { return m_focusLongitude; }
    double offsetPixels() const { return m_offsetPixels; }

    // Latitude and longitude (degrees, east positive) to a point in a view
    // of the given width; a point beyond the right edge comes in at the left.
    QPointF latLonToPoint(double latitude, double longitude, double viewWidth) const;
    QPointF latLonToPoint(double latitude, double longitude) const { return latLonToPoint(latitude, longitude, m_width); }
    // The inverse, for a point of a view of the given height.
    void pointToLatLon(QPointF point, double viewHeight, double *latitude, double *longitude) const;
    // A step in x wider than the view less 20° of longitude is the date-line
    // wrap, not a line across the map.
    bool isWrapStep(double dx, double viewWidth) const;

private:
    double m_width = 0.0;
    double m_height = 0.0;
    double m_xScale = 0.0;
    double m_yScale = 0.0;
    double m_focusLongitude = 0.0;
    double m_offsetPixels = 0.0;
};
