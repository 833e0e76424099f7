/*
 * Records the default audio input into a file and measures its level at the same time. The
 * recording goes through a capture session that is built once and reused, while the meter opens a
 * second stream on the same device for each recording and reads raw samples from it. The end of a
 * recording is reported when the recorder reaches its stopped state, whether a caller or the time
 * limit stopped it.
 */
#include "rig/voice/MediaVoiceRecorder.h"

#include "platform/DebugLog.h"

#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioSource>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <cmath>

MediaVoiceRecorder::MediaVoiceRecorder(QObject *parent) : QObject(parent) {}

// The capture session starts with the first recording, not with the program.
void MediaVoiceRecorder::ensureSession()
{
    if (m_recorder)
        return;
    m_session = new QMediaCaptureSession(this);
    m_input = new QAudioInput(this);
    m_recorder = new QMediaRecorder(this);
    m_session->setAudioInput(m_input);
    m_session->setRecorder(m_recorder);
    connect(m_recorder, &QMediaRecorder::recorderStateChanged, this, &MediaVoiceRecorder::recorderStateChanged);
    connect(m_recorder, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString &text) {
        debugLog(QStringLiteral("audioRecorderEncodeErrorDidOccur:[%1]").arg(text));
        // The meter ends here as well as in the state change, since an error need not come with a
        // change to the stopped state.
        stopMeter();
        if (m_events.failed)
            m_events.failed(text);
    });
    // The hour's limit: the recorder has none of its own.
    connect(m_recorder, &QMediaRecorder::durationChanged, this, [this](qint64 duration) {
        // The duration is in milliseconds, so the limit is 3600000. The state test keeps further
        // duration signals from asking for a stop once the recorder has left the recording state.
        if (duration >= maxDurationMs && m_recorder->recorderState() == QMediaRecorder::RecordingState)
            stop();
    });
}

MediaVoiceRecorder::~MediaVoiceRecorder()
{
    // No callback may reach the owner from here on: stopping the recorder below can still signal
    // its state change.
    m_events = {};
    stopMeter();
    if (m_recorder)
        m_recorder->stop();
}

QString MediaVoiceRecorder::start(const QString &path)
{
    // Input and codec are checked before the session is built, so a system that cannot record gets
    // its reason as text and nothing has been started.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return QStringLiteral("There is no audio input to record from.");
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    if (!format.isSupported(QMediaFormat::Encode))
        return QStringLiteral("AAC in an m4a file cannot be recorded on this system.");
    ensureSession();
    m_input->setDevice(device);
    m_recorder->setMediaFormat(format);
    m_recorder->setAudioSampleRate(sampleRate);
    m_recorder->setAudioChannelCount(channels);
    m_recorder->setQuality(QMediaRecorder::HighQuality);
    m_recorder->setEncodingMode(QMediaRecorder::ConstantQualityEncoding);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    m_stopping = false;
    m_recorder->record();
    if (m_recorder->error() != QMediaRecorder::NoError)
        return m_recorder->errorString();
    // Started after the recorder reported no error; a failed start therefore leaves no meter
    // stream open.
    startMeter();
    return {};
}

void MediaVoiceRecorder::stop()
{
    m_stopping = true;
    stopMeter();
    if (m_recorder)
        m_recorder->stop();
}

bool MediaVoiceRecorder::isRecording() const
{
    return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
}

VoiceRecorder::Levels MediaVoiceRecorder::levels() const
{
    // Before the first recording there is no recorder, and the elapsed time is 0. The recorder
    // counts milliseconds: 12500 gives 12.5 seconds.
    return {m_leftDb, m_rightDb, m_recorder ? double(m_recorder->duration()) / 1000.0 : 0.0};
}

void MediaVoiceRecorder::recorderStateChanged()
{
    if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
        return;
    const bool successfully = m_recorder->error() == QMediaRecorder::NoError;
    debugLog(QStringLiteral("audioRecorderDidFinishRecording:successfully:%1")
                 .arg(successfully ? QStringLiteral("YES") : QStringLiteral("NO")));
    stopMeter();
    if (m_events.finished)
        m_events.finished(successfully);
}

void MediaVoiceRecorder::startMeter()
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    // readMeter reads the bytes as interleaved 16-bit samples, so this format and the channel
    // count must stay in step with it.
    format.setSampleFormat(QAudioFormat::Int16);
    m_meterSource = new QAudioSource(m_input->device(), format, this);
    m_meterDevice = m_meterSource->start();
    if (m_meterDevice)
        connect(m_meterDevice, &QIODevice::readyRead, this, &MediaVoiceRecorder::readMeter);
}

void MediaVoiceRecorder::stopMeter()
{
    // Stop, the recorder's state change and an error can each end the same meter; the later calls
    // find nothing to do.
    if (!m_meterSource)
        return;
    m_meterSource->stop();
    // Deleted from the event loop, not at once, so a signal of the source still being delivered
    // does not lose its sender.
    m_meterSource->deleteLater();
    m_meterSource = nullptr;
    m_meterDevice = nullptr;
    // Back to the silence floor, so levels does not go on showing the last sound after the
    // recording.
    m_leftDb = m_rightDb = -160.0;
}

// The average power of each channel over what arrived since the last read.
void MediaVoiceRecorder::readMeter()
{
    if (!m_meterDevice)
        return;
    const QByteArray data = m_meterDevice->readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(data.constData());
    // A frame is one sample for each channel, here 2 times 2 bytes: 4096 bytes hold 1024 frames.
    const qsizetype frames = data.size() / qsizetype(sizeof(qint16) * channels);
    if (frames == 0)
        return;
    double sums[channels] = {0.0, 0.0};
    for (qsizetype frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel) {
            // Scaled to the range from -1.0 to just under 1.0. A steady sample of 16384 becomes
            // 0.5, its square 0.25 and the root of the mean 0.5, which is about -6 dB.
            const double value = samples[frame * channels + channel] / 32768.0;
            sums[channel] += value * value;
        }
    auto decibels = [frames](double sum) {
        const double rms = std::sqrt(sum / double(frames));
        // The logarithm of zero is minus infinity; pure silence gets the floor of -160 instead.
        return rms > 0.0 ? 20.0 * std::log10(rms) : -160.0;
    };
    m_leftDb = decibels(sums[0]);
    m_rightDb = decibels(sums[1]);
}
