#pragma once

// What the delegate asks of the detached windows at the end of the run.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullDetachedWindowsControl answers in its place.
class DetachedWindowsControl
{
public:
    virtual ~DetachedWindowsControl() = default;

    // The frames of the bearing panel and the visible detached windows; main thread.
    virtual void saveDetachedWindowFrames() = 0;
    // At start: the panel (0 log, 1 maps, 2 band map) is detached again, or
    // its menu items are set for the attached panel.
    virtual void handleDetachedPanel(int panel, bool detached) = 0;
};
