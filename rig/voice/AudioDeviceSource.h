#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One audio device as the system reports it.
struct AudioDeviceInfo
{
    QByteArray uid; // the system's own identifier, stable while the device is present
    QString name;
    int inputChannels = 0;
    int outputChannels = 0;
};

// Where the device list comes from: the system's multimedia devices in the
// program, a fixed list in tests.
class AudioDeviceSource
{
public:
    virtual ~AudioDeviceSource() = default;
    // Every device, inputs and outputs, in the system's order.
    virtual QList<AudioDeviceInfo> audioDevices() const = 0;
};
