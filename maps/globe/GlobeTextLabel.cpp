/*
 * Draws a text enlarged by the scale into a bitmap, then picks one bitmap pixel for each label
 * pixel to bring it back to its unscaled size. An empty text or a size that is not positive gives
 * a null picture.
 */
#include "maps/globe/GlobeTextLabel.h"

#include "platform/DebugLog.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

QImage GlobeTextLabel::textToPixMap(double size, double scale, const QString &text, const QColor &colour, bool bold)
{
    if (text.isEmpty()) {
        debugLog(QStringLiteral("textToPixMap:error:null string"));
        return {};
    }
    // Zero, negative and NaN scales become 1, so the divisions by scale below hold.
    scale = scale > 0.0 ? scale : 1.0;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setBold(bold);
    // Written as a negation so that a NaN size is refused too.
    if (!(size * scale > 0.0)) {
        debugLog(QStringLiteral("textToPixMap:%1, error getting font:%2, size:%3")
                     .arg(text, font.family())
                     .arg(size * scale));
        return {};
    }
    font.setPointSizeF(size * scale);
    const QFontMetricsF metrics(font);
    const int bitmapWidth = std::max(1, int(std::ceil(metrics.horizontalAdvance(text))));
    const int bitmapHeight = std::max(1, int(std::ceil(metrics.height())));
    QImage bitmap(bitmapWidth, bitmapHeight, QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    {
        // The block ends the painter before the bitmap's pixels are read.
        QPainter painter(&bitmap);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(0.0, metrics.ascent()), text);
    }
    // A bitmap 101 wide at scale 2 gives a label 50 wide, whose last pixel, 49, reads column 98.
    const int width = std::max(1, int(bitmapWidth / scale));
    const int height = std::max(1, int(bitmapHeight / scale));
    QImage label(width, height, QImage::Format_ARGB32);
    label.fill(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = int(x * scale);
            const int sy = int(y * scale);
            if (sx < bitmapWidth && sy < bitmapHeight)
                label.setPixel(x, y, bitmap.pixel(sx, sy));
        }
    }
    return label;
}
