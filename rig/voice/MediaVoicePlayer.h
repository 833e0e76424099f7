/*
 * A voice player with separate load and play steps, whose Qt media objects stay null until a load
 * needs them.
 */
#pragma once

#include "rig/voice/VoicePlayer.h"

#include <QObject>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

// QMediaPlayer with a QAudioOutput on the device named by its identifier.
class MediaVoicePlayer : public QObject, public VoicePlayer
{
    Q_OBJECT

public:
    explicit MediaVoicePlayer(QObject *parent = nullptr);
    ~MediaVoicePlayer() override;

    void setEvents(Events events) override { m_events = std::move(events); }
    void load(const QString &path, const QByteArray &deviceUid) override;
    void play() override;
    void stop() override;

private:
    void ensurePlayer();
    void mediaStatusChanged();
    void reportFailure(const QString &reason);

    Events m_events;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    // While this or m_playing is set an answer is owed; the flag drops before the callback runs,
    // so the callback may start the next round.
    bool m_loading = false;
    bool m_playing = false;
};
