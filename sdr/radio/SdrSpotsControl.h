#pragma once

// What the delegate asks of the software-defined radios' spot feeds.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullSdrSpotsControl answers in its place.
class SdrSpotsControl
{
public:
    virtual ~SdrSpotsControl() = default;

    virtual bool sunSDROpenForSpots() const = 0;
    virtual void reloadSunSDRSpots() = 0;
    virtual bool flexOpenForSpots() const = 0;
    virtual void reloadSmartSDRSpots() = 0;
    virtual void reloadqbsdrSpots() = 0;
    virtual void bandPlanNotification() = 0;
};
