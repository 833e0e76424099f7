/*
 * Maps a resolution index to a picture name, pixel size and fonts, then finds or loads that
 * picture. A choice wider than 2048 falls back to the 2048 picture, and the loaded image is
 * brought to the exact size of the choice, so a projection set from the choice fits it.
 */
#include "maps/MapImageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The largest picture that ships; the larger resolutions are scaled from it.
const QString largestShipped = QStringLiteral("map_2048");

QImage readImage(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".jpg"));
    if (!QFileInfo::exists(path))
        return QImage();
    QImageReader reader(path);
    return reader.read();
}

} // namespace

MapImageTable::Choice MapImageTable::choiceForIndex(int index)
{
    switch (index) {
    case 0: return {QStringLiteral("map_1024"), 1024.0, 512.0, 7.0, 9.0};
    case 1: return {QStringLiteral("map_2048"), 2048.0, 1024.0, 7.0, 11.0};
    case 2: return {QStringLiteral("map_4096"), 4096.0, 2048.0, 7.5, 13.0};
    case 3: return {QStringLiteral("map_8192"), 8192.0, 4096.0, 13.0, 15.0};
    default: return {QStringLiteral("map_1024"), 1024.0, 512.0, 10.0, 9.0};
    }
}

QString MapImageTable::imagePath(const QString &folder, const Choice &choice)
{
    for (const QString &name : {choice.name, largestShipped}) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".jpg"));
        if (QFileInfo::exists(path))
            return path;
        // At 2048 or below there is no substitute: a missing 1024 picture gives an empty path.
        if (choice.width <= 2048.0)
            break;
    }
    return QString();
}

QImage MapImageTable::loadImage(const QString &folder, const Choice &choice)
{
    QImage image = readImage(folder, choice.name);
    // Null covers both a missing file and one that cannot be decoded.
    if (image.isNull() && choice.width > 2048.0)
        image = readImage(folder, largestShipped);
    if (image.isNull())
        return image;
    const QSize size(int(choice.width), int(choice.height));
    // A 4096 picture made from the 2048 one is doubled each way here.
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}
