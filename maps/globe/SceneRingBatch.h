#pragma once

#include "maps/globe/SceneLineBatch.h"
#include "maps/globe/SceneTypes.h"

#include <QVector2D>
#include <QVector3D>
#include <optional>
#include <vector>

// The small closed ellipses of a frame (the spot and contact circles, a few
// pixels across) gathered for one draw, each as a single quad in its own
// plane that the rings program (SceneShaders) shades as a smoothed outline
// of the line width. As smoothed line strips each circle cost a dozen or
// more segments, every one made into triangles by the software renderer;
// the quad is two. The quad lies in the ellipse's plane, so what hides what
// (depth) is as for the segments. An ellipse seen nearly edge on, or large
// on screen, is not taken: its quad would be a sliver or a large area, and
// the caller draws it as a strip. Plain data, no GL.
class SceneRingBatch
{
public:
    using Key = SceneLineBatch::Key;

    // Where the frame's camera sees from and how large a world unit at
    // distance one from it shows, in pixels.
    struct Viewing
    {
        QVector3D eye;
        QVector3D sightAxis;          // unit vector the camera looks along
        float pixelsPerUnitAtOne = 0.0f;
    };

    // Largest radius on screen, in pixels, drawn as a ring.
    static constexpr float largestRadiusPixels = 24.0f;
    // Least cosine between the ellipse's plane normal and the line to the
    // eye: nearer edge on, the quad in its plane thins to a sliver that must
    // reach ever farther to hold the smoothed edge.
    static constexpr float leastFacing = 0.3f;

    // The ellipse's larger radius on screen, in pixels, where the key's
    // model puts it; none behind the camera.
    static std::optional<float> radiusPixels(const Key &key, const SceneEllipseData &ellipse,
                                             const Viewing &viewing);
    // How far the quad of a closed ellipse (in the key's model space, drawn
    // with the key's smoothed lines) reaches, in units of its radii, so that
    // it holds the outline's smoothed edge; none when the ellipse is not one
    // to draw as a ring.
    static std::optional<float> quadReach(const Key &key, const SceneEllipseData &ellipse, const Viewing &viewing);

    bool empty() const { return m_indices.empty(); }
    bool accepts(const Key &key) const { return empty() || key == m_key; }
    const Key &key() const { return m_key; }
    void addRing(const Key &key, const SceneEllipseData &ellipse, float reach, const QVector3D &colour);
    void clear();

    // Four corners a ring, in order: positions in model space, where each
    // lies in units of the ellipse's radii from its centre, and colours.
    const std::vector<QVector3D> &corners() const { return m_corners; }
    const std::vector<QVector2D> &radii() const { return m_radii; }
    const std::vector<QVector3D> &colours() const { return m_colours; }
    const std::vector<unsigned> &indices() const { return m_indices; }

private:
    Key m_key;
    std::vector<QVector3D> m_corners;
    std::vector<QVector2D> m_radii;
    std::vector<QVector3D> m_colours;
    std::vector<unsigned> m_indices;
};
