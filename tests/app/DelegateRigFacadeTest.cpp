// The delegate's facade to the rig, the rotor, the maps, the spot views and
// the award sources, against fakes that record what reaches them.

#include "app/AppController.h"
#include "awards/NullAwardsControl.h"
#include "log/entry/NullEntryPanelControl.h"
#include "maps/NullMapsControl.h"
#include "platform/DispatchQueue.h"
#include "rig/core/NullRigControl.h"
#include "rotor/NullRotorControl.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/CallRecorder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Answers questions with fixed values and records the commands. A test changes open to close the
// port, while rx keeps its value, so a closed port has to be noticed by the caller and not by a
// missing frequency.
struct FakeRig : NullRigControl
{
    explicit FakeRig(CallRecorder &recorder) : calls(recorder) {}
    // Shared with the other fakes of the fixture, so one list shows the order of calls across rig,
    // maps, rotor and awards.
    CallRecorder &calls;
    bool open = true;
    double rx = 14.074;
    // True means that polling is switched off, the reverse of what the name suggests:
    // pollingDisabled() returns it as it is.
    bool polling = false;
    // The values are kept apart because the recorder notes just the name of a tuning call.
    QList<quint64> hertzSent;
    bool portIsOpen() const override { return open; }
    // Both ends belong to the range. NaN fails both comparisons and is refused like a value
    // outside it.
    bool canTune(double megahertz) const override { return megahertz >= 0.1 && megahertz <= 500.0; }
    double getRxFrequency() const override { return rx; }
    QString getRxBand() const override { return QStringLiteral("20M"); }
    QString currentRadioMode() const override { return QStringLiteral("USB"); }
    QString currentSplitKhz() const override { return QStringLiteral("1.5"); }
    QString currentMappedMode() const override { return QStringLiteral("SSB"); }
    QStringList native_modes() const override { return {QStringLiteral("USB"), QStringLiteral("CW")}; }
    // Any text but CW gives 12, even a mode that native_modes() does not list, so this number
    // can't tell whether the rig has a mode.
    int modeStringToNum(const QString &mode) const override { return mode == QLatin1String("CW") ? 3 : 12; }
    void setHertz(quint64 hertz) override { hertzSent.append(hertz); calls.add(QStringLiteral("rig.setHertz")); }
    void setHertzQueued(quint64 hertz) override
    {
        hertzSent.append(hertz);
        calls.add(QStringLiteral("rig.setHertzQueued"));
    }
    void setModeNumeric(int mode) override { calls.add(QStringLiteral("rig.setModeNumeric:%1").arg(mode)); }
    bool pollingDisabled() const override { return polling; }
    void setPollingDisabled(bool disabled) override
    {
        // The flag is really kept, so a caller that asks pollingDisabled() first can see that a
        // second equal request changes nothing.
        polling = disabled;
        calls.add(QStringLiteral("rig.setPollingDisabled"));
    }
    void radioBump(qint64 hertz) override { calls.add(QStringLiteral("rig.radioBump:%1").arg(hertz)); }
};

// The map number is part of the recorded text, so a test can tell map 0 from map 1.
struct FakeMaps : NullMapsControl
{
    explicit FakeMaps(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void setNeedsDisplay(int map) override { calls.add(QStringLiteral("maps.setNeedsDisplay:%1").arg(map)); }
    void spotsChanged(int map) override { calls.add(QStringLiteral("maps.spotsChanged:%1").arg(map)); }
};

struct FakeRotor : NullRotorControl
{
    explicit FakeRotor(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void gotoBeamHeading(double bearing, bool longPath, double distance, const QString &band) override
    {
        // The flag is written as 0 or 1. A heading of 45 by the short path, distance -1 and band
        // 20M reads 45,0,-1,20M.
        calls.add(QStringLiteral("rotor.gotoBeamHeading:%1,%2,%3,%4").arg(bearing).arg(longPath).arg(distance).arg(band));
    }
    void displayHUDRotor(double azimuth, double) override { calls.add(QStringLiteral("rotor.displayHUDRotor:%1").arg(azimuth)); }
};

struct FakeAwards : NullAwardsControl
{
    explicit FakeAwards(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    quint32 getFastDxccStatus(int dxcc) const override
    {
        calls.add(QStringLiteral("awards.getFastDxccStatus:%1").arg(dxcc));
        // Differs from the 0 that a search of an empty log gives, so the answer alone shows which
        // source was used.
        return 2;
    }
    // An island from 10 to 20 degrees east, 50 to 60 north.
    std::optional<IotaAward> geolocate_iota(double longitude, double latitude) const override
    {
        // Recorded before the range test, so a question that finds no island is seen too.
        calls.add(QStringLiteral("awards.geolocate_iota:%1,%2").arg(longitude).arg(latitude));
        // The edges count as inside. Longitude 15 with latitude 55 is on the island; swapped, 55
        // would be too far east.
        if (longitude < 10 || longitude > 20 || latitude < 50 || latitude > 60)
            return std::nullopt;
        IotaAward island;
        island.iota_id = QStringLiteral("EU-001");
        island.iota_name = QStringLiteral("Test Island");
        return island;
    }
};

// Band and mode differ from the 20M and USB of the rig, so a test can tell which of the two
// answered.
struct FakePanel : NullEntryPanelControl
{
    QString panelBand() const override { return QStringLiteral("40M"); }
    QString panelRadioMode() const override { return QStringLiteral("CW"); }
};

struct FakeSpotViews : NullSpotTableControl
{
    explicit FakeSpotViews(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void reloadClusterSpotsData() override { calls.add(QStringLiteral("spotTable.reloadClusterSpotsData")); }
};

struct FakeHistory : NullSpotHistoryControl
{
    explicit FakeHistory(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void reloadHistoryData() override { calls.add(QStringLiteral("history.reloadHistoryData")); }
};

struct FakeBands : NullBandsControl
{
    explicit FakeBands(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void setNeedsDisplay() override { calls.add(QStringLiteral("bands.setNeedsDisplay")); }
};

// The recorder is declared before the fakes because they bind a reference to it. The fakes come
// after app and are destroyed before it, which is why TearDown resets app while they still exist.
struct DelegateRigFacadeTest : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> app;
    CallRecorder calls;
    FakeRig rig{calls};
    FakeMaps maps{calls};
    FakeRotor rotor{calls};
    FakeAwards awards{calls};
    FakePanel panel;
    FakeSpotViews spotTable{calls};
    FakeHistory history{calls};
    FakeBands bands{calls};

    void SetUp() override
    {
        clearPreferenceStore();
        app = std::make_unique<AppController>();
        app->setTerminateHandler([](int) {});
        // The set holds plain pointers to members of the fixture, which keeps ownership of the
        // fakes.
        ControllerSet &k = app->controllers();
        k.rig = &rig;
        k.maps = &maps;
        k.rotor = &rotor;
        k.awards = &awards;
        k.entryPanel = &panel;
        k.spotTable = &spotTable;
        k.spotHistory = &history;
        k.bands = &bands;
    }

    void TearDown() override
    {
        // Queued redraws run here, while both the controller and the fakes they reach are still
        // there.
        DispatchQueue::main()->drain();
        app.reset();
        clearPreferenceStore();
    }

    // What was recorded since the last look, main-queue jobs included.
    QStringList recorded()
    {
        DispatchQueue::main()->drain();
        const QStringList names = calls.names();
        calls.clear();
        return names;
    }
};

TEST_F(DelegateRigFacadeTest, FrequenciesAreSentAsWholeHertzAndRedrawTheMaps)
{
    app->setFrequencyMHz(14.0745);
    app->setFrequencyMHzQueued(7.0000004);
    // 14.0745 MHz is 14074500 Hz. 7.0000004 MHz is 7000000.4 Hz and rounds down to 7000000.
    EXPECT_EQ(rig.hertzSent, (QList<quint64>{14074500, 7000000}));
    // Both rig calls come before all four redraws: the tuning happens within the call, while the
    // redraws wait for the drain in recorded(). Each tuning redraws map 0 and then map 1.
    EXPECT_EQ(recorded(), (QStringList{QStringLiteral("rig.setHertz"), QStringLiteral("rig.setHertzQueued"),
                                       QStringLiteral("maps.setNeedsDisplay:0"), QStringLiteral("maps.setNeedsDisplay:1"),
                                       QStringLiteral("maps.setNeedsDisplay:0"),
                                       QStringLiteral("maps.setNeedsDisplay:1")}));
    EXPECT_EQ(AppController::wholeHertz(0.0000005), 1u) << "halves away from zero";
    // Half a hertz below zero becomes -1; rounding halves upwards would give 0.
    EXPECT_EQ(AppController::wholeHertzOffset(-0.0000005), -1);
}

TEST_F(DelegateRigFacadeTest, NothingIsSentToAClosedPortOutOfRangeOrForNonFrequencies)
{
    rig.open = false;
    app->setFrequencyMHz(14.0745);
    EXPECT_TRUE(recorded().isEmpty()) << "no tune and no redraw with the port closed";

    rig.open = true;
    LogCapture captured;
    // Each value fails in its own way: NaN and infinity are no numbers to tune to, -14 is
    // negative, 1.0e300 MHz does not fit a 64-bit count of hertz, and 900 lies above the 500 that
    // the fake rig accepts.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -14.0,
                       1.0e300, 900.0})
        app->setFrequencyMHz(bad);
    app->radioBump(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(rig.hertzSent.isEmpty());
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_TRUE(captured.contains(QStringLiteral("setFrequencyMHz:nan MHz is not a frequency")));
    EXPECT_TRUE(captured.contains(QStringLiteral("radioBump:nan MHz is not an offset")));

    // An offset may be negative where a frequency may not: -0.0015 MHz is -1500 Hz.
    app->radioBump(-0.0015);
    EXPECT_EQ(recorded(), QStringList{QStringLiteral("rig.radioBump:-1500")});
}

TEST_F(DelegateRigFacadeTest, TextsAndTuningTestsForAnOpenAndAClosedPort)
{
    // Written with five decimals, so 14.074 is padded with zeros.
    EXPECT_EQ(app->currentFrequency(), QStringLiteral("14.07400"));
    EXPECT_EQ(app->currentSplitKhz(), QStringLiteral("1.5"));
    EXPECT_EQ(app->currentMappedMode(), QStringLiteral("SSB"));
    EXPECT_EQ(app->currentBand(), QStringLiteral("20M"));
    EXPECT_EQ(app->currentRadioMode(), QStringLiteral("USB"));
    // The rig is on 14.074: a spot 0.9 kHz away still counts as tuned, one 1 kHz away does not.
    EXPECT_TRUE(app->radioTunedToFrequency(14.0749));
    EXPECT_FALSE(app->radioTunedToFrequency(14.0750));
    EXPECT_FALSE(app->radioTunedToBand(QString()));
    // Outside the band plan ("???", all of it here) is no band, even for a
    // spot outside it too.
    ASSERT_EQ(app->frequencyToBand(rig.rx), QStringLiteral("???"));
    EXPECT_FALSE(app->radioTunedToBand(QStringLiteral("???")));
    EXPECT_TRUE(app->radioHasModeString(QStringLiteral("CW")));
    // The fake would turn FM into the number 12, so the refusal has to come from the list of
    // native modes.
    EXPECT_FALSE(app->radioHasModeString(QStringLiteral("FM")));

    rig.open = false;
    // A fixed text and not a formatted zero, which would have five decimals. The fake still holds
    // 14.074, so the closed port alone decides.
    EXPECT_EQ(app->currentFrequency(), QStringLiteral("0.0"));
    EXPECT_EQ(app->currentSplitKhz(), QStringLiteral("0.0"));
    EXPECT_EQ(app->currentMappedMode(), QString());
    EXPECT_EQ(app->currentRxMhz(), 0.0);
    EXPECT_FALSE(app->radioConnected());
    // The same frequency the fake rig still reports, refused because the port is closed.
    EXPECT_FALSE(app->radioTunedToFrequency(14.074));
    EXPECT_EQ(app->currentBand(), QStringLiteral("40M")) << "the entry panel's without a radio";
    EXPECT_EQ(app->currentRadioMode(), QStringLiteral("CW"));
}

TEST_F(DelegateRigFacadeTest, ModesAndPollingReachTheRigOnlyWhenTheyShould)
{
    app->setModeWithString(QStringLiteral("CW"));
    // An empty mode sends nothing to the rig.
    app->setModeWithString(QString());
    app->setPollingDisabled(true);
    // Polling is already off, so this request stops before the rig and the call is recorded once.
    app->setPollingDisabled(true);
    rig.open = false;
    app->setModeWithString(QStringLiteral("CW"));
    EXPECT_EQ(recorded(),
              (QStringList{QStringLiteral("rig.setModeNumeric:3"), QStringLiteral("rig.setPollingDisabled")}));
}

TEST_F(DelegateRigFacadeTest, CompassBeamIsShortPathWithoutDistanceAndRotorReadBackRedraws)
{
    // Only the heading is given. The short path, the distance of -1 and the band 20M, which is the
    // current band of the rig, are filled in on the way.
    app->compassBeam(45.0);
    app->displayRotor(90.0, 0.0);
    EXPECT_EQ(recorded(), (QStringList{QStringLiteral("rotor.gotoBeamHeading:45,0,-1,20M"),
                                       QStringLiteral("rotor.displayHUDRotor:90"),
                                       QStringLiteral("maps.setNeedsDisplay:0"),
                                       QStringLiteral("maps.setNeedsDisplay:1")}));
}

TEST_F(DelegateRigFacadeTest, DxccStatusWithoutBandOrModeComesFromTheAwardTable)
{
    // The log is empty and closed: a log search would answer 0.
    EXPECT_EQ(app->getDxccStatus(291, false, QStringLiteral("20M"), false, QStringLiteral("CW"), true), 2u);
    EXPECT_EQ(recorded(), QStringList{QStringLiteral("awards.getFastDxccStatus:291")});
    // With the band flag set the fake's 2 no longer appears: the empty log answers 0 and the award
    // table is not asked.
    EXPECT_EQ(app->getDxccStatus(291, true, QStringLiteral("20M"), false, QStringLiteral("CW"), true), 0u);
    EXPECT_TRUE(recorded().isEmpty()) << "with the band, the log is searched";
}

TEST_F(DelegateRigFacadeTest, ReloadTablesReachesEveryViewInOrder)
{
    // The order is part of the expectation: history, spot table, bands, then map 1. Map 0 is not
    // told about the spots.
    app->reloadTables();
    EXPECT_EQ(recorded(), (QStringList{QStringLiteral("history.reloadHistoryData"),
                                       QStringLiteral("spotTable.reloadClusterSpotsData"),
                                       QStringLiteral("bands.setNeedsDisplay"), QStringLiteral("maps.spotsChanged:1")}));
}

TEST_F(DelegateRigFacadeTest, OnlySpotsWithAFinePositionAreGivenTheirIsland)
{
    DXSpotObject spot;
    spot.locator = 8;
    EXPECT_FALSE(app->geolocateSpotIota(&spot)) << "a spot at 0, 0";
    EXPECT_TRUE(spot.iota.isEmpty());
    spot.latitude = 55.0;
    spot.longitude = 15.0;
    // The spot now lies in the middle of the island, so the locator value alone causes these
    // refusals.
    for (qint16 coarse : {0, 2, 4}) {
        spot.locator = coarse;
        EXPECT_FALSE(app->geolocateSpotIota(&spot)) << coarse;
    }
    EXPECT_TRUE(recorded().isEmpty()) << "coarse positions never ask the awards";
    EXPECT_FALSE(app->geolocateSpotIota(nullptr));

    spot.locator = 8;
    EXPECT_TRUE(app->geolocateSpotIota(&spot));
    EXPECT_EQ(spot.iota, QStringLiteral("EU-001"));
    EXPECT_EQ(recorded(), QStringList{QStringLiteral("awards.geolocate_iota:15,55")}) << "longitude first";
    // Emptied so that the check below shows whether the second call wrote an island, and not what
    // the first one left.
    spot.iota.clear();
    // Ten degrees east of the island's edge, so the awards are asked but find nothing.
    spot.longitude = 30.0;
    EXPECT_FALSE(app->geolocateSpotIota(&spot));
    EXPECT_TRUE(spot.iota.isEmpty());
}

} // namespace
