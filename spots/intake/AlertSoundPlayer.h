#pragma once

#include <QString>

// What plays the alert sounds: the program's sound service in the running
// program, a recording fake in tests.
class AlertSoundPlayer
{
public:
    virtual ~AlertSoundPlayer() = default;

    // Starts playing the sound file; false when it cannot be played.
    virtual bool playFile(const QString &path) = 0;
    virtual void beep() = 0;
};
