/*
 * Stores ln(value) rounded to a whole position and returns e to that position: 1000 becomes 7,
 * which reads back as about 1096.6.
 */
#include "core/widgets/LogarithmicSlider.h"

#include <QAbstractSlider>

#include <cmath>

void setLogValue(QAbstractSlider *slider, double value)
{
    // The negated comparison also catches NaN.
    if (!slider || !(value > 0.0) || !std::isfinite(value))
        return;
    slider->setValue(int(std::lround(std::log(value))));
}

double getLogValue(const QAbstractSlider *slider)
{
    return slider ? std::exp(double(slider->value())) : 0.0;
}
