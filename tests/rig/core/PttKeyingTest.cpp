// PTT by each method, the modem lines, the PTT/keyer port and VOX, against a
// link that records what it opens and writes, a modem-line driver that
// records each line change with the injected clock's time, and a command
// set that records the transmit and VOX commands.

#include "rig/core/MyRadioController.h"

#include "core/UserAlert.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "rig/core/RadioFamilyCommandSets.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/serial/IcomCommandSet.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"
#include "tests/rig/core/RigControlSwitch.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>
#include <cerrno>
#include <thread>

namespace {

// The two numbers differ so that a recorded line change or close shows which port it reached: 41
// is the rig's own port, 57 a keying port opened separately. The fakes only hand them out and
// compare them.
constexpr int keyingRigFd = 41;
constexpr int keyingSeparateFd = 57;

struct PttLineChange
{
    qint64 msecs;
    int fd;
    ModemLines::Line line;
    bool on;
};

// Stands in for the modem-line driver. The list is locked because the keying thread, the radio
// queue and the test itself can all reach it at once.
class PttRecordingLines : public ModemLines
{
public:
    std::atomic<bool> refuse{false};
    bool set(int fd, Line line, bool on) override
    {
        // A refusal sets errno before returning, since the controller's error log follows the
        // failed call. Nothing is recorded then, so changes() holds accepted changes only.
        if (refuse) {
            errno = EIO;
            return false;
        }
        std::lock_guard lock(m_mutex);
        m_changes.push_back({Clock::nowMSecsSinceEpoch(), fd, line, on});
        return true;
    }
    std::vector<PttLineChange> changes() const
    {
        // Returns a copy, so a test can walk the list while other threads still append to it.
        std::lock_guard lock(m_mutex);
        return m_changes;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<PttLineChange> m_changes;
};

// The rig port opens at once on descriptor 41; keying ports open on 57.
class KeyingLink : public NullRadioLink
{
public:
    std::atomic<bool> open{false};
    std::atomic<bool> keyingPortFails{false};
    // Assigns and returns true in one step, so opening the rig port cannot fail here.
    bool openRadioPort(const PortSettings &, QString *) override { return open = true; }
    // The comma runs the record first and then clears the flag. The entry is what lets a test
    // prove that closing the PTT port did not close the rig.
    void closeRadioPort() override { add(QStringLiteral("closeRadioPort")), open = false; }
    bool portIsOpen() const override { return open; }
    bool radioIsAvailable(int) override { return true; }
    // The descriptor exists only while the port is open; after a close it is -1, the value the
    // controller treats as no descriptor.
    int radioDescriptor() const override { return open ? keyingRigFd : -1; }
    int openKeyingPort(const QString &path, int baud, int stopBits, bool dtr, bool rts) override
    {
        // Recorded before the failure check, so a refused attempt shows up too. The last two
        // digits are DTR and RTS: "open /dev/ttyUSB1 1200 0 11" asks for both lines up, and a tail
        // of "00" for both down.
        add(QStringLiteral("open %1 %2 %3 %4%5").arg(path).arg(baud).arg(stopBits).arg(int(dtr)).arg(int(rts)));
        if (keyingPortFails) {
            errno = ENOENT;
            return -1;
        }
        return keyingSeparateFd;
    }
    void closeKeyingPort(int &fd) override
    {
        // The number is recorded before it is overwritten, giving "close 57". Setting the caller's
        // variable to -1 keeps a closed descriptor from being used again.
        add(QStringLiteral("close %1").arg(fd));
        fd = -1;
    }
    bool writeRouterChannel(RouterChannel channel, bool on) override
    {
        add(QStringLiteral("%1 %2").arg(channel == RouterChannel::Ptt ? "ptt" : "cw").arg(int(on)));
        return true;
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void add(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
    }
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// Answers polls and tuning with success so that the controller keeps running normally, and records
// only PTT and VOX traffic. Polls leave no entry, so tests can compare the whole list exactly.
class KeyingCommands : public NullRadioCommandSet
{
public:
    // The answer readVox gives. writeVox does not change it, so a test sets it by hand and it
    // stays that way after a restore.
    std::atomic<bool> voxOn{false};
    bool pollsSelectedModel() const override { return true; }
    bool getRadioReport(RigReport &) override { return true; }
    bool canTune(double) const override { return true; }
    bool setRadioPTT(bool transmit) override
    {
        // Joins the transmit flag and the routing title in force, so one entry checks both: "ptt 1
        // ACC". With no title the entry still ends in a space, "ptt 1 ".
        add(QStringLiteral("ptt %1 %2").arg(int(transmit)).arg(m_routing));
        return true;
    }
    // Leaves no entry of its own; the title is seen only through the next setRadioPTT, so a
    // routing set too late would show as a wrong title there.
    void setAudioRouting(const QString &title) override { m_routing = title; }
    std::optional<bool> readVox() override
    {
        add(QStringLiteral("VX;"));
        return voxOn.load();
    }
    void writeVox(bool on) override { add(QStringLiteral("VX%1;").arg(int(on))); }
    QStringList sent() const
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    void add(const QString &command)
    {
        std::lock_guard lock(m_mutex);
        m_sent << command;
    }
    mutable std::mutex m_mutex;
    QStringList m_sent;
    QString m_routing; // the radio queue's own
};

// Each test stores its preferences, mostly after open() has brought up a controller on the fakes,
// then keys it and compares what the fakes recorded. The controller's callbacks capture the
// fixture, so the controller has to be gone before the fixture's members are.
class PttKeying : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        dir = TestEnvironment::makeTempDir(QStringLiteral("rig-ptt"));
        // Keeps each alert as "message|informative text"; an alert without the second part ends in
        // the bar. The lock is needed because the presenter and the test may run on different
        // threads.
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            std::lock_guard lock(alertMutex);
            alerts << alert.message + QLatin1Char('|') + alert.informativeText;
        });
    }
    void TearDown() override
    {
        // The rig goes first, so an alert raised while it shuts down still reaches the fixture.
        // The presenter is then cleared because it captures this, which is about to be destroyed.
        closeRig();
        UserAlertPresenter::setPresenter({});
    }
    // May be called twice: a test can close the rig early, and TearDown then finds none. The drain
    // lets work that shutDown left on the open and close queue finish before the controller is
    // deleted.
    void closeRig()
    {
        if (rig) {
            rig->shutDown();
            rig->queues().openCloseRadio->drain();
        }
        rig.reset();
    }

    // The value's type picks the setter, so 4800 and "4800" are stored differently; a caller must
    // pass the type the controller reads.
    static void store(const QString &key, const QVariant &value)
    {
        Preferences prefs;
        if (value.typeId() == QMetaType::Int)
            prefs.setInt(key, value.toInt());
        else
            prefs.setString(key, value.toString());
    }
    // As the tests below show for PTT, 0 is no method, 1 the radio's own command, 2 a modem line,
    // 3 the router and 4 a WinKeyer.
    void methods(int ptt, int cw)
    {
        store(QStringLiteral("ptt_method"), ptt);
        store(QStringLiteral("cw_method"), cw);
    }

    // Returns once the rig is open and its first work on the main queue is done. A failed ASSERT
    // in here leaves only this helper, not the calling test.
    void open(const QString &model = QStringLiteral("Kenwood TS-590S"), RadioCommandSet *useCommands = nullptr)
    {
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.link = &link;
        services.commands = useCommands ? useCommands : &commands;
        // Pauses are skipped, so no test waits out the controller's delays.
        services.pause = [](double) {};
        // Only notes that polling would begin; no timer runs. That makes it the sign that opening
        // has finished, and it keeps timed polls from changing the report behind a test's back.
        services.startPollTimer = [this](double) { started = true; };
        services.stopPollTimer = [] {};
        services.beep = [this] { ++beeps; };
        services.modemLines = &lines;
        rig = std::make_unique<MyRadioController>(std::move(services));
        rig->selectRadioDriver(model);
        rig->startRadioController();
        openRigControl(*rig);
        // Opening goes on after openRigControl returns, so the flag has to be waited for rather
        // than checked.
        ASSERT_TRUE(TestWait::until([this] { return started.load(); }));
        ASSERT_TRUE(DispatchQueue::main()->drain());
    }

    QStringList takeAlerts()
    {
        // Alerts arrive by way of the main queue, so it is drained before the list is read. The
        // exchange empties the list, so each call gives only the alerts since the last one.
        DispatchQueue::main()->drain();
        std::lock_guard lock(alertMutex);
        return std::exchange(alerts, {});
    }

    QString dir;
    RecordingRigServices rigServices;
    KeyingLink link;
    KeyingCommands commands;
    PttRecordingLines lines;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)};
    std::unique_ptr<MyRadioController> rig;
    std::atomic<bool> started{false};
    std::atomic<int> beeps{0};
    std::mutex alertMutex;
    QStringList alerts;
};

TEST_F(PttKeying, OnlyUpperCaseOnAndOffKeyAndMethodZeroAlwaysAlerts)
{
    open();
    // Matching is exact: lower case, an empty string, another word and "ON " with a trailing space
    // are all ignored under each of the four methods. Even method 0 stays silent, so the text is
    // checked before the method.
    for (int method : {0, 1, 2, 3}) {
        methods(method, 0);
        for (const char *ignored : {"on", "off", "", "TX", "ON "})
            rig->setPTT(QString::fromLatin1(ignored));
    }
    EXPECT_TRUE(takeAlerts().isEmpty());
    EXPECT_TRUE(commands.sent().isEmpty());
    EXPECT_TRUE(lines.changes().empty());
    EXPECT_EQ(link.calls(), QStringList());

    methods(0, 0);
    rig->setPTT(QStringLiteral("ON"));
    rig->setPTT(QStringLiteral("OFF"));
    // Two entries, as the OFF alerts just as the ON does.
    EXPECT_EQ(takeAlerts(), QStringList(2, QStringLiteral("No PTT Method Selected in Radio Prefs.|")));
    EXPECT_TRUE(commands.sent().isEmpty());
}

// The radio's command (with the audio source chosen) and the router's PTT
// channel; the report says transmit before any poll confirms it.
TEST_F(PttKeying, RadioCommandAndRouterKeyAndTheReportFollows)
{
    open();
    // The stored parameter reaches the command set as its routing title, which is why both entries
    // below end in ACC, the OFF included.
    store(QStringLiteral("radio_ptt_tx_parameter"), QStringLiteral("ACC"));
    methods(1, 0);
    rig->setPTT(QStringLiteral("ON"));
    EXPECT_EQ(rig->radioReport().RXTX, '1');
    rig->setPTT(QStringLiteral("OFF"));
    EXPECT_EQ(rig->radioReport().RXTX, '0');
    EXPECT_EQ(commands.sent(), (QStringList{QStringLiteral("ptt 1 ACC"), QStringLiteral("ptt 0 ACC")}));

    methods(3, 0);
    rig->setPTT(QStringLiteral("ON"));
    EXPECT_EQ(rig->radioReport().RXTX, '1');
    rig->setPTT(QStringLiteral("OFF"));
    EXPECT_EQ(link.calls(), (QStringList{QStringLiteral("ptt 1"), QStringLiteral("ptt 0")}));
    EXPECT_EQ(beeps.load(), 0);
}

// The queued form runs on the radio queue, in line with polls and tunes.
TEST_F(PttKeying, TheQueuedFormKeysOnTheRadioQueue)
{
    open();
    methods(1, 1);
    rig->setPTTQueued(QStringLiteral("ON"));
    // tuneRadio is the radio queue; the drain waits until the queued request has run.
    rig->queues().tuneRadio->drain();
    // The trailing space is the empty routing title, since no transmit parameter was stored.
    EXPECT_EQ(commands.sent(), QStringList{QStringLiteral("ptt 1 ")});
}

TEST_F(PttKeying, TheRigPortNamedForPttSharesItsDescriptorAndStaysOpen)
{
    open();
    methods(2, 0);
    // The two names differ only in case and must still count as the same port; otherwise a second
    // descriptor would be opened on the rig's device.
    store(QStringLiteral("radio_ptt_port_name"), QStringLiteral("/DEV/ttyUSB0"));
    store(QStringLiteral("radio_serial_port_name"), QStringLiteral("/dev/ttyUSB0"));
    rig->setPTT(QStringLiteral("ON"));
    EXPECT_EQ(rig->radioReport().RXTX, '1');
    rig->setPTT(QStringLiteral("OFF"));
    const std::vector<PttLineChange> changes = lines.changes();
    ASSERT_EQ(changes.size(), 2u);
    for (const PttLineChange &change : changes) {
        EXPECT_EQ(change.fd, keyingRigFd);
        EXPECT_EQ(change.line, ModemLines::Line::RTS);
    }
    EXPECT_TRUE(changes[0].on);
    EXPECT_FALSE(changes[1].on);
    EXPECT_EQ(link.calls(), QStringList()) << "no second descriptor";
}

TEST_F(PttKeying, ClosingASharedPttPortLeavesTheRigOpen)
{
    open();
    methods(2, 2);
    store(QStringLiteral("radio_ptt_port_name"), QStringLiteral("/dev/ttyUSB0"));
    store(QStringLiteral("radio_serial_port_name"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(rig->openPTTPort());
    // Gives the line recorder one change of its own, so the count below can show that neither
    // opening nor closing the shared port moved a line.
    rig->setDTR(keyingRigFd, true);
    rig->closePTTPort();
    EXPECT_TRUE(link.open.load());
    EXPECT_TRUE(rig->portIsOpen());
    EXPECT_FALSE(link.calls().contains(QStringLiteral("closeRadioPort")));
    // The space after "open" and "close" limits the check to keying ports, because
    // "closeRadioPort" does not start with "close ".
    for (const QString &call : link.calls())
        EXPECT_FALSE(call.startsWith(QStringLiteral("open ")) || call.startsWith(QStringLiteral("close "))) << call.toStdString();
    ASSERT_EQ(lines.changes().size(), 1u);
    EXPECT_EQ(lines.changes()[0].fd, keyingRigFd);
}

// A port of its own: opened once with the rig's baud and stop bits and both
// lines down, then kept; a vanished device is closed and not keyed.
TEST_F(PttKeying, ASeparatePttPortOpensOnceAndAVanishedOneIsNotKeyed)
{
    open();
    const QString pttPort = dir + QStringLiteral("/ttyPTT");
    // A plain file plays the device: it has to exist for the port to count as present, and
    // removing it later makes the port vanish.
    QFile device(pttPort);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    methods(2, 0);
    store(QStringLiteral("radio_ptt_port_name"), pttPort);
    store(QStringLiteral("radiobaud_name"), QStringLiteral("4800"));
    Preferences().setInt(QStringLiteral("radioport_stopbits"), 2);
    rig->setPTT(QStringLiteral("ON"));
    rig->setPTT(QStringLiteral("OFF"));
    // Two keyings but one open, so the descriptor is kept between them. The entry carries the
    // stored 4800 baud, 2 stop bits and both lines down.
    EXPECT_EQ(link.calls(), QStringList{QStringLiteral("open %1 4800 2 00").arg(pttPort)});
    ASSERT_EQ(lines.changes().size(), 2u);
    EXPECT_EQ(lines.changes()[0].fd, keyingSeparateFd);

    LogCapture log;
    // Set before the device goes, so an attempt to open it again fails too and cannot bring back
    // descriptor 57.
    link.keyingPortFails = true;
    ASSERT_TRUE(QFile::remove(pttPort));
    rig->setPTT(QStringLiteral("ON"));
    EXPECT_TRUE(log.contains(QStringLiteral("has vanished")));
    EXPECT_TRUE(log.contains(QStringLiteral("setPTT ptt_fd is closed")));
    EXPECT_TRUE(link.calls().contains(QStringLiteral("close %1").arg(keyingSeparateFd)));
    EXPECT_EQ(lines.changes().size(), 2u) << "nothing keyed on a vanished port";
}

TEST_F(PttKeying, ModemLinesFollowThePortType)
{
    open();
    LogCapture log;
    rig->setDTR(-1, true);
    rig->setRTS(-1, false);
    EXPECT_TRUE(log.contains(QStringLiteral("setDtr: no file descriptor")));
    EXPECT_TRUE(log.contains(QStringLiteral("setRts: no file descriptor")));
    lines.refuse = true;
    rig->setDTR(keyingSeparateFd, true);
    // The log names the descriptor and the level asked for, here 57 and 1.
    EXPECT_TRUE(log.contains(QStringLiteral("setDtr:fd:[57] Error: dtr:[1]")));
    lines.refuse = false;

    // Through the router DTR is its CW channel and RTS its PTT channel.
    Preferences().setInt(QStringLiteral("radioport_type"), 1);
    methods(3, 3);
    // Three calls give three router writes: setPTT(OFF) by method 3, then DTR and RTS. The -1 that
    // was refused above no longer matters, since no descriptor is used.
    rig->setPTT(QStringLiteral("OFF"));
    rig->setDTR(-1, true);
    rig->setRTS(-1, true);
    EXPECT_EQ(link.calls(), (QStringList{QStringLiteral("ptt 0"), QStringLiteral("cw 1"), QStringLiteral("ptt 1")}));
    EXPECT_TRUE(lines.changes().empty());
}

TEST_F(PttKeying, AWinKeyerNeedsAPortOfItsOwnAndClosesWhenItDoesNotAnswer)
{
    open();
    methods(4, 4);
    store(QStringLiteral("radio_serial_port_name"), QStringLiteral("/dev/ttyUSB0"));
    // The lower-case name still clashes with the rig's port, and the alert quotes it as stored.
    store(QStringLiteral("radio_ptt_port_name"), QStringLiteral("/dev/ttyusb0"));
    EXPECT_FALSE(rig->openPTTPort());
    EXPECT_EQ(takeAlerts(), QStringList{QStringLiteral("WKUSB and Radio cannot share the same serial port|Port: /dev/ttyusb0")});

    store(QStringLiteral("radio_ptt_port_name"), QStringLiteral("/dev/ttyUSB1"));
    // The open succeeds before the keyer has answered. Its silence shows only later, as a close of
    // 57 and an alert, so the test waits for the close.
    EXPECT_TRUE(rig->openPTTPort());
    EXPECT_EQ(link.calls(), QStringList{QStringLiteral("open /dev/ttyUSB1 1200 0 11")});
    ASSERT_TRUE(TestWait::until([this] { return link.calls().contains(QStringLiteral("close 57")); }));
    EXPECT_EQ(takeAlerts(), QStringList{QStringLiteral("Unable to Init WKUSB.|WKUSB Port: /dev/ttyUSB1")});
}

// Method 1 needs no port of its own and passes while the rig is open. Method 0 has nothing to
// open, and method 3 fails because the port type was not set to router.
TEST_F(PttKeying, KeyingThroughTheRigNeedsItOpen)
{
    open();
    methods(1, 1);
    EXPECT_TRUE(rig->openPTTPort());
    methods(0, 0);
    EXPECT_FALSE(rig->openPTTPort());
    methods(3, 3);
    EXPECT_FALSE(rig->openPTTPort()) << "the router keys only through a router port";
}

// An Icom IC-706 has no transmit command: the request beeps and nothing is
// sent; an IC-7300 keys by CI-V.
TEST_F(PttKeying, AnIcomWithoutATransmitCommandBeeps)
{
    NamedLock readLock(QStringLiteral("test.icom.read"));
    SystemSerialTiming timing;
    SerialRadioPort port(readLock, timing);
    IcomCommandSet icom(port, [] { return std::uint64_t(0); });
    RadioFamilyCommandSets families;
    families.addFamily(RadioFamily::IcomCIV, &icom);
    // The family set replaces the recording commands, so the real Icom command set decides whether
    // the model can transmit.
    open(QStringLiteral("Icom IC-706"), &families);
    rig->setRadioPTT(true);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(beeps.load(), 1);

    // Moves only the command sets to the IC-7300, number 52; the controller is not reopened. The
    // beep count staying at 1 shows the second request was accepted.
    families.selectModel(52);
    rig->setRadioPTT(true);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(beeps.load(), 1) << "the IC-7300 has one";
    // The command sets and port are locals, destroyed at the end of this body and before TearDown,
    // so the controller that points to them must be closed here.
    closeRig();
}

TEST_F(PttKeying, VoxIsReadAndRestoredOnlyForTheKenwoodGroupWithRadioKeying)
{
    open();
    QStringList shown;
    KeyingHooks hooks;
    hooks.showVoxStatus = [&shown](const QString &text) { shown << text; };
    rig->setKeyingHooks(hooks);
    methods(2, 2);
    EXPECT_FALSE(rig->getVox());
    rig->setVox(true);
    EXPECT_TRUE(commands.sent().isEmpty()) << "no radio keying: the radio is not asked";

    methods(1, 1);
    commands.voxOn = true;
    EXPECT_TRUE(rig->getVox());
    rig->restoreVox(); // the kept state is off
    ASSERT_TRUE(DispatchQueue::main()->drain());
    // getVox and restoreVox each read the radio, then the restore writes the kept off state. The
    // status text follows: VOX after each read, then empty once it is switched off.
    EXPECT_EQ(commands.sent(), (QStringList{QStringLiteral("VX;"), QStringLiteral("VX;"), QStringLiteral("VX0;")}));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("VOX"), QStringLiteral("VOX"), QString()}));
}

TEST_F(PttKeying, OtherModelsHaveNoVoxSwitch)
{
    open(QStringLiteral("Kenwood TS-850"));
    methods(1, 1);
    // VOX is on in the fake, so the false below comes from the model's group and not from the
    // radio's answer; no query is sent at all.
    commands.voxOn = true;
    EXPECT_FALSE(rig->getVox());
    EXPECT_TRUE(commands.sent().isEmpty());
}

// The keyer's thread keys while other threads open and close the port and
// the radio queue sends queued PTT requests: every line change lands on a
// descriptor that was open for keying at the time.
TEST_F(PttKeying, PttAndThePortAreSafeFromSeveralThreads)
{
    open();
    methods(2, 2);
    store(QStringLiteral("radio_ptt_port_name"), QStringLiteral("/dev/ttyUSB0"));
    store(QStringLiteral("radio_serial_port_name"), QStringLiteral("/dev/ttyUSB0"));
    std::atomic<bool> stop{false};
    std::thread keyer([&] {
        while (!stop) {
            rig->setPTT(QStringLiteral("ON"));
            rig->setPTT(QStringLiteral("OFF"));
        }
    });
    std::thread opener([&] {
        for (int i = 0; i < 200; ++i) {
            rig->openPTTPort();
            rig->closePTTPort();
        }
    });
    for (int i = 0; i < 100; ++i)
        rig->setPTTQueued(i % 2 ? QStringLiteral("OFF") : QStringLiteral("ON"));
    // The opener is joined and the radio queue drained before the keyer is told to stop, so keying
    // competes with both for their whole run.
    opener.join();
    rig->queues().tuneRadio->drain();
    stop = true;
    keyer.join();
    // Both names are the same port, so 41 is the only right descriptor; -1 or 57 here would mean a
    // line was keyed while the port was changing hands.
    for (const PttLineChange &change : lines.changes())
        ASSERT_EQ(change.fd, keyingRigFd);
    // Without this the loop above would pass on an empty list.
    EXPECT_FALSE(lines.changes().empty());
}

} // namespace
