/*
 * Draws the picture in paintEvent and fades the whole widget through an opacity effect driven by a
 * two-step animation group. Setting a picture and fading are separate: setPicture only stores and
 * repaints, and the caller starts fadeIn when the change should be animated. The effect's opacity
 * is the state both share.
 */
#include "log/entry/PictureWell.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {
constexpr double kFadeStart = 0.1;
// The first step's length: the desktop's usual short animation.
constexpr int kHoldMSecs = 250;
constexpr int kFadeMSecs = 250;
}

PictureWell::PictureWell(QWidget *parent)
    : QAbstractButton(parent)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QSequentialAnimationGroup(this))
{
    // Full opacity from the start, so a picture set without a fade is visible.
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    // Two steps, the second started when the first ends: down to (and held
    // at) 0.1, then up to full opacity with the ease-in curve.
    auto *hold = new QPropertyAnimation(m_opacity, "opacity", m_fade);
    hold->setDuration(kHoldMSecs);
    // Equal start and end values turn this animation into a pause at 0.1.
    hold->setStartValue(kFadeStart);
    hold->setEndValue(kFadeStart);
    auto *rise = new QPropertyAnimation(m_opacity, "opacity", m_fade);
    rise->setDuration(kFadeMSecs);
    rise->setEasingCurve(QEasingCurve::InQuad);
    rise->setStartValue(kFadeStart);
    rise->setEndValue(1.0);
    m_fade->addAnimation(hold);
    m_fade->addAnimation(rise);
    // A click on the well leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void PictureWell::setPicture(const QImage &image, bool scaled)
{
    m_image = image;
    m_scaled = scaled;
    update();
}

double PictureWell::opacity() const
{
    return m_opacity->opacity();
}

void PictureWell::fadeIn()
{
    // Starting a running animation does nothing, so a fade still under way is stopped first and
    // the new one begins from its first step.
    m_fade->stop();
    m_opacity->setOpacity(kFadeStart);
    m_fade->start();
}

void PictureWell::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = m_image.size();
    // A 936 x 274 picture in a 468 x 274 well becomes 468 x 137 and is drawn from (0, 68.5).
    // Unscaled, a picture larger than the well gets a negative offset and loses its edges evenly
    // on both sides.
    if (m_scaled)
        size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_image);
}
