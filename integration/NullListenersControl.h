#pragma once

#include "integration/ListenersControl.h"

// The ListenersControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullListenersControl : public ListenersControl
{
public:
    void startListeningForWakeup() override {}
    void startListeningForWSJTX_UDP() override {}
    void startListeningForWSJT_TCP() override {}
    void stopListeningForWakeup() override {}
    void stopListeningForWSJTX_UDP() override {}
    void stopListeningForWSJT_TCP() override {}
    WsjtListenerStatus wsjtListenerStatus() const override { return {}; }
    void maintainWsjtCalls() override {}
    void setDXLabServerDebug(bool) override {}
    void disconnectDXLabSockets() override {}
};
