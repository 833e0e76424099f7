#pragma once

#include "maps/globe/SceneGeometry.h"
#include "maps/globe/SceneLineBatch.h"
#include "maps/globe/SceneRingBatch.h"
#include "maps/globe/SceneShaders.h"
#include "maps/globe/SceneTypes.h"

#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QRect>
#include <QVector2D>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class QOpenGLShaderProgram;

// The OpenGL side of the scene layer: a shader program for each kind of draw
// (SceneShaders), the textures of the scene and of the markers.
// Lives in one GL context and is used with it current (GUI thread).
class SceneRenderer : protected QOpenGLFunctions
{
public:
    // What the view hands over for one draw.
    struct DrawState
    {
        QMatrix4x4 model;
        bool lit = true;
        bool cullBackFaces = false;
        bool clockwiseFront = false;
        bool antiAliasLines = true;
        bool antiAliasFilled = false;
        float lineWidth = 1.0f;
        SceneInterpolation interpolation = SceneInterpolation::vertex;
        SceneFillStyle fill = SceneFillStyle::filled;
        SceneTexturePtr texture;
    };
    struct Frame
    {
        QRect pane;                 // device pixels
        QColor clearColour = Qt::black;
        QMatrix4x4 view;
        QMatrix4x4 projection;
        QVector3D eye;
        std::vector<SceneLightData> lights;
    };

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer &) = delete;
    SceneRenderer &operator=(const SceneRenderer &) = delete;

    // With a current context: compiles the program. False (and the log
    // tells why) when it cannot; nothing is drawn then.
    bool initialize();
    bool isReady() const { return m_program != nullptr; }

    void beginFrame(const Frame &frame);
    void endFrame();

    // A surface's triangles. The mesh goes to GL buffers the first time it
    // is drawn; while the caller holds it, later frames draw from them.
    void drawMesh(const std::shared_ptr<const SceneGeometry::Mesh> &mesh, const QVector3D &colour,
                  const DrawState &state);
    // A strip through the points, each with its colour. Strips wait in a
    // batch and go to GL in one draw when a strip of another width, smoothing
    // or transform comes, before any other shape, and at the end of the frame.
    void drawLineStrip(const std::vector<QVector3D> &points, const std::vector<QVector3D> &colours,
                       const DrawState &state);
    // A small closed ellipse, as drawStrip would draw its outline, in one
    // quad of the frame's ring batch (SceneRingBatch, SceneRendererRings.cpp);
    // false, and nothing drawn, when it is not one for a ring. The batch goes
    // to GL before any shape but a line strip drawn alike, and strips that
    // come among its rings are drawn after them.
    bool drawRing(const SceneEllipseData &ellipse, const QVector3D &colour, const DrawState &state);
    // Segments enough for an ellipse's outline to look round at its size on
    // screen (a segment per pixel and a quarter of its rim, at least eight);
    // a large number when the frame cannot tell.
    int segmentsOnScreen(const SceneEllipseData &ellipse, const DrawState &state) const;
    // Line segments (world points) the test calls hidden are not drawn,
    // until the end of the frame; the caller vouches that the depth test
    // would drop every pixel of theirs.
    void setHiddenSegmentTest(SceneLineBatch::HiddenSegment test) { m_hiddenSegment = std::move(test); }
    // The picture unscaled, its top left corner at the window point of the
    // world position moved by the offset; hidden where the scene lies in
    // front of that point.
    void drawMarker(const QVector3D &position, int xOffset, int yOffset, const QImage &picture,
                    const DrawState &state);

    // The window point (pixels from the pane's top left) of a world
    // position, and its depth 0 (near) to 1 (far); none behind the camera.
    std::optional<QVector3D> windowPoint(const QVector3D &position) const;
    // Whether a ball (world units) lies wholly beyond the plane through one
    // edge of the pane moved out by the margin in pixels: nothing drawn
    // within it shows (what lies behind the camera is clipped away).
    bool outsidePane(const QVector3D &centre, float radius, float marginPixels) const;

private:
    enum Attribute : GLuint { positionAttribute = 0, normalAttribute = 1, uvAttribute = 2, colourAttribute = 3 };

    GLuint textureFor(const SceneTexturePtr &texture);
    struct MeshBuffers;
    const MeshBuffers &meshBuffersFor(const std::shared_ptr<const SceneGeometry::Mesh> &mesh);
    void dropUnusedMeshes();
    struct AtlasEntry;
    const AtlasEntry *atlasEntryFor(const QImage &picture);
    void flushMarkers();
    void dropAtlas();
    QOpenGLShaderProgram &use(SceneShaders::Kind kind);
    void applyState(const DrawState &state, QOpenGLShaderProgram &program);
    void setLightUniforms(QOpenGLShaderProgram &program);
    void dropUnusedTextures();
    void flushLines();
    void flushRings();
    // Rings, then the strips that came among them.
    void flushLinesAndRings();
    SceneRingBatch::Viewing ringViewing() const;
    // Counts primitives just drawn; once enough wait, sends them on.
    void handOver(std::size_t primitives);

    // The line batches' buffers, one set per batch of the frame in order;
    // a batch that holds what it held last frame is drawn without upload.
    struct LineBuffers
    {
        GLuint vertices = 0; // points, then colours
        GLuint indices = 0;
        std::vector<QVector3D> points;
        std::vector<QVector3D> colours;
        std::vector<unsigned> segmentIndices;
    };
    SceneLineBatch m_lines;
    SceneLineBatch::HiddenSegment m_hiddenSegment;
    std::vector<LineBuffers> m_lineBuffers;
    std::size_t m_lineBatchesDrawn = 0;

    // The ring batches' buffers, as the line batches'.
    struct RingBuffers
    {
        GLuint vertices = 0; // corners, radii, then colours
        GLuint indices = 0;
        std::vector<QVector3D> corners;
        std::vector<QVector2D> radii;
        std::vector<QVector3D> colours;
        std::vector<unsigned> quadIndices;
    };
    SceneRingBatch m_rings;
    std::vector<RingBuffers> m_ringBuffers;
    std::size_t m_ringBatchesDrawn = 0;

    using Programs = std::array<std::unique_ptr<QOpenGLShaderProgram>, 5>; // by SceneShaders::Kind
    Programs m_programs;
    QOpenGLShaderProgram *m_program = nullptr; // the general one, there once all are
    QOpenGLShaderProgram *m_current = nullptr; // bound now

    // Primitives drawn since the last glFlush (handOver).
    std::size_t m_primitivesWaiting = 0;

    Frame m_frame;
    // The frame's projection times its view, made once: labels ask for
    // thousands of window points a frame.
    QMatrix4x4 m_viewProjection;
    struct SceneTexture
    {
        std::weak_ptr<const SceneTextureData> data;
        GLuint id = 0;
    };
    std::unordered_map<const SceneTextureData *, SceneTexture> m_textures;
    // A mesh's buffers: positions, normals, then uvs; and its triangles.
    struct MeshBuffers
    {
        std::weak_ptr<const SceneGeometry::Mesh> mesh;
        GLuint vertices = 0;
        GLuint indices = 0;
        std::size_t normalsOffset = 0;
        std::size_t uvsOffset = 0;
    };
    std::unordered_map<const SceneGeometry::Mesh *, MeshBuffers> m_meshes;
    // The markers' pictures share a few large textures (pages), packed in
    // shelves with a clear pixel between them, so a frame's markers go in a
    // draw per page rather than one each (SceneRendererMarkers.cpp).
    struct AtlasPage
    {
        GLuint id = 0;
        int size = 0;
        int shelfTop = 0;
        int shelfHeight = 0;
        int shelfRight = 0;
    };
    struct AtlasEntry
    {
        int page = 0;
        QRect place;
        qint64 lastUsedFrame = 0;
    };
    std::vector<AtlasPage> m_atlasPages;
    std::unordered_map<qint64, AtlasEntry> m_atlas;
    qint64 m_atlasDeadArea = 0;
    qint64 m_atlasLiveArea = 0;
    qint64 m_frameNumber = 0;
    // Markers waiting for their draw, all on one page.
    int m_markerPage = -1;
    std::vector<QVector3D> m_markerCorners;
    std::vector<QVector2D> m_markerUvs;
    std::vector<unsigned> m_markerTriangles;
};
