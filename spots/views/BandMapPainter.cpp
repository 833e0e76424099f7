/*
 * Paints the parts of the band map: background, column headers with arrows and scale, labels, the
 * radio's line and the scan's bars. Callers give places in the map's upward coordinates, and
 * toPainter flips them just before drawing; the background alone takes painter coordinates as they
 * are. Nothing here decides what is shown beyond leaving out covered scale marks, so the caller
 * chooses the columns and labels and calls in the order in which things should overlap.
 */
#include "spots/views/BandMapPainter.h"

#include "records/DXSpotObject.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>

namespace {

// Sized in pixels, the unit of every offset and column of the band map: a
// point size grows with the screen's dots per inch (12 points are 16 pixels
// at 96) while the columns do not, and the texts would crowd each other and
// the scales.
QFont helveticaLight(int size)
{
    // Where the family is not installed the system's general font stands in, so text widths differ
    // between machines and must be measured, not assumed.
    QFont font = QFontDatabase::families().contains(QStringLiteral("Helvetica Neue Light"))
                     ? QFont(QStringLiteral("Helvetica Neue Light"))
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(size);
    return font;
}

} // namespace

BandMapTextStyles::BandMapTextStyles()
    : labelFont(helveticaLight(12))
    , smallFont(helveticaLight(10))
{
}

void BandMapTextStyles::setDark(bool dark)
{
    // In the dark all three shades are the same grey, so the thirds of a scale look alike. The
    // light values repeat the members' defaults, and switching back restores them.
    const QColor lightGrey = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    topOfPage = dark ? lightGrey : QColor(Qt::black);
    middleOfPage = dark ? lightGrey : QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    bottomOfPage = dark ? lightGrey : QColor(Qt::white);
}

QColor BandMapTextStyles::ageColor(BandMapLabelStyle::Age age) const
{
    // The colours are named by the upper limit of their step in minutes: age5 serves up to 300
    // seconds, age30 up to 1800.
    switch (age) {
    case BandMapLabelStyle::Age::first:
        return age1;
    case BandMapLabelStyle::Age::second:
        return age5;
    case BandMapLabelStyle::Age::third:
        return age30;
    case BandMapLabelStyle::Age::grey:
        break;
    }
    return grey;
}

// The painter and the styles are held by reference and must outlive this object. The metrics are
// taken from the fonts now, so a later change of font in the styles would be drawn but not
// measured.
BandMapPainter::BandMapPainter(QPainter &painter, double viewHeight, const BandMapTextStyles &styles)
    : m_painter(painter)
    , m_viewHeight(viewHeight)
    , m_styles(styles)
    , m_labelMetrics(styles.labelFont)
    , m_geometry(styles.labelFont, styles.smallFont)
{
}

void BandMapPainter::drawBackground(const QRectF &bounds, const QColor &top, const QColor &bottom)
{
    // The bounds are in painter coordinates, y growing downward, so the first colour lies at the
    // upper edge.
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    m_painter.fillRect(bounds, gradient);
}

void BandMapPainter::text(const QString &text, double x, double y, const QFont &font, const QColor &color)
{
    m_painter.setFont(font);
    m_painter.setPen(color);
    m_painter.drawText(toPainter(x, y), text);
}

// Every label and mark stands on a black shadow one point right and down.
void BandMapPainter::shadowedText(const QString &string, double x, double y, const QColor &color)
{
    // The shadow goes first so that the text covers it. One less in y is one point lower, as the
    // map's y grows upward.
    text(string, x + 1, y - 1, m_styles.labelFont, Qt::black);
    text(string, x, y, m_styles.labelFont, color);
}

void BandMapPainter::arrow(const QString &arrow, const BandMapColumn &column, double height, const QColor &color)
{
    text(arrow, column.frame.x() + 18, height, m_styles.smallFont, color);
}

void BandMapPainter::drawColumnHeader(int band, const BandMapColumn &column, const SubBandEdges &edges,
                                      const QList<QRectF> &labelBounds)
{
    const QRectF &frame = column.frame;
    text(QLatin1String(BandMapBands::all()[band].name), frame.x() + 26, frame.y() + frame.height() + 23,
         m_styles.labelFont, m_styles.blue);
    const QString down = QStringLiteral("↓");
    const QString up = QStringLiteral("↑");
    // No down arrow for RTTY where its upper edge falls on the CW edge, where the segment is
    // empty, or where it is the top of the column.
    if (edges.rttyUpper != edges.cwUpper && edges.rttyUpper != edges.rttyLower && edges.rttyUpper != column.maximum)
        arrow(down, column, column.heightOf(edges.rttyUpper), m_styles.rtty);
    // Where CW ends at the very point RTTY begins, the two arrows would lie on each other. This
    // one moves 3 up and the CW arrow below 3 down: for an edge at height 200 they stand at 203
    // and 197.
    arrow(up, column, column.heightOf(edges.rttyLower) + (edges.cwUpper == edges.rttyLower ? 3 : 0), m_styles.rtty);
    if (edges.fmUpper != column.maximum)
        arrow(down, column, column.heightOf(edges.fmUpper), m_styles.fm);
    // A lower FM edge of zero gets no arrow.
    if (edges.fmLower != 0.0)
        arrow(up, column, column.heightOf(edges.fmLower), m_styles.fm);
    arrow(down, column, column.heightOf(edges.cwUpper) - (edges.cwUpper == edges.rttyLower ? 3 : 0), m_styles.cw);
    if (edges.cwLower != column.minimum)
        arrow(up, column, column.heightOf(edges.cwLower), m_styles.cw);
    if (band == BandMapBands::sixtyMetreIndex)
        drawSixtyMetreChannels(column, labelBounds);
    else
        drawScale(band, column, labelBounds);
}

void BandMapPainter::drawScale(int band, const BandMapColumn &column, const QList<QRectF> &labelBounds)
{
    // The thirds are taken in frequency. From 14.0 to 14.35 the span is 0.35, so marks up to about
    // 14.117 take the bottom colour, those up to about 14.233 the middle one and the rest the top
    // one.
    const double span = column.maximum - column.minimum;
    for (const BandMapLabelGeometry::ScaleMark &mark : m_geometry.uncoveredScaleMarks(band, column, labelBounds)) {
        QColor color = m_styles.topOfPage;
        if (mark.megahertz <= column.minimum + 0.3333 * span)
            color = m_styles.bottomOfPage;
        else if (mark.megahertz <= column.minimum + 0.6666 * span)
            color = m_styles.middleOfPage;
        text(mark.text, column.frame.x() + 10, column.heightOf(mark.megahertz), m_styles.smallFont, color);
    }
}

// The thirds are measured from the view's bottom here, as the channels
// always were.
void BandMapPainter::drawSixtyMetreChannels(const BandMapColumn &column, const QList<QRectF> &labelBounds)
{
    const double height = column.frame.height();
    for (const BandMapLabelGeometry::ScaleMark &mark :
         m_geometry.uncoveredScaleMarks(BandMapBands::sixtyMetreIndex, column, labelBounds)) {
        const double h = column.heightOf(mark.megahertz);
        QColor color = m_styles.middleOfPage;
        // With a column 600 high, marks from the column's foot up to 199.98 take the bottom colour
        // and those above 399.96 the top one. The last test also gives the top colour to a mark
        // below the column's foot.
        if (h >= column.frame.y() && h <= 0.3333 * height)
            color = m_styles.bottomOfPage;
        else if (h > 0.6666 * height || h < 0.3333 * height)
            color = m_styles.topOfPage;
        text(mark.text, column.frame.x() + 10, h, m_styles.smallFont, color);
    }
}

void BandMapPainter::drawLabel(const BandMapLabel &label, double room, double secondsOld)
{
    // The rectangles that keep scale marks clear come from the same placing, so the room given
    // here must equal the one used for them, or a label could be cut differently from its
    // rectangle.
    const BandMapLabelGeometry::PlacedLabel placed = m_geometry.place(label, room);
    switch (placed.mark) {
    case BandMapLabelStyle::Mark::alarm:
        shadowedText(BandMapLabelStyle::markText(placed.mark), placed.markAt.x(), placed.markAt.y(), m_styles.age5);
        break;
    case BandMapLabelStyle::Mark::confirmed:
    case BandMapLabelStyle::Mark::worked:
        shadowedText(BandMapLabelStyle::markText(placed.mark), placed.markAt.x(), placed.markAt.y(),
                     placed.mark == BandMapLabelStyle::Mark::confirmed ? m_styles.confirmed : m_styles.worked);
        break;
    case BandMapLabelStyle::Mark::skimmer:
        shadowedText(BandMapLabelStyle::markText(placed.mark), placed.markAt.x(), placed.markAt.y(), m_styles.grey);
        break;
    case BandMapLabelStyle::Mark::none:
        break;
    }
    shadowedText(placed.text, label.anchor.x(), label.anchor.y(),
                 m_styles.ageColor(BandMapLabelStyle::ageOf(secondsOld)));
}

void BandMapPainter::drawRadioLine(const BandMapColumn &column, double columnWidth, double megahertz)
{
    // A label's text stands on the plain height of its frequency, so 6 points more carry the line
    // through the text of a label on the radio's frequency instead of under it.
    const double height = column.heightOf(megahertz) + 6;
    m_painter.setPen(QPen(QColor(255, 0, 0), 1));
    m_painter.drawLine(toPainter(column.frame.x() + 20, height), toPainter(column.frame.x() + columnWidth, height));
}

// Each reading is a bar out from the column: pale up to the length of half
// strength, medium blue up to 5 points before its end, deep blue after.
void BandMapPainter::drawVisualScan(const VisualScanState &scan, const BandMapColumn &column, double columnWidth,
                                    double lower, double upper)
{
    const QRectF &frame = column.frame;
    const double span = column.maximum - column.minimum;
    // The scale below divides by the span.
    if (span <= 0.0)
        return;
    const double scale = (frame.height() - 14) / span;
    double factor = 1.0;
    // Scaling stretches the bars until the strongest reading counts as 60, which fills the width:
    // a strongest of 20 gives a factor of 3. With nothing but zeros the factor stays 1, avoiding a
    // division by zero.
    if (scan.scaled) {
        quint64 strongest = 0;
        for (const SignalStrengthReading &reading : scan.readings)
            strongest = std::max(strongest, reading.strength);
        factor = strongest == 0 ? 1.0 : 60.0 / double(strongest);
    }
    const double width = columnWidth - 6;
    // The bars are gathered by colour and each path is stroked once after the loop. Every piece
    // starts with moveTo, so the bars are not joined to each other.
    QPainterPath pale, medium, deep;
    for (const SignalStrengthReading &reading : scan.readings) {
        const double f = double(reading.cycles) / 1e6;
        // A reading exactly on a band limit is left out too.
        if (!(f > lower && f < upper))
            continue;
        const double h = frame.y() + (f - column.minimum) * scale + 4;
        const double x0 = frame.x() + 12;
        const double end = x0 + double(reading.strength) * width * factor / 60.0;
        const double m = end - 5;
        // With a width of 94 and a factor of 1, strength 60 gives pale up to 47, medium up to 89
        // and deep up to 94. Strength 30 ends at 47, so pale stops at 42, medium has no length and
        // deep takes the last 5.
        const double half = x0 + width * factor / 2;
        const double firstEnd = std::min(m, half);
        pale.moveTo(toPainter(x0, h));
        pale.lineTo(toPainter(firstEnd, h));
        medium.moveTo(toPainter(firstEnd, h));
        medium.lineTo(toPainter(m, h));
        deep.moveTo(toPainter(m, h));
        deep.lineTo(toPainter(end, h));
    }
    m_painter.setBrush(Qt::NoBrush);
    m_painter.strokePath(pale, QPen(QColor::fromRgbF(0.9f, 0.9f, 1.0f), 1));
    m_painter.strokePath(medium, QPen(QColor::fromRgbF(0.7f, 0.7f, 1.0f), 1));
    m_painter.strokePath(deep, QPen(QColor::fromRgbF(0.1f, 0.1f, 1.0f), 1));
    const double sweep = double(scan.sweepCycles) / 1e6;
    if (sweep > lower && sweep < upper) {
        const QString step = QString::asprintf("%0.1f kHz", double(scan.stepCycles) / 1000.0);
        const double textWidth = m_labelMetrics.horizontalAdvance(step);
        // Subtracting the text's width aligns it to the right: it ends 3 points beyond the
        // column's width, 10 below the height a bar of this frequency would have.
        text(step, frame.x() + 15 + columnWidth - textWidth - 12, frame.y() + (sweep - column.minimum) * scale + 4 - 10,
             m_styles.labelFont, m_styles.age5);
    }
}
