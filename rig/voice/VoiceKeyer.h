#pragma once

#include "rig/voice/AudioDeviceList.h"
#include "rig/voice/VoiceFileList.h"
#include "rig/voice/VoiceKeyerHost.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class AudioDeviceSource;
class QTimer;
class SpeechSynthesizer;
class VoicePlayer;
class VoiceRecorder;

// The voice keyer: the output devices, the voice files, playback of a file
// or of rendered speech on the chosen device with PTT held and polling
// paused, repeated with the keyer's interval and countdown, and recording
// new voice files. Main thread. Reads the settings it needs through the
// functions it is given, never a window.
class VoiceKeyer : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        AudioDeviceSource &devices;
        VoicePlayer &player;
        std::shared_ptr<SpeechSynthesizer> speech;
        VoiceRecorder &recorder;
        VoiceKeyerHost &host;
        std::function<QString()> voiceFolder;
        std::function<QString()> selectedVoice;
    };
    // Runs a job after a delay in milliseconds on the main thread; tests
    // hand their own to step the countdown.
    using After = std::function<void(int milliseconds, std::function<void()> job)>;

    static constexpr const char *lastFileKey = "last_sound_file_played";
    static constexpr const char *noFileSelected = "No Pre-Recorded Voice File Selected.";

    explicit VoiceKeyer(Parts parts, QObject *parent = nullptr);
    ~VoiceKeyer() override;
    void setAfter(After after) { m_after = std::move(after); }

    // ---- Output devices ----
    void updateAudioDeviceList();
    QStringList deviceNames() const { return m_devices.names(); }
    int selectedDeviceIndex() const { return m_devices.selectedIndex(); }
    // The output-device pop-up changed: the choice is stored and the radio
    // set, rig and keyer preferences saved.
    void soundDeviceChanged(int index);
    // The selected device's identifier, empty when none is selected.
    QByteArray getSoundDevice() const { return m_devices.soundDevice(); }

    // ---- Voice files ----
    void loadSoundFiles();
    QStringList voiceFileTitles() const { return m_files.titles(); }
    int selectedFileIndex() const { return m_selectedFile; }
    void soundFileSelected(int index);
    // A submenu item: what is sent stops, the file is selected and played.
    void topSoundSelected(int index);
    void playRecorded();

    // ---- Speech ----
    void sendSpeech(const QString &text);

    // ---- Any playback ----
    bool isPlaying() const { return m_state != State::Idle; }
    // The keyer's cancel: the playback, its countdown and a rendering end.
    void stop();

    // ---- Recording ----
    // Where a new recording is proposed: a free name in the voice folder.
    QString proposedRecordingPath() const;
    bool startRecording(const QString &path);
    void stopRecording();
    bool isRecording() const { return m_recording; }

signals:
    void devicesChanged();
    void filesChanged();
    void fileSelectionChanged(int index);
    void sendControlsEnabled(bool enabled);
    void progressRunning(bool running);
    // Seconds to the next repeat; negative blanks the countdown.
    void countdownChanged(int seconds);
    void recordingChanged(bool recording);
    // Levels 0 to 8 and the elapsed time, every tenth of a second.
    void meters(double left, double right, const QString &elapsed);
    // A problem to show beside the voice controls.
    void message(const QString &text);

private:
    enum class State { Idle, Rendering, Loading, Keying, Playing, Unkeying, Countdown };
    struct Playback
    {
        QString path;
        QString speechText;    // empty for a voice file
        VoiceKeyerHost::Queue queue = VoiceKeyerHost::Queue::PlaySound;
        bool removeAfter = false;
    };

    std::function<void()> guarded(std::function<void()> job);
    void saveSoundFileSelection();
    void begin(Playback playback);
    void loadForPlaying();
    void playerLoaded();
    void playerFinished();
    void playerFailed(const QString &reason);
    void unkey(bool continueLoop);
    void afterPlaying();
    void countDown(int seconds);
    void speechRendered(quint64 generation, const QString &path, const QString &error);
    void finish();
    void recorderFinished(bool successfully);
    void showMeters();
    void problem(const QString &text, bool alert);

    AudioDeviceSource &m_deviceSource;
    VoicePlayer &m_player;
    std::shared_ptr<SpeechSynthesizer> m_speech;
    VoiceRecorder &m_recorder;
    VoiceKeyerHost &m_host;
    std::function<QString()> m_voiceFolder;
    std::function<QString()> m_selectedVoice;
    After m_after;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    AudioDeviceList m_devices;
    VoiceFileList m_files;
    int m_selectedFile = -1;

    State m_state = State::Idle;
    Playback m_playback;
    QByteArray m_device;
    // A stop moves it on: answers for an older playback are dropped.
    quint64 m_generation = 0;

    bool m_recording = false;
    QString m_voiceFileName;
    QTimer *m_meterTimer = nullptr;
};
