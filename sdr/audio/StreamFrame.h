#pragma once

#include <QByteArray>
#include <QtGlobal>

// One received packet's audio as an audio stream hands it to its consumer.
// The frame shares the received datagram instead of copying it: samples
// points into buffer and stays valid as long as the frame lives.
struct StreamFrame
{
    // DAX: two-channel samples of two 32-bit values each; Opus and remote
    // audio: bytes.
    qint32 numSamples = 0;
    // Bytes of one sample value: 4 for DAX, 1 for Opus and remote audio.
    qint32 sizeofSample = 0;
    QByteArray buffer;
    const char *samples = nullptr;
};

// The consumer of an audio stream's frames; called on the stream's run queue.
// It must not keep samples beyond the life of the frame.
class StreamFrameHandler
{
public:
    virtual ~StreamFrameHandler() = default;
    virtual void streamReceive(const StreamFrame &frame) = 0;
};

using DaxAudioStreamHandler = StreamFrameHandler;
using OpusStreamHandler = StreamFrameHandler;
using RemoteAudioHandler = StreamFrameHandler;
