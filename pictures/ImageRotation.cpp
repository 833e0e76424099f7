/*
 * Turns and resizes pictures by painting them onto a new transparent canvas, leaving the source
 * untouched. The EXIF entry point only maps a tag to an angle and hands over to the general
 * rotation, which sizes its canvas from the angle and turns the painter about the canvas centre.
 * Pixel sizes decide the canvas, while painting is done in points.
 */
#include "pictures/ImageRotation.h"

#include "platform/DebugLog.h"

#include <QPainter>
#include <cmath>

QImage ImageRotation::imageRotated(const QImage &image, float degrees)
{
    if (std::fmod(degrees, 90.0f) != 0.0f)
        debugLog(QStringLiteral("NSImage(Rotated): This code has only been tested for multiples of 90 degrees. "
                                "(TODO: test and remove this line)"));
    // fmod keeps the sign and drops whole turns: 450 becomes 90 and -270 stays -270, hence the
    // tests for both signs below. Comparing the remainder with its whole part keeps 90.5 from
    // passing as a quarter turn.
    const int r = int(std::fmod(degrees, 360.0f));
    const float remainder = std::fmod(degrees, 360.0f);
    if (remainder == 0.0f || image.isNull())
        return image;
    const QSizeF size = image.deviceIndependentSize();
    if (size.width() > maxSide || size.height() > maxSide) {
        debugLog(QStringLiteral("imageRotated: Too Large:width: %1, height: %2, ")
                     .arg(size.width(), 0, 'f', 6)
                     .arg(size.height(), 0, 'f', 6));
        return image;
    }
    const bool quarter = remainder == float(r) && (r == 90 || r == 270 || r == -90 || r == -270);
    const bool half = remainder == float(r) && (r == 180 || r == -180);
    const int w = image.width();
    const int h = image.height();
    QSize pixels;
    // A quarter turn swaps the sides, so 300x200 needs a 200x300 canvas.
    if (quarter)
        pixels = QSize(h, w);
    else if (half)
        pixels = QSize(w, h);
    else {
        // An odd angle gets room for its corners; the caller was warned.
        const int side = std::max(w, h) + int(std::lround(20 * image.devicePixelRatio()));
        pixels = QSize(side, side);
    }
    QImage turned(pixels, QImage::Format_ARGB32_Premultiplied);
    // The ratio must be set before the painter is opened, so that its coordinates are points like
    // those of the source.
    turned.setDevicePixelRatio(image.devicePixelRatio());
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF points = turned.deviceIndependentSize();
    painter.translate(points.width() / 2, points.height() / 2);
    // Counter-clockwise with y growing downward is a negative Qt angle.
    painter.rotate(-double(remainder));
    // The origin now lies at the canvas centre, so drawing from minus half the size makes the
    // picture turn about its own middle.
    painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), image);
    painter.end();
    return turned;
}

QImage ImageRotation::imageRotatedByExifTag(const QImage &image, int tag)
{
    switch (tag) {
    case 3:
        return imageRotated(image, 180);
    case 6:
        return imageRotated(image, 90);
    case 8:
        return imageRotated(image, 270);
    default:
        return image;
    }
}

QImage ImageRotation::resizedImage(const QImage &image, const QSizeF &pixels)
{
    // Fractions are dropped, so 99.9 gives 99 and anything below 1 counts as empty.
    const QSize whole(int(pixels.width()), int(pixels.height()));
    if (image.isNull() || whole.isEmpty())
        return QImage();
    QImage resized(whole, QImage::Format_ARGB32);
    resized.fill(Qt::transparent);
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole picture is stretched to the target, so its proportions are kept only if the
    // caller's size has them.
    painter.drawImage(QRect(QPoint(), whole), image);
    painter.end();
    return resized;
}
