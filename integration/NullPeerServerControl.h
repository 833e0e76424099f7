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
    void radioReport(double, const QString &, const QString &, const QString &, bool) override {}
    void lookupReport(const QString &, const QString &, double, const QString &, const QString &,
                      const QString &) override {}
};
