#pragma once

#include <QString>
#include <functional>

// What the WinKeyer asks of the rig controller: its port under the keying
// lock, the CW send queue, and the keyer's outputs. Called from the read
// channel's thread, the send queue and the caller's thread; the outputs hand
// their work to the main queue themselves.
class WinKeyerHost
{
public:
    virtual ~WinKeyerHost() = default;

    // Runs io with the PTT/keyer port's descriptor under the keying lock
    // while the port is usable (open, its device present); false otherwise.
    virtual bool withKeyerPort(const std::function<void(int fd)> &io) = 0;
    virtual void runOnSendQueue(std::function<void()> job) = 0;
    // The keyer's batch is over: polling resumes, the send controls return.
    virtual void batchEnded() = 0;
    // The speed pot moved: the keyer's speed and its window follow.
    virtual void speedFromPot(int wordsPerMinute) = 0;
    // Text for the keyer's status view: keyed is in the text colour, a
    // problem is shown so the operator sees it.
    virtual void showKeyed(const QString &text) = 0;
    virtual void showProblem(const QString &text) = 0;
    virtual bool debugMode() = 0;
};
