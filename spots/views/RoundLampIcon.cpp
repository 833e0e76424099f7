/*
 * Paints an antialiased disc on a transparent 14 by 14 pixmap, with an outline in a darker shade
 * of the same colour.
 */
#include "spots/views/RoundLampIcon.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

QIcon roundLampIcon(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(150));
    painter.drawEllipse(1, 1, 12, 12);
    return QIcon(pixmap);
}
