/*
 * Follows a bearing from the place it is asked for (a goto, auto-rotate, the sliders, the text
 * field or a click on the compass) to the command the rotator receives and the values the panel
 * shows. connect() points the settings at a FakeRotator, has make() build and start the
 * controller, and switches the rotor on; tests that need no rotator call make() alone. Panel
 * values are mostly checked right after the call, while bytes on the line have to be waited for.
 * The settings decide offsets and auto-rotate, and the recording host keeps reports and compass
 * clicks.
 */
#include "rotor/MyRotorController.h"

#include "rotor/BearingPanel.h"
#include "rotor/QBCompassView.h"
#include "rotor/RotorSettings.h"
#include "tests/rotor/RotorTestPeers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Places of these bands in the settings' band list, as bandOffset() takes them. They have to match
// the order used there, or an offset would be stored for another band.
constexpr int beamBand20M = 5;
constexpr int beamBand40M = 3;
constexpr int beamBand70cm = 13;

// A GS-232 rotator on raw TCP, so every goto shows as "M<degrees>" CR.
class RotorBeam : public ::testing::Test
{
protected:
    void SetUp() override { resetRotorSettings(settings); }
    void TearDown() override
    {
        // Released before the settings are put back, since the controller reads them through a
        // pointer.
        controller.reset();
        resetRotorSettings(settings);
    }
    MyRotorController &make()
    {
        MyRotorController::Services services;
        services.settings = &settings;
        services.host = &host;
        services.timing = &timing;
        services.timeScale = 0.01;
        controller = std::make_unique<MyRotorController>(std::move(services));
        controller->startRotorController();
        return *controller;
    }
    MyRotorController &connect(FakeRotator &rotator)
    {
        settings.portType.set(RotorLink::tcpPort);
        settings.driverName.set(QStringLiteral("Yaesu GS-232"));
        settings.url.set(QStringLiteral("127.0.0.1:%1").arg(rotator.port()));
        MyRotorController &rotor = make();
        rotor.setRotorEnabled(true);
        // The outcome of this wait is dropped, so each test asserts controllerInitialized() itself
        // before it sends anything.
        TestWait::until([&] { return rotor.controllerInitialized(); });
        return rotor;
    }
    // Sends a goto that tells the tests' earlier gotos apart from the next.
    void tickAllBands(bool on)
    {
        // Gives the auto-rotate box of each band the same state, so that a test can then change a
        // single one.
        for (int band = 0; band < RotorSettings::bandCount; ++band)
            settings.autoRotateBand(band).set(on);
    }

    RotorSettings settings;
    RecordingRotorHost host;
    FastTiming timing{0.2};
    AlertRecorder alerts;
    PtyPair pty;
    std::unique_ptr<MyRotorController> controller;
};

} // namespace

TEST_F(RotorBeam, LongPathAndBandOffsets)
{
    FakeRotator rotator(QStringLiteral("tcp"), QString(), pty.dir(), QString());
    ASSERT_TRUE(rotator.isReady());
    MyRotorController &rotor = connect(rotator);
    ASSERT_TRUE(rotor.controllerInitialized());
    settings.bandOffset(beamBand20M).set(QStringLiteral("20"));
    settings.bandOffset(beamBand40M).set(QStringLiteral("-30"));
    settings.bandOffset(beamBand70cm).set(QStringLiteral("5"));

    // The long path turns 350 into 350 - 180 = 170, which the slider and the display show. The 20M
    // offset is added just for the rotator: 170 + 20 = 190.
    rotor.gotoBeamHeading(350.0, true, 5000.0, QStringLiteral("20M"));
    EXPECT_TRUE(rotator.waitForBytes("M190\r"));
    EXPECT_EQ(rotor.sliderBearing(), 170.0);
    EXPECT_EQ(rotor.bearingDisplayText(), QStringLiteral("170.0"));
    EXPECT_EQ(rotor.offsetText(), QStringLiteral("Bearing: 170.0˚ Offset: 20.0˚ Rotor: 190.0˚"));
    EXPECT_EQ(rotor.bandText(), QStringLiteral("20M"));
    EXPECT_EQ(rotor.bandColour(), MyRotorController::BandColour::red);
    EXPECT_EQ(rotor.distanceDisplayText(), QStringLiteral("5000 km"));
    // Fatal on failure, because back() on an empty list is undefined.
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports.back(), std::make_pair(350.0, true)) << "the report carries the bearing as asked";

    // The sum is wrapped into the circle: 10 - 30 = -20, sent as 340.
    rotor.gotoBeamHeading(10.0, false, -1.0, QStringLiteral("40M"));
    EXPECT_TRUE(rotator.waitForBytes("M340\r"));
    EXPECT_EQ(rotor.distanceDisplayText(), QStringLiteral("5000 km")) << "no distance keeps the last one";
    rotor.gotoBeamHeading(100.0, false, -1.0, QStringLiteral("70cm"));
    EXPECT_TRUE(rotator.waitForBytes("M105\r")) << "a band's offset applies whatever the case of its name";
    // SAT has no offset among those set here, so the bearing goes out unchanged.
    rotor.gotoBeamHeading(100.0, false, -1.0, QStringLiteral("SAT"));
    EXPECT_TRUE(rotator.waitForBytes("M100\r"));
    EXPECT_EQ(rotor.bandColour(), MyRotorController::BandColour::grey) << "auto-rotate is off";
}

TEST_F(RotorBeam, AutoRotateFollowsTheTickedBands)
{
    FakeRotator rotator(QStringLiteral("tcp"), QString(), pty.dir(), QString());
    ASSERT_TRUE(rotator.isReady());
    MyRotorController &rotor = connect(rotator);
    ASSERT_TRUE(rotor.controllerInitialized());
    // The station at 0,0; a target due east 1000 km away lies at 90 degrees.
    const double east = 8.993;

    // Updates the panel but sends no turn; the list of turns at the end of the test would show an
    // extra M090 otherwise.
    rotor.autoRotateToLatitude(0.0, east, QStringLiteral("20M"));
    EXPECT_EQ(rotor.bearingDisplayText(), QStringLiteral("90.0")) << "auto-rotate off still shows the station";
    EXPECT_EQ(rotor.distanceDisplayText(), QStringLiteral("1000 km"));
    EXPECT_EQ(rotor.bandColour(), MyRotorController::BandColour::grey);
    rotor.autoRotateToLatitude(0.0, east, QStringLiteral("any"));
    EXPECT_TRUE(rotator.waitForBytes("M090\r")) << "the forced turn needs no box";

    settings.autoRotate.set(true);
    tickAllBands(true);
    // Band names match in either case. An empty name is refused even with all boxes ticked.
    const struct { const char *band; bool valid; } allTicked[] = {
        {"SAT", true}, {"70cm", true}, {"20m", true}, {"", false}};
    for (const auto &each : allTicked)
        EXPECT_EQ(rotor.validAutoRotateBand(QString::fromLatin1(each.band)), each.valid) << each.band;
    // Band 0 is 160M. Clearing this one box also rules out SAT, although the other bands stay
    // valid.
    settings.autoRotateBand(0).set(false);
    const struct { const char *band; bool valid; } oneUnticked[] = {
        {"SAT", false}, {"160M", false}, {"70CM", true}, {"20M", true}};
    for (const auto &each : oneUnticked)
        EXPECT_EQ(rotor.validAutoRotateBand(QString::fromLatin1(each.band)), each.valid) << each.band;

    // With the short path off, auto-rotate takes the opposite bearing: 90 + 180 = 270.
    settings.autoRotateShortPath.set(false);
    // The two calls that must not turn come before the one that must. An absence cannot be waited
    // for, but once M270 has arrived, a turn sent by either of them would already be in the
    // record.
    rotor.autoRotateToLatitude(0.0, east, QStringLiteral("SAT"));
    rotor.autoRotateToLatitude(0.0, east, QString());
    rotor.autoRotateToLatitude(0.0, east, QStringLiteral("20M"));
    EXPECT_TRUE(rotator.waitForBytes("M270\r")) << "the long path on a ticked band";
    // Every turn the box got, in order, whatever read-backs came between.
    QStringList turns;
    // Picks the turns out of everything received, leaving aside the position requests; chopped(1)
    // then drops the carriage return.
    const QRegularExpression turn(QStringLiteral("M\\d{3}\\r"));
    for (const QRegularExpressionMatch &match : turn.globalMatch(QString::fromLatin1(rotator.received())))
        turns << match.captured().chopped(1);
    EXPECT_EQ(turns, (QStringList{"M090", "M270"})) << "SAT and no band did not turn it";
}

TEST_F(RotorBeam, ReportsWithoutRotorAndTurnsByHand)
{
    // This controller is started but never switched on, so there is no rotor to turn.
    MyRotorController &idle = make();
    idle.gotoBeamHeading(45.0, false, 100.0, QStringLiteral("20M"));
    ASSERT_EQ(host.reports.size(), 1u) << "the report goes out with no rotor";
    EXPECT_TRUE(idle.bearingDisplayText().isEmpty()) << "the panel keeps its values";
    idle.bearingSliderMoved(120);
    EXPECT_TRUE(idle.bearingDisplayText().isEmpty());
    // Released here because make() builds the next controller before the assignment would let go
    // of this one.
    controller.reset();

    FakeRotator rotator(QStringLiteral("tcp"), QString(), pty.dir(), QString());
    ASSERT_TRUE(rotator.isReady());
    MyRotorController &rotor = connect(rotator);
    ASSERT_TRUE(rotor.controllerInitialized());
    // Turns by hand carry no band of their own; they use the one the host reports, here with an
    // offset of 1.
    host.band = QStringLiteral("20M");
    settings.bandOffset(beamBand20M).set(QStringLiteral("1"));
    // Moving the slider changes just the display. The turn waits for the release, so dragging does
    // not flood the rotator.
    rotor.bearingSliderMoved(120);
    EXPECT_EQ(rotor.bearingDisplayText(), QStringLiteral("120.0"));
    rotor.bearingSliderReleased(120);
    EXPECT_TRUE(rotator.waitForBytes("M121\r")) << "the release turns on the current band";
    rotor.toolBarBearingSliderReleased(200);
    EXPECT_TRUE(rotator.waitForBytes("M201\r"));
    // The offset gives 33.5 + 1 = 34.5, which is rounded up to the whole degrees of this command:
    // 035.
    rotor.bearingTextEntered(QStringLiteral("33.5"));
    EXPECT_TRUE(rotator.waitForBytes("M035\r"));
    rotor.bearingTextEntered(QStringLiteral("north"));
    // The slider keeps the bearing as typed, without the offset.
    EXPECT_EQ(rotor.sliderBearing(), 33.5) << "a bearing that is no number changes nothing";
}

TEST_F(RotorBeam, CompassPanelClicksAndRules)
{
    MyRotorController &rotor = make();
    rotor.openBearingHUD();
    BearingPanel *panel = rotor.bearingPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    rotor.displayHUDCompass(200.0, 0.0, 1234.0, QStringLiteral("K1ABC"));
    // The panel is updated after the call has returned, so the title is awaited.
    ASSERT_TRUE(TestWait::until([&] { return panel->windowTitle() == QStringLiteral("K1ABC"); }));

    QBCompassView *compass = panel->compass();
    // At 100 by 60 the centre is (50, 30). A click at (50, 5) lies straight above it, which is
    // north, and is reported as 360 and not as 0.
    compass->resize(100, 60);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 5), compass->mapToGlobal(QPointF(50, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the click before it returns, so the host can be checked at once.
    QApplication::sendEvent(compass, &press);
    ASSERT_EQ(host.compassBeams, std::vector<double>{360.0});
    EXPECT_TRUE(TestWait::until([&] { return panel->windowTitle() == QStringLiteral("Bearing"); }))
        << "the click's display has no call sign";

    // Calls the handler directly, as if the user had switched to another program, so the test does
    // not depend on the desktop's focus.
    panel->applicationActiveChanged(false);
    EXPECT_FALSE(panel->isVisible()) << "hidden while another program is active";
    panel->applicationActiveChanged(true);
    EXPECT_TRUE(panel->isVisible());
    host.floats = true;
    panel->applicationActiveChanged(false);
    EXPECT_TRUE(panel->isVisible()) << "a floating panel stays";
    panel->close();
    // A count of one also shows that the earlier hiding was not reported as a closing.
    EXPECT_EQ(host.panelClosings, 1);
}
