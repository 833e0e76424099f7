#include "app/AppSounds.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

AppSounds::AppSounds() = default;

AppSounds::~AppSounds() = default;

std::unique_ptr<QSoundEffect> AppSounds::loadSound(const QString &folder, const QString &name)
{
    const QString path = QStringLiteral("%1/%2.wav").arg(folder, name);
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto sound = std::make_unique<QSoundEffect>();
    sound->setSource(QUrl::fromLocalFile(path));
    return sound;
}

void AppSounds::loadSounds(const QString &soundsFolder)
{
    m_stackSound = loadSound(soundsFolder, QStringLiteral("stack"));
    m_dingSound = loadSound(soundsFolder, QStringLiteral("ding"));
    m_cameraShutterSound = loadSound(soundsFolder, QStringLiteral("camera_shutter"));
}

QString AppSounds::dingSoundPath() const
{
    return m_dingSound ? m_dingSound->source().toLocalFile() : QString();
}

bool AppSounds::stillLoading() const
{
    for (const auto *sound : {m_stackSound.get(), m_dingSound.get(), m_cameraShutterSound.get()}) {
        if (sound && sound->status() == QSoundEffect::Loading)
            return true;
    }
    return false;
}

void AppSounds::playStackSound()
{
    if (m_stackSound)
        m_stackSound->play();
}

void AppSounds::playDingSound()
{
    if (m_dingSound)
        m_dingSound->play();
}

void AppSounds::playCameraShutterSound()
{
    if (m_cameraShutterSound)
        m_cameraShutterSound->play();
}
