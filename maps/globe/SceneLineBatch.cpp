#include "maps/globe/SceneLineBatch.h"

void SceneLineBatch::addStrip(const Key &key, const std::vector<QVector3D> &points,
                              const std::vector<QVector3D> &colours)
{
    if (points.size() < 2 || colours.size() != points.size())
        return;
    if (empty())
        m_key = key;
    const auto first = unsigned(m_points.size());
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_colours.insert(m_colours.end(), colours.begin(), colours.end());
    m_indices.reserve(m_indices.size() + 2 * (points.size() - 1));
    for (unsigned i = 0; i + 1 < unsigned(points.size()); ++i) {
        m_indices.push_back(first + i);
        m_indices.push_back(first + i + 1);
    }
}

void SceneLineBatch::clear()
{
    m_points.clear();
    m_colours.clear();
    m_indices.clear();
}
