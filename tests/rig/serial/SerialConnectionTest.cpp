/*
 * Tests the serial transport over pty pairs, with the test or a fake radio on the far end. Two
 * tests go through the rig controller: switching rig control on opens the port and asks the radio
 * for its identity, and the outcome is seen in notifications, alerts, log lines and the checkbox.
 * The third drives the echo port directly and compares the bytes that come out. Results arrive
 * from other threads or processes, so most checks first wait for the last event they depend on.
 */
#include "core/UserAlert.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialPort.h"
#include "rig/serial/SerialRadioLink.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

// Collects bytes until count have arrived or the wait gives up; a read that brings nothing is
// tried again. The result may be shorter or, as one read takes up to 256 bytes, longer than count,
// so comparing it whole also catches stray bytes.
QByteArray readFar(int fd, int count)
{
    QByteArray bytes;
    TestWait::until([&] {
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            bytes.append(buffer, int(got));
        return bytes.size() >= count;
    });
    return bytes;
}

} // namespace

// The rig controller, the serial transport and a Kenwood TS-2000 fake on
// the far end of a pty pair: rig control switched on identifies the radio.
TEST(SerialConnection, ATs2000ThatAnswersOnTheThirdTryIsIdentifiedAndQuitClosesThePort)
{
    // Both lists are captured by reference in callbacks that the rig holds, so they are declared
    // before it and outlive it.
    QStringList notes;
    QStringList statuses;
    KenwoodTestRig radio;
    KenwoodTestRig::Options options;
    // The fake ignores the first two "ID;" and answers the third, which is why three tries and
    // three "ID;" are expected below.
    options.fakeArguments = {QStringLiteral("--silent-first"), QStringLiteral("ID;=2")};
    // A silent "ID;" is given up after a short bound, not the radio's 3 s.
    options.timing = std::make_shared<FastTiming>(0.3);
    options.beforeController = [&notes](MyRadioController::Services &services) {
        services.notify = [&notes](const QString &title, const QString &text) {
            notes << title + QLatin1Char('|') + text;
        };
    };
    options.beforeSwitchOn = [&statuses](KenwoodTestRig &kenwood) {
        QObject::connect(&kenwood.window(), &RigWindow::statusShown,
                         [&statuses](const QString &text) { statuses << text; });
    };
    options.waitForPoll = false;
    ASSERT_TRUE(radio.start(std::move(options)));
    MyRadioController &rig = radio.rig();
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Kenwood TS-2000 is available.")); }));
    EXPECT_EQ(statuses.filter(QStringLiteral("tries")).size(), 3);
    EXPECT_EQ(radio.sent().count(QStringLiteral("ID;")), 3);
    EXPECT_TRUE(rig.portIsOpen());

    radio.stop();
    EXPECT_FALSE(rig.portIsOpen());
    EXPECT_FALSE(radio.link().portIsOpen());
}

TEST(SerialConnection, TheEchoPortHearsKenwoodAndIcomEchoesAtMostTenASecond)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    // The two ends are opened with different speeds, 9600 and 4800; a pty carries bytes without a
    // real line rate, so they still arrive intact.
    const int far = SerialPort::openSerialPort(pty.far(), 9600, 0, false, false, false);
    ASSERT_GE(far, 0);
    NamedLock lock(QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy"));
    NullRadioConnectionChecks connections;
    SerialRadioLink link(lock, connections, std::make_shared<FastTiming>());
    ASSERT_TRUE(link.openEchoPort(pty.near(), 4800));
    link.echoFrequency(QStringLiteral("Kenwood"), 0, 14025000, 1, true);
    // The 14025000 Hz are padded to eleven digits between "FA" and ";", which makes the 14 bytes
    // waited for.
    EXPECT_EQ(readFar(far, 14), QByteArray("FA00014025000;"));
    // Within a tenth of a second of the last: dropped.
    link.echoFrequency(QStringLiteral("Kenwood"), 0, 14026000, 1, true);
    // The "X" is a marker: bytes keep their order on the line, so had the 14026000 frame been
    // sent, its "F" would be read before the "X" and the comparison would fail.
    EXPECT_TRUE(link.sendEchoCommand(QByteArray("X")));
    EXPECT_EQ(readFar(far, 1), QByteArray("X"));

    // The frame contains zero bytes, so it must travel by length and not as a C string; its 22 hex
    // digits are the 11 bytes awaited.
    EXPECT_TRUE(link.sendEchoCommand(QByteArray::fromHex("FEFE94E0050040071400FD")));
    EXPECT_EQ(readFar(far, 11), QByteArray::fromHex("FEFE94E0050040071400FD"));
    link.closeEchoPort();
    LogCapture log;
    EXPECT_FALSE(link.sendEchoCommand(QByteArray("FA;")));
    EXPECT_TRUE(log.contains(QStringLiteral("sendEchoCommand:Echo Serial Port port closed")));
    ::close(far);
}

// A radio that never answers on a real pty pair: five tries, then the port
// closes and its descriptor is given up. A device that is not there is
// refused with the system's own words.
TEST(SerialConnection, ASilentRadioIsTriedFiveTimesAndAMissingDeviceIsRefused)
{
    // Settings saved by an earlier test would otherwise be read by the controller made below.
    QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("serial-silent"));
    QStringList alerts;
    // The presenter is global and refers to the local list, so it has to be replaced before this
    // test returns.
    UserAlertPresenter::setPresenter(
        [&alerts](const UserAlert &alert) { alerts << alert.message + QLatin1Char('|') + alert.informativeText; });
    MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                         TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                         QStringLiteral("1.0")};
    services.devRoot = dir;
    services.radioSetsPath = dir + QStringLiteral("/sets.plist");
    services.pause = [](double) {};
    MyRadioController rig(std::move(services));
    NullRadioConnectionChecks connections;
    auto timing = std::make_shared<FastTiming>(0.05);
    SerialRadioLink link(rig.serialReadThreadBusy(), connections, timing);
    rig.setRadioLink(&link);
    rig.selectRadioDriver(QStringLiteral("Kenwood TS-2000"));
    rig.startRadioController();

    LogCapture log;
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->radioPortNamePopUp()->setEditText(pty.near());
    panel->rigControlCheckBox()->click();
    // This line is logged once the tries are used up, so the count of five that follows is final.
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("startRadioDriver:Radio is NOT Available.")); }));
    EXPECT_EQ(log.lines().filter(QStringLiteral("available ?  try:")).size(), 5);
    EXPECT_FALSE(link.portIsOpen());
    EXPECT_EQ(link.port().descriptor(), -1);
    // The checkbox may be cleared later than the log line appears, hence a wait and not a plain
    // check.
    EXPECT_TRUE(TestWait::until([&] { return !panel->rigControlCheckBox()->isChecked(); }));

    const QString missing = dir + QStringLiteral("/ttyUSB-gone");
    panel->radioPortNamePopUp()->setEditText(missing);
    panel->rigControlCheckBox()->click();
    ASSERT_TRUE(TestWait::until([&] { return !alerts.isEmpty(); }));
    // ENOENT is 2 on Linux, so the second line reads "2 - " and the system's text for it. Both
    // places are filled by one arg call, so a percent sign in the path is not taken for a
    // placeholder.
    EXPECT_EQ(alerts.first(), QStringLiteral("Unable to Open Radio Port.|Kenwood TS-2000 on port %1\n2 - %2")
                                  .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));
    EXPECT_FALSE(panel->rigControlCheckBox()->isChecked());
    // Pending open and close work must finish while the link is still attached. The link is then
    // detached because it was declared after the controller and is destroyed first, which would
    // leave the controller with a dangling pointer.
    rig.queues().openCloseRadio->drain();
    rig.setRadioLink(nullptr);
    UserAlertPresenter::setPresenter({});
}
