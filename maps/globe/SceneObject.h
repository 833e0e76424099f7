#pragma once

#include "maps/globe/SceneTypes.h"

#include <QMatrix4x4>
#include <memory>
#include <variant>
#include <vector>

class SceneObject;
using SceneObjectPtr = std::shared_ptr<const SceneObject>;

// An object of the scene kept between frames: a shape, a transform, a shader
// or a display group of them. Objects are shared: a group holds its members,
// so whoever made one may let go of it once a group holds it. Made on any
// thread; drawn on the GUI thread. Once built, an object does not change.
class SceneObject
{
public:
    struct DisplayGroup { std::vector<SceneObjectPtr> members; };
    struct Polyline { std::vector<ScenePolylineVertex> vertices; SceneAttributeSetPtr attributes; };
    struct TextureShader { SceneTexturePtr texture; };
    struct Translate { QVector3D by; };
    struct Scale { QVector3D by; };
    struct Matrix { QMatrix4x4 matrix; };
    using Content = std::variant<DisplayGroup, SceneEllipsoidData, SceneEllipseData, Polyline, ScenePixmapMarkerData,
                                 TextureShader, SceneIllumination, Translate, Scale, Matrix>;

    static std::shared_ptr<SceneObject> newDisplayGroup();
    static SceneObjectPtr newEllipsoid(const SceneEllipsoidData &data);
    static SceneObjectPtr newEllipse(const SceneEllipseData &data);
    // Each vertex carries its own colour; the set of the line is used where
    // a vertex has none.
    static SceneObjectPtr newPolyline(std::vector<ScenePolylineVertex> vertices,
                                      SceneAttributeSetPtr attributes = nullptr);
    // None without a picture.
    static SceneObjectPtr newPixmapMarker(const ScenePixmapMarkerData &data);
    // None without a texture of at least one pixel and its whole RGB24 buffer.
    static SceneObjectPtr newTextureShader(SceneTexturePtr texture);
    static SceneObjectPtr newIllumination(SceneIllumination illumination);
    static SceneObjectPtr newTranslate(const QVector3D &by);
    static SceneObjectPtr newScale(const QVector3D &by);
    static SceneObjectPtr newMatrix(const QMatrix4x4 &matrix);

    // Groups only, before the group is shared for drawing.
    SceneStatus addObject(SceneObjectPtr object);

    const Content &content() const { return m_content; }

private:
    explicit SceneObject(Content content) : m_content(std::move(content)) {}

    Content m_content;
};
