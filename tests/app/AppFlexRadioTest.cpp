// The program's rig with a FlexRadio: the python fake radio announces itself
// to the program's own discovery, the rig button on port type 2 connects to
// it, the start-up lines and the keep-alive reach it, and switching the rig
// off closes the connection; the SmartSDR spot feed reaches its panadapter.

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppFlexRig.h"
#include "app/ScriptingBus.h"
#include "log/entry/LookupController.h"
#include "rig/flex/FlexRadioBinding.h"
#include "app/AppRig.h"
#include "app/AppSdrDiscovery.h"
#include "app/AppSettings.h"
#include "app/AppSpotStore.h"
#include "app/PreferencesController.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "sdr/audio/Cwx.h"
#include "sdr/audio/DAXAudio.h"
#include "sdr/audio/OpusAudio.h"
#include "sdr/audio/RemoteAudio.h"
#include "sdr/display/Panafall.h"
#include "sdr/display/Waterfall.h"
#include "sdr/radio/FlexRadioConnection.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/RadioFactory.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/SdrSpotsControl.h"
#include "sdr/radio/VitaManager.h"
#include "spots/intake/SpotStore.h"
#include "tests/sdr/radio/SdrTestPorts.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusVariant>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QStringList recordedLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The command texts of the recorded "c<seq>|<text>" lines.
QStringList commandTexts(const QStringList &lines)
{
    QStringList texts;
    for (const QString &line : lines)
        texts.append(line.mid(line.indexOf(QLatin1Char('|')) + 1));
    return texts;
}

} // namespace

// Discovery on a port of its own and the stream endpoint in a free range,
// so runs side by side never meet; both back to the radio's own afterwards.
class AppFlexRadioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferenceStore();
        // The rig's debug switch: the radio logs at level 2.
        Preferences().setBool(QStringLiteral("debug_state"), true);
        RadioFactory::setDiscoveryPortForTests(0);
        firstStreamPort = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(firstStreamPort, 0);
        VitaManager::setFirstLocalPortForTests(firstStreamPort);
        record = TestEnvironment::makeTempDir(QStringLiteral("app-flex")) + QStringLiteral("/received.txt");
    }
    void TearDown() override
    {
        VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
        RadioFactory::setDiscoveryPortForTests(std::nullopt);
    }

    quint16 firstStreamPort = 0;
    QString record;
};

TEST_F(AppFlexRadioTest, TheRigButtonConnectsTheDiscoveredRadioKeepsItAliveAndClosesIt)
{
    // The keep-alive ages by the program's clock, which stands still here
    // until the test moves it.
    ManualClock clock(QDateTime::currentDateTimeUtc());
    AppController app;
    ASSERT_NE(app.appRig(), nullptr);
    MyRadioController &rig = app.appRig()->controller();
    AppSdrDiscovery &discovery = app.sdrDiscovery();
    discovery.start();
    ASSERT_NE(discovery.radioFactory(), nullptr);
    // Pings go unanswered: the radio is silent for as long as the clock says.
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--announce-port"), QString::number(discovery.radioFactory()->boundPort()),
                           QStringLiteral("--record"), record, QStringLiteral("--answer"),
                           QStringLiteral("--silent-pings")});
    ASSERT_TRUE(fake.isRunning());
    ASSERT_TRUE(TestWait::until([&] { return !discovery.radioFactory()->availableRadioInstances().isEmpty(); }));

    LogCapture log;
    // As the program's start does: the rig button is enabled once the
    // controller has started.
    rig.startRadioController();
    rig.selectRadioDriver(QStringLiteral("Flex 6600"));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->selectPortType(RigPreferences::FlexRadio);
    panel->setPortNameText(QStringLiteral("Fake"));
    panel->rigControlCheckBox()->click();

    ASSERT_TRUE(TestWait::until([&] { return rig.portIsOpen(); }));
    ASSERT_NE(discovery.flexRadio().openRadio(), nullptr);
    EXPECT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("openCloseRadio:flex radio connected")); }));
    // The start-up lines, numbered on from the first, and the rig's own
    // subscriptions once it has heard the radio connected.
    QStringList lines;
    ASSERT_TRUE(TestWait::until([&] {
        lines = recordedLines(record);
        return commandTexts(lines).contains(QStringLiteral("sub tx all"));
    }));
    const QStringList startUp{QStringLiteral("client udpport %1").arg(firstStreamPort),
                              QStringLiteral("ping"),
                              QStringLiteral("client program Vellumar"),
                              QStringLiteral("keepalive enable"),
                              QStringLiteral("sub client all"),
                              QStringLiteral("sub slice all"),
                              QStringLiteral("info"),
                              QStringLiteral("version"),
                              QStringLiteral("ant list"),
                              QStringLiteral("mic list"),
                              QStringLiteral("eq rx info"),
                              QStringLiteral("eq tx info"),
                              QStringLiteral("profile global info"),
                              QStringLiteral("profile tx info"),
                              QStringLiteral("profile mic info")};
    ASSERT_GE(lines.size(), startUp.size());
    const std::uint32_t base = lines.at(0).mid(1, lines.at(0).indexOf(QLatin1Char('|')) - 1).toUInt();
    for (int index = 0; index < startUp.size(); ++index)
        EXPECT_EQ(lines.at(index), QStringLiteral("c%1|%2").arg(base + std::uint32_t(index)).arg(startUp.at(index)));
    EXPECT_TRUE(commandTexts(lines).contains(QStringLiteral("sub meter all")));
    // The debug log at level 2 shows the start-up lines and the keep-alive's start.
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:->c%1|client program Vellumar").arg(base + 2)));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:startPingTimer")));

    // The keep-alive's own pings follow the start-up one.
    ASSERT_TRUE(TestWait::until([&] { return commandTexts(recordedLines(record)).count(QStringLiteral("ping")) >= 2; }));
    clock.advanceSeconds(6.0);
    ASSERT_TRUE(TestWait::until(
        [&] { return log.contains(QStringLiteral("Radio:pingTimerFired:Warning: Fake last seen 6.00 seconds ago")); }));
    EXPECT_TRUE(rig.portIsOpen()) << "a warning only";
    clock.advanceSeconds(25.0);
    ASSERT_TRUE(TestWait::until(
        [&] { return log.contains(QStringLiteral("radioConnectionStateChange:[Fake] state:[7 - timed out]")); }));
    EXPECT_EQ(log.count(QStringLiteral("Radio:pingTimerFired:Timeout: Fake last seen 31.00 seconds ago")), 1);

    // A timed-out radio stops the driver and closes the port by itself; the
    // rig no longer counts it open.
    ASSERT_TRUE(TestWait::until([&] { return discovery.flexRadio().openRadio() == nullptr; }));
    EXPECT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("closeFlexRadio:close selected radio")); }));
    EXPECT_TRUE(TestWait::until([&] { return rig.radioConnectionState() == 0; }));
    EXPECT_FALSE(rig.portIsOpen());
    EXPECT_FALSE(panel->isRigControlChecked());
    rig.shutDown();
    rig.queues().openCloseRadio->drain();
}

// Off and on again: the second open waits for the new connection instead of
// taking the first one's state, and the new radio gets its own start-up.
TEST_F(AppFlexRadioTest, SwitchingTheRigOnAgainWaitsForTheNewConnection)
{
    AppController app;
    MyRadioController &rig = app.appRig()->controller();
    AppSdrDiscovery &discovery = app.sdrDiscovery();
    discovery.start();
    ASSERT_NE(discovery.radioFactory(), nullptr);
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--announce-port"), QString::number(discovery.radioFactory()->boundPort()),
                           QStringLiteral("--record"), record, QStringLiteral("--answer")});
    ASSERT_TRUE(fake.isRunning());
    ASSERT_TRUE(TestWait::until([&] { return !discovery.radioFactory()->availableRadioInstances().isEmpty(); }));
    rig.startRadioController();
    rig.selectRadioDriver(QStringLiteral("Flex 6600"));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->selectPortType(RigPreferences::FlexRadio);
    panel->setPortNameText(QStringLiteral("Fake"));

    const auto subscriptions = [&] { return commandTexts(recordedLines(record)).count(QStringLiteral("sub tx all")); };
    panel->rigControlCheckBox()->click();
    ASSERT_TRUE(TestWait::until([&] { return subscriptions() == 1; }));
    panel->rigControlCheckBox()->click();
    ASSERT_TRUE(TestWait::until([&] {
        return discovery.flexRadio().openRadio() == nullptr && !rig.portIsOpen() && rig.radioConnectionState() == 0;
    }));
    // The old connection's loss is handled on the open/close queue and its
    // close ends on the main thread: both settle before the switch goes on
    // again, or on a busy machine they would close the new open.
    ASSERT_TRUE(rig.queues().openCloseRadio->drain(TestWait::limit));
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));

    LogCapture log;
    panel->rigControlCheckBox()->click();
    ASSERT_TRUE(TestWait::until([&] { return subscriptions() == 2; }));
    // The rig subscribes only after the new radio has connected and sent
    // its own start-up lines.
    const QStringList texts = commandTexts(recordedLines(record));
    const qsizetype secondStart = texts.lastIndexOf(QStringLiteral("client program Vellumar"));
    const qsizetype secondSubscription = texts.lastIndexOf(QStringLiteral("sub meter all"));
    EXPECT_GT(secondStart, texts.indexOf(QStringLiteral("sub tx all")));
    EXPECT_GT(secondSubscription, secondStart);
    EXPECT_TRUE(rig.portIsOpen());
    rig.shutDown();
    rig.queues().openCloseRadio->drain();
}

// The program's radio makes real panadapters and waterfalls for the ones it
// is told of, not the plain stand-ins.
TEST_F(AppFlexRadioTest, TheRadioMakesDisplayPanadaptersAndWaterfalls)
{
    AppController app;
    const RadioStreamFactories makers = RadioStreamFactories::current();
    EXPECT_TRUE(std::dynamic_pointer_cast<Panafall>(makers.makePanafall()));
    EXPECT_TRUE(std::dynamic_pointer_cast<Waterfall>(makers.makeWaterfall()));
}

// The program makes the radio's audio streams with sdr/audio's classes, and
// the connected radio's "cwx" status updates the keyer the radio made.
TEST_F(AppFlexRadioTest, TheConnectedRadiosKeyerFollowsItsStatusAndTheAudioMakersAreInstalled)
{
    AppController app;
    const RadioStreamFactories makers = RadioStreamFactories::current();
    EXPECT_TRUE(std::dynamic_pointer_cast<DAXAudio>(makers.makeDaxAudio()));
    EXPECT_TRUE(std::dynamic_pointer_cast<OpusAudio>(makers.makeOpusAudio()));
    EXPECT_TRUE(std::dynamic_pointer_cast<RemoteAudio>(
        makers.makeRemoteAudio(RemoteAudio::receiveType, QStringLiteral("10.0.0.2"), QStringLiteral("opus"))));

    MyRadioController &rig = app.appRig()->controller();
    AppSdrDiscovery &discovery = app.sdrDiscovery();
    discovery.start();
    ASSERT_NE(discovery.radioFactory(), nullptr);
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--announce-port"), QString::number(discovery.radioFactory()->boundPort()),
                           QStringLiteral("--answer"), QStringLiteral("--line"),
                           QStringLiteral("S0|cwx wpm=27 break_in_delay=15 macro3=\"CQ DE TEST\"\\n")});
    ASSERT_TRUE(fake.isRunning());
    ASSERT_TRUE(TestWait::until([&] { return !discovery.radioFactory()->availableRadioInstances().isEmpty(); }));
    rig.startRadioController();
    rig.selectRadioDriver(QStringLiteral("Flex 6600"));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->selectPortType(RigPreferences::FlexRadio);
    panel->setPortNameText(QStringLiteral("Fake"));
    panel->rigControlCheckBox()->click();
    ASSERT_TRUE(TestWait::until([&] { return discovery.flexRadio().openRadio() != nullptr; }));
    const std::shared_ptr<Cwx> cwx = discovery.flexRadio().openRadio()->cwx();
    ASSERT_TRUE(cwx);
    // The status line's words are applied one by one on the radio's thread.
    EXPECT_TRUE(TestWait::until([&] { return cwx->speed() == 27 && cwx->delay() == 15; }));
    EXPECT_TRUE(TestWait::until([&] { return cwx->macros().value(2) == QStringLiteral("CQ DE TEST"); }));
    rig.shutDown();
    rig.queues().openCloseRadio->drain();
}

// The rig follows the bound GUI client's slices: the port pop-up lists the
// fake radio, the rig button connects and binds, the rig window and the
// entry panel show the active slice, and the scripting commands reach the
// radio as slice commands.
TEST_F(AppFlexRadioTest, TheBoundClientsSlicesAreTheRigsVfos)
{
    AppController app;
    MyRadioController &rig = app.appRig()->controller();
    AppSdrDiscovery &discovery = app.sdrDiscovery();
    discovery.start();
    ASSERT_NE(discovery.radioFactory(), nullptr);
    const QStringList status{
        QStringLiteral("S0|client 0x22 connected client_id=OTHER-2 program=SmartSDR-Mac station=Shack\\n"),
        QStringLiteral("S0|client 0x11 connected client_id=DESK-1 program=SmartSDR-Win station=Desk\\n"),
        QStringLiteral("S0|interlock state=RECEIVE\\n"),
        QStringLiteral("S0|slice 0 in_use=1 RF_frequency=14.074000 mode=USB active=1 tx=1 rxant=ANT1 "
                       "filter_lo=100 filter_hi=2900 client_handle=0x11 index_letter=A\\n"),
        QStringLiteral("S0|slice 1 in_use=1 RF_frequency=14.080000 mode=USB active=0 tx=0 rxant=ANT1 "
                       "client_handle=0x11 index_letter=B\\n"),
        QStringLiteral("S0|slice 2 in_use=1 RF_frequency=14.075000 mode=CW active=1 tx=1 rxant=ANT1 "
                       "client_handle=0x22 index_letter=A\\n"),
    };
    QStringList arguments{QStringLiteral("--announce-port"), QString::number(discovery.radioFactory()->boundPort()),
                          QStringLiteral("--record"), record, QStringLiteral("--answer")};
    for (const QString &line : status)
        arguments << QStringLiteral("--line") << line;
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"), arguments);
    ASSERT_TRUE(fake.isRunning());
    ASSERT_TRUE(TestWait::until([&] { return !discovery.radioFactory()->availableRadioInstances().isEmpty(); }));

    Preferences().setString(QStringLiteral("flexradio_port_name"), QStringLiteral("FAKE"));
    Preferences().setString(QString::fromLatin1(FlexRadioBinding::selectedGuiClientKey), QStringLiteral("Desk"));
    rig.startRadioController();
    rig.selectRadioDriver(QStringLiteral("Flex 6600"));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->selectPortType(RigPreferences::FlexRadio);
    rig.loadControlsForRadioPortType();
    // Listed by discovery, the saved name found whatever its case.
    ASSERT_EQ(panel->radioPortNamePopUp()->count(), 1);
    EXPECT_EQ(panel->portNameText(), QStringLiteral("Fake"));
    panel->rigControlCheckBox()->click();

    ASSERT_TRUE(TestWait::until(
        [&] { return commandTexts(recordedLines(record)).contains(QStringLiteral("client bind client_id=DESK-1")); }));
    RigWindow *window = rig.window();
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.074")); }));
    // The slices are made one status line at a time: the display can show
    // the first before the last is made.
    EXPECT_TRUE(TestWait::until([&] {
        return window->vfoPopUp()->count() == 3 && app.appRig()->flexRig().binding().flexSlices().size() == 3;
    })) << window->vfoPopUp()->count();
    EXPECT_EQ(window->vfoPopUp()->itemText(1), QStringLiteral("VFO B"));
    const auto entryMegahertz = [&app] {
        AppEntryPanel *entry = app.entryPanel();
        return entry && entry->lookupController() ? entry->lookupController()->text(EntryField::megahertzTextField)
                                                  : QString();
    };
    EXPECT_TRUE(TestWait::until([&] { return entryMegahertz().startsWith(QStringLiteral("14.074")); }));
    EXPECT_EQ(rig.getRxFrequency(), 14.074);
    EXPECT_EQ(app.appRig()->flexRig().binding().flexSlices().size(), 3);

    // The bus object the program's start registers, here unregistered: the
    // commands are the calls a D-Bus client's reach.
    ScriptingBus bus(app);
    bus.SetVFOandModeCommand(QDBusVariant(QStringLiteral("7.074 LSB")));
    ASSERT_TRUE(TestWait::until([&] {
        const QStringList texts = commandTexts(recordedLines(record));
        return texts.contains(QStringLiteral("slice tune 0 7.074000 autopan=1"))
            && texts.contains(QStringLiteral("slice set 0 mode=LSB"));
    }));
    bus.SetSplitKhzCommand(QDBusVariant(QStringLiteral("5")));
    // The alternate slice is the bound client's other one, not the other client's.
    ASSERT_TRUE(TestWait::until(
        [&] { return commandTexts(recordedLines(record)).contains(QStringLiteral("slice set 1 tx=1")); }));
    const QStringList texts = commandTexts(recordedLines(record));
    EXPECT_TRUE(texts.contains(QStringLiteral("slice tune 1 7.079000"))) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("slice set 1 mode=LSB")));
    EXPECT_TRUE(texts.filter(QStringLiteral("slice tune 2")).isEmpty());
    // The volume goes to the active slice's audio level.
    bus.SetRadioVolumeCommand(QDBusVariant(QStringLiteral("0.5")));
    EXPECT_TRUE(TestWait::until([&] {
        const QRegularExpression volume(QStringLiteral("^slice set 0 audio_level="));
        return !commandTexts(recordedLines(record)).filter(volume).isEmpty();
    }));

    // Choosing the other GUI client in the rig window binds to it; the debug
    // switch sets the open radio's log level.
    QComboBox *clients = panel->popup(QString::fromLatin1(FlexRadioBinding::selectedGuiClientKey));
    const int shack = clients->findText(QStringLiteral("Shack"));
    ASSERT_GE(shack, 0);
    clients->setCurrentIndex(shack);
    emit clients->activated(shack);
    EXPECT_TRUE(TestWait::until(
        [&] { return commandTexts(recordedLines(record)).contains(QStringLiteral("client bind client_id=OTHER-2")); }));
    rig.setDebugState(false);
    EXPECT_EQ(discovery.flexRadio().openRadio()->debugLogLevel(), 1);
    rig.setDebugState(true);
    EXPECT_EQ(discovery.flexRadio().openRadio()->debugLogLevel(), 2);
    rig.shutDown();
    rig.queues().openCloseRadio->drain();
}

// The "SmartSDR spots" feed to the connected radio's panadapter: the open
// clears what an earlier session left there, a stored cluster spot goes out
// as one "spot add" command on the command channel and clearing every spot
// clears the radio's list. A radio older than firmware 2.3 gets no spots.
TEST_F(AppFlexRadioTest, SpotsReachTheConnectedRadiosPanadapter)
{
    struct Case
    {
        const char *firmware;
        bool takesSpots;
    };
    for (const Case &c : {Case{"2.2.8.0", false}, Case{"3.3.28.0", true}}) {
        SCOPED_TRACE(c.firmware);
        // The last case's rig switch would open the radio at the start.
        clearPreferenceStore();
        Preferences().setBool(QStringLiteral("debug_state"), true);
        QFile::remove(record);
        AppController app;
        app.initVarsAndContainers();
        ASSERT_NE(app.spotStore(), nullptr);
        app.settings().spots.smartSdrSpots.set(true);
        MyRadioController &rig = app.appRig()->controller();
        AppSdrDiscovery &discovery = app.sdrDiscovery();
        discovery.start();
        ASSERT_NE(discovery.radioFactory(), nullptr);
        PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                              {QStringLiteral("--announce-port"), QString::number(discovery.radioFactory()->boundPort()),
                               QStringLiteral("--record"), record, QStringLiteral("--answer"),
                               QStringLiteral("--version"), QString::fromLatin1(c.firmware), QStringLiteral("--line"),
                               // A GUI client to bind to spares the open its wait for one.
                               QStringLiteral("S0|client 0x11 connected client_id=DESK-1 program=SmartSDR-Win "
                                              "station=Desk\\n")});
        ASSERT_TRUE(fake.isRunning());
        ASSERT_TRUE(TestWait::until([&] { return !discovery.radioFactory()->availableRadioInstances().isEmpty(); }));
        rig.startRadioController();
        rig.selectRadioDriver(QStringLiteral("Flex 6600"));
        RigSettingsPanel *panel = rig.window()->settingsPanel();
        panel->selectPortType(RigPreferences::FlexRadio);
        panel->setPortNameText(QStringLiteral("Fake"));
        panel->rigControlCheckBox()->click();
        const auto spotCommands = [&] {
            return commandTexts(recordedLines(record)).filter(QRegularExpression(QStringLiteral("^spot ")));
        };
        // The open ends with the reset of the feed, which a multiFLEX radio
        // gets once it has bound to a GUI client; the older radio, which
        // takes no spots, ends its open in the step that subscribes.
        if (c.takesSpots)
            ASSERT_TRUE(TestWait::until([&] { return spotCommands() == QStringList{QStringLiteral("spot clear")}; }));
        else
            ASSERT_TRUE(TestWait::until(
                [&] { return commandTexts(recordedLines(record)).contains(QStringLiteral("sub tx all")); }));
        ASSERT_TRUE(rig.portIsOpen());
        EXPECT_EQ(app.controllers().sdrSpots->flexOpenForSpots(), c.takesSpots);

        auto spot = std::make_shared<DXSpotObject>();
        spot->loadSpotWithCall(QStringLiteral("K1ABC"));
        spot->origin = DXSpotObject::OriginTelnet;
        spot->megahertz = 14.025;
        spot->mode = QStringLiteral("CW");
        spot->dxde = QStringLiteral("W1AW");
        spot->comments = QStringLiteral("up 2");
        spot->timestamp = QDateTime::currentDateTimeUtc();
        app.addSpotToList(spot, false);
        ASSERT_TRUE(app.queues().spotStore->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        app.spotStore()->store().clearAllSpots();
        ASSERT_TRUE(app.queues().spotStore->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));

        if (!c.takesSpots) {
            // The commands written so far have all reached the fake: the
            // keep-alive's pings after them are recorded.
            const auto pings = [&] { return commandTexts(recordedLines(record)).count(QStringLiteral("ping")); };
            const qsizetype before = pings();
            ASSERT_TRUE(TestWait::until([&] { return pings() > before; }));
            EXPECT_EQ(spotCommands(), QStringList());
        } else {
            const QString add =
                QStringLiteral("spot add callsign=K1ABC rx_freq=14.025000 tx_freq=14.025000 mode=CW color=magenta "
                               "source=vlmr spotter_callsign=W1AW timestamp=%1 lifetime_seconds=%2 priority=1 "
                               "trigger_action=tune comment=up%3")
                    .arg(spot->timestamp.toSecsSinceEpoch())
                    .arg(qRound64(app.preferences()->ageHours() * 3600.0))
                    .arg(QChar(0x7F) + QStringLiteral("2"));
            const QStringList expected{QStringLiteral("spot clear"), add, QStringLiteral("spot clear")};
            ASSERT_TRUE(TestWait::until([&] { return spotCommands().size() >= expected.size(); }));
            EXPECT_EQ(spotCommands(), expected);
        }
        rig.shutDown();
        rig.queues().openCloseRadio->drain();
    }
}
