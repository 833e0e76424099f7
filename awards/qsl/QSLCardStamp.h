#pragma once

#include "awards/qsl/QSLCardDesign.h"

#include <QRectF>

class QPainter;

// Where stampImage put the card's parts, in the card's own units with the
// origin at the lower-left corner and y growing upward.
struct QSLStampLayout
{
    QRectF callRect;
    double callFontSize = 0;
    bool callDrawn = false;
    bool gridDrawn = false;
    QRectF boxRect;
    double boxFontSize = 0;
    double addressFontSize = 0;
};

// Draws the card's texts and lines over its picture. The layout is made in
// units of W/396 across and H/252 up, so a preview, a 300-dpi card and the
// e-mail picture are the same card at different sizes.
class QSLCardStamp
{
public:
    QSLCardStamp(const QSLCardDesign &design, QSLFontService fonts);

    // Draws into the painter inside the rectangle (painter coordinates, y down).
    QSLStampLayout stampImage(QPainter &painter, const QRectF &rect) const;

    static constexpr double designWidth = 396;
    static constexpr double designHeight = 252;
    static constexpr const char *sampleTimeOn = "2014-04-18 12:00:00";

private:
    QFont boldHeavy(double size) const;
    QFont boldLight(double size) const;
    QFont condensedLight(double size) const;
    double callFontSize(QPainter &painter, double s, double maxWidth) const;
    double boxFontSize(QPainter &painter, double s) const;
    double addressFontSize(QPainter &painter, double s, double maxWidth) const;

    QSLCardDesign m_design;
    QSLFontService m_fonts;
};
