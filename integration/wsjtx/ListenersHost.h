#pragma once

#include "integration/wsjtx/WsjtDecoderHost.h"

#include <QString>

class DXLabRadio;

// What the listeners' controller asks of the delegate besides the WSJT-X
// light: the listen and command-server boxes' states and tool tips, the
// main window for a wake-up, and the radio the command server drives. Main
// thread.
class ListenersHost : public WsjtDecoderHost
{
public:
    // The "Listen for WSJT-X UDP broadcasts" box is on.
    virtual bool wsjtListenBoxOn() const = 0;
    virtual void setWsjtListenToolTip(const QString &text) = 0;
    // Listening could not start (the port is taken): tell the operator.
    virtual void wsjtListenFailed(const QString &text) = 0;

    // The "DXLab TCP server" box is on.
    virtual bool dxlabServerBoxOn() const = 0;
    virtual void setDXLabServerToolTip(const QString &text) = 0;
    virtual DXLabRadio &dxlabRadio() = 0;
    // Raises and activates the main window.
    virtual void bringUsFront() = 0;
};
