// The FlexRadio family's poll and commands on slices of the recording radio
// link: the report's fields, every command row, and split with an offset,
// whose delayed steps run on a scheduler the test holds.

#include "rig/core/RadioModeNames.h"
#include "rig/flex/FlexCommandSet.h"
#include "tests/rig/flex/FlexTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QRegularExpression>
#include <chrono>

namespace {

// Lists compared as one readable text.
std::string joined(const QStringList &list) { return list.join(QLatin1Char('|')).toStdString(); }

std::shared_ptr<Meter> dbmMeter(const char *shortName, float low, float high, float value)
{
    std::shared_ptr<Meter> meter = Meter::create();
    Meter::Definition definition;
    definition.shortName = QString::fromLatin1(shortName);
    definition.low = low;
    definition.high = high;
    definition.units = Meter::DBm;
    meter->setDefinition(definition);
    meter->setValue(value);
    return meter;
}

} // namespace

class FlexCommandSetTest : public FlexBindingTest
{
protected:
    struct ScheduledJob
    {
        std::chrono::milliseconds delay;
        std::function<void()> job;
    };

    FlexCommandSetTest()
    {
        FlexCommandSet::Hooks hooks;
        hooks.afterOnMain = [this](std::chrono::milliseconds delay, std::function<void()> job) {
            scheduled.push_back({delay, std::move(job)});
        };
        hooks.splitDelayMs = [this] { return splitDelayMs; };
        hooks.modeFirst = [this] { return modeFirst; };
        commands = std::make_unique<FlexCommandSet>(*binding, std::move(hooks));
        commands->selectModel(138);
        RadioCapabilities capabilities;
        capabilities.mSMeterSupported = true;
        capabilities.mAlternateVFOReadSupported = true;
        capabilities.mVolumeAndSquelchSupported = true;
        capabilities.mSecondReceiverSupported = true;
        commands->setCapabilities(capabilities);
    }
    // Runs the first scheduled job, as the main queue would once its delay passed.
    std::chrono::milliseconds runNextJob()
    {
        EXPECT_FALSE(scheduled.empty());
        if (scheduled.empty())
            return {};
        ScheduledJob next = std::move(scheduled.front());
        scheduled.erase(scheduled.begin());
        next.job();
        return next.delay;
    }

    std::unique_ptr<FlexCommandSet> commands;
    std::vector<ScheduledJob> scheduled;
    double splitDelayMs = 40.0;
    bool modeFirst = true;
};

// The poll's report from the active slice and the radio: meters by
// interlock state, modes, split without a transmit slice, levels.
TEST_F(FlexCommandSetTest, ThePollFillsTheReportFromTheSlicesAndMeters)
{
    const std::shared_ptr<Slice> active = announce(
        0, QStringLiteral("in_use=1 RF_frequency=14.074000 mode=DIGU active=1 tx=0 filter_lo=100 filter_hi=2900 "
                          "audio_level=50 squelch_level=20"));
    announce(1, QStringLiteral("in_use=1 RF_frequency=14.080000 mode=USB active=0 tx=0"));
    active->addMeter(dbmMeter("LEVEL", -150.0f, 20.0f, -73.0f));
    port.meters.insert(QStringLiteral("FWDPWR"), dbmMeter("FWDPWR", 0.0f, 60.0f, 50.0f));

    RigReport report;
    ASSERT_TRUE(commands->getRadioReport(report));
    EXPECT_TRUE(report.reportAvailable);
    EXPECT_EQ(report.RXTX, '0');
    EXPECT_EQ(report.currentMode, 13u);
    EXPECT_EQ(report.rxCycles, 14074000u);
    EXPECT_EQ(report.splitStatus, '1') << "no transmit slice at all";
    EXPECT_EQ(report.altCycles, 0u) << "no transmit slice to read";
    EXPECT_EQ(report.sMeter, 90u) << "S9 received";
    EXPECT_EQ(report.mFilterHz, 2800);
    EXPECT_EQ(report.volume, 127);
    EXPECT_EQ(report.squelch, 51);
    EXPECT_EQ(report.secondReceiver, '1');
    EXPECT_DOUBLE_EQ(report.power, 100.0);

    // Transmitting: forward power, 100 W on the 180 scale.
    for (int state : {4, 5, 9}) {
        port.interlock = state;
        RigReport keyed;
        ASSERT_TRUE(commands->getRadioReport(keyed));
        EXPECT_EQ(keyed.RXTX, '1') << state;
        EXPECT_EQ(keyed.sMeter, 180u) << state;
    }

    // The active slice transmits: no split, the alternate is read.
    port.interlock = 1;
    active->statusParser(QStringLiteral("tx=1"), true);
    RigReport simplex;
    simplex.sMeter = 7;
    active->meterNamed(QStringLiteral("LEVEL"))->setValue(40.0f);
    ASSERT_TRUE(commands->getRadioReport(simplex));
    EXPECT_EQ(simplex.splitStatus, '0');
    EXPECT_EQ(simplex.altCycles, 14080000u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(simplex.altCyclesStr + 1), simplex.altCyclesStr[0]), "14080000");
    EXPECT_EQ(simplex.sMeter, 7u) << "a level above the meter's range is no reading";

    // Not connected: nothing read, the report stays unavailable.
    LogCapture log;
    binding->setConnectionState(8);
    RigReport idle;
    EXPECT_FALSE(commands->getRadioReport(idle));
    EXPECT_FALSE(idle.reportAvailable);
    EXPECT_TRUE(log.contains(QStringLiteral("getRadioReport:Flex Radio not connected")));
}

TEST_F(FlexCommandSetTest, SliceModesMapBothWays)
{
    const struct
    {
        const char *slice;
        int native;
    } rows[] = {{"LSB", 7}, {"USB", 12}, {"CW", 1},  {"AM", 24},  {"DIGU", 13}, {"DIGL", 8},
                {"FM", 18}, {"NFM", 23}, {"DFM", 19}, {"FDV", 53}, {"SAM", 30},  {"RTTY", 34}};
    for (const auto &row : rows) {
        EXPECT_EQ(FlexCommandSet::nativeModeForSliceMode(QString::fromLatin1(row.slice)), row.native) << row.slice;
        EXPECT_EQ(FlexCommandSet::sliceModeForNativeMode(row.native), QString::fromLatin1(row.slice)) << row.native;
    }
    EXPECT_EQ(FlexCommandSet::nativeModeForSliceMode(QStringLiteral("DSTR")), std::nullopt);
    const int fmWide = RadioModeNames::names().indexOf(QStringLiteral("FM Wide")) + 1;
    ASSERT_GT(fmWide, 0);
    EXPECT_EQ(FlexCommandSet::sliceModeForNativeMode(fmWide), QStringLiteral("CW"));
}

// Every command row, on the bound client's slices.
TEST_F(FlexCommandSetTest, CommandsGoToTheActiveAndAlternateSlices)
{
    announce(0, QStringLiteral("in_use=1 RF_frequency=14.074000 mode=USB active=1 tx=1"));
    announce(1, QStringLiteral("in_use=1 RF_frequency=14.080000 mode=USB active=0 tx=0"));
    commands->setModeNumeric(8);
    commands->setHertz(14075500);
    commands->setSplit(true);
    commands->setSplit(false);
    commands->setRadioVolume(255);
    commands->setRadioSquelch(128);
    commands->setVFO('1');
    commands->setVFO('5');
    // Each slice sends from its own queue: the order holds per slice.
    const QStringList sent = sliceCommands();
    EXPECT_EQ(joined(sent.filter(QRegularExpression(QStringLiteral("slice (set |tune )?0 ")))),
              joined(QStringList{"slice set 0 mode=DIGL", "slice tune 0 14.075500 autopan=1", "slice set 0 tx=0",
                                 "slice set 0 tx=1", "audio client 0 slice 0 gain 100", "slice set 0 squelch_level=50"}));
    EXPECT_EQ(joined(sent.filter(QStringLiteral("slice set 1 "))),
              joined(QStringList{"slice set 1 tx=1", "slice set 1 tx=0", "slice set 1 active=1"}));
    EXPECT_EQ(commands->radioVolume(), 63 - 64);
    EXPECT_EQ(commands->radioSquelch(), 32);

    // The radio answers the new active slice by making the other inactive.
    slices.front()->statusParser(QStringLiteral("active=0"), true);
    commands->setSecondReceiver(false);
    EXPECT_TRUE(commands->setRadioPTT(true));
    EXPECT_EQ(joined(port.calls()), joined(QStringList{"remove slice 0", "xmit 1"}));
    EXPECT_TRUE(commands->canTune(0.003));
    EXPECT_TRUE(commands->canTune(512.0));
    EXPECT_FALSE(commands->canTune(512.001));
    EXPECT_FALSE(commands->canTune(0.002));
}

TEST_F(FlexCommandSetTest, ALockedSliceIsNotTunedAndMissingSlicesSendNothing)
{
    LogCapture log;
    commands->setHertz(7000000);
    commands->setModeNumeric(12);
    commands->setSplit(true);
    commands->setRadioVolume(10);
    EXPECT_TRUE(sliceCommands().isEmpty());
    announce(0, QStringLiteral("in_use=1 RF_frequency=7.000000 active=1 lock=1"));
    commands->setHertz(7001000);
    EXPECT_TRUE(sliceCommands().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("setHertz:VFO is frequency locked.")));
    commands->setVFO('3');
    EXPECT_TRUE(log.contains(QStringLiteral("setVFO:couldn't find slice 3")));
    port.open = false;
    commands->setSecondReceiver(true);
    EXPECT_FALSE(commands->setRadioPTT(true));
    EXPECT_TRUE(log.contains(QStringLiteral("setSecondReceiver: no flex radio open")));
    EXPECT_TRUE(port.calls().isEmpty());
}

// 5 kHz with one slice: a second slice is asked for, the first made active
// again after the split delay (at least 100 ms), the split set after a
// second delay; 14.025 puts the new slice on 14.030000.
TEST_F(FlexCommandSetTest, ASplitWithOneSliceCreatesTheSecondAndSetsItAfterTwoDelays)
{
    const std::shared_ptr<Slice> first =
        announce(0, QStringLiteral("in_use=1 RF_frequency=14.025000 mode=CW rxant=ANT1 active=1 tx=1"));
    ASSERT_TRUE(commands->setSplitkHz(5.0, 14025000, 1));
    EXPECT_EQ(joined(port.calls()), joined(QStringList{"new slice 14.025000 ANT1 CW"}));
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_TRUE(sliceCommands().isEmpty()) << "nothing waits on the caller's queue";

    // The radio makes the new slice, which takes the active role.
    first->statusParser(QStringLiteral("active=0"), true);
    announce(1, QStringLiteral("in_use=1 RF_frequency=14.025000 mode=CW active=1 tx=0"));
    EXPECT_EQ(runNextJob(), std::chrono::milliseconds(100));
    EXPECT_EQ(joined(sliceCommands()), joined(QStringList{"slice set 0 active=1"}));
    // The radio answers by making the new slice inactive.
    slices.back()->statusParser(QStringLiteral("active=0"), true);
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(runNextJob(), std::chrono::milliseconds(100));
    EXPECT_EQ(joined(sliceCommands()), joined(QStringList{"slice set 0 active=1", "slice set 1 mode=CW", "slice tune 1 14.030000",
                                            "slice set 1 tx=1"}));
    RigReport report;
    ASSERT_TRUE(commands->getRadioReport(report));
    EXPECT_EQ(report.txCycles, 14030000u);
    EXPECT_DOUBLE_EQ(commands->splitKHz(), 5.0);
}

TEST_F(FlexCommandSetTest, ASplitWithTwoSlicesIsSetAtOnceAndOffMakesTheActiveTransmit)
{
    modeFirst = false;
    splitDelayMs = 250.0;
    announce(0, QStringLiteral("in_use=1 RF_frequency=7.010000 mode=USB active=1 tx=0"));
    announce(1, QStringLiteral("in_use=1 RF_frequency=7.020000 mode=LSB active=0 tx=1"));
    commands->setFlexSplitkHz(-2.5);
    EXPECT_TRUE(scheduled.empty());
    commands->setFlexSplitkHz(0.0);
    const QStringList sent = sliceCommands();
    EXPECT_EQ(joined(sent.filter(QStringLiteral(" 1 "))), joined(QStringList{"slice tune 1 7.007500", "slice set 1 mode=USB"}));
    EXPECT_EQ(joined(sent.filter(QStringLiteral(" 0 "))), joined(QStringList{"slice set 0 tx=1"}));
    RigReport report;
    ASSERT_TRUE(commands->getRadioReport(report));
    EXPECT_EQ(report.txCycles, 0u);
}

// The radio closing between the two steps stops the split with a log line;
// with no slice at all two are asked for, on 14.2 MHz USB.
TEST_F(FlexCommandSetTest, TheRadioVanishingBetweenTheStepsStopsTheSplit)
{
    splitDelayMs = 300.0;
    LogCapture log;
    commands->setFlexSplitkHz(1.0);
    EXPECT_EQ(joined(port.calls()), joined(QStringList{"new slice", "new slice"}));
    EXPECT_EQ(runNextJob(), std::chrono::milliseconds(300));
    port.open = false;
    runNextJob();
    EXPECT_TRUE(scheduled.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("setFlexSplitkHz:radio closed before the split was set")));

    port.open = true;
    commands->setFlexVFOSplit(14.2, 14.201, QStringLiteral("USB"));
    EXPECT_TRUE(log.contains(QStringLiteral("setFlexVFOSplit: 2 Slices (VFOs) are required for split operation")));
}

// The radio's own CW keyer, only while a radio is open; a line break would
// end the command line early.
TEST_F(FlexCommandSetTest, RadioCWGoesToTheOpenRadiosKeyer)
{
    EXPECT_EQ(commands->sendRadioCWText("CQ\nTEST", {}), QByteArray("CQTEST"));
    commands->setRadioCWSpeed(30);
    commands->stopRadioCW();
    EXPECT_EQ(port.calls(), (QStringList{"cwx send CQTEST", "cw wpm 30", "cwx clear"}));
    EXPECT_EQ(commands->radioCWSpeedRange()->highest, 100);
    port.open = false;
    LogCapture log;
    EXPECT_TRUE(commands->sendRadioCWText("CQ", {}).isEmpty());
    commands->setRadioCWSpeed(30);
    commands->stopRadioCW();
    EXPECT_EQ(port.calls().size(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("sendRadioCW:no SDR radio is open, nothing sent")));
}
