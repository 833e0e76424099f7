/*
 * Turns ellipses and ellipsoids, given by an origin and axis vectors, into points, triangles and
 * ray hits, and builds rotations about a point or an axis. Segment and facet counts are worked out
 * from a subdivision style and fit the count arguments of the sampling functions. Mesh and picking
 * share one parametrization: u runs from the major axis toward the minor, v from the minus
 * orientation pole to the plus one, a full range being 0 to 1. A change to it in one place must be
 * made in all of them, or picked places drift from the texture.
 */
#include "maps/globe/SceneGeometry.h"

#include "maps/globe/GlobeAngles.h"

#include <QMatrix3x3>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
constexpr int fewestSegments = 3;
constexpr int mostSegments = 4096;

// Rounds up and holds the count between 3 and 4096: 209.4 becomes 210, 0.5 becomes 3. NaN and
// infinity are caught first, because converting them to int is undefined.
int heldSegments(double segments)
{
    if (!std::isfinite(segments))
        return fewestSegments;
    return std::clamp(int(std::ceil(segments)), fewestSegments, mostSegments);
}

// The ellipsoid's frame: columns major, minor, orientation, so that the
// unit sphere point (sin πv cos 2πu, sin πv sin 2πu, −cos πv) lands on the
// surface point of u and v.
QMatrix4x4 ellipsoidFrame(const SceneEllipsoidData &e)
{
    QMatrix4x4 frame(e.majorRadius.x(), e.minorRadius.x(), e.orientation.x(), e.origin.x(),
                     e.majorRadius.y(), e.minorRadius.y(), e.orientation.y(), e.origin.y(),
                     e.majorRadius.z(), e.minorRadius.z(), e.orientation.z(), e.origin.z(),
                     0.0f, 0.0f, 0.0f, 1.0f);
    return frame;
}

} // namespace

// Qt multiplies each call on the right, so the last acts first: the point moves to the origin, the
// x, y and z turns follow in that order, and the point moves back. Angles are in radians. About
// (1, 0, 0) with a z angle of π/2, (2, 0, 0) lands on (1, 1, 0).
QMatrix4x4 SceneGeometry::rotateAboutPoint(const QVector3D &point, float xAngle, float yAngle, float zAngle)
{
    QMatrix4x4 m;
    m.translate(point);
    m.rotate(float(zAngle * degreesPerRadian), 0.0f, 0.0f, 1.0f);
    m.rotate(float(yAngle * degreesPerRadian), 0.0f, 1.0f, 0.0f);
    m.rotate(float(xAngle * degreesPerRadian), 1.0f, 0.0f, 0.0f);
    m.translate(-point);
    return m;
}

QMatrix4x4 SceneGeometry::rotateAboutAxis(const QVector3D &origin, const QVector3D &axis, float angle)
{
    QMatrix4x4 m;
    m.translate(origin);
    m.rotate(float(angle * degreesPerRadian), axis);
    m.translate(-origin);
    return m;
}

int SceneGeometry::ellipseSegments(const SceneEllipseData &ellipse, const SceneSubdivision &subdivision)
{
    const double span = std::abs(double(ellipse.uMax) - ellipse.uMin);
    // Here c1 counts the segments of a whole turn and an arc takes its share: 80 over a span of
    // 0.25 gives 20.
    if (subdivision.method == SceneSubdivisionMethod::constant)
        return heldSegments(std::max(1.0f, subdivision.c1) * std::max(span, 1e-6));
    const double radius = std::max(ellipse.majorRadius.length(), ellipse.minorRadius.length());
    // Otherwise c1 is a segment length in the units of the radii. A full circle of radius 1 at
    // 0.03 gives 209.4, held as 210.
    return heldSegments(twoPi * radius * span / std::max(1e-4f, subdivision.c1));
}

std::pair<int, int> SceneGeometry::ellipsoidFacets(const SceneEllipsoidData &e, const SceneSubdivision &subdivision)
{
    // c2 counts facets around and c1 those from pole to pole, so they change places to return u
    // before v: c1 20 and c2 180 give {180, 20}.
    if (subdivision.method == SceneSubdivisionMethod::constant)
        return {heldSegments(subdivision.c2), heldSegments(subdivision.c1)};
    const double radius = std::max({e.majorRadius.length(), e.minorRadius.length(), e.orientation.length()});
    const double around = twoPi * radius / std::max(1e-4f, subdivision.c1);
    // Pole to pole is half a turn, hence half the facets. Radius 1 at 0.005 asks for 1257 by 629
    // and is capped to 1024 by 512.
    return {std::min(heldSegments(around), 1024), std::min(heldSegments(around / 2.0), 512)};
}

QVector3D SceneGeometry::ellipsePoint(const SceneEllipseData &e, double u)
{
    const double angle = twoPi * u;
    return e.origin + float(std::cos(angle)) * e.majorRadius + float(std::sin(angle)) * e.minorRadius;
}

std::vector<QVector3D> SceneGeometry::ellipsePoints(const SceneEllipseData &e, int segments)
{
    std::vector<QVector3D> points;
    segments = std::max(1, segments);
    points.reserve(std::size_t(segments) + 1);
    // One point more than there are segments: a whole turn repeats its start, which closes the
    // line.
    for (int i = 0; i <= segments; ++i)
        points.push_back(ellipsePoint(e, e.uMin + (double(e.uMax) - e.uMin) * i / segments));
    return points;
}

QVector3D SceneGeometry::ellipsoidPoint(const SceneEllipsoidData &e, double u, double v)
{
    const double around = twoPi * u;
    const double up = std::numbers::pi * v;
    const float ring = float(std::sin(up));
    return e.origin - float(std::cos(up)) * e.orientation
           + ring * (float(std::cos(around)) * e.majorRadius + float(std::sin(around)) * e.minorRadius);
}

SceneGeometry::Mesh SceneGeometry::ellipsoidMesh(const SceneEllipsoidData &e, int uFacets, int vFacets, bool flat)
{
    Mesh mesh;
    uFacets = std::max(fewestSegments, uFacets);
    vFacets = std::max(2, vFacets);
    // Normals of an ellipsoid: the inverse transpose of its frame applied to
    // the unit sphere's normal.
    const QMatrix3x3 normalFrame = ellipsoidFrame(e).normalMatrix();
    const auto normalAt = [&](double u, double v) {
        const QVector3D unit = ellipsoidPoint(SceneEllipsoidData{}, u, v);
        // This order holds only while the default ellipsoid has its major axis on z, minor on x
        // and orientation on y.
        const QVector3D onSphere(unit.z(), unit.x(), unit.y()); // (major, minor, orientation) coordinates
        QVector3D n(normalFrame(0, 0) * onSphere.x() + normalFrame(0, 1) * onSphere.y() + normalFrame(0, 2) * onSphere.z(),
                    normalFrame(1, 0) * onSphere.x() + normalFrame(1, 1) * onSphere.y() + normalFrame(1, 2) * onSphere.z(),
                    normalFrame(2, 0) * onSphere.x() + normalFrame(2, 1) * onSphere.y() + normalFrame(2, 2) * onSphere.z());
        return n.normalized();
    };
    for (int j = 0; j <= vFacets; ++j) {
        const double v = e.vMin + (double(e.vMax) - e.vMin) * j / vFacets;
        for (int i = 0; i <= uFacets; ++i) {
            const double u = e.uMin + (double(e.uMax) - e.uMin) * i / uFacets;
            mesh.positions.push_back(ellipsoidPoint(e, u, v));
            mesh.normals.push_back(normalAt(u, v));
            mesh.uvs.emplace_back(float(u), float(v));
        }
    }
    const unsigned row = unsigned(uFacets) + 1;
    for (unsigned j = 0; j < unsigned(vFacets); ++j) {
        for (unsigned i = 0; i < unsigned(uFacets); ++i) {
            // a and b are neighbours on one ring, c and d the same pair on the next. With
            // right-handed axes and rising u and v, both triangles run counterclockwise seen from
            // outside, which backface removal depends on.
            const unsigned a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
        }
    }
    if (!flat)
        return mesh;
    Mesh faceted;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const QVector3D &p0 = mesh.positions[mesh.triangles[t]];
        QVector3D normal = QVector3D::normal(p0, mesh.positions[mesh.triangles[t + 1]],
                                             mesh.positions[mesh.triangles[t + 2]]);
        // At a pole a whole ring is one point, so one triangle of each quad has no area and no
        // normal of its own; it borrows its first vertex's.
        if (normal.isNull())
            normal = mesh.normals[mesh.triangles[t]];
        for (int k = 0; k < 3; ++k) {
            const unsigned index = mesh.triangles[t + k];
            faceted.positions.push_back(mesh.positions[index]);
            faceted.normals.push_back(normal);
            faceted.uvs.push_back(mesh.uvs[index]);
            faceted.triangles.push_back(unsigned(faceted.triangles.size()));
        }
    }
    return faceted;
}

std::optional<ScenePickHit> SceneGeometry::pickEllipsoid(const SceneEllipsoidData &e, const QMatrix4x4 &model,
                                                          const QVector3D &rayOrigin, const QVector3D &rayDirection)
{
    bool invertible = false;
    const QMatrix4x4 toUnit = (model * ellipsoidFrame(e)).inverted(&invertible);
    if (!invertible || rayDirection.isNull())
        return std::nullopt;
    // In the frame the ellipsoid is the unit sphere; t stays the parameter
    // of the world ray, so the nearest root is the nearest world point.
    const QVector3D origin = toUnit.map(rayOrigin);
    // A direction must not pick up the translation, hence mapVector. It is left unnormalized,
    // since scaling it would change what t measures.
    const QVector3D direction = toUnit.mapVector(rayDirection);
    const double a = QVector3D::dotProduct(direction, direction);
    const double b = 2.0 * QVector3D::dotProduct(origin, direction);
    const double c = QVector3D::dotProduct(origin, origin) - 1.0;
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0 || a <= 0.0)
        return std::nullopt;
    const double root = std::sqrt(discriminant);
    // The nearer root comes first. From 5 units out, a unit direction at the centre of a unit
    // sphere gives a 1, b -10, c 24 and roots 4 and 6. A near point outside the u and v limits is
    // passed over, so the ray can still meet the far side.
    for (const double t : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)}) {
        if (t < 0.0)
            continue;
        const QVector3D q = origin + float(t) * direction; // (major, minor, orientation) coordinates
        // Rounding can push q.z slightly past 1, where acos would return NaN.
        const double v = std::acos(std::clamp(-double(q.z()), -1.0, 1.0)) / std::numbers::pi;
        double u = std::atan2(double(q.y()), double(q.x())) / twoPi;
        // atan2 gives -0.5 to 0.5 of a turn; the negative half moves up, so -0.25 becomes 0.75.
        if (u < 0.0)
            u += 1.0;
        if (u < e.uMin || u > e.uMax || v < e.vMin || v > e.vMax)
            continue;
        ScenePickHit hit;
        hit.point = rayOrigin + float(t) * rayDirection;
        hit.distance = (hit.point - rayOrigin).length();
        hit.u = u;
        hit.v = v;
        return hit;
    }
    return std::nullopt;
}
