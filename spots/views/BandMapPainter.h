#pragma once

#include "spots/views/BandMapHost.h"
#include "spots/views/BandMapLabelGeometry.h"
#include "spots/views/BandMapLabelLayout.h"
#include "spots/views/BandMapLabelStyle.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

// The band map's text styles: 12-point labels and marks, 10-point arrows and
// scales.
struct BandMapTextStyles
{
    QFont labelFont;
    QFont smallFont;
    QColor age1 = Qt::magenta, age5 = Qt::red, age30 = QColor(255, 255, 0);
    QColor grey = Qt::gray, worked = QColor(153, 102, 51), confirmed = QColor(0, 160, 0), blue = Qt::blue;
    QColor cw = QColor(0, 160, 0), rtty = QColor(230, 200, 0), fm = Qt::blue;
    QColor topOfPage = Qt::black, middleOfPage = QColor::fromRgbF(0.85f, 0.85f, 0.85f), bottomOfPage = Qt::white;

    BandMapTextStyles();
    void setDark(bool dark);
    QColor ageColor(BandMapLabelStyle::Age age) const;
};

// Draws the band map in its own coordinates, which grow upward from the
// view's bottom edge; the painter's y grows downward from the top.
class BandMapPainter
{
public:
    BandMapPainter(QPainter &painter, double viewHeight, const BandMapTextStyles &styles);

    void drawBackground(const QRectF &bounds, const QColor &top, const QColor &bottom);
    // The band name, the sub-band arrows and the scale (the channels on 60 m)
    // but for the marks the column's drawn labels cover.
    void drawColumnHeader(int band, const BandMapColumn &column, const SubBandEdges &edges,
                          const QList<QRectF> &labelBounds);
    // room: the width the label may take from where its column's labels start.
    void drawLabel(const BandMapLabel &label, double room, double secondsOld);
    void drawRadioLine(const BandMapColumn &column, double columnWidth, double megahertz);
    void drawVisualScan(const VisualScanState &scan, const BandMapColumn &column, double columnWidth, double lower,
                        double upper);

private:
    void text(const QString &text, double x, double y, const QFont &font, const QColor &color);
    void shadowedText(const QString &text, double x, double y, const QColor &color);
    void arrow(const QString &arrow, const BandMapColumn &column, double height, const QColor &color);
    void drawScale(int band, const BandMapColumn &column, const QList<QRectF> &labelBounds);
    void drawSixtyMetreChannels(const BandMapColumn &column, const QList<QRectF> &labelBounds);
    QPointF toPainter(double x, double y) const { return QPointF(x, m_viewHeight - y); }

    QPainter &m_painter;
    double m_viewHeight;
    const BandMapTextStyles &m_styles;
    QFontMetricsF m_labelMetrics;
    BandMapLabelGeometry m_geometry;
};
