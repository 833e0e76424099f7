/*
 * Checks that an installed voice's identifier is its own short name and that an unknown or empty
 * one gives an empty name.
 */
#include "core/widgets/SpeechVoices.h"

#include <QTextToSpeech>
#include <gtest/gtest.h>

TEST(SpeechVoices, InstalledVoicesNameThemselvesAndOthersNameNothing)
{
    EXPECT_EQ(SpeechVoices::shortNameForVoiceID(QString()), QString());
    EXPECT_EQ(SpeechVoices::shortNameForVoiceID(QStringLiteral("no-such-voice-installed")), QString());
    const QStringList voices = SpeechVoices::installedVoiceIdentifiers();
    // Without a speech engine the voice list may be empty.
    if (!QTextToSpeech::availableEngines().isEmpty()) {
        EXPECT_FALSE(voices.isEmpty()) << "a speech engine with no voices";
    }
    for (const QString &voice : voices)
        EXPECT_EQ(SpeechVoices::shortNameForVoiceID(voice), voice);
}
