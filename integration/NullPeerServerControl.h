#pragma once

#include "integration/PeerServerControl.h"

// The PeerServerControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullPeerServerControl : public PeerServerControl
{
public:
    bool running() const override { return false; }
    void restartServerTimer() override {}
    bool connected() const override { return false; }
    void disconnectRemoteService() override {}
    void stopServer() override {}
};
