#pragma once

#include <QStringList>

// What the delegate asks of the rotor controller.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullRotorControl answers in its place.
class RotorControl
{
public:
    virtual ~RotorControl() = default;

    virtual void startRotorController() = 0;
    // Shows the bearing panel (it was open at the last run).
    virtual void openBearingHUD() = 0;
    virtual void portsChanged(bool added, const QStringList &devices) = 0;
    virtual void shutDown() = 0;
};
