#include "maps/globe/GlobeEarthDisc.h"

#include <cmath>

namespace {

// The drawn sphere's facets lie a little inside the unit sphere; a sphere
// this much smaller lies inside them, so whatever hides behind it hides
// behind the facets as well.
constexpr float innerRadius = 0.98f;
// Pixels a picture may reach beyond its rectangle as it is rasterized, and
// depth (world units) kept clear of the rim for the depth buffer's rounding.
constexpr double pixelMargin = 2.0;
constexpr float depthMargin = 0.01f;

} // namespace

GlobeEarthDisc::GlobeEarthDisc(const SceneCameraData &camera, const ToWindow &toWindow)
{
    const float distance = camera.location.length();
    if (camera.pointOfInterest.length() > 1e-4f || !(distance > 1.0f) || !std::isfinite(distance))
        return;
    m_eye = camera.location;
    m_forward = -m_eye / distance;
    const QVector3D up = camera.upVector - m_forward * QVector3D::dotProduct(camera.upVector, m_forward);
    if (up.length() < 1e-4f)
        return;
    // The inner sphere's rim: the circle where sight lines touch it, at one
    // depth along the view axis and seen round the window point of the
    // centre, the earth's front surface everywhere nearer than the rim.
    m_rimDepth = distance - innerRadius * innerRadius / distance;
    const float rimReach = innerRadius * std::sqrt(1.0f - innerRadius * innerRadius / (distance * distance));
    const std::optional<QVector3D> centre = toWindow(QVector3D());
    const std::optional<QVector3D> rim = toWindow(m_eye + m_forward * m_rimDepth + up.normalized() * rimReach);
    if (!centre || !rim)
        return;
    m_centre = QPointF(centre->x(), centre->y());
    m_radius = std::hypot(double(rim->x() - centre->x()), double(rim->y() - centre->y())) - pixelMargin;
    m_usable = m_radius > 0.0 && std::isfinite(m_radius);
}

bool GlobeEarthDisc::hides(const QVector3D &anchor, const QRectF &picture) const
{
    if (!m_usable || !(QVector3D::dotProduct(anchor - m_eye, m_forward) > m_rimDepth + depthMargin))
        return false;
    // The disc is round and the picture a rectangle: inside with its four
    // corners, inside whole.
    const QRectF reach = picture.adjusted(-1.0, -1.0, 1.0, 1.0);
    for (const QPointF &corner : {reach.topLeft(), reach.topRight(), reach.bottomLeft(), reach.bottomRight()}) {
        const QPointF offset = corner - m_centre;
        if (!(std::hypot(offset.x(), offset.y()) < m_radius))
            return false;
    }
    return true;
}
