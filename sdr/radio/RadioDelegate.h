#pragma once

class Radio;

// Who learns of a radio connection's state changes (the rig controller's
// FlexRadio port). Called on the main queue with the state current when the
// call runs, which may be later than the change that queued it.
class RadioDelegate
{
public:
    virtual ~RadioDelegate() = default;
    virtual void radioConnectionStateChange(Radio &radio, int state) = 0;
};
