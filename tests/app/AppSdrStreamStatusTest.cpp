// The program connected to the fake radio through the rig button: the
// radio's stream, transverter and notch filter lines make the program's own
// audio stream objects (sdr/audio) and fill the radio's lists.

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/AppSdrDiscovery.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "sdr/audio/OpusAudio.h"
#include "sdr/audio/RemoteAudio.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/radio/FlexRadioConnection.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/RadioFactory.h"
#include "sdr/radio/VitaManager.h"
#include "tests/sdr/radio/SdrTestPorts.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <gtest/gtest.h>

// Moves the discovery and stream ports away from their usual numbers for each test. Both settings
// are static and outlive the fixture, so TearDown puts them back for later tests in the same
// program.
class AppSdrStreamStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferenceStore();
        // Port 0 lets the system pick a free one; the test later asks boundPort for the number.
        RadioFactory::setDiscoveryPortForTests(0);
        // As many ports are sought as the manager makes bind attempts, so each attempt has a
        // candidate; a result of 0 fails the set-up.
        const quint16 firstStreamPort = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(firstStreamPort, 0);
        VitaManager::setFirstLocalPortForTests(firstStreamPort);
    }
    void TearDown() override
    {
        VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
        RadioFactory::setDiscoveryPortForTests(std::nullopt);
    }
};

TEST_F(AppSdrStreamStatusTest, TheConnectedRadiosStreamAndTransverterLinesReachTheProgramsObjects)
{
    AppController app;
    MyRadioController &rig = app.appRig()->controller();
    AppSdrDiscovery &discovery = app.sdrDiscovery();
    // Discovery starts before the fake, because the fake is told the bound port to announce itself
    // on.
    discovery.start();
    ASSERT_NE(discovery.radioFactory(), nullptr);
    // Each scripted line goes in as its own argument and ends in a backslash and the letter n, two
    // characters rather than a line feed.
    QStringList arguments{QStringLiteral("--announce-port"), QString::number(discovery.radioFactory()->boundPort()),
                          QStringLiteral("--answer")};
    // A GUI client is on the radio, so the open binds to it at once instead
    // of waiting out the look for one.
    for (const char *line : {"H5A5A5A5A", "S5A5A5A5A|client 0x11 connected client_id=DESK-1 program=SmartSDR-Win station=Desk",
                             "S5A5A5A5A|opus_stream 0x4B000001 rx_on=1",
                             "S5A5A5A5A|stream 0x0C000001 type=remote_audio_rx compression=opus",
                             "S5A5A5A5A|xvtr 0 name=2m rf_freq=144.0", "S5A5A5A5A|tnf 1 freq=14.1 depth=2"})
        arguments << QStringLiteral("--line") << QString::fromLatin1(line) + QStringLiteral("\\n");
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"), arguments);
    ASSERT_TRUE(fake.isRunning());
    // The radio must have been heard and listed before the rig button is pressed.
    ASSERT_TRUE(TestWait::until([&] { return !discovery.radioFactory()->availableRadioInstances().isEmpty(); }));
    rig.startRadioController();
    rig.selectRadioDriver(QStringLiteral("Flex 6600"));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->selectPortType(RigPreferences::FlexRadio);
    panel->setPortNameText(QStringLiteral("Fake"));
    panel->rigControlCheckBox()->click();
    // The click returns before the radio is open, so the test waits for the connection to hold
    // one.
    ASSERT_TRUE(TestWait::until([&] { return discovery.flexRadio().openRadio() != nullptr; }));
    const std::shared_ptr<Radio> radio = discovery.flexRadio().openRadio();
    // The notch filter line is the last in the script, so once its entry appears the stream and
    // transverter lines sent ahead of it are expected to have been handled.
    ASSERT_TRUE(TestWait::until([&] { return !radio->tnfs().isEmpty(); }));
    const RadioStreamTables &tables = *radio->streamTables();
    // The tables are keyed by the stream id as text, 0x prefix included. The cast gives null both
    // for a missing entry and for an object of another type, so one check covers the two.
    EXPECT_TRUE(std::dynamic_pointer_cast<OpusAudio>(tables.opusAudioStreamHandlers.find(QStringLiteral("0x4B000001"))));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<RemoteAudio>(tables.remoteAudioStreamHandlers.find(QStringLiteral("0x0C000001"))));
    // The size is asserted first because front on an empty list is undefined.
    ASSERT_EQ(radio->xvtrs().size(), 1);
    EXPECT_EQ(radio->xvtrs().front().name, QStringLiteral("2m"));
    rig.shutDown();
    // Waits for the queued close while the fake is still running and the controller still exists.
    rig.queues().openCloseRadio->drain();
}
