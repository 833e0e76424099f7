/*
 * Builds a map picture shifted sideways with wrap-round, from one or two draws of the same source.
 * build checks the picture, gets the x positions from drawPositions, checks the size and then
 * paints. A failure gives an empty result, with a message only if the caller passed an error
 * pointer.
 */
#include "maps/MapComposite.h"

#include <QPainter>

QList<double> MapComposite::drawPositions(double offsetPixels, double destinationWidth, QString *error)
{
    if (offsetPixels < 0.0) {
        if (error)
            *error = QStringLiteral("compositeMap:error: offsetPixels < 0 : %1").arg(offsetPixels);
        return {};
    }
    if (offsetPixels > destinationWidth) {
        if (error)
            *error = QStringLiteral("compositeMap:error: offsetPixels > destination width (%1) : %2")
                         .arg(destinationWidth)
                         .arg(offsetPixels);
        return {};
    }
    // Offset 200 in a width of 800 gives 200 and -600: the second copy ends at 200, where the
    // first begins.
    QList<double> positions{offsetPixels};
    if (offsetPixels != 0.0)
        positions.append(offsetPixels - destinationWidth);
    return positions;
}

QImage MapComposite::build(const QImage &map, double offsetPixels, QSizeF destination, QString *error)
{
    if (map.isNull()) {
        if (error)
            *error = QStringLiteral("compositeMap:error: null mapImage");
        return QImage();
    }
    const QList<double> positions = drawPositions(offsetPixels, destination.width(), error);
    if (positions.isEmpty())
        return QImage();
    // toSize rounds, so a side under half a pixel counts as empty.
    const QSize size = destination.toSize();
    if (size.isEmpty()) {
        if (error)
            *error = QStringLiteral("compositeMap:error creating NSImage");
        return QImage();
    }
    QImage composite(size, QImage::Format_RGB32);
    composite.fill(Qt::black);
    QPainter painter(&composite);
    // Source replaces the black fill instead of blending with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (double x : positions)
        painter.drawImage(QRectF(x, 0.0, destination.width(), destination.height()), map, QRectF(map.rect()));
    painter.end();
    return composite;
}
