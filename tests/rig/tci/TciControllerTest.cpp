// The rig controller with a TCI radio set (port type 3) against the python
// TCI server: the rig button connects, the poll follows the server, tune
// requests reach it as TCI messages, and a server that vanishes switches
// the rig off.

#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/tci/TciClient.h"
#include "rig/tci/TciCommandSet.h"
#include "rig/tci/TciRadioLink.h"
#include "tests/rig/tci/FakeTciServer.h"
#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Drives the whole controller through its settings panel. The controller holds plain pointers to
// the link and the command set, so it is declared after them and destroyed before them.
class TciRig : public ::testing::Test
{
protected:
    TciRig()
        : server({"protocol:fake,1.7;", "vfo_limits:10000,75000000;", "trx_count:2;", "vfo:0,0,14074000;",
                  "modulation:0,usb;", "tx_enable:0,true;"})
    {
    }

    void SetUp() override
    {
        ASSERT_GT(server.port(), 0) << "the python websockets module is missing";
        // Settings left by an earlier test would otherwise be read by the new controller.
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("tci-rig"));
        MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                             TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                             QStringLiteral("1.0")};
        services.devRoot = dir;
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        // The controller's pauses take no time here.
        services.pause = [](double) {};
        rig = std::make_unique<MyRadioController>(std::move(services));
        // The link is made before it is handed to the controller, so its hook captures a plain
        // pointer to report a lost connection.
        MyRadioController *controller = rig.get();
        link = std::make_unique<TciRadioLink>(serial, client, TciRadioLink::Hooks{[controller] {
                                                  controller->routerPipeBroken();
                                              }});
        commands = std::make_unique<TciCommandSet>(
            client, TciCommandSet::Hooks{[this](int n) { transceivers = n; }, {}, {}});
        // Link, openers and command set are in place before the driver is selected and the
        // controller started.
        rig->setRadioLink(link.get());
        link->fillOpeners(*rig, [] { return QStringList(); });
        rig->setRadioCommands(commands.get());
        rig->selectRadioDriver(QStringLiteral("SunSDR2 PRO"));
        rig->startRadioController();
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at the port check, before there was a controller.
        if (!rig)
            return;
        rig->shutDown();
        // Queued open and close work may still use the link and the command set, so it is drained
        // before both are detached.
        rig->queues().openCloseRadio->drain();
        rig->setRadioCommands(nullptr);
        rig->setRadioLink(nullptr);
    }

    void switchOn()
    {
        // The port type and the URL are set before the click, which switches rig control on and
        // opens the port with them.
        RigSettingsPanel *panel = rig->window()->settingsPanel();
        panel->selectPortType(RigPreferences::TciServer);
        panel->radioPortNamePopUp()->clear();
        panel->radioPortNamePopUp()->addItem(server.url());
        panel->rigControlCheckBox()->click();
    }

    FakeTciServer server;
    TciClient client;
    NullRadioLink serial;
    std::unique_ptr<TciRadioLink> link;
    std::unique_ptr<TciCommandSet> commands;
    std::unique_ptr<MyRadioController> rig;
    // Atomic so that the hook may store the count on another thread than the one the test reads it
    // from.
    std::atomic<int> transceivers{0};
    LogCapture log;
};

} // namespace

TEST_F(TciRig, TheRigButtonConnectsAndThePollFollowsTheServer)
{
    switchOn();
    ASSERT_TRUE(server.waitForFrame("trx_count;"));
    // Frequency and mode come in frames of their own: wait for both.
    EXPECT_TRUE(TestWait::until([this] {
        return rig->getRxFrequency() == 14.074 && rig->currentRadioMode() == QLatin1String("USB");
    })) << rig->getRxFrequency() << " " << rig->currentRadioMode().toStdString();
    EXPECT_TRUE(rig->portIsOpen());
    // The pushed trx_count:2 has come through the command set's hook.
    EXPECT_EQ(transceivers.load(), 2);

    ASSERT_TRUE(server.command("send vfo:0,0,7074000;"));
    ASSERT_TRUE(server.command("send modulation:0,lsb;"));
    EXPECT_TRUE(TestWait::until([this] {
        return rig->getRxFrequency() == 7.074 && rig->currentRadioMode() == QLatin1String("LSB");
    })) << rig->getRxFrequency() << " " << rig->currentRadioMode().toStdString();

    // A tune request with a mode, as the session bus's command gives it.
    rig->queueFrequencyAndModeString(21.074, QStringLiteral("USB"));
    EXPECT_TRUE(server.waitForFrame("vfo:0,0,21074000;"));
    EXPECT_TRUE(server.waitForFrame("modulation:0,usb;"));
    rig->queueSplitkHz(1.0);
    EXPECT_TRUE(server.waitForFrame("split_enable:0,true;"));
}

TEST_F(TciRig, AServerThatVanishesSwitchesTheRigOff)
{
    switchOn();
    ASSERT_TRUE(TestWait::until([this] { return rig->getRxFrequency() == 14.074; }));
    ASSERT_TRUE(server.command("drop"));
    // Both the controller's own state and the check box in the panel have to go off.
    ASSERT_TRUE(TestWait::until([this] { return !rig->rigControlEnabled() && !rig->window()->settingsPanel()->isRigControlChecked(); }));
    // The driver stops after the switch itself, so the port is checked only once the log says
    // polling has ended.
    ASSERT_TRUE(TestWait::until([this] { return log.contains("stopRadioDriver:Stopped Polling."); }));
    EXPECT_FALSE(rig->portIsOpen());
    EXPECT_TRUE(log.contains("websocketDidDisconnect:websocket is disconnected:error:"));
}
