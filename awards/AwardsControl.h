#pragma once

// What the delegate asks of the awards.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullAwardsControl answers in its place.
class AwardsControl
{
public:
    virtual ~AwardsControl() = default;

    virtual void loadDXCCAwards() = 0;
    virtual void loadIotaAwards() = 0;
    virtual void loadCQZONEAwards() = 0;
    virtual void loadStateAwards() = 0;
    // After the log changed; runs on the delegate's db-changed queue.
    virtual void recalculateAwardsThread() = 0;
};
