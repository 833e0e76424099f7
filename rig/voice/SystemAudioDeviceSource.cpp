/*
 * Builds one device list from Qt's separate lists of inputs and outputs, joining the two sides of
 * a device by identifier. Outputs come first in Qt's order, followed by the devices that can only
 * record.
 */
#include "rig/voice/SystemAudioDeviceSource.h"

#include <QAudioDevice>
#include <QMediaDevices>

QList<AudioDeviceInfo> SystemAudioDeviceSource::audioDevices() const
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    auto inputChannelsOf = [&inputs](const QByteArray &id) {
        for (const QAudioDevice &input : inputs)
            if (input.id() == id)
                return input.maximumChannelCount();
        // An output without an input of the same identifier has no input channels.
        return 0;
    };
    QList<AudioDeviceInfo> devices;
    // The last two values are input channels, then output channels: a headset with one microphone
    // channel and stereo sound ends in 1, 2.
    for (const QAudioDevice &output : outputs)
        devices.append({output.id(), output.description(), inputChannelsOf(output.id()), output.maximumChannelCount()});
    for (const QAudioDevice &input : inputs) {
        const bool alsoOutput = std::any_of(outputs.begin(), outputs.end(),
                                            [&input](const QAudioDevice &output) { return output.id() == input.id(); });
        if (!alsoOutput)
            devices.append({input.id(), input.description(), input.maximumChannelCount(), 0});
    }
    return devices;
}
