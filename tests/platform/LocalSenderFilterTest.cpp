/*
 * Checks which senders a filter built from one address and its prefix length accepts.
 */
#include "platform/LocalSenderFilter.h"

#include <gtest/gtest.h>

TEST(LocalSenderFilterTest, AcceptsLoopbackAndOwnSubnetsOnly)
{
    const LocalSenderFilter filter({{QHostAddress(QStringLiteral("192.168.1.10")), 24}});
    EXPECT_TRUE(filter.accepts(QHostAddress(QStringLiteral("127.0.0.1"))));
    EXPECT_TRUE(filter.accepts(QHostAddress(QStringLiteral("::ffff:127.0.0.1"))));
    EXPECT_TRUE(filter.accepts(QHostAddress(QStringLiteral("::1"))));
    EXPECT_TRUE(filter.accepts(QHostAddress(QStringLiteral("192.168.1.77"))));
    // The 24-bit prefix fixes 192.168.1, so a 2 in third place is outside it.
    EXPECT_FALSE(filter.accepts(QHostAddress(QStringLiteral("192.168.2.77"))));
    EXPECT_FALSE(filter.accepts(QHostAddress(QStringLiteral("8.8.8.8"))));
}
