#pragma once

#include "spots/intake/AlertSoundPlayer.h"
#include "spots/intake/AlertSpeaker.h"

#include <QStringList>
#include <atomic>
#include <mutex>

// Hears what the alerts would play: the files handed over and the beeps.
class FakeSoundPlayer : public AlertSoundPlayer
{
public:
    bool playFile(const QString &path) override
    {
        played.append(path);
        return !unplayable.contains(path);
    }
    void beep() override { played.append(QStringLiteral("beep")); }

    QStringList played;
    QStringList unplayable;
};

// Records what it is asked to say; "speaking" stays on until the test ends it.
class FakeSpeaker : public AlertSpeaker
{
public:
    bool isSpeaking() const override { return speaking; }
    void speak(const QString &text) override
    {
        std::lock_guard lock(mutex);
        spoken.append(text);
    }
    QString voiceIdentifierNamed(const QString &name) const override
    {
        return voices.contains(name) ? QStringLiteral("voice.") + name : QString();
    }
    void useVoiceAndDemonstrate(const QString &voiceIdentifier) override
    {
        std::lock_guard lock(mutex);
        spoken.append(QStringLiteral("demonstration of [%1]").arg(voiceIdentifier));
    }

    QStringList said()
    {
        std::lock_guard lock(mutex);
        return spoken;
    }

    std::atomic<bool> speaking{false};
    QStringList voices;

private:
    std::mutex mutex;
    QStringList spoken;
};
