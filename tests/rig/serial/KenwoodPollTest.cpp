// The Kenwood command set: its status answer decoded on its own, then the
// whole loop against the python Kenwood fake on a pty pair: the poll timer
// fills the rig window, and a tune reaches the radio as "MD" and "FA".

#include "platform/NamedLock.h"
#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialRadioLink.h"
#include "rig/serial/SerialPort.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// 14.020 MHz on VFO A in USB, split on.
const QByteArray kenwoodPollIF = "IF00014020000     +000000000020010000;";

} // namespace

TEST(KenwoodCommandSet, TheStatusAnswerFillsTheReport)
{
    RigReport report;
    ASSERT_TRUE(KenwoodCommandSet::decodeIF(kenwoodPollIF, report));
    EXPECT_EQ(report.rxCycles, 14020000u);
    EXPECT_EQ(report.currentMode, 12u);
    EXPECT_EQ(report.splitStatus, '1');
    EXPECT_EQ(report.RXTX, '0');
    for (const QByteArray &bad : {QByteArray("IF;"), QByteArray(kenwoodPollIF).replace(5, 1, "x"),
                                  QByteArray(kenwoodPollIF).replace(0, 2, "FA")})
        EXPECT_FALSE(KenwoodCommandSet::decodeIF(bad, report)) << bad.constData();
}

TEST(KenwoodCommandSet, ThePollTimerShowsTheRadioAndATuneReachesIt)
{
    // The echo port is a second pair; the test reads its far end.
    PtyPair echoPty;
    ASSERT_TRUE(echoPty.isReady());
    const int echoFar = SerialPort::openSerialPort(echoPty.far(), 4800, 0, false, false, false);
    ASSERT_GE(echoFar, 0);
    LogCapture log;
    KenwoodTestRig radio;
    KenwoodTestRig::Options options;
    options.status = kenwoodPollIF;
    options.otherVfo = "FB00014025000;";
    options.beforeController = [&echoPty](MyRadioController::Services &) {
        Preferences().setString(QStringLiteral("qb_virtual_serial_port"), echoPty.near());
        Preferences().setString(QStringLiteral("echo_port_name"), echoPty.near());
        Preferences().setString(QStringLiteral("echo_format"), QStringLiteral("Kenwood"));
    };
    options.beforeSwitchOn = [](KenwoodTestRig &kenwood) { kenwood.rig().setDebugState(true); };
    ASSERT_TRUE(radio.start(std::move(options)));
    MyRadioController &rig = radio.rig();

    RigWindow *window = rig.window();
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.020")); }));
    EXPECT_TRUE(log.contains(QStringLiteral("startRadioDriver:[Kenwood TS-2000] via [Serial Port] is available.")));
    EXPECT_EQ(window->modeTextField()->text(), QStringLiteral("USB"));
    EXPECT_EQ(window->splitPopUp()->currentIndex(), 4); // 5 kHz up
    EXPECT_DOUBLE_EQ(rig.getTxFrequency(), 14.025);
    // Each poll's traffic and its two lines reach the debug log (the debug
    // switch is read back from the settings once the radio is on).
    rig.setDebugState(true);
    ASSERT_TRUE(TestWait::until([&] { return log.hasLineStartingWith(QStringLiteral(" RX:14.02 MHz, TX:14.025 MHz, Mode:USB")); }));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("poll: Kenwood TS-2000 via Serial Port")));
    EXPECT_TRUE(log.contains(QStringLiteral("->[03]    IF;")));
    EXPECT_TRUE(log.contains(QStringLiteral("<-[38:38] ") + QString::fromLatin1(kenwoodPollIF)));
    // In split the echo carries the transmit frequency; what the far end
    // answers on the echo port is logged.
    QByteArray echoed;
    ASSERT_TRUE(TestWait::until([&] {
        char chunk[256];
        const ssize_t got = ::read(echoFar, chunk, sizeof chunk);
        if (got > 0)
            echoed.append(chunk, int(got));
        return echoed.contains("14025000");
    }));
    EXPECT_FALSE(echoed.contains("14020000")) << echoed.constData();
    ASSERT_EQ(::write(echoFar, "OK;", 3), 3);
    EXPECT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("<<[03] OK;")); }));

    rig.queueTuneWithFrequency(7.050);
    ASSERT_TRUE(radio.received(QStringLiteral("FA00007050000;")));
    const QStringList sent = radio.sent();
    // The band plan is absent here, so the mode is the fallback USB ("MD2;"),
    // sent before the frequency.
    EXPECT_LT(sent.lastIndexOf(QStringLiteral("MD2;")), sent.lastIndexOf(QStringLiteral("FA00007050000;")));

    // The radio gone mid-session: polls fail within their time-outs, nothing hangs.
    radio.hangUp();
    EXPECT_TRUE(TestWait::until([&] { return rig.pollStatistics().failedRun >= 1; }));

    radio.stop();
    ::close(echoFar);
}

// The same radio behind a TCP socket: the TCP port type opens, identifies and polls.
TEST(KenwoodCommandSet, ARadioBehindATcpSocketIsPolled)
{
    QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
    PythonTestServer server(QStringLiteral("rig/serial/fake_radio_tcp.py"),
                            KenwoodTestRig::ts2000Answers(kenwoodPollIF, "FB00014025000;"));
    ASSERT_TRUE(server.isRunning());
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("kenwood-tcp"));
    MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                         TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                         QStringLiteral("1.0")};
    services.devRoot = dir;
    services.radioSetsPath = dir + QStringLiteral("/sets.plist");
    services.pause = [](double) {};
    MyRadioController rig(std::move(services));
    NullRadioConnectionChecks connections;
    SerialRadioLink link(rig.serialReadThreadBusy(), connections, std::make_shared<FastTiming>());
    KenwoodCommandSet commands(link.port());
    rig.setRadioLink(&link);
    rig.setRadioCommands(&commands);
    rig.selectRadioDriver(QStringLiteral("Kenwood TS-2000"));
    rig.startRadioController();

    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->radioPortTypePopUp()->setCurrentIndex(RigPreferences::RawTcp);
    panel->setTcpAddressText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    panel->rigControlCheckBox()->click();
    RigWindow *window = rig.window();
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.020")); }));
    EXPECT_DOUBLE_EQ(rig.getTxFrequency(), 14.025);
    EXPECT_TRUE(rig.portIsOpen());

    rig.shutDown();
    rig.queues().openCloseRadio->drain();
    rig.setRadioCommands(nullptr);
    rig.setRadioLink(nullptr);
}

// hamlib's TS-2000 emulator is a real peer for the frequency set and its read-back.
TEST(KenwoodCommandSet, HamlibEmulatorTakesTheFrequencyAndReadsItBack)
{
    const QString rigctlcom = QStandardPaths::findExecutable(QStringLiteral("rigctlcom"));
    if (rigctlcom.isEmpty())
        GTEST_SKIP() << "rigctlcom (Debian package libhamlib-utils) is not installed";
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    QProcess emulator;
    emulator.start(rigctlcom, {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-R"), pty.far(),
                               QStringLiteral("-S"), QStringLiteral("9600")});
    ASSERT_TRUE(emulator.waitForStarted(TestWait::limitMs));
    NamedLock lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming timing(0.5);
    SerialRadioPort port(lock, timing);
    ASSERT_TRUE(port.open(pty.near(), 9600, 0, false, false));
    KenwoodCommandSet commands(port);
    commands.selectModel(*RadioModelTable::typeOfTitle(QStringLiteral("Kenwood TS-2000")));
    EXPECT_TRUE(commands.canTune(144.2));
    // The emulator opens its side a moment after it starts; set until it reads back.
    auto readBack = [&] {
        port.sendRadioCommand(PString::fromBytes(QByteArray("FA;")));
        PString reply;
        port.readRadioResponse(reply, 14, 30);
        return reply.bytes();
    };
    EXPECT_TRUE(TestWait::until([&] {
        commands.setHertz(7050000);
        return readBack() == "FA00007050000;";
    }));
    port.close(false);
    emulator.kill();
    emulator.waitForFinished(5000);
}

// Nothing below 3 kHz reaches the radio or the report; 3 kHz does.
TEST(KenwoodCommandSet, TheFrequencySetterCutsOffBelowThreeKilohertz)
{
    KenwoodTestRig radio;
    ASSERT_TRUE(radio.start());
    MyRadioController &rig = radio.rig();
    RigReport before;
    rig.queues().tuneRadio->sync([&] {
        rig.setHertz(2999);
        before = rig.radioReport();
        rig.setHertz(3000);
    });
    ASSERT_TRUE(radio.received(QStringLiteral("FA00000003000;")));
    EXPECT_FALSE(radio.sent().contains(QStringLiteral("FA00000002999;")));
    EXPECT_EQ(before.rxCycles, 14020000u);
}
