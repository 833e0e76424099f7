#pragma once

// What the globe asks of the delegate beyond what the 2D map asks
// (MapViewHost). Main thread.
class GlobeHost
{
public:
    virtual ~GlobeHost() = default;

    // The backing scale of the window that shows the globe (full screen,
    // detached or main window): the label scale when the font scaling is
    // "Default".
    virtual double map3DWindowBackingScaleFactor() const = 0;
};
