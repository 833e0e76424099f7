#pragma once

// What the delegate asks of the peer server.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullPeerServerControl answers in its place.
class PeerServerControl
{
public:
    virtual ~PeerServerControl() = default;

    virtual bool running() const = 0;
    // Every ten seconds while the server is down and allowed.
    virtual void restartServerTimer() = 0;
    virtual bool connected() const = 0;
    virtual void disconnectRemoteService() = 0;
    virtual void stopServer() = 0;
};
