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
        // Each listed voice is installed, so it is its own short name; asking
        // for it again would start the speech engine once per voice.
        for (const QString &voice : voices) {
            if (!voice.isEmpty())
                voicesPopUp->addItem(voice);
        }
    }
    createSynthesizer();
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

void SpeechSetUp::createSynthesizer()
{
    m_speaking = false;
    m_speech.reset();
    if (QTextToSpeech::availableEngines().isEmpty()) {
        debugLog(QStringLiteral("setUpSpeech:no speech engine installed"));
        return;
    }
    m_speech = std::make_unique<QTextToSpeech>();
    // Set at once by speak(), so a text queued right after sees it busy
    // before the engine reports its state.
    QObject::connect(m_speech.get(), &QTextToSpeech::stateChanged, m_speech.get(),
                     [this](QTextToSpeech::State state) { m_speaking = state == QTextToSpeech::Speaking; });
}

void SpeechSetUp::speak(const QString &text)
{
    if (!m_speech || m_speech->state() == QTextToSpeech::Error) {
        // Without a sound output the engine fails at its first text and stays failed.
        QString why = m_speech ? m_speech->errorString() : QStringLiteral("no synthesizer");
        if (why.isEmpty())
            why = QStringLiteral("synthesizer failed");
        debugLog(QStringLiteral("speak:%1, not spoken [%2]").arg(why, text.left(80)));
        return;
    }
    // An empty text starts no speech, so nothing would ever end the wait.
    if (text.trimmed().isEmpty())
        return;
    m_speaking = true;
    m_speech->say(text);
    if (m_speech->state() == QTextToSpeech::Error)
        m_speaking = false;
}

QString SpeechSetUp::voiceIdentifierNamed(const QString &name) const
{
    // A voice's identifier is its name.
    return SpeechVoices::installedVoiceIdentifiers().contains(name) ? name : QString();
}

void SpeechSetUp::useVoiceAndDemonstrate(const QString &voiceIdentifier)
{
    createSynthesizer();
    m_selectedVoice = voiceIdentifier;
    if (m_selectedVoice.isEmpty() && m_speech)
        m_selectedVoice = m_speech->voice().name();
    applyVoice();
    if (m_speech)
        speak(QStringLiteral("Hello, my name is %1.").arg(m_speech->voice().name()));
}

// Voices are listed per locale; the synthesizer takes the locale of the
// voice first.
void SpeechSetUp::applyVoice()
{
    if (!m_speech || m_selectedVoice.isEmpty() || m_speech->state() == QTextToSpeech::Error)
        return;
    const QList<QLocale> locales = m_speech->availableLocales();
    const QLocale startLocale = m_speech->locale();
    for (const QLocale &locale : locales) {
        m_speech->setLocale(locale);
        for (const QVoice &voice : m_speech->availableVoices()) {
            if (voice.name() == m_selectedVoice) {
                m_speech->setVoice(voice);
                return;
            }
        }
    }
    m_speech->setLocale(startLocale);
    debugLog(QStringLiteral("setUpSpeech:no voice [%1], the default voice speaks").arg(m_selectedVoice));
}
