/*
 * Paints the current colour into the button's icon and runs the colour dialog on a click. A picked
 * colour goes through setColor before the signal is emitted, so a slot that asks for color()
 * already gets the new one.
 */
#include "core/widgets/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

ColorWell::ColorWell(QWidget *parent)
    : QToolButton(parent)
{
    setIconSize(QSize(36, 16));
    connect(this, &QToolButton::clicked, this, &ColorWell::pickColor);
    updateSwatch();
}

void ColorWell::setColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_color = color;
    updateSwatch();
}

void ColorWell::pickColor()
{
    const QColor picked = QColorDialog::getColor(m_color, this, toolTip(), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour.
    if (!picked.isValid() || picked == m_color)
        return;
    setColor(picked);
    emit colorPicked(picked);
}

void ColorWell::updateSwatch()
{
    QPixmap swatch(iconSize());
    swatch.fill(m_color);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so 36 x 16 is
    // drawn as 35 x 15 to keep the right and bottom edges inside.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}
