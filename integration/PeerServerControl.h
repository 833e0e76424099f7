#pragma once

#include <QString>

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
    // The radio's displayed state changed (frequency in MHz; all empty when its
    // driver stops): a radio report for a connected peer.
    virtual void radioReport(double megahertz, const QString &band, const QString &mode, const QString &power,
                             bool debug) = 0;
    // A lookup result is shown: a lookup report for a connected peer.
    virtual void lookupReport(const QString &call, const QString &time, double megahertz, const QString &firstName,
                              const QString &entityName, const QString &beam) = 0;
};
