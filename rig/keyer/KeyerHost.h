#pragma once

#include <QString>
#include <functional>

// What the keyer asks of the rig controller. The status outputs hand their
// work to the main queue themselves; the keyer calls everything from its own
// queues without holding its lock.
class KeyerHost
{
public:
    virtual ~KeyerHost() = default;

    // Rig control is on and the rig port open.
    virtual bool rigPortUsable() = 0;
    // The PTT/keyer port is open and its device still present.
    virtual bool keyerPortUsable() = 0;
    virtual bool pollingDisabled() = 0;
    virtual void setPollingDisabled(bool disabled) = 0;
    virtual void setPTT(bool on) = 0;
    // Raises or drops the DTR keying line; false when the port is gone.
    virtual bool setKeyingLine(bool down) = 0;

    // The senders of a batch and their stops, by method.
    virtual void sendRadioCW(const QString &text) = 0;
    virtual void cancelRadioCW() = 0;
    virtual void sendRouterCW(const QString &text) = 0;
    virtual void sendWKUSBCW(const QString &text) = 0;
    virtual void clearWinKeyerBuffer() = 0;
    virtual bool winKeyerBusy() = 0;
    // The voice keyer's speech and recorded message.
    virtual void stopVoiceKeyer() = 0;

    // Status outputs.
    virtual void appendStatusString(const QString &text, bool scroll) = 0;
    virtual void startKeyerProgressIndicator(bool on) = 0;
    virtual void enableKeyerSendControls(bool on) = 0;
    // Whole seconds to the next repeat; negative blanks the countdown.
    virtual void showCountdown(int seconds) = 0;
    virtual void clearRepeatBox() = 0;
    virtual void beep() = 0;
    virtual void alert(const QString &text) = 0;

    // Where the work runs: a batch on the CW send queue, DTR keying on a
    // high-priority thread, the end of a timed batch on the main queue later.
    virtual void runOnSendQueue(std::function<void()> job) = 0;
    virtual void runKeying(std::function<void()> job) = 0;
    virtual void runOnMainAfter(double seconds, std::function<void()> job) = 0;
};
