#pragma once

#include <QRectF>

// Where one band's column stands, in the band map's own coordinates, which
// grow upward from the view's bottom edge: frame is the band slider's (x, y
// of its bottom edge, width, height) and its range the band's edges in MHz.
struct BandMapColumn
{
    bool shown = false;
    QRectF frame;
    double minimum = 0.0;
    double maximum = 0.0;

    // The height of a frequency beside the column; the slider's knob leaves
    // 14 points of its height unused.
    double heightOf(double megahertz) const
    {
        const double span = maximum - minimum;
        if (span <= 0.0)
            return frame.y();
        return frame.y() + (megahertz - minimum) * (frame.height() - 14.0) / span;
    }
};
