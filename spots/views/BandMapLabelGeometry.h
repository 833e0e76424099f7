#pragma once

#include "spots/views/BandMapColumn.h"
#include "spots/views/BandMapLabelStyle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QString>

struct BandMapLabel;

// Where the band map's labels and scales stand beside a column, measured with
// the fonts they are drawn in: no width or height here is a fixed number of
// pixels. Labels start beside their column's slider and end before the next
// column's scale; a scale mark that a drawn label would cover gives way to the
// label; two labels of one band need the clearance between them not to touch.
class BandMapLabelGeometry
{
public:
    BandMapLabelGeometry(const QFont &labelFont, const QFont &scaleFont);

    struct ScaleMark
    {
        double megahertz;
        QString text;
    };
    // The texts of a column's scale, or of its channels on 60 m, in drawing
    // order.
    static QList<ScaleMark> scaleMarks(int band, const BandMapColumn &column);

    // The strip the scale's texts cover beside a column, over its whole height,
    // in the band map's coordinates.
    QRectF scaleStrip(int band, const BandMapColumn &column) const;
    // The rectangle one scale text covers.
    QRectF scaleMarkBounds(const BandMapColumn &column, const ScaleMark &mark) const;
    // The scale texts that no drawn label of the column covers.
    QList<ScaleMark> uncoveredScaleMarks(int band, const BandMapColumn &column,
                                         const QList<QRectF> &labelBounds) const;
    // The width a label may take: from its start, 24 right of its slider's
    // left edge, to just before the next column's scale.
    static double labelRoom(double columnWidth);
    // The least height between two labels of one band: the label style's line
    // height less 5, or the labels' own height where that is more.
    double clearance() const;

    // One label as drawn: its call cut to the room, where its mark stands and
    // the rectangle the call, the mark and their shadows cover.
    struct PlacedLabel
    {
        QString text;
        double width = 0.0; // call text, 10 more when a worked mark follows
        BandMapLabelStyle::Mark mark = BandMapLabelStyle::Mark::none;
        QPointF markAt;
        QRectF bounds;
    };
    PlacedLabel place(const BandMapLabel &label, double room) const;

private:
    double markExtent(BandMapLabelStyle::Mark mark) const;

    QFontMetricsF m_label;
    QFontMetricsF m_scale;
    double m_inkAscent = 0.0;
    double m_inkDescent = 0.0;
};
