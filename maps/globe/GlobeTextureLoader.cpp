/*
 * Reads a picture file, checks its depth, scales it and packs it into an RGB24 buffer for the
 * texture, and builds the display group that shows a texture on the unit sphere. A refused picture
 * gives no texture, which the model builder accepts by leaving out the shader. The two steps share
 * no state: the caller carries the texture from one to the other.
 */
#include "maps/globe/GlobeTextureLoader.h"

#include "platform/DebugLog.h"

#include <QElapsedTimer>
#include <QImageReader>

namespace {

// The bitmap's own description, for the refusal's second line.
QString describe(const QImage &image)
{
    return QStringLiteral("QImage size:%1x%2 depth:%3 format:%4")
        .arg(image.width())
        .arg(image.height())
        .arg(image.depth())
        .arg(int(image.format()));
}

} // namespace

SceneTexturePtr GlobeTextureLoader::createTextureFromFile(const Request &request)
{
    QElapsedTimer timer;
    timer.start();
    QImageReader reader(request.path);
    QImage image = reader.read();
    if (image.isNull()) {
        debugLog(QStringLiteral("createTextureFromFile:No NSBitmapImageRep, fileName:[%1]").arg(request.fileName));
        return nullptr;
    }
    // Only pictures of 24 or 32 bits a pixel are taken (grey, indexed and
    // 16-bit pictures are other depths).
    const int bitsPerPixel = image.depth();
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        debugLog(QStringLiteral("createTextureFromFile:Bad NSBitmapImageRep, fileName:[%1]").arg(request.fileName));
        debugLog(describe(image));
        return nullptr;
    }
    // A width or height of zero or less keeps the picture's own size. Proportions are not kept:
    // with the default request 3000x2000 becomes 1024x512.
    if (request.width > 0 && request.height > 0 && image.size() != QSize(request.width, request.height))
        image = image.scaled(request.width, request.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // From here a pixel is three bytes, so a 32-bit picture loses its fourth.
    image = image.convertToFormat(QImage::Format_RGB888);
    auto texture = std::make_shared<SceneTextureData>();
    texture->width = image.width();
    texture->height = image.height();
    texture->mipmap = request.wantMipMaps;
    const qsizetype rowBytes = qsizetype(image.width()) * 3;
    texture->rgb24.resize(rowBytes * image.height());
    if (texture->rgb24.size() != rowBytes * image.height()) {
        debugLog(QStringLiteral("createTextureFromFile:No RGB buffer, fileName:[%1]").arg(request.fileName));
        return nullptr;
    }
    // QImage pads its scan lines to a multiple of four bytes, so the rows are copied one by one
    // without the padding: 1023 pixels take 3069 bytes of a 3072-byte line.
    for (int row = 0; row < image.height(); ++row)
        std::copy_n(image.constScanLine(row), rowBytes, texture->rgb24.data() + row * rowBytes);
    // The first depth is the one found before the conversion, so a 32-bit picture logs 32->24.
    debugLog(QStringLiteral("createTextureFromFile:Shader w:%1 h:%2 bpp:%3->%4 mipMap:%5 Created for fileName:[%6] %7 ms.")
                 .arg(texture->width)
                 .arg(texture->height)
                 .arg(bitsPerPixel)
                 .arg(24)
                 .arg(request.wantMipMaps ? 1 : 0)
                 .arg(request.fileName)
                 .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1));
    return texture;
}

SceneEllipsoidData GlobeTextureLoader::unitSphere()
{
    // Three perpendicular vectors of length 1 make the ellipsoid a sphere of radius 1 with its
    // pole along y.
    SceneEllipsoidData sphere;
    sphere.origin = QVector3D(0.0f, 0.0f, 0.0f);
    sphere.orientation = QVector3D(0.0f, 1.0f, 0.0f);
    sphere.majorRadius = QVector3D(0.0f, 0.0f, 1.0f);
    sphere.minorRadius = QVector3D(1.0f, 0.0f, 0.0f);
    return sphere;
}

SceneObjectPtr GlobeTextureLoader::newEarthModel(const SceneTexturePtr &texture)
{
    std::shared_ptr<SceneObject> group = SceneObject::newDisplayGroup();
    // Without a texture, or when no shader comes of it, the group still gets the translation and
    // the sphere.
    if (texture) {
        if (SceneObjectPtr shader = SceneObject::newTextureShader(texture))
            group->addObject(shader);
        else
            debugLog(QStringLiteral("createTextureFromFile:No TQ3TextureObject"));
    }
    group->addObject(SceneObject::newTranslate(QVector3D(0.0f, 0.0f, 0.0f)));
    group->addObject(SceneObject::newEllipsoid(unitSphere()));
    return group;
}
