#pragma once

#include "core/Setting.h"
#include "spots/intake/AlertSpeaker.h"

#include <QString>
#include <atomic>
#include <memory>

class QComboBox;
class QTextToSpeech;

// The voice the program speaks with: the voices pop-up lists the installed
// voices, the choice is kept in the selected-voice setting (the system's
// default voice when none was chosen), and one synthesizer speaks with it.
// It is the speaker of the spoken alerts.
class SpeechSetUp : public AlertSpeaker
{
public:
    // The setting must outlive the speech.
    explicit SpeechSetUp(Setting<QString> &selectedVoice);
    ~SpeechSetUp() override;

    // Fills the pop-up, selects the chosen voice in it and creates the
    // synthesizer with that voice.
    void setUpSpeech(QComboBox *voicesPopUp);
    // A choice in the voices pop-up goes to the spoken alerts, which keep it
    // and come back to useVoiceAndDemonstrate.
    bool isSpeaking() const override { return m_speaking; }
    void speak(const QString &text) override;
    QString voiceIdentifierNamed(const QString &name) const override;
    void useVoiceAndDemonstrate(const QString &voiceIdentifier) override;

    QString selectedVoice() const { return m_selectedVoice; }
    QTextToSpeech *synthesizer() const { return m_speech.get(); }

private:
    void applyVoice();
    void createSynthesizer();

    Setting<QString> &m_selectedVoiceSetting;
    std::unique_ptr<QTextToSpeech> m_speech;
    QString m_selectedVoice;
    // Read by the speech queue while the main thread speaks.
    std::atomic<bool> m_speaking{false};
};
