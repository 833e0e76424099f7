/*
 * Measures the band map's scale texts and call labels and works out the rectangles they cover.
 * place reserves room for a label's mark, has the call cut to what remains and returns the bounds
 * of call, mark and shadow. uncoveredScaleMarks takes such bounds and keeps the scale marks that
 * none of them overlaps. Heights grow upward, so a rectangle's y is its lower edge and text
 * reaches below its baseline by subtracting the descent.
 */
#include "spots/views/BandMapLabelGeometry.h"

#include "records/DXSpotObject.h"
#include "spots/views/BandMapBands.h"
#include "spots/views/BandMapLabelLayout.h"

#include <algorithm>

namespace {

// Scale texts start on the slider, their hyphen its tick.
constexpr double scaleStart = 10.0;
// Labels start this far right of their slider's left edge.
constexpr double labelStart = 24.0;
// Free space between a label and the next column's scale.
constexpr double gap = 3.0;
// The skimmer mark stands this far left of the call.
constexpr double skimmerMarkLead = 8.0;
// Every label and mark stands on a shadow one pixel right and down.
constexpr double shadow = 1.0;
// The characters of calls and the alarm and skimmer marks: a label's height
// covers them all (the worked tick may reach a pixel or two higher).
const QString labelCharacters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/*#");

} // namespace

BandMapLabelGeometry::BandMapLabelGeometry(const QFont &labelFont, const QFont &scaleFont)
    : m_label(labelFont)
    , m_scale(scaleFont)
{
    // Font metrics count downward from the baseline, so ink above it has a negative top: a top of
    // -9 and a bottom of 2 give an ascent of 9 and, with the shadow, a descent of 3.
    const QRectF ink = m_label.tightBoundingRect(labelCharacters);
    m_inkAscent = std::max(0.0, -ink.top());
    m_inkDescent = std::max(0.0, ink.bottom()) + shadow;
}

QList<BandMapLabelGeometry::ScaleMark> BandMapLabelGeometry::scaleMarks(int band, const BandMapColumn &column)
{
    QList<ScaleMark> marks;
    // The channels are listed whatever the column's range is, so this branch comes before the
    // range test.
    if (band == BandMapBands::sixtyMetreIndex) {
        for (const double channel : BandMapBands::sixtyMetreChannels())
            marks.append({channel, QString::asprintf("-      %0.4f", channel)});
        return marks;
    }
    const double step = BandMapBands::stepForBand(QLatin1String(BandMapBands::all()[band].name));
    // A step or range that is not positive has no marks; with a step of 0 the loop below would
    // never reach its end.
    if (step <= 0.0 || column.maximum - column.minimum <= 0.0)
        return marks;
    for (int i = 1;; ++i) {
        // Multiplying instead of adding up keeps rounding errors from growing. Neither edge gets a
        // mark: 14.0 to 14.35 in steps of 0.05 gives 14.05 to 14.30, and the small tolerance stops
        // a rounded 14.35 from slipping in.
        const double f = column.minimum + i * step;
        if (f >= column.maximum - 1e-14)
            break;
        marks.append({f, QString::asprintf("-      %0.2f", f)});
    }
    return marks;
}

QRectF BandMapLabelGeometry::scaleStrip(int band, const BandMapColumn &column) const
{
    double width = 0.0;
    for (const ScaleMark &mark : scaleMarks(band, column))
        width = std::max(width, m_scale.horizontalAdvance(mark.text));
    return QRectF(column.frame.x() + scaleStart, column.frame.y(), width, column.frame.height());
}

QRectF BandMapLabelGeometry::scaleMarkBounds(const BandMapColumn &column, const ScaleMark &mark) const
{
    const double baseline = column.heightOf(mark.megahertz);
    return QRectF(column.frame.x() + scaleStart, baseline - m_scale.descent(), m_scale.horizontalAdvance(mark.text),
                  m_scale.ascent() + m_scale.descent());
}

QList<BandMapLabelGeometry::ScaleMark> BandMapLabelGeometry::uncoveredScaleMarks(
    int band, const BandMapColumn &column, const QList<QRectF> &labelBounds) const
{
    QList<ScaleMark> uncovered;
    for (const ScaleMark &mark : scaleMarks(band, column)) {
        const QRectF bounds = scaleMarkBounds(column, mark);
        // Rectangles that only touch do not intersect, so a mark right beside a label stays.
        if (std::none_of(labelBounds.begin(), labelBounds.end(),
                         [&bounds](const QRectF &label) { return label.intersects(bounds); }))
            uncovered.append(mark);
    }
    return uncovered;
}

double BandMapLabelGeometry::labelRoom(double columnWidth)
{
    // Measured from the label's start to 3 short of the next column's scale: a column 100 wide
    // leaves 100 + 10 - 3 - 24 = 83.
    return columnWidth + scaleStart - gap - labelStart;
}

double BandMapLabelGeometry::clearance() const
{
    // The second term is the height of place's bounds plus one, so labels this far apart in height
    // cannot overlap. With a font height of 16 and ink of 9 and 3, it is max(11, 13) = 13.
    return std::max(m_label.height() - 5, m_inkAscent + m_inkDescent + 1);
}

// How far right of the call's width its mark and shadow reach.
double BandMapLabelGeometry::markExtent(BandMapLabelStyle::Mark mark) const
{
    switch (mark) {
    case BandMapLabelStyle::Mark::alarm:
        return 2 + m_label.horizontalAdvance(BandMapLabelStyle::markText(mark)) + shadow;
    case BandMapLabelStyle::Mark::worked:
    case BandMapLabelStyle::Mark::confirmed:
        // The tick starts 6 before the call's end, so only what exceeds 6 adds width: a tick 10
        // wide adds 4, plus 1 for the shadow.
        return std::max(0.0, m_label.horizontalAdvance(BandMapLabelStyle::markText(mark)) - 6) + shadow;
    case BandMapLabelStyle::Mark::skimmer:
    case BandMapLabelStyle::Mark::none:
        break;
    }
    return shadow;
}

BandMapLabelGeometry::PlacedLabel BandMapLabelGeometry::place(const BandMapLabel &label, double room) const
{
    // The label must have a spot; it is used without a null test.
    const DXSpotObject &spot = *label.spot;
    PlacedLabel placed;
    placed.mark = BandMapLabelStyle::markOf(spot);
    // The mark's reach is taken off the room before the call is cut, so that a long call gives way
    // to its mark.
    const double extent = markExtent(placed.mark);
    const BandMapLabelStyle::CutCall call = BandMapLabelStyle::cutToColumn(
        spot.combinedCallsign, spot.callStatus != 0, room - extent,
        [this](const QString &text) { return m_label.horizontalAdvance(text); });
    placed.text = call.text;
    placed.width = call.width;
    const double px = label.anchor.x();
    const double py = label.anchor.y();
    double left = px;
    switch (placed.mark) {
    case BandMapLabelStyle::Mark::alarm:
        placed.markAt = QPointF(px + call.width + 2, py);
        break;
    case BandMapLabelStyle::Mark::worked:
    case BandMapLabelStyle::Mark::confirmed:
        placed.markAt = QPointF(px + call.width - 6, py);
        break;
    case BandMapLabelStyle::Mark::skimmer:
        placed.markAt = QPointF(px - skimmerMarkLead, py);
        // The skimmer mark stands before the call, so it moves the left edge and leaves the right
        // one alone.
        left = px - skimmerMarkLead;
        break;
    case BandMapLabelStyle::Mark::none:
        break;
    }
    // With the anchor at 100, a call 40 wide and a tick 10 wide, the tick runs from 134 to 144 and
    // the bounds end at 145.
    const double right = px + call.width + extent;
    placed.bounds = QRectF(left, py - m_inkDescent, right - left, m_inkAscent + m_inkDescent);
    return placed;
}
