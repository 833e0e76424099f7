/*
 * Checks the globe's geometry in two ways: by picking through a camera, and by calling the
 * geometry and sun functions directly. A picking test places the camera, runs objects through a
 * start, submit, end pass and compares the hits with points worked out by hand. The expected
 * values rest on one convention for the unit sphere: u starts at +z and grows towards +x, and v
 * runs from 0 at y = −1 to 1 at y = +1.
 */
#include "maps/globe/GlobeTextureLoader.h"
#include "maps/globe/GlobeSunPosition.h"
#include "maps/globe/SceneGeometry.h"
#include "maps/globe/SceneView.h"

#include <QtMath>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// The default pane is odd in both directions, so pixel 50 of 0 to 100 is the middle one. The
// aspect ratio follows the pane, which keeps a sphere round. EXPECT is used because ASSERT cannot
// return from a function that has a value to return.
SceneView sceneGeometryViewLookingFrom(const QVector3D &eye, QSize pane = QSize(101, 101))
{
    SceneView view;
    view.setPane(QRect(QPoint(0, 0), pane));
    SceneCameraData camera;
    camera.location = eye;
    camera.aspectRatio = float(pane.width()) / float(pane.height());
    camera.yon = 100.0f;
    EXPECT_EQ(view.setCamera(camera), sceneSuccess);
    return view;
}

// Runs one complete pass and leaves the view outside any pass. The hits are read after endPicking
// has answered done.
std::vector<ScenePickHit> sceneGeometryPick(SceneView &view, QPointF pixel, const SceneObjectPtr &scene)
{
    ScenePickData pick;
    pick.point = pixel;
    EXPECT_EQ(view.startPicking(pick), sceneSuccess);
    EXPECT_EQ(view.submitObject(scene), sceneSuccess);
    EXPECT_EQ(view.endPicking(), SceneViewStatus::done);
    return view.pickHits();
}

} // namespace

// The camera looks at the origin from each side in turn: the centre pixel
// answers the u and v of the surface point that faces it.
TEST(SceneGeometry, pickAtTheFacingPixelAnswersThatSurfacePoint)
{
    struct Case
    {
        QVector3D eye;
        double u;
        double v;
    };
    // The eye at (3, 0, 4) lies in direction (0.6, 0, 0.8), so u is atan2(0.6, 0.8) = 0.6435 over
    // 2π, about 0.102.
    const double ring = std::atan2(0.6, 0.8) / (2.0 * std::numbers::pi);
    // In the last case the facing point has y = 3/5 = 0.6, and v = acos(−0.6)/π is about 0.705,
    // north of the equator's 0.5.
    const Case cases[] = {
        {{5.0f, 0.0f, 0.0f}, 0.25, 0.5},            // along the minor radius
        {{-5.0f, 0.0f, 0.0f}, 0.75, 0.5},
        {{0.0f, 0.0f, -5.0f}, 0.5, 0.5},            // opposite the major radius: longitude 0
        {{3.0f, 0.0f, 4.0f}, ring, 0.5},
        {{0.0f, 3.0f, -4.0f}, 0.5, std::acos(-0.6) / std::numbers::pi},
    };
    const SceneObjectPtr earth = GlobeTextureLoader::newEarthModel(nullptr);
    for (const Case &c : cases) {
        SceneView view = sceneGeometryViewLookingFrom(c.eye);
        const std::vector<ScenePickHit> hits = sceneGeometryPick(view, QPointF(50, 50), earth);
        // The sight line crosses the sphere twice, but one hit is expected, the near one. ASSERT
        // guards the front() calls below.
        ASSERT_EQ(hits.size(), 1u) << c.eye.x() << "," << c.eye.y() << "," << c.eye.z();
        EXPECT_NEAR(hits.front().u, c.u, 2e-3);
        EXPECT_NEAR(hits.front().v, c.v, 2e-3);
        EXPECT_NEAR(hits.front().point.length(), 1.0, 1e-4);
    }
}

TEST(SceneGeometry, pickBesideTheSphereOrOutsideAPassMisses)
{
    SceneView view = sceneGeometryViewLookingFrom({5.0f, 0.0f, 0.0f});
    EXPECT_TRUE(sceneGeometryPick(view, QPointF(0, 0), GlobeTextureLoader::newEarthModel(nullptr)).empty());
    // The pass above has already ended, so a submission and a second endPicking must both report
    // the error.
    EXPECT_EQ(view.submitEllipsoid(GlobeTextureLoader::unitSphere()), sceneFailure);
    EXPECT_EQ(view.endPicking(), SceneViewStatus::error);
}

// A translation in the group moves what is picked; the nearer of two
// spheres is the first hit.
TEST(SceneGeometry, picksFollowTransformsAndComeNearestFirst)
{
    SceneView view = sceneGeometryViewLookingFrom({5.0f, 0.0f, 0.0f});
    std::shared_ptr<SceneObject> scene = SceneObject::newDisplayGroup();
    scene->addObject(SceneObject::newEllipsoid(GlobeTextureLoader::unitSphere()));
    std::shared_ptr<SceneObject> moved = SceneObject::newDisplayGroup();
    moved->addObject(SceneObject::newTranslate(QVector3D(2.0f, 0.0f, 0.0f)));
    // The translation applies outside the scale: the small sphere spans x from 1.5 to 2.5. In the
    // other order the shift would be halved and the sphere would span 0.5 to 1.5.
    moved->addObject(SceneObject::newScale(QVector3D(0.5f, 0.5f, 0.5f)));
    moved->addObject(SceneObject::newEllipsoid(GlobeTextureLoader::unitSphere()));
    scene->addObject(moved);
    ScenePickData pick;
    pick.point = QPointF(50, 50);
    pick.numHitsToReturn = 2;
    ASSERT_EQ(view.startPicking(pick), sceneSuccess);
    ASSERT_EQ(view.submitObject(scene), sceneSuccess);
    ASSERT_EQ(view.endPicking(), SceneViewStatus::done);
    ASSERT_EQ(view.pickHits().size(), 2u);
    // The nearer sphere was submitted second, so this order comes from distance, not from
    // submission.
    EXPECT_NEAR(view.pickHits()[0].point.x(), 2.5, 1e-3);
    EXPECT_NEAR(view.pickHits()[1].point.x(), 1.0, 1e-3);
}

// The globe's rule for a place: (0, 0, 1) turned about x by −latitude,
// then about y by longitude + 180°, is the sphere's point of u, v.
TEST(SceneGeometry, surfaceRotationMeetsTheSpheresTextureCoordinates)
{
    const SceneEllipsoidData sphere = GlobeTextureLoader::unitSphere();
    for (const auto &[latitude, longitude] : {std::pair{0.0, 0.0}, {45.0, 90.0}, {-30.0, -120.0}, {60.0, 170.0}}) {
        const QVector3D place = GlobeSunPosition::surfaceRotation(latitude, longitude).map(QVector3D(0, 0, 1));
        // Latitude 45, longitude 90 gives u = 270/360 = 0.75 and v = 135/180 = 0.75.
        const QVector3D onSphere
            = SceneGeometry::ellipsoidPoint(sphere, (longitude + 180.0) / 360.0, (latitude + 90.0) / 180.0);
        EXPECT_NEAR((place - onSphere).length(), 0.0, 1e-5) << latitude << "," << longitude;
    }
}

TEST(SceneGeometry, subdivisionSetsSegmentsAndFacets)
{
    SceneEllipseData circle;
    circle.majorRadius = QVector3D(1, 0, 0);
    circle.minorRadius = QVector3D(0, 1, 0);
    EXPECT_EQ(SceneGeometry::ellipseSegments(circle, {SceneSubdivisionMethod::constant, 16, 32}), 16);
    // The circumference 2π divided by 0.03 is 209.4, rounded up to 210.
    EXPECT_EQ(SceneGeometry::ellipseSegments(circle, {SceneSubdivisionMethod::worldSpace, 0.03f, 0}), 210);
    const auto [u, v] = SceneGeometry::ellipsoidFacets(GlobeTextureLoader::unitSphere(),
                                                       {SceneSubdivisionMethod::constant, 20, 180});
    // The two constants are swapped on the way out: the second sets the facets in u, the first
    // those in v.
    EXPECT_EQ(u, 180);
    EXPECT_EQ(v, 20);
    const std::vector<QVector3D> points = SceneGeometry::ellipsePoints(circle, 4);
    // Four segments need five points, and the point after a quarter turn is the end of the minor
    // radius.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR((points[1] - QVector3D(0, 1, 0)).length(), 0.0, 1e-6);
    const SceneGeometry::Mesh mesh = SceneGeometry::ellipsoidMesh(GlobeTextureLoader::unitSphere(), 8, 4);
    EXPECT_EQ(mesh.triangles.size(), 8u * 4u * 6u);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
        EXPECT_NEAR((mesh.normals[i] - mesh.positions[i]).length(), 0.0, 1e-5);
}

// The sun over the equator near the meridian at noon of an equinox.
TEST(SceneGeometry, subSolarPointAtEquinoxNoon)
{
    const QDateTime noon(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC);
    double latitude = 0.0;
    double longitude = 0.0;
    GlobeSunPosition::subSolarPoint(GlobeSunPosition::julianDate(noon.toMSecsSinceEpoch()), &latitude, &longitude);
    // Near an equinox the sun's declination moves about 0.4 degrees a day, so half a degree covers
    // the hours between noon and the equinox itself.
    EXPECT_NEAR(latitude, 0.0, 0.5);
    // The earth turns one degree in four minutes, so 7.5 minutes come to about 1.9 degrees.
    EXPECT_NEAR(longitude, 0.0, 2.5); // the equation of time is about 7.5 minutes then
}
