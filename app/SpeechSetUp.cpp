#include "app/SpeechSetUp.h"

#include "core/widgets/SpeechVoices.h"
#include "platform/DebugLog.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTextToSpeech>
#include <QVoice>

SpeechSetUp::SpeechSetUp(Setting<QString> &selectedVoice)
    : m_selectedVoiceSetting(selectedVoice)
{
}

SpeechSetUp::~SpeechSetUp() = default;

void SpeechSetUp::setUpSpeech(QComboBox *voicesPopUp)
{
    const QStringList voices = SpeechVoices::installedVoiceIdentifiers();
    if (voicesPopUp) {
        const QSignalBlocker blocker(voicesPopUp);
        voicesPopUp->clear();
        for (const QString &voice : voices) {
            const QString shortName = SpeechVoices::shortNameForVoiceID(voice);
            if (!shortName.isEmpty())
                voicesPopUp->addItem(shortName);
        }
    }
    if (!QTextToSpeech::availableEngines().isEmpty())
        m_speech = std::make_unique<QTextToSpeech>();
    m_selectedVoice = m_selectedVoiceSetting.value();
    if (m_selectedVoice.isEmpty() && m_speech)
        m_selectedVoice = m_speech->voice().name();
    const QString shortName = voices.contains(m_selectedVoice) ? m_selectedVoice : QString();
    if (voicesPopUp && !shortName.isEmpty()) {
        const QSignalBlocker blocker(voicesPopUp);
        voicesPopUp->setCurrentText(shortName);
    }
    debugLog(QStringLiteral("setUpSpeech:selectedVoice:[%1]").arg(m_selectedVoice));
    applyVoice();
}

void SpeechSetUp::voiceChosen(const QString &voiceName)
{
    if (voiceName.isEmpty())
        return;
    m_selectedVoice = voiceName;
    m_selectedVoiceSetting.set(voiceName);
    applyVoice();
}

// Voices are listed per locale; the synthesizer takes the locale of the
// voice first.
void SpeechSetUp::applyVoice()
{
    if (!m_speech || m_selectedVoice.isEmpty() || m_speech->state() == QTextToSpeech::Error)
        return;
    const QList<QLocale> locales = m_speech->availableLocales();
    for (const QLocale &locale : locales) {
        m_speech->setLocale(locale);
        for (const QVoice &voice : m_speech->availableVoices()) {
            if (voice.name() == m_selectedVoice) {
                m_speech->setVoice(voice);
                return;
            }
        }
    }
}
