#pragma once

#include "awards/qsl/QSLCardDesign.h"

#include <QImage>
#include <QSize>

// The card as pictures: the background it is drawn on, the on-screen
// preview and the card at any pixel size for printing and e-mail.
class QSLCardRenderer
{
public:
    QSLCardRenderer(const QSLCardDesign &design, QSLFontService fonts, double transparency);

    // The blank picture, or the custom one, or the shipped card when the
    // custom one cannot be read (customFailed says so).
    static QImage backgroundPicture(bool includeImage, const QString &customPath, bool *customFailed = nullptr);
    static QImage blankPicture();
    static QImage defaultPicture();

    // The preview: the picture drawn straight over nothing at its opacity,
    // then the texts; deviceIndependent size in points on a display of that
    // pixel ratio.
    QImage previewImage(const QImage &background, const QSize &points, double devicePixelRatio) const;
    // The card at this many pixels: white under the translucent picture.
    QImage scaledQSLImage(const QImage &background, const QSize &pixels) const;

    // Pictures larger than this on a side are not read.
    static constexpr int maxPictureSide = 16384;

private:
    QImage canvas(const QSize &pixels, double devicePixelRatio) const;
    void stamp(QImage &image) const;

    QSLCardDesign m_design;
    QSLFontService m_fonts;
    double m_opacity;
};
