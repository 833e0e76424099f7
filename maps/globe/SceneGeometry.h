#pragma once

#include "maps/globe/SceneTypes.h"

#include <QMatrix4x4>
#include <QVector2D>
#include <optional>
#include <vector>

// The arithmetic of the scene layer, free of any drawing: turns, the points
// of ellipses and ellipsoids at a subdivision, and where a ray meets an
// ellipsoid. Any thread.
class SceneGeometry
{
public:
    struct Mesh
    {
        std::vector<QVector3D> positions;
        std::vector<QVector3D> normals;
        std::vector<QVector2D> uvs;
        std::vector<unsigned> triangles; // three indices each
    };

    // Turns about x, then about y, then about z (radians) around the point.
    static QMatrix4x4 rotateAboutPoint(const QVector3D &point, float xAngle, float yAngle, float zAngle);
    static QMatrix4x4 rotateAboutAxis(const QVector3D &origin, const QVector3D &axis, float angle);

    // Segments of an ellipse or of u and v facets of an ellipsoid for the
    // subdivision style: at least 3, at most 4096.
    static int ellipseSegments(const SceneEllipseData &ellipse, const SceneSubdivision &subdivision);
    static std::pair<int, int> ellipsoidFacets(const SceneEllipsoidData &ellipsoid, const SceneSubdivision &subdivision);

    static QVector3D ellipsePoint(const SceneEllipseData &ellipse, double u);
    static std::vector<QVector3D> ellipsePoints(const SceneEllipseData &ellipse, int segments);
    static QVector3D ellipsoidPoint(const SceneEllipsoidData &ellipsoid, double u, double v);
    // uFacets around the pole axis, vFacets from pole to pole; flat gives
    // each triangle its own corners and its face's normal.
    static Mesh ellipsoidMesh(const SceneEllipsoidData &ellipsoid, int uFacets, int vFacets, bool flat = false);

    // Where the ray (world space) first meets the ellipsoid placed by model,
    // with the surface's u and v there; none when it misses or meets it
    // outside its u and v ranges.
    static std::optional<ScenePickHit> pickEllipsoid(const SceneEllipsoidData &ellipsoid, const QMatrix4x4 &model,
                                                     const QVector3D &rayOrigin, const QVector3D &rayDirection);
};
