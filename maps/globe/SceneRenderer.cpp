#include "maps/globe/SceneRenderer.h"

#include "platform/DebugLog.h"

#include <QOpenGLShaderProgram>
#include <algorithm>

namespace {

constexpr int mostLights = 4;

const char *const vertexShader = R"(#version 120
attribute vec3 aPosition;
attribute vec3 aNormal;
attribute vec2 aUV;
attribute vec3 aColour;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform bool uWindowSpace;
varying vec3 vWorld;
varying vec3 vNormal;
varying vec2 vUV;
varying vec3 vColour;
void main()
{
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    vColour = aColour;
    gl_Position = uWindowSpace ? vec4(aPosition, 1.0) : uViewProjection * world;
}
)";

// Phong: the ambient lights' sum plus, for each directional, point and
// spot light, its diffuse share and a small highlight. A texture replaces the
// diffuse colour.
const char *const fragmentShader = R"(#version 120
uniform bool uLit;
uniform bool uTextured;
uniform bool uTextureAlpha;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[4];
uniform vec3 uLightColour[4];
uniform vec4 uLightCone[4];
uniform vec3 uEye;
varying vec3 vWorld;
varying vec3 vNormal;
varying vec2 vUV;
varying vec3 vColour;
void main()
{
    vec4 texel = uTextured ? texture2D(uTexture, vUV) : vec4(vColour, 1.0);
    float alpha = uTextureAlpha ? texel.a : 1.0;
    if (!uLit) {
        gl_FragColor = vec4(texel.rgb, alpha);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing)
        n = -n;
    vec3 view = normalize(uEye - vWorld);
    vec3 light = uAmbient;
    vec3 highlight = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount)
            break;
        vec3 toLight = uLightPosition[i].w == 0.0 ? normalize(uLightPosition[i].xyz)
                                                   : normalize(uLightPosition[i].xyz - vWorld);
        float share = 1.0;
        if (uLightCone[i].w > 0.0)
            share = dot(-toLight, normalize(uLightCone[i].xyz)) >= uLightCone[i].w ? 1.0 : 0.0;
        float diffuse = max(dot(n, toLight), 0.0) * share;
        light += uLightColour[i] * diffuse;
        if (diffuse > 0.0)
            highlight += uLightColour[i] * 0.15 * pow(max(dot(reflect(-toLight, n), view), 0.0), 16.0);
    }
    gl_FragColor = vec4(texel.rgb * light + highlight, alpha);
}
)";

} // namespace

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer()
{
    // Textures go with the context; the owner makes it current first.
    if (!m_program)
        return;
    for (auto &[key, texture] : m_textures)
        glDeleteTextures(1, &texture.id);
    dropAtlas();
    for (LineBuffers &buffers : m_lineBuffers) {
        glDeleteBuffers(1, &buffers.vertices);
        glDeleteBuffers(1, &buffers.indices);
    }
}

bool SceneRenderer::initialize()
{
    initializeOpenGLFunctions();
    auto program = std::make_unique<QOpenGLShaderProgram>();
    program->bindAttributeLocation("aPosition", positionAttribute);
    program->bindAttributeLocation("aNormal", normalAttribute);
    program->bindAttributeLocation("aUV", uvAttribute);
    program->bindAttributeLocation("aColour", colourAttribute);
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertexShader)
        || !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentShader) || !program->link()) {
        debugLog(QStringLiteral("SceneRenderer:initialize:shader failed %1").arg(program->log()));
        return false;
    }
    m_program = std::move(program);
    return true;
}

void SceneRenderer::beginFrame(const Frame &frame)
{
    m_frame = frame;
    m_lines.clear();
    m_lineBatchesDrawn = 0;
    m_markerCorners.clear();
    m_markerUvs.clear();
    m_markerPage = -1;
    dropUnusedTextures();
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
    if (!m_program)
        return;
    m_program->bind();
    m_program->setUniformValue("uViewProjection", frame.projection * frame.view);
    m_program->setUniformValue("uEye", frame.eye);
    m_program->setUniformValue("uTexture", 0);
    m_program->setUniformValue("uWindowSpace", false);
    setLightUniforms();
}

void SceneRenderer::endFrame()
{
    flushLines();
    flushMarkers();
    if (m_program)
        m_program->release();
    for (GLuint attribute : {positionAttribute, normalAttribute, uvAttribute, colourAttribute})
        glDisableVertexAttribArray(attribute);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

void SceneRenderer::setLightUniforms()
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
    m_program->setUniformValue("uAmbient", ambient);
    m_program->setUniformValue("uLightCount", count);
    m_program->setUniformValueArray("uLightPosition", positions, mostLights);
    m_program->setUniformValueArray("uLightColour", colours, mostLights);
    m_program->setUniformValueArray("uLightCone", cones, mostLights);
}

void SceneRenderer::applyState(const DrawState &state)
{
    m_program->setUniformValue("uModel", state.model);
    m_program->setUniformValue("uNormalMatrix", state.model.normalMatrix());
    m_program->setUniformValue("uLit", state.lit);
    m_program->setUniformValue("uTextureAlpha", false);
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

void SceneRenderer::drawTriangles(const std::vector<QVector3D> &positions, const std::vector<QVector3D> &normals,
                                  const std::vector<QVector2D> &uvs, const std::vector<unsigned> &triangles,
                                  const QVector3D &colour, const DrawState &state)
{
    if (!m_program || positions.empty() || triangles.empty())
        return;
    flushLines();
    flushMarkers();
    applyState(state);
    const GLuint texture = state.texture && uvs.size() == positions.size() ? textureFor(state.texture) : 0;
    m_program->setUniformValue("uTextured", texture != 0);
    if (texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glEnableVertexAttribArray(positionAttribute);
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 0, positions.data());
    if (normals.size() == positions.size()) {
        glEnableVertexAttribArray(normalAttribute);
        glVertexAttribPointer(normalAttribute, 3, GL_FLOAT, GL_FALSE, 0, normals.data());
    } else {
        glDisableVertexAttribArray(normalAttribute);
        glVertexAttrib3f(normalAttribute, 0.0f, 0.0f, 1.0f);
    }
    if (uvs.size() == positions.size()) {
        glEnableVertexAttribArray(uvAttribute);
        glVertexAttribPointer(uvAttribute, 2, GL_FLOAT, GL_FALSE, 0, uvs.data());
    } else {
        glDisableVertexAttribArray(uvAttribute);
    }
    glDisableVertexAttribArray(colourAttribute);
    glVertexAttrib3f(colourAttribute, colour.x(), colour.y(), colour.z());
    if (state.fill == SceneFillStyle::filled) {
        glDrawElements(GL_TRIANGLES, GLsizei(triangles.size()), GL_UNSIGNED_INT, triangles.data());
    } else {
        const GLenum mode = state.fill == SceneFillStyle::points ? GL_POINTS : GL_LINE_LOOP;
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
            glDrawElements(mode, 3, GL_UNSIGNED_INT, triangles.data() + t);
    }
    if (texture)
        glBindTexture(GL_TEXTURE_2D, 0);
}

void SceneRenderer::drawLineStrip(const std::vector<QVector3D> &points, const std::vector<QVector3D> &colours,
                                  const DrawState &state)
{
    if (!m_program || points.size() < 2 || colours.size() != points.size())
        return;
    flushMarkers();
    const SceneLineBatch::Key key{state.model, state.lineWidth, state.antiAliasLines};
    if (!m_lines.accepts(key))
        flushLines();
    m_lines.addStrip(key, points, colours);
}

// Drawing one strip at a time cost a draw call (and on a software renderer
// a copy of its points) for each of thousands of small circles; the batch
// is one call.
void SceneRenderer::flushLines()
{
    if (!m_program || m_lines.empty())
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
    applyState(lines);
    m_program->setUniformValue("uTextured", false);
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
    m_lines.clear();
}

std::optional<QVector3D> SceneRenderer::windowPoint(const QVector3D &position) const
{
    const QVector4D clip = m_frame.projection * m_frame.view * QVector4D(position, 1.0f);
    if (clip.w() <= 0.0f)
        return std::nullopt;
    const QVector3D ndc = clip.toVector3DAffine();
    return QVector3D((ndc.x() + 1.0f) * 0.5f * float(m_frame.pane.width()),
                     (1.0f - ndc.y()) * 0.5f * float(m_frame.pane.height()), (ndc.z() + 1.0f) * 0.5f);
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

// Pictures whose objects are gone, and labels not drawn last frame.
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
    for (auto it = m_atlas.begin(); it != m_atlas.end();) {
        if (!it->second.usedThisFrame) {
            m_atlasDeadArea += qint64(it->second.place.width()) * it->second.place.height();
            it = m_atlas.erase(it);
        } else {
            it->second.usedThisFrame = false;
            ++it;
        }
    }
    // Space of labels gone is not reused in place: once it outgrows what is
    // still shown, the pages start afresh and fill again as markers come.
    qint64 liveArea = 0;
    for (const auto &[key, entry] : m_atlas)
        liveArea += qint64(entry.place.width()) * entry.place.height();
    if (m_atlasDeadArea > 0 && m_atlasDeadArea > liveArea)
        dropAtlas();
}
