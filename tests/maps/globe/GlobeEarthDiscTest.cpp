#include "maps/globe/GlobeEarthDisc.h"
#include "maps/globe/GlobeShapes.h"

#include <QMatrix4x4>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The globe's camera and a 1024 by 768 pane, projected as the renderer does.
struct EarthDiscFrame
{
    explicit EarthDiscFrame(const QVector3D &eye)
    {
        camera.location = eye;
        camera.upVector = QVector3D(0.0f, 1.0f, 0.0f);
        camera.yon = 10000.0f;
        camera.aspectRatio = 1024.0f / 768.0f;
        QMatrix4x4 view;
        view.lookAt(eye, QVector3D(), camera.upVector);
        QMatrix4x4 projection;
        projection.perspective(camera.fieldOfView * 180.0f / float(M_PI), camera.aspectRatio, 0.1f, 10000.0f);
        toClip = projection * view;
        fromClip = toClip.inverted();
    }

    std::optional<QVector3D> window(const QVector3D &point) const
    {
        const QVector4D clip = toClip * QVector4D(point, 1.0f);
        if (clip.w() <= 0.0f)
            return std::nullopt;
        const QVector3D ndc = clip.toVector3DAffine();
        return QVector3D((ndc.x() + 1.0f) * 512.0f, (1.0f - ndc.y()) * 384.0f, (ndc.z() + 1.0f) * 0.5f);
    }

    // Whether the sight line through the pixel meets the earth's facets
    // (inside radius 0.98 for certain) nearer than the view depth given.
    bool earthBefore(double x, double y, float depth) const
    {
        const float nx = float(x / 512.0 - 1.0);
        const float ny = float(1.0 - y / 384.0);
        const QVector3D from = fromClip.map(QVector3D(nx, ny, -1.0f));
        const QVector3D direction = (fromClip.map(QVector3D(nx, ny, 1.0f)) - from).normalized();
        const float along = -QVector3D::dotProduct(from, direction);
        const float missSquared = (from + direction * along).lengthSquared();
        if (missSquared >= 0.98f * 0.98f)
            return false;
        const QVector3D hit = from + direction * (along - std::sqrt(0.98f * 0.98f - missSquared));
        const QVector3D forward = -camera.location.normalized();
        return QVector3D::dotProduct(hit - camera.location, forward) < depth;
    }

    SceneCameraData camera;
    QMatrix4x4 toClip;
    QMatrix4x4 fromClip;
};

} // namespace

// Every label the disc hides has the earth in front of it all round its rim
// (a pixel out), so at every pixel, from near and far cameras; most far-side labels
// are hidden all the same.
TEST(GlobeEarthDisc, hidesOnlyLabelsTheEarthCoversWhole)
{
    int hidden = 0;
    int farSide = 0;
    for (const float distance : {1.2f, 2.0f, 5.0f, 20.0f}) {
        const EarthDiscFrame frame(QVector3D(0.4f, 0.3f, 0.8f).normalized() * distance);
        const GlobeEarthDisc disc(frame.camera, [&](const QVector3D &point) { return frame.window(point); });
        const QVector3D forward = -frame.camera.location.normalized();
        for (int latitude = -85; latitude <= 85; latitude += 5) {
            for (int longitude = -180; longitude < 180; longitude += 5) {
                const QVector3D anchor = GlobeShapes::surfacePoint(latitude, longitude, 1.05);
                const std::optional<QVector3D> point = frame.window(anchor);
                if (!point)
                    continue;
                const QRectF label(std::floor(point->x()) + 3, std::floor(point->y()) + 5, 98, 20);
                farSide += GlobeShapes::hiddenByEarth(anchor, 0.0f, frame.camera.location) ? 1 : 0;
                if (!disc.hides(anchor, label))
                    continue;
                ++hidden;
                const float depth = QVector3D::dotProduct(anchor - frame.camera.location, forward);
                // The disc is round: the rim of the label is where it would show.
                const QRectF reach = label.adjusted(-1.0, -1.0, 1.0, 1.0);
                for (double t = 0.0; t <= 1.0; t += 1.0 / 64.0) {
                    for (const QPointF &at : {QPointF(reach.left() + t * reach.width(), reach.top()),
                                              QPointF(reach.left() + t * reach.width(), reach.bottom()),
                                              QPointF(reach.left(), reach.top() + t * reach.height()),
                                              QPointF(reach.right(), reach.top() + t * reach.height())})
                        ASSERT_TRUE(frame.earthBefore(at.x(), at.y(), depth))
                            << latitude << ", " << longitude << " from " << distance << " at " << at.x() << ", " << at.y();
                }
            }
        }
    }
    EXPECT_GT(hidden, farSide * 6 / 10);

    // A camera not looking at the centre, or inside the earth, hides nothing.
    EarthDiscFrame aside(QVector3D(0.0f, 0.0f, 5.0f));
    aside.camera.pointOfInterest = QVector3D(0.5f, 0.0f, 0.0f);
    const GlobeEarthDisc off(aside.camera, [&](const QVector3D &point) { return aside.window(point); });
    EXPECT_FALSE(off.hides(QVector3D(0.0f, 0.0f, -1.05f), QRectF(512, 384, 10, 10)));
    const EarthDiscFrame inside(QVector3D(0.0f, 0.0f, 0.9f));
    const GlobeEarthDisc within(inside.camera, [&](const QVector3D &point) { return inside.window(point); });
    EXPECT_FALSE(within.hides(QVector3D(0.0f, 0.0f, -1.05f), QRectF(512, 384, 10, 10)));
}
