#pragma once

#include <QByteArray>

// What the rig controller writes to the port router's device besides the
// radio's CAT bytes: the built-in WinKeyer's channel and the control channel
// the device's band decoder reads. The router lives in rig/serial; app/ hands
// it over. Any thread may call these.
class RouterChannels
{
public:
    virtual ~RouterChannels() = default;

    // Both ends of the WinKey channel are open.
    virtual bool winkeyChannelOpen() const = 0;
    // The WinKey channel's write descriptor, -1 when closed (for the log).
    virtual int winkeyWriteDescriptor() const = 0;
    // False when the channel is closed or the router has gone.
    virtual bool writeWinkey(const QByteArray &bytes) = 0;
    // Sets the WinKeyer's speed pot to 5..50 WPM and asks where it stands;
    // the answer arrives on the WinKey read channel. Waits 50 ms between the
    // two writes, so never on the main thread.
    virtual void requestSpeedPot() = 0;

    // The control channel's write end is open.
    virtual bool controlChannelOpen() const = 0;
    virtual bool writeControl(const QByteArray &bytes) = 0;
    // The device was opened with band decoding on.
    virtual bool bandDecodingEnabled() const = 0;
};
