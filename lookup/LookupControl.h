#pragma once

#include <QString>

// What the delegate asks of the call look-up controller.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullLookupControl answers in its place.
class LookupControl
{
public:
    virtual ~LookupControl() = default;

    virtual void startLookupController() = 0;
    // Shown in the main window's title.
    virtual QString primaryLookupServiceName() const = 0;
    virtual QString secondaryLookupServiceName() const = 0;
};
