#pragma once

// What the delegate asks of the rig's memories and scan list.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullRigExtrasControl answers in its place.
class RigExtrasControl
{
public:
    virtual ~RigExtrasControl() = default;

    virtual void startMemoriesController() = 0;
    virtual void startScanListController() = 0;
};
