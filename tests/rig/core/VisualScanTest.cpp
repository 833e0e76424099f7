/*
 * Checks the visual scan from the span arithmetic and reply parsing, through one complete sweep,
 * to the controller's menu and button. The sweep runs against a scripted port, and the polling
 * hooks write into the same event list as the commands, so their order is compared as one
 * sequence. The script ends the sweep itself: port and hooks share one button flag, which the port
 * clears with its last reading. The controller tests install a band plan that puts every frequency
 * in one band and remove it once the controller is gone.
 */
#include "core/BandPlanLookup.h"
#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigWindow.h"
#include "rig/core/VisualScanPort.h"
#include "rig/core/VisualScanReadings.h"
#include "rig/core/VisualScanSpans.h"
#include "rig/core/VisualScanSweep.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// A radio that answers the sweep from a script: the range reply, then the
// readings one per read; the button goes off once they are used up.
class ScriptedScanPort : public VisualScanPort
{
public:
    QByteArray rangeReply;
    QList<QByteArray> readings;
    QStringList events; // what was sent, with the controller's steps between
    // Must point to a flag before the first reading is asked for; runSweep sets it to the
    // fixture's own.
    bool *buttonOn = nullptr;

    bool sendRadioCommand(const QByteArray &command) override
    {
        events << QString::fromLatin1(command);
        return true;
    }
    void readUnsolicited() override {}
    QByteArray readRadioResponse(int, int) override { return rangeReply; }
    bool readRadioResponseToTerminator(char terminator, QByteArray &buffer, int) override
    {
        // Reached when the script was empty from the start or is asked once more after its end.
        // Clearing the flag lets the sweep finish instead of waiting for data.
        if (readings.isEmpty()) {
            *buttonOn = false;
            buffer.clear();
            return false;
        }
        buffer = readings.takeFirst();
        // The flag goes off together with the last reading, not after it. The sweep still has to
        // record that reading, and the sweep test expects its strength of 40.
        if (readings.isEmpty())
            *buttonOn = false;
        return buffer.endsWith(terminator);
    }
};

// Builds a reply of 19 characters: VS4, eleven digits of frequency, four of level and the
// terminator. 14001000 with level 42 gives VS4000140010000042; and a larger number would make the
// reply longer, as nothing is cut off.
QByteArray reading(quint64 hertz, int level)
{
    return "VS4" + QByteArray::number(hertz).rightJustified(11, '0') + QByteArray::number(level).rightJustified(4, '0')
        + ';';
}

// 14.000 to 14.200 MHz around 14.100.
const QByteArray range20m = "VS3" "00014000000" "00014100000" "00014200000" "3;";

// Gives VisualScanSweep a scripted port, a real store for the readings and hooks on its own
// fields. A test fills the script first and then calls runSweep.
class VisualScanSweepTest : public ::testing::Test
{
protected:
    void SetUp() override { clearPreferences(); }

    // The band decides which span is requested: 12 leads to span 3 and 10 to span 1. The result is
    // the sweep's own success value.
    bool runSweep(int band = 12)
    {
        port.buttonOn = &buttonOn;
        VisualScanSweep::Hooks hooks;
        hooks.buttonOn = [this] { return buttonOn; };
        hooks.redraw = [this] { ++redraws; };
        hooks.pollingDisabled = [this] { return pollingDisabled; };
        // Puts the switching of the poll into the port's list, so that it can be placed between
        // the commands.
        hooks.setPollingDisabled = [this](bool disabled) {
            pollingDisabled = disabled;
            port.events << (disabled ? QStringLiteral("<polling off>") : QStringLiteral("<polling on>"));
        };
        hooks.waitForPollToFinish = [this] { port.events << QStringLiteral("<poll waited>"); };
        hooks.bandOf = [band](double) { return band; };
        hooks.debug = [] { return true; };
        // The clock stands still, so nothing in the sweep can depend on elapsed time.
        hooks.seconds = [] { return 0.0; };
        // The same centre is given twice, in hertz and in megahertz.
        return VisualScanSweep(port, readings, hooks).run(14100000, 14.1);
    }

    ScriptedScanPort port;
    VisualScanReadings readings;
    bool buttonOn = true;
    bool pollingDisabled = false;
    int redraws = 0;
};

} // namespace

TEST(VisualScanSpansTest, BandsWithoutAStoredSpanTakeTheirDefault)
{
    // No span may be stored, or it would be used instead of the default.
    clearPreferences();
    struct Case
    {
        int band;
        int span;
        qint64 width;
        qint64 step;
    };
    // 20 m, 30 m, 10 m, 6 m, 17 m, 12 m, 1.25 m (3 like the others), 4 m
    // (no key), 23 cm.
    for (const Case &c : {Case{12, 3, 200000, 1000}, Case{10, 1, 50000, 250}, Case{20, 5, 1000000, 5000},
                          Case{22, 6, 2000000, 10000}, Case{14, 2, 100000, 500}, Case{18, 2, 100000, 500},
                          Case{25, 3, 200000, 1000}, Case{23, 3, 200000, 1000}, Case{28, 3, 200000, 1000}}) {
        // The band gives the span and the span gives the width, so a wrong entry in either table
        // shows up here.
        const int span = VisualScanSpans::scanSpanForBand(c.band);
        EXPECT_EQ(span, c.span) << c.band;
        const VisualScanSpans::Width width = VisualScanSpans::widthOfSpan(span);
        EXPECT_EQ(width.sweepCycles, c.width) << c.band;
        EXPECT_EQ(width.stepCycles, c.step) << c.band;
        // Each span is cut into the same number of steps, whatever its width: 200000 / 1000 and
        // 50000 / 250 are both 200.
        EXPECT_EQ(width.sweepCycles / width.stepCycles, VisualScanSpans::stepsPerSpan) << c.band;
    }
    // A span number outside the table gets the same 200 kHz as span 3.
    EXPECT_EQ(VisualScanSpans::widthOfSpan(9).sweepCycles, 200000);
    EXPECT_EQ(VisualScanSpans::spanKeyForBand(27), QStringLiteral("visual_scan_span_33cm"));
    EXPECT_EQ(VisualScanSpans::spanKeyForBand(28), QStringLiteral("visual_scan_span_23cm"));
}

TEST(VisualScanSpansTest, RepliesOfTheWrongShapeAreRefused)
{
    const auto range = VisualScanSpans::parseRange(range20m);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->lower, 14000000u);
    EXPECT_EQ(range->centre, 14100000u);
    EXPECT_EQ(range->upper, 14200000u);
    EXPECT_EQ(range->span, 3);
    // The good reply has 38 characters. These are one character short, one too long, with the
    // prefix of a reading, and with a letter among the digits of the first frequency.
    for (const QByteArray &bad : {range20m.left(37), range20m + ";", QByteArray("VS4") + range20m.mid(3),
                                  QByteArray(range20m).replace(5, 1, "x")})
        EXPECT_FALSE(VisualScanSpans::parseRange(bad)) << bad.constData();
    const auto good = VisualScanSpans::parseReading(reading(14001000, 42));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->cycles, 14001000u);
    EXPECT_EQ(good->strength, 42u);
    // Cutting to 17 characters and adding the terminator again gives 18, one level digit short, so
    // the end looks right but the length is wrong.
    EXPECT_FALSE(VisualScanSpans::parseReading(reading(14001000, 42).left(17) + ";"));
    EXPECT_EQ(VisualScanSpans::centreCommand(14100000), QByteArray("VS100014100000;"));
    EXPECT_EQ(VisualScanSpans::spanCommand(3), QByteArray("VS23;"));
}

TEST_F(VisualScanSweepTest, SweepStopsPollingFirstAndCollectsTheReadings)
{
    port.rangeReply = range20m;
    // Of the seven replies, two lie 1 kHz outside the range and one is too short. The last two
    // repeat the edges with new strengths, 30 for 10 and 40 for 20.
    port.readings = {reading(14000000, 10), reading(13999000, 99), QByteArray("VS4000;"), reading(14200000, 20),
                     reading(14201000, 99), reading(14000000, 30), reading(14200000, 40)};
    LogCapture log;
    ASSERT_TRUE(runSweep());
    // Polling goes off and a running poll is waited for before the first command, so that replies
    // to a poll cannot mix with those of the scan. The settings made before the start, AI2 and
    // GC0, are followed by GC3 and AI0 after the stop, and polling comes back last.
    EXPECT_EQ(port.events,
              (QStringList{"<polling off>", "<poll waited>", "VS100014100000;", "VS23;", "VS3;", "AI2;", "GC0;",
                           "VS01;", "VS00;", "GC3;", "AI0;", "<polling on>"}));
    // Both edges count; outside them and the short reply are dropped; a
    // frequency seen again is updated in place.
    const QList<SignalStrengthReading> kept = readings.readings();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].cycles, 14000000u);
    EXPECT_EQ(kept[0].strength, 30u);
    EXPECT_EQ(kept[1].cycles, 14200000u);
    EXPECT_EQ(kept[1].strength, 40u);
    // The step is the 200 kHz width divided by 200 steps. The sweep position stays at the last
    // frequency accepted.
    EXPECT_EQ(readings.stepCycles.load(), 1000);
    EXPECT_EQ(readings.sweepCycles.load(), 14200000u);
    // From 14.000 to 14.200 MHz in steps of 1 kHz makes 200.
    EXPECT_TRUE(log.contains(QStringLiteral("expected_samples:[200]")));
    EXPECT_TRUE(log.contains(QStringLiteral("these are not the droids you are looking for")));
    // The sweep came round at 14.000 MHz: the counter restarts there.
    EXPECT_EQ(log.count(QStringLiteral("kenwoodTS590VisualScan:reads:")), 1);
    EXPECT_FALSE(pollingDisabled);
}

TEST_F(VisualScanSweepTest, RangeReplyOfAnotherLengthEndsTheJobWithNothingChanged)
{
    // Cut to 30 characters, the reply fails the length check before the scan is started.
    port.rangeReply = range20m.left(30);
    port.readings = {reading(14000000, 10)};
    LogCapture log;
    EXPECT_FALSE(runSweep(10));
    EXPECT_TRUE(log.contains(QStringLiteral("kenwoodTS590VisualScan:Error Getting VS3")));
    // None of the commands from AI2 on is sent, but polling is switched on again on this way out
    // too.
    EXPECT_EQ(port.events,
              (QStringList{"<polling off>", "<poll waited>", "VS100014100000;", "VS21;", "VS3;", "<polling on>"}));
    EXPECT_FALSE(pollingDisabled);
    EXPECT_EQ(readings.count(), 0);
    // The scripted reading is still there, so the sweep did not ask for one.
    EXPECT_EQ(port.readings.size(), 1);
}

TEST(VisualScanReadingsTest, ACopyTakenStaysAsItWasWhileTheSweepGoesOn)
{
    VisualScanReadings readings;
    // 400 different frequencies 500 Hz apart, each with its index as strength, so the first one
    // has strength 0.
    for (quint64 step = 0; step < 400; ++step)
        readings.record({14000000 + step * 500, step});
    const VisualScanReadings::Snapshot copy = readings.snapshot();
    // Changes the first frequency in place and then empties the store. The copy must show neither
    // and keep 400 readings with strength 0 at the front.
    readings.record({14000000, 9999});
    readings.clear();
    ASSERT_EQ(copy->size(), 400);
    EXPECT_EQ(copy->first().strength, 0u);
    EXPECT_EQ(readings.count(), 0);
}

namespace {

// Every frequency in one band, as the band plan would say.
class OneBandPlan : public BandPlanLookup
{
public:
    // Tests change this between calls to move the rig to another band; the name returned above
    // stays 40M.
    int band = 9;
    QString frequencyToBand(double) const override { return QStringLiteral("40M"); }
    int frequencyToBandNumeric(double) const override { return band; }
};

class VisualScanControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        // The plan is installed for the whole program as a pointer to the fixture's member, and
        // before the controller is built.
        BandPlanLookup::install(&plan);
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("visual-scan"));
        MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                             TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                             QStringLiteral("1.0")};
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.beep = [this] { ++beeps; };
        rig = std::make_unique<MyRadioController>(std::move(services));
    }
    void TearDown() override
    {
        // The controller goes first, so it cannot look up a band after the plan is gone. The
        // global pointer is cleared because the plan ends with this fixture.
        rig.reset();
        BandPlanLookup::install(nullptr);
    }

    OneBandPlan plan;
    int beeps = 0;
    std::unique_ptr<MyRadioController> rig;
};

} // namespace

TEST_F(VisualScanControllerTest, ChosenSpanIsKeptOnlyForBandsWithAKey)
{
    rig->visualScanContextualMenuSelection(2);
    // The default of -1 is not a span, so a value that was not stored cannot pass for one.
    EXPECT_EQ(Preferences().intValue(QStringLiteral("visual_scan_span_40M"), -1), 2);
    EXPECT_EQ(rig->scanSpanForBand(9), 2);
    // This band has no key to store a choice under, so the chosen 2 is dropped and the default of
    // 3 still applies.
    plan.band = 23; // 4 m
    rig->visualScanContextualMenuSelection(2);
    EXPECT_EQ(rig->scanSpanForBand(23), 3);
    EXPECT_TRUE(VisualScanSpans::spanKeyForBand(23).isEmpty());

    // The tag shares the menu with the spans but is no span: it turns scaling on and stores that
    // under its own key.
    rig->visualScanContextualMenuSelection(VisualScanSpans::scaledTag);
    EXPECT_TRUE(rig->scaleVisualScan());
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("visual_scan_scaled"), false));
    // Back on the band with span 2 stored, so opening the menu has to tick item 2 from the
    // preference. Scaled is the last of the eight items and keeps its own tick beside it.
    plan.band = 9;
    rig->visualScanMenuWillOpen();
    const QList<QAction *> items = rig->window()->visualScanMenu()->actions();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.last()->text(), QStringLiteral("Scaled"));
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[3]->isChecked());
    EXPECT_TRUE(items[7]->isChecked());
}

TEST_F(VisualScanControllerTest, ScanWithoutTheCapabilityOnlyBeeps)
{
    LogCapture log;
    // Sets the button as a click would leave it, before the handler runs.
    rig->window()->setVisualScanChecked(true);
    rig->visualScanButtonPressed();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("visualScanButtonPressed:Can't Do Visual Scan")));
    EXPECT_FALSE(rig->visualScanRunning());

    // Another radio type with the capability only says so.
    rig->setCanDoVisualScan(true);
    rig->visualScanButtonPressed();
    // Still the one beep from the first press: this refusal is written to the log without a sound.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("visualScanButtonPressed:This Radio does not support Visual Scan")));
    EXPECT_FALSE(rig->visualScanRunning());
}
