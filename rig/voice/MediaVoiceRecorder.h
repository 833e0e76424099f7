#pragma once

#include "rig/voice/VoiceRecorder.h"

#include <QObject>

class QAudioInput;
class QAudioSource;
class QIODevice;
class QMediaCaptureSession;
class QMediaRecorder;

// AAC in an MPEG-4 audio file (m4a), 44100 Hz, two channels, high quality,
// at most an hour, from the default input; a QAudioSource on the same
// input measures the levels.
class MediaVoiceRecorder : public QObject, public VoiceRecorder
{
    Q_OBJECT

public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;
    static constexpr qint64 maxDurationMs = 3600 * 1000;

    explicit MediaVoiceRecorder(QObject *parent = nullptr);
    ~MediaVoiceRecorder() override;

    void setEvents(Events events) override { m_events = std::move(events); }
    QString start(const QString &path) override;
    void stop() override;
    bool isRecording() const override;
    Levels levels() const override;

private:
    void ensureSession();
    void startMeter();
    void stopMeter();
    void readMeter();
    void recorderStateChanged();

    Events m_events;
    QMediaCaptureSession *m_session = nullptr;
    QAudioInput *m_input = nullptr;
    QMediaRecorder *m_recorder = nullptr;
    QAudioSource *m_meterSource = nullptr;
    QIODevice *m_meterDevice = nullptr;
    double m_leftDb = -160.0;
    double m_rightDb = -160.0;
    bool m_stopping = false;
};
