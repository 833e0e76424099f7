#pragma once

#include "platform/DispatchTimer.h"

#include <QPointF>
#include <QVariantMap>
#include <QWidget>

// A one-line ticker. A text that fits stands still; a wider one starts
// scrolling left 3 seconds after it is set, follows itself round with a gap,
// and rests 2 seconds each time it has passed completely.
class QBScrollingTextView : public QWidget
{
    Q_OBJECT
public:
    // Keys of font_attributes.
    static inline const QString fontKey = QStringLiteral("font");
    static inline const QString foregroundColorKey = QStringLiteral("foregroundColor");

    static constexpr double gapWidth = 10.0;
    static constexpr double stepWidth = 1.0;
    static constexpr double scrollInterval = 0.1;
    static constexpr double startDelaySeconds = 3.0;
    static constexpr int restTicks = 20;

    explicit QBScrollingTextView(QWidget *parent = nullptr);
    ~QBScrollingTextView() override;

    QString text() const { return m_text; }
    void setText(const QString &text);

    // QWidget::setFont works too: the attributes follow the widget's font.
    void setFontName(const QString &name, double pointSize);

    QVariantMap font_attributes() const { return m_fontAttributes; }
    void setFont_attributes(const QVariantMap &attributes);

    void startAnimation();
    void stopAnimation();
    void setScroll_interval(double seconds);
    // One scroll step.
    void moveText();

    QPointF point() const { return m_point; }
    double stringWidth() const { return m_stringWidth; }
    int pause_count() const { return m_pauseCount; }
    bool isScrolling() const { return m_scrollTimer != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont attributeFont() const;
    QColor attributeColor() const;
    // When the text and its gap have passed completely, start over with a rest.
    void wrapIfPassed();

    QString m_text;
    QVariantMap m_fontAttributes;
    QPointF m_point;
    double m_stringWidth = 0.0;
    DispatchTimerPtr m_scrollTimer;
    int m_pauseCount = 0;
    // Tells a delayed start that the text it was meant for has been replaced.
    quint64 m_textGeneration = 0;
};
