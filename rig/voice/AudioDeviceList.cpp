/*
 * Keeps the list of usable output devices and the index of the chosen one, with the choice held in
 * the preferences. update filters the source's devices and looks the stored choice up again;
 * select changes it and writes it back. Indexes count places in the filtered list, not in the
 * system's.
 */
#include "rig/voice/AudioDeviceList.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"

void AudioDeviceList::update(const AudioDeviceSource &source)
{
    m_devices.clear();
    // Stays -1 if the stored device is absent; the preferences are not changed, so a later update
    // can find it again.
    m_selected = -1;
    for (const AudioDeviceInfo &device : source.audioDevices()) {
        debugLog(QStringLiteral("updateAudioDeviceList:theNumberOutputChannels: [%1] theNumberInputChannels:[%2] "
                                "device Name:[%3]")
                     .arg(device.outputChannels)
                     .arg(device.inputChannels)
                     .arg(device.name));
        if (device.outputChannels >= 1 && !device.name.isEmpty())
            m_devices.append(device);
    }
    Preferences prefs;
    const QString key = QString::fromLatin1(nameKey);
    if (prefs.contains(key)) {
        const QString storedName = prefs.stringValue(key);
        // Of two devices with the stored name, the stored index tells which.
        const int storedIndex = prefs.intValue(QString::fromLatin1(indexKey), 0);
        // With two devices named "USB" at 0 and 1, a stored index of 1 picks the second.
        if (storedIndex >= 0 && storedIndex < m_devices.size() && m_devices[storedIndex].name == storedName)
            m_selected = storedIndex;
        // Runs only if the index did not settle it, and takes the first device of that name.
        for (int i = 0; i < m_devices.size() && m_selected < 0; ++i)
            if (m_devices[i].name == storedName) {
                m_selected = i;
                break;
            }
    } else {
        const int index = prefs.intValue(QString::fromLatin1(indexKey), 0);
        if (index >= 0 && index < m_devices.size())
            m_selected = index;
    }
}

QStringList AudioDeviceList::names() const
{
    QStringList names;
    for (const AudioDeviceInfo &device : m_devices)
        names.append(device.name);
    return names;
}

QString AudioDeviceList::selectedName() const
{
    return m_selected >= 0 ? m_devices[m_selected].name : QString();
}

void AudioDeviceList::select(int index)
{
    // A refused index clears the selection but leaves the stored choice untouched.
    m_selected = index >= 0 && index < m_devices.size() ? index : -1;
    if (m_selected < 0)
        return;
    Preferences prefs;
    // Name and index are stored together because update needs both to tell namesakes apart.
    prefs.setString(QString::fromLatin1(nameKey), m_devices[m_selected].name);
    prefs.setInt(QString::fromLatin1(indexKey), m_selected);
}

QByteArray AudioDeviceList::soundDevice() const
{
    const QByteArray uid = m_selected >= 0 ? m_devices[m_selected].uid : QByteArray();
    debugLog(QStringLiteral("getSoundDevice:keyerUID:[%1]").arg(QString::fromUtf8(uid)));
    return uid;
}
