#pragma once

#include <QString>
#include <functional>

// Records the default input into a file with live levels. The events
// arrive on the main thread.
class VoiceRecorder
{
public:
    struct Events
    {
        // The recording ended by itself (its time limit) or after stop().
        std::function<void(bool successfully)> finished;
        std::function<void(const QString &reason)> failed;
    };
    struct Levels
    {
        double leftDb = -160.0;
        double rightDb = -160.0;
        double elapsedSeconds = 0.0;
    };

    virtual ~VoiceRecorder() = default;
    virtual void setEvents(Events events) = 0;
    // Empty when recording started, else why not.
    virtual QString start(const QString &path) = 0;
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
    virtual Levels levels() const = 0;
};
