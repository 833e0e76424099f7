#pragma once

#include <QString>
#include <memory>

class QComboBox;
class QTextToSpeech;

// The voice the program speaks with: the voices pop-up lists the installed
// voices, the choice is kept under "selected_voice" (the system's default
// voice when none was chosen), and one synthesizer speaks with it.
class SpeechSetUp
{
public:
    SpeechSetUp();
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

    std::unique_ptr<QTextToSpeech> m_speech;
    QString m_selectedVoice;
};
