#pragma once

#include "rig/voice/AudioDeviceSource.h"

#include <QStringList>

// The output-device pop-up's list: the devices with at least one output
// channel and a name, in the system's order. Two devices of one name both
// stay listed; they are told apart by their place in the list.
class AudioDeviceList
{
public:
    static constexpr const char *nameKey = "sound_output_device_name";
    static constexpr const char *indexKey = "sound_output_device_index";

    // Rebuilds the list and selects the stored device: by name when a name
    // is stored, else by the stored index (0 when none).
    void update(const AudioDeviceSource &source);

    const QList<AudioDeviceInfo> &devices() const { return m_devices; }
    QStringList names() const;
    int selectedIndex() const { return m_selected; }
    QString selectedName() const;
    // Selects a device and stores the choice; an index outside the list
    // selects nothing.
    void select(int index);
    // The selected device's identifier; empty when nothing is selected.
    QByteArray soundDevice() const;

private:
    QList<AudioDeviceInfo> m_devices;
    int m_selected = -1;
};
