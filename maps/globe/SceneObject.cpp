/*
 * Wraps each kind of scene data in the content variant of an object owned by a shared pointer from
 * the start. Factories that refuse their input return null, which addObject turns into
 * sceneFailure. Only a display group comes back non-const, so it can be filled before it is passed
 * on as a SceneObjectPtr.
 */
#include "maps/globe/SceneObject.h"

std::shared_ptr<SceneObject> SceneObject::newDisplayGroup()
{
    // The constructor is private, out of reach of make_shared, hence the plain new.
    return std::shared_ptr<SceneObject>(new SceneObject(DisplayGroup{}));
}

SceneObjectPtr SceneObject::newEllipsoid(const SceneEllipsoidData &data)
{
    return SceneObjectPtr(new SceneObject(data));
}

SceneObjectPtr SceneObject::newEllipse(const SceneEllipseData &data)
{
    return SceneObjectPtr(new SceneObject(data));
}

SceneObjectPtr SceneObject::newPolyline(std::vector<ScenePolylineVertex> vertices, SceneAttributeSetPtr attributes)
{
    if (vertices.size() < 2)
        return nullptr;
    return SceneObjectPtr(new SceneObject(Polyline{std::move(vertices), std::move(attributes)}));
}

SceneObjectPtr SceneObject::newPixmapMarker(const ScenePixmapMarkerData &data)
{
    if (data.pixmap.isNull())
        return nullptr;
    return SceneObjectPtr(new SceneObject(data));
}

SceneObjectPtr SceneObject::newTextureShader(SceneTexturePtr texture)
{
    // Widening to qsizetype first keeps the product from overflowing int. A picture of 4 by 2
    // pixels needs 24 bytes; a longer buffer passes.
    if (!texture || texture->width <= 0 || texture->height <= 0
        || texture->rgb24.size() < qsizetype(texture->width) * texture->height * 3)
        return nullptr;
    return SceneObjectPtr(new SceneObject(TextureShader{std::move(texture)}));
}

SceneObjectPtr SceneObject::newIllumination(SceneIllumination illumination)
{
    return SceneObjectPtr(new SceneObject(illumination));
}

SceneObjectPtr SceneObject::newTranslate(const QVector3D &by)
{
    return SceneObjectPtr(new SceneObject(Translate{by}));
}

SceneObjectPtr SceneObject::newScale(const QVector3D &by)
{
    return SceneObjectPtr(new SceneObject(Scale{by}));
}

SceneObjectPtr SceneObject::newMatrix(const QMatrix4x4 &matrix)
{
    return SceneObjectPtr(new SceneObject(Matrix{matrix}));
}

SceneStatus SceneObject::addObject(SceneObjectPtr object)
{
    auto *group = std::get_if<DisplayGroup>(&m_content);
    // A group holding itself would keep its own reference count above zero and never be freed.
    if (!group || !object || object.get() == this)
        return sceneFailure;
    group->members.push_back(std::move(object));
    return sceneSuccess;
}
