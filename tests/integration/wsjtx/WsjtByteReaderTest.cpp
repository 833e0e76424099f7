/*
 * Feeds WsjtByteReader with bytes from WsjtDatagramBuilder and checks that it stays in step with
 * the fields. Most tests put a known field after the one under test: if that reads back correctly,
 * the reader took exactly the right number of bytes. The others check that a field running past
 * the end puts the reader into a lasting failed state.
 */
#include "integration/wsjtx/WsjtByteReader.h"
#include "tests/integration/wsjtx/WsjtDatagramBuilder.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(WsjtByteReaderTest, StringsOfEveryLengthKeepTheWalkInStep)
{
    // The lengths lie on both sides of 128 and 256, where a length byte misread as signed or cut
    // to eight bits would show.
    for (const int length : {0, 1, 127, 128, 255, 256, 300}) {
        const QByteArray text(length, 'x');
        const QByteArray bytes = WsjtDatagramBuilder().string(text).string("after").bytes();
        WsjtByteReader reader(bytes);
        EXPECT_EQ(reader.readString(), QString::fromLatin1(text)) << length;
        EXPECT_EQ(reader.readString(), QStringLiteral("after")) << length;
        EXPECT_TRUE(reader.ok()) << length;
        EXPECT_TRUE(reader.atEnd()) << length;
    }
}

TEST(WsjtByteReaderTest, NullStringIsEmptyAndTakesOnlyItsLength)
{
    const QByteArray bytes = WsjtDatagramBuilder().nullString().string("next").bytes();
    WsjtByteReader reader(bytes);
    EXPECT_TRUE(reader.readString().isEmpty());
    // The null marker is a length of 0xFFFFFFFF with no text after it, so just those four bytes
    // are consumed.
    EXPECT_EQ(reader.position(), 4);
    EXPECT_EQ(reader.readString(), QStringLiteral("next"));
    EXPECT_TRUE(reader.ok());
}

TEST(WsjtByteReaderTest, FieldPastTheEndFailsAndLaterReadsAnswerEmpty)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // A length of 10 with 3 bytes left, a length one below the null marker, and two bytes where a
    // length needs four.
    const Case cases[] = {
        {"length past end", WsjtDatagramBuilder().u32(10).raw("abc").bytes()},
        {"huge length", WsjtDatagramBuilder().u32(0xFFFFFFFEu).raw("abc").bytes()},
        {"short integer", QByteArray("\x00\x01", 2)},
    };
    for (const Case &c : cases) {
        WsjtByteReader reader(c.bytes);
        reader.readString();
        EXPECT_FALSE(reader.ok()) << c.name;
        // After a failure the reader counts as used up: numbers read as 0 and nothing remains.
        EXPECT_EQ(reader.readUInt32(), 0u) << c.name;
        EXPECT_EQ(reader.remaining(), 0) << c.name;
    }
}

TEST(WsjtByteReaderTest, NonUtf8TextIsReadWithReplacements)
{
    const QByteArray bytes = WsjtDatagramBuilder().string(QByteArray("K1\xff\xfe", 4)).u32(7).bytes();
    WsjtByteReader reader(bytes);
    EXPECT_TRUE(reader.readString().startsWith(QStringLiteral("K1")));
    EXPECT_EQ(reader.readUInt32(), 7u);
    EXPECT_TRUE(reader.ok());
}

TEST(WsjtByteReaderTest, DateTimeIsMidnightOfTheJulianDayPlusMilliseconds)
{
    // Julian day 2460311 is 2024-01-01.
    const QByteArray bytes = WsjtDatagramBuilder().dateTime(2460311, 3600500).bytes();
    WsjtByteReader reader(bytes);
    // 3600500 ms is one hour and half a second after midnight, hence 01:00:00.500 UTC.
    const QDateTime when = reader.readDateTime();
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(when, QDateTime(QDate(2024, 1, 1), QTime(1, 0, 0, 500), QTimeZone::utc()));
}

TEST(WsjtByteReaderTest, DayNumberOfNoCalendarDateReadsAsNoDateAndTheWalkGoesOn)
{
    for (const qint64 day : {qint64(-1), qint64(5373485), qint64(0x7FFFFFFFFFFFFFFF)}) {
        const QByteArray bytes = WsjtDatagramBuilder().dateTime(day, 1000).string("next").bytes();
        WsjtByteReader reader(bytes);
        // A day that can't be turned into a date is no read failure: its 13 bytes are consumed and
        // ok() stays true.
        EXPECT_FALSE(reader.readDateTime().isValid()) << day;
        EXPECT_EQ(reader.readString(), QStringLiteral("next")) << day;
        EXPECT_TRUE(reader.ok()) << day;
    }
}
