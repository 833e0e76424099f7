#pragma once

#include <memory>

struct PanafallFFTFrame;
struct WaterfallTile;

// What draws a panadapter: one FFT record per accepted packet, on the
// panadapter's own queue, in acceptance order.
class PanafallData
{
public:
    virtual ~PanafallData() = default;
    virtual void fftFrame(const std::shared_ptr<const PanafallFFTFrame> &frame) = 0;
};

// What draws a waterfall: one tile per accepted packet, on the waterfall's
// own queue, in acceptance order.
class WaterfallData
{
public:
    virtual ~WaterfallData() = default;
    virtual void waterfallTile(const std::shared_ptr<const WaterfallTile> &tile) = 0;
};

// The panadapter's width in pixels, handed to its waterfall.
class PanafallWaterfallData
{
public:
    virtual ~PanafallWaterfallData() = default;
    virtual void updateXPixelSize(int width) = 0;
};
