/*
 * Pins how VoiceMeter turns decibels into a meter level from 0 to 8 and seconds into minutes and
 * seconds.
 */
#include "rig/voice/VoiceMeter.h"

#include <gtest/gtest.h>

TEST(VoiceMeter, LevelsAndElapsedTime)
{
    EXPECT_DOUBLE_EQ(VoiceMeter::level(-80.1), 0.0);
    EXPECT_DOUBLE_EQ(VoiceMeter::level(-160.0), 0.0);
    EXPECT_DOUBLE_EQ(VoiceMeter::level(0.0), 8.0);
    EXPECT_DOUBLE_EQ(VoiceMeter::level(3.0), 8.0);
    EXPECT_NEAR(VoiceMeter::level(-80.0), 0.0, 1e-9); // 10^-4 less 0.0001
    // At -20 dB the amplitude is 0.1, so the root is about 0.316 and the level about 2.53.
    EXPECT_NEAR(VoiceMeter::level(-20.0), 8.0 * std::sqrt((0.1 - 0.0001) * 1.0001), 1e-9);
    EXPECT_LT(VoiceMeter::level(-40.0), VoiceMeter::level(-20.0));

    EXPECT_EQ(VoiceMeter::elapsedText(0.0), "00:00");
    EXPECT_EQ(VoiceMeter::elapsedText(59.5), "01:00");
    EXPECT_EQ(VoiceMeter::elapsedText(61.4), "01:01");
    EXPECT_EQ(VoiceMeter::elapsedText(3600.0), "60:00");
}
