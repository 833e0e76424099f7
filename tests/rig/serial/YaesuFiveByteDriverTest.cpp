// The Yaesu five-byte family's driver: the BCD forms and mode codes as
// tables; each model's poll and commands against the python fake on a pty
// pair, which answers per frame or opcode.

#include "rig/serial/YaesuFiveByte.h"
#include "rig/serial/YaesuFiveByteCommandSet.h"
#include "tests/rig/serial/YaesuTestPeers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using BinaryRadio = YaesuDriverRadio<YaesuFiveByteCommandSet>;

// size bytes of zero with the given bytes set, as hex.
QString block(int size, std::initializer_list<std::pair<int, int>> bytes)
{
    // Bytes that are not listed stay zero, so a case names just the ones the decoder is meant to
    // look at. An index must be below size. For example, block(5, {{0, 0x44}}) gives "4400000000",
    // the hex form in which the fake takes its answers.
    QByteArray out(size, '\0');
    for (const auto &[index, value] : bytes)
        out[index] = char(value);
    return QString::fromLatin1(out.toHex());
}

// Upper case with a space between bytes is also how the expected tables and the fake's log write a
// command.
QString spaced(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

RadioCapabilities everyQuery()
{
    // Switches on the optional queries for the other VFO, the meter and the power. Cases that
    // check those fields need it, because a poll may skip what the capabilities do not claim.
    RadioCapabilities can;
    can.mAlternateVFOReadSupported = can.mSMeterSupported = can.mReportPowerSupported = true;
    return can;
}

} // namespace

// The four bytes hold eight BCD digits counting tens of hertz. 14250000 Hz becomes 01425000, sent
// as 01 42 50 00 or byte-reversed as 00 50 42 01. The last hertz digit is rounded: 7074004 gives
// 00 70 74 00 and 7074005 gives 00 70 74 01. 999999990 fills all eight digits.
TEST(YaesuFiveByteDriver, FrequenciesPackAsBcdInBothOrders)
{
    struct Row
    {
        std::uint64_t hertz;
        bool leastFirst;
        const char *bytes;
    };
    const Row rows[] = {{14250000, true, "00 50 42 01"},  {14250000, false, "01 42 50 00"},
                        {7074004, false, "00 70 74 00"},  {7074004, true, "00 74 70 00"},
                        {7074005, false, "00 70 74 01"},  {999999990, false, "99 99 99 99"},
                        {3000, true, "00 03 00 00"}};
    for (const Row &row : rows)
        EXPECT_EQ(spaced(YaesuFiveByte::frequencyBytes(row.hertz, row.leastFirst)), QString::fromLatin1(row.bytes))
            << row.hertz;
    // One buffer holds the same frequency in both orders, so the second call also proves that the
    // offset of 4 is honoured.
    PString reply = PString::fromBytes({0x01, 0x42, 0x50, 0x00, 0x00, 0x50, 0x42, 0x01});
    EXPECT_EQ(YaesuFiveByte::bcdHertz(reply, 0, false), 14250000u);
    EXPECT_EQ(YaesuFiveByte::bcdHertz(reply, 4, true), 14250000u);
}

// The same code can mean different modes on different models: 0x07 is mode 22 on the FT-100 but
// unknown to the FT-920 and FT-1000MP. The high bit counts too, as 0x86 and 0x06 give 40 and 38 on
// the FT-1000MP.
TEST(YaesuFiveByteDriver, StatusModeBytesGiveModesPerModel)
{
    using Y = YaesuFiveByteModel;
    struct Row
    {
        int type;
        int code;
        std::uint32_t mode;
    };
    const Row rows[] = {{Y::ft920, 0x43, 22},    {Y::ft920, 0x83, 18},   {Y::ft920, 0x40, 12}, {Y::ft920, 0x07, 99},
                        {Y::ft1000mp, 0x86, 40}, {Y::ft1000mp, 0x06, 38}, {Y::ft1000mp, 0x07, 99},
                        {Y::ft1000d, 0x05, 34},  {Y::ft990, 0x05, 99},   {Y::ft757gxii, 0x03, 4},
                        {Y::ft100, 0x07, 22}};
    // 99 is the fallback argument, a value no table row maps to, so getting it back means that the
    // model does not know the code.
    for (const Row &row : rows)
        EXPECT_EQ(YaesuFiveByte::statusModeOf(Y::forType(row.type), std::uint8_t(row.code), 99), row.mode)
            << row.type << " " << row.code;
    // The portable models are decoded by a separate function with its own per-model codes: 0x83 is
    // mode 4 on the FT-847, while the FT-817 does not know it and returns the fallback.
    EXPECT_EQ(YaesuFiveByte::portableModeOf(Y::forType(Y::ft847), 0x83, 99), 4u);
    EXPECT_EQ(YaesuFiveByte::portableModeOf(Y::forType(Y::ft817), 0x83, 99), 99u);
    EXPECT_EQ(YaesuFiveByte::portableModeOf(Y::forType(Y::ft818), 0x88, 99), 23u);
}

// A frame key is the full five-byte command, an opcode key just its last byte. Frames are needed
// where one opcode carries several requests, such as 0000000210 and 0000000110 on the FT-990,
// which return a status block and the memory channel.
TEST(YaesuFiveByteDriver, EachOlderModelsPollFillsTheReport)
{
    struct Case
    {
        const char *model;
        char vfo;
        BinaryRadio::Answers frames;
        BinaryRadio::Answers opcodes;
        std::function<void(const RigReport &)> check;
    };
    const Case cases[] = {
        {"Yaesu FT-1000MP", '0',
         {{"0000000210", block(16, {{1, 0x01}, {2, 0x5B}, {3, 0xE6}, {4, 0x80}, {7, 0x01}})}},
         {{"FA", block(5, {{0, 0x01}})}, {"F7", block(5, {{0, 0x80}})}},
         [](const RigReport &r) {
             // Bytes 1 to 4 are a binary count of 0.625 Hz steps: 0x015BE680 is 22800000, and
             // 22800000 * 0.625 = 14250000.
             EXPECT_EQ(r.rxCycles, 14250000u);
             EXPECT_EQ(r.currentMode, 12u);
             EXPECT_EQ(r.splitStatus, '1');
             EXPECT_EQ(r.sMeter, 96u);
         }},
        {"Yaesu FT-1000MP", '1',
         {{"0000000310", block(32, {{17, 0x01}, {18, 0x5B}, {19, 0xE6}, {20, 0x80}, {23, 0x86}})}},
         {},
         [](const RigReport &r) {
             // With VFO '1' selected the driver asks for a 32-byte reply and decodes its second
             // half. Frequency and mode sit 16 bytes further on than in the first case, at 17 to
             // 20 and at 23.
             EXPECT_EQ(r.rxCycles, 14250000u);
             EXPECT_EQ(r.currentMode, 40u);
         }},
        {"Yaesu FT-920", '0',
         {{"0000000310", block(28, {{2, 0xD9}, {3, 0x70}, {4, 0x10}, {7, 0x43}})}},
         {{"FA", block(8, {{0, 0x11}})}, {"F7", block(5, {{0, 100}})}},
         [](const RigReport &r) {
             // This model counts in single hertz: 0xD97010 is 14250000.
             EXPECT_EQ(r.rxCycles, 14250000u);
             EXPECT_EQ(r.currentMode, 22u);
             EXPECT_EQ(r.VFONumber, '1');
             EXPECT_EQ(r.splitStatus, '1');
             EXPECT_EQ(r.sMeter, 60u);
         }},
        {"Yaesu FT-1000D", '0',
         {{"0000000210", block(16, {{1, 0x15}, {2, 0xBE}, {3, 0x68}, {7, 0x01}})}},
         {{"FA", block(5, {{0, 0x01}, {1, 0x10}})}},
         [](const RigReport &r) {
             // Here the count is in tens of hertz: 0x15BE68 is 1425000. The FT-990 and FT-840
             // cases use the same three bytes, the FT-840 one byte later in its block.
             EXPECT_EQ(r.rxCycles, 14250000u);
             EXPECT_EQ(r.VFONumber, '1');
             EXPECT_EQ(r.splitStatus, '1');
         }},
        {"Yaesu FT-990", '0',
         {{"0000000210", block(16, {{1, 0x15}, {2, 0xBE}, {3, 0x68}, {7, 0x04}})}, {"0000000110", "04"}},
         {{"FA", block(5, {{0, 0x20}})}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 18u);
             EXPECT_EQ(r.VFONumber, '2');
             // The radio numbers its memory channels from zero, so the reply 04 is reported as
             // channel 5.
             EXPECT_EQ(r.channel, 5);
             EXPECT_EQ(r.splitStatus, '0');
         }},
        {"Yaesu FT-840", '0',
         {{"0000000210", block(19, {{2, 0x15}, {3, 0xBE}, {4, 0x68}})}},
         {{"FA", block(5, {{0, 0x44}})}},
         [](const RigReport &r) {
             EXPECT_EQ(r.rxCycles, 14250000u);
             EXPECT_EQ(r.currentMode, 7u);
             EXPECT_EQ(r.splitStatus, '1');
             EXPECT_EQ(r.VFONumber, '1');
         }},
        {"Yaesu FT-757GXII", '0',
         {{"0000000010", block(75, {{0, 0x0A}, {15, 0x00}, {16, 0x50}, {17, 0x42}, {18, 0x01}, {19, 0x03}})},
          {"0000000110", "06"}},
         {},
         [](const RigReport &r) {
             // Bytes 15 to 18 are BCD with the least significant byte first, 00 50 42 01, unlike
             // the binary counts of the other models in this table.
             EXPECT_EQ(r.rxCycles, 14250000u);
             EXPECT_EQ(r.currentMode, 4u);
             EXPECT_EQ(r.VFONumber, '1');
             EXPECT_EQ(r.splitStatus, '1');
             EXPECT_EQ(r.sMeter, 100u);
         }},
        {"Yaesu FT-100", '0',
         {{"00000001FA", block(8, {{0, 0x01}, {1, 0x04}})},
          {"0000000010", block(32, {{2, 0xAD}, {3, 0xF3}, {4, 0x40}, {5, 0x06}, {18, 0x56}, {19, 0x5A}, {20, 0x40}})}},
         {{"F7", block(9, {{3, 128}})}},
         [](const RigReport &r) {
             // The step is 1.25 Hz: 0xADF340 is 11400000, which gives 14250000. The other VFO's
             // 0x565A40 is 5659200, which gives 7074000.
             EXPECT_EQ(r.rxCycles, 14250000u);
             EXPECT_EQ(r.altCycles, 7074000u);
             EXPECT_EQ(r.currentMode, 18u);
             EXPECT_EQ(r.VFONumber, '1');
             EXPECT_EQ(r.splitStatus, '1');
             EXPECT_EQ(r.sMeter, 90u);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        auto radio = BinaryRadio::binary(c.model, c.frames, c.opcodes);
        ASSERT_TRUE(radio->isReady());
        // The capabilities must be in place before the poll, as they decide which of the optional
        // requests go out.
        radio->commands().setCapabilities(everyQuery());
        // '0' leaves the driver as it starts. On the FT-1000MP, the one model here with '1',
        // setVFO sends nothing and just changes which VFO's data later calls work on.
        if (c.vfo != '0')
            radio->commands().setVFO(c.vfo);
        RigReport report;
        // Preset to a number no case expects, so a mode that the poll failed to write would show
        // up in the check.
        report.currentMode = 99;
        ASSERT_TRUE(radio->commands().getRadioReport(report));
        EXPECT_TRUE(report.reportAvailable);
        c.check(report);
    }
}

// The rows fit a meter that loses 20 for each count above 2 and is held within 0 to 180. Reading
// 06 gives 180 - 4 * 20 = 100 and 0B gives 180 - 9 * 20 = 0, while 01 stays at 180 and 0F at 0.
TEST(YaesuFiveByteDriver, TheFT757GXIIMeterStepsDownFrom180)
{
    for (const auto &[reading, meter] : {std::pair{"06", 100u}, {"01", 180u}, {"0F", 0u}, {"02", 180u}, {"0B", 0u}}) {
        auto radio = BinaryRadio::binary("Yaesu FT-757GXII",
                                         {{"0000000010", block(75, {})}, {"0000000110", QString::fromLatin1(reading)}});
        ASSERT_TRUE(radio->isReady());
        radio->commands().setCapabilities(everyQuery());
        RigReport report;
        ASSERT_TRUE(radio->commands().getRadioReport(report));
        EXPECT_EQ(report.sMeter, meter) << reading;
    }
}

// Opcode 03 returns four BCD bytes, most significant first, and a mode byte. Frames ending in BB
// read the radio's memory, where VFO, split and power live at addresses that differ by model: the
// FT-817 case uses 0055, 007A and 0079, the FT-857 case 0068, 008D and 008C.
TEST(YaesuFiveByteDriver, PortableModelsPollTheirShortReplyAndMemory)
{
    struct Case
    {
        const char *model;
        BinaryRadio::Answers frames;
        BinaryRadio::Answers opcodes;
        std::function<void(const RigReport &)> check;
    };
    const Case cases[] = {
        {"Yaesu FT-817",
         {{"00550000BB", "0100"}, {"007A0000BB", "8000"}, {"00790000BB", "0300"}},
         {{"03", "0142500001"}, {"E7", "05"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.rxCycles, 14250000u);
             EXPECT_EQ(r.currentMode, 12u);
             EXPECT_EQ(r.VFONumber, '2');
             EXPECT_EQ(r.sMeter, 60u);
             EXPECT_EQ(r.splitStatus, '1');
             EXPECT_EQ(r.power, 0.5);
         }},
        {"Yaesu FT-857",
         {{"00680000BB", "8100"}, {"008D0000BB", "0000"}, {"008C0000BB", "0100"}},
         {{"03", "0707400088"}},
         [](const RigReport &r) {
             // The digits 07074000 count tens of hertz, which makes 70.74 MHz and not 7.074 MHz.
             EXPECT_EQ(r.rxCycles, 70740000u);
             EXPECT_EQ(r.currentMode, 23u);
             EXPECT_EQ(r.VFONumber, '1');
             EXPECT_EQ(r.splitStatus, '0');
             EXPECT_EQ(r.power, 2.5);
         }},
        {"Yaesu FT-847", {}, {{"03", "0142500083"}, {"E7", "FF"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 4u);
             EXPECT_EQ(r.sMeter, 155u);
         }},
        {"Yaesu VR-5000", {}, {{"E7", "3F"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.sMeter, 177u);
             // The VR-5000 answers just its meter request, so the frequency must still be the one
             // put into the report before the poll.
             EXPECT_EQ(r.rxCycles, 7000000u);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        auto radio = BinaryRadio::binary(c.model, c.frames, c.opcodes);
        ASSERT_TRUE(radio->isReady());
        RadioCapabilities can = everyQuery();
        // The FT-857 case has no E7 answer, and its meter capability is off to match, which also
        // covers a poll without a meter reading.
        can.mSMeterSupported = QString::fromLatin1(c.model) != QLatin1String("Yaesu FT-857");
        radio->commands().setCapabilities(can);
        RigReport report;
        report.setRxCycles(7000000);
        ASSERT_TRUE(radio->commands().getRadioReport(report));
        c.check(report);
    }
}

// A missing or short status reply ends the poll and leaves the report; a
// memory read that gets no answer leaves its field.
TEST(YaesuFiveByteDriver, BadRepliesLeaveTheReport)
{
    struct Case
    {
        const char *model;
        BinaryRadio::Answers opcodes;
    };
    // The short blocks are one byte below the full length: 15 for 16, 27 for 28, and four bytes
    // for the FT-817's five. They carry nonzero data, so decoding them anyway would alter the
    // report.
    const Case cases[] = {{"Yaesu FT-1000D", {{"10", block(15, {{1, 0x15}})}}},
                          {"Yaesu FT-817", {{"03", "01425000"}}},
                          {"Yaesu FT-847", {}},
                          {"Yaesu VR-5000", {}},
                          {"Yaesu FT-920", {{"10", block(27, {{1, 0x15}})}}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        auto radio = BinaryRadio::binary(c.model, {}, c.opcodes);
        ASSERT_TRUE(radio->isReady());
        RigReport report;
        report.setRxCycles(7000000);
        report.currentMode = 7;
        EXPECT_FALSE(radio->commands().getRadioReport(report));
        EXPECT_FALSE(report.reportAvailable);
        EXPECT_EQ(report.rxCycles, 7000000u);
        EXPECT_EQ(report.currentMode, 7u);
    }
    // The radio stops answering after the frequency: the memory fields stay.
    auto radio = BinaryRadio::binary("Yaesu FT-818", {}, {{"03", "0142500001"}});
    ASSERT_TRUE(radio->isReady());
    // With every query on, the poll does try the memory reads, and none of them is answered. This
    // separates a lost optional field, where the poll still succeeds, from a lost status reply,
    // where it fails.
    radio->commands().setCapabilities(everyQuery());
    radio->commands().setVFO('1');
    RigReport report;
    // Split and power get values that the poll could not have read from this fake, so finding them
    // afterwards shows that they were left alone.
    report.splitStatus = '1';
    report.power = 5.0;
    ASSERT_TRUE(radio->commands().getRadioReport(report));
    EXPECT_EQ(report.rxCycles, 14250000u);
    EXPECT_EQ(report.VFONumber, '1');
    EXPECT_EQ(report.splitStatus, '1');
    EXPECT_EQ(report.power, 5.0);
}

TEST(YaesuFiveByteDriver, CommandsReachTheRadioAsTheModelTakesThem)
{
    auto ft1000d = BinaryRadio::binary("Yaesu FT-1000D", {});
    ASSERT_TRUE(ft1000d->isReady());
    // The frequency goes out under opcode 0A for the first VFO and 8A once VFO '1' is selected.
    // The single mode call accounts for two commands, 0C and 8C, which is why five calls give six
    // entries.
    ft1000d->commands().setHertz(14250000);
    ft1000d->commands().setVFO('1');
    ft1000d->commands().setHertz(14250000);
    ft1000d->commands().setModeNumeric(1);
    ft1000d->commands().setSplit(true);
    EXPECT_EQ(ft1000d->sentAfter(6), QStringList({"00 50 42 01 0A", "00 00 00 01 05", "00 50 42 01 8A",
                                                   "00 00 00 82 0C", "00 00 00 82 8C", "00 00 00 01 01"}));

    auto ft1000mp = BinaryRadio::binary("Yaesu FT-1000MP", {});
    ASSERT_TRUE(ft1000mp->isReady());
    // One of the two mode numbers has no command on this model, and setVFO sends nothing either.
    // Its effect appears in the frequency opcode, which becomes 8A.
    ft1000mp->commands().setModeNumeric(40);
    ft1000mp->commands().setModeNumeric(31);
    ft1000mp->commands().setVFO('1');
    ft1000mp->commands().setHertz(7074000);
    ft1000mp->commands().setSplit(false);
    EXPECT_EQ(ft1000mp->sentAfter(3), QStringList({"00 00 00 8A 0C", "00 74 70 00 8A", "00 00 00 00 01"}));

    auto ft990 = BinaryRadio::binary("Yaesu FT-990", {});
    ASSERT_TRUE(ft990->isReady());
    // Again one mode number is dropped. Unlike the FT-1000MP, this radio is told about the VFO
    // change by command 05, and the frequency opcode then stays 0A.
    ft990->commands().setModeNumeric(40);
    ft990->commands().setModeNumeric(34);
    ft990->commands().setVFO('1');
    ft990->commands().setHertz(7074000);
    EXPECT_EQ(ft990->sentAfter(3), QStringList({"00 00 00 08 0C", "00 00 00 01 05", "00 74 70 00 0A"}));

    auto ft900 = BinaryRadio::binary("Yaesu FT-900", {});
    ASSERT_TRUE(ft900->isReady());
    ft900->commands().setModeNumeric(50);
    EXPECT_EQ(ft900->sentAfter(1), QStringList({"00 00 00 00 0C"}));

    auto vr5000 = BinaryRadio::binary("Yaesu VR-5000", {});
    ASSERT_TRUE(vr5000->isReady());
    // The VR-5000 takes a binary count of tens of hertz, with the odd 5 Hz dropped: 145000005
    // becomes 14500000, or 0x00DD40A0. Split and VFO have no entry in the expected list.
    vr5000->commands().setHertz(145000005);
    vr5000->commands().setModeNumeric(12);
    vr5000->commands().setModeNumeric(50);
    vr5000->commands().setSplit(true);
    vr5000->commands().setVFO('1');
    EXPECT_EQ(vr5000->sentAfter(3), QStringList({"00 DD 40 A0 01", "01 42 00 00 07", "04 05 00 00 07"}));

    auto ft847 = BinaryRadio::binary("Yaesu FT-847", {});
    ASSERT_TRUE(ft847->isReady());
    // Of the two VFO calls and the two mode calls one each reaches the radio, so six calls give
    // four commands.
    ft847->commands().setVFO('0');
    ft847->commands().setVFO('2');
    ft847->commands().setModeNumeric(29);
    ft847->commands().setModeNumeric(38);
    ft847->commands().setHertz(14250000);
    ft847->commands().setSplit(false);
    EXPECT_EQ(ft847->sentAfter(4),
              QStringList({"01 00 00 00 81", "84 00 00 00 07", "01 42 50 00 01", "00 00 00 00 82"}));
}

// The FT-817 group answers its frequency and mode commands with one byte,
// which the command takes; the VFO swaps only when the radio is not on the
// wanted VFO already.
TEST(YaesuFiveByteDriver, TheFT817GroupTakesItsAcknowledgementsAndSwapsOnlyWhenNeeded)
{
    auto ft817 = BinaryRadio::binary("Yaesu FT-817", {}, {{"07", "00"}, {"01", "00"}});
    ASSERT_TRUE(ft817->isReady());
    ft817->commands().setModeNumeric(18);
    ft817->commands().setHertz(7074004);
    // Mode 29 has no command on the FT-817. The split command after it closes the list, so a stray
    // mode command would stand before it.
    ft817->commands().setModeNumeric(29);
    ft817->commands().setSplit(true);
    EXPECT_EQ(ft817->sentAfter(3), QStringList({"08 00 00 00 07", "00 70 74 00 01", "00 00 00 00 02"}));
    PString left;
    // Both acknowledgement bytes must be gone by now. One left in the port would be taken for the
    // first byte of the next reply and shift its decoding.
    EXPECT_EQ(ft817->port().readRadioResponse(left, 1, 0), 0);

    for (const auto &[state, swaps] : {std::pair{"8100", false}, {"8000", true}, {"", false}}) {
        BinaryRadio::Answers frames;
        // An empty state means that the fake does not answer the memory read. The VFO is then
        // unknown and no swap is sent, since a swap from an unknown VFO could land on the wrong
        // one.
        if (*state)
            frames.insert(QStringLiteral("00680000BB"), QString::fromLatin1(state));
        auto ft818 = BinaryRadio::binary("Yaesu FT-818", frames);
        ASSERT_TRUE(ft818->isReady());
        ft818->commands().setVFO('1');
        ft818->commands().setVFO('2');
        // This raw command marks the end of the list. Waiting for it shows that the VFO calls have
        // sent all they will, which the cases without a swap depend on.
        ft818->commands().sendRaw(QByteArray::fromHex("0000000003"));
        QStringList expected{"00 68 00 00 BB"};
        if (swaps)
            expected << "01 00 00 00 81";
        expected << "00 00 00 00 03";
        EXPECT_EQ(ft818->sentAfter(expected.size()), expected) << state;
    }
}

TEST(YaesuFiveByteDriver, FrequenciesPastEightDigitsAreRefused)
{
    auto ft817 = BinaryRadio::binary("Yaesu FT-817", {});
    ASSERT_TRUE(ft817->isReady());
    LogCapture log;
    // Rounded to tens of hertz this is 100000000, nine digits, so it is refused although the
    // unrounded value is below 1 GHz. 999999990 gives 99999999 and is the largest that fits. Being
    // the sole logged command, it shows that neither refused call sent anything.
    ft817->commands().setHertz(999999995);
    ft817->commands().setHertz(1200000000);
    ft817->commands().setHertz(999999990);
    EXPECT_EQ(ft817->sentAfter(1), QStringList({"99 99 99 99 01"}));
    EXPECT_EQ(log.count(QStringLiteral("Hz does not fit the radio's 8-digit frequency command")), 2);
}
