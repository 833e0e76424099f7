#pragma once

#include "rig/voice/AudioDeviceSource.h"
#include "rig/voice/SpeechSynthesizer.h"
#include "rig/voice/VoiceKeyer.h"
#include "rig/voice/VoiceKeyerHost.h"
#include "rig/voice/VoicePlayer.h"
#include "rig/voice/VoiceRecorder.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

class FixedDeviceSource : public AudioDeviceSource
{
public:
    QList<AudioDeviceInfo> list;
    QList<AudioDeviceInfo> audioDevices() const override { return list; }
};

// Keeps what it was asked to do; the test answers for the media backend.
class RecordingPlayer : public VoicePlayer
{
public:
    Events events;
    QStringList calls; // "load <path> <uid>", "play", "stop"
    QStringList loadedPaths;
    void setEvents(Events e) override { events = std::move(e); }
    void load(const QString &path, const QByteArray &uid) override
    {
        calls.append(QStringLiteral("load %1 %2").arg(path, QString::fromUtf8(uid)));
        loadedPaths.append(path);
    }
    void play() override { calls.append(QStringLiteral("play")); }
    void stop() override { calls.append(QStringLiteral("stop")); }
    int loads() const { return int(loadedPaths.size()); }
    QString lastLoadedPath() const { return loadedPaths.isEmpty() ? QString() : loadedPaths.last(); }
};

class IdleRecorder : public VoiceRecorder
{
public:
    void setEvents(Events) override {}
    QString start(const QString &) override { return QStringLiteral("no input in tests"); }
    void stop() override {}
    bool isRecording() const override { return false; }
    Levels levels() const override { return {}; }
};

// Writes the file at start, as the encoder does, and finishes at stop.
class FileRecorder : public VoiceRecorder
{
public:
    Events events;
    bool recording = false;
    void setEvents(Events e) override { events = std::move(e); }
    QString start(const QString &path) override
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("m4a");
        recording = true;
        return {};
    }
    void stop() override { recording = false; }
    bool isRecording() const override { return recording; }
    Levels levels() const override { return {-20.0, -100.0, 61.4}; }
};

// The controller's side, in order: "poll off", "PTT ON", "PTT OFF", "poll on", ...
class FakeVoiceHost : public VoiceKeyerHost
{
public:
    QStringList events;
    QStringList alerts;
    QStringList status;
    bool repeat = false;
    int interval = 5;
    int beeps = 0;
    int saves = 0;
    int cancels = 0;

    void setPollingDisabled(bool disabled) override { events.append(disabled ? "poll off" : "poll on"); }
    void transmit(Queue, bool on, std::function<void()> done) override
    {
        events.append(on ? "PTT ON" : "PTT OFF");
        done();
    }
    void runOnQueue(Queue, std::function<void()> job) override { job(); }
    bool repeatOn() const override { return repeat; }
    int repeatIntervalSeconds() const override { return interval; }
    void cancelCW() override { ++cancels; }
    void saveRadioAndKeyerPrefs() override { ++saves; }
    void appendStatus(const QString &text) override { status.append(text); }
    void beep() override { ++beeps; }
    void alert(const QString &text, const QString &) override { alerts.append(text); }
};

// A voice keyer on fakes, its voice folder in a temporary folder and its
// delayed jobs (the countdown's seconds) stepped by the test.
struct VoiceFixture
{
    QTemporaryDir home;
    QString folder = home.path() + QStringLiteral("/recorded_voice_files");
    FixedDeviceSource devices;
    RecordingPlayer player;
    IdleRecorder recorder;
    FakeVoiceHost host;
    std::shared_ptr<SpeechSynthesizer> speech;
    std::deque<std::pair<int, std::function<void()>>> delayed;
    std::unique_ptr<VoiceKeyer> keyer;

    explicit VoiceFixture(std::shared_ptr<SpeechSynthesizer> synthesizer = {});
    void make();
    QString addFile(const QString &relativePath, const QByteArray &content = "RIFF");
    // Runs the oldest delayed job; false when none waits.
    bool stepDelayed();
};
