#pragma once

#include <QAbstractButton>
#include <QImage>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QSequentialAnimationGroup;

// One picture well: a borderless image button that draws its picture either at
// its own size or scaled proportionally to fit, centred, and fades a new
// picture in from 0.1 to full opacity.
class PictureWell : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PictureWell(QWidget *parent = nullptr);

    void setPicture(const QImage &image, bool scaled);
    const QImage &picture() const { return m_image; }
    bool scaled() const { return m_scaled; }
    double opacity() const;
    // Alpha 0.1 at once, held there for a short first step, then up to 1.0
    // in a quarter second, easing in.
    void fadeIn();
    // The running two-step fade (its first step holds 0.1, its second rises).
    const QSequentialAnimationGroup *fade() const { return m_fade; }
    QSize sizeHint() const override { return QSize(468, 274); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    bool m_scaled = true;
    QGraphicsOpacityEffect *m_opacity;
    QSequentialAnimationGroup *m_fade;
};
