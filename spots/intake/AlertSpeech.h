#pragma once

#include "core/Setting.h"
#include "platform/DispatchQueue.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

class AlertSpeaker;

// Speaks alert texts one after another in the chosen voice. Callers on any
// thread queue a text and return at once; the speech queue waits until the
// synthesizer has finished what it was saying and then hands the text to it
// on the main queue, so queued texts are never cut short by the next one.
class AlertSpeech
{
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;
    static constexpr const char *speechQueueLabel = "com.quenbrysoftware.vlmr_app_controller_speech_queue";

    // The speaker and the setting must outlive the speech. The pause is how
    // the speech queue waits between looks at the speaker (a sleep; tests
    // move their clock instead).
    AlertSpeech(AlertSpeaker &speaker, Setting<QString> &selectedVoice, std::function<bool()> shuttingDown,
                Pause pause = {});
    // Waits for a text still being handed over; later ones are dropped.
    ~AlertSpeech();

    // The delegate's speech queue, in place of the one of this label the
    // speech starts with.
    void setSpeechQueue(DispatchQueuePtr queue);

    // Any thread.
    void queueSpeechString(const QString &text);
    // Runs on the speech queue only.
    void speakInBackground(const QString &text);

    // The voices pop-up's new title (main thread).
    void voicesPopUpChanged(const QString &title);

private:
    bool stopping() const;
    DispatchQueuePtr speechQueue() const;

    AlertSpeaker &m_speaker;
    Setting<QString> &m_selectedVoice;
    std::function<bool()> m_shuttingDown;
    Pause m_pause;
    // Alarms queue texts from any thread while waking may swap the queue.
    mutable std::mutex m_queueMutex;
    DispatchQueuePtr m_queue;
    std::atomic<bool> m_destroying{false};
};
