// The renderer's ring batch: the frame's small closed outlines, each one
// quad, drawn in one call from buffers kept between frames.

#include "maps/globe/SceneRenderer.h"

#include "maps/globe/SceneShaders.h"

#include <QOpenGLShaderProgram>
#include <cmath>
#include <limits>
#include <numbers>

bool SceneRenderer::drawRing(const SceneEllipseData &ellipse, const QVector3D &colour, const DrawState &state)
{
    if (!isReady())
        return false;
    const SceneRingBatch::Key key{state.model, state.lineWidth, state.antiAliasLines};
    const std::optional<float> reach = SceneRingBatch::quadReach(key, ellipse, ringViewing());
    if (!reach)
        return false;
    flushMarkers();
    if (!m_rings.accepts(key))
        flushLinesAndRings();
    // Strips that came before the batch's first ring are drawn before it.
    if (m_rings.empty())
        flushLines();
    m_rings.addRing(key, ellipse, *reach, colour);
    return true;
}

SceneRingBatch::Viewing SceneRenderer::ringViewing() const
{
    SceneRingBatch::Viewing viewing;
    viewing.eye = m_frame.eye;
    viewing.sightAxis = -m_frame.view.row(2).toVector3D();
    viewing.pixelsPerUnitAtOne = m_frame.projection(1, 1) * float(m_frame.pane.height()) / 2.0f;
    return viewing;
}

// The spot circles the rings leave to strips (those near the earth's rim,
// seen edge on) are a pixel or two across: sixteen segments each cost the
// software renderer twice what eight do and show nothing more.
int SceneRenderer::segmentsOnScreen(const SceneEllipseData &ellipse, const DrawState &state) const
{
    constexpr int fewest = 8;
    constexpr float pixelsPerSegment = 1.25f;
    const SceneRingBatch::Key key{state.model, state.lineWidth, state.antiAliasLines};
    const std::optional<float> radius = SceneRingBatch::radiusPixels(key, ellipse, ringViewing());
    if (!radius || !(*radius < 1.0e4f))
        return std::numeric_limits<int>::max();
    const double rim = 2.0 * std::numbers::pi * double(*radius) * std::abs(double(ellipse.uMax) - ellipse.uMin);
    return std::max(fewest, int(std::ceil(rim / pixelsPerSegment)));
}

void SceneRenderer::flushLinesAndRings()
{
    flushRings();
    flushLines();
}

void SceneRenderer::flushRings()
{
    if (!isReady() || m_rings.empty())
        return;
    if (m_ringBatchesDrawn == m_ringBuffers.size()) {
        RingBuffers buffers;
        glGenBuffers(1, &buffers.vertices);
        glGenBuffers(1, &buffers.indices);
        m_ringBuffers.push_back(std::move(buffers));
    }
    RingBuffers &buffers = m_ringBuffers[m_ringBatchesDrawn++];
    const std::size_t cornerBytes = m_rings.corners().size() * sizeof(QVector3D);
    const std::size_t radiiBytes = m_rings.radii().size() * sizeof(QVector2D);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
    // A globe that turns over spots that stay keeps its quads: only the
    // reach of those near the edge or the zoom changes them.
    if (buffers.corners != m_rings.corners() || buffers.radii != m_rings.radii()
        || buffers.colours != m_rings.colours()) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(2 * cornerBytes + radiiBytes), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(cornerBytes), m_rings.corners().data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(cornerBytes), GLsizeiptr(radiiBytes), m_rings.radii().data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(cornerBytes + radiiBytes), GLsizeiptr(cornerBytes),
                        m_rings.colours().data());
        buffers.corners = m_rings.corners();
        buffers.radii = m_rings.radii();
        buffers.colours = m_rings.colours();
    }
    if (buffers.quadIndices != m_rings.indices()) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_rings.indices().size() * sizeof(unsigned)),
                     m_rings.indices().data(), GL_DYNAMIC_DRAW);
        buffers.quadIndices = m_rings.indices();
    }
    DrawState rings;
    rings.model = m_rings.key().model;
    rings.lineWidth = m_rings.key().lineWidth;
    rings.antiAliasLines = m_rings.key().antiAlias;
    rings.lit = false;
    QOpenGLShaderProgram &program = use(SceneShaders::Kind::rings);
    applyState(rings, program);
    program.setUniformValue("uHalfWidth", rings.lineWidth / 2.0f);
    glEnableVertexAttribArray(positionAttribute);
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(uvAttribute);
    glVertexAttribPointer(uvAttribute, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void *>(cornerBytes));
    glDisableVertexAttribArray(normalAttribute);
    glEnableVertexAttribArray(colourAttribute);
    glVertexAttribPointer(colourAttribute, 3, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void *>(cornerBytes + radiiBytes));
    glDrawElements(GL_TRIANGLES, GLsizei(m_rings.indices().size()), GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray(colourAttribute);
    glDisableVertexAttribArray(uvAttribute);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    handOver(m_rings.indices().size() / 3);
    m_rings.clear();
}
