// How packetwatch splits a datagram into its fields.

#include "tools/packetwatch/PacketDisplay.h"

#include <gtest/gtest.h>

namespace {

using Field = PacketDisplay::Field;

// Wraps a report in the envelope the display expects: sender address and port, message number,
// machine name, then the report in square brackets.
QString received(const char *report, const char *machine = "shack")
{
    // Both texts go into one arg() call, which replaces them in a single pass, so a percent sign
    // and digit inside a machine name or report is not taken for a placeholder.
    return QStringLiteral("192.168.1.20:9932 msg:00000007 %1 [%2]")
        .arg(QString::fromUtf8(machine), QString::fromUtf8(report));
}

} // namespace

TEST(PacketDisplay, ShowsTheEnvelopeAndTheReportsFields)
{
    PacketDisplay display;
    display.messsageReceived(received("Log Report:Call:K1ABC, RxMHz:14.07400, TxMHz:14.07600, Band:20m, TxBand:40m, "
                                      "Mode:FT8, Power:100.000, Grid:FN42, Sat:, dxcc_num:291, logged_time:2024-03-01 "
                                      "18:04:00 +0000, dxcc_string:United States, city:Boston"));
    EXPECT_EQ(display.text(Field::msg_number), QStringLiteral("00000007"));
    EXPECT_EQ(display.text(Field::machine), QStringLiteral("shack"));
    EXPECT_EQ(display.text(Field::packet_type), QStringLiteral("Log Report"));
    EXPECT_EQ(display.text(Field::call), QStringLiteral("K1ABC"));
    // The receive band: the first "Band:", before "TxBand:".
    EXPECT_EQ(display.text(Field::band), QStringLiteral("20m"));
    EXPECT_EQ(display.text(Field::power), QStringLiteral("100.000"));
    // The time holds colons of its own, so the value has to run to the next comma: a split at each
    // colon would leave only "2024-03-01 18".
    EXPECT_EQ(display.text(Field::logged), QStringLiteral("2024-03-01 18:04:00 +0000"));
    EXPECT_EQ(display.text(Field::dxcc), QStringLiteral("United States"));
    // Grey marks a transmit frequency equal to the receive one. Here 14.07600 differs from
    // 14.07400; the radio report below has 7.01000 for both.
    EXPECT_FALSE(display.txFrequencyGrey());

    display.messsageReceived(received("Radio Report:RxMHz:7.01000, TxMHz:7.01000, Band:40m, Mode:CW, Power:5.5"));
    EXPECT_TRUE(display.txFrequencyGrey());
    // The radio report carries no call, so K1ABC from the log report before it must be gone.
    EXPECT_EQ(display.text(Field::call), QString());
    EXPECT_EQ(display.text(Field::power), QStringLiteral("5.5"));
}

TEST(PacketDisplay, SplitsWhereTheSenderDidNotEscape)
{
    PacketDisplay display;
    display.messsageReceived(received("Spot Report:RxMHz:14.02500, TxMHz:14.02500, Band:20m, Mode:CW, Call:K1ABC, "
                                      "dxcc_string:United States, Spotter:W3LPL, Comment:up 5, QRX",
                                      "shack pc"));
    // The machine name ends at its first space, so "shack pc" shows as "shack".
    EXPECT_EQ(display.text(Field::machine), QStringLiteral("shack"));
    // A comma ends a value even inside free text: "up 5, QRX" loses everything from its comma on.
    EXPECT_EQ(display.text(Field::comment), QStringLiteral("up 5"));
    // An empty token and one the report lacks both give an empty string.
    EXPECT_EQ(display.parseForToken(QString()), QString());
    EXPECT_EQ(display.parseForToken(QStringLiteral("Missing:")), QString());
}

TEST(PacketDisplay, RotorAndLookupReportsFillTheCommentAndAngles)
{
    PacketDisplay display;
    display.messsageReceived(received("Rotor Report:Status:Immediate Stop"));
    // A stop report has none of the three values, yet the comment keeps their labels with nothing
    // after them.
    EXPECT_EQ(display.text(Field::comment), QStringLiteral("Bearing:, Long Path:, Distance:"));
    EXPECT_EQ(display.text(Field::az_degrees), QString());

    display.messsageReceived(received("Rotor Report:Bearing:45.0, LongPath:0, Distance:1234.5"));
    // The report spells the token "LongPath" while the comment shows it as "Long Path". The
    // bearing also fills the azimuth field.
    EXPECT_EQ(display.text(Field::comment), QStringLiteral("Bearing:45.0, Long Path:0, Distance:1234.5"));
    EXPECT_EQ(display.text(Field::az_degrees), QStringLiteral("45.0"));

    display.messsageReceived(received("AzEl Rotor Report:Azimuth:180.00, Elevation:12.35"));
    // Without a satellite name in the report its label stays empty, while both angles are still
    // filled in.
    EXPECT_EQ(display.text(Field::comment), QStringLiteral("Satellite:, Azimuth:180.00, Elevation:12.35"));
    EXPECT_EQ(display.text(Field::el_degrees), QStringLiteral("12.35"));

    display.messsageReceived(received("Lookup Report:Call:VP8/G3XYZ, RxMHz:7.02350, Band:40m, Bearing:213.0, city:x"));
    // The bearing of a lookup goes into the comment alone: the azimuth keeps 180.00 from the
    // report before and does not become 213.0.
    EXPECT_EQ(display.text(Field::comment), QStringLiteral("Bearing: 213.0 degrees"));
    // The lookup changes nothing else.
    EXPECT_EQ(display.text(Field::az_degrees), QStringLiteral("180.00"));

    display.messsageReceived(received("Sat Radio Report:Down Mhz:145.80000, Up MHz:437.80000, Down Mode:FM, "
                                      "Up Mode:FM, SatName:ISS"));
    EXPECT_EQ(display.text(Field::upmode), QStringLiteral("FM"));
    EXPECT_EQ(display.text(Field::comment), QStringLiteral("Satellite:ISS"));
}

TEST(PacketDisplay, DatagramsWithoutABracketOrColonShowOnlyWhatTheyCan)
{
    PacketDisplay display;
    display.messsageReceived(received("Radio Report:RxMHz:7.01000, TxMHz:7.02000, Band:40m, Mode:CW, Power:5"));
    display.messsageReceived(QStringLiteral("127.0.0.1:9932 msg:hello there"));
    // With no bracket to split at, only the status field takes the new text; type and machine stay
    // as the radio report left them.
    EXPECT_EQ(display.text(Field::statusField), QStringLiteral("127.0.0.1:9932 msg:hello there"));
    EXPECT_EQ(display.text(Field::packet_type), QStringLiteral("Radio Report"));
    EXPECT_EQ(display.text(Field::machine), QStringLiteral("shack"));

    display.messsageReceived(QStringLiteral("127.0.0.1:9932 msg:00000009 pc [no colon here]"));
    // The envelope is complete here, so the number is read, but without a colon in the brackets
    // the type becomes "Unknown" and the receive frequency keeps its 7.01000.
    EXPECT_EQ(display.text(Field::packet_type), QStringLiteral("Unknown"));
    EXPECT_EQ(display.text(Field::msg_number), QStringLiteral("00000009"));
    EXPECT_EQ(display.text(Field::rx_frequency), QStringLiteral("7.01000"));
}
