/*
 * Checks how alert sounds are found by title and played by index, using a fake player that records
 * each file path or beep in order. The fixture loads three sounds, two of them with the same
 * title; the last test uses an object whose sounds were never set.
 */
#include "spots/intake/AlertSounds.h"
#include "tests/spots/intake/FakeAlertPlayers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class AlertSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The title bell stands at 0 and again at 2, so a lookup must answer 0 while index 2 still
        // reaches the second file.
        sounds.setSounds({{QStringLiteral("bell"), QStringLiteral("/sounds/bell.oga")},
                          {QStringLiteral("Glass"), QStringLiteral("/home/op/sounds/Glass.wav")},
                          {QStringLiteral("bell"), QStringLiteral("/home/op/sounds/bell.wav")}});
    }

    // Must be declared before sounds, which is constructed from it.
    FakeSoundPlayer player;
    AlertSounds sounds{player};
};

TEST_F(AlertSoundsTest, ATitleFindsItsFirstSound)
{
    EXPECT_EQ(sounds.systemSoundIndex(QStringLiteral("bell")), 0);
    EXPECT_EQ(sounds.systemSoundIndex(QStringLiteral("Glass")), 1);
    EXPECT_EQ(sounds.systemSoundIndex(QStringLiteral("glass")), -1);
    EXPECT_EQ(sounds.systemSoundIndex(QString()), -1);
}

TEST_F(AlertSoundsTest, AnIndexInTheListPlaysItsFileAndAnyOtherBeeps)
{
    sounds.playSystemSound(2);
    sounds.playSystemSound(-1);
    // With three sounds loaded, 3 is the first index past the end.
    sounds.playSystemSound(3);
    EXPECT_EQ(player.played, (QStringList{QStringLiteral("/home/op/sounds/bell.wav"), QStringLiteral("beep"),
                                          QStringLiteral("beep")}));
}

TEST_F(AlertSoundsTest, ASoundThatWillNotPlayBeepsAndSaysWhich)
{
    player.unplayable = {QStringLiteral("/sounds/bell.oga")};
    LogCapture debug;
    sounds.playSystemSound(0);
    // The fake records the failed attempt too, so the path comes before the beep.
    EXPECT_EQ(player.played, (QStringList{QStringLiteral("/sounds/bell.oga"), QStringLiteral("beep")}));
    EXPECT_TRUE(debug.contains(QStringLiteral("playSystemSound:cannot play [/sounds/bell.oga]")));
}

TEST(AlertSoundsEmpty, WithNoSoundsLoadedEveryIndexBeeps)
{
    FakeSoundPlayer player;
    AlertSounds sounds(player);
    sounds.playSystemSound(0);
    EXPECT_EQ(player.played, QStringList{QStringLiteral("beep")});
}

} // namespace
