#pragma once

#include <QString>
#include <memory>

class QSoundEffect;

// The program's own three sounds, loaded from the "sounds" folder of the
// shipped data files: "stack", "ding" (a job finished) and
// "camera_shutter" (a snapshot was taken). Each is loaded only when its
// "wav" file exists; playing a sound that was not loaded does nothing.
// Main thread.
class AppSounds
{
public:
    AppSounds();
    ~AppSounds();

    // Loads each of the three sounds found in the folder.
    void loadSounds(const QString &soundsFolder);

    bool hasStackSound() const { return bool(m_stackSound); }
    bool hasDingSound() const { return bool(m_dingSound); }
    bool hasCameraShutterSound() const { return bool(m_cameraShutterSound); }
    QString dingSoundPath() const;
    // True while a sound is still being read in; Qt reads it on a thread of
    // its own, and a sound dropped half-read leaves that read behind.
    bool stillLoading() const;

    void playStackSound();
    void playDingSound();
    void playCameraShutterSound();

private:
    static std::unique_ptr<QSoundEffect> loadSound(const QString &folder, const QString &name);

    std::unique_ptr<QSoundEffect> m_stackSound;
    std::unique_ptr<QSoundEffect> m_dingSound;
    std::unique_ptr<QSoundEffect> m_cameraShutterSound;
};
