/*
 * Makes the card as an image in two layers: the background picture at the chosen opacity, then the
 * texts and box drawn by QSLCardStamp at full strength. The preview and the card for output share
 * the canvas and stamp steps and differ in what lies under the picture and how pixels are counted.
 */
#include "awards/qsl/QSLCardRenderer.h"

#include "awards/qsl/QSLCardStamp.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace {

// Drawing at 72 dots per inch makes one point one pixel, the unit the layout
// is measured in.
constexpr int qslDotsPerMeterAt72 = 2835;

} // namespace

// A transparency of 0.3 gives an opacity of 0.7; values outside 0 to 1 are clamped first.
QSLCardRenderer::QSLCardRenderer(const QSLCardDesign &design, QSLFontService fonts, double transparency)
    : m_design(design), m_fonts(std::move(fonts)), m_opacity(1.0 - std::clamp(transparency, 0.0, 1.0))
{
}

QImage QSLCardRenderer::blankPicture() { return QImage(QStringLiteral(":/qsl/blank.png")); }
QImage QSLCardRenderer::defaultPicture() { return QImage(QStringLiteral(":/qsl/qsl_default.jpg")); }

QImage QSLCardRenderer::backgroundPicture(bool includeImage, const QString &customPath, bool *customFailed)
{
    if (customFailed)
        *customFailed = false;
    if (!includeImage)
        return blankPicture();
    if (customPath.isEmpty())
        return defaultPicture();
    QImageReader reader(customPath);
    // Turns the picture as its stored orientation says, as cameras record it.
    reader.setAutoTransform(true);
    // The size is asked for before decoding, so an oversized picture is never loaded. A format
    // that can't tell its size counts as unreadable.
    const QSize size = reader.size();
    QImage picture;
    if (size.isValid() && size.width() <= maxPictureSide && size.height() <= maxPictureSide)
        picture = reader.read();
    if (picture.isNull()) {
        if (customFailed)
            *customFailed = true;
        return defaultPicture();
    }
    return picture;
}

QImage QSLCardRenderer::canvas(const QSize &pixels, double devicePixelRatio) const
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qslDotsPerMeterAt72);
    image.setDotsPerMeterY(qslDotsPerMeterAt72);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

void QSLCardRenderer::stamp(QImage &image) const
{
    QPainter painter(&image);
    QSLCardStamp(m_design, m_fonts).stampImage(painter, QRectF(QPointF(), image.deviceIndependentSize()));
}

QImage QSLCardRenderer::previewImage(const QImage &background, const QSize &points, double devicePixelRatio) const
{
    // At a ratio of 2, 396 by 252 points become 792 by 504 pixels, while painting still counts in
    // points.
    QImage image = canvas(points * devicePixelRatio, devicePixelRatio);
    {
        // The block ends this painter before stamp opens its own; an image takes only one at a
        // time.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_opacity);
        painter.drawImage(QRectF(QPointF(), image.deviceIndependentSize()), background);
    }
    stamp(image);
    return image;
}

QImage QSLCardRenderer::scaledQSLImage(const QImage &background, const QSize &pixels) const
{
    // The picture is stretched to fill the card, whatever its proportions.
    QImage picture = background.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage image = canvas(pixels, 1.0);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setOpacity(m_opacity);
        painter.drawImage(QPoint(), picture);
    }
    stamp(image);
    return image;
}
