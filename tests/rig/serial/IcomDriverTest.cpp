// The Icom CI-V family's driver: the frames it builds for each model, the
// filter numbers it keeps, and its exchanges with the python CI-V fake on a
// pty pair (poll, set operations, clock, echo, bad replies).

#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/IcomFilterWidths.h"
#include "rig/serial/IcomFrames.h"
#include "rig/serial/IcomModel.h"
#include "rig/serial/RadioModeMask.h"
#include "tests/rig/serial/IcomTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QSettings>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The optional is dereferenced unchecked, so the title must be in the model table. A title from
// another family is fine: it gives a type whose IcomModel has known set to false.
int icomType(const char *title) { return *RadioModelTable::typeOfTitle(QString::fromLatin1(title)); }
IcomModel icomModel(const char *title) { return IcomModel::forType(icomType(title)); }
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// The IC-7300's modes: the data sidebands among them.
const std::uint64_t ic7300Modes = RadioModeMask::defaultSet() | RadioModeMask::of({"CW-R", "LSB-D", "USB-D", "RTTY", "RTTY-R"});

// Fixed to UTC so that the expected times do not depend on the time zone of the machine.
QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

} // namespace

// Each test starts from empty preferences: no filter numbers stored.
class IcomDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the store that Preferences uses, because polls and saves in these tests write
        // filter numbers that would otherwise change the next test's frames.
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
    }
};

TEST_F(IcomDriver, FrequencyFramesCarryTheModelsBcdBytesAndRefuseWhatDoesNotFit)
{
    struct Row
    {
        const char *model;
        std::uint64_t hertz;
        const char *body; // nullptr: refused
    };
    // The size of the BCD field decides what fits. Four bytes on the IC-735 end at 99,999,999 Hz,
    // so 100 MHz is refused. The IC-905 uses five bytes at 5.76 GHz and six from 10 GHz on:
    // 010368100000 is sent as 00 00 10 68 03 01.
    const Row rows[] = {
        {"Icom IC-7300", 14'074'000, "0500400714" "00"},
        {"Icom IC-735", 7'025'000, "0500500207"},
        {"Icom IC-735", 99'999'999, "0599999999"},
        {"Icom IC-735", 100'000'000, nullptr},
        {"Icom IC-775", 146'000'000, nullptr},
        {"Icom IC-9700", 1'296'100'000, "0500001096" "12"},
        {"Icom IC-905", 10'368'100'000, "0500001068" "0301"},
        {"Icom IC-905", 5'760'100'000, "0500001060" "57"},
        {"Icom IC-905", 10'000'000'000, "0500000000" "0001"},
        {"Icom IC-7300", 10'000'000'000, nullptr},
    };
    for (const Row &row : rows) {
        const std::optional<QByteArray> body = IcomFrames::setFrequency(icomModel(row.model), row.hertz);
        if (!row.body)
            EXPECT_FALSE(body) << row.model << " " << row.hertz;
        else
            EXPECT_EQ(body.value_or(QByteArray()).toHex(), hex(row.body).toHex()) << row.model << " " << row.hertz;
    }
    // The frequency starts at offset 5, counted from zero, behind FE FE E0 94 03, and is five
    // bytes long.
    PString reply = PString::fromBytes(hex("FEFEE094030040071400FD"));
    EXPECT_EQ(IcomFrames::frequencyAt(reply, 5, 5), 14'074'000u);
    EXPECT_EQ(IcomFrames::levelBytes(255).toHex(), "0255");
    // Levels are two BCD bytes, so 255 is 02 55, and larger values are held at 255.
    EXPECT_EQ(IcomFrames::levelBytes(300).toHex(), "0255");
}

TEST_F(IcomDriver, ModeFramesFollowTheRadiosModesAndFilterNumbers)
{
    IcomFrames::FilterNumbers filters{};
    filters.fill(2);
    // Filter numbers are indexed by mode number. Mode 1 gets a value unlike the others so that the
    // row with sendFilter, 06 03 03, proves that the right slot is read.
    filters[1] = 3;
    // Mode n is bit n - 1 of the mask, so mode 13 is bit 12; n must be at least 1.
    const auto withModes = [](std::uint64_t mask) { return [mask](int n) { return (mask >> (n - 1)) & 1; }; };
    const auto ic7300 = withModes(ic7300Modes);
    const auto plain = withModes(RadioModeMask::defaultSet());
    struct Row
    {
        const char *model;
        int mode;
        bool ic7300Modes;
        bool sendFilter;
        QList<QByteArray> bodies;
    };
    // A data mode takes two frames: USB-D is 06 01 for USB, then 1A 06 01 02 for data on with
    // filter 2. Plain USB also needs the second frame, with 00 00, to turn data off on a radio
    // that has the data mode. With the default mode set, mode 13 is sent as USB alone. The
    // IC-746Pro and IC-703 take no filter byte, and the IC-703 uses 04 in place of 06. Modes 44
    // and 50 have no frame here, so the list is empty.
    const Row rows[] = {
        {"Icom IC-7300", 13, true, false, {hex("0601"), hex("1A060102")}},
        {"Icom IC-7300", 12, true, false, {hex("0601"), hex("1A060000")}},
        {"Icom IC-7300", 1, true, true, {hex("060303")}},
        {"Icom IC-7300", 2, true, false, {hex("0607")}},
        {"Icom IC-7300", 13, false, false, {hex("0601")}},
        {"Icom IC-746Pro", 8, true, false, {hex("0600"), hex("1A0601")}},
        {"Icom IC-703", 8, true, false, {hex("0600"), hex("1A0401")}},
        {"Icom IC-7300", 22, false, false, {hex("0605")}},
        {"Icom IC-7300", 30, false, false, {hex("0602")}},
        {"Icom IC-7300", 50, false, false, {}},
        {"Icom IC-7300", 44, true, false, {}},
    };
    for (const Row &row : rows) {
        const QList<QByteArray> bodies = IcomFrames::setMode(icomModel(row.model), row.mode,
                                                             row.ic7300Modes ? std::function<bool(int)>(ic7300)
                                                                             : std::function<bool(int)>(plain),
                                                             filters, row.sendFilter);
        EXPECT_EQ(bodies, row.bodies) << row.model << " mode " << row.mode;
    }
    EXPECT_EQ(IcomFrames::modeOfByte(0x01, 0), 12u);
    EXPECT_EQ(IcomFrames::modeOfByte(0x17, 0), 50u);
    // A mode byte that is not in the table returns the second argument, so the caller chooses what
    // an unknown mode reads as.
    EXPECT_EQ(IcomFrames::modeOfByte(0x11, 7), 7u);
}

TEST_F(IcomDriver, TheModelTableGivesAddressesVfoFormsAndClockSettings)
{
    EXPECT_EQ(icomModel("Icom IC-9700").address, 0xA2);
    EXPECT_EQ(icomModel("Icom IC-7300").address, 0x94);
    EXPECT_EQ(icomModel("XieGu G90").address, 0x70);
    EXPECT_EQ(icomModel("Ten-Tec Omni VIa").modeReply, 7);
    EXPECT_FALSE(icomModel("Kenwood TS-2000").known);
    // The byte for a VFO depends on the model: '1' is D1 on the IC-7610 but B0 on the IC-775A. A
    // character that names no VFO gives an empty body.
    EXPECT_EQ(IcomFrames::selectVfo(icomModel("Icom IC-7610"), '1').toHex(), "07d1");
    EXPECT_EQ(IcomFrames::selectVfo(icomModel("Icom IC-7300"), '0').toHex(), "0700");
    EXPECT_EQ(IcomFrames::selectVfo(icomModel("Icom IC-775A"), '1').toHex(), "07b0");
    EXPECT_TRUE(IcomFrames::selectVfo(icomModel("Icom IC-7300"), '2').isEmpty());
    EXPECT_FALSE(icomModel("Icom IC-7000").clockDate);
    // Every model of the family in the radio list has its row.
    for (int type = 0; type < 200; ++type) {
        // Numbers without a model come back empty and are passed over. Titles containing PCR are
        // exempt from the check, and a type number of 200 or more would need a higher loop limit.
        const std::optional<RadioModel> model = RadioModelTable::model(type);
        if (model && model->family == RadioFamily::IcomCIV && !QByteArray(model->title).contains("PCR"))
            EXPECT_TRUE(IcomModel::forType(type).known) << model->title;
    }
}

// From second 51 the clock is set to the next whole minute, its hour and
// date carried along, never minute 60 with the old day.
TEST_F(IcomDriver, TheClockMomentIsTheNextWholeMinuteFromSecond51)
{
    struct Row
    {
        QDateTime now;
        QDateTime moment;
    };
    // Up to second 50 the seconds are simply dropped, so 12:34:50 gives 12:34:00. The last row has
    // to carry through minute, hour, day, month and year at once.
    const Row rows[] = {
        {utc(2026, 12, 15, 12, 34, 50), utc(2026, 12, 15, 12, 34, 0)},
        {utc(2026, 12, 15, 12, 34, 52), utc(2026, 12, 15, 12, 35, 0)},
        {utc(2026, 12, 15, 12, 59, 51), utc(2026, 12, 15, 13, 0, 0)},
        {utc(2026, 12, 31, 23, 59, 55), utc(2027, 1, 1, 0, 0, 0)},
    };
    for (const Row &row : rows)
        EXPECT_EQ(IcomFrames::clockMoment(row.now), row.moment) << qPrintable(row.now.toString(Qt::ISODate));
    EXPECT_EQ(IcomFrames::setDate({0x00, 0x94}, QDate(2027, 1, 1)).toHex(), "1a050094" "20270101");
    // The offset is cut to whole units, not rounded: 12345.6 becomes 012345, stored lowest pair
    // first as 45 23 01. The sign goes in a byte of its own at the end, 01 for negative and 00
    // otherwise.
    EXPECT_EQ(IcomFrames::splitOffset(-12345.6).toHex(), "1a050044" "452301" "01");
    EXPECT_EQ(IcomFrames::splitOffset(5).toHex(), "1a050044" "050000" "00");
}

TEST_F(IcomDriver, FilterNumbersDefaultToTwoAndAreSavedAsTwoDigitStrings)
{
    // The capture has to exist before the read, since the line about the missing array is written
    // during it.
    LogCapture log;
    IcomFrames::FilterNumbers filters = IcomFilterWidths::readIcomFilterWidths(false);
    EXPECT_TRUE(log.contains(QStringLiteral("readIcomFilterWidths:icom_filter_width_array not found")));
    for (int mode = 0; mode < IcomFrames::modeSlots; ++mode)
        EXPECT_EQ(filters[std::size_t(mode)], 2) << mode;
    filters[13] = 1;
    IcomFilterWidths::saveIcomFilterWidths(filters, false);
    const QStringList stored = Preferences().stringListValue(QStringLiteral("icom_filter_width_array"));
    // The list is stored whole, one entry per slot, so position 13 is the filter number of mode
    // 13.
    ASSERT_EQ(stored.size(), 56);
    EXPECT_EQ(stored.at(13), QStringLiteral("01"));
    EXPECT_EQ(IcomFilterWidths::readIcomFilterWidths(false), filters);
}

TEST_F(IcomDriver, SetOperationsSendTheModelsFrames)
{
    // The mode set has to include USB-D; without it mode 13 would be sent as USB alone and the 1A
    // 06 frame would be missing.
    IcomDriverRadio radio("Icom IC-7300", QStringLiteral("94"), {}, ic7300Modes);
    ASSERT_TRUE(radio.isReady());
    radio.commands().setHertz(14'074'000);
    EXPECT_TRUE(radio.received(QStringLiteral("FE FE 94 E0 05 00 40 07 14 00 FD")));
    radio.commands().setModeNumeric(13);
    EXPECT_TRUE(radio.received(QStringLiteral("FE FE 94 E0 1A 06 01 02 FD")));
    radio.commands().setSplit(true);
    radio.commands().setVFO('1');
    radio.commands().setRadioVolume(128);
    radio.commands().setRadioSquelch(0);
    EXPECT_TRUE(radio.received(QStringLiteral("FE FE 94 E0 14 03 00 00 FD")));
    // Comparing the whole list also catches surplus frames and a changed order, which the single
    // received() checks would miss. The volume 128 appears as the BCD bytes 01 28, and setting
    // mode 13 accounts for two of the seven frames.
    const QStringList sent = radio.sent();
    const QStringList expected{QStringLiteral("FE FE 94 E0 05 00 40 07 14 00 FD"), QStringLiteral("FE FE 94 E0 06 01 FD"),
                               QStringLiteral("FE FE 94 E0 1A 06 01 02 FD"), QStringLiteral("FE FE 94 E0 0F 01 FD"),
                               QStringLiteral("FE FE 94 E0 07 01 FD"), QStringLiteral("FE FE 94 E0 14 01 01 28 FD"),
                               QStringLiteral("FE FE 94 E0 14 03 00 00 FD")};
    EXPECT_EQ(sent, expected);
}

TEST_F(IcomDriver, AFrequencyBeyondTheBcdBytesIsRefusedWithALogLine)
{
    // The fake is told to use four frequency bytes, as this model does.
    IcomDriverRadio radio("Icom IC-735", QStringLiteral("04"), {QStringLiteral("--frequency-bytes"), QStringLiteral("4")});
    ASSERT_TRUE(radio.isReady());
    LogCapture log;
    // canTune takes megahertz and setHertz takes hertz, but both meet the same limit: 100 MHz
    // needs a ninth digit.
    EXPECT_FALSE(radio.commands().canTune(100.0));
    radio.commands().setHertz(100'000'000);
    EXPECT_TRUE(log.contains(QStringLiteral("setHertz:[100000000] Hz does not fit")));
    radio.commands().setHertz(7'025'000);
    EXPECT_TRUE(radio.received(QStringLiteral("FE FE 04 E0 05 00 50 02 07 FD")));
    // The one frame sent is that of the second call, so the refused frequency never reached the
    // port.
    EXPECT_EQ(radio.sent(), QStringList{QStringLiteral("FE FE 04 E0 05 00 50 02 07 FD")});
}

TEST_F(IcomDriver, ThePollFillsTheReportAndDataOnShowsTheDataMode)
{
    // The first answer reports data on with filter 1, the second split on. USB with data on must
    // then appear as mode 13, and filter 1 must replace the default 2 in that mode's slot.
    IcomDriverRadio radio("Icom IC-7300", QStringLiteral("94"),
                          {QStringLiteral("--answer"), QStringLiteral("1A06=1A060101"), QStringLiteral("--answer"),
                           QStringLiteral("0F=0F01")},
                          ic7300Modes);
    ASSERT_TRUE(radio.isReady());
    RigReport report;
    ASSERT_TRUE(radio.commands().getRadioReport(report));
    EXPECT_TRUE(report.reportAvailable);
    EXPECT_EQ(report.rxCycles, 14'074'000u);
    EXPECT_EQ(report.currentMode, 13u);
    EXPECT_EQ(report.splitStatus, '1');
    EXPECT_EQ(report.altCycles, 14'075'000u);
    EXPECT_EQ(report.sMeter, 96u); // 120 x 0.8
    EXPECT_DOUBLE_EQ(report.power, 100.0);
    EXPECT_EQ(report.volume, 128);
    EXPECT_EQ(report.squelch, 0);
    EXPECT_EQ(report.RXTX, '0');
    // The data mode's filter 1 is kept and saved for USB-D.
    EXPECT_EQ(radio.commands().filterNumbers()[13], 1);
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("icom_filter_width_array")).value(13), QStringLiteral("01"));
}

TEST_F(IcomDriver, UnansweredOrBadRepliesLeaveTheReportAsItWas)
{
    struct Row
    {
        const char *what;
        QStringList arguments;
        bool pollSucceeds;
    };
    // A good reply to 03 would be FE FE E0 94 03 00 40 07 14 00 FD, and the raw rows each spoil
    // one part of it or return the query itself. In the silent mode row the frequency is still
    // answered, yet it must not reach the report, because frequency and mode are taken over
    // together. The last row is different: 15 01 answers 00, so only the S meter reading is left
    // out and the poll succeeds.
    const Row rows[] = {
        {"silent frequency", {QStringLiteral("--silent"), QStringLiteral("03")}, false},
        {"wrong address", {QStringLiteral("--raw"), QStringLiteral("03=FEFEE0950300400714" "00FD")}, false},
        {"wrong command", {QStringLiteral("--raw"), QStringLiteral("03=FEFEE0940400400714" "00FD")}, false},
        {"no FD", {QStringLiteral("--raw"), QStringLiteral("03=FEFEE0940300400714" "0000")}, false},
        {"short", {QStringLiteral("--raw"), QStringLiteral("03=FEFEE09403FD")}, false},
        {"own frame", {QStringLiteral("--raw"), QStringLiteral("03=FEFE94E003FD")}, false},
        {"silent mode", {QStringLiteral("--silent"), QStringLiteral("04")}, false},
        {"no 01 to 15 01", {QStringLiteral("--answer"), QStringLiteral("1501=150100")}, true},
    };
    for (const Row &row : rows) {
        IcomDriverRadio radio("Icom IC-7300", QStringLiteral("94"), row.arguments, ic7300Modes);
        ASSERT_TRUE(radio.isReady());
        LogCapture log;
        RigReport report;
        // The starting values differ from what the fake answers, so a field that was overwritten
        // by mistake shows up.
        report.setRxCycles(7'000'000);
        report.currentMode = 1;
        report.sMeter = 42;
        EXPECT_EQ(radio.commands().getRadioReport(report), row.pollSucceeds) << row.what;
        EXPECT_EQ(report.sMeter, 42u) << row.what;
        if (!row.pollSucceeds) {
            EXPECT_FALSE(report.reportAvailable) << row.what;
            EXPECT_EQ(report.rxCycles, 7'000'000u) << row.what;
            EXPECT_EQ(report.currentMode, 1u) << row.what;
            EXPECT_TRUE(log.contains(QStringLiteral("readAndCheckIcomFlag:original command:["))) << row.what;
        }
        // what is a plain char pointer, so it is wrapped to compare the text and not the address.
        if (QByteArray(row.what) == "own frame")
            EXPECT_TRUE(log.contains(QStringLiteral("readAndCheckIcomFlag:unexpected ci-v echo:[FE FE 94 E0 03 FD"))) << row.what;
    }
}

TEST_F(IcomDriver, AnEchoingInterfaceIsReadBackOnlyWhenTheSetSaysSo)
{
    const QStringList echo{QStringLiteral("--echo")};
    {
        // The inner block ends this radio and its fake before the second one is started with the
        // same arguments.
        IcomDriverRadio radio("Icom IC-7300", QStringLiteral("94"), echo, ic7300Modes);
        ASSERT_TRUE(radio.isReady());
        // Must be set before the poll, as the driver then reads its own frame back before it looks
        // for the answer.
        radio.port().settings().icomEchoReadBack = true;
        RigReport report;
        EXPECT_TRUE(radio.commands().getRadioReport(report));
        EXPECT_EQ(report.rxCycles, 14'074'000u);
        EXPECT_EQ(report.currentMode, 12u);
    }
    IcomDriverRadio radio("Icom IC-7300", QStringLiteral("94"), echo, ic7300Modes);
    ASSERT_TRUE(radio.isReady());
    LogCapture log;
    RigReport report;
    // With the setting left alone, the first bytes read are the query just sent. They are reported
    // as an unexpected echo and the poll fails.
    EXPECT_FALSE(radio.commands().getRadioReport(report));
    EXPECT_TRUE(log.contains(QStringLiteral("readAndCheckIcomFlag:unexpected ci-v echo:[FE FE 94 E0 03 FD")));
}

TEST_F(IcomDriver, TheIdentityReplyIsMatchedAgainstTheAddress)
{
    IcomDriverRadio radio("Icom IC-7300", QStringLiteral("94"));
    ASSERT_TRUE(radio.isReady());
    LogCapture log;
    EXPECT_TRUE(radio.port().icomIDMatch(0x94));
    EXPECT_TRUE(log.contains(QStringLiteral("Icom Radio ID: 94 hex, matches CI-V address: 94 hex")));
}

TEST_F(IcomDriver, TheClockIsSetToTheNextWholeMinuteWithItsDate)
{
    struct Row
    {
        QDateTime now;
        const char *time;
        const char *date;
    };
    const Row rows[] = {
        {utc(2026, 12, 15, 12, 34, 52), "FE FE 94 E0 1A 05 00 95 12 35 FD", "FE FE 94 E0 1A 05 00 94 20 26 12 15 FD"},
        {utc(2026, 12, 31, 23, 59, 55), "FE FE 94 E0 1A 05 00 95 00 00 FD", "FE FE 94 E0 1A 05 00 94 20 27 01 01 FD"},
    };
    for (const Row &row : rows) {
        IcomDriverRadio radio("Icom IC-7300", QStringLiteral("94"));
        ASSERT_TRUE(radio.isReady());
        // The clock is set up before setTime, which takes the moment from it and not from the
        // machine.
        ManualClock clock(row.now);
        LogCapture log;
        radio.commands().setTime(false);
        EXPECT_TRUE(radio.received(QString::fromLatin1(row.date)));
        // The time goes out first, under 00 95, and the date second, under 00 94. Both come from
        // the same rounded moment: 23:59:55 on 31 December is sent as 00 00 with 2027 01 01.
        EXPECT_EQ(radio.sent(), (QStringList{QString::fromLatin1(row.time), QString::fromLatin1(row.date)}));
        EXPECT_FALSE(log.contains(QStringLiteral("icomSetTime:Error")));
    }
}

// Above 10 GHz the IC-905 answers the frequency query with six BCD bytes:
// the five-byte check fails and the query is asked again for twelve bytes.
TEST_F(IcomDriver, TheIC905IsAskedAgainForItsSixByteFrequency)
{
    IcomDriverRadio radio("Icom IC-905", QStringLiteral("AC"),
                          {QStringLiteral("--frequency-bytes"), QStringLiteral("6"), QStringLiteral("--hertz"),
                           QStringLiteral("10368100000")});
    ASSERT_TRUE(radio.isReady());
    // Calls the frequency query directly, without the rest of the poll, so that only its own
    // attempts are counted below.
    EXPECT_EQ(radio.commands().icomGetFrequency(), 10'368'100'000u);
    EXPECT_EQ(radio.sent().count(QStringLiteral("FE FE AC E0 03 FD")), 2);
}

// The XieGu radios report no squelch, and an unanswered power query reads 10 W.
TEST_F(IcomDriver, TheXieGuPollSkipsTheSquelchAndFallsBackToTenWatts)
{
    // Only 14 0A, the power query, is left unanswered; the poll must go on and still read the
    // volume.
    IcomDriverRadio radio("XieGu G90", QStringLiteral("70"), {QStringLiteral("--silent"), QStringLiteral("140A")},
                          RadioModeMask::defaultSet());
    ASSERT_TRUE(radio.isReady());
    RigReport report;
    ASSERT_TRUE(radio.commands().getRadioReport(report));
    EXPECT_DOUBLE_EQ(report.power, 10.0);
    EXPECT_EQ(report.volume, 128);
    // -1 stands for a squelch that was not read, which keeps it apart from a real setting of 0.
    EXPECT_EQ(report.squelch, -1);
    EXPECT_FALSE(radio.sent().contains(QStringLiteral("FE FE 70 E0 14 03 FD")));
}
