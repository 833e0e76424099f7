/*
 * Plays one local sound file at a time on a chosen output device and answers through the loaded,
 * finished and failed callbacks. A load sets the source and waits for the media status to report
 * it loaded; play then starts from the beginning, and the end of the media completes the round.
 * Two flags hold which answer is still owed, so status changes outside a load or a playback call
 * nobody.
 */
#include "rig/voice/MediaVoicePlayer.h"

#include "platform/DebugLog.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

MediaVoicePlayer::MediaVoicePlayer(QObject *parent) : QObject(parent) {}

// The media backend starts with the first playback, not with the program.
void MediaVoicePlayer::ensurePlayer()
{
    if (m_player)
        return;
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaVoicePlayer::mediaStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { reportFailure(text); });
}

MediaVoicePlayer::~MediaVoicePlayer()
{
    // Emptied before the stop, so that a signal raised by stopping cannot call back into an owner
    // that may itself be going away.
    m_events = {};
    if (m_player)
        m_player->stop();
}

void MediaVoicePlayer::load(const QString &path, const QByteArray &deviceUid)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    const auto device = std::find_if(outputs.begin(), outputs.end(),
                                     [&deviceUid](const QAudioDevice &output) { return output.id() == deviceUid; });
    if (device == outputs.end()) {
        reportFailure(QStringLiteral("the output device is no longer present"));
        return;
    }
    ensurePlayer();
    m_output->setDevice(*device);
    m_loading = true;
    m_playing = false;
    // A repeat loads the same path again, and QMediaPlayer ignores a source equal to the present
    // one; clearing it first makes the file load anew and report LoadedMedia again.
    m_player->setSource(QUrl());
    m_player->setSource(QUrl::fromLocalFile(path));
}

void MediaVoicePlayer::play()
{
    if (!m_player)
        return;
    // Set before the player starts, so that an error raised during the start is already answered
    // as a playback failure.
    m_playing = true;
    m_player->setPosition(0);
    m_player->play();
}

void MediaVoicePlayer::stop()
{
    // Both flags go down before the player stops: what the stop itself signals is then not taken
    // for an answer.
    m_loading = false;
    m_playing = false;
    if (m_player)
        m_player->stop();
}

void MediaVoicePlayer::mediaStatusChanged()
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
        if (m_loading) {
            // Cleared before the callback, which may call play or load at once and set the flags
            // for its own round.
            m_loading = false;
            if (m_events.loaded)
                m_events.loaded();
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (m_playing) {
            m_playing = false;
            if (m_events.finished)
                m_events.finished();
        }
        break;
    case QMediaPlayer::InvalidMedia:
        reportFailure(m_player->errorString());
        break;
    default:
        break;
    }
}

// One answer per load or play: a failure after the answer was given (a
// second error signal) is only logged.
void MediaVoicePlayer::reportFailure(const QString &reason)
{
    debugLog(QStringLiteral("voice player:[%1]").arg(reason));
    if (!m_loading && !m_playing)
        return;
    m_loading = false;
    m_playing = false;
    m_player->stop();
    if (m_events.failed)
        m_events.failed(reason.isEmpty() ? QStringLiteral("the file could not be decoded") : reason);
}
