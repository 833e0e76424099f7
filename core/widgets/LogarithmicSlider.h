#pragma once

class QAbstractSlider;

// A slider whose position is the natural logarithm of the value it stands for.
// The slider's integer positions make the stored logarithm whole numbers.
// A value that has no logarithm (0 or below) leaves the slider as it is.
void setLogValue(QAbstractSlider *slider, double value);
double getLogValue(const QAbstractSlider *slider);
