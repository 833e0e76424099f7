/*
 * Plays a sound by its list position and falls back to a beep. An index holds only for the list it
 * was looked up in, since setSounds replaces that list whole.
 */
#include "spots/intake/AlertSounds.h"

#include "platform/DebugLog.h"
#include "spots/intake/AlertSoundPlayer.h"

AlertSounds::AlertSounds(AlertSoundPlayer &player)
    : m_player(player)
{
}

void AlertSounds::setSounds(const QList<Sound> &sounds)
{
    m_sounds = sounds;
}

int AlertSounds::systemSoundIndex(const QString &title) const
{
    if (title.isEmpty())
        return -1;
    for (int index = 0; index < m_sounds.size(); ++index) {
        if (m_sounds.at(index).title == title)
            return index;
    }
    return -1;
}

void AlertSounds::playSystemSound(int index)
{
    // The -1 that systemSoundIndex gives for an unknown title ends here, as a beep.
    if (index < 0 || index >= m_sounds.size()) {
        m_player.beep();
        return;
    }
    const Sound &sound = m_sounds.at(index);
    if (!m_player.playFile(sound.path)) {
        // The operator still hears that something happened.
        debugLog(QStringLiteral("playSystemSound:cannot play [%1]").arg(sound.path));
        m_player.beep();
    }
}
