#pragma once

#include <QPixmap>
#include <QSlider>

// A slider that carries the knob images of its window description. The knob
// itself is drawn by QSlider; the images are only kept for whoever asks.
class QBSliderCell : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(QPixmap knobOn READ knobOn WRITE setKnobOn)
    Q_PROPERTY(QPixmap knobOff READ knobOff WRITE setKnobOff)
public:
    explicit QBSliderCell(QWidget *parent = nullptr);
    explicit QBSliderCell(Qt::Orientation orientation, QWidget *parent = nullptr);

    QPixmap knobOn() const { return m_knobOn; }
    void setKnobOn(const QPixmap &image) { m_knobOn = image; }
    QPixmap knobOff() const { return m_knobOff; }
    void setKnobOff(const QPixmap &image) { m_knobOff = image; }

private:
    QPixmap m_knobOn;
    QPixmap m_knobOff;
};
