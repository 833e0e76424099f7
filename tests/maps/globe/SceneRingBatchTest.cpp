#include "maps/globe/SceneRingBatch.h"

#include <gtest/gtest.h>

namespace {

// A camera on the z axis five units out, looking at the origin, with a
// world unit at distance one spanning 500 pixels: a circle of radius 0.01
// at the origin is a pixel across.
SceneRingBatch::Viewing viewingFromZ()
{
    SceneRingBatch::Viewing viewing;
    viewing.eye = QVector3D(0.0f, 0.0f, 5.0f);
    viewing.sightAxis = QVector3D(0.0f, 0.0f, -1.0f);
    viewing.pixelsPerUnitAtOne = 500.0f;
    return viewing;
}

// A circle at the origin in the plane with the given normal (turned about
// the y axis away from the camera's).
SceneEllipseData circle(float radius, const QVector3D &normal = QVector3D(0.0f, 0.0f, 1.0f))
{
    const QVector3D unit = normal.normalized();
    SceneEllipseData ellipse;
    ellipse.majorRadius = QVector3D::crossProduct(unit, QVector3D(0.0f, 1.0f, 0.0f)).normalized() * radius;
    ellipse.minorRadius = QVector3D::crossProduct(unit, ellipse.majorRadius);
    return ellipse;
}

SceneRingBatch::Key fineLines()
{
    SceneRingBatch::Key key;
    key.lineWidth = 0.9f;
    return key;
}

} // namespace

// A small circle facing the camera becomes one quad in its own plane that
// reaches past the outline by half the line width and a pixel and a half
// on screen, so the smoothed edge is whole.
TEST(SceneRingBatch, smallFacingCircleIsOneQuadHoldingItsEdge)
{
    const SceneEllipseData ring = circle(0.02f); // two pixels in radius
    ASSERT_TRUE(SceneRingBatch::radiusPixels(fineLines(), ring, viewingFromZ()));
    EXPECT_NEAR(*SceneRingBatch::radiusPixels(fineLines(), ring, viewingFromZ()), 2.0f, 1e-4f);
    const std::optional<float> reach = SceneRingBatch::quadReach(fineLines(), ring, viewingFromZ());
    ASSERT_TRUE(reach);
    EXPECT_NEAR((*reach - 1.0f) * 2.0f, 0.45f + 1.5f, 1e-4f);

    SceneRingBatch batch;
    const QVector3D red(1, 0, 0);
    batch.addRing(fineLines(), ring, *reach, red);
    ASSERT_EQ(batch.corners().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(batch.corners()[i].z(), 0.0f) << "in the circle's plane";
        EXPECT_FLOAT_EQ(std::abs(batch.radii()[i].x()), *reach);
        EXPECT_FLOAT_EQ(std::abs(batch.radii()[i].y()), *reach);
        const QVector3D corner = batch.radii()[i].x() * ring.majorRadius + batch.radii()[i].y() * ring.minorRadius;
        EXPECT_TRUE(qFuzzyCompare(batch.corners()[i], corner));
        EXPECT_EQ(batch.colours()[i], red);
    }
    EXPECT_EQ(batch.indices(), (std::vector<unsigned>{0, 1, 2, 0, 2, 3}));
}

// What a quad cannot show as the strip would: an arc, unsmoothed lines, a
// circle nearly edge on or large on screen, one behind the camera.
TEST(SceneRingBatch, leavesToTheStripWhatAQuadCannotShow)
{
    const SceneRingBatch::Viewing viewing = viewingFromZ();
    SceneEllipseData arc = circle(0.02f);
    arc.uMax = 0.5f;
    SceneRingBatch::Key rough = fineLines();
    rough.antiAlias = false;
    SceneEllipseData behind = circle(0.02f);
    behind.origin = QVector3D(0.0f, 0.0f, 6.0f);
    SceneRingBatch::Key moved = fineLines();
    moved.model.translate(0.0f, 0.0f, 7.0f);

    EXPECT_FALSE(SceneRingBatch::quadReach(fineLines(), arc, viewing));
    EXPECT_FALSE(SceneRingBatch::quadReach(rough, circle(0.02f), viewing));
    EXPECT_FALSE(SceneRingBatch::quadReach(fineLines(), circle(0.02f, QVector3D(1.0f, 0.0f, 0.2f)), viewing));
    EXPECT_TRUE(SceneRingBatch::quadReach(fineLines(), circle(0.02f, QVector3D(1.0f, 0.0f, 0.5f)), viewing));
    EXPECT_TRUE(SceneRingBatch::quadReach(fineLines(), circle(0.02f, QVector3D(0.0f, 0.0f, -1.0f)), viewing))
        << "either side may face the camera";
    EXPECT_FALSE(SceneRingBatch::quadReach(fineLines(), circle(0.3f), viewing)); // thirty pixels
    EXPECT_FALSE(SceneRingBatch::quadReach(fineLines(), behind, viewing));
    EXPECT_FALSE(SceneRingBatch::radiusPixels(fineLines(), behind, viewing));
    EXPECT_FALSE(SceneRingBatch::quadReach(moved, circle(0.02f), viewing)) << "judged where the model puts it";
}

// A tilted circle's quad reaches farther in its own units, as far as its
// foreshortened side needs, and rings of another width or transform wait
// for the next batch.
TEST(SceneRingBatch, tiltedCircleReachesFartherAndBatchesKeepTheirKey)
{
    const SceneRingBatch::Viewing viewing = viewingFromZ();
    const std::optional<float> facing = SceneRingBatch::quadReach(fineLines(), circle(0.02f), viewing);
    const std::optional<float> tilted
        = SceneRingBatch::quadReach(fineLines(), circle(0.02f, QVector3D(1.0f, 0.0f, 1.0f)), viewing);
    ASSERT_TRUE(facing && tilted);
    EXPECT_NEAR(*tilted - 1.0f, (*facing - 1.0f) * std::sqrt(2.0f), 0.01f);

    SceneRingBatch batch;
    EXPECT_TRUE(batch.accepts(fineLines()));
    batch.addRing(fineLines(), circle(0.02f), *facing, QVector3D(1, 1, 1));
    SceneRingBatch::Key normal = fineLines();
    normal.lineWidth = 1.0f;
    EXPECT_TRUE(batch.accepts(fineLines()));
    EXPECT_FALSE(batch.accepts(normal));
    batch.clear();
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(batch.corners().empty() && batch.radii().empty() && batch.colours().empty());
    EXPECT_TRUE(batch.accepts(normal));
}
