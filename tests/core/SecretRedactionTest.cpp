/*
 * Checks that withoutSecrets removes passwords, keys and session ids from web addresses and XML
 * replies, while harmless fields beside them stay readable.
 */
#include "core/SecretRedaction.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretRedaction, AddressesLoseTheirSecrets)
{
    // One text holds several addresses, so removal must not stop after the first hit. Each value
    // ends at its separator, which may be ';' or '&': callsign, right behind the secret s, has to
    // survive.
    const QString text = SecretRedaction::withoutSecrets(
        QStringLiteral("https://h/x?username=k1abc;password=hunter2 https://h/?s=ab12&callsign=K1ABC "
                       "https://h/?id=1&api_key=zz9"));
    EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(text.contains(QStringLiteral("ab12")));
    EXPECT_FALSE(text.contains(QStringLiteral("zz9")));
    EXPECT_TRUE(text.contains(QStringLiteral("callsign=K1ABC")));
    EXPECT_TRUE(text.contains(QStringLiteral("username=k1abc")));
}

TEST(SecretRedaction, RepliesLoseTheKeyTheyHandOver)
{
    // Here the secret is the content of an element, and the neighbouring Count element must stay
    // whole.
    const QString text = SecretRedaction::withoutSecrets(
        QStringLiteral("<Session><Key>f00dcafe</Key><Count>12</Count></Session><session_id>beef42</session_id>"));
    EXPECT_FALSE(text.contains(QStringLiteral("f00dcafe")));
    EXPECT_FALSE(text.contains(QStringLiteral("beef42")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Count>12</Count>")));
}

TEST(SecretRedaction, CallbookLoginsAndSessionRepliesLoseTheirSecrets)
{
    // Short parameter names count too: p and id lose their values, but u keeps the user name.
    const QString text = SecretRedaction::withoutSecrets(
        QStringLiteral("https://h/xml.php?u=k1abc&p=hunter2 https://h/xml.php?id=sess-1&callsign=K1ABC "
                       "<session_id>sess-2</session_id><Key>key-3</Key>"));
    for (const char *secret : {"hunter2", "sess-1", "sess-2", "key-3"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(text.contains(QStringLiteral("u=k1abc")));
    EXPECT_TRUE(text.contains(QStringLiteral("callsign=K1ABC")));
}

} // namespace
