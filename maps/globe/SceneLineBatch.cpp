/*
 * Gathers strips into shared point and colour arrays joined by index pairs, until clear empties
 * them for a batch with another key.
 */
#include "maps/globe/SceneLineBatch.h"

#include <algorithm>

void SceneLineBatch::addStrip(const Key &key, const std::vector<QVector3D> &points,
                              const std::vector<QVector3D> &colours, const HiddenSegment &hidden)
{
    if (points.size() < 2 || colours.size() != points.size())
        return;
    std::vector<bool> shown(points.size() - 1, true);
    if (hidden) {
        QVector3D from = key.model.map(points.front());
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const QVector3D to = key.model.map(points[i + 1]);
            shown[i] = !hidden(from, to);
            from = to;
        }
        // A strip hidden whole adds nothing, not even its points.
        if (std::find(shown.begin(), shown.end(), true) == shown.end())
            return;
    }
    // The first strip sets the key; later ones are not checked against it, so callers ask accepts
    // first.
    if (empty())
        m_key = key;
    // Indices count from the start of the batch: three points added after five give the pairs 5,6
    // and 6,7.
    const auto first = unsigned(m_points.size());
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_colours.insert(m_colours.end(), colours.begin(), colours.end());
    m_indices.reserve(m_indices.size() + 2 * (points.size() - 1));
    for (unsigned i = 0; i + 1 < unsigned(points.size()); ++i) {
        if (!shown[i])
            continue;
        m_indices.push_back(first + i);
        m_indices.push_back(first + i + 1);
    }
}

// The key stays, but accepts ignores it while there are no indices.
void SceneLineBatch::clear()
{
    m_points.clear();
    m_colours.clear();
    m_indices.clear();
}
