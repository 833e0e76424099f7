#include "core/widgets/QBSliderCell.h"

QBSliderCell::QBSliderCell(QWidget *parent)
    : QBSliderCell(Qt::Horizontal, parent)
{
}

QBSliderCell::QBSliderCell(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    // The focus ring drawn outside the control, where the style has one.
    setAttribute(Qt::WA_MacShowFocusRect, true);
    setFocusPolicy(Qt::StrongFocus);
}
