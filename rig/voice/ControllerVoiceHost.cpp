/*
 * Carries the voice keyer's requests to the rig controller for as long as that controller exists.
 * The pointer to it lives in Shared behind a mutex, and detach sets it to null; the methods that
 * use the controller check it first. PTT changes run as jobs on one of two queues and report back
 * on the main queue.
 */
#include "rig/voice/ControllerVoiceHost.h"

#include "core/UserAlert.h"
#include "rig/core/MyRadioController.h"
#include "rig/keyer/CwKeyer.h"

#include <QColor>
#include <mutex>

// Held by shared_ptr so that a queued job can still lock the mutex and see the null pointer after
// the host itself is gone.
struct ControllerVoiceHost::Shared
{
    std::mutex mutex;
    MyRadioController *rig = nullptr;
};

ControllerVoiceHost::ControllerVoiceHost(MyRadioController &rig, std::function<void()> beep,
                                         std::function<void()> saveKeyerPrefs, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_playSound(rig.queues().playSound)
    , m_speech(rig.queues().sendSpeech)
    , m_beep(std::move(beep))
    , m_saveKeyerPrefs(std::move(saveKeyerPrefs))
{
    m_shared->rig = &rig;
    connect(&rig, &QObject::destroyed, this, &ControllerVoiceHost::detach);
}

ControllerVoiceHost::~ControllerVoiceHost() { detach(); }

void ControllerVoiceHost::detach()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->rig = nullptr;
}

void ControllerVoiceHost::drainAndDetach()
{
    // Draining must come before detach: a PTT job that runs afterwards finds no controller and
    // does nothing, so a queued "OFF" would be lost. The two limits add up to ten seconds.
    if (m_playSound)
        m_playSound->drain(std::chrono::seconds(5));
    if (m_speech)
        m_speech->drain(std::chrono::seconds(5));
    detach();
}

DispatchQueuePtr ControllerVoiceHost::queueFor(Queue queue) const
{
    // The queues are the host's own copies, so they can be used without asking the controller.
    return queue == Queue::Speech ? m_speech : m_playSound;
}

void ControllerVoiceHost::setPollingDisabled(bool disabled)
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->rig)
        m_shared->rig->setPollingDisabled(disabled);
}

void ControllerVoiceHost::transmit(Queue queue, bool on, std::function<void()> done)
{
    DispatchQueuePtr target = queueFor(queue);
    if (!target)
        return;
    // Captures the shared state and not this, as the job may outlive the host.
    target->async([shared = m_shared, on, done = std::move(done)] {
        {
            std::lock_guard lock(shared->mutex);
            // Without a controller done is not called, and the same holds when there is no queue.
            if (!shared->rig)
                return;
            // Called under the lock, which is what makes detach wait for a change in progress.
            shared->rig->setPTT(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
        }
        // Posted after the lock is released.
        DispatchQueue::main()->async(done);
    });
}

void ControllerVoiceHost::runOnQueue(Queue queue, std::function<void()> job)
{
    if (DispatchQueuePtr target = queueFor(queue))
        target->async(std::move(job));
}

bool ControllerVoiceHost::repeatOn() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->rig && m_shared->rig->cwKeyer().repeatOn();
}

int ControllerVoiceHost::repeatIntervalSeconds() const
{
    std::lock_guard lock(m_shared->mutex);
    // Five seconds stand in once the controller is gone.
    return m_shared->rig ? m_shared->rig->cwKeyer().settings().repeatIntervalSeconds : 5;
}

void ControllerVoiceHost::cancelCW()
{
    MyRadioController *rig = nullptr;
    {
        // The lock covers only the copying of the pointer; the mutex is not recursive, so a call
        // back into this host from cancelCW would otherwise deadlock.
        std::lock_guard lock(m_shared->mutex);
        rig = m_shared->rig;
    }
    if (rig)
        rig->cancelCW();
}

void ControllerVoiceHost::saveRadioAndKeyerPrefs()
{
    MyRadioController *rig = nullptr;
    {
        std::lock_guard lock(m_shared->mutex);
        rig = m_shared->rig;
    }
    if (!rig)
        return;
    // The interface state goes into the current radio set first, so that the save after it
    // includes it.
    rig->saveUIToCurrentRadioSet();
    rig->saveRadioPrefs();
    if (m_saveKeyerPrefs)
        m_saveKeyerPrefs();
}

void ControllerVoiceHost::appendStatus(const QString &text)
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->rig)
        m_shared->rig->appendStatusString(text, QColor(), true);
}

void ControllerVoiceHost::beep()
{
    if (m_beep)
        m_beep();
}

void ControllerVoiceHost::alert(const QString &text, const QString &informativeText)
{
    UserAlertPresenter::presentWarning(text, informativeText, QStringLiteral("VoiceKeyer"));
}
