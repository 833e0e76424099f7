/*
 * Decides which ellipses can be drawn as a single quad and gathers those quads into arrays for one
 * indexed draw. quadReach makes the choice with the help of radiusPixels, and the reach it returns
 * goes to addRing. A batch holds one key, so the caller checks accepts before adding and clears
 * the batch once it is drawn.
 */
#include "maps/globe/SceneRingBatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels the quad reaches beyond the outline's middle besides half the line
// width: the smoothed edge's half pixel and one to spare.
constexpr float ringMarginPixels = 1.5f;

} // namespace

std::optional<float> SceneRingBatch::radiusPixels(const Key &key, const SceneEllipseData &ellipse,
                                                  const Viewing &viewing)
{
    // Depth along the sight axis, not the straight distance to the eye, is what perspective
    // divides by.
    const float distance = QVector3D::dotProduct(key.model.map(ellipse.origin) - viewing.eye, viewing.sightAxis);
    if (!(distance > 0.0f) || !(viewing.pixelsPerUnitAtOne > 0.0f))
        return std::nullopt;
    const float radius = std::max(key.model.mapVector(ellipse.majorRadius).length(),
                                  key.model.mapVector(ellipse.minorRadius).length());
    // A radius of 0.02 at distance 4, with 1000 pixels per unit at one, shows as 5 pixels.
    return radius * viewing.pixelsPerUnitAtOne / distance;
}

std::optional<float> SceneRingBatch::quadReach(const Key &key, const SceneEllipseData &ellipse,
                                               const Viewing &viewing)
{
    if (!key.antiAlias || ellipse.uMin != 0.0f || ellipse.uMax != 1.0f)
        return std::nullopt;
    const std::optional<float> radiusOnScreen = radiusPixels(key, ellipse, viewing);
    const QVector3D major = key.model.mapVector(ellipse.majorRadius);
    const QVector3D minor = key.model.mapVector(ellipse.minorRadius);
    const QVector3D normal = QVector3D::crossProduct(major, minor).normalized();
    // The normal is null when a radius is zero or both are parallel, as there is then no plane for
    // the quad.
    if (!radiusOnScreen || normal.isNull() || *radiusOnScreen > largestRadiusPixels)
        return std::nullopt;
    const QVector3D toEye = (viewing.eye - key.model.map(ellipse.origin)).normalized();
    const float facing = std::abs(QVector3D::dotProduct(normal, toEye));
    const float shortestPixels = *radiusOnScreen * std::min(major.length(), minor.length())
                                 / std::max(major.length(), minor.length());
    if (facing < leastFacing || !(shortestPixels > 0.0f))
        return std::nullopt;
    // The quad reaches past the outline by the margin on screen even along
    // the ellipse's shortest axis as it is foreshortened.
    return 1.0f + (key.lineWidth / 2.0f + ringMarginPixels) / (shortestPixels * facing);
}

void SceneRingBatch::addRing(const Key &key, const SceneEllipseData &ellipse, float reach, const QVector3D &colour)
{
    // Only the first ring sets the key; a later ring's key is not compared.
    if (empty())
        m_key = key;
    // Indices count from the corners already present, so the second ring uses 4 to 7.
    const auto first = unsigned(m_corners.size());
    for (const QVector2D corner : {QVector2D(-1, -1), QVector2D(1, -1), QVector2D(1, 1), QVector2D(-1, 1)}) {
        const QVector2D radii = corner * reach;
        m_corners.push_back(ellipse.origin + radii.x() * ellipse.majorRadius + radii.y() * ellipse.minorRadius);
        m_radii.push_back(radii);
        m_colours.push_back(colour);
    }
    m_indices.insert(m_indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void SceneRingBatch::clear()
{
    m_corners.clear();
    m_radii.clear();
    m_colours.clear();
    m_indices.clear();
}
