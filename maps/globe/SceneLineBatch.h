#pragma once

#include <QMatrix4x4>
#include <QVector3D>
#include <functional>
#include <vector>

// The line strips of a frame gathered for one draw: every strip drawn with
// the same transform, width and smoothing goes into one list of points and
// colours, joined as separate segments (pairs of indices), so no segment
// runs from the end of one strip to the start of the next. The segments
// keep the order of their strips, so blended lines overlap as they did one
// strip a draw. A segment the caller knows to be hidden at every pixel it
// would touch (the depth test would drop all of it) is left out: blended or
// not, it changes nothing. Plain data, no GL.
class SceneLineBatch
{
public:
    struct Key
    {
        QMatrix4x4 model;
        float lineWidth = 1.0f;
        bool antiAlias = true;
        bool operator==(const Key &other) const
        {
            return model == other.model && lineWidth == other.lineWidth && antiAlias == other.antiAlias;
        }
    };

    // Whether the segment between two world points is hidden whole.
    using HiddenSegment = std::function<bool(const QVector3D &, const QVector3D &)>;

    bool empty() const { return m_indices.empty(); }
    // Whether a strip drawn with the key may join the batch.
    bool accepts(const Key &key) const { return empty() || key == m_key; }
    const Key &key() const { return m_key; }
    // A strip of at least two points, each with its colour; others are not
    // drawn. The points are in the key's model space.
    void addStrip(const Key &key, const std::vector<QVector3D> &points, const std::vector<QVector3D> &colours,
                  const HiddenSegment &hidden = {});
    void clear();

    const std::vector<QVector3D> &points() const { return m_points; }
    const std::vector<QVector3D> &colours() const { return m_colours; }
    const std::vector<unsigned> &indices() const { return m_indices; }

private:
    Key m_key;
    std::vector<QVector3D> m_points;
    std::vector<QVector3D> m_colours;
    std::vector<unsigned> m_indices;
};
