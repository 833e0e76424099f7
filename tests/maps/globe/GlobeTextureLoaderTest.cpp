#include "maps/globe/GlobeTextureLoader.h"
#include "tests/support/LogCapture.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString textureLoaderWrite(const QTemporaryDir &dir, const QString &name, const QImage &image)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

GlobeTextureLoader::Request textureLoaderRequest(const QString &path, int width = 8, int height = 4)
{
    GlobeTextureLoader::Request request;
    request.path = path;
    request.fileName = QStringLiteral("/") + path.section(QLatin1Char('/'), -1);
    request.width = width;
    request.height = height;
    return request;
}

} // namespace

// 24 and 32 bits a pixel are taken, scaled to the texture's size, rows top
// down as RGB24; the mipmap wish is kept.
TEST(GlobeTextureLoader, readsRgbPicturesScaledToTheTexture)
{
    QTemporaryDir dir;
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 10));
    for (int x = 0; x < 4; ++x)
        picture.setPixelColor(x, 1, QColor(10, 10, 200));
    LogCapture log;
    GlobeTextureLoader::Request request = textureLoaderRequest(textureLoaderWrite(dir, "map_1024.png", picture));
    request.wantMipMaps = true;
    const SceneTexturePtr texture = GlobeTextureLoader::createTextureFromFile(request);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 8);
    EXPECT_EQ(texture->height, 4);
    EXPECT_TRUE(texture->mipmap);
    ASSERT_EQ(texture->rgb24.size(), 8 * 3 * 4);
    EXPECT_GT(quint8(texture->rgb24[0]), 150); // the top row is red
    EXPECT_GT(quint8(texture->rgb24[3 * 8 * 3 + 2]), 150); // the bottom row is blue
    EXPECT_TRUE(log.contains("createTextureFromFile:Shader w:8 h:4 bpp:32->24 mipMap:1 Created for fileName:[/map_1024.png]"));
}

// A 16-bit picture and a missing file are refused with their lines; the
// earth model is then the sphere without a picture.
TEST(GlobeTextureLoader, refusesOtherDepthsAndMissingFiles)
{
    QTemporaryDir dir;
    QImage grey(4, 2, QImage::Format_Grayscale16);
    grey.fill(Qt::gray);
    LogCapture log;
    EXPECT_FALSE(GlobeTextureLoader::createTextureFromFile(
        textureLoaderRequest(textureLoaderWrite(dir, "map_2048.png", grey))));
    EXPECT_TRUE(log.contains("createTextureFromFile:Bad NSBitmapImageRep, fileName:[/map_2048.png]"));
    EXPECT_FALSE(GlobeTextureLoader::createTextureFromFile(textureLoaderRequest(dir.filePath("map_4096.jpg"))));
    EXPECT_TRUE(log.contains("createTextureFromFile:No NSBitmapImageRep, fileName:[/map_4096.jpg]"));
    QFile corrupt(dir.filePath("map_8192.jpg"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("\xff\xd8 not a picture");
    corrupt.close();
    EXPECT_FALSE(GlobeTextureLoader::createTextureFromFile(textureLoaderRequest(corrupt.fileName())));

    const SceneObjectPtr bare = GlobeTextureLoader::newEarthModel(nullptr);
    const auto &members = std::get<SceneObject::DisplayGroup>(bare->content()).members;
    ASSERT_EQ(members.size(), 2u); // the translation and the sphere
    EXPECT_TRUE(std::holds_alternative<SceneEllipsoidData>(members.back()->content()));
}
