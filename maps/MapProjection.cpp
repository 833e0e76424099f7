/*
 * Converts between degrees and map pixels, with the turn held as a pixel offset. Both setters
 * recompute that offset, so they may be called in either order.
 */
#include "maps/MapProjection.h"

#include <cmath>

void MapProjection::setImageSize(double width, double height)
{
    m_width = width;
    m_height = height;
    m_xScale = width / 360.0;
    m_yScale = height / 180.0;
    m_offsetPixels = m_focusLongitude * m_xScale;
}

double MapProjection::focusLongitudeFor(double stationLongitude)
{
    // Station 10° east gives 350; its meridian then lies at 190 + 350 = 540, which wraps to 180,
    // the middle of 360.
    return std::fmod(180.0 - stationLongitude + 180.0, 360.0);
}

void MapProjection::setStationLongitude(double longitude)
{
    m_focusLongitude = focusLongitudeFor(longitude);
    m_offsetPixels = m_focusLongitude * m_xScale;
}

QPointF MapProjection::latLonToPoint(double latitude, double longitude, double viewWidth) const
{
    double x = double(float((longitude + 180.0) * m_xScale)) + m_offsetPixels;
    if (x > viewWidth)
        x -= viewWidth;
    const double y = double(float((latitude + 90.0) * m_yScale));
    return {x, y};
}

void MapProjection::pointToLatLon(QPointF point, double viewHeight, double *latitude, double *longitude) const
{
    // Before a size is set the scales are zero and would be divisors.
    if (m_xScale <= 0.0 || m_yScale <= 0.0) {
        *latitude = 0.0;
        *longitude = 0.0;
        return;
    }
    *latitude = 90.0 - (viewHeight - point.y()) / m_yScale;
    // With one pixel per degree and offset 350, x = 180 gives t = 350 and so 10° east.
    const double t = 180.0 - (point.x() - m_offsetPixels) / m_xScale;
    *longitude = t > 180.0 ? 360.0 - t : -t;
}

bool MapProjection::isWrapStep(double dx, double viewWidth) const
{
    return std::abs(dx) > viewWidth - 20.0 * m_xScale;
}
