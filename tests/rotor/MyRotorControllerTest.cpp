/*
 * Runs a MyRotorController against a fake rotator, over a pseudo-terminal pair or TCP, and checks
 * the bytes sent, the host's records and the panel state. A test starts the rotator, fills in
 * settings and ports, then calls make() or startSerial(), which builds the controller on the
 * fixture's own members. Connecting and reading back finish later than the calls that start them,
 * so results are mostly awaited with TestWait::until. Each test begins and ends with reset
 * settings.
 */
#include "rotor/MyRotorController.h"

#include "rotor/RotorSettings.h"
#include "tests/rotor/RotorTestPeers.h"

#include <gtest/gtest.h>

namespace {

// The doubled backslash leaves a backslash and the letter r in the string, not a carriage return;
// the fake rotator is given it in that form.
const QString kGs232Reply = QStringLiteral("AZ=123 EL=000\\r");

// A controller on its own settings, with the fixed waits shrunk a
// hundredfold and reads bounded, against a rotator the test starts.
class RotorController : public ::testing::Test
{
protected:
    void SetUp() override { resetRotorSettings(settings); }
    void TearDown() override
    {
        // The controller has to go first: it holds a pointer to the settings reset on the next
        // line, and its panelChanged handler writes to bearingTexts, which is declared after it
        // and would otherwise be destroyed before it.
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
        // The list is read at each call, so a test can change ports after the controller exists
        // and have a scan see the new list.
        services.findPorts = [this] { return ports; };
        controller = std::make_unique<MyRotorController>(std::move(services));
        // A read of a serial rotor ends at once when the fake has read every
        // byte sent and the drivers every byte it sent: a silence then costs
        // nothing, and the reply bound only stops a broken fake.
        timing.setQuiet([link = &controller->link(), log = pty.dir() + QStringLiteral("/rotator.log")] {
            const auto [received, sent] = peerTraffic(log);
            return received == link->serialBytesWritten() && sent == link->serialBytesTaken();
        });
        // Keeps the history of bearing texts without empty ones and without repeats in a row.
        // Neighbouring entries therefore always differ, and a test can look at what came just
        // before or after a given text.
        QObject::connect(controller.get(), &MyRotorController::panelChanged, [this] {
            const QString text = controller->actualBearingText();
            if (!text.isEmpty() && (bearingTexts.isEmpty() || bearingTexts.last() != text))
                bearingTexts.append(text);
        });
        return *controller;
    }
    // Driver and port chosen and the rotor switched on, as a restart finds it.
    MyRotorController &startSerial(const QString &driver)
    {
        ports = {pty.near(), pty.dir() + QStringLiteral("/other")};
        settings.driverName.set(driver);
        settings.portName.set(pty.near());
        // The stored state has to be 1 before startRotorController() runs: it is what makes the
        // start open the rotor, with no call to setRotorEnabled().
        settings.enabledState.set(1);
        MyRotorController &rotor = make();
        rotor.startRotorController();
        return rotor;
    }
    bool waitInitialized(bool on)
    {
        // Both flags must agree, since a rotor can be switched on while its connection is not yet
        // initialized.
        return TestWait::until([&] { return controller->controllerInitialized() == on && controller->rotorEnabled() == on; });
    }

    RotorSettings settings;
    RecordingRotorHost host;
    FastTiming timing{0.2};
    AlertRecorder alerts;
    QStringList ports;
    PtyPair pty;
    std::unique_ptr<MyRotorController> controller;
    QStringList bearingTexts;
};

} // namespace

TEST_F(RotorController, EmptyPreferencesAndBandOffsets)
{
    EXPECT_EQ(settings.portType.value(), 0);
    EXPECT_FALSE(settings.autoRotate.value());
    EXPECT_TRUE(settings.autoRotateShortPath.value());
    // Bands 0 to 2 start with auto-rotate off, the higher ones with it on.
    for (int band = 0; band < RotorSettings::bandCount; ++band)
        EXPECT_EQ(settings.autoRotateBand(band).value(), band > 2) << RotorSettings::bandNames()[std::size_t(band)];
    EXPECT_EQ(settings.debugState.value(), 0);
    EXPECT_EQ(settings.commandDelayMilliseconds(), 0.0);
    EXPECT_EQ(settings.enabledState.value(), 0);

    settings.bandOffset(3).set(QStringLiteral("-5"));
    settings.bandOffset(4).set(QStringLiteral("10"));
    settings.commandDelay.set(QStringLiteral("fast"));
    // A second settings object must see the values as well, so they cannot live only in the object
    // that set them.
    RotorSettings again;
    EXPECT_EQ(again.bandOffsetDegrees(3), -5.0);
    EXPECT_EQ(again.bandOffsetDegrees(4), 10.0);
    EXPECT_EQ(again.commandDelayMilliseconds(), 0.0) << "a delay that is not a number is no delay";

    MyRotorController &rotor = make();
    EXPECT_FALSE(rotor.rotorEnabled());
    EXPECT_EQ(rotor.rotorReadbackAzimuth(), double(MyRotorController::noAzimuth));
}

TEST_F(RotorController, RefusesToOpenWithoutDriverOrPort)
{
    MyRotorController &rotor = make();
    // The enabled state is still 0 here, so this start opens nothing and the first alert comes
    // from the explicit switch-on below.
    rotor.startRotorController();
    rotor.setRotorEnabled(true);
    EXPECT_TRUE(alerts.waitFor(QStringLiteral("No Rotor Driver Selected.")));
    EXPECT_FALSE(rotor.rotorEnabled());

    // Each step removes one obstacle, which shows the order of the checks: driver first, then port
    // name, then the open itself.
    settings.driverName.set(QStringLiteral("Yaesu GS-232"));
    rotor.setRotorEnabled(true);
    EXPECT_TRUE(alerts.waitFor(QStringLiteral("Invalid Rotor Port Name Selected.")));
    EXPECT_FALSE(rotor.rotorEnabled());

    // The test never sets a port name; scanning a list with this single entry is enough to get
    // past the port name check and on to the failing open.
    ports = {pty.dir() + QStringLiteral("/missing")};
    rotor.scanRotorPorts();
    rotor.setRotorEnabled(true);
    ASSERT_TRUE(alerts.waitFor(QStringLiteral("Unable to Open Rotor Port.")));
    // 2 is the system's error number for a file that does not exist, which fits the missing path.
    EXPECT_TRUE(alerts.alerts().last().contains(QStringLiteral("\n2 - "))) << alerts.alerts().last().toStdString();
    // The alert may be seen before the rotor has been switched off again, so the state is awaited.
    EXPECT_TRUE(TestWait::until([&] { return !rotor.rotorEnabled(); }));
    EXPECT_EQ(settings.enabledState.value(), 0);
}

TEST_F(RotorController, Gs232ReadsBackTurnsAndStops)
{
    // The rotator must be listening on the far end before the controller opens the near end, or
    // the first prompts could go unanswered.
    FakeRotator rotator(QStringLiteral("serial"), pty.far(), pty.dir(), kGs232Reply);
    ASSERT_TRUE(rotator.isReady());
    MyRotorController &rotor = startSerial(QStringLiteral("Yaesu GS-232"));
    ASSERT_TRUE(TestWait::until([&] { return rotor.rotorReadbackAzimuth() == 123.0 && !host.displayed.empty(); }));
    EXPECT_TRUE(rotator.received().startsWith("\r\r\r")) << "the start-up prompts come first";
    ASSERT_TRUE(TestWait::until([&] { return rotor.actualBearingText() == QStringLiteral("Bearing: 123.0˚"); }));
    EXPECT_EQ(host.displayed.back(), 123.0);
    EXPECT_EQ(rotor.sliderBearing(), 123);
    EXPECT_TRUE(rotor.beamControlsEnabled());
    EXPECT_EQ(rotor.connectedText(), QStringLiteral("YES"));

    // The band's offset is added to what the rotator is sent but not to what the host is told: 5.4
    // + 2 = 7.4 goes out as M007, while the report stays at 5.4.
    settings.bandOffset(5).set(QStringLiteral("2"));
    rotor.gotoBeamHeading(5.4, false, 1000.0, QStringLiteral("20M"));
    EXPECT_TRUE(rotator.waitForBytes("M007\r")) << rotator.received().toPercentEncoding().constData();
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports.back().first, 5.4);

    rotor.immediateRotorStop();
    EXPECT_TRUE(rotator.waitForBytes("S\r"));
    EXPECT_EQ(host.statuses, QStringList{QStringLiteral("Immediate Stop")});

    rotor.setRotorEnabled(false);
    ASSERT_TRUE(waitInitialized(false));
    // Switching off has to clear the old bearing everywhere: the panel text goes empty, and both
    // the read-back value and the host's display return to noAzimuth.
    ASSERT_TRUE(TestWait::until([&] { return !rotor.beamControlsEnabled() && rotor.actualBearingText().isEmpty(); }));
    EXPECT_EQ(rotor.rotorReadbackAzimuth(), double(MyRotorController::noAzimuth));
    EXPECT_EQ(host.displayed.back(), double(MyRotorController::noAzimuth));
    EXPECT_EQ(rotor.connectedText(), QStringLiteral("NO"));
}

TEST_F(RotorController, SixteenFailuresInARowStopTheReadBack)
{
    // Three silences, one answer, then silence for good.
    FakeRotator rotator(QStringLiteral("serial"), pty.far(), pty.dir(), kGs232Reply, QStringLiteral("sssas"));
    ASSERT_TRUE(rotator.isReady());
    // The silences end as soon as the fake has read the request (the quiet
    // check), so the bound only stops a broken fake: a shorter one would turn
    // the one answer, late on a busy machine, into a silence, and the answer
    // would be thrown away before the next request.
    timing.setReplyBound(double(TestWait::limitMs) / 1000.0);
    MyRotorController &rotor = startSerial(QStringLiteral("Yaesu GS-232"));
    ASSERT_TRUE(TestWait::until([&] { return !host.notifications.isEmpty(); }));
    EXPECT_EQ(host.notifications,
              QStringList{QStringLiteral("Readback failed|Stopping Readback after 16 read back errors")});
    EXPECT_FALSE(rotor.readBackRunning());
    EXPECT_EQ(rotor.rotorReadbackAzimuth(), double(MyRotorController::noAzimuth));
    // The history around the good answer shows the count at work: an error text of 03 or more,
    // then the bearing, then 01 again, and so on up to 16. An index of at least 1 is needed for
    // the entry before it to exist.
    const qsizetype good = bearingTexts.indexOf(QStringLiteral("Bearing: 123.0˚"));
    ASSERT_GE(good, 1) << bearingTexts.join(QLatin1Char(',')).toStdString();
    // Three silences at least: on a busy machine a late answer counts as one more.
    EXPECT_GE(bearingTexts.at(good - 1).mid(QStringLiteral("Readback Error: ").size()).toInt(), 3)
        << bearingTexts.at(good - 1).toStdString();
    EXPECT_EQ(bearingTexts.value(good + 1), QStringLiteral("Readback Error: 01")) << "a good answer resets the count";
    EXPECT_EQ(bearingTexts.last(), QStringLiteral("Readback Error: 16"));
}

TEST_F(RotorController, DriversWithoutReadBackStayUsable)
{
    FakeRotator rotator(QStringLiteral("serial"), pty.far(), pty.dir(), QString());
    ASSERT_TRUE(rotator.isReady());
    // This driver gets no read-back, yet it must stay initialized and accept headings. The
    // read-back stops by itself and the azimuth remains noAzimuth.
    MyRotorController &rotor = startSerial(QStringLiteral("DCU-1"));
    ASSERT_TRUE(waitInitialized(true));
    rotor.gotoBeamHeading(4.5, false, -1.0, QStringLiteral("20M"));
    // 4.5 is rounded up and padded to three digits, giving 005 after AP1. Compare M007 for 7.4
    // with the other driver.
    EXPECT_TRUE(rotator.waitForBytes("AP1005;AM1;"));
    // Taken once into a local vector, so that begin() and end() below belong to the same
    // container.
    const std::vector<double> pauses = timing.pauses();
    EXPECT_NE(std::find(pauses.begin(), pauses.end(), 0.05), pauses.end());
    EXPECT_TRUE(TestWait::until([&] { return !rotor.readBackRunning(); }));
    EXPECT_EQ(rotor.rotorReadbackAzimuth(), double(MyRotorController::noAzimuth));
}

TEST_F(RotorController, FollowsItsPortOutAndBackIn)
{
    FakeRotator rotator(QStringLiteral("serial"), pty.far(), pty.dir(), kGs232Reply);
    ASSERT_TRUE(rotator.isReady());
    MyRotorController &rotor = startSerial(QStringLiteral("Yaesu GS-232"));
    ASSERT_TRUE(waitInitialized(true));

    // The first argument tells whether the listed ports came or went. Losing the port closes the
    // rotor but leaves the wish to have it on, so the return of that same port opens it again.
    rotor.portsChanged(false, {pty.near()});
    ASSERT_TRUE(waitInitialized(false));
    rotor.portsChanged(true, {pty.dir() + QStringLiteral("/other")});
    EXPECT_FALSE(rotor.rotorEnabled()) << "another adapter does not reopen the rotor";
    rotor.portsChanged(true, {pty.near()});
    ASSERT_TRUE(waitInitialized(true));
    EXPECT_EQ(settings.enabledState.value(), 1);

    // Only the setting changes here; the serial connection stays open. The same removal that
    // closed the rotor above must now leave it alone.
    settings.portType.set(RotorLink::tcpPort);
    rotor.portsChanged(false, {pty.near()});
    EXPECT_TRUE(rotor.rotorEnabled()) << "the TCP port types ignore hot-plug";
    // Put back before the sleep and wake steps, because waking opens the rotor anew and should
    // find the serial type.
    settings.portType.set(RotorLink::serialPort);

    rotor.receiveSleepNote(QStringLiteral("PrepareForSleep(true)"));
    ASSERT_TRUE(waitInitialized(false));
    rotor.receiveWakeNote(QStringLiteral("PrepareForSleep(false)"));
    ASSERT_TRUE(waitInitialized(true));

    rotor.setRotorEnabled(false);
    ASSERT_TRUE(waitInitialized(false));
    // Waking restores the state from before the sleep rather than always switching on.
    rotor.receiveSleepNote(QStringLiteral("PrepareForSleep(true)"));
    rotor.receiveWakeNote(QStringLiteral("PrepareForSleep(false)"));
    EXPECT_FALSE(rotor.rotorEnabled()) << "off before sleep stays off";
}

TEST_F(RotorController, RawTcpRotorReadsBack)
{
    FakeRotator rotator(QStringLiteral("tcp"), QString(), pty.dir(), kGs232Reply);
    ASSERT_TRUE(rotator.isReady());
    settings.portType.set(RotorLink::tcpPort);
    settings.driverName.set(QStringLiteral("Yaesu GS-232"));
    // An address without a port number makes the first open fail with an alert and leaves the
    // rotor off; the retry below adds the rotator's port.
    settings.url.set(QStringLiteral("127.0.0.1"));
    MyRotorController &rotor = make();
    rotor.startRotorController();
    rotor.setRotorEnabled(true);
    EXPECT_TRUE(alerts.waitFor(QStringLiteral("Open TCP/IP socket error")));
    EXPECT_FALSE(rotor.rotorEnabled());

    settings.url.set(QStringLiteral("127.0.0.1:%1").arg(rotator.port()));
    rotor.setRotorEnabled(true);
    ASSERT_TRUE(TestWait::until([&] { return rotor.rotorReadbackAzimuth() == 123.0; }));
    EXPECT_TRUE(rotator.received().startsWith("C2\r")) << "no serial start-up prompts over TCP";
    // No band offset is set in this test, so 7.4 itself gives the M007 that 5.4 gave with an
    // offset of 2.
    rotor.gotoBeamHeading(7.4, false, -1.0, QStringLiteral("20M"));
    EXPECT_TRUE(rotator.waitForBytes("M007\r"));
    rotor.setRotorEnabled(false);
    ASSERT_TRUE(waitInitialized(false));
}
