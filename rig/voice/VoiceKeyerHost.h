#pragma once

#include <QString>
#include <functional>

// What the voice keyer asks of the rig controller and the keyer. Called on
// the main thread; transmit() keys PTT on the given queue and answers on
// the main thread.
class VoiceKeyerHost
{
public:
    enum class Queue { PlaySound, Speech };

    virtual ~VoiceKeyerHost() = default;

    virtual void setPollingDisabled(bool disabled) = 0;
    // PTT "ON" or "OFF" on the queue, then done on the main thread.
    virtual void transmit(Queue queue, bool on, std::function<void()> done) = 0;
    // Runs work off the main thread on the queue (speech rendering).
    virtual void runOnQueue(Queue queue, std::function<void()> job) = 0;

    // The keyer's repeat box and its interval in seconds.
    virtual bool repeatOn() const = 0;
    virtual int repeatIntervalSeconds() const = 0;
    // Stops whatever the keyer sends (CW, speech, a voice file) and repeat.
    virtual void cancelCW() = 0;
    // Saves the radio set, the rig preferences and the keyer preferences.
    virtual void saveRadioAndKeyerPrefs() = 0;
    // The keyer's status view.
    virtual void appendStatus(const QString &text) = 0;
    virtual void beep() = 0;
    virtual void alert(const QString &text, const QString &informativeText) = 0;
};
