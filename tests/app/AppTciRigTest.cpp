// The program's rig with a TCI radio: the port pop-up lists the servers of
// "tci_ports.dat", the rig button connects to the python TCI server, the
// rig follows it and a tune request reaches it; the spot feed sends through
// the same client.

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/ControllerSet.h"
#include "platform/DispatchQueue.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "sdr/radio/SdrSpotFeedPeers.h"
#include "tests/rig/tci/FakeTciServer.h"
#include "tests/support/AppTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// As the operator does: the list file names the server, the rig page's port
// type is TCI, the server is chosen and rig control switched on.
void connectToTheListedServer(AppController &app, MyRadioController &rig, const FakeTciServer &server)
{
    // The log folder the program's start sets, which holds the list file.
    app.setFolderPaths();
    ASSERT_FALSE(app.paths().logPath.isEmpty());
    ASSERT_TRUE(QDir().mkpath(app.paths().logPath));
    {
        QFile list(QDir(app.paths().logPath).filePath(QStringLiteral("tci_ports.dat")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(server.url().toUtf8() + "\n");
    }
    // As the program's start does: the rig button is enabled once the
    // controller has started.
    rig.startRadioController();
    rig.selectRadioDriver(QStringLiteral("SunSDR2 PRO"));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->selectPortType(RigPreferences::TciServer);
    rig.loadControlsForRadioPortType();
    // The pop-up offers the list file's server; the operator chooses it.
    const int listed = panel->radioPortNamePopUp()->findText(server.url());
    ASSERT_GE(listed, 0);
    panel->radioPortNamePopUp()->setCurrentIndex(listed);
    ASSERT_EQ(panel->portNameText(), server.url());
    panel->rigControlCheckBox()->click();
}

} // namespace

TEST(AppTciRig, ThePortTypeConnectsToTheServersOfTheListFile)
{
    FakeTciServer server({"protocol:fake,1.7;", "trx_count:2;", "vfo:0,0,14074000;", "modulation:0,cw;"});
    ASSERT_GT(server.port(), 0) << "the python websockets module is missing";
    // A rig left on by the preferences would open at the start.
    clearPreferenceStore();
    AppController app;
    AppRig *appRig = app.appRig();
    ASSERT_NE(appRig, nullptr);
    MyRadioController &rig = appRig->controller();
    connectToTheListedServer(app, rig, server);
    RigSettingsPanel *panel = rig.window()->settingsPanel();

    // Frequency and mode come in frames of their own: wait for both.
    EXPECT_TRUE(TestWait::until([&rig] {
        return rig.getRxFrequency() == 14.074 && rig.currentRadioMode() == QLatin1String("CW");
    })) << rig.getRxFrequency() << " " << rig.currentRadioMode().toStdString();
    EXPECT_TRUE(TestWait::until([&rig] { return rig.window()->vfoPopUp()->count() == 2; }));
    rig.queueFrequencyAndModeString(7.074, QStringLiteral("LSB"));
    EXPECT_TRUE(server.waitForFrame("vfo:0,0,7074000;"));
    EXPECT_TRUE(server.waitForFrame("modulation:0,lsb;"));

    TciSpotLink *spots = appRig->tciSpotLink();
    ASSERT_NE(spots, nullptr);
    EXPECT_TRUE(spots->webSocketConnected());
    EXPECT_TRUE(spots->sunCanClear());
    spots->sendWebSocketMessage(QStringLiteral("spot_clear"), {});
    EXPECT_TRUE(server.waitForFrame("spot_clear;"));

    panel->rigControlCheckBox()->click();
    EXPECT_TRUE(server.waitForLine("disconnected"));
}

// The spot feed is sent again a few seconds after the server connects; a
// program that has ended by then is left alone.
TEST(AppTciRig, TheSpotResendOfAConnectionOutlivesNoProgram)
{
    FakeTciServer server({"protocol:fake,1.7;", "trx_count:1;", "vfo:0,0,14074000;", "modulation:0,cw;"});
    ASSERT_GT(server.port(), 0) << "the python websockets module is missing";
    clearPreferenceStore();
    {
        AppController app;
        ASSERT_NE(app.appRig(), nullptr);
        MyRadioController &rig = app.appRig()->controller();
        connectToTheListedServer(app, rig, server);
        ASSERT_TRUE(TestWait::until([&rig] { return rig.getRxFrequency() == 14.074; }));
    }
    // Queued after the resend, on the same clock, so it runs once the resend has.
    bool resendTimePassed = false;
    DispatchQueue::main()->after(std::chrono::milliseconds(5500), [&resendTimePassed] { resendTimePassed = true; });
    EXPECT_TRUE(TestWait::until([&resendTimePassed] { return resendTimePassed; }, std::chrono::seconds(30)));
    clearPreferenceStore();
}
