#pragma once

// What the delegate asks of the UTC clock window.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullUtcClockControl answers in its place.
class UtcClockControl
{
public:
    virtual ~UtcClockControl() = default;

    virtual bool visible() const = 0;
    // Once a second while visible, on the main thread.
    virtual void tick() = 0;
    virtual void shutDown() = 0;
};
