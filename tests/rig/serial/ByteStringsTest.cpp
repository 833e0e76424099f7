/*
 * Checks the conversions between numbers, text and the bytes exchanged with radios, and the
 * parsers that turn device replies into values. Strings travel as PString, a counted byte string
 * that can hold zero bytes, so a test with such bytes builds it from a byte list. Conversions that
 * can refuse their input return an empty optional, which the tests keep apart from a valid zero.
 * One test changes the process locale and has to put it back for those that follow.
 */
#include "rig/serial/ByteStrings.h"
#include "rig/serial/DeviceReplyParsers.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <clocale>
#include <thread>

using namespace ByteStrings;

namespace {

// QByteArray(value) stops at the first zero byte, so text with a zero inside has to go through
// fromBytes with a list.
PString text(const char *value) { return PString::fromBytes(QByteArray(value)); }

template <std::size_t N>
QByteArray hex(const std::array<std::uint8_t, N> &bytes)
{
    return hexCString(bytes.data(), int(N)).trimmed();
}

} // namespace

TEST(PString, CapsDataAt255BytesAndKeepsZeroBytes)
{
    const PString big = PString::fromBytes(QByteArray(300, 'x'));
    EXPECT_EQ(big.count(), 255);
    const PString withZero = PString::fromBytes({'F', 0, 'A'});
    EXPECT_EQ(withZero.count(), 3);
    // text() ends at the zero byte although count() still reports all three bytes.
    EXPECT_EQ(withZero.text(), QByteArray("F"));
}

TEST(ByteStrings, NumbersToAndFromText)
{
    // Leading blanks are skipped and reading stops at the first character that is no digit; empty
    // text gives 0.
    EXPECT_EQ(pStringToSInt32(text("  -42abc")), -42);
    EXPECT_EQ(pStringToSInt32(PString()), 0);
    EXPECT_EQ(pStringToSInt64(text("14074000123")), 14074000123LL);
    EXPECT_EQ(SInt32ToPString(-7).bytes(), QByteArray("-7"));
    EXPECT_EQ(SInt64ToPString(1296000000000LL).bytes(), QByteArray("1296000000000"));
    EXPECT_EQ(UInt64ToEightDigitsPString(7074000).bytes(), QByteArray("07074000"));
    EXPECT_EQ(UInt64ToNineDigitsPString(14074000).bytes(), QByteArray("014074000"));
    // The first argument sets the integer places, filled with blanks: 3 turns 7 into two blanks
    // and the digit. The second gives two decimals for -2 and three for 3.
    EXPECT_EQ(floatToString(3, -2, 7.5).bytes(), QByteArray("  7.50"));
    EXPECT_EQ(floatToString(0, 3, 7.5).bytes(), QByteArray("7.500"));
    EXPECT_EQ(floatToFString(3.14159).bytes(), QByteArray("03.14"));
    EXPECT_DOUBLE_EQ(stringToFloat(text(" 14.074MHz")), 14.074);
    EXPECT_DOUBLE_EQ(stringToFloat(text("+2.5")), 2.5);
}

// A radio must never be sent "7,50" because the desktop uses a decimal comma.
TEST(ByteStrings, NumbersIgnoreTheProgramLocale)
{
    // Copied into a string because a later setlocale call may overwrite the buffer this pointer
    // refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(floatToFString(7.5).bytes(), QByteArray("07.50"));
    EXPECT_DOUBLE_EQ(stringToFloat(text("7.5")), 7.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ByteStrings, Hexadecimal)
{
    // Two digits are the minimum, not a fixed width: 5 is padded to 05, while 300 takes three
    // digits.
    EXPECT_EQ(numToHex(5).bytes(), QByteArray("05"));
    EXPECT_EQ(numToHex(300).bytes(), QByteArray("12C"));
    EXPECT_EQ(hexToNum(text("1a2B")), 6699u);
    EXPECT_EQ(hexToNum(text("1A2B3C4D5E")), 0x1A2B3C4Du) << "only the first eight characters count";
    EXPECT_EQ(hexToNum(PString()), 0u);
    // Letters after F are not digits: such text is refused, not read as 16+.
    EXPECT_EQ(hexToNum(text("1G")), std::nullopt);
    // A blank inside refuses the whole text, whereas empty text is accepted as 0.
    EXPECT_EQ(hexToNum(text("1 2")), std::nullopt);
    EXPECT_EQ(hexPString(PString::fromBytes({0xFE, 0x0A})), QByteArray("FE 0A "));
    EXPECT_EQ(hexPString(PString()), QByteArray());
}

TEST(ByteStrings, PrintableForms)
{
    EXPECT_EQ(asciiPString(PString::fromBytes({0x46, 0x41, 0x05})), QByteArray("FA<05>"));
    EXPECT_TRUE(isPrintPString(text("FA00014074000;\r\n")));
    EXPECT_FALSE(isPrintPString(PString::fromBytes({'F', 0x05})));
    EXPECT_TRUE(isPrintPString(PString()));
    // logForm shows unprintable data as hex pairs, each followed by a blank, and printable data as
    // it stands.
    EXPECT_EQ(logForm(PString::fromBytes({0xFE, 0xFE})), QByteArray("FE FE "));
    EXPECT_EQ(logForm(text("ID;")), QByteArray("ID;"));
    EXPECT_TRUE(findIPString(text("VER 1.2  ARGONAUT VI"), text("  ARGONAUT VI")));
    EXPECT_FALSE(findIPString(PString::fromBytes({'X', 0, 'O', 'R', 'I', 'O', 'N'}), text("ORION")))
        << "the text ends at the first zero byte";
}

TEST(ByteStrings, IcomPackedBCD)
{
    // Two decimal digits go in each byte, lowest pair first: 0014074000 splits into 00 14 07 40 00
    // and is stored backwards as 00 40 07 14 00.
    EXPECT_EQ(hex(IcomBCD5(14074000)), QByteArray("00 40 07 14 00"));
    EXPECT_EQ(hex(IcomBCD4(14074000)), QByteArray("00 40 07 14"));
    EXPECT_EQ(hex(IcomBCD6(1296000000)), QByteArray("00 00 00 96 12 00"));
    EXPECT_EQ(hex(IcomBCD6(24192000000ULL)), QByteArray("00 00 00 92 41 02"));
    EXPECT_EQ(hex(IcomBCD4(123456789)), QByteArray("89 67 45 23")) << "only the last eight digits";
}

// The conversions keep no shared area, so the radio, keyer and rotor queues
// can format at the same time without mixing their results.
TEST(ByteStrings, ConversionsRunOnSeveralThreadsAtOnce)
{
    std::atomic<int> wrong{0};
    auto work = [&wrong](std::uint32_t base) {
        for (std::uint32_t i = 0; i < 2000; ++i) {
            // The two bases give four and six hex digits, so results mixed between the threads
            // would fail the round trip.
            if (hexToNum(numToHex(base + i)) != base + i)
                ++wrong;
        }
    };
    std::thread a(work, 0x1000), b(work, 0xABC000);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(DeviceReplyParsers, FTdx5000PowerTable)
{
    struct Case
    {
        double reading, watts;
    };
    // The table is a staircase without interpolation: a reading gets the watts of the highest step
    // it has reached. Thus 38.99 still gives the 12 W that start at 35, below 35 it is 0, and from
    // 253 up it stays at 200.
    for (const Case &c : {Case{34.9, 0}, Case{35, 12}, Case{38.99, 12}, Case{146, 100}, Case{252.9, 190},
                          Case{253, 200}, Case{400, 200}})
        EXPECT_EQ(DeviceReplyParsers::lookupPowerFTdx5000(c.reading), c.watts) << c.reading;
}

TEST(DeviceReplyParsers, GS232Replies)
{
    const auto both = DeviceReplyParsers::parseGS232AzEl("+0180+0045", false);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->azimuth, 180);
    EXPECT_EQ(both->elevation, 45);
    const auto spaced = DeviceReplyParsers::parseGS232AzEl("AZ=270 EL=010", false);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->elevation, 10);
    const auto azimuthOnly = DeviceReplyParsers::parseGS232AzEl("AZ=090", false);
    ASSERT_TRUE(azimuthOnly);
    EXPECT_EQ(azimuthOnly->azimuth, 90);
    // A reply with azimuth alone is valid; the missing elevation stays empty and is not reported
    // as 0.
    EXPECT_FALSE(azimuthOnly->elevation);

    LogCapture log;
    EXPECT_FALSE(DeviceReplyParsers::parseGS232AzEl("garbage", true));
    EXPECT_TRUE(log.contains(QStringLiteral("parseGS232AzEl:error:[garbage]")));
    EXPECT_FALSE(DeviceReplyParsers::parseGS232AzEl(nullptr, true));
}
