#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Plays one sound file on one output device. load() answers through
// loaded or failed, play() through finished or failed; stop() ends a
// playback and answers nothing. Every answer arrives on the main thread.
class VoicePlayer
{
public:
    struct Events
    {
        std::function<void()> loaded;
        std::function<void(const QString &reason)> failed;
        std::function<void()> finished;
    };

    virtual ~VoicePlayer() = default;
    virtual void setEvents(Events events) = 0;
    virtual void load(const QString &path, const QByteArray &deviceUid) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
};
