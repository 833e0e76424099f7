#pragma once

#include <QString>
#include <memory>

class DXSpotObject;

// What the delegate asks of the band panel.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullBandsControl answers in its place.
class BandsControl
{
public:
    virtual ~BandsControl() = default;

    virtual void startBandsController() = 0;
    // Own window (true) or the menu items of the attached view (false).
    virtual void handleDetachedBands(bool detached) = 0;
    virtual bool detachedBandsActive() const = 0;
    // Recomputes the worked maps after the log changed; any queue.
    virtual void calculateAllBandsWorkedMaps(const QString &caller) = 0;
    // Redraws the band map; main thread.
    virtual void setNeedsDisplay() = 0;
    // The band map takes the keyboard focus.
    virtual void makeBandsFirstResponder() = 0;
    // The windows' appearance changed (true: dark).
    virtual void darkWindowsChanged(bool dark) = 0;
    // A new spot passing the spot table's filter: on a shown band it becomes
    // the current spot and its band's knob moves to it. Main thread.
    virtual void showBandSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // Skimmer spots are shown on the band map.
    virtual bool showSkimmers() const = 0;
};
