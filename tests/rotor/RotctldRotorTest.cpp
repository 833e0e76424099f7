/*
 * Runs a MyRotorController against a rotctld server: a scripted FakeRotctld in most tests, the
 * installed program in the last. start() writes the settings, builds and starts the controller and
 * switches the rotor on; a test then asks for turns or waits for read-backs, and checks the bytes
 * the server got and the state the controller shows. Read-backs and panel texts arrive in the
 * background, so results are polled with TestWait::until instead of being read at once.
 * Notifications and alerts gather in the fixture for the whole of a test.
 */
#include "rotor/MyRotorController.h"

#include "rotor/RotorDrivers.h"
#include "rotor/RotorSettings.h"
#include "tests/rotor/RotorTestPeers.h"

#include <gtest/gtest.h>

namespace {

// A controller set to port type 1 and driver 15 at the given address, with
// the fixed waits shrunk a hundredfold.
class RotctldRotor : public ::testing::Test
{
protected:
    void SetUp() override { resetRotorSettings(settings); }
    void TearDown() override
    {
        // The controller goes first: it works through a plain pointer to these settings and must
        // not be running while they are put back.
        controller.reset();
        resetRotorSettings(settings);
    }
    MyRotorController &start(const QString &url)
    {
        settings.portType.set(RotorLink::rotctldPort);
        settings.driverName.set(RotorDrivers::driverTitles().value(RotorDrivers::rotctld));
        settings.url.set(url);
        MyRotorController::Services services;
        services.settings = &settings;
        services.host = &host;
        services.timing = &timing;
        services.timeScale = 0.01;
        // The new controller is built before the assignment releases an old one. A test that calls
        // start() again therefore resets the pointer first, or two controllers would share the
        // same settings for a moment.
        controller = std::make_unique<MyRotorController>(std::move(services));
        controller->startRotorController();
        controller->setRotorEnabled(true);
        return *controller;
    }
    QString local(int port) const { return QStringLiteral("127.0.0.1:%1").arg(port); }

    RotorSettings settings;
    RecordingRotorHost host;
    FastTiming timing{0.2};
    AlertRecorder alerts;
    PtyPair pty; // its folder holds the fake's log
    // Declared last and so destroyed first, because it holds pointers to the settings, host and
    // timing above.
    std::unique_ptr<MyRotorController> controller;
};

} // namespace

TEST_F(RotctldRotor, AsksTheModelReadsBackAndTurnsAroundSouth)
{
    FakeRotctld rotctld(QStringLiteral("ok"), pty.dir());
    ASSERT_NE(rotctld.port(), 0);
    MyRotorController &rotor = start(local(rotctld.port()));
    ASSERT_TRUE(rotctld.waitForBytes("+\\get_info\n"));
    EXPECT_TRUE(rotctld.received().startsWith("+\\get_info\n")) << "the model is asked first";
    ASSERT_TRUE(TestWait::until([&] { return rotor.rotorReadbackAzimuth() == 123.0; }));
    // The azimuth is stored on the read-back queue; the panel's texts and
    // the model's name reach the main thread after it, in the order posted.
    EXPECT_TRUE(TestWait::until([&] {
        return rotor.actualBearingText() == QStringLiteral("Bearing: 123.0˚") && rotor.pollDurationText().endsWith(QStringLiteral(" ms"));
    }));
    EXPECT_EQ(rotor.rotctlRotorName(), QStringLiteral("Dummy rotator"));
    EXPECT_TRUE(rotor.beamControlsEnabled());

    // The heading sent is the compass bearing less 180: 90 gives -90, 10 gives -170 and 350 gives
    // 170. The last two are 20 degrees apart on the compass but lie at opposite ends of the
    // rotator's scale, so the way between them leads through 0, which is south.
    const struct { double compass; const char *sent; } gotos[] = {
        {90, "+\\set_pos -90.0 0.0\n"}, {10, "+\\set_pos -170.0 0.0\n"}, {350, "+\\set_pos 170.0 0.0\n"}};
    for (const auto &each : gotos) {
        // A distance of -1.0 means none is known, and with no band name no band offset is added to
        // the bearing.
        rotor.gotoBeamHeading(each.compass, false, -1.0, QString());
        EXPECT_TRUE(rotctld.waitForBytes(each.sent)) << each.sent;
    }
    rotor.immediateRotorStop();
    EXPECT_TRUE(rotctld.waitForBytes("+\\stop\n"));

    rotor.setRotorEnabled(false);
    // Switching off completes in the background, so both signs of it are awaited before the checks
    // that nothing was raised.
    ASSERT_TRUE(TestWait::until([&] { return !rotor.controllerInitialized() && !rotor.beamControlsEnabled(); }));
    EXPECT_TRUE(alerts.alerts().isEmpty()) << "switching off raises nothing";
    EXPECT_TRUE(host.notifications.isEmpty());
    EXPECT_TRUE(rotor.rotctlRotorName().isEmpty());
}

TEST_F(RotctldRotor, ReplyShapesAndFailures)
{
    {
        FakeRotctld rotctld(QStringLiteral("split"), pty.dir());
        MyRotorController &rotor = start(local(rotctld.port()));
        EXPECT_TRUE(TestWait::until([&] { return rotor.rotorReadbackAzimuth() == 123.0; }))
            << "a block cut inside a line still arrives";
        // Ends the controller while its server is still there. The fake is destroyed at the
        // closing brace, and a controller still connected would take that for a lost server.
        controller.reset();
    }
    {
        FakeRotctld rotctld(QStringLiteral("fail"), pty.dir());
        MyRotorController &rotor = start(local(rotctld.port()));
        // The count goes on at every poll: the panel may already show a later one.
        EXPECT_TRUE(TestWait::until([&] {
            return rotor.readBackErrors() >= 1 && rotor.actualBearingText().startsWith(QStringLiteral("Readback Error: "));
        }));
        // No poll has succeeded, so the azimuth still holds the marker for no reading.
        EXPECT_EQ(rotor.rotorReadbackAzimuth(), double(MyRotorController::noAzimuth));
        controller.reset();
    }
    {
        FakeRotctld rotctld(QStringLiteral("bad"), pty.dir());
        MyRotorController &rotor = start(local(rotctld.port()));
        // Waiting for a second failure shows that polling goes on after the first.
        EXPECT_TRUE(TestWait::until([&] { return rotor.readBackErrors() >= 2; })) << "unreadable azimuths are failures";
        EXPECT_TRUE(rotor.rotorEnabled()) << "garbage does not end the connection";
        controller.reset();
    }
    EXPECT_TRUE(alerts.alerts().isEmpty()) << alerts.alerts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RotctldRotor, LosingTheServer)
{
    {
        FakeRotctld rotctld(QStringLiteral("drop"), pty.dir());
        MyRotorController &rotor = start(local(rotctld.port()));
        // Fatal on failure, because first() below needs a list that is not empty.
        ASSERT_TRUE(TestWait::until([&] { return !host.notifications.isEmpty(); }));
        EXPECT_TRUE(host.notifications.first().startsWith(QStringLiteral("Rotor disconnected|")));
        EXPECT_TRUE(TestWait::until([&] { return !rotor.rotorEnabled() && !rotor.controllerInitialized(); }));
        // The switch-off reaches the settings too, not just the controller's own state.
        EXPECT_EQ(settings.enabledState.value(), 0);
        EXPECT_TRUE(alerts.alerts().isEmpty()) << "the peer's close is a notification, not an alert";
        controller.reset();
    }
    MyRotorController &rotor = start(local(rotorTestFreePort()));
    ASSERT_TRUE(alerts.waitFor(QStringLiteral("Rotor Failure")));
    EXPECT_TRUE(alerts.alerts().first().contains(QStringLiteral("No Rotor Server for Hamlib rotctld on port 127.0.0.1:")));
    EXPECT_TRUE(TestWait::until([&] { return !rotor.rotorEnabled(); }));

    // In turn: no port, a port above 65535, no host, a port that is not a number, and nothing at
    // all.
    for (const QString &url : {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1:70000"), QStringLiteral(":4533"),
                               QStringLiteral("localhost:port"), QString()}) {
        // Alerts pile up through the test, starting with the one for the absent server, so each
        // pass counts from its own starting point.
        const qsizetype before = alerts.alerts().size();
        settings.url.set(url);
        // The same controller is used again: it takes up the new address when switched on, which
        // works because the failure before left the rotor off.
        rotor.setRotorEnabled(true);
        ASSERT_TRUE(TestWait::until([&] { return alerts.alerts().size() == before + 1; })) << url.toStdString();
        EXPECT_TRUE(alerts.alerts().last().startsWith(QStringLiteral("Open TCP/IP socket error|"))) << url.toStdString();
        EXPECT_FALSE(rotor.rotorEnabled());
    }
}

TEST_F(RotctldRotor, RealRotctldDummyRotator)
{
    RealRotctld rotctld;
    if (!rotctld.installed())
        GTEST_SKIP() << "rotctld is not installed (Debian package libhamlib-utils)";
    ASSERT_TRUE(rotctld.isReady());
    MyRotorController &rotor = start(local(rotctld.port()));
    ASSERT_TRUE(TestWait::until([&] { return rotor.rotctlRotorName() == QStringLiteral("Dummy rotator"); }));
    // The Dummy rotator rests at its azimuth 0, which is south on the compass.
    ASSERT_TRUE(TestWait::until([&] { return rotor.rotorReadbackAzimuth() == 180.0; }));
    rotor.gotoBeamHeading(90.0, false, -1.0, QString());
    // The turn runs from 180 down to 90, so a reading under 175 proves the direction without
    // waiting for the rotator to arrive.
    EXPECT_TRUE(TestWait::until([&] { return rotor.rotorReadbackAzimuth() < 175.0; })) << "it turns toward east";
    rotor.setRotorEnabled(false);
    EXPECT_TRUE(TestWait::until([&] { return !rotor.controllerInitialized(); }));
    EXPECT_TRUE(alerts.alerts().isEmpty());
}
