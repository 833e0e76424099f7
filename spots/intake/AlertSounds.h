#pragma once

#include <QList>
#include <QString>

class AlertSoundPlayer;

// The alarm sounds the operator can choose from: the desktop theme's and the
// user's own, in the order of the alarm sound pop-up, whose index callers
// pass. Main thread.
class AlertSounds
{
public:
    struct Sound
    {
        QString title;
        QString path;
    };

    // The player must outlive the sounds.
    explicit AlertSounds(AlertSoundPlayer &player);

    void setSounds(const QList<Sound> &sounds);
    const QList<Sound> &sounds() const { return m_sounds; }

    // The index of the first sound of that title, -1 when none has it.
    int systemSoundIndex(const QString &title) const;
    // Plays the sound at the index; an index outside the list, or a sound
    // that will not play, beeps instead.
    void playSystemSound(int index);

private:
    AlertSoundPlayer &m_player;
    QList<Sound> m_sounds;
};
