/*
 * Lays out and draws everything on the card but its picture. stampImage works from the station's
 * call to the data box and then the bottom line, choosing font sizes by measuring text at falling
 * sizes until it fits. Places are reckoned with y upward and pass through the canvas helper, which
 * flips them for the painter. The sizes and places used are returned in the layout.
 */
#include "awards/qsl/QSLCardStamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// The card is laid out with y growing upward from its lower-left corner, as
// it was designed; this turns such places into the painter's.
class QslCardCanvas
{
public:
    QslCardCanvas(QPainter &painter, const QRectF &rect) : m_painter(painter), m_rect(rect) {}

    // Measured for the painter's own device, so the widths match what is drawn there. Empty text
    // takes no room at all, not even a line's height.
    QSizeF measure(const QString &text, const QFont &font) const
    {
        if (text.isEmpty())
            return QSizeF();
        const QFontMetricsF metrics(font, m_painter.device());
        return metrics.size(Qt::TextSingleLine, text);
    }
    // The card's y names the lower edge and the painter's the upper one, so the height is
    // subtracted too: in a rectangle 252 high at the origin, a box at y 20 and 46 high has its top
    // at 252 - 20 - 46 = 186.
    QRectF toPainter(const QRectF &card) const
    {
        return QRectF(m_rect.left() + card.x(), m_rect.bottom() - card.y() - card.height(), card.width(),
                      card.height());
    }
    // The text with its lower-left corner at the card point.
    void drawAt(const QString &text, const QFont &font, const QPointF &card)
    {
        const QSizeF size = measure(text, font);
        drawIn(text, font, QRectF(card, size));
    }
    void drawIn(const QString &text, const QFont &font, const QRectF &card)
    {
        if (text.isEmpty())
            return;
        m_painter.setFont(font);
        m_painter.drawText(toPainter(card), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    void line(const QPointF &from, const QPointF &to)
    {
        // A rectangle of no size carries a single point through the same flip.
        m_painter.drawLine(toPainter(QRectF(from, QSizeF())).topLeft(), toPainter(QRectF(to, QSizeF())).topLeft());
    }
    QPainter &painter() { return m_painter; }

private:
    QPainter &m_painter;
    QRectF m_rect;
};

// A column of the data box: its distance from the box's left edge in design units, its caption,
// and the design field it shows. The member pointer lets one static table serve every card.
struct QslBoxColumn
{
    double offset;
    const char *caption;
    QString QSLCardDesign::*value;
};

} // namespace

QSLCardStamp::QSLCardStamp(const QSLCardDesign &design, QSLFontService fonts)
    : m_design(design), m_fonts(std::move(fonts))
{
}

QFont QSLCardStamp::boldHeavy(double size) const { return m_fonts(m_design.fontFamily, QSLFontTraits::bold, 15, size); }
QFont QSLCardStamp::boldLight(double size) const { return m_fonts(m_design.fontFamily, QSLFontTraits::bold, 1, size); }
QFont QSLCardStamp::condensedLight(double size) const
{
    return m_fonts(m_design.fontFamily, QSLFontTraits::condensed, 1, size);
}

// Tries whole sizes from 62 down and stops at the first whose width fits; if none does, the result
// is 7. The size returned is not yet scaled by s, unlike those of the other two size methods, so
// the caller multiplies.
double QSLCardStamp::callFontSize(QPainter &painter, double s, double maxWidth) const
{
    QslCardCanvas canvas(painter, QRectF());
    int size = 62;
    for (; size > 7; --size) {
        if (canvas.measure(m_design.stationCall, boldHeavy(size * s)).width() <= maxWidth)
            break;
    }
    return size;
}

// Fits the time, the text of the DATE UTC column, into 125 units: that column runs from 90 to 215.
// Without a contact a sample time stands in, so an empty card gets a sensible size too. The result
// is one step below the fitting size: a fit at 12 returns 11 * s, and no fit returns 6 * s.
double QSLCardStamp::boxFontSize(QPainter &painter, double s) const
{
    QslCardCanvas canvas(painter, QRectF());
    const QString sample = m_design.timeOn.isEmpty() ? QString::fromLatin1(sampleTimeOn) : m_design.timeOn;
    int size = 42;
    for (; size > 7; --size) {
        if (canvas.measure(sample, boldHeavy(size * s)).width() <= 125 * s)
            break;
    }
    return (size - 1) * s;
}

// Goes down in half points from 16 to 6.5, and the address must fit both the width left beside the
// program's name and a height of 12 units.
double QSLCardStamp::addressFontSize(QPainter &painter, double s, double maxWidth) const
{
    QslCardCanvas canvas(painter, QRectF());
    double size = 16;
    for (; size > 6.5; size -= 0.5) {
        const QSizeF measured = canvas.measure(m_design.address, condensedLight(size * s));
        if (measured.width() <= maxWidth && measured.height() <= 12 * s)
            break;
    }
    return size * s;
}

QSLStampLayout QSLCardStamp::stampImage(QPainter &painter, const QRectF &rect) const
{
    QSLStampLayout layout;
    QslCardCanvas canvas(painter, rect);
    const double W = rect.width();
    const double H = rect.height();
    // s scales widths and font sizes, t scales heights. A card of 1650 by 1050 pixels gives about
    // 4.17 for both.
    const double s = W / designWidth;
    const double t = H / designHeight;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The station's call, as large as fits 218 units, with its grid beside it.
    const double cf = callFontSize(painter, s, 218 * s);
    const QFont callFont = boldHeavy(cf * s);
    const QSizeF callSize = canvas.measure(m_design.stationCall, callFont);
    const QColor callColor = m_design.darkCall ? Qt::black : Qt::white;
    painter.setPen(callColor);
    const double callWidth = callSize.width() + 10 * s;
    // This is the lower edge of the call, so at the top of the card its height and a gap of 5
    // units come off H.
    const double callY = m_design.callAtBottom ? 18 * t : H - callSize.height() - 5 * t;
    layout.callRect = QRectF(W / 2 - callWidth / 2, callY, callWidth, callSize.height());
    // The place and size are recorded even when the call is switched off; callDrawn tells whether
    // it was drawn.
    layout.callFontSize = cf * s;
    if (m_design.includeCall) {
        canvas.drawIn(m_design.stationCall, callFont, layout.callRect);
        layout.callDrawn = !m_design.stationCall.isEmpty();
        // A long call (a portable one, say) leaves no room for the grid.
        if (m_design.stationCall.size() <= 9 && m_design.includeGrid) {
            // The grid starts at the right end of callRect, whose extra 10 units form the gap. Its
            // size is about a quarter of the call's: a call at 41 gives 10.
            canvas.drawAt(m_design.stationGrid, boldLight(((cf - 1) * s) / 4),
                          QPointF(layout.callRect.x() + callSize.width() + 10 * s, layout.callRect.y()));
            layout.gridDrawn = !m_design.stationGrid.isEmpty();
        }
    }

    // The data box.
    const QColor textColor = m_design.darkText ? Qt::black : Qt::white;
    const double b = boxFontSize(painter, s);
    layout.boxFontSize = b;
    QPen pen(textColor);
    pen.setWidthF(s);
    painter.setPen(pen);
    // The box is 46 units high at either place: from 20 to 66 with the call at the top, from 200
    // to 246 with the call at the bottom.
    const QRectF box(6 * s, m_design.callAtBottom ? 200 * t : 20 * t, W - 12 * s, H - 206 * t);
    layout.boxRect = box;
    painter.setBrush(m_design.boxColor);
    painter.drawRect(canvas.toPainter(box));
    painter.setBrush(Qt::NoBrush);

    const QFont boxFont = condensedLight(b);
    const double boxBottom = box.y();
    const double boxTop = box.y() + box.height();
    canvas.drawAt(m_design.remarks, boxFont,
                  QPointF(6 * s, m_design.callAtBottom ? boxBottom - 16 * t : boxTop + 3 * t));
    // Parts the captions, which start at 28 units, from the values, which start at 6.
    canvas.line(QPointF(box.x(), boxBottom + 25 * t), QPointF(box.x() + box.width(), boxBottom + 25 * t));

    static const QslBoxColumn columns[] = {{0, "QSO", &QSLCardDesign::call},
                                        {90, "DATE UTC", &QSLCardDesign::timeOn},
                                        {215, "MHZ", &QSLCardDesign::megahertz},
                                        {290, "RST", &QSLCardDesign::rst},
                                        {330, "MODE", &QSLCardDesign::mode}};
    for (const QslBoxColumn &column : columns) {
        const double x = box.x() + column.offset * s;
        canvas.drawAt(QString::fromLatin1(column.caption), boxFont, QPointF(x + 5 * s, boxBottom + 28 * t));
        canvas.drawAt(m_design.*column.value, boxFont, QPointF(x + 5 * s, boxBottom + 6 * t));
        // The first column begins at the box's own edge and needs no divider.
        if (column.offset > 0)
            canvas.line(QPointF(x, boxBottom), QPointF(x, boxTop));
    }

    // The program's name in the lower-right corner, the address beside it.
    painter.setPen(textColor);
    const QFont nameFont = condensedLight(0.75 * b);
    const QString programName = QStringLiteral("Vellumar");
    const double wp = canvas.measure(programName, nameFont).width();
    canvas.drawAt(programName, nameFont, QPointF(W - wp - 6 * s, 3 * s));
    // The address starts 6 units in and may end no nearer than 9 units to the name: 6 and 21 from
    // the left sum leave 15 where the name's start leaves 6.
    layout.addressFontSize = addressFontSize(painter, s, W - wp - 21 * s);
    canvas.drawAt(m_design.address, condensedLight(layout.addressFontSize), QPointF(6 * s, 3 * s));

    // Gives the caller back its pen, brush, font and render hints.
    painter.restore();
    return layout;
}
