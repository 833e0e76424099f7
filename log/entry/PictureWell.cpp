#include "log/entry/PictureWell.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

namespace {
constexpr double kFadeStart = 0.1;
constexpr int kFadeMSecs = 250;
}

PictureWell::PictureWell(QWidget *parent)
    : QAbstractButton(parent)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(kFadeMSecs);
    m_fade->setEasingCurve(QEasingCurve::InQuad);
    m_fade->setEndValue(1.0);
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
    m_fade->stop();
    m_opacity->setOpacity(kFadeStart);
    m_fade->setStartValue(kFadeStart);
    m_fade->start();
}

void PictureWell::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = m_image.size();
    if (m_scaled)
        size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_image);
}
