#include "platform/InputRateLimit.h"

#include <gtest/gtest.h>

using Verdict = InputRateLimit::Verdict;

// Three a second: the fourth is refused and begins the flood, the rest of
// that second and a following flooded second are refused quietly, and only a
// second without refusals ends the flood.
TEST(InputRateLimitTest, RefusesPastTheLimitAndNamesOnlyTheFloodsFirstRefusal)
{
    InputRateLimit limit(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limit.take(1000 + i), Verdict::Taken);
    EXPECT_EQ(limit.take(1500), Verdict::RefusedFloodBegins);
    EXPECT_EQ(limit.take(1600), Verdict::Refused);
    EXPECT_EQ(limit.msecsToNextSecond(1600), 400);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limit.take(2000 + i), Verdict::Taken);
    EXPECT_EQ(limit.take(2100), Verdict::Refused);
    EXPECT_EQ(limit.refusedInFlood(), 3);

    // The second begun at 3100 has refused nothing yet, but has not ended:
    // the flood goes on until it does.
    EXPECT_EQ(limit.take(3100), Verdict::Taken);
    EXPECT_EQ(limit.refusedInFlood(), 3);
    EXPECT_EQ(limit.take(4100), Verdict::Taken);
    EXPECT_EQ(limit.refusedInFlood(), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(limit.take(4200), Verdict::Taken);
    EXPECT_EQ(limit.take(4300), Verdict::RefusedFloodBegins);
    // A long silence also ends a flood.
    EXPECT_EQ(limit.take(9000), Verdict::Taken);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(limit.take(9000), Verdict::Taken);
    EXPECT_EQ(limit.take(9000), Verdict::RefusedFloodBegins);
}
