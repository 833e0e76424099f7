/*
 * Sets up a VoiceKeyer on fakes in two steps. The constructor prepares the folder, the preferences
 * and one output device; make() then builds the keyer and has it read devices and files, so a test
 * can add files or change the fakes in between.
 */
#include "tests/rig/voice/VoiceTestSupport.h"

#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
class NoSpeech : public SpeechSynthesizer
{
public:
    QString speakToFile(const QString &, const QString &, const QString &) override { return "no speech"; }
};
} // namespace

VoiceFixture::VoiceFixture(std::shared_ptr<SpeechSynthesizer> synthesizer)
    : speech(synthesizer ? std::move(synthesizer) : std::make_shared<NoSpeech>())
{
    QDir().mkpath(folder);
    Preferences prefs;
    for (const char *key : {AudioDeviceList::nameKey, AudioDeviceList::indexKey, VoiceKeyer::lastFileKey})
        prefs.remove(QString::fromLatin1(key));
    devices.list = {{"out-1", "Speakers", 0, 2}};
}

void VoiceFixture::make()
{
    keyer = std::make_unique<VoiceKeyer>(VoiceKeyer::Parts{devices, player, speech, recorder, host,
                                                           [this] { return folder; }, [] { return QString(); }});
    // Jobs are queued with their delay instead of being timed; stepDelayed() runs them in queue
    // order, whatever the delays are.
    keyer->setAfter([this](int ms, std::function<void()> job) { delayed.emplace_back(ms, std::move(job)); });
    keyer->updateAudioDeviceList();
    keyer->loadSoundFiles();
}

QString VoiceFixture::addFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = folder + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

bool VoiceFixture::stepDelayed()
{
    if (delayed.empty())
        return false;
    // The job leaves the queue before it runs, so it may queue a successor or step again without
    // being run twice.
    auto job = std::move(delayed.front().second);
    delayed.pop_front();
    job();
    return true;
}
