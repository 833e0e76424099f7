/*
 * Moves each text from the calling thread to the speech queue, which polls the speaker until it is
 * silent, and from there to the main queue, where it is spoken. Shutdown and destruction are
 * checked at each stage, so waiting texts are dropped.
 */
#include "spots/intake/AlertSpeech.h"

#include "platform/DebugLog.h"
#include "spots/intake/AlertSpeaker.h"

#include <thread>

namespace {
constexpr std::chrono::milliseconds speakerPollStep{10};
} // namespace

AlertSpeech::AlertSpeech(AlertSpeaker &speaker, Setting<QString> &selectedVoice, std::function<bool()> shuttingDown,
                         Pause pause)
    : m_speaker(speaker)
    , m_selectedVoice(selectedVoice)
    , m_shuttingDown(std::move(shuttingDown))
    , m_pause(pause ? std::move(pause) : Pause([](std::chrono::milliseconds step) { std::this_thread::sleep_for(step); }))
    , m_queue(DispatchQueue::createSerial(QLatin1String(speechQueueLabel)))
{
}

AlertSpeech::~AlertSpeech()
{
    // Set before the drain, so a job polling the speaker leaves its loop at the next look instead
    // of waiting for the speech to end.
    m_destroying = true;
    // Jobs still queued see the flag and end at once; none may outlive this.
    const DispatchQueuePtr queue = speechQueue();
    if (queue->pendingJobs() > 0)
        queue->drain();
}

void AlertSpeech::setSpeechQueue(DispatchQueuePtr queue)
{
    if (!queue)
        return;
    std::lock_guard lock(m_queueMutex);
    m_queue = std::move(queue);
}

DispatchQueuePtr AlertSpeech::speechQueue() const
{
    // The lock covers only the copying of the pointer; callers use the queue after it is released.
    std::lock_guard lock(m_queueMutex);
    return m_queue;
}

bool AlertSpeech::stopping() const
{
    // An empty callback counts as not shutting down.
    return m_destroying || (m_shuttingDown && m_shuttingDown());
}

void AlertSpeech::queueSpeechString(const QString &text)
{
    speechQueue()->async([this, text] { speakInBackground(text); });
}

void AlertSpeech::speakInBackground(const QString &text)
{
    while (!stopping() && m_speaker.isSpeaking())
        m_pause(speakerPollStep);
    if (stopping())
        return;
    // Handed over before the next text looks at the speaker, so that text
    // waits for this one.
    DispatchQueue::main()->sync([this, &text] {
        // Checked again because stopping may begin while this job waits for the main queue.
        if (!stopping())
            m_speaker.speak(text);
    });
}

void AlertSpeech::voicesPopUpChanged(const QString &title)
{
    if (title.isEmpty())
        return;
    const QString voiceID = m_speaker.voiceIdentifierNamed(title);
    debugLog(QStringLiteral("voicesPopUpChanged:selectedVoiceID:[%1]").arg(voiceID));
    // A name no installed voice has stores an empty identifier, which selects the default voice.
    m_selectedVoice.set(voiceID);
    m_speaker.useVoiceAndDemonstrate(voiceID);
}
