#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/BandMapSettings.h"
#include "spots/views/BandsController.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A store whose lock another queue may hold.
struct BandsTestStore : NullSpotStoreControl
{
    SpotsArray spots;
    bool lockHeld = false;
    std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() override
    {
        return lockHeld ? std::nullopt : std::optional<SpotsArray>(spots);
    }
    qsizetype getFullSpotsArrayCount() const override { return spots.size(); }
};

// A band plan of 40 m and 20 m (no 4 m, nothing else), a radio, and a clock
// the test turns by hand.
struct BandsTestHost : BandMapHost
{
    BandsTestStore store;
    QMap<QString, QPair<double, double>> plan{{"40M", {7.0, 7.3}}, {"20M", {14.0, 14.35}}};
    QStringList calls;
    std::function<void()> delayed, tick;
    bool timerRunning = false;
    bool connected = true;
    bool tunable = true;
    bool showing = true;
    double rx = 14.074;
    VisualScanState scan;

    SpotStoreControl &spotStore() override { return store; }
    QColor spotAgeColor(int which) const override { return which == 0 ? Qt::magenta : Qt::red; }
    bool darkWindows() const override { return false; }
    double bandLowerLimit(const QString &band) const override { return plan.value(band).first; }
    double bandUpperLimit(const QString &band) const override { return plan.value(band).second; }
    SubBandEdges subBandEdges(const QString &band) const override
    {
        return band == QLatin1String("20M") ? SubBandEdges{14.0, 14.07, 14.07, 14.099, 0, 0} : SubBandEdges{};
    }
    QString frequencyToBand(double megahertz) const override
    {
        for (auto it = plan.begin(); it != plan.end(); ++it) {
            if (megahertz >= it->first && megahertz <= it->second)
                return it.key();
        }
        return QStringLiteral("???");
    }
    int frequencyToBandNumeric(double megahertz) const override
    {
        const QString band = frequencyToBand(megahertz);
        return band == QLatin1String("20M") ? 12 : band == QLatin1String("40M") ? 9 : 0;
    }
    bool radioConnected() const override { return connected; }
    double getRxFrequency() const override { return rx; }
    bool canTune(double) const override { return tunable; }
    void setPollingDisabled(bool disabled) override { calls << QStringLiteral("polling off:%1").arg(disabled); }
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override
    {
        calls << QStringLiteral("tune spot ") + spot->combinedCallsign;
    }
    void queueTuneWithFrequency(double megahertz) override { calls << QString::asprintf("tune %0.4f", megahertz); }
    VisualScanState visualScan() const override { return scan; }
    void emptyVisualScanReadings() override { calls << QStringLiteral("empty readings"); }
    void requestLookup(const std::shared_ptr<DXSpotObject> &spot) override
    {
        calls << QStringLiteral("lookup ") + spot->combinedCallsign;
    }
    void clusterSpot(const QString &call) override { calls << QStringLiteral("cluster ") + call; }
    void autoRotateToLatitude(double, double, const QString &band) override { calls << QStringLiteral("rotate ") + band; }
    void showMainStatus(const QString &text) override { calls << QStringLiteral("status ") + text; }
    void beep() override { calls << QStringLiteral("beep"); }
    bool bandMapShowing() const override { return showing; }
    bool detachedBandsActive() const override { return false; }
    void calculateAllBandsWorkedMaps(const QString &caller) override { calls << QStringLiteral("worked maps ") + caller; }
    void runOnMainAfter(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        EXPECT_EQ(delay, std::chrono::seconds(2));
        delayed = std::move(work);
    }
    std::function<void()> startRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> handler) override
    {
        EXPECT_EQ(interval, std::chrono::seconds(1));
        tick = std::move(handler);
        timerRunning = true;
        tick(); // the first tick is at once
        return [this] { timerRunning = false; };
    }
};

void forgetBandsControllerSettings()
{
    BandMapSettings settings;
    for (Setting<bool> *visible : settings.bandVisible())
        Preferences().remove(visible->key());
    for (const char *key : {"display_unfiltered_spots", "display_skimmer_spots", "band_lights_by_call"})
        Preferences().remove(QString::fromLatin1(key));
}

std::shared_ptr<DXSpotObject> bandsControllerSpot(const QString &call, double megahertz, int bandNumber = 12)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = call;
    spot->megahertz = megahertz;
    spot->band_numeric = quint32(bandNumber);
    spot->band = bandNumber == 12 ? QStringLiteral("20M") : QStringLiteral("40M");
    spot->origin = DXSpotObject::OriginTelnet;
    spot->timestamp = Clock::nowUtc();
    return spot;
}

// A band map started and shown, 1000 by 600 points.
struct BandsControllerFixture : ::testing::Test
{
    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC)};
    // Made after the last test's boxes are forgotten: settings keep what
    // they read.
    std::unique_ptr<BandMapSettings> settingsHolder = (forgetBandsControllerSettings(), std::make_unique<BandMapSettings>());
    BandMapSettings &settings = *settingsHolder;
    BandsTestHost host;
    std::unique_ptr<BandsController> bands;

    void SetUp() override
    {
        bands = std::make_unique<BandsController>(host, settings);
        bands->resize(1000, 600);
        bands->show();
    }
    // A redraw now, as the window system would ask for one.
    void redraw() { bands->grab(); }
    void start()
    {
        bands->startBandsController();
        ASSERT_TRUE(host.delayed);
        host.delayed();
        redraw();
        host.calls.clear();
    }
    void enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(bands.get(), &event);
    }
    QPoint pointBeside(const BandMapLabel &label, double dx, double dy) const
    {
        return bands->widgetPoint(label.anchor + QPointF(dx, dy));
    }
};

} // namespace

// 4 m starts hidden; checking it narrows every column and puts it between
// 6 m and 2 m; the boxes are saved under their keys.
TEST_F(BandsControllerFixture, ColumnsFollowTheBandBoxes)
{
    start();
    EXPECT_EQ(bands->numVisibleBands(), 13);
    EXPECT_DOUBLE_EQ(bands->distanceBetweenSliders(), 1000.0 / 13 - 2);
    EXPECT_FALSE(bands->slider(11)->isVisible());
    EXPECT_FALSE(settings.visible4M.value());

    bands->includeButton(11)->click();
    EXPECT_EQ(bands->numVisibleBands(), 14);
    EXPECT_DOUBLE_EQ(bands->distanceBetweenSliders(), 1000.0 / 14 - 2);
    EXPECT_TRUE(bands->slider(11)->isVisible());
    EXPECT_LT(bands->slider(10)->x(), bands->slider(11)->x());
    EXPECT_LT(bands->slider(11)->x(), bands->slider(12)->x());
    EXPECT_EQ(bands->slider(0)->x(), 12);
    EXPECT_TRUE(settings.visible4M.value());
    EXPECT_TRUE(Preferences().contains(QStringLiteral("band_visible_70CM")));

    // No band at all: no columns and a column width of 10 at the next redraw.
    for (int band = 0; band < BandMapBands::count; ++band)
        bands->includeButton(band)->setChecked(false);
    bands->includeButton(0)->click();
    bands->includeButton(0)->click();
    redraw();
    EXPECT_EQ(bands->numVisibleBands(), 0);
    EXPECT_DOUBLE_EQ(bands->distanceBetweenSliders(), 10.0);
}

// The edges come from the plan (kHz below 30 m); a band the plan lacks keeps
// its own range. Nothing is drawn for two seconds after the start.
TEST_F(BandsControllerFixture, EdgesAndTheSetUpDelay)
{
    host.store.spots = {bandsControllerSpot("K1ABC", 14.025)};
    bands->startBandsController();
    redraw();
    EXPECT_TRUE(bands->labels().isEmpty());
    host.delayed();
    redraw();
    ASSERT_EQ(bands->labels().size(), 1);
    EXPECT_TRUE(bands->labels().first().drawn);
    EXPECT_EQ(bands->totalsTextField()->text(), QStringLiteral("(1/1/1)"));
    EXPECT_EQ(bands->topTextField(3)->text(), QStringLiteral("7300"));
    EXPECT_EQ(bands->bottomTextField(5)->text(), QStringLiteral("14"));
    EXPECT_EQ(bands->slider(5)->maximum(), 14350000);
    EXPECT_EQ(bands->slider(5)->value(), 14175000);
    EXPECT_EQ(bands->slider(9)->minimum(), 28000000);
    EXPECT_TRUE(bands->topTextField(9)->text().isEmpty());
    // Only shown bands are named: 4M is off at first.
    EXPECT_EQ(bands->bandsStatusTextField()->text(),
              QStringLiteral("The band plan has no edges for 160M, 80M, 60M, 30M, 17M, 15M, 12M, 10M, 6M, 2M, 70CM"));
    bands->includeButton(BandMapBands::indexOfName(QStringLiteral("4M")))->click();
    EXPECT_TRUE(bands->bandsStatusTextField()->text().contains(QStringLiteral("6M, 4M, 2M")));
}

// A redraw never waits for the store: while its lock is held elsewhere the
// last snapshot serves again.
TEST_F(BandsControllerFixture, RedrawKeepsTheLastSnapshotWhileTheStoreIsBusy)
{
    host.store.spots = {bandsControllerSpot("K1ABC", 14.025), bandsControllerSpot("DL1AA", 7.010, 9)};
    start();
    ASSERT_EQ(bands->labels().size(), 2);
    host.store.lockHeld = true;
    host.store.spots.clear();
    redraw();
    EXPECT_EQ(bands->labels().size(), 2);
    host.store.lockHeld = false;
    redraw();
    EXPECT_TRUE(bands->labels().isEmpty());
}

// Ctrl: 5 kHz, Alt: whole kHz, both: Alt; the same frequency tunes once;
// polling is held while the slider moves and resumes after.
TEST_F(BandsControllerFixture, SliderTuningRoundsAndHoldsPolling)
{
    start();
    QSlider *slider = bands->slider(5);
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        int hertz;
        QString tuned;
    };
    const QList<Case> cases{{Qt::ControlModifier, 14023700, "tune 14.0200"},
                            {Qt::AltModifier | Qt::ControlModifier, 14023700, "tune 14.0230"},
                            {Qt::AltModifier, 14023900, ""},
                            {Qt::AltModifier, 14024100, "tune 14.0240"}};
    for (const Case &c : cases) {
        host.calls.clear();
        {
            const QSignalBlocker blocker(slider);
            slider->setValue(c.hertz);
        }
        bands->sliderHasChanged(5, c.modifiers);
        EXPECT_EQ(host.calls.filter("tune").value(0), c.tuned) << c.hertz;
        EXPECT_FALSE(bands->polling());
    }
    EXPECT_EQ(slider->value(), 14024000);
    EXPECT_EQ(host.calls.value(0), QStringLiteral("polling off:1"));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("status Band Slider has tuned to 14.02400")));
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bands->polling());
    EXPECT_EQ(host.calls.last(), QStringLiteral("polling off:0"));

    // A plain move through the slider's own signal tunes the exact value, and
    // the red line follows it, not the radio, while polling is held.
    host.calls.clear();
    slider->setValue(14031234);
    EXPECT_EQ(host.calls.filter("tune").value(0), QStringLiteral("tune 14.0312"));
    redraw();
    EXPECT_DOUBLE_EQ(bands->vfoFrequency(), 14.031234);
}

// Scanning 20 m from 14.0256: 14.025 at once, then one kHz a second, back to
// the start past the end; another lamp beeps; the own lamp stops it.
TEST_F(BandsControllerFixture, BandScanStepsAndTurnsBack)
{
    host.plan["20M"] = {14.0, 14.027};
    start();
    {
        const QSignalBlocker blocker(bands->slider(5));
        bands->slider(5)->setValue(14025600);
    }
    bands->lampButton(5)->click();
    EXPECT_TRUE(bands->bandScanning());
    EXPECT_EQ(bands->lampButton(5)->property("lamp").toString(), QStringLiteral("red"));
    for (int second = 0; second < 3; ++second)
        host.tick();
    EXPECT_EQ(host.calls.filter("tune"),
              QStringList({"tune 14.0250", "tune 14.0260", "tune 14.0270", "tune 14.0250"}));
    EXPECT_EQ(bands->slider(5)->value(), 14025000);

    host.calls.clear();
    bands->lampButton(3)->click();
    EXPECT_EQ(host.calls, QStringList{"beep"});
    EXPECT_TRUE(bands->bandScanning());
    bands->lampButton(5)->click();
    EXPECT_FALSE(bands->bandScanning());
    EXPECT_FALSE(host.timerRunning);
    host.calls.clear();
    host.tick();
    EXPECT_TRUE(host.calls.isEmpty());
}

// Dragging the scanned band's knob sets where the scan turns back; a radio
// that cannot tune there beeps and starts nothing; a band the plan lacks
// says so.
TEST_F(BandsControllerFixture, ScanEndsAndRefusals)
{
    start();
    bands->slider(5)->setValue(14030000);
    bands->lampButton(5)->click();
    bands->slider(5)->setValue(14031000);
    host.calls.clear();
    for (int second = 0; second < 3; ++second)
        host.tick();
    EXPECT_EQ(host.calls.filter("tune"), QStringList({"tune 14.0310", "tune 14.0300", "tune 14.0310"}));
    bands->lampButton(5)->click();

    host.tunable = false;
    host.calls.clear();
    bands->lampButton(3)->click();
    EXPECT_EQ(host.calls, QStringList{"beep"});
    EXPECT_FALSE(bands->bandScanning());
    EXPECT_FALSE(host.timerRunning);

    host.tunable = true;
    host.calls.clear();
    bands->lampButton(9)->click();
    EXPECT_FALSE(bands->bandScanning());
    EXPECT_EQ(host.calls.last(), QStringLiteral("beep"));
    EXPECT_TRUE(host.calls.first().startsWith(QStringLiteral("status ")));
}

// Pointing shows a spot's details; a click looks it up, empties readings of
// another band first, tunes, hands the call on and turns the antenna.
TEST_F(BandsControllerFixture, PointAndClickALabel)
{
    auto near = bandsControllerSpot("K1ABC", 14.025);
    near->latitude = 42.0;
    auto far = bandsControllerSpot("W2XYZ", 14.100);
    host.store.spots = {far, near};
    host.scan.vfoCenterScanCycles = 7050000;
    start();
    const BandMapLabel nearLabel = bands->labels()[1];
    ASSERT_TRUE(nearLabel.drawn);

    QTest::mouseClick(bands.get(), Qt::LeftButton, {}, pointBeside(nearLabel, 10, 0));
    EXPECT_TRUE(host.calls.isEmpty()) << "no click before the pointer entered";
    EXPECT_EQ(bands->cursor().shape(), Qt::ArrowCursor);

    enter();
    EXPECT_EQ(bands->cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(bands.get(), pointBeside(nearLabel, 3, 4));
    EXPECT_EQ(bands->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(bands->bandsStatusTextField()->text().startsWith(QStringLiteral("Call: K1ABC, 20M, 14.02500 MHz")));

    QTest::mouseClick(bands.get(), Qt::LeftButton, {}, pointBeside(nearLabel, 10, 0));
    EXPECT_EQ(host.calls, QStringList({"empty readings", "lookup K1ABC", "tune spot K1ABC", "cluster K1ABC",
                                       "rotate 20M", "status Bands has tuned to K1ABC"}));

    host.calls.clear();
    QTest::mouseClick(bands.get(), Qt::LeftButton, {}, pointBeside(nearLabel, 0, -45));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(bands->cursor().shape(), Qt::CrossCursor);
}

// A shown spot moves its band's knob and lights the lamps of its worked
// bands; a spot of a hidden band changes nothing.
TEST_F(BandsControllerFixture, ShowBandSpotAndLampsByCall)
{
    start();
    EXPECT_EQ(bands->bandLightsByCallButton()->text(), QStringLiteral("Band Lights by Call:"));
    auto spot = bandsControllerSpot("K1ABC", 14.0123);
    spot->bandWorkedMap = (1u << 3) | (1u << 5);
    bands->showBandSpot(spot);
    redraw();
    EXPECT_EQ(bands->currentSpot(), spot);
    EXPECT_EQ(bands->slider(5)->value(), 14012300);
    EXPECT_TRUE(host.calls.filter("tune").isEmpty());
    EXPECT_EQ(bands->lampMap(), spot->bandWorkedMap);
    EXPECT_EQ(bands->lampButton(3)->property("lamp").toString(), QStringLiteral("green"));
    EXPECT_EQ(bands->bandLightsByCallButton()->text(), QStringLiteral("Band Lights by Call: K1ABC"));

    auto fourMetre = bandsControllerSpot("G4XYZ", 70.2, 23);
    bands->showBandSpot(fourMetre);
    EXPECT_EQ(bands->currentSpot(), spot);

    bands->bandLightsByCallButton()->click();
    EXPECT_FALSE(settings.bandLightsByCall.value());
    redraw();
    EXPECT_EQ(bands->bandLightsByCallButton()->text(), QStringLiteral("Band Lights by Band Spots"));
}

// The radio line and the visual scan draw from the radio's state; empty
// readings, a band the plan lacks and a disconnected radio draw without
// trouble; the worked maps go to the store's job.
TEST_F(BandsControllerFixture, RadioStateAndBadInput)
{
    host.plan.remove("40M");
    host.scan.readings = {{14020000, 30}, {14021000, 60}, {14500000, 10}};
    host.scan.sweepCycles = 14021000;
    host.scan.stepCycles = 1000;
    host.scan.scaled = true;
    host.store.spots = {bandsControllerSpot("OFF", 3.0, 0), bandsControllerSpot("DL1AA", 7.01, 9)};
    start();
    EXPECT_DOUBLE_EQ(bands->vfoFrequency(), 14.074);
    EXPECT_EQ(bands->slider(3)->minimum(), 7000000);
    EXPECT_FALSE(bands->labels()[0].drawn);
    host.connected = false;
    host.rx = 7.0;
    host.scan = {};
    redraw();
    EXPECT_DOUBLE_EQ(bands->vfoFrequency(), 14.074);
    bands->calculateAllBandsWorkedMaps(QStringLiteral("test"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("worked maps test"));
}
