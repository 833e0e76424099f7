/*
 * Checks the translation between text or commands and the bytes exchanged with a WinKeyer, with no
 * port or device involved. One half covers what is sent: encoded text with its limits, and fixed
 * commands. The other covers how a single received byte is sorted into a kind and a value.
 */
#include "rig/keyer/WinKeyerProtocol.h"

#include <gtest/gtest.h>

namespace {

// Built byte by byte, so a 0x00 is kept as data and does not end the array as it would in a string
// literal.
QByteArray bytes(std::initializer_list<unsigned> values)
{
    QByteArray out;
    for (unsigned value : values)
        out.append(char(value));
    return out;
}

struct TextCase
{
    const char *text;
    QByteArray written;
};

// In "[SK] TU" the "[" becomes 0x1B and the "]" goes, so seven characters give six bytes. "[SK
// TU]" is not merged: its "[" stays and only the "]" is dropped.
TEST(WinKeyerProtocolTest, ProsignMergeTakesTheFirstBracketedPairAndDropsEveryClosingBracket)
{
    const TextCase cases[] = {
        {"[SK] TU", bytes({0x1B, 'S', 'K', ' ', 'T', 'U'})},
        {"[SK TU]", QByteArray("[SK TU")},
        {"CQ [KN]", bytes({'C', 'Q', ' ', 0x1B, 'K', 'N'})},
        // Only the first pair merges; a later one keeps its "[".
        {"[AR] [SK]", bytes({0x1B, 'A', 'R', ' ', '[', 'S', 'K'})},
        {"TEST]", QByteArray("TEST")},
        {"5NN", QByteArray("5NN")},
    };
    for (const TextCase &c : cases) {
        const auto encoded = WinKeyerProtocol::encodeText(QString::fromLatin1(c.text));
        EXPECT_EQ(encoded.error, WinKeyerProtocol::TextError::None) << c.text;
        EXPECT_EQ(encoded.bytes, c.written) << c.text;
    }
}

TEST(WinKeyerProtocolTest, EmptyAndOverlongTextAreRefusedWithNothingToSend)
{
    EXPECT_EQ(WinKeyerProtocol::encodeText(QString()).error, WinKeyerProtocol::TextError::Empty);
    // 512 characters is the longest text accepted; one more is refused whole and not cut short.
    const auto longest = WinKeyerProtocol::encodeText(QString(512, QLatin1Char('E')));
    EXPECT_EQ(longest.error, WinKeyerProtocol::TextError::None);
    EXPECT_EQ(longest.bytes.size(), 512);
    const auto overrun = WinKeyerProtocol::encodeText(QString(513, QLatin1Char('E')));
    EXPECT_EQ(overrun.error, WinKeyerProtocol::TextError::TooLong);
    EXPECT_TRUE(overrun.bytes.isEmpty());
}

TEST(WinKeyerProtocolTest, BytesFromTheKeyerDecodeByTheirTopBits)
{
    using Kind = WinKeyerProtocol::Kind;
    // With top bits 11 the byte is a status and the rest its value, so 0xC4 gives 4. With 10 it is
    // a speed, the low six bits plus 5: 0x8F is 15 + 5 = 20 and 0xBF is 63 + 5 = 68. Below 0x80,
    // printable characters are echoes and the control bytes listed are unexpected.
    const struct
    {
        unsigned byte;
        Kind kind;
        int value;
    } cases[] = {
        {0xC4, Kind::Busy, 4},        {0xC0, Kind::Idle, 0},       {0xC2, Kind::OtherStatus, 2},
        {0xC1, Kind::OtherStatus, 1}, {0x8F, Kind::Speed, 20},     {0x80, Kind::Speed, 5},
        {0xBF, Kind::Speed, 68},      {'S', Kind::Echo, 'S'},      {' ', Kind::Echo, ' '},
        {0x1B, Kind::Unexpected, 0x1B}, {0x7F, Kind::Unexpected, 0x7F}, {0x00, Kind::Unexpected, 0},
    };
    for (const auto &c : cases) {
        const auto decoded = WinKeyerProtocol::decode(std::uint8_t(c.byte));
        EXPECT_EQ(decoded.kind, c.kind) << std::hex << c.byte;
        EXPECT_EQ(decoded.value, c.value) << std::hex << c.byte;
    }
}

TEST(WinKeyerProtocolTest, CommandBytes)
{
    EXPECT_EQ(WinKeyerProtocol::bufferedSpeed(20), bytes({0x1C, 0x14}));
    EXPECT_EQ(WinKeyerProtocol::bufferedSpeed(24), bytes({0x1C, 0x18}));
    // The second byte is the lowest speed, 5, and the third the range above it: 0x2D is 45, so the
    // pot ends at 50.
    EXPECT_EQ(WinKeyerProtocol::speedPotSetup(), bytes({0x05, 0x05, 0x2D, 0xFF}));
    EXPECT_EQ(WinKeyerProtocol::echoTest(), bytes({0x00, 0x04, 0x55}));
    // 0xFF must print as two digits, which a sign-extended char would not. Each byte is followed
    // by a space, the last one too.
    EXPECT_EQ(WinKeyerProtocol::hexDump(bytes({0x1B, 'S', 0xFF})), QStringLiteral("1b 53 ff "));
}

} // namespace
