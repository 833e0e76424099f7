#pragma once

#include <QString>

// The synthesizer the alerts speak through: the program's own in the running
// program, a recording fake in tests. The desktop cannot tell whether another
// program is speaking, so only this synthesizer is waited for.
class AlertSpeaker
{
public:
    virtual ~AlertSpeaker() = default;

    // Any thread: whether the synthesizer is speaking now.
    virtual bool isSpeaking() const = 0;

    // The rest on the main thread only.
    virtual void speak(const QString &text) = 0;
    // The identifier of the first installed voice of that name; empty when
    // no voice has it.
    virtual QString voiceIdentifierNamed(const QString &name) const = 0;
    // A new synthesizer with the voice (the default one for an empty
    // identifier) replaces the old one and speaks the voice's demonstration text.
    virtual void useVoiceAndDemonstrate(const QString &voiceIdentifier) = 0;
};
