/*
 * Asks the speech engine for its voices anew on each call, so looking up a single name walks
 * through all its locales again.
 */
#include "core/widgets/SpeechVoices.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

QStringList SpeechVoices::installedVoiceIdentifiers()
{
    QStringList identifiers;
    if (QTextToSpeech::availableEngines().isEmpty())
        return identifiers;
    QTextToSpeech speech;
    if (speech.state() == QTextToSpeech::Error)
        return identifiers;
    const QList<QLocale> locales = speech.availableLocales();
    for (const QLocale &locale : locales) {
        // The engine answers with the voices of its current locale only, so each locale is set in
        // turn. A name met under several locales is listed once.
        speech.setLocale(locale);
        for (const QVoice &voice : speech.availableVoices()) {
            if (!identifiers.contains(voice.name()))
                identifiers.append(voice.name());
        }
    }
    return identifiers;
}

QString SpeechVoices::shortNameForVoiceID(const QString &voiceIdentifier)
{
    if (voiceIdentifier.isEmpty())
        return QString();
    return installedVoiceIdentifiers().contains(voiceIdentifier) ? voiceIdentifier : QString();
}
