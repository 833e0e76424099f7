// The smaller serial families against fake_serial_family.py on a pty pair:
// one poll per model, replies that never come or are garbage, and the
// exchanges whose order matters (the Drake's range switch, the RX-320's
// software squelch, the PCR's mode carried by the tuning command).

#include "rig/serial/AlincoCommandSet.h"
#include "rig/serial/AorCommandSet.h"
#include "rig/serial/CollinsCommandSet.h"
#include "rig/serial/DrakeCommandSet.h"
#include "rig/serial/IcomPcrCommandSet.h"
#include "rig/serial/JrcCommandSet.h"
#include "rig/serial/RacalCommandSet.h"
#include "rig/serial/RadioIdentification.h"
#include "rig/serial/TenTecCommandSet.h"
#include "tests/rig/serial/SerialFamilyBytes.h"
#include "tests/rig/serial/SerialFamilyTestPeers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Table = FakeSerialFamily::Table;
using Maker = SerialFamilyRadio::Maker;

// What the report holds before a poll, so a poll that takes nothing shows.
RigReport earlierReport()
{
    RigReport report;
    // The setter, not a plain assignment, because rxMHz must agree with rxCycles: the PCR-1000
    // poll reads no frequency, and its row still expects 3.573 MHz.
    report.setRxCycles(3573000);
    report.currentMode = 24;
    report.VFONumber = '0';
    report.sMeter = 7;
    report.splitStatus = '0';
    return report;
}

// Copies the type's capabilities and turns the S-meter on, so the expected readings do not hang on
// that type's own setting.
RadioCapabilities withSMeter(const char *title)
{
    RadioCapabilities can = RadioCapabilities::forType(serialFamilyType(title));
    can.mSMeterSupported = true;
    return can;
}

// What it takes to start one fake radio: the title that names its type, the command set to run and
// the script the fake follows.
struct Model
{
    const char *title;
    Maker make;
    // The line ending, then the commands with a fixed length, then the requests with their
    // answers.
    Table table;
};

// *A and *B are 7 bytes long: the star, the letter, four raw frequency bytes and '\r'. The length
// has to be given because a frequency byte can itself be 0x0D, which would otherwise look like the
// end of the command.
const Table tenTecBinary{"\r", {{"*A", 7}, {"*B", 7}}, {}};

// Works on its own copy of the table, so the shared tenTecBinary stays without answers for the
// tests that need it silent.
Table with(Table table, QList<QPair<QByteArray, QByteArray>> answers)
{
    table.answers = std::move(answers);
    return table;
}

} // namespace

TEST(SerialFamilyDriver, OnePollPerModelFillsTheReport)
{
    struct Row
    {
        Model model;
        quint64 hertz;
        std::uint32_t mode;
        std::uint32_t sMeter;
        // These defaults equal the values in earlierReport. A row that leaves them out therefore
        // expects VFO and split to be '0' after the poll, and a row for VFO B or split has to say
        // so.
        char vfo = '0';
        char split = '0';
    };
    // The text is 60 characters; two blanks and the line end make it 64 bytes. The 60-byte reply
    // in the next test is refused.
    const QByteArray hf2050 = padded("UNIT 15 RX1 CH 001 FR 14025.50 MODE LSB BFO 1.50 BW 2.7K AGC", 64, "\r\n");
    // The Omni VII's frequency is read by position: bytes three to six, 0x006BF0D0, are 7074000,
    // even though the reply begins with '\r'. The AR-7030 answers four q requests in turn: 28 3A
    // 9F is step 2636447, which reads back as 7000001 Hz, and 06 gives mode 7. The AR-5000 and
    // AR-8200 lines are padded so that the mode digit 3 falls on byte 33. The Drake's S5A is hex,
    // 90. The Racal's R20 gives 20 * 180 / 255, cut to 14.
    const Row rows[] = {
        {{"Icom PCR-1000", familyOf<IcomPcrCommandSet>(), {"\r\n", {}, {{"I1?\r\n", "\nI1FF\r\n"}}}}, 3573000, 24, 180},
        {{"Ten-Tec Jupiter", familyOf<TenTecCommandSet>(),
          with(tenTecBinary, {{"?M\r", "M11\r"}, {"?A\r", raw({'A', 0x00, 0xD8, 0xAC, 0xC0, '\r'})}, {"?S\r", "S0A96\r"}})},
         14200000, 12, 102},
        {{"Ten-Tec Omni VII", familyOf<TenTecCommandSet>(),
          with(tenTecBinary, {{"?M\r", "M22\r"}, {"?A\r", raw({'\r', 'x', 0x00, 0x6B, 0xF0, 0xD0})},
                              {"?N\r", raw({'N', 0x01, '\r'})}, {"?S\r", "S0905\r"}})},
         7074000, 7, 91, '0', '1'},
        {{"Ten-Tec Eagle", familyOf<TenTecCommandSet>(),
          {"\r", {}, {{"?RMM\r", "@RMM1\r"}, {"?KV\r", "@KVAAB\r"}, {"?AF\r", "@AF07074000\r"}, {"?S\r", "@SRM20\r"}}}},
         7074000, 7, 43, '0', '1'},
        {{"Ten-Tec Orion", familyOf<TenTecCommandSet>(),
          {"\r", {}, {{"?RMM\r", "@RMM0\r"}, {"?A\r", raw({'@', 'A', 0x00, 0xD8, 0xAC, 0xC0, '\r'})},
                      {"?S\r", "@SMA045S000\r"}}}},
         14200000, 12, 96},
        {{"Ten-Tec RX-320", familyOf<TenTecCommandSet>(), {"\r", {{"C", 4}}, {{"X\r", raw({'X', 0x11, 0x58, '\r'})}}}},
         3573000, 24, 80},
        {{"Ten-Tec Pegasus", familyOf<TenTecCommandSet>(), {"\r", {}, {{"?S\r", "S0A32\r"}}}}, 3573000, 24, 105},
        {{"AOR AR-3000A", familyOf<AorCommandSet>(),
          {"\r", {}, {{"D\r", padded(padded("xxJ", 26, "145250000") + " Q", 31, "\r")}, {"Y\r", "C05\r"}}}},
         145250000, 18, 30},
        {{"AOR AR-5000", familyOf<AorCommandSet>(),
          {"\r\n", {}, {{"VA\r\n", padded("VA RF0007100000", 33, "3") + "\r\n"}}}},
         7100000, 12, 7},
        {{"AOR AR-7030", familyOf<AorCommandSet>(),
          {QByteArray(1, char(0x80)), {{"\x50\x31\x4A", 3}, {"q", 1}},
           {{"q", raw({0x28})}, {"q", raw({0x3A})}, {"q", raw({0x9F})}, {"q", raw({0x06})}}}},
         7000001, 7, 7},
        {{"AOR AR-8200", familyOf<AorCommandSet>(),
          {"\r\n", {}, {{"RX\r\n", padded("VB RF0014250000", 33, "3") + "\r\n"}, {"LM\r\n", "LM 80 \r\n"}}}},
         14250000, 12, 90, '1'},
        {{"JRC JST-245", familyOf<JrcCommandSet>(), {"\r", {}, {{"I\r", "I10207025000\r\n"}, {"M\r", "M 20\r"}}}},
         7025000, 12, 90},
        {{"JRC NRD-545", familyOf<JrcCommandSet>(),
          {"\r", {}, {{"I\r", "I1050007025000\r\n  "}, {"M\r", "M128\r"}}}},
         7025000, 18, 90},
        {{"JRC NRD-525", familyOf<JrcCommandSet>(), {"\r", {}, {{"I1\r", "I10507025000\r\n"}, {"I0\r", "I0\r"}}}},
         7025000, 18, 7},
        {{"Drake R8B", familyOf<DrakeCommandSet>(),
          {"\r", {}, {{"RM\r", "RM 0899\r"}, {"RF\r", " 14.25000 MHz\r"}, {"RSS\r", "S5A\r"}}}},
         14250000, 12, 90},
        {{"Racal 6790GM", familyOf<RacalCommandSet>(), {"\r", {}, {{"$99TFD\r", "F7.025000D7R20S\r"}}}}, 7025000, 12,
         14},
        {{"Alinco DX-77", familyOf<AlincoCommandSet>(),
          {"\r", {}, {{"AL3H\r", "AL3H OK" + padded("AL~1..0007025000", 26, "\r\n")}, {"AL3G\r", "VFOB"},
                      {"AL3A1\r", "M  090\r\n"}}}},
         7025000, 12, 75, '1'},
        {{"Collins HF-2050", familyOf<CollinsCommandSet>(), {"\r", {}, {{"?\r", hf2050}}}}, 14025500, 7, 7},
        {{"AOR-Collins DDS-2A", familyOf<CollinsCommandSet>(), {"\r", {}, {{"D\r", "B  07025000\r\n"}}}}, 7025000,
         24, 7, '1'},
    };
    // Where the replies lack an item, the row expects the earlier value: mode 24 for the PCR-1000,
    // RX-320, Pegasus and DDS-2A, and S-meter 7 for the AR-5000, AR-7030, NRD-525, HF-2050 and
    // DDS-2A.
    for (const Row &row : rows) {
        SerialFamilyRadio radio(row.model.title, row.model.table, row.model.make);
        // A failed ASSERT ends the whole test, later rows included, since without a running fake
        // the checks below would say nothing about the decoder.
        ASSERT_TRUE(radio.isReady()) << row.model.title;
        radio.commands().setCapabilities(withSMeter(row.model.title));
        RigReport report = earlierReport();
        EXPECT_TRUE(radio.commands().getRadioReport(report)) << row.model.title;
        EXPECT_EQ(report.rxCycles, row.hertz) << row.model.title;
        // The megahertz copy must follow the hertz. The comparison allows for rounding in the last
        // places of the division.
        EXPECT_DOUBLE_EQ(report.rxMHz, double(row.hertz) / 1.0e6) << row.model.title;
        EXPECT_EQ(report.currentMode, row.mode) << row.model.title;
        EXPECT_EQ(report.sMeter, row.sMeter) << row.model.title;
        EXPECT_EQ(report.VFONumber, row.vfo) << row.model.title;
        EXPECT_EQ(report.splitStatus, row.split) << row.model.title;
    }
}

// A poll that gets no reply or one it cannot take says so in the log and
// leaves every field as the last good poll left it.
TEST(SerialFamilyDriver, MissingAndBadRepliesLeaveTheReportAsItWas)
{
    struct Row
    {
        const char *why;
        Model model;
    };
    // The rows fail in two ways: no answer at all, or an answer with one thing wrong. The AR-7030
    // sends three bytes and then nothing, so the frequency is complete but the mode is missing,
    // and neither may be taken. The Racal's "no D" reply holds a valid 7.025000 that must not
    // reach the report either.
    const Row rows[] = {
        {"silent", {"Icom PCR-1000", familyOf<IcomPcrCommandSet>(), {"\r\n", {}, {}}}},
        {"silent", {"Ten-Tec Jupiter", familyOf<TenTecCommandSet>(), tenTecBinary}},
        {"silent", {"Ten-Tec Eagle", familyOf<TenTecCommandSet>(), {}}},
        {"silent", {"Ten-Tec RX-320", familyOf<TenTecCommandSet>(), {}}},
        {"silent", {"AOR AR-3000A", familyOf<AorCommandSet>(), {}}},
        {"silent", {"AOR AR-5000", familyOf<AorCommandSet>(), {"\r\n", {}, {}}}},
        {"three of four bytes",
         {"AOR AR-7030", familyOf<AorCommandSet>(),
          {QByteArray(1, char(0x80)), {{"\x50\x31\x4A", 3}, {"q", 1}}, {{"q", "a"}, {"q", "b"}, {"q", "c"}, {"q", ""}}}}},
        {"no RF", {"AOR AR-8200", familyOf<AorCommandSet>(), {"\r\n", {}, {{"RX\r\n", padded("VB XX", 34, "\n")}}}}},
        {"silent", {"JRC JST-245", familyOf<JrcCommandSet>(), {}}},
        {"no I", {"JRC NRD-535", familyOf<JrcCommandSet>(), {"\r", {}, {{"I\r", "X10207025000\r\n"}}}}},
        {"silent", {"JRC NRD-525", familyOf<JrcCommandSet>(), {}}},
        {"silent", {"Drake R8B", familyOf<DrakeCommandSet>(), {}}},
        {"silent", {"Racal 6790GM", familyOf<RacalCommandSet>(), {}}},
        {"no D", {"Racal 6790GM", familyOf<RacalCommandSet>(), {"\r", {}, {{"$99TFD\r", "F7.025000M7R20S\r"}}}}},
        {"garbage", {"Racal 6790GM", familyOf<RacalCommandSet>(), {"\r", {}, {{"$99TFD\r", "F#?!D%%%%%%%%%%\r"}}}}},
        {"silent", {"Alinco DX-77", familyOf<AlincoCommandSet>(), {}}},
        {"60 bytes", {"Collins HF-2050", familyOf<CollinsCommandSet>(), {"\r", {}, {{"?\r", padded("UNIT 15 RX1 CH 001 FR 14025.50 MODE USB", 60, "\r\n")}}}}},
        {"12 bytes", {"AOR-Collins DDS-2A", familyOf<CollinsCommandSet>(), {"\r", {}, {{"D\r", "B  07025000\r"}}}}},
    };
    for (const Row &row : rows) {
        SerialFamilyRadio radio(row.model.title, row.model.table, row.model.make);
        ASSERT_TRUE(radio.isReady()) << row.model.title;
        radio.commands().setCapabilities(withSMeter(row.model.title));
        RigReport report = earlierReport();
        // Created after the radio is up and anew for each row, so a line from start-up or from the
        // model before cannot satisfy the check below.
        LogCapture log;
        EXPECT_FALSE(radio.commands().getRadioReport(report)) << row.model.title << ' ' << row.why;
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("getRadioReport:"))) << row.model.title << ' ' << row.why;
        EXPECT_FALSE(report.reportAvailable) << row.model.title;
        // These are the values from earlierReport. They catch a driver that stores the frequency
        // before it has checked the rest of the reply.
        EXPECT_EQ(report.rxCycles, 3573000u) << row.model.title << ' ' << row.why;
        EXPECT_EQ(report.currentMode, 24u) << row.model.title << ' ' << row.why;
        EXPECT_EQ(report.sMeter, 7u) << row.model.title << ' ' << row.why;
    }
}

// A radio that stays silent is reported once, not at every poll, and
// again after it has answered in between.
TEST(SerialFamilyDriver, ASilentRadioIsLoggedOncePerSilence)
{
    // The fake does answer here, but "short" with its line end is 7 bytes, too few for a report,
    // and that counts as a failed poll like silence does.
    SerialFamilyRadio radio("Collins HF-2050", {"\r", {}, {{"?\r", "short\r\n"}}}, familyOf<CollinsCommandSet>());
    ASSERT_TRUE(radio.isReady());
    // Kept outside the loop so that it gathers the lines of the three polls; the count of 1 below
    // shows that the repeats were held back.
    LogCapture log;
    for (int poll = 0; poll < 3; ++poll) {
        RigReport report = earlierReport();
        EXPECT_FALSE(radio.commands().getRadioReport(report));
    }
    EXPECT_EQ(log.count(QStringLiteral("HF-2050 report of 7 bytes not taken")), 1);
}

// The receiver's replies carry no marker, so garbage still counts as an
// answer; but a frequency that is not a number is not taken.
TEST(SerialFamilyDriver, DrakeGarbageKeepsTheFrequency)
{
    // With these answers the poll returns true, while the silent R8B in the table above returns
    // false. Characters four and five of the mode reply, "/(", are no known mode pair, so 24
    // stays, and the frequency reply holds no number.
    SerialFamilyRadio radio("Drake R8B", {"\r", {}, {{"RM\r", "#%&/()=?"}, {"RF\r", "garbage, not MHz\r"}}},
                            familyOf<DrakeCommandSet>());
    ASSERT_TRUE(radio.isReady());
    RigReport report = earlierReport();
    EXPECT_TRUE(radio.commands().getRadioReport(report));
    EXPECT_EQ(report.rxCycles, 3573000u);
    EXPECT_EQ(report.currentMode, 24u);
}

TEST(SerialFamilyDriver, PcrTuningCarriesTheModeAndLevelsStopAtFF)
{
    SerialFamilyRadio radio("Icom PCR-1000", {"\r\n", {}, {}}, familyOf<IcomPcrCommandSet>());
    ASSERT_TRUE(radio.isReady());
    RadioCommandSet &pcr = radio.commands();
    pcr.setModeNumeric(18); // no frequency yet: kept for the tune
    // The first tune sends the kept mode along: 050300 at the end of the command is FM.
    pcr.setHertz(145500000);
    // With a frequency known, a change of mode repeats the whole tuning command. Mode 13 has no
    // suffix, so the command ends after the ten digits.
    pcr.setModeNumeric(13);
    pcr.setRadioVolume(131); // volume 128
    pcr.setRadioSquelch(259); // full scale
    // Five calls give four commands, because the first mode call sends nothing. If it did, the
    // list would be shifted by one and the comparison would fail.
    EXPECT_EQ(radio.sentAfter(4), (QList<QByteArray>{"K00145500000050300\r\n", "K00145500000\r\n", "J4081\r\n",
                                                     "J41FF\r\n"}));
}

TEST(SerialFamilyDriver, DrakeSwitchesRangeOnlyWhenCrossing30MHz)
{
    SerialFamilyRadio radio("Drake R8B", {}, familyOf<DrakeCommandSet>());
    ASSERT_TRUE(radio.isReady());
    // The first tune, to 14 MHz, sends no range command, so a new command set counts as being
    // below 30 MHz. 145 MHz crosses upwards (AC), 146 MHz stays in the range, and 7 MHz crosses
    // back (A1). The range command has to go out before the frequency that needs it.
    for (quint64 hertz : {14000000ull, 145000000ull, 146000000ull, 7000000ull})
        radio.commands().setHertz(hertz);
    EXPECT_EQ(radio.sentAfter(6), (QList<QByteArray>{"F14000000\r", "AC\r", "F145000000\r", "F146000000\r", "A1\r",
                                                     "F07000000\r"}));
    // One pause for each of the two range switches and none for the plain tunes.
    EXPECT_EQ(radio.timing().pauses(), (std::vector<double>{0.03, 0.03}));
}

TEST(SerialFamilyDriver, RX320SquelchMutesAtTheThresholdAndRestoresAbove)
{
    // Signal reports 80, 57 (the threshold of level64 20) and 80 again.
    SerialFamilyRadio radio("Ten-Tec RX-320",
                            {"\r", {{"C", 4}},
                             {{"X\r", raw({'X', 0x11, 0x5C, '\r'})}, {"X\r", raw({'X', 0x0C, 0x5F, '\r'})},
                              {"X\r", raw({'X', 0x11, 0x5C, '\r'})}}},
                            familyOf<TenTecCommandSet>());
    ASSERT_TRUE(radio.isReady());
    radio.commands().setCapabilities(withSMeter("Ten-Tec RX-320"));
    // The byte on the wire runs the other way round: 63 (0x3F) is mute and smaller values are
    // louder, so a higher level gives a smaller byte.
    radio.commands().setRadioVolume(40); // level64 10: 63 - 10 = 53
    // Sends nothing by itself. The level is kept, and the polls compare the signal with it.
    radio.commands().setRadioSquelch(80); // level64 20
    std::vector<std::uint32_t> meters;
    for (int poll = 0; poll < 3; ++poll) {
        RigReport report = earlierReport();
        ASSERT_TRUE(radio.commands().getRadioReport(report));
        meters.push_back(report.sMeter);
    }
    // The reading is two bytes, high byte first: 0x115C is 4444 and 0x0C5F is 3167, about 55.6
    // units a point. The report still shows 57 while the audio is muted, since muting changes the
    // volume and not the meter.
    EXPECT_EQ(meters, (std::vector<std::uint32_t>{80, 57, 80}));
    const QByteArray volume = raw({'C', 0x00, 53, '\r'});
    const QByteArray muted = raw({'C', 0x00, 0x3F, '\r'});
    // The first volume call sends one command and each of the three polls sends X and then a
    // volume, which makes seven. A reading equal to the threshold already mutes, so a signal has
    // to be above it to be heard.
    EXPECT_EQ(radio.sentAfter(7), (QList<QByteArray>{volume, "X\r", volume, "X\r", muted, "X\r", volume}));
}

TEST(SerialFamilyDriver, TenTecCommandsOnTheWire)
{
    SerialFamilyRadio jupiter("Ten-Tec Jupiter", tenTecBinary, familyOf<TenTecCommandSet>());
    // V is followed by one raw byte and '\r', three bytes in all. The Omni VII's *N below is four
    // long for the same reason.
    SerialFamilyRadio pegasus("Ten-Tec Pegasus", {"\r", {{"V", 3}}, {}}, familyOf<TenTecCommandSet>());
    SerialFamilyRadio omni("Ten-Tec Omni VII", {"\r", {{"*N", 4}}, {}}, familyOf<TenTecCommandSet>());
    ASSERT_TRUE(jupiter.isReady() && pegasus.isReady() && omni.isReady());
    // The command set remembers the VFO, so the tune that follows goes out as *B and not as *A.
    jupiter.commands().setVFO('1');
    jupiter.commands().setHertz(14200000);
    jupiter.commands().setModeNumeric(2); // CW-R: nothing
    jupiter.commands().setModeNumeric(16);
    EXPECT_EQ(jupiter.sentAfter(3),
              (QList<QByteArray>{"*EVB\r", raw({'*', 'B', 0x00, 0xD8, 0xAC, 0xC0, '\r'}), "*M66\r"}));
    // Full scale, 259, does not fit in one byte, so the command carries 0xFF.
    pegasus.commands().setRadioVolume(259);
    EXPECT_EQ(pegasus.sentAfter(1), (QList<QByteArray>{raw({'V', 0xFF, '\r'})}));
    omni.commands().setSplit(true);
    omni.commands().setSplit(false);
    EXPECT_EQ(omni.sentAfter(2), (QList<QByteArray>{raw({'*', 'N', 0x01, '\r'}), raw({'*', 'N', 0x00, '\r'})}));
}

TEST(SerialFamilyDriver, AorCommandsOnTheWire)
{
    // 0x80 can mark the end of a command because the bytes between the leading 0x81 and it stay
    // below 0x80: frequency digits go out as 0x30 or 0x60 plus a hex digit, at most 0x6F.
    SerialFamilyRadio ar7030("AOR AR-7030", {QByteArray(1, char(0x80)), {}, {}}, familyOf<AorCommandSet>());
    SerialFamilyRadio ar5000("AOR AR-5000", {"\r\n", {}, {}}, familyOf<AorCommandSet>());
    ASSERT_TRUE(ar7030.isReady() && ar5000.isReady());
    ar7030.commands().setHertz(7000000);
    // CW-R has no command on this radio, so three calls leave two commands in the list.
    ar7030.commands().setModeNumeric(2);
    ar7030.commands().setModeNumeric(42);
    EXPECT_EQ(ar7030.sentAfter(2), (QList<QByteArray>{raw({0x81, 0x50, 0x31, 0x4A, 0x32, 0x68, 0x33, 0x6A, 0x39,
                                                            0x6F, 0x24, 0x80}),
                                                       raw({0x81, 0x50, 0x31, 0x4D, 0x64, 0x24, 0x80})}));
    // Besides sending VSB, this changes the prefix of the next tune to VB.
    ar5000.commands().setVFO('1');
    ar5000.commands().setHertz(7100000);
    EXPECT_EQ(ar5000.sentAfter(2), (QList<QByteArray>{"VSB\r\n", "VB0007100000\r\n"}));
}

TEST(SerialFamilyDriver, SmallFamiliesCommandsOnTheWire)
{
    struct Row
    {
        Model model;
        std::function<void(RadioCommandSet &)> act;
        QList<QByteArray> expected;
    };
    // On the JST-245 the letter after the frequency follows the last setVFO, so the same 7025000
    // ends first in A and then in B. The NRD-525 sends a mode between H1 and H0. One tune on the
    // DX-77 writes both VFOs, AL0A and AL0B. Mode 32 is set in four rows and adds no command to
    // their lists, so the command after it moves up.
    const Row rows[] = {
        {{"JRC JST-245", familyOf<JrcCommandSet>(), {}},
         [](RadioCommandSet &c) {
             c.setHertz(7025000);
             c.setModeNumeric(32);
             c.setVFO('1');
             c.setHertz(7025000);
         },
         {"F07025000A\r", "FB\r", "F07025000B\r"}},
        {{"JRC NRD-525", familyOf<JrcCommandSet>(), {}},
         [](RadioCommandSet &c) { c.setModeNumeric(7); },
         {"H1\r", "D3\r", "H0\r"}},
        {{"Racal 6790GM", familyOf<RacalCommandSet>(), {}},
         [](RadioCommandSet &c) {
             c.setHertz(7025000);
             c.setModeNumeric(32);
             c.setModeNumeric(7);
         },
         {"$99F7.025000\r", "$99D6\r"}},
        {{"Alinco DX-77", familyOf<AlincoCommandSet>(), {}},
         [](RadioCommandSet &c) {
             c.setHertz(7025000);
             c.setModeNumeric(32);
             c.setVFO('2');
         },
         {"AL0A7025000\r", "AL0B7025000\r", "AL1B0\r"}},
        {{"Collins HF-2050", familyOf<CollinsCommandSet>(), {}},
         [](RadioCommandSet &c) {
             c.setHertz(14025500);
             c.setModeNumeric(32);
             c.setModeNumeric(1);
         },
         {"FR 14025.50\r", "MO CW\r"}},
        {{"AOR-Collins DDS-2A", familyOf<CollinsCommandSet>(), {}},
         [](RadioCommandSet &c) {
             c.setVFO('1');
             c.setHertz(14025500);
         },
         {"B\r", "14.025500\r"}},
    };
    for (const Row &row : rows) {
        SerialFamilyRadio radio(row.model.title, row.model.table, row.model.make);
        ASSERT_TRUE(radio.isReady()) << row.model.title;
        row.act(radio.commands());
        // The length of the expected list is also the number of commands asked for, so a row needs
        // no count of its own.
        EXPECT_EQ(radio.sentAfter(int(row.expected.size())), row.expected) << row.model.title;
    }
}

TEST(SerialFamilyDriver, IdentificationStartsThePcrWithTwoDigitLevels)
{
    SerialFamilyRadio radio("Icom PCR-1000", {"\r\n", {}, {{"H1?\r\n", "\nH101"}}}, familyOf<IcomPcrCommandSet>());
    ASSERT_TRUE(radio.isReady());
    NullRadioConnectionChecks connections;
    RadioIdentification::Environment full;
    // The levels here run to 64, while setRadioVolume has its full scale at 259. At 64 the scaled
    // value would be 0x103, three digits, so this start value shows that the limit of FF also
    // holds when identification sets the levels.
    full.radioVolume = 64;
    full.radioSquelch = 64;
    RadioIdentification identification(radio.port(), connections, full);
    EXPECT_TRUE(identification.radioIsAvailable(serialFamilyType("Icom PCR-1000")));
    // Start-up sends more than the two levels, so the test looks for those two commands and leaves
    // their order and neighbours open.
    const QList<QByteArray> sent = radio.sentAfter(10);
    EXPECT_TRUE(sent.contains("J41FF\r\n"));
    EXPECT_TRUE(sent.contains("J40FF\r\n"));
}

// The AR-7030 hands out one byte per "q"; the read stops at the first
// silence, and a closed port gets no "q" at all.
TEST(SerialFamilyDriver, AR7030ReadAsksOneByteAtATime)
{
    // Both requests need a fixed length, _@ two bytes and q one, because neither ends in 0x80. The
    // empty last answer stands for a q that brings no byte.
    SerialFamilyRadio radio("AOR AR-7030",
                            {QByteArray(1, char(0x80)),
                             {{"_@", 2}, {"q", 1}},
                             {{"q", "7"}, {"q", "0"}, {"q", "3"}, {"q", "0"}, {"q", "A"}, {"q", "B"}, {"q", ""}}},
                            familyOf<AorCommandSet>());
    ASSERT_TRUE(radio.isReady());
    NullRadioConnectionChecks connections;
    RadioIdentification identification(radio.port(), connections, {});
    EXPECT_FALSE(identification.radioIsAvailable(serialFamilyType("AOR AR-7030"))); // six of eight bytes
    // Six bytes and one silence make seven q requests. There is no eighth, although eight bytes
    // were wanted, because the silence ends the read.
    EXPECT_EQ(radio.sentAfter(8), (QList<QByteArray>{"_@", "q", "q", "q", "q", "q", "q", "q"}));
    PString reply;
    EXPECT_EQ(radio.port().AORRead(reply, 3, 30), 3); // the fake's replies start again
    EXPECT_EQ(reply.bytes(), "703");
    radio.port().close(false);
    // The reply still holds "703" from the read before. The read on the closed port must empty it
    // as well as return 0, or a caller could take the old bytes for new ones.
    EXPECT_EQ(radio.port().AORRead(reply, 3, 30), 0);
    EXPECT_TRUE(reply.isEmpty());
}
