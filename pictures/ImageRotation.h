#pragma once

#include <QImage>

// Quarter turns and resizing of pictures, as the picture window and the
// pictures read with an EXIF orientation need them. Sizes are in points (a
// picture's pixels divided by its device pixel ratio).
class ImageRotation
{
public:
    // The picture turned by the angle in degrees, counter-clockwise for a
    // positive angle; the picture itself for whole turns and for pictures
    // wider or taller than maxSide.
    static QImage imageRotated(const QImage &image, float degrees);
    // Tags 3, 6 and 8 turn by 180, 90 and 270 degrees; others leave it.
    static QImage imageRotatedByExifTag(const QImage &image, int tag);
    // A new picture of exactly these pixels (whole parts); none for a null
    // picture or an empty size.
    static QImage resizedImage(const QImage &image, const QSizeF &pixels);

    static constexpr double maxSide = 8192;
};
