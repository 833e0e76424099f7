#pragma once

#include "platform/DispatchQueue.h"
#include "rig/voice/VoiceKeyerHost.h"

#include <QObject>
#include <memory>

class MyRadioController;

// The voice keyer's host on the rig controller: PTT and the polling pause,
// the keyer's repeat and cancel, the controller's play-sound and speech
// queues, the preference saves. Once the controller goes (or the program
// quits) nothing reaches it any more.
class ControllerVoiceHost : public QObject, public VoiceKeyerHost
{
    Q_OBJECT

public:
    ControllerVoiceHost(MyRadioController &rig, std::function<void()> beep,
                        std::function<void()> saveKeyerPrefs = {}, QObject *parent = nullptr);
    ~ControllerVoiceHost() override;

    // Forgets the controller, waiting for a PTT change under way.
    void detach();
    // Lets the PTT changes queued so far reach the radio (bounded), then
    // forgets the controller: for the program's end.
    void drainAndDetach();

    void setPollingDisabled(bool disabled) override;
    void transmit(Queue queue, bool on, std::function<void()> done) override;
    void runOnQueue(Queue queue, std::function<void()> job) override;
    bool repeatOn() const override;
    int repeatIntervalSeconds() const override;
    void cancelCW() override;
    void saveRadioAndKeyerPrefs() override;
    void appendStatus(const QString &text) override;
    void beep() override;
    void alert(const QString &text, const QString &informativeText) override;

private:
    struct Shared;
    DispatchQueuePtr queueFor(Queue queue) const;

    std::shared_ptr<Shared> m_shared;
    DispatchQueuePtr m_playSound;
    DispatchQueuePtr m_speech;
    std::function<void()> m_beep;
    std::function<void()> m_saveKeyerPrefs;
};
