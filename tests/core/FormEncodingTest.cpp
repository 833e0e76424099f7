/*
 * Checks the encoding of key and value pairs into a form body, where separators inside a value
 * must be escaped so the receiver can still split at & and =.
 */
#include "core/FormEncoding.h"

#include <gtest/gtest.h>

TEST(FormEncodingTest, ValuesThatHoldSeparatorsStillSplitRight)
{
    EXPECT_EQ(encodePostDictionary(QList<QPair<QString, QString>>{{QStringLiteral("a"), QStringLiteral("x y&z")}}),
              QByteArray("a=x%20y%26z"));
    // A list keeps its given order. The expected literal is split after \x96 because the hex
    // escape would otherwise swallow 1AB.
    EXPECT_EQ(encodePostDictionary(QList<QPair<QString, QString>>{{QStringLiteral("KEY"), QStringLiteral("k=1")},
                                                                  {QStringLiteral("ACTION"), QStringLiteral("INSERT")},
                                                                  {QStringLiteral("ADIF"), QStringLiteral("<call:4>Ö1AB")}}),
              // Letters of every script stay as they are (as UTF-8).
              QByteArray("KEY=k%3D1&ACTION=INSERT&ADIF=%3Ccall%3A4%3E\xC3\x96" "1AB"));
    // A map is written in key order, so a precedes b.
    EXPECT_EQ(encodePostDictionary(QMap<QString, QString>{{QStringLiteral("b"), QStringLiteral("2")},
                                                          {QStringLiteral("a"), QStringLiteral("1")}}),
              QByteArray("a=1&b=2"));
    EXPECT_TRUE(encodePostDictionary(QMap<QString, QString>()).isEmpty());
}
