#pragma once

#include "maps/globe/SceneGeometry.h"
#include "maps/globe/SceneObject.h"
#include "maps/globe/SceneRenderer.h"
#include "maps/globe/SceneTypes.h"

#include <QColor>
#include <QMatrix4x4>
#include <QRect>
#include <memory>
#include <vector>

// A view of the scene: its pane and clear colour, its camera and its light
// group, and the passes that draw the scene or pick in it. A pass starts
// with startRendering or startPicking; then the caller submits styles,
// transforms, shaders and shapes in order, each answering a status, and
// ends the pass. Styles, transforms and shaders hold until the pass ends or,
// inside a display group, until the group ends. GUI thread while rendering;
// picking needs no GL context.
class SceneView
{
public:
    SceneView();

    // ---- The surface ----
    void setClearColour(const QColor &colour) { m_clearColour = colour; }
    QColor clearColour() const { return m_clearColour; }
    // In device pixels; the camera's aspect ratio is the caller's to keep.
    void setPane(const QRect &pane) { m_pane = pane; }
    QRect pane() const { return m_pane; }

    // ---- Camera ----
    SceneStatus setCamera(const SceneCameraData &camera);
    SceneStatus getCamera(SceneCameraData *camera) const;
    SceneStatus setAspectRatio(float aspectRatio);
    bool hasCamera() const { return m_hasCamera; }
    QMatrix4x4 viewMatrix() const;
    QMatrix4x4 projectionMatrix() const;

    // ---- Lights ----
    // Adds a light, making the group when the view has none.
    SceneStatus addLight(const SceneLightData &light);
    const std::vector<SceneLightData> &lightGroup() const { return m_lights; }
    void setLightGroup(std::vector<SceneLightData> lights) { m_lights = std::move(lights); }
    // The first light of a type, for changing in place; null when none.
    SceneLightData *firstLightOfType(SceneLightType type);

    // ---- Passes ----
    // Fails without a camera, an empty pane or a renderer that is ready.
    SceneStatus startRendering(SceneRenderer &renderer);
    SceneViewStatus endRendering();
    SceneStatus startPicking(const ScenePickData &pick);
    SceneViewStatus endPicking();
    // The hits of the last pick, nearest first, at most the number asked.
    const std::vector<ScenePickHit> &pickHits() const { return m_pickHits; }

    // ---- Styles ----
    SceneStatus submitLineWidth(float width);
    SceneStatus submitFillStyle(SceneFillStyle fill);
    SceneStatus submitBackfacingStyle(SceneBackfacing backfacing);
    SceneStatus submitInterpolationStyle(SceneInterpolation interpolation);
    SceneStatus submitOrientationStyle(SceneOrientation orientation);
    SceneStatus submitAntiAliasStyle(const SceneAntiAlias &antiAlias);
    SceneStatus submitSubdivisionStyle(const SceneSubdivision &subdivision);

    // ---- Transforms and shaders ----
    SceneStatus submitMatrixTransform(const QMatrix4x4 &matrix);
    SceneStatus submitScaleTransform(const QVector3D &scale);
    SceneStatus submitTranslateTransform(const QVector3D &translation);
    SceneStatus submitIllumination(SceneIllumination illumination);
    SceneStatus submitTexture(const SceneTexturePtr &texture);

    // ---- Shapes and objects ----
    SceneStatus submitEllipse(const SceneEllipseData &ellipse);
    SceneStatus submitEllipsoid(const SceneEllipsoidData &ellipsoid);
    SceneStatus submitPolyline(const std::vector<ScenePolylineVertex> &vertices,
                               const SceneAttributeSetPtr &attributes = nullptr);
    SceneStatus submitPixmapMarker(const ScenePixmapMarkerData &marker);
    // A display group keeps the styles, transforms and shaders its members
    // submit to itself.
    SceneStatus submitObject(const SceneObjectPtr &object);

private:
    enum class Pass { none, rendering, picking };
    struct State
    {
        QMatrix4x4 model;
        float lineWidth = 1.0f;
        SceneFillStyle fill = SceneFillStyle::filled;
        SceneBackfacing backfacing = SceneBackfacing::both;
        SceneInterpolation interpolation = SceneInterpolation::vertex;
        SceneOrientation orientation = SceneOrientation::counterClockwise;
        SceneAntiAlias antiAlias;
        SceneSubdivision subdivision;
        SceneIllumination illumination = SceneIllumination::phong;
        SceneTexturePtr texture;
    };

    bool inPass() const { return m_pass != Pass::none; }
    std::shared_ptr<const SceneGeometry::Mesh> ellipsoidMesh(const SceneEllipsoidData &ellipsoid);
    SceneRenderer::DrawState drawState() const;
    static QVector3D colourOf(const SceneAttributeSetPtr &attributes);

    QColor m_clearColour = Qt::black;
    QRect m_pane;
    SceneCameraData m_camera;
    bool m_hasCamera = false;
    std::vector<SceneLightData> m_lights;

    Pass m_pass = Pass::none;
    SceneRenderer *m_renderer = nullptr;
    State m_state;
    ScenePickData m_pick;
    QVector3D m_pickOrigin;
    QVector3D m_pickDirection;
    std::vector<ScenePickHit> m_pickHits;
    // The last ellipsoid drawn and its mesh: the globe's earth is the same
    // one frame after frame, and the renderer keeps a mesh it sees again in
    // GL buffers.
    struct EllipsoidMesh
    {
        SceneEllipsoidData shape;
        int uFacets = 0;
        int vFacets = 0;
        bool flat = false;
        std::shared_ptr<const SceneGeometry::Mesh> mesh;
    };
    EllipsoidMesh m_lastEllipsoid;
};
