#pragma once

#include "sdr/audio/StreamFrame.h"

#include <QByteArray>
#include <mutex>
#include <vector>

// Keeps a copy of every frame an audio stream hands on, as far as its samples go.
class RecordingFrameConsumer : public StreamFrameHandler
{
public:
    struct Seen
    {
        qint32 numSamples;
        qint32 sizeofSample;
        QByteArray samples; // the payload from samples to the end of the datagram
    };
    void streamReceive(const StreamFrame &frame) override
    {
        std::lock_guard lock(m_mutex);
        const qsizetype offset = frame.samples - frame.buffer.constData();
        m_frames.push_back({frame.numSamples, frame.sizeofSample, frame.buffer.mid(offset)});
    }
    std::vector<Seen> frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Seen> m_frames;
};
