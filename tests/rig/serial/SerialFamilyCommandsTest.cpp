// The smaller serial families' commands and reply decoders as tables: what
// goes on the wire for a frequency, mode or level, and what a reply gives.
// The exchanges with a fake radio are in SerialFamilyDriverTest.cpp.

#include "rig/serial/AlincoCommandSet.h"
#include "rig/serial/AorCommandSet.h"
#include "rig/serial/CollinsCommandSet.h"
#include "rig/serial/DrakeCommandSet.h"
#include "rig/serial/IcomPcrCommandSet.h"
#include "rig/serial/JrcCommandSet.h"
#include "rig/serial/RacalCommandSet.h"
#include "rig/serial/TenTecCommandSet.h"
#include "tests/rig/serial/SerialFamilyBytes.h"

#include <functional>
#include <gtest/gtest.h>

// The builders run while the table is being filled, so the loop compares finished bytes and the
// row's text names the case that failed. Modes are passed as numbers: in these tests 18 is FM, 12
// USB, 7 LSB and 13 USB-D. Where a builder takes a final '0' or '1', that picks VFO A or B.
TEST(SerialFamilyCommands, FrequencyCommandsPerModel)
{
    using TT = TenTecCommandSet::Kind;
    using AK = AorCommandSet::Kind;
    using JK = JrcCommandSet::Kind;
    using CK = CollinsCommandSet::Kind;
    struct Row
    {
        const char *what;
        QByteArray command;
        QByteArray expected;
    };
    // The same hertz is written differently by family. The PCR takes ten digits and then the mode,
    // so 7074000 becomes K0, 0007074000 and 000000. The Jupiter takes four bytes, high byte first:
    // 14200000 is 0x00D8ACC0. The AR-7030 takes a step count, here 2636447 or 0x283A9F, one hex
    // digit a byte with 0x30 and 0x60 added in turn: 32 68 33 6A 39 6F. The HF-2050 gets kilohertz
    // with two decimals, the DDS-2A megahertz with six.
    const Row rows[] = {
        {"PCR-1000 FM", IcomPcrCommandSet::tuningCommand(145500000, 18), "K00145500000050300\r\n"},
        {"PCR USB-D has no suffix", IcomPcrCommandSet::tuningCommand(145500000, 13), "K00145500000\r\n"},
        {"PCR short frequency padded", IcomPcrCommandSet::tuningCommand(7074000, 7), "K00007074000000000\r\n"},
        {"Jupiter VFO B", TenTecCommandSet::frequencyCommand(TT::Jupiter, 14200000, '1'),
         raw({'*', 'B', 0x00, 0xD8, 0xAC, 0xC0, '\r'})},
        {"Omni VII VFO A", TenTecCommandSet::frequencyCommand(TT::OmniVII, 50125000, '0'),
         raw({'*', 'A', 0x02, 0xFC, 0xD8, 0xC8, '\r'})},
        {"Eagle VFO A", TenTecCommandSet::frequencyCommand(TT::Eagle, 7074000, '0'), "*AF7.074000\r"},
        {"Orion VFO B", TenTecCommandSet::frequencyCommand(TT::Orion, 14025500, '1'), "*BF14.025500\r"},
        {"AR-7030", AorCommandSet::frequencyCommand(AK::AR7030, 7000000, 1, '0'),
         raw({0x81, 0x50, 0x31, 0x4A, 0x32, 0x68, 0x33, 0x6A, 0x39, 0x6F, 0x24, 0x80})},
        {"AR-3000A FM", AorCommandSet::frequencyCommand(AK::AR3000A, 145250000, 18, '0'), "5.S T 145.250000N\r"},
        {"AR-3000A other mode is AM", AorCommandSet::frequencyCommand(AK::AR3000A, 7000500, 34, '0'),
         "5.S T 7.000500A\r"},
        {"AR-5000 VFO B", AorCommandSet::frequencyCommand(AK::AR5000, 7100000, 12, '1'), "VB0007100000\r\n"},
        {"AR-8600", AorCommandSet::frequencyCommand(AK::AR8600, 1296000000, 18, '0'), "RF1296000000\r\n"},
        {"JST-245 VFO A", JrcCommandSet::frequencyCommand(JK::JST245, 7025000, '0'), "F07025000A\r"},
        {"JST-245 500 kHz", JrcCommandSet::frequencyCommand(JK::JST245, 500000, '0'), "F00500000A\r"},
        {"JST-245 VFO B", JrcCommandSet::frequencyCommand(JK::JST245, 7025000, '1'), "F07025000B\r"},
        {"NRD-545 ten digits", JrcCommandSet::frequencyCommand(JK::NRD545, 7025000, '0'), "F0007025000\r"},
        {"Drake HF", DrakeCommandSet::frequencyCommand(7000000), "F07000000\r"},
        {"Drake VHF", DrakeCommandSet::frequencyCommand(145000000), "F145000000\r"},
        {"Racal", RacalCommandSet::frequencyCommand("$99", 7025000), "$99F7.025000\r"},
        {"HF-2050", CollinsCommandSet::frequencyCommand(CK::HF2050, 14025500), "FR 14025.50\r"},
        {"DDS-2A", CollinsCommandSet::frequencyCommand(CK::DDS2A, 14025500), "14.025500\r"},
    };
    // Hex on both sides keeps a failure readable, because some commands hold bytes such as 0x00
    // that do not show as text.
    for (const Row &row : rows)
        EXPECT_EQ(row.command.toHex(' '), row.expected.toHex(' ')) << row.what;
}

// A mode the radio has no command for must give an empty array, so that there is nothing to write.
// Rows that do expect bytes stand beside them as contrast: the JRC has a command for RTTY (34) but
// none for FSK (32).
TEST(SerialFamilyCommands, ModesWithoutACommandSendNothing)
{
    using TT = TenTecCommandSet::Kind;
    using AK = AorCommandSet::Kind;
    struct Row
    {
        const char *what;
        QByteArray command;
        QByteArray expected;
    };
    // On the Orion the VFO selects the command itself, so LSB on VFO B goes out as *RSM1. The
    // Jupiter and Omni VII rows send the mode digit twice, as in *M77 and *M11.
    const Row rows[] = {
        {"Orion CW-R", TenTecCommandSet::modeCommand(TT::Orion, 2, '0'), ""},
        {"Orion LSB on VFO B", TenTecCommandSet::modeCommand(TT::Orion, 7, '1'), "*RSM1\r"},
        {"Eagle LCW", TenTecCommandSet::modeCommand(TT::Eagle, 6, '0'), "*RMM3\r"},
        {"Jupiter LSB Sync", TenTecCommandSet::modeCommand(TT::Jupiter, 11, '0'), "*M77\r"},
        {"Omni VII PSK", TenTecCommandSet::modeCommand(TT::OmniVII, 48, '0'), "*M11\r"},
        {"Omni VII LCW", TenTecCommandSet::modeCommand(TT::OmniVII, 6, '0'), "*M55\r"},
        {"Argonaut V UCW", TenTecCommandSet::modeCommand(TT::ArgonautV, 5, '0'), ""},
        {"AR-3000A CW-R", AorCommandSet::modeCommand(AK::AR3000A, 2), ""},
        {"AR-5000 CW-R", AorCommandSet::modeCommand(AK::AR5000, 2), ""},
        {"AR-7030 CW-R", AorCommandSet::modeCommand(AK::AR7030, 2), ""},
        {"AR-8200 CW-R", AorCommandSet::modeCommand(AK::AR8200, 2), ""},
        {"AR-7030 AM Sync", AorCommandSet::modeCommand(AK::AR7030, 30), raw({0x81, 0x50, 0x31, 0x4D, 0x62, 0x24, 0x80})},
        {"AR-8600 FM Wide", AorCommandSet::modeCommand(AK::AR8600, 22), "MD0\r\n"},
        {"JRC FSK", JrcCommandSet::modeCommand(32), ""},
        {"JRC RTTY", JrcCommandSet::modeCommand(34), "D0\r"},
        {"Drake FSK", DrakeCommandSet::modeCommand(32), ""},
        {"Racal FSK", RacalCommandSet::modeCommand("$99", 32), ""},
        {"Racal RTTY", RacalCommandSet::modeCommand("$99", 34), "$99D7\r"},
        {"Alinco FSK", AlincoCommandSet::modeCommand(32), ""},
        {"Alinco AM Sync", AlincoCommandSet::modeCommand(30), "AL2G4\r"},
        {"HF-2050 FSK", CollinsCommandSet::modeCommand(CollinsCommandSet::Kind::HF2050, 32), ""},
        {"HF-2050 FM", CollinsCommandSet::modeCommand(CollinsCommandSet::Kind::HF2050, 18), ""},
        {"DDS-2A CW", CollinsCommandSet::modeCommand(CollinsCommandSet::Kind::DDS2A, 1), ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.command.toHex(' '), row.expected.toHex(' ')) << row.what;
}

// On these two models a mode becomes a list of commands: the mode first, if it has a command, and
// then the filter. Modes 18, 22 and 38 expect no M command, but the filter is still sent. The
// Pegasus gets the same filter byte twice, once after W and once after C.
TEST(SerialFamilyCommands, FactorRadiosSendModeThenFilter)
{
    using TT = TenTecCommandSet::Kind;
    struct Row
    {
        TT kind;
        int mode;
        // Compared as a whole, so a missing, extra or swapped command fails the row.
        std::vector<QByteArray> expected;
    };
    const Row rows[] = {
        {TT::RX320, 1, {"M3\r", raw({'W', 0x1B, '\r'})}},
        {TT::RX320, 18, {raw({'W', 0x00, '\r'})}},
        {TT::RX320, 22, {raw({'W', 0x04, '\r'})}},
        {TT::Pegasus, 24, {"M01\r", raw({'W', 0x04, '\r'}), raw({'C', 0x04, '\r'})}},
        {TT::Pegasus, 22, {raw({'W', 0x21, '\r'}), raw({'C', 0x21, '\r'})}},
        {TT::Pegasus, 38, {raw({'W', 0x0F, '\r'}), raw({'C', 0x0F, '\r'})}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TenTecCommandSet::factorModeCommands(row.kind, row.mode), row.expected) << row.mode;
}

// The fine factor counts the hertz below one 2.5 kHz coarse step, so two
// frequencies 1 kHz apart within a step differ by 5,460 in it.
TEST(SerialFamilyCommands, TuningFactorsCoverEveryHertzOfAStep)
{
    using TT = TenTecCommandSet::Kind;
    struct Row
    {
        TT kind;
        quint64 hertz;
        int mode;
        // The coarse factor moves by one for 2500 Hz, the fine factor by 5.46 a hertz, and the
        // offset is a sum of hertz times 2.73. Fractions are cut off.
        int coarse, fine, offset;
    };
    // 2499 Hz over a step gives 2499 * 5.46 = 13644.54, kept as 13644, the largest fine value
    // within a step. The offsets are (8800 + 500) * 2.73 = 25389 for CW, (8000 + 1325) * 2.73 =
    // 25457 for the RX-320's other rows, (8000 + 3200) * 2.73 = 30576 for FM on the Pegasus and
    // 8000 * 2.73 = 21840 for USB-D there.
    const Row rows[] = {
        {TT::RX320, 7002499, 12, 20799, 13644, 25457}, // 2499 Hz over the step
        {TT::RX320, 7001000, 12, 20799, 5460, 25457},  // 1000 Hz over
        {TT::RX320, 7004999, 1, 20800, 13644, 25389},  // CW: base 8800 + 500
        {TT::Pegasus, 7000000, 18, 20799, 6825, 30576}, // 1250 Hz over; FM offset 3200
        {TT::Pegasus, 7000000, 13, 20799, 6825, 21840}, // no offset for USB-D
        {TT::RX320, 7000000, 13, 20799, 0, 25457},     // 1325 for every other mode
    };
    for (const Row &row : rows) {
        // The kind matters to the fine factor too: 7000000 Hz in mode 13 gives 0 on the RX-320 but
        // 6825, or 1250 * 5.46, on the Pegasus.
        const TenTecCommandSet::Factors f = TenTecCommandSet::tuningFactors(row.kind, row.hertz, row.mode);
        EXPECT_EQ(f.coarse, row.coarse) << row.hertz;
        EXPECT_EQ(f.fine, row.fine) << row.hertz;
        EXPECT_EQ(f.offset, row.offset) << row.hertz;
    }
}

// The level has room for two hex digits. It is scaled by 259 / 64 and cut down: 32 gives 129.5,
// sent as 0x81, and 63 gives 254.95, sent as 0xFE. At 64 the result is 0x103, so it is held at
// 0xFF to keep the command's fixed width.
TEST(SerialFamilyCommands, LevelsStopAtFullScale)
{
    struct Row
    {
        int level64;
        QByteArray volume;
    };
    // Volume 128 is level64 32; full scale 64 would be 259 (three digits).
    const Row rows[] = {{32, "J4081\r\n"}, {64, "J40FF\r\n"}, {63, "J40FE\r\n"}, {0, "J4000\r\n"}};
    for (const Row &row : rows)
        EXPECT_EQ(IcomPcrCommandSet::levelCommand("J40", row.level64), row.volume) << row.level64;
}

TEST(SerialFamilyCommands, SMetersFromReplies)
{
    using TT = TenTecCommandSet::Kind;
    struct Row
    {
        const char *what;
        std::optional<std::uint32_t> value;
        std::optional<std::uint32_t> expected;
    };
    // The PCR's reading is hex on a scale where FF is 180, so 80 gives 128 * 180 / 255 = 90. The
    // Argonaut V has its pair in bytes four and five, the RX-350 in two and three, and 5 with 30
    // gives 53 from both. The AR-3000A's letters count from A as 1, ten points each: C is 30 and O
    // is 150, while P lies outside and reads 0.
    const Row rows[] = {
        {"PCR-1000 FF", IcomPcrCommandSet::sMeterOf("\nI1FF\r\n", false), 180},
        {"PCR-2500 80", IcomPcrCommandSet::sMeterOf("I180\r\n", true), 90},
        {"PCR garbage", IcomPcrCommandSet::sMeterOf("\nI1ZZ\r\n", false), std::nullopt},
        {"Argonaut V 9/2", TenTecCommandSet::binarySMeter(TT::ArgonautV, raw({'S', 0, 0, 9, 2, '\r'})), 110},
        {"Argonaut V 5/30", TenTecCommandSet::binarySMeter(TT::ArgonautV, raw({'S', 0, 0, 5, 30, '\r'})), 53},
        {"RX-350 5/30", TenTecCommandSet::binarySMeter(TT::RX350, raw({'S', 5, 30, '\r'})), 53},
        {"Omni VII 09 05", TenTecCommandSet::binarySMeter(TT::OmniVII, "S0905\r"), 91},
        {"Omni VII 05 15", TenTecCommandSet::binarySMeter(TT::OmniVII, "S0515\r"), 50},
        {"Jupiter 0A 96", TenTecCommandSet::binarySMeter(TT::Jupiter, "S0A96\r"), 102},
        {"Jupiter garbage", TenTecCommandSet::binarySMeter(TT::Jupiter, "S?A96\r"), std::nullopt},
        {"AR-3000A C", AorCommandSet::ar3000ASMeter('C'), 30},
        {"AR-3000A O", AorCommandSet::ar3000ASMeter('O'), 150},
        {"AR-3000A P", AorCommandSet::ar3000ASMeter('P'), 0},
    };
    // Comparing optionals keeps "no reading" apart from a reading of 0, so a decoder that gave 0
    // for garbage would fail.
    for (const Row &row : rows)
        EXPECT_EQ(row.value, row.expected) << row.what;
}

TEST(SerialFamilyCommands, AR7030StepsRoundTrip)
{
    // A step is about 2.655 Hz (7000000 / 2636447), so a frequency need not come back exactly. The
    // 3 Hz allowed below is just over one step.
    EXPECT_EQ(AorCommandSet::ar7030Steps(7000000), 2636447u);
    for (const quint64 hertz : {100000ull, 7000000ull, 14250000ull, 31999999ull})
        EXPECT_NEAR(double(AorCommandSet::ar7030Hertz(AorCommandSet::ar7030Steps(hertz))), double(hertz), 3.0);
}

TEST(SerialFamilyCommands, StatusLinesTakenOrRefused)
{
    struct Row
    {
        const char *what;
        // A closure, because the decoders take different arguments. It runs in the loop, on that
        // row's own report.
        std::function<bool(RigReport &)> take;
        bool taken;
        // What the report must hold afterwards. In refused rows this is 0, the value of an
        // untouched report.
        quint64 hertz;
        std::uint32_t mode;
    };
    // This report is 74 bytes long. Cut to 60 it is refused for its length, while the 64 x's are
    // long enough and are refused for their content.
    const QByteArray hf2050 = "UNIT 15 RX1 CH 001 FR 14025.50 MODE USB BFO 1.50 BW 2.7K AGC SLOW       \r\n";
    // In the JRC status the fourth character is the mode: 2 gives 12 on the JST-245 and 5 gives 18
    // on the NRD-525. The NRD-525 takes a reply that does not start with I, the JST-245 does not.
    // The Racal's D7 reads as USB (12) although the RTTY command sends D7 as well, so a mode read
    // back can differ from the one set. The DDS-2A's reply gives no mode, which leaves 0.
    const Row rows[] = {
        {"JST-245", [](RigReport &r) { return JrcCommandSet::takeStatus(JrcCommandSet::Kind::JST245, "I102" "07025000\r\n", r); }, true, 7025000, 12},
        {"JST-245 without I", [](RigReport &r) { return JrcCommandSet::takeStatus(JrcCommandSet::Kind::JST245, "X10207025000\r\n", r); }, false, 0, 0},
        {"NRD-525 without I", [](RigReport &r) { return JrcCommandSet::takeStatus(JrcCommandSet::Kind::NRD525, "X10507025000\r\n", r); }, true, 7025000, 18},
        {"Racal", [](RigReport &r) { return RacalCommandSet::takeStatus("F7.025000D7R120S", true, r); }, true, 7025000, 12},
        {"Racal without D", [](RigReport &r) { return RacalCommandSet::takeStatus("F7.025000M7R120S", true, r); }, false, 0, 0},
        {"Racal garbage", [](RigReport &r) { return RacalCommandSet::takeStatus("F??D7", true, r); }, false, 0, 0},
        {"DX-77", [](RigReport &r) { return AlincoCommandSet::takeStatus("AL~1..0007025000\r\n", r); }, true, 7025000, 12},
        {"HF-2050", [&](RigReport &r) { return CollinsCommandSet::takeHF2050Report(hf2050, r); }, true, 14025500, 12},
        {"HF-2050 short", [&](RigReport &r) { return CollinsCommandSet::takeHF2050Report(hf2050.left(60), r); }, false, 0, 0},
        {"HF-2050 not a report", [](RigReport &r) { return CollinsCommandSet::takeHF2050Report(QByteArray(64, 'x'), r); }, false, 0, 0},
        {"DDS-2A", [](RigReport &r) { return CollinsCommandSet::takeDDS2AReport("B  07025000\r\n", r); }, true, 7025000, 0},
        {"DDS-2A 12 bytes", [](RigReport &r) { return CollinsCommandSet::takeDDS2AReport("B  07025000\r", r); }, false, 0, 0},
    };
    for (const Row &row : rows) {
        RigReport report;
        EXPECT_EQ(row.take(report), row.taken) << row.what;
        // Checked for refused rows as well: "Racal without D" holds a good frequency before the
        // fault, and that must not reach the report.
        EXPECT_EQ(report.rxCycles, row.hertz) << row.what;
        EXPECT_EQ(report.currentMode, row.mode) << row.what;
    }
}

TEST(SerialFamilyCommands, DrakeModePairs)
{
    struct Row
    {
        const char *reply;
        std::optional<int> mode;
    };
    // The two characters after the blank decide. They run past 9 into ':' and '<', which follow
    // the digits in ASCII, so a test for digits alone would lose 9< (mode 1) and :2 (mode 18). An
    // unlisted pair such as 06 gives no mode.
    const Row rows[] = {{"RM 00 9", 7},  {"RM 08 9", 12}, {"RM 51 9", 34}, {"RM 9< 9", 1},
                        {"RM :2 9", 18}, {"RM 2: 9", 24}, {"RM 06 9", std::nullopt}, {"RM x0 9", std::nullopt}};
    for (const Row &row : rows)
        EXPECT_EQ(DrakeCommandSet::modeOf(row.reply), row.mode) << row.reply;
}

TEST(SerialFamilyCommands, ReplyFieldsCountFromOne)
{
    using S = SerialFamilyCommandSet;
    // Both ends are included: characters 5 to 12 are the eight digits 07025000.
    EXPECT_EQ(S::decimalAt("I10207025000\r", 5, 12), 7025000u);
    // Leading blanks are skipped and the number ends at the first character that is not a digit.
    EXPECT_EQ(S::decimalAt("   42x", 1, 6), 42u);
    EXPECT_EQ(S::decimalAt("ab", 1, 2), std::nullopt);
    // A field that starts beyond the reply gives no value, so a short reply is not mistaken for a
    // zero.
    EXPECT_EQ(S::decimalAt("12", 3, 9), std::nullopt);
    EXPECT_EQ(S::numberAt("14.025500 M", 1, 9), 14.0255);
    EXPECT_EQ(S::numberAt("--", 1, 2), std::nullopt);
    EXPECT_EQ(S::hexAt("x1F", 2, 3), 0x1Fu);
    // A hex field needs its full width. One digit out of two gives no value, where 1 would be a
    // false reading.
    EXPECT_EQ(S::hexAt("x1", 2, 3), std::nullopt);
    EXPECT_EQ(S::at("abc", 3), 'c');
    // A position past the end gives a zero byte, so a caller can compare a character without
    // checking the length first.
    EXPECT_EQ(S::at("abc", 4), '\0');
}
