#pragma once

#include "spots/intake/AlertSoundPlayer.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

// Every named sound of the program, from the "sounds" folder of the shipped
// data files: "stack" (a call joined the stack), "ding" (a job finished),
// "camera_shutter" (a snapshot was taken), and the entry panel's "lookup",
// "log", "clublogok" and "clublogerror". A sound plays only when its "wav"
// file was found at loading; one without a file stays silent. Whether the
// user's sound setting lets a sound play is each caller's question, asked
// where the caller has always asked it. It also plays the alarm sounds the
// operator picks from the desktop's and the user's sound folders. Main thread.
class AppSounds : public AlertSoundPlayer
{
public:
    using PlayListener = std::function<void(const QString &name)>;

    AppSounds();
    ~AppSounds() override;

    // Finds each sound's file in the folder. The stack's, the jobs' and the
    // snapshot's sounds are read in at once; the entry panel's wait for their
    // first play, as many operators never hear them.
    void loadSounds(const QString &soundsFolder);

    bool hasSound(const QString &name) const;
    // The file found for the sound at loading, or empty.
    QString soundPath(const QString &name) const;
    void playSound(const QString &name);

    bool hasStackSound() const { return hasSound(QStringLiteral("stack")); }
    bool hasDingSound() const { return hasSound(QStringLiteral("ding")); }
    bool hasCameraShutterSound() const { return hasSound(QStringLiteral("camera_shutter")); }
    QString dingSoundPath() const { return soundPath(QStringLiteral("ding")); }
    // True while a sound is still being read in; Qt reads it on a thread of
    // its own, and a sound dropped half-read leaves that read behind.
    bool stillLoading() const;

    void playStackSound() { playSound(QStringLiteral("stack")); }
    void playDingSound() { playSound(QStringLiteral("ding")); }
    void playCameraShutterSound() { playSound(QStringLiteral("camera_shutter")); }

    // An alarm sound file of any format the media backend reads (the
    // desktop theme's are Ogg); false when the file cannot be read.
    bool playFile(const QString &path) override;
    void beep() override;

    // Tests hear what would play: with a listener set, a sound whose file
    // was found goes to the listener instead of the speakers.
    void setPlayListener(PlayListener listener) { m_playListener = std::move(listener); }

private:
    struct Sound
    {
        QString path;
        std::unique_ptr<QSoundEffect> effect; // null until read in
    };

    void findSound(const QString &folder, const char *name, bool readInNow);
    static std::unique_ptr<QSoundEffect> readIn(const QString &path);

    std::map<QString, Sound> m_sounds; // only the sounds whose file was found
    // One alarm sound at a time; made at the first alarm.
    std::unique_ptr<QAudioOutput> m_alarmOutput;
    std::unique_ptr<QMediaPlayer> m_alarmPlayer;
    PlayListener m_playListener;
};
