/*
 * Checks that a coordinate pair survives the trip through the keyed archive and that decoding
 * refuses objects it cannot trust to be one. Encoding gives a CBOR value, which the archive turns
 * into bytes and back before the type reads it again.
 */
#include "core/GreatCircleSegment.h"

#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

namespace {

TEST(GreatCircleSegment, ArchivesBothCoordinates)
{
    greatCircleSegment segment;
    segment.longitude = -71.06;
    segment.latitude = 42.36;
    const greatCircleSegment copy = segment;
    EXPECT_EQ(copy, segment);

    const QByteArray bytes = KeyedArchive::encode(segment.encode());
    QString error;
    const QCborValue root = KeyedArchive::decode(bytes, {QStringLiteral("greatCircleSegment")}, &error);
    // A decoding error ends the test here, before root is used.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(root.toMap().value(QStringLiteral("longitude")).toDouble(), -71.06);
    EXPECT_EQ(greatCircleSegment::decode(root), segment);
}

TEST(GreatCircleSegment, DecodingChecksClassAndTypes)
{
    EXPECT_EQ(greatCircleSegment::decode(greatCircleSegment().encode()), greatCircleSegment());

    // An absent coordinate reads as 0, and an integer is accepted where a double is stored.
    QCborMap missing = KeyedArchive::newObject(QStringLiteral("greatCircleSegment"));
    missing.insert(QStringLiteral("latitude"), 10);
    const std::optional<greatCircleSegment> partial = greatCircleSegment::decode(missing);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->longitude, 0);
    EXPECT_EQ(partial->latitude, 10);

    // A coordinate that is present with the wrong type refuses the whole object, unlike a missing
    // one.
    QCborMap wrongType = KeyedArchive::newObject(QStringLiteral("greatCircleSegment"));
    wrongType.insert(QStringLiteral("longitude"), QStringLiteral("east"));
    EXPECT_FALSE(greatCircleSegment::decode(wrongType));

    QCborMap otherClass = KeyedArchive::newObject(QStringLiteral("FootprintPoint"));
    EXPECT_FALSE(greatCircleSegment::decode(otherClass));
    EXPECT_FALSE(greatCircleSegment::decode(QCborValue(3.5)));
}

} // namespace
