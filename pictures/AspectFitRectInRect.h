#pragma once

#include <QRectF>

// The largest rectangle of the inner one's shape that fits in the outer one,
// centred on the outer one's centre.
QRectF AspectFitRectInRect(const QRectF &inner, const QRectF &outer);
