/*
 * Turns a sequence of submitted styles, transforms, textures and shapes into renderer draw calls
 * or ray picks, depending on the open pass. Starting a pass resets one current state; each style
 * or transform call alters it, and each drawn shape is handed over with a snapshot of it. Shapes
 * take the same calls in both passes, so one submission routine can serve drawing and picking. A
 * camera and a non-empty pane must be set before a pass starts, and only one pass can be open at a
 * time.
 */
#include "maps/globe/SceneView.h"

#include "maps/globe/SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace {

// Shapes without colours take white, the library's default.
const QVector3D defaultColour(1.0f, 1.0f, 1.0f);

} // namespace

SceneView::SceneView() = default;

SceneStatus SceneView::setCamera(const SceneCameraData &camera)
{
    // The projection needs 0 < hither < yon, and a location equal to the point of interest would
    // give no viewing direction. On failure the earlier camera stays in force.
    if (camera.hither <= 0.0f || camera.yon <= camera.hither || camera.fieldOfView <= 0.0f
        || camera.aspectRatio <= 0.0f || (camera.location - camera.pointOfInterest).isNull())
        return sceneFailure;
    m_camera = camera;
    m_hasCamera = true;
    return sceneSuccess;
}

SceneStatus SceneView::getCamera(SceneCameraData *camera) const
{
    if (!m_hasCamera || !camera)
        return sceneFailure;
    *camera = m_camera;
    return sceneSuccess;
}

SceneStatus SceneView::setAspectRatio(float aspectRatio)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too; infinity needs the separate test.
    if (!m_hasCamera || !(aspectRatio > 0.0f) || !std::isfinite(aspectRatio))
        return sceneFailure;
    m_camera.aspectRatio = aspectRatio;
    return sceneSuccess;
}

QMatrix4x4 SceneView::viewMatrix() const
{
    QMatrix4x4 view;
    view.lookAt(m_camera.location, m_camera.pointOfInterest, m_camera.upVector);
    return view;
}

// The field of view spans the pane's shorter side.
QMatrix4x4 SceneView::projectionMatrix() const
{
    const double aspect = m_camera.aspectRatio;
    double vertical = m_camera.fieldOfView;
    // The perspective call takes a vertical angle, so a pane taller than wide needs a larger one
    // to keep the field of view across its width. With 50° and aspect 0.5: tan 25° is 0.466,
    // divided by 0.5 is 0.933, whose arctangent is 43°, so the vertical angle is 86°.
    if (aspect < 1.0)
        vertical = 2.0 * std::atan(std::tan(m_camera.fieldOfView / 2.0) / aspect);
    QMatrix4x4 projection;
    projection.perspective(float(vertical * 180.0 / std::numbers::pi), float(aspect), m_camera.hither, m_camera.yon);
    return projection;
}

SceneStatus SceneView::addLight(const SceneLightData &light)
{
    m_lights.push_back(light);
    return sceneSuccess;
}

// The pointer leads into the light vector itself, so adding a light or replacing the group can
// leave it dangling. Fetch it again after either.
SceneLightData *SceneView::firstLightOfType(SceneLightType type)
{
    const auto found = std::find_if(m_lights.begin(), m_lights.end(),
                                    [type](const SceneLightData &light) { return light.type == type; });
    return found == m_lights.end() ? nullptr : &*found;
}

// ---- Passes ----

SceneStatus SceneView::startRendering(SceneRenderer &renderer)
{
    // A pass already open is refused rather than restarted, and a refusal changes nothing in the
    // view.
    if (inPass() || !m_hasCamera || m_pane.isEmpty() || !renderer.isReady())
        return sceneFailure;
    m_pass = Pass::rendering;
    // Held as a plain pointer until endRendering, so the renderer must outlive the pass.
    m_renderer = &renderer;
    // Nothing submitted in an earlier pass carries over: the model matrix is identity again and
    // the texture is gone.
    m_state = State{};
    SceneRenderer::Frame frame;
    frame.pane = m_pane;
    frame.clearColour = m_clearColour;
    frame.view = viewMatrix();
    frame.projection = projectionMatrix();
    frame.eye = m_camera.location;
    frame.lights = m_lights;
    renderer.beginFrame(frame);
    return sceneSuccess;
}

SceneViewStatus SceneView::endRendering()
{
    // Ending the wrong kind of pass is an error and leaves the open pass running.
    if (m_pass != Pass::rendering)
        return SceneViewStatus::error;
    m_renderer->endFrame();
    m_renderer = nullptr;
    m_pass = Pass::none;
    return SceneViewStatus::done;
}

SceneStatus SceneView::startPicking(const ScenePickData &pick)
{
    if (inPass() || !m_hasCamera || m_pane.isEmpty())
        return sceneFailure;
    m_pass = Pass::picking;
    m_state = State{};
    m_pick = pick;
    m_pickHits.clear();
    // The ray from the eye through the centre of the picked pixel.
    const double x = (pick.point.x() + 0.5) / m_pane.width() * 2.0 - 1.0;
    // Window y runs down while normalized device y runs up, hence the flip. In a 200 × 100 pane,
    // pixel (0, 0) gives x = 0.5 / 200 · 2 − 1 = −0.995 and y = 1 − 0.5 / 100 · 2 = 0.99.
    const double y = 1.0 - (pick.point.y() + 0.5) / m_pane.height() * 2.0;
    // The inverse takes device coordinates back to world space; map() also divides by w, which a
    // perspective matrix needs. Depths −1 and 1 are the near and far planes.
    const QMatrix4x4 toWorld = (projectionMatrix() * viewMatrix()).inverted();
    const QVector3D nearPoint = toWorld.map(QVector3D(float(x), float(y), -1.0f));
    const QVector3D farPoint = toWorld.map(QVector3D(float(x), float(y), 1.0f));
    // The ray starts on the near plane, not at the eye, and both of its ends are in world space.
    m_pickOrigin = nearPoint;
    m_pickDirection = (farPoint - nearPoint).normalized();
    return sceneSuccess;
}

SceneViewStatus SceneView::endPicking()
{
    if (m_pass != Pass::picking)
        return SceneViewStatus::error;
    m_pass = Pass::none;
    // Sorting has to come before the trimming below, or nearer hits submitted late would be lost.
    // Distances 8, 3, 5 with two hits wanted give 3, 5; without sorting, the first two submitted,
    // 8, 3, remain.
    if (m_pick.sortNearToFar)
        std::sort(m_pickHits.begin(), m_pickHits.end(),
                  [](const ScenePickHit &a, const ScenePickHit &b) { return a.distance < b.distance; });
    // A wanted number of zero or less keeps all hits.
    if (m_pick.numHitsToReturn > 0 && int(m_pickHits.size()) > m_pick.numHitsToReturn)
        m_pickHits.resize(std::size_t(m_pick.numHitsToReturn));
    return SceneViewStatus::done;
}

// ---- Styles ----

SceneStatus SceneView::submitLineWidth(float width)
{
    if (!inPass() || !(width > 0.0f))
        return sceneFailure;
    m_state.lineWidth = width;
    return sceneSuccess;
}

SceneStatus SceneView::submitFillStyle(SceneFillStyle fill)
{
    if (!inPass())
        return sceneFailure;
    m_state.fill = fill;
    return sceneSuccess;
}

SceneStatus SceneView::submitBackfacingStyle(SceneBackfacing backfacing)
{
    if (!inPass())
        return sceneFailure;
    m_state.backfacing = backfacing;
    return sceneSuccess;
}

SceneStatus SceneView::submitInterpolationStyle(SceneInterpolation interpolation)
{
    if (!inPass())
        return sceneFailure;
    m_state.interpolation = interpolation;
    return sceneSuccess;
}

SceneStatus SceneView::submitOrientationStyle(SceneOrientation orientation)
{
    if (!inPass())
        return sceneFailure;
    m_state.orientation = orientation;
    return sceneSuccess;
}

SceneStatus SceneView::submitAntiAliasStyle(const SceneAntiAlias &antiAlias)
{
    if (!inPass())
        return sceneFailure;
    m_state.antiAlias = antiAlias;
    return sceneSuccess;
}

SceneStatus SceneView::submitSubdivisionStyle(const SceneSubdivision &subdivision)
{
    if (!inPass() || !(subdivision.c1 > 0.0f))
        return sceneFailure;
    m_state.subdivision = subdivision;
    return sceneSuccess;
}

// ---- Transforms and shaders ----

SceneStatus SceneView::submitMatrixTransform(const QMatrix4x4 &matrix)
{
    if (!inPass())
        return sceneFailure;
    // Multiplying on the right makes the newest transform act on a shape first, as scale() and
    // translate() below also do. After a translation by 5 along x and then a scale of 2, the point
    // x = 1 lands at 1 · 2 + 5 = 7.
    m_state.model = m_state.model * matrix;
    return sceneSuccess;
}

SceneStatus SceneView::submitScaleTransform(const QVector3D &scale)
{
    if (!inPass())
        return sceneFailure;
    m_state.model.scale(scale);
    return sceneSuccess;
}

SceneStatus SceneView::submitTranslateTransform(const QVector3D &translation)
{
    if (!inPass())
        return sceneFailure;
    m_state.model.translate(translation);
    return sceneSuccess;
}

SceneStatus SceneView::submitIllumination(SceneIllumination illumination)
{
    if (!inPass())
        return sceneFailure;
    m_state.illumination = illumination;
    return sceneSuccess;
}

SceneStatus SceneView::submitTexture(const SceneTexturePtr &texture)
{
    // A null texture is refused, so it can't be used to clear one; a display group confines a
    // texture to its own members.
    if (!inPass() || !texture)
        return sceneFailure;
    m_state.texture = texture;
    return sceneSuccess;
}

// ---- Shapes ----

SceneRenderer::DrawState SceneView::drawState() const
{
    // Subdivision is left out because it is used up here, when the points and meshes are made.
    SceneRenderer::DrawState state;
    state.model = m_state.model;
    state.lit = m_state.illumination == SceneIllumination::phong;
    state.cullBackFaces = m_state.backfacing == SceneBackfacing::remove;
    state.clockwiseFront = m_state.orientation == SceneOrientation::clockwise;
    state.antiAliasLines = m_state.antiAlias.on;
    state.antiAliasFilled = m_state.antiAlias.on && m_state.antiAlias.mode == 2;
    state.lineWidth = m_state.lineWidth;
    state.interpolation = m_state.interpolation;
    state.fill = m_state.fill;
    state.texture = m_state.texture;
    return state;
}

QVector3D SceneView::colourOf(const SceneAttributeSetPtr &attributes)
{
    return attributes ? attributes->diffuseColour : defaultColour;
}

SceneStatus SceneView::submitEllipse(const SceneEllipseData &ellipse)
{
    if (!inPass())
        return sceneFailure;
    // This test must precede any use of m_renderer, which is null while picking.
    if (m_pass == Pass::picking)
        return sceneSuccess; // lines are not picked
    // The renderer gets the first chance to draw the outline as a ring; when it declines, the
    // ellipse is cut into segments below.
    if (m_renderer->drawRing(ellipse, colourOf(ellipse.attributes), drawState()))
        return sceneSuccess;
    // The smaller count wins: if the style asks for 64 segments and the renderer finds 20 enough
    // on screen, 20 are drawn.
    const int segments = std::min(SceneGeometry::ellipseSegments(ellipse, m_state.subdivision),
                                  m_renderer->segmentsOnScreen(ellipse, drawState()));
    const std::vector<QVector3D> points = SceneGeometry::ellipsePoints(ellipse, segments);
    m_renderer->drawLineStrip(points, std::vector<QVector3D>(points.size(), colourOf(ellipse.attributes)), drawState());
    return sceneSuccess;
}

SceneStatus SceneView::submitEllipsoid(const SceneEllipsoidData &ellipsoid)
{
    if (!inPass())
        return sceneFailure;
    // Picking tests the ellipsoid itself under the current model matrix, so no mesh is built and
    // no renderer is touched. One submission adds at most one hit.
    if (m_pass == Pass::picking) {
        if (auto hit = SceneGeometry::pickEllipsoid(ellipsoid, m_state.model, m_pickOrigin, m_pickDirection))
            m_pickHits.push_back(*hit);
        return sceneSuccess;
    }
    m_renderer->drawMesh(ellipsoidMesh(ellipsoid), colourOf(ellipsoid.attributes), drawState());
    return sceneSuccess;
}

namespace {

// Colours are left out of the comparison because they go to the renderer apart from the mesh, so a
// recoloured ellipsoid keeps its mesh. The compared values must otherwise match.
bool sameEllipsoidShape(const SceneEllipsoidData &a, const SceneEllipsoidData &b)
{
    return a.origin == b.origin && a.orientation == b.orientation && a.majorRadius == b.majorRadius
           && a.minorRadius == b.minorRadius && a.uMin == b.uMin && a.uMax == b.uMax && a.vMin == b.vMin
           && a.vMax == b.vMax;
}

} // namespace

std::shared_ptr<const SceneGeometry::Mesh> SceneView::ellipsoidMesh(const SceneEllipsoidData &ellipsoid)
{
    const auto [uFacets, vFacets] = SceneGeometry::ellipsoidFacets(ellipsoid, m_state.subdivision);
    const bool flat = m_state.interpolation == SceneInterpolation::none;
    EllipsoidMesh &last = m_lastEllipsoid;
    // Facet counts and flatness belong to the key, since a changed subdivision or interpolation
    // style needs other vertices even for the same shape. There is a single entry, so two
    // different ellipsoids drawn in turn rebuild it each time.
    if (!last.mesh || !sameEllipsoidShape(last.shape, ellipsoid) || last.uFacets != uFacets
        || last.vFacets != vFacets || last.flat != flat) {
        // A new mesh replaces the old one instead of overwriting it, so whoever still shares the
        // old one sees it unchanged.
        last.mesh = std::make_shared<const SceneGeometry::Mesh>(
            SceneGeometry::ellipsoidMesh(ellipsoid, uFacets, vFacets, flat));
        last.shape = ellipsoid;
        // Drops the shared colours, which the key doesn't use, so the cache doesn't keep them
        // alive.
        last.shape.attributes = nullptr;
        last.uFacets = uFacets;
        last.vFacets = vFacets;
        last.flat = flat;
    }
    return last.mesh;
}

SceneStatus SceneView::submitPolyline(const std::vector<ScenePolylineVertex> &vertices,
                                      const SceneAttributeSetPtr &attributes)
{
    if (!inPass() || vertices.size() < 2)
        return sceneFailure;
    if (m_pass == Pass::picking)
        return sceneSuccess;
    std::vector<QVector3D> points;
    std::vector<QVector3D> colours;
    points.reserve(vertices.size());
    colours.reserve(vertices.size());
    for (const ScenePolylineVertex &vertex : vertices) {
        points.push_back(vertex.point);
        // A vertex's own attributes come first, then those of the whole line, then white.
        colours.push_back(colourOf(vertex.attributes ? vertex.attributes : attributes));
    }
    m_renderer->drawLineStrip(points, colours, drawState());
    return sceneSuccess;
}

SceneStatus SceneView::submitPixmapMarker(const ScenePixmapMarkerData &marker)
{
    // A null picture fails in both passes; a valid one is accepted while picking but adds no hit.
    if (!inPass() || marker.pixmap.isNull())
        return sceneFailure;
    if (m_pass == Pass::rendering)
        m_renderer->drawMarker(marker.position, marker.xOffset, marker.yOffset, marker.pixmap, drawState());
    return sceneSuccess;
}

SceneStatus SceneView::submitObject(const SceneObjectPtr &object)
{
    if (!inPass() || !object)
        return sceneFailure;
    return std::visit(
        [this](const auto &content) -> SceneStatus {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, SceneObject::DisplayGroup>) {
                // The whole state is copied, so a nested group restores what its parent had set up
                // to that point. Members submitted directly, outside a group, change the state for
                // whatever follows.
                const State saved = m_state;
                SceneStatus status = sceneSuccess;
                for (const SceneObjectPtr &member : content.members) {
                    // The first failing member, a null one included, stops the group. Members
                    // already drawn stay drawn, and the saved state is restored on this path too.
                    if ((status = submitObject(member)) != sceneSuccess)
                        break;
                }
                m_state = saved;
                return status;
            } else if constexpr (std::is_same_v<T, SceneEllipsoidData>) {
                return submitEllipsoid(content);
            } else if constexpr (std::is_same_v<T, SceneEllipseData>) {
                return submitEllipse(content);
            } else if constexpr (std::is_same_v<T, SceneObject::Polyline>) {
                return submitPolyline(content.vertices, content.attributes);
            } else if constexpr (std::is_same_v<T, ScenePixmapMarkerData>) {
                return submitPixmapMarker(content);
            } else if constexpr (std::is_same_v<T, SceneObject::TextureShader>) {
                return submitTexture(content.texture);
            } else if constexpr (std::is_same_v<T, SceneIllumination>) {
                return submitIllumination(content);
            } else if constexpr (std::is_same_v<T, SceneObject::Translate>) {
                return submitTranslateTransform(content.by);
            } else if constexpr (std::is_same_v<T, SceneObject::Scale>) {
                return submitScaleTransform(content.by);
            } else {
                // The remaining alternative must have a matrix member, so a new kind of object
                // content needs its own branch above.
                return submitMatrixTransform(content.matrix);
            }
        },
        object->content());
}
