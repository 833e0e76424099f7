#include "core/ConnectionNews.h"

#include <gtest/gtest.h>

// A state shown again and again makes one line per change; the run starts
// disconnected, so a first "not connected" is no news.
TEST(ConnectionNews, OneLinePerChangeNoneForTheStartingState)
{
    ConnectionNews news(QStringLiteral("Radio"));
    EXPECT_TRUE(news.report(false).isEmpty());
    EXPECT_EQ(news.report(true, QStringLiteral("Hamlib NET rigctl")), QStringLiteral("Radio connected (Hamlib NET rigctl)"));
    EXPECT_TRUE(news.report(true, QStringLiteral("Hamlib NET rigctl")).isEmpty());
    EXPECT_TRUE(news.connected());
    EXPECT_EQ(news.report(false, QStringLiteral("  ")), QStringLiteral("Radio disconnected"));
    EXPECT_TRUE(news.report(false).isEmpty());
    EXPECT_FALSE(news.connected());
}
