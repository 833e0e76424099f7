#pragma once

#include "integration/wsjtx/WsjtDecoderHost.h"

#include <QString>

// What the listeners' controller asks of the delegate besides the WSJT-X
// light: the listen box's state and tool tip. Main thread.
class ListenersHost : public WsjtDecoderHost
{
public:
    // The "Listen for WSJT-X UDP broadcasts" box is on.
    virtual bool wsjtListenBoxOn() const = 0;
    virtual void setWsjtListenToolTip(const QString &text) = 0;
    // Listening could not start (the port is taken): tell the operator.
    virtual void wsjtListenFailed(const QString &text) = 0;
};
