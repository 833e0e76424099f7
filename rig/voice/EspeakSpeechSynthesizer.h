#pragma once

#include "rig/voice/SpeechSynthesizer.h"

// espeak-ng writing a WAV file. The text goes in on standard input, never
// as an argument, so a text that starts with "-" is spoken, not read as an
// option. A run past the time limit is ended.
class EspeakSpeechSynthesizer : public SpeechSynthesizer
{
public:
    explicit EspeakSpeechSynthesizer(QString program = QStringLiteral("espeak-ng"), double timeLimitSeconds = 60.0);
    QString speakToFile(const QString &text, const QString &voice, const QString &path) override;

    // The speech set-up names voices as the desktop's speech service does
    // ("English (Great Britain)"); espeak-ng names them without blanks.
    static QString espeakVoiceName(const QString &voice);

private:
    QString m_program;
    double m_timeLimit;
};
