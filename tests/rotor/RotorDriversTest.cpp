/*
 * Checks, without any port or thread, the bytes RotorDrivers makes for each kind of rotator and
 * the values RotorReplies reads from their answers. Drivers are chosen by number, their place in
 * driverTitles(). The parsers give an empty result for a reply they cannot use, so the tests look
 * for a value or for its absence.
 */
#include "rotor/RotorDrivers.h"
#include "rotor/RotorReplies.h"

#include <gtest/gtest.h>

namespace {

// Builds strings with unprintable bytes from numbers. In a literal, a hex escape followed by
// digits would swallow them: \x01 and 0000 written together would be read as one escape.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out += char(value);
    return out;
}

} // namespace

TEST(RotorDrivers, GotoBytesOnTheLine)
{
    struct Case
    {
        int driver;
        double azimuth;
        QByteArray line;
    };
    // The eight bytes that end each goto of driver 9. With the five before them the frame is 13
    // bytes long.
    const QByteArray frameEnd = bytes({0x01}) + "0000" + bytes({0x01, 0x2F, 0x20});
    // The rows sit on the edges of rounding and range. Halves go up (4.5 gives 005, 2.5 gives 3);
    // driver 2 stops at 359 where rounding 359.6 would give 360, and sends -0.4 as 000. Driver 9
    // sends (azimuth + 360) * 10, so 123.4 becomes 4834. Driver 10 sends 359.95 as 359.9, never
    // reaching 360.0.
    const Case cases[] = {
        {2, 4.5, "AP1005;"},
        {2, 359.6, "AP1359;"},
        {2, -0.4, "AP1000;"},
        {3, 45.0, "AP1045;"},
        {4, 7.4, "M007\r"},
        {4, 360.0, "M360\r"},
        {8, 123.0, "M123\r"},
        {1, 0.0, bytes({'P', 0x01})},
        {1, 180.0, bytes({'P', 0x7F})},
        {1, 359.0, bytes({'P', 0xFD})},
        {5, 123.4, "123.4\r"},
        {6, 123.4, "A123.4\r"},
        {7, 2.5, bytes({0x02}) + "AG3\r"},
        {9, 0.0, "W3600" + frameEnd},
        {9, 360.0, "W7200" + frameEnd},
        {9, 123.4, "W4834" + frameEnd},
        {10, 359.95, "AP1359.9\r;"},
        {10, 5.5, "AP1005.5\r;"},
        {13, 12.5, "Q12.50\r"},
        {14, 7.0, "Bearing:      7.0\r\n"},
        {0, 123.4, "Bearing:    123.4\r\n"},
        {20, 7.0, "Bearing:      7.0\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RotorDrivers::gotoCommand(c.driver, c.azimuth).bytes(), c.line)
            << "driver " << c.driver << " at " << c.azimuth;
    // Driver 2 needs a second command after the goto; driver 4 has none, and the result is empty.
    EXPECT_EQ(RotorDrivers::gotoFollowUp(2)->bytes(), QByteArray("AM1;"));
    EXPECT_FALSE(RotorDrivers::gotoFollowUp(4));
}

TEST(RotorDrivers, StopsStartUpsAndPauses)
{
    const PString stop9 = RotorDrivers::stopCommand(9);
    // The length is checked apart from the content because the frame has a fixed size.
    EXPECT_EQ(stop9.count(), 13);
    EXPECT_EQ(stop9.bytes(), "W0000" + bytes({0x01}) + "0000" + bytes({0x01, 0x0F, 0x20}));
    EXPECT_TRUE(RotorDrivers::stopCommand(0).isEmpty());
    EXPECT_TRUE(RotorDrivers::stopCommand(14).isEmpty());
    EXPECT_EQ(RotorDrivers::stopCommand(4).bytes(), QByteArray("S\r"));
    // Driver 7 has two different stop commands, one from each function, and they must not be mixed
    // up.
    EXPECT_EQ(RotorDrivers::stopCommand(7).bytes(), bytes({0x02}) + "G999\r");
    EXPECT_EQ(RotorDrivers::driverStopCommand(7).bytes(), bytes({0x02}) + "AM\r");
    EXPECT_EQ(RotorDrivers::startUpCommand(6).bytes(), QByteArray("A\r"));
    EXPECT_EQ(RotorDrivers::pauseAfterPortOpen(4), 3.0);
    EXPECT_EQ(RotorDrivers::pauseAfterPortOpen(9), 0.1);
    for (int driver : {0, 1, 2, 8, 14})
        EXPECT_FALSE(RotorDrivers::hasReadBack(driver)) << driver;
    EXPECT_EQ(RotorDrivers::driverTitles().value(0), QStringLiteral("No Rotor"));
    // One title for each driver number, so a number below driverCount can be used as an index into
    // the list.
    EXPECT_EQ(RotorDrivers::driverTitles().size(), RotorDrivers::driverCount);
}

TEST(RotorReplies, ReadOnlyTheBytesThatCame)
{
    EXPECT_EQ(RotorReplies::leadingInteger(" 123"), 123);
    EXPECT_FALSE(RotorReplies::leadingInteger("abcd"));
    // Four bytes of a longer number are four bytes: nothing past them is read.
    EXPECT_EQ(RotorReplies::leadingInteger(QByteArray("1234567", 4)), 1234);
    EXPECT_EQ(RotorReplies::integerAfter(";", ";123"), 123);
    // Without the marker there is no value, even though the digits alone could be read.
    EXPECT_FALSE(RotorReplies::integerAfter(";", "0123"));
    EXPECT_EQ(RotorReplies::integerAfter("A=", "A=045\r\n"), 45);
    EXPECT_EQ(RotorReplies::integerThenField("123,0\r"), 123);
    // Both the comma and something after it are required, so a reply cut off at the comma is not
    // taken for a whole one.
    EXPECT_FALSE(RotorReplies::integerThenField("123,"));
    EXPECT_FALSE(RotorReplies::integerThenField("123 0"));
    EXPECT_DOUBLE_EQ(*RotorReplies::decimalAfterOK("OK123.5\r"), 123.5);
    EXPECT_FALSE(RotorReplies::decimalAfterOK("ERR\r"));
    EXPECT_DOUBLE_EQ(*RotorReplies::decimalWithoutSemicolons("123.4;"), 123.4);
    EXPECT_FALSE(RotorReplies::decimalWithoutSemicolons(";;;"));
}

TEST(RotorReplies, Rot2progReadingsOutsideACircleAreRefused)
{
    // The digits are raw byte values, not characters: 4, 8 and 3 make 483, and 483 - 360 = 123.
    // The next frame gives 123 - 360 = -237, outside the circle, and the last is too short to hold
    // three digits.
    EXPECT_EQ(RotorReplies::rot2progAzimuth(bytes({'W', 4, 8, 3, 0x20})), 123.0);
    EXPECT_FALSE(RotorReplies::rot2progAzimuth(bytes({'W', 1, 2, 3, 0x20})));
    EXPECT_FALSE(RotorReplies::rot2progAzimuth(bytes({'W', 4})));
}
