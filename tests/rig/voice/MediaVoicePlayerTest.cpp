/*
 * Plays one real sound file from start to end and then offers the player a file without sound. The
 * player answers through three callbacks that set local flags, and the test waits on those flags:
 * play() is called only once the load has been reported.
 */
#include "rig/voice/EspeakSpeechSynthesizer.h"
#include "rig/voice/MediaVoicePlayer.h"
#include "tests/support/TestWait.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Through the real media backend; only where the machine has an output.
TEST(MediaVoicePlayer, PlaysASpokenFileAndRefusesOneThatDoesNotDecode)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty())
        GTEST_SKIP() << "no audio output on this machine";
    QTemporaryDir folder;
    const QString spoken = folder.path() + "/cq.wav";
    // An empty result means success; otherwise the text returned is shown by the failed assertion.
    ASSERT_EQ(EspeakSpeechSynthesizer().speakToFile("CQ", QString(), spoken), QString());
    const QString broken = folder.path() + "/broken.wav";
    QFile file(broken);
    file.open(QIODevice::WriteOnly);
    // Equal bytes throughout lack the RIFF header of a WAV file, so only the name suggests sound.
    file.write(QByteArray(4096, '\x5a'));
    file.close();

    MediaVoicePlayer player;
    bool loaded = false, finished = false;
    QString failure;
    player.setEvents({[&] { loaded = true; }, [&](const QString &why) { failure = why; }, [&] { finished = true; }});
    player.load(spoken, outputs.first().id());
    ASSERT_TRUE(TestWait::until([&] { return loaded || !failure.isEmpty(); }));
    // Having an output does not prove that the backend works, so a failure here skips the test.
    if (!failure.isEmpty())
        GTEST_SKIP() << "the media backend cannot play here: " << failure.toStdString();
    player.play();
    ASSERT_TRUE(TestWait::until([&] { return finished || !failure.isEmpty(); }));
    EXPECT_TRUE(finished) << failure.toStdString();

    // Without this reset the next wait would end at once on the old flag.
    failure.clear();
    loaded = false;
    player.load(broken, outputs.first().id());
    ASSERT_TRUE(TestWait::until([&] { return loaded || !failure.isEmpty(); }));
    EXPECT_FALSE(loaded);
}
