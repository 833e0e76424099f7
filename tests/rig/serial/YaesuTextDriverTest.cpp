// The Yaesu text family's driver: the mode characters both ways, band
// codes, filter widths and the clock's commands as tables; each poll group
// and the commands against the python fake on a pty pair.

#include "core/BandPlanLookup.h"
#include "rig/serial/YaesuTextCommandSet.h"
#include "rig/serial/YaesuTextModel.h"
#include "tests/rig/serial/YaesuTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using TextRadio = YaesuDriverRadio<YaesuTextCommandSet>;

// A status line: "IF" or "OI", channel 001, the lead the model puts before
// the frequency, the frequency digits, clarifier, mode, four flags, shift.
QString yaesuStatus(const char *frequency, char mode, const char *lead = "", const char *prefix = "IF")
{
    // With nine frequency digits and no lead the line is 28 characters long, its digits start at
    // index 5 and its mode is at index 21. Eight-digit models give 27 characters, and the FT-X1's
    // lead of "00" moves everything after the channel by two.
    return QString::fromLatin1(QByteArray(prefix) + "001" + lead + frequency + "+000000" + mode + "0000" + "0;");
}

// The band numbers of the band plan for the frequencies the tests tune.
class TestBandPlan : public BandPlanLookup
{
public:
    // The lookup is global, so the plan is in force from construction to destruction of this
    // object, and just one should exist at a time. A test that creates none runs without a band
    // plan.
    TestBandPlan() { install(this); }
    ~TestBandPlan() override { install(nullptr); }
    QString frequencyToBand(double) const override { return QStringLiteral("???"); }
    int frequencyToBandNumeric(double megahertz) const override
    {
        struct Row
        {
            double low, high;
            int band;
        };
        // The table holds just a few bands, with both edges included. Frequencies outside them,
        // such as 10.136 or 3.573 MHz, give 0, which the tests use for the no-band case.
        static constexpr Row rows[] = {{1.8, 2.0, 2},   {7.0, 7.3, 9},    {14.0, 14.35, 12},
                                       {50, 54, 22},    {70, 70.5, 23},   {144, 148, 24}, {420, 450, 26}};
        for (const Row &row : rows)
            if (megahertz >= row.low && megahertz <= row.high)
                return row.band;
        return 0;
    }
};

RadioCapabilities everyQuery()
{
    // Switches on the optional queries for second receiver, other VFO, meter, power, volume and
    // squelch, so that a poll reads each field the cases check.
    RadioCapabilities can;
    can.mSecondReceiverSupported = can.mAlternateVFOReadSupported = can.mSMeterSupported = true;
    can.mReportPowerSupported = can.mVolumeAndSquelchSupported = true;
    return can;
}

} // namespace

// The status character is read through the model's own table: 'E' is mode 52 on the FT-991, 48 on
// the FT-X1 and 38 on the FT dx10. A character the model does not use, such as 'Z', returns the
// third argument, here 99.
TEST(YaesuTextDriver, StatusModeCharactersGiveModesPerModel)
{
    struct Row
    {
        int type;
        char character;
        std::uint32_t mode;
    };
    using M = YaesuTextModel;
    const Row rows[] = {{M::ft991, 'E', 52},    {M::ftx1, 'E', 48},     {M::ftdx10, 'E', 38}, {M::ft710, 'E', 48},
                        {M::ft891, 'H', 52},    {M::ftdx101d, '6', 36}, {M::ft950, '6', 32},  {M::ftdx5000, 'C', 40},
                        {M::ft2000, '3', 1},    {M::ft991, 'Z', 99},    {M::ft450, 'E', 99}};
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(row.type).arg(row.character).toStdString());
        EXPECT_EQ(YaesuTextModes::modeOfStatus(M::forType(row.type), row.character, 99), row.mode);
    }
}

// The digit after MD is the VFO only on models that address modes by VFO: mode 52 on VFO '1' is
// MD1H on the FT dx101D but MD0E on the FT-991. Mode 50 on the FT-950 has no command and gives an
// empty string, while the FT dx5000 gives a command without a mode character.
TEST(YaesuTextDriver, ModeCommandsFollowEachModelsTable)
{
    struct Row
    {
        int type;
        int mode;
        char vfo;
        const char *command;
    };
    using M = YaesuTextModel;
    const Row rows[] = {{M::ft950, 12, '0', "MD02;"},    {M::ftdx101d, 12, '0', "MD02;"},
                        {M::ftdx101d, 31, '0', "MD02;"}, {M::ftdx101d, 52, '1', "MD1H;"},
                        {M::ft991, 52, '1', "MD0E;"},    {M::ftx1, 48, '0', "MD0E;"},
                        {M::ftdx5000, 50, '1', "MD1;"},  {M::ftdx3000, 41, '1', "MD08;"},
                        {M::ft950, 50, '0', ""},         {M::ft450, 41, '0', "MD08;"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(row.type).arg(row.mode).toStdString());
        EXPECT_EQ(YaesuTextModes::modeCommand(M::forType(row.type), row.mode, row.vfo), QByteArray(row.command));
    }
}

// The arguments are the filter number, the narrow flag and the mode, and all three select the
// width: number 12 in mode 1 is 1200 when wide but nothing when narrow. An empty string means that
// the combination has no width. In mode 12 the second function ends at 21, so 22 is empty.
TEST(YaesuTextDriver, FilterNumbersGiveWidthTexts)
{
    using namespace YaesuTextModes;
    EXPECT_EQ(yaesuFT991FilterNumToString(12, '0', 1), QStringLiteral("1200"));
    EXPECT_EQ(yaesuFT991FilterNumToString(12, '1', 1), QString());
    EXPECT_EQ(yaesuFT991FilterNumToString(2, '1', 36), QStringLiteral("100"));
    EXPECT_EQ(yaesuFT991FilterNumToString(0, '1', 37), QStringLiteral("300"));
    EXPECT_EQ(yaesuFT991FilterNumToString(9, '0', 7), QStringLiteral("1800"));
    EXPECT_EQ(yaesuFT991FilterNumToString(3, '0', 12), QString());
    EXPECT_EQ(yaesuFT991FilterNumToString(6, '1', 12), QStringLiteral("1350"));
    EXPECT_EQ(yaesuFT991FilterNumToString(9, '0', 1), QString());
    EXPECT_EQ(yaesuFT101FilterNumToString(13, '1', 5), QStringLiteral("1200"));
    EXPECT_EQ(yaesuFT101FilterNumToString(21, '0', 12), QStringLiteral("3200"));
    EXPECT_EQ(yaesuFT101FilterNumToString(22, '0', 12), QString());
    EXPECT_EQ(yaesuFT101FilterNumToString(3, '0', 38), QString());
}

TEST(YaesuTextDriver, BandCodesFollowTheBandPlan)
{
    TestBandPlan plan;
    using M = YaesuTextModel;
    struct Row
    {
        std::uint64_t hertz;
        int type;
        int code;
    };
    const Row rows[] = {{14074000, M::ft991, 5}, {7074000, M::ft991, 3},  {1840000, M::ftdx10, 0},
                        {50313000, M::ft991, 10}, {70200000, M::ftx1, 17}, {145000000, M::ftx1, 13},
                        {145000000, M::ftdx10, 15}, {432100000, M::ftx1, 14}, {432100000, M::ft991, 16},
                        {10136000, M::ft991, 11}};
    for (const Row &row : rows)
        EXPECT_EQ(YaesuTextModes::yaesuBandSelect(row.hertz, row.type), row.code) << row.hertz;
    // Without a plan every lookup falls back to the code for no band, so even 14.074 MHz, which
    // gave 5 above, now gives 11.
    BandPlanLookup::install(nullptr);
    EXPECT_EQ(YaesuTextModes::yaesuBandSelect(14074000, M::ft991), 11);
}

TEST(YaesuTextDriver, ClockCommandsCarryUtcAndTheZoneOffset)
{
    // 10:02:03 UTC must be sent as it is, 100203. The offset goes in a command of its own, where
    // minus 5 h 30 min becomes -0530.
    const QDateTime moment(QDate(2026, 12, 15), QTime(10, 2, 3), QTimeZone::utc());
    EXPECT_EQ(YaesuTextCommandSet::clockCommands(moment, -(5 * 3600 + 30 * 60)),
              QList<QByteArray>({"DT020261215;", "DT1100203;", "DT2-0530;"}));
    EXPECT_EQ(YaesuTextModes::zoneOffsetText(0), QByteArray("+0000"));
    EXPECT_EQ(YaesuTextModes::zoneOffsetText(9 * 3600 + 1800), QByteArray("+0930"));
    // Seconds are rounded to the nearest minute: 3 h 45 min 31 s gives 0346, not 0345.
    EXPECT_EQ(YaesuTextModes::zoneOffsetText(-(3 * 3600 + 45 * 60 + 31)), QByteArray("-0346"));

    auto radio = TextRadio::text("Yaesu FT-991", {});
    ASSERT_TRUE(radio->isReady());
    // The command set gets its clock as a function, here fixed to the moment in local time. The
    // date and time expected below are still the UTC ones, so setTime has to convert back.
    const QDateTime local = moment.toLocalTime();
    YaesuTextCommandSet clocked(radio->port(), [local] { return local; });
    clocked.selectModel(YaesuTextModel::ft991);
    clocked.setTime(true);
    // The expected offset is worked out from the machine's zone at that same moment, which lets
    // the test pass in any time zone and on either side of a clock change.
    const QByteArray zone = YaesuTextModes::zoneOffsetText(QTimeZone::systemTimeZone().offsetFromUtc(moment));
    EXPECT_EQ(radio->sentAfter(3), QStringList({"DT020261215;", "DT1100203;", "DT2" + QString::fromLatin1(zone) + ';'}));
}

// Group A selects the band before the frequency, once per band, and pauses
// for the radio to settle.
TEST(YaesuTextDriver, BandSelectGoesBeforeTheFrequencyOncePerBand)
{
    TestBandPlan plan;
    auto radio = TextRadio::text("Yaesu FT-991", {});
    ASSERT_TRUE(radio->isReady());
    // The band change line checked further down is a debug message, so debug has to be on before
    // the first tune.
    radio->port().settings().debug = true;
    LogCapture log;
    // 14.074 and 7.074 MHz are in different bands and each gets a BS command. 7.075 MHz stays in
    // the second band and goes out as a bare FA command, so three tunes give five commands.
    radio->commands().setHertz(14074000);
    radio->commands().setHertz(7074000);
    radio->commands().setHertz(7075000);
    EXPECT_EQ(radio->sentAfter(5),
              QStringList({"BS05;", "FA014074000;", "BS03;", "FA007074000;", "FA007075000;"}));
    // This is the complete list of pauses: one of 0.12 s for each band change and none for the
    // third tune.
    EXPECT_EQ(radio->timing().pauses(), std::vector<double>({0.12, 0.12}));
    EXPECT_TRUE(log.contains(QStringLiteral("newYaesuBand:7.074 mHz 3 [BS03;]")));

    auto ftx1 = TextRadio::text("Yaesu FT-X1", {});
    ASSERT_TRUE(ftx1->isReady());
    // On this model BS carries the VFO digit before the two-digit code: BS113 is VFO 1, code 13.
    // 3.573 MHz is not in the test plan, so it gets code 11 and BS111.
    ftx1->commands().setVFO('1');
    ftx1->commands().setHertz(145000000);
    ftx1->commands().setHertz(3573000);
    EXPECT_EQ(ftx1->sentAfter(5), QStringList({"VS1;", "BS113;", "FB145000000;", "BS111;", "FB003573000;"}));

    auto ft950 = TextRadio::text("Yaesu FT-950", {});
    ASSERT_TRUE(ft950->isReady());
    // The FT-950 gets no band command, and its frequency has eight digits where the FT-991 has
    // nine.
    ft950->commands().setHertz(14250000);
    EXPECT_EQ(ft950->sentAfter(1), QStringList({"FA14250000;"}));
}

// The stepper of the rig window tunes without the range check: a frequency
// past the command's digits is refused with a log line, never cut.
TEST(YaesuTextDriver, FrequenciesPastTheDigitsAreRefused)
{
    auto ft991 = TextRadio::text("Yaesu FT-991", {});
    auto ft950 = TextRadio::text("Yaesu FT-950", {});
    ASSERT_TRUE(ft991->isReady() && ft950->isReady());
    LogCapture log;
    // 1000000000 needs ten digits on a nine-digit radio and 100000000 needs nine on an eight-digit
    // one. 99999999 just fits and shows that the FT-950 still takes commands after a refusal.
    ft991->commands().setHertz(1000000000);
    ft950->commands().setHertz(100000000);
    ft950->commands().setHertz(99999999);
    EXPECT_EQ(ft950->sentAfter(1), QStringList({"FA99999999;"}));
    EXPECT_TRUE(ft991->sent().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("Hz does not fit the radio's")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("setHertz:[1000000000] Hz does not fit the radio's 9-digit")));
}

// Each case answers the requests of one group of models, then checks the decoded fields. The first
// model type reads IF directly, while the older ones ask VS first and use the answer to choose
// between IF and OI.
TEST(YaesuTextDriver, EachGroupsPollFillsTheReport)
{
    struct Case
    {
        const char *model;
        TextRadio::Answers answers;
        std::function<void(const RigReport &)> check;
    };
    const Case cases[] = {
        {"Yaesu FT-991",
         {{"IF;", yaesuStatus("014250000", 'E')}, {"TX;", "TX1;"}, {"FT;", "FT1;"}, {"NA0;", "NA00;"},
          {"SH0;", "SH012;"}, {"FB;", "FB014255000;"}, {"BY;", "BY10;"}, {"SM0;", "SM0085;"},
          {"PC;", "PC050;"}, {"AG0;", "AG0128;"}, {"SQ0;", "SQ0010;"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 52u);
             EXPECT_EQ(r.RXTX, '1');
             EXPECT_EQ(r.splitStatus, '1');
             EXPECT_EQ(r.yaesuDspWidth, 12);
             EXPECT_EQ(r.yaesuNarrow, '0');
             EXPECT_EQ(r.altCycles, 14255000u);
             // The meter is scaled from 0 to 255 onto 0 to 180: 85 * 180 / 255 = 60. The FT-X1
             // case checks the top end, where 255 gives 180.
             EXPECT_EQ(r.sMeter, 60u);
             EXPECT_EQ(r.power, 50.0);
             EXPECT_EQ(r.volume, 128);
             EXPECT_EQ(r.squelch, 10);
             EXPECT_EQ(r.channel, 1);
         }},
        {"Yaesu FT-991",
         {{"IF;", yaesuStatus("014250000", '3')}, {"TX;", "TX0;"}, {"FT;", "FT0;"}, {"NA0;", "NA00;"},
          {"SH0;", "SH012;"}, {"FB;", "FB014255000;"}, {"BY;", "BY00;"}, {"SM0;", "SM0085;"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 5u);
             // The width comes from three replies together: filter number 12 from SH0, wide from
             // NA0 and mode 5 from the status character '3'.
             EXPECT_EQ(r.mFilterHz, 1200);
             EXPECT_EQ(r.sMeter, 0u); // squelch closed: the meter is not read
         }},
        {"Yaesu FT-X1",
         {{"IF;", yaesuStatus("014250000", 'E', "00")}, {"TX;", "TX0;"}, {"FT;", "FT0;"}, {"NA0;", "NA01;"},
          {"SH0;", "SH0013;"}, {"FB;", "FB014255000;"}, {"SM0;", "SM0255;"}, {"PC;", "PC0010;"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 48u);
             EXPECT_EQ(r.yaesuNarrow, '1');
             // The FT-X1 sends longer fields than the FT-991: SH0 has four digits after SH, PC has
             // four digits, and the frequency follows a two-character lead.
             EXPECT_EQ(r.yaesuDspWidth, 13);
             EXPECT_EQ(r.sMeter, 180u);
             EXPECT_EQ(r.power, 10.0);
         }},
        {"Yaesu FT dx5000",
         {{"VS;", "VS0;"}, {"IF;", yaesuStatus("14250000", '2')}, {"FT;", "FT1;"}, {"TX;", "TX0;"},
          {"FR;", "FR2;"}, {"FB;", "FB14255000;"}, {"SM0;", "SM0085;"}, {"PC;", "PC100;"},
          {"AG0;", "AG0050;"}, {"SQ0;", "SQ0020;"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 12u);
             EXPECT_EQ(r.splitStatus, '1');
             EXPECT_EQ(r.secondReceiver, '1');
             EXPECT_EQ(r.altCycles, 14255000u);
             EXPECT_EQ(r.sMeter, 60u);
             EXPECT_EQ(r.volume, 50);
             EXPECT_EQ(r.squelch, 20);
         }},
        {"Yaesu FT-950",
         {{"VS;", "VS1;"}, {"OI;", yaesuStatus("07074000", '8', "", "OI")}, {"FT;", "FT0;"}, {"TX;", "TX0;"},
          {"FA;", "FA14255000;"}, {"SM0;", "SM0126;"}, {"PC;", "PC100;"}, {"AG0;", "AG0050;"},
          {"SQ0;", "SQ0020;"}},
         [](const RigReport &r) {
             // VS1 means that the radio is on its second VFO. The poll then takes the frequency
             // from OI, and the other VFO is the first one, read with FA instead of FB.
             EXPECT_EQ(r.rxCycles, 7074000u);
             EXPECT_EQ(r.VFONumber, '1');
             EXPECT_EQ(r.currentMode, 41u);
             EXPECT_EQ(r.altCycles, 14255000u);
             EXPECT_EQ(r.sMeter, 100u);
             EXPECT_EQ(r.power, 100.0);
         }},
        {"Yaesu FT-2000",
         {{"VS;", "VS0;"}, {"IF;", yaesuStatus("14250000", '1')}, {"FT;", "FT0;"}, {"TX;", "TX0;"},
          {"FB;", "FB14255000;"}, {"SM0;", "SM0000;"}, {"PC;", "PC255;"}, {"AG0;", "AG0050;"},
          {"SQ0;", "SQ0020;"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 7u);
             // A power reply of 255 is reported as 100 on this model, whereas PC100 on the FT-950
             // is also 100.
             EXPECT_EQ(r.power, 100.0);
             EXPECT_EQ(r.squelch, 20);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        auto radio = TextRadio::text(c.model, c.answers);
        ASSERT_TRUE(radio->isReady());
        radio->commands().setCapabilities(everyQuery());
        RigReport report;
        // Starts on VFO '0'. The shared frequency check below applies only if the poll leaves it
        // there; the FT-950 case moves to '1' and checks its own 7.074 MHz.
        report.VFONumber = '0';
        ASSERT_TRUE(radio->commands().getRadioReport(report));
        EXPECT_TRUE(report.reportAvailable);
        if (report.VFONumber == '0')
            EXPECT_EQ(report.rxCycles, 14250000u);
        c.check(report);
    }
}

// A short other-VFO, volume or squelch reply used to be decoded with what
// the buffer held from an earlier reply; now it changes nothing.
TEST(YaesuTextDriver, ShortSecondaryRepliesChangeNothing)
{
    // The status line is good, so the poll succeeds, but FB has too few digits and AG0 and SQ0
    // lack their values. The second group cuts just FB and leaves volume and squelch unanswered.
    const TextRadio::Answers groupA{{"IF;", yaesuStatus("014250000", '2')}, {"FB;", "FB0142"},
                                    {"AG0;", "AG0"},                         {"SQ0;", "SQ01;"}};
    const TextRadio::Answers groupB{{"VS;", "VS0;"}, {"IF;", yaesuStatus("14250000", '2')}, {"FB;", "FB1425500"}};
    for (const auto &[model, answers] : {std::pair{"Yaesu FT-991", groupA}, std::pair{"Yaesu FT dx3000", groupB}}) {
        SCOPED_TRACE(model);
        auto radio = TextRadio::text(model, answers);
        ASSERT_TRUE(radio->isReady());
        radio->commands().setCapabilities(everyQuery());
        RigReport report;
        // These presets differ from anything in the fake's answers. 7000000 in particular would be
        // overwritten if the cut digits 0142 or 1425500 were decoded.
        report.setAltCycles(7000000);
        report.volume = 40;
        report.squelch = 3;
        ASSERT_TRUE(radio->commands().getRadioReport(report));
        EXPECT_EQ(report.rxCycles, 14250000u);
        EXPECT_EQ(report.altCycles, 7000000u);
        EXPECT_EQ(report.volume, 40);
        EXPECT_EQ(report.squelch, 3);
    }
}

// Short, foreign or garbled status lines end the poll with a log line and
// leave the report; a radio that answers nothing ends it within the bound.
TEST(YaesuTextDriver, BadStatusRepliesLeaveTheReport)
{
    QString garbled = yaesuStatus("014250000", '2');
    // Index 8 is the fourth of the nine frequency digits, which start at index 5. The length,
    // prefix and terminator stay right, so only a check of the digits themselves can reject this
    // line.
    garbled[8] = QLatin1Char('x');
    // The other cases lose the final semicolon (27 of 28 characters), carry the prefix FA instead
    // of IF, or give no reply at all.
    const QString replies[] = {yaesuStatus("014250000", '2').left(27), garbled,
                               yaesuStatus("014250000", '2', "", "FA"), QString()};
    for (const QString &reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        TextRadio::Answers answers;
        if (!reply.isEmpty())
            answers.insert(QStringLiteral("IF;"), reply);
        auto radio = TextRadio::text("Yaesu FT dx10", answers);
        ASSERT_TRUE(radio->isReady());
        LogCapture log;
        RigReport report;
        report.setRxCycles(7000000);
        EXPECT_FALSE(radio->commands().getRadioReport(report));
        EXPECT_FALSE(report.reportAvailable);
        EXPECT_EQ(report.rxCycles, 7000000u);
        // The log line quotes the reply as it came, so a silent radio leaves empty brackets.
        EXPECT_TRUE(log.contains(QStringLiteral("getRadioReport:Failed IF/OI Command:returned:[") + reply + ']'));
    }
}

TEST(YaesuTextDriver, CommandsReachTheRadioAsTheModelTakesThem)
{
    auto ft991 = TextRadio::text("Yaesu FT-991", {});
    ASSERT_TRUE(ft991->isReady());
    // Selecting the VFO sends nothing here, and the mode command keeps 0 as its digit. Volume and
    // squelch are padded to three digits after that 0: 5 becomes AG0005 and 259 becomes SQ0259.
    ft991->commands().setVFO('1');
    ft991->commands().setModeNumeric(24);
    ft991->commands().setVFOBwithVFOA();
    ft991->commands().setVFOAwithVFOB();
    ft991->commands().setSplit(true);
    ft991->commands().setRadioVolume(5);
    ft991->commands().setRadioSquelch(259);
    EXPECT_EQ(ft991->sentAfter(6), QStringList({"MD05;", "AB;", "BA;", "FT3;", "AG0005;", "SQ0259;"}));

    auto dx5000 = TextRadio::text("Yaesu FT dx5000", {{"FR;", "FR1;"}});
    ASSERT_TRUE(dx5000->isReady());
    // This model is told of the VFO, and the 1 then appears in the mode, volume and squelch
    // commands: MD13, AG1100, SQ1010.
    dx5000->commands().setVFO('1');
    dx5000->commands().setModeNumeric(1);
    dx5000->commands().setVFOBwithVFOA();
    dx5000->commands().setSplit(false);
    // The receiver state is asked for with FR before it is set, so the fake needs an FR answer:
    // from FR1 the driver goes to FR3. The FT dx101D does the same with two digits, from FR01 to
    // FR00.
    dx5000->commands().setSecondReceiver(true);
    dx5000->commands().setRadioVolume(100);
    dx5000->commands().setRadioSquelch(10);
    EXPECT_EQ(dx5000->sentAfter(8),
              QStringList({"VS1;", "MD13;", "FR0;", "FT2;", "FR;", "FR3;", "AG1100;", "SQ1010;"}));

    auto dx101 = TextRadio::text("Yaesu FT dx101D", {{"FR;", "FR01;"}});
    ASSERT_TRUE(dx101->isReady());
    dx101->commands().setVFO('2');
    dx101->commands().setSplit(true);
    dx101->commands().setSecondReceiver(true);
    EXPECT_EQ(dx101->sentAfter(4), QStringList({"MC000;", "ST1;", "FR;", "FR00;"}));

    auto ft450 = TextRadio::text("Yaesu FT-450", {});
    ASSERT_TRUE(ft450->isReady());
    // Copying VFO B to A and mode 50 have no command on the FT-450. Each is followed by a call
    // that does send, so a stray command would appear in the list.
    ft450->commands().setVFOAwithVFOB();
    ft450->commands().setSplit(true);
    ft450->commands().setModeNumeric(50);
    ft450->commands().setRadioSquelch(7);
    EXPECT_EQ(ft450->sentAfter(2), QStringList({"FT1;", "SQ0007;"}));
}
