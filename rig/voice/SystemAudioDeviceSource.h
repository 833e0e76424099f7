#pragma once

#include "rig/voice/AudioDeviceSource.h"

// The devices of QMediaDevices: each output with the input channels of the
// input of the same identifier (a duplex device), then the inputs that have
// no output, with no output channels.
class SystemAudioDeviceSource : public AudioDeviceSource
{
public:
    QList<AudioDeviceInfo> audioDevices() const override;
};
