#pragma once

#include "core/Setting.h"

#include <QString>
#include <memory>

class QComboBox;
class QTextToSpeech;

// The voice the program speaks with: the voices pop-up lists the installed
// voices, the choice is kept in the selected-voice setting (the system's
// default voice when none was chosen), and one synthesizer speaks with it.
class SpeechSetUp
{
public:
    // The setting must outlive the speech.
    explicit SpeechSetUp(Setting<QString> &selectedVoice);
    ~SpeechSetUp();

    // Fills the pop-up, selects the chosen voice in it and creates the
    // synthesizer with that voice.
    void setUpSpeech(QComboBox *voicesPopUp);
    // The user chose a voice in the pop-up.
    void voiceChosen(const QString &voiceName);

    QString selectedVoice() const { return m_selectedVoice; }
    QTextToSpeech *synthesizer() const { return m_speech.get(); }

private:
    void applyVoice();

    Setting<QString> &m_selectedVoiceSetting;
    std::unique_ptr<QTextToSpeech> m_speech;
    QString m_selectedVoice;
};
