#pragma once

#include <QString>
#include <QStringList>

// The voices of the desktop's speech engine (Qt TextToSpeech). A voice is
// identified by its name, which is also what the operator sees.
class SpeechVoices
{
public:
    // The display name of the voice, or an empty text when the identifier is
    // empty or no installed voice has it.
    static QString shortNameForVoiceID(const QString &voiceIdentifier);

    // Every installed voice, over all locales of the engine.
    static QStringList installedVoiceIdentifiers();
};
