#pragma once

#include <QAbstractButton>
#include <QImage>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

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
    // Alpha 0.1 at once, then up to 1.0 in a quarter second, easing in.
    void fadeIn();
    QSize sizeHint() const override { return QSize(468, 274); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    bool m_scaled = true;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
};
