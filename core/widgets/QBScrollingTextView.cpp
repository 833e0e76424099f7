/*
 * Draws one line of text and scrolls it to the left in an endless loop when it is wider than the
 * widget. setText measures the text and, after a delay, starts a timer; each tick goes to
 * moveText, which shifts m_point and asks for a repaint, and paintEvent wraps the position before
 * drawing. The width is measured with the font in force at that moment, so attributes belong
 * before the text. Timer and delayed start both run on the main queue, where they share the
 * widget's state with painting.
 */
#include "core/widgets/QBScrollingTextView.h"

#include "platform/DispatchQueue.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <chrono>

QBScrollingTextView::QBScrollingTextView(QWidget *parent)
    : QWidget(parent)
{
    setFontName(QStringLiteral("Helvetica Neue"), 14.0);
}

QBScrollingTextView::~QBScrollingTextView()
{
    if (m_scrollTimer)
        m_scrollTimer->cancel();
}

void QBScrollingTextView::setFontName(const QString &name, double pointSize)
{
    QFont font(name);
    font.setPointSizeF(pointSize);
    setFont(font);
    // The attributes are refreshed by the font change event; a font equal to
    // the current one sends none, so refresh here as well.
    m_fontAttributes.insert(fontKey, font);
    m_fontAttributes.insert(foregroundColorKey, palette().color(QPalette::WindowText));
}

void QBScrollingTextView::setFont_attributes(const QVariantMap &attributes)
{
    // Replaces the whole map; a font or colour left out falls back to the widget's own when drawn.
    m_fontAttributes = attributes;
    update();
}

void QBScrollingTextView::changeEvent(QEvent *event)
{
    // Keeps the map in step with the widget, so a later font or palette change overrides what
    // setFont_attributes supplied.
    if (event->type() == QEvent::FontChange)
        m_fontAttributes.insert(fontKey, font());
    else if (event->type() == QEvent::PaletteChange)
        m_fontAttributes.insert(foregroundColorKey, palette().color(QPalette::WindowText));
    QWidget::changeEvent(event);
}

QFont QBScrollingTextView::attributeFont() const
{
    const QVariant value = m_fontAttributes.value(fontKey);
    return value.canConvert<QFont>() ? value.value<QFont>() : font();
}

QColor QBScrollingTextView::attributeColor() const
{
    const QVariant value = m_fontAttributes.value(foregroundColorKey);
    return value.canConvert<QColor>() ? value.value<QColor>() : palette().color(QPalette::WindowText);
}

void QBScrollingTextView::setText(const QString &text)
{
    m_text = text;
    // Marks any start still waiting from an earlier text as out of date.
    ++m_textGeneration;
    m_point = QPointF(0.0, 0.0);
    m_stringWidth = QFontMetricsF(attributeFont(), this).horizontalAdvance(m_text);
    if (!m_text.isEmpty() && m_stringWidth > width()) {
        // From here on the width includes the gap, making it the distance between two copies of
        // the text.
        m_stringWidth += gapWidth;
        const QPointer<QBScrollingTextView> guard(this);
        const quint64 generation = m_textGeneration;
        DispatchQueue::main()->after(std::chrono::milliseconds(qint64(startDelaySeconds * 1000.0)), [guard, generation] {
            // The widget may be gone or the text replaced during the delay. If two texts are set
            // in quick succession, only the second one's callback still matches the generation and
            // starts the scrolling.
            if (guard && guard->m_textGeneration == generation)
                guard->startAnimation();
        });
    } else {
        stopAnimation();
    }
    update();
}

void QBScrollingTextView::startAnimation()
{
    setScroll_interval(scrollInterval);
}

void QBScrollingTextView::stopAnimation()
{
    setScroll_interval(0.0);
}

// Cancels the running timer before anything else, so the view never holds two and a zero interval
// simply stops the motion. Empty text starts no timer.
void QBScrollingTextView::setScroll_interval(double seconds)
{
    if (m_scrollTimer) {
        m_scrollTimer->cancel();
        m_scrollTimer.reset();
    }
    if (seconds <= 0.0 || m_text.isEmpty())
        return;
    // Seconds to nanoseconds: 0.5 becomes 500000000.
    const auto intervalNs = std::uint64_t(seconds * 1e9);
    const QPointer<QBScrollingTextView> guard(this);
    m_scrollTimer = DispatchTimer::start(intervalNs, intervalNs / 10, DispatchQueue::main(), [guard] {
        if (guard)
            guard->moveText();
    });
}

void QBScrollingTextView::moveText()
{
    // Each tick of a rest uses up one count and leaves the text where it is.
    if (m_pauseCount > 0) {
        --m_pauseCount;
        return;
    }
    m_point.rx() -= stepWidth;
    update();
}

// Once the first copy and its gap have left the widget, moves the origin right by one full
// distance. With a distance of 300, x = -301 becomes -1, exactly where the second copy would have
// been drawn, so the eye sees no jump. Adding the distance rather than setting 0 keeps the
// remainder. The text then rests for restTicks ticks.
void QBScrollingTextView::wrapIfPassed()
{
    if (m_point.x() + m_stringWidth < 0.0) {
        m_point.rx() += m_stringWidth;
        m_pauseCount = restTicks;
    }
}

void QBScrollingTextView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Must precede the drawing, so that both copies are placed from the wrapped position.
    wrapIfPassed();
    QPainter painter(this);
    const QFont font = attributeFont();
    painter.setFont(font);
    painter.setPen(attributeColor());
    // drawText takes the baseline, so the ascent is added to put the top of the text at
    // m_point.y().
    const double baseline = m_point.y() + QFontMetricsF(font, this).ascent();
    painter.drawText(QPointF(m_point.x(), baseline), m_text);
    // Once the first copy has moved left, a second follows one distance behind it and fills the
    // space that opens on the right.
    if (m_point.x() < 0.0)
        painter.drawText(QPointF(m_point.x() + m_stringWidth, baseline), m_text);
}
