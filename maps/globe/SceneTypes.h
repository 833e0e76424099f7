#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QVector3D>
#include <memory>
#include <optional>

// The plain data of the globe's scene layer: what a shape, a camera, a light,
// a style or a pick is made of. The calls of the layer answer a SceneStatus.

using SceneStatus = int;
inline constexpr SceneStatus sceneSuccess = 1;
inline constexpr SceneStatus sceneFailure = 0;

// How a view answers the end of a pass: done, or asked to submit the scene
// again (kept for callers that loop on it; this layer never asks).
enum class SceneViewStatus { error, done, retraverse };

// A surface's colours: the diffuse colour (red, green, blue 0 to 1) and, when
// set, a transparency colour.
struct SceneAttributeSet
{
    QVector3D diffuseColour{1.0f, 1.0f, 1.0f};
    std::optional<QVector3D> transparencyColour;
};
using SceneAttributeSetPtr = std::shared_ptr<const SceneAttributeSet>;

// The points origin + cos(2πu)·majorRadius + sin(2πu)·minorRadius, u from
// uMin to uMax.
struct SceneEllipseData
{
    QVector3D origin;
    QVector3D majorRadius{1.0f, 0.0f, 0.0f};
    QVector3D minorRadius{0.0f, 1.0f, 0.0f};
    float uMin = 0.0f;
    float uMax = 1.0f;
    SceneAttributeSetPtr attributes;
};

// origin − cos(πv)·orientation + sin(πv)·(cos(2πu)·majorRadius + sin(2πu)·minorRadius):
// u runs around the pole axis (orientation), v from pole to pole; a texture
// is laid on with its left edge at u 0 and its top row at v 1.
struct SceneEllipsoidData
{
    QVector3D origin;
    QVector3D orientation{0.0f, 1.0f, 0.0f};
    QVector3D majorRadius{0.0f, 0.0f, 1.0f};
    QVector3D minorRadius{1.0f, 0.0f, 0.0f};
    float uMin = 0.0f;
    float uMax = 1.0f;
    float vMin = 0.0f;
    float vMax = 1.0f;
    SceneAttributeSetPtr attributes;
};

struct ScenePolylineVertex
{
    QVector3D point;
    SceneAttributeSetPtr attributes;
};

// A picture drawn unscaled with its top left corner at the window point of
// position, moved by the offsets (pixels, right and down).
struct ScenePixmapMarkerData
{
    QVector3D position;
    int xOffset = 0;
    int yOffset = 0;
    QImage pixmap;
    SceneAttributeSetPtr attributes;
};

// A camera with a field of view (radians, across the pane's shorter side) and
// an aspect ratio (width over height).
struct SceneCameraData
{
    QVector3D location{0.0f, 0.0f, 5.0f};
    QVector3D pointOfInterest;
    QVector3D upVector{0.0f, 1.0f, 0.0f};
    float hither = 0.1f;
    float yon = 10.0f;
    QPointF viewPortOrigin{-1.0, 1.0};
    float viewPortWidth = 2.0f;
    float viewPortHeight = 2.0f;
    float fieldOfView = 0.8726646f;
    float aspectRatio = 1.0f;
};

enum class SceneLightType { ambient, directional, point, spot };

struct SceneLightData
{
    SceneLightType type = SceneLightType::ambient;
    bool on = true;
    float brightness = 1.0f;
    QVector3D colour{1.0f, 1.0f, 1.0f};
    QVector3D location;                      // point and spot lights
    QVector3D direction{0.0f, 0.0f, -1.0f};  // directional and spot lights
    bool castsShadows = false;
    float outerAngle = 0.7853982f;           // spot lights: the cone's half angle
};

// An RGB24 picture: rows of width × 3 bytes from the top row down. With
// mipmap set it is a mipmap texture of this one level (no smaller levels
// are made); otherwise a pixmap texture.
struct SceneTextureData
{
    int width = 0;
    int height = 0;
    QByteArray rgb24;
    bool mipmap = false;
};
using SceneTexturePtr = std::shared_ptr<const SceneTextureData>;

enum class SceneFillStyle { filled = 0, edges = 1, points = 2 };
enum class SceneBackfacing { both = 0, remove = 1, flip = 2 };
enum class SceneInterpolation { none = 0, vertex = 1, pixel = 2 };
enum class SceneOrientation { counterClockwise = 0, clockwise = 1 };
enum class SceneIllumination { phong, none };

struct SceneAntiAlias
{
    bool on = true;
    int mode = 1; // 1 edges, 2 filled shapes as well
    float quality = 0.75f;
};

enum class SceneSubdivisionMethod { constant = 0, worldSpace = 1, screenSpace = 2 };

// Constant: c1 × c2 facets (v divisions, u divisions) or c1 segments of a
// line. World space: no facet or segment longer than c1.
struct SceneSubdivision
{
    SceneSubdivisionMethod method = SceneSubdivisionMethod::constant;
    float c1 = 16.0f;
    float c2 = 32.0f;
};

inline constexpr unsigned scenePickDetailUV = 0x200;

// A pick at a window point (pixels of the pane, origin top left).
struct ScenePickData
{
    bool sortNearToFar = true;
    unsigned detailMask = scenePickDetailUV;
    int numHitsToReturn = 1;
    QPointF point;
    float vertexTolerance = 2.0f;
    float edgeTolerance = 0.0f;
};

struct ScenePickHit
{
    double distance = 0.0;
    double u = 0.0;
    double v = 0.0;
    QVector3D point;
};
