#pragma once

// What the delegate asks of the mode mapping.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullModeMappingControl answers in its place.
class ModeMappingControl
{
public:
    virtual ~ModeMappingControl() = default;

    virtual void startupModeMapping() = 0;
    virtual void shutDown() = 0;
};
