#include "maps/globe/SceneRenderer.h"

#include "maps/globe/SceneShaders.h"
#include "platform/DebugLog.h"

#include <QOpenGLShaderProgram>
#include <algorithm>

namespace {

constexpr int mostLights = 4;
// Frames a marker picture stays packed without being drawn: about two
// seconds of a moving globe (up to half a second more, as the pictures not
// drawn are looked for every atlasSweepFrames).
constexpr qint64 atlasKeepFrames = 60;
constexpr qint64 atlasSweepFrames = 15;
// Primitives that make a flush worth its cost: a software renderer starts
// rasterizing what it has been given while the frame's later shapes are
// still being prepared, rather than all of it after the last one.
constexpr std::size_t handOverPrimitives = 1024;

} // namespace

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer()
{
    // Textures go with the context; the owner makes it current first.
    if (!isReady())
        return;
    for (auto &[key, texture] : m_textures)
        glDeleteTextures(1, &texture.id);
    dropAtlas();
    for (LineBuffers &buffers : m_lineBuffers) {
        glDeleteBuffers(1, &buffers.vertices);
        glDeleteBuffers(1, &buffers.indices);
    }
    for (RingBuffers &buffers : m_ringBuffers) {
        glDeleteBuffers(1, &buffers.vertices);
        glDeleteBuffers(1, &buffers.indices);
    }
    for (auto &[key, buffers] : m_meshes) {
        glDeleteBuffers(1, &buffers.vertices);
        glDeleteBuffers(1, &buffers.indices);
    }
}

bool SceneRenderer::initialize()
{
    initializeOpenGLFunctions();
    Programs programs;
    for (const SceneShaders::Kind kind : {SceneShaders::Kind::general, SceneShaders::Kind::vertexLit,
                                          SceneShaders::Kind::lines, SceneShaders::Kind::markers,
                                          SceneShaders::Kind::rings}) {
        programs[std::size_t(kind)] = SceneShaders::build(kind);
        if (!programs[std::size_t(kind)])
            return false;
    }
    m_programs = std::move(programs);
    m_program = m_programs[std::size_t(SceneShaders::Kind::general)].get();
    return true;
}

QOpenGLShaderProgram &SceneRenderer::use(SceneShaders::Kind kind)
{
    QOpenGLShaderProgram &program = *m_programs[std::size_t(kind)];
    if (m_current != &program) {
        program.bind();
        m_current = &program;
    }
    return program;
}

void SceneRenderer::beginFrame(const Frame &frame)
{
    m_frame = frame;
    m_viewProjection = frame.projection * frame.view;
    m_hiddenSegment = {};
    m_lines.clear();
    m_lineBatchesDrawn = 0;
    m_rings.clear();
    m_ringBatchesDrawn = 0;
    m_markerCorners.clear();
    m_markerUvs.clear();
    m_markerPage = -1;
    m_primitivesWaiting = 0;
    dropUnusedTextures();
    dropUnusedMeshes();
    glViewport(frame.pane.x(), frame.pane.y(), frame.pane.width(), frame.pane.height());
    glClearColor(frame.clearColour.redF(), frame.clearColour.greenF(), frame.clearColour.blueF(),
                 frame.clearColour.alphaF());
    glClearDepthf(1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (!isReady())
        return;
    m_current = nullptr;
    for (const auto &program : m_programs) {
        program->bind();
        program->setUniformValue("uViewProjection", m_viewProjection);
        program->setUniformValue("uTexture", 0);
    }
    for (const SceneShaders::Kind kind : {SceneShaders::Kind::general, SceneShaders::Kind::vertexLit}) {
        QOpenGLShaderProgram &program = use(kind);
        program.setUniformValue("uEye", frame.eye);
        setLightUniforms(program);
    }
}

void SceneRenderer::endFrame()
{
    flushLinesAndRings();
    flushMarkers();
    m_hiddenSegment = {};
    if (m_current)
        m_current->release();
    m_current = nullptr;
    for (GLuint attribute : {positionAttribute, normalAttribute, uvAttribute, colourAttribute})
        glDisableVertexAttribArray(attribute);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

void SceneRenderer::setLightUniforms(QOpenGLShaderProgram &program)
{
    QVector3D ambient;
    QVector4D positions[mostLights];
    QVector3D colours[mostLights];
    QVector4D cones[mostLights];
    int count = 0;
    for (const SceneLightData &light : m_frame.lights) {
        if (!light.on)
            continue;
        const QVector3D colour = light.colour * light.brightness;
        if (light.type == SceneLightType::ambient) {
            ambient += colour;
            continue;
        }
        if (count == mostLights)
            continue;
        if (light.type == SceneLightType::directional)
            positions[count] = QVector4D(-light.direction.normalized(), 0.0f);
        else
            positions[count] = QVector4D(light.location, 1.0f);
        cones[count] = light.type == SceneLightType::spot
                           ? QVector4D(light.direction, float(std::cos(light.outerAngle)))
                           : QVector4D();
        colours[count++] = colour;
    }
    program.setUniformValue("uAmbient", ambient);
    program.setUniformValue("uLightCount", count);
    program.setUniformValueArray("uLightPosition", positions, mostLights);
    program.setUniformValueArray("uLightColour", colours, mostLights);
    program.setUniformValueArray("uLightCone", cones, mostLights);
}

void SceneRenderer::applyState(const DrawState &state, QOpenGLShaderProgram &program)
{
    program.setUniformValue("uModel", state.model);
    program.setUniformValue("uNormalMatrix", state.model.normalMatrix());
    program.setUniformValue("uLit", state.lit);
    if (state.cullBackFaces)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glFrontFace(state.clockwiseFront ? GL_CW : GL_CCW);
    glLineWidth(std::max(0.1f, state.lineWidth));
    if (state.antiAliasLines) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }
}

void SceneRenderer::drawLineStrip(const std::vector<QVector3D> &points, const std::vector<QVector3D> &colours,
                                  const DrawState &state)
{
    if (!isReady() || points.size() < 2 || colours.size() != points.size())
        return;
    flushMarkers();
    const SceneLineBatch::Key key{state.model, state.lineWidth, state.antiAliasLines};
    if (!m_rings.accepts(key))
        flushLinesAndRings();
    if (!m_lines.accepts(key))
        flushLines();
    m_lines.addStrip(key, points, colours, m_hiddenSegment);
}

// Drawing one strip at a time cost a draw call (and on a software renderer
// a copy of its points) for each of thousands of small circles; the batch
// is one call.
void SceneRenderer::flushLines()
{
    if (!isReady() || m_lines.empty())
        return;
    if (m_lineBatchesDrawn == m_lineBuffers.size()) {
        LineBuffers buffers;
        glGenBuffers(1, &buffers.vertices);
        glGenBuffers(1, &buffers.indices);
        m_lineBuffers.push_back(std::move(buffers));
    }
    LineBuffers &buffers = m_lineBuffers[m_lineBatchesDrawn++];
    const std::size_t pointBytes = m_lines.points().size() * sizeof(QVector3D);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
    if (buffers.points != m_lines.points() || buffers.colours != m_lines.colours()) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(2 * pointBytes), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(pointBytes), m_lines.points().data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(pointBytes), GLsizeiptr(pointBytes), m_lines.colours().data());
        buffers.points = m_lines.points();
        buffers.colours = m_lines.colours();
    }
    if (buffers.segmentIndices != m_lines.indices()) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_lines.indices().size() * sizeof(unsigned)),
                     m_lines.indices().data(), GL_DYNAMIC_DRAW);
        buffers.segmentIndices = m_lines.indices();
    }
    DrawState lines;
    lines.model = m_lines.key().model;
    lines.lineWidth = m_lines.key().lineWidth;
    lines.antiAliasLines = m_lines.key().antiAlias;
    lines.lit = false; // a line has no surface to light
    applyState(lines, use(SceneShaders::Kind::lines));
    glEnableVertexAttribArray(positionAttribute);
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDisableVertexAttribArray(normalAttribute);
    glDisableVertexAttribArray(uvAttribute);
    glEnableVertexAttribArray(colourAttribute);
    glVertexAttribPointer(colourAttribute, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void *>(pointBytes));
    glDrawElements(GL_LINES, GLsizei(m_lines.indices().size()), GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray(colourAttribute);
    // The other shapes draw from the caller's arrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    handOver(m_lines.indices().size() / 2);
    m_lines.clear();
}

// Mesa's llvmpipe, for one, bins a frame's primitives on the calling thread
// and rasterizes them on its own threads only when flushed: without a flush
// the labels, the last and largest fill of the frame, and everything before
// them wait for the end of the pass. A flush does not change what is drawn.
void SceneRenderer::handOver(std::size_t primitives)
{
    m_primitivesWaiting += primitives;
    if (m_primitivesWaiting < handOverPrimitives)
        return;
    glFlush();
    m_primitivesWaiting = 0;
}

std::optional<QVector3D> SceneRenderer::windowPoint(const QVector3D &position) const
{
    const QVector4D clip = m_viewProjection * QVector4D(position, 1.0f);
    if (clip.w() <= 0.0f)
        return std::nullopt;
    const QVector3D ndc = clip.toVector3DAffine();
    return QVector3D((ndc.x() + 1.0f) * 0.5f * float(m_frame.pane.width()),
                     (1.0f - ndc.y()) * 0.5f * float(m_frame.pane.height()), (ndc.z() + 1.0f) * 0.5f);
}

// Each edge of the pane, moved out by the margin, is a plane in world space
// (from the rows of the projection times the view); the ball lies beyond it
// when its centre is farther out than its radius. Behind the camera a point
// on the far side of such a plane is clipped away all the same.
bool SceneRenderer::outsidePane(const QVector3D &centre, float radius, float marginPixels) const
{
    if (m_frame.pane.isEmpty())
        return false;
    const QVector4D x = m_viewProjection.row(0);
    const QVector4D y = m_viewProjection.row(1);
    const QVector4D w = m_viewProjection.row(3);
    const float reachX = 1.0f + 2.0f * marginPixels / float(m_frame.pane.width());
    const float reachY = 1.0f + 2.0f * marginPixels / float(m_frame.pane.height());
    const QVector4D point(centre, 1.0f);
    for (const QVector4D &inside : {w * reachX - x, w * reachX + x, w * reachY - y, w * reachY + y}) {
        const float normal = inside.toVector3D().length();
        if (normal > 0.0f && QVector4D::dotProduct(inside, point) < -radius * normal)
            return true;
    }
    return false;
}

// The scene's RGB24 pictures go up once; the top row is v 1, so rows are
// taken bottom up.
GLuint SceneRenderer::textureFor(const SceneTexturePtr &texture)
{
    auto found = m_textures.find(texture.get());
    if (found != m_textures.end() && !found->second.data.expired())
        return found->second.id;
    if (found != m_textures.end()) {
        glDeleteTextures(1, &found->second.id);
        m_textures.erase(found);
    }
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (texture->width > largest || texture->height > largest) {
        debugLog(QStringLiteral("SceneRenderer:texture %1x%2 larger than %3").arg(texture->width).arg(texture->height).arg(largest));
        return 0;
    }
    QByteArray bottomUp(texture->rgb24.size(), Qt::Uninitialized);
    const qsizetype rowBytes = qsizetype(texture->width) * 3;
    for (int row = 0; row < texture->height; ++row)
        std::copy_n(texture->rgb24.constData() + row * rowBytes, rowBytes,
                    bottomUp.data() + (texture->height - 1 - row) * rowBytes);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, texture->width, texture->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 bottomUp.constData());
    // One level either way: a mipmap texture of a single level filters as
    // the plain picture does.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_textures[texture.get()] = {texture, id};
    return id;
}

// Pictures whose objects are gone, and labels not drawn for a while.
void SceneRenderer::dropUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.data.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
    // A label the caller left out for a while (its place turned behind the
    // earth) keeps its picture, so a turning globe does not upload it again.
    // Walking thousands of labels' entries cost the frame as much as a small
    // shape: the walk is made every few frames.
    ++m_frameNumber;
    if (m_frameNumber % atlasSweepFrames != 0)
        return;
    for (auto it = m_atlas.begin(); it != m_atlas.end();) {
        if (m_frameNumber - it->second.lastUsedFrame > atlasKeepFrames) {
            const qint64 area = qint64(it->second.place.width()) * it->second.place.height();
            m_atlasDeadArea += area;
            m_atlasLiveArea -= area;
            it = m_atlas.erase(it);
        } else {
            ++it;
        }
    }
    // Space of labels gone is not reused in place: once it outgrows what is
    // still shown, the pages start afresh and fill again as markers come.
    if (m_atlasDeadArea > 0 && m_atlasDeadArea > m_atlasLiveArea)
        dropAtlas();
}
