/*
 * Finds the program's named wav files, plays them through one QSoundEffect each, and plays freely
 * chosen alarm files through a single media player. loadSounds fills the map that the queries and
 * playSound work from, so before it runs every named sound is silent. A play listener, when set,
 * takes the place of both kinds of playback.
 */
#include "app/AppSounds.h"

#include "platform/DebugLog.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace {

// The stack and the jobs may play at any moment, so these are ready first.
constexpr const char *soundsReadAtLoading[] = {"stack", "ding", "camera_shutter"};
// The entry panel's own.
constexpr const char *soundsReadAtFirstPlay[] = {"lookup", "log", "clublogok", "clublogerror"};

} // namespace

// Defined here, like the destructor, because the header only forward-declares the Qt sound classes
// that the unique_ptr members must be able to delete.
AppSounds::AppSounds() = default;

AppSounds::~AppSounds() = default;

std::unique_ptr<QSoundEffect> AppSounds::readIn(const QString &path)
{
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(path));
    return effect;
}

void AppSounds::findSound(const QString &folder, const char *name, bool readInNow)
{
    // Both parts go in with one arg call, so a folder name that itself contains "%2" is left
    // alone. Folder "/x/sounds" and name "ding" give "/x/sounds/ding.wav".
    const QString path = QStringLiteral("%1/%2.wav").arg(folder, QLatin1String(name));
    if (!QFileInfo(path).isFile())
        return;
    m_sounds[QLatin1String(name)] = Sound{path, readInNow ? readIn(path) : nullptr};
}

void AppSounds::loadSounds(const QString &soundsFolder)
{
    // Drops the effects of an earlier load too, so a sound missing from the new folder does not
    // linger from the old one.
    m_sounds.clear();
    for (const char *name : soundsReadAtLoading)
        findSound(soundsFolder, name, true);
    for (const char *name : soundsReadAtFirstPlay)
        findSound(soundsFolder, name, false);
}

bool AppSounds::hasSound(const QString &name) const
{
    return m_sounds.count(name) > 0;
}

QString AppSounds::soundPath(const QString &name) const
{
    const auto found = m_sounds.find(name);
    return found == m_sounds.end() ? QString() : found->second.path;
}

bool AppSounds::stillLoading() const
{
    for (const auto &[name, sound] : m_sounds) {
        // A sound not yet read in has no effect and does not count; nor does one whose read
        // failed, so waiting on this ends.
        if (sound.effect && sound.effect->status() == QSoundEffect::Loading)
            return true;
    }
    return false;
}

void AppSounds::playSound(const QString &name)
{
    const auto found = m_sounds.find(name);
    if (found == m_sounds.end())
        return;
    // Comes before the first-play read, so a listener does not cause a file to be read in.
    if (m_playListener) {
        m_playListener(name);
        return;
    }
    Sound &sound = found->second;
    if (!sound.effect)
        sound.effect = readIn(sound.path);
    sound.effect->play();
}

bool AppSounds::playFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    // The file test has already passed, so a listener hears only of readable files.
    if (m_playListener) {
        m_playListener(path);
        return true;
    }
    // Made once and reused, so the error handler is connected once. The player does not own the
    // output; the header declares the output first, so it is destroyed after the player that uses
    // it.
    if (!m_alarmPlayer) {
        m_alarmOutput = std::make_unique<QAudioOutput>();
        m_alarmPlayer = std::make_unique<QMediaPlayer>();
        m_alarmPlayer->setAudioOutput(m_alarmOutput.get());
        // A file that turns out unplayable is only known once it is read.
        QObject::connect(m_alarmPlayer.get(), &QMediaPlayer::errorOccurred, m_alarmPlayer.get(),
                         [this](QMediaPlayer::Error, const QString &message) {
                             debugLog(QStringLiteral("playSystemSound:error [%1]").arg(message));
                             beep();
                         });
    }
    m_alarmPlayer->stop();
    m_alarmPlayer->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_alarmPlayer->play();
    // True means only that playback was asked for; a later decoding error ends in the beep above.
    return true;
}

void AppSounds::beep()
{
    QApplication::beep();
}
