#pragma once

#include <QString>

// Speaks a text into a sound file. Blocks the caller: run it on a queue.
class SpeechSynthesizer
{
public:
    virtual ~SpeechSynthesizer() = default;
    // Empty on success, else why no file was made.
    virtual QString speakToFile(const QString &text, const QString &voice, const QString &path) = 0;
};
