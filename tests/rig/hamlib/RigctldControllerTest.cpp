/*
 * Drives a whole radio controller against a real rigctld process and checks both ends. The
 * controller, command set, checks, serial link and rigctld link are joined first, then the
 * settings panel is filled in and its checkbox clicked, as a user would. From there the test only
 * waits for results to show in the window or at the daemon. Shutdown drains the open/close queue
 * before the controller is detached from its link and commands.
 */
#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RadioFamilyCommandSets.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/hamlib/RigctldCommandSet.h"
#include "rig/hamlib/RigctldRadioLink.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "tests/rig/hamlib/RigctldTestPeers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Identification asks the rigctld client whether it is connected, as app/ wires it.
class RigctldChecks : public NullRadioConnectionChecks
{
public:
    explicit RigctldChecks(RigctldCommandSet &rigctld) : m_rigctld(rigctld) {}
    bool rigctldConnected() const override { return m_rigctld.isConnected(); }
    void startRigctldCommands() override { m_rigctld.startRigctldCommands(); }
    void sendRigctlSocketMessage(const QString &command, bool extended) override
    {
        m_rigctld.sendRigctlSocketMessage(command, extended);
    }

private:
    RigctldCommandSet &m_rigctld;
};

// The daemon's own answer to "f", asked on a connection of its own.
quint64 daemonFrequency(quint16 port)
{
    // Failure to connect or to get an answer comes back as 0, which a caller waiting for a
    // frequency takes as not there yet and tries again.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(TestWait::limitMs))
        return 0;
    socket.write("f\n");
    if (!socket.waitForReadyRead(TestWait::limitMs))
        return 0;
    return socket.readLine().trimmed().toULongLong();
}

} // namespace

// The rig button on port type 4 with the daemon's address: the controller
// connects, identifies, probes and polls; its window follows the daemon, and
// a tune request reaches it.
TEST(RigctldController, PortTypeFourConnectsPollsAndTunes)
{
    if (!RealRigctld::installed())
        GTEST_SKIP() << "rigctld (libhamlib-utils) is not installed";
    RealRigctld daemon;
    ASSERT_TRUE(daemon.isReady());
    // Settings stored by an earlier run would otherwise decide the port type and address the
    // controller starts with.
    QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("rigctld-rig"));
    MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                         TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                         QStringLiteral("1.0")};
    services.devRoot = dir;
    services.radioSetsPath = dir + QStringLiteral("/sets.plist");
    // Pauses requested through the services return at once, so they add no waiting to the test.
    services.pause = [](double) {};
    MyRadioController rig(std::move(services));
    RigctldCommandSet rigctld(rig.socketReportLock());
    RigctldCommandSet::Hooks hooks;
    // The hook holds the controller by reference and looks the field up by object name at each
    // call, so the "rig_name" widget must exist by then.
    hooks.showRigName = [&rig](const QString &name) {
        rig.window()->findChild<QLineEdit *>(QStringLiteral("rig_name"))->setText(name);
    };
    rigctld.setHooks(std::move(hooks));
    // From here each object keeps references to ones declared above it, so the order of
    // declaration also keeps destruction in order.
    RigctldChecks checks(rigctld);
    SerialRadioLink serial(rig.serialReadThreadBusy(), checks);
    RigctldRadioLink link(serial, rigctld);
    RadioFamilyCommandSets families;
    families.addFamily(RadioFamily::HamlibRigctld, &rigctld);
    rig.setRadioLink(&link);
    link.fillOpeners(rig.networkOpeners());
    rig.setRadioCommands(&families);
    rig.selectRadioDriver(QStringLiteral("Hamlib NET rigctl"));
    rig.startRadioController();

    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->radioPortTypePopUp()->setCurrentIndex(RigPreferences::Rigctld);
    panel->setTcpAddressText(QStringLiteral("127.0.0.1:%1").arg(daemon.port()));
    // A click emits clicked(), which setChecked() would not. Port type and address must be set
    // before it.
    panel->rigControlCheckBox()->click();
    RigWindow *window = rig.window();
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("145.000")); }));
    EXPECT_TRUE(rig.portIsOpen());
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("rig_name"))->text(), QStringLiteral("Dummy"));
    EXPECT_EQ(rig.currentRadioMode(), QStringLiteral("FM"));

    rig.queueFrequencyAndModeString(14.074, QStringLiteral("USB"));
    // 14.074 MHz is 14074000 Hz. The daemon is asked directly first; display and mode are waited
    // for separately, as they follow by polling.
    ASSERT_TRUE(TestWait::until([&] { return daemonFrequency(daemon.port()) == 14074000u; }));
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.074")); }));
    ASSERT_TRUE(TestWait::until([&] { return rig.currentRadioMode() == QLatin1String("USB"); }));

    rig.shutDown();
    rig.queues().openCloseRadio->drain();
    EXPECT_FALSE(rigctld.isConnected());
    // The controller was declared first and is destroyed last, so it must let go of the link and
    // families before they go.
    rig.setRadioCommands(nullptr);
    rig.setRadioLink(nullptr);
}
