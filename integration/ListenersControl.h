#pragma once

#include "integration/WsjtListenerStatus.h"

// What the delegate asks of the network listeners (wake-up, WSJT-X UDP, WSJT TCP).
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullListenersControl answers in its place.
class ListenersControl
{
public:
    virtual ~ListenersControl() = default;

    virtual void startListeningForWakeup() = 0;
    virtual void startListeningForWSJTX_UDP() = 0;
    virtual void startListeningForWSJT_TCP() = 0;
    virtual void stopListeningForWakeup() = 0;
    virtual void stopListeningForWSJTX_UDP() = 0;
    virtual void stopListeningForWSJT_TCP() = 0;
    // Read by the heart beat to report a silent WSJT-X.
    virtual WsjtListenerStatus wsjtListenerStatus() const = 0;
    // Every two hours, on the cache queue.
    virtual void maintainWsjtCalls() = 0;
    // Switches the DXLab-style server's debug output (it follows the rig's).
    virtual void setDXLabServerDebug(bool on) = 0;
    // The rig stopped talking to the radio: the command server drops its
    // clients (when its switch is on) and goes on accepting. Any thread.
    virtual void disconnectDXLabSockets() = 0;
};
