// The status poll's frame against a recording link and command set: what it
// resets while the radio was just opened, the dispatch on the radio type, the
// transmit frequency in split and its echo, the debug lines, and the copy the
// readers get while a poll writes.

#include "rig/core/MyRadioController.h"

#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/RigReportSnapshot.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Counts the drains, says how many bytes the poll read and keeps the echoes.
class StatusPollLink : public NullRadioLink
{
public:
    // The counters are atomic because the controller uses the link from its queues while the test
    // reads them.
    std::atomic<bool> open{false};
    std::atomic<bool> echoOpen{false};
    std::atomic<int> drains{0};
    std::atomic<int> bytesInPoll{0};

    // The assignment marks the port open and is also the result, so opening succeeds with whatever
    // settings are passed.
    bool openRadioPort(const PortSettings &, QString *) override { return open = true; }
    void closeRadioPort() override { open = false; }
    bool portIsOpen() const override { return open; }
    bool radioIsAvailable(int) override { return true; }
    void readUnsolicited() override { ++drains; }
    void resetBytesReadInPoll() override { bytesInPoll = 0; }
    int totalBytesReadInPoll() const override { return bytesInPoll; }
    bool echoPortIsOpen() const override { return echoOpen; }
    void echoFrequency(const QString &, std::uint8_t, std::uint64_t hertz, int, bool) override
    {
        // The list is not atomic like the counters, so writer and reader both take the lock, and
        // echoes() returns a copy made under it.
        std::lock_guard lock(m_mutex);
        m_echoes << hertz;
    }
    QList<std::uint64_t> echoes() const
    {
        std::lock_guard lock(m_mutex);
        return m_echoes;
    }

private:
    // Mutable, so that the const reader can lock it.
    mutable std::mutex m_mutex;
    QList<std::uint64_t> m_echoes;
};

// Answers with the fields it is given, as a decoder writes them; 38 bytes
// read per query.
class StatusPollCommands : public NullRadioCommandSet
{
public:
    explicit StatusPollCommands(StatusPollLink &link) : m_link(link) {}
    std::atomic<bool> answers{true};
    std::atomic<int> queries{0};
    // Has no lock, so the tests change it between polls, when no query is running.
    RigReport next;

    bool pollsSelectedModel() const override { return true; }
    bool getRadioReport(RigReport &report) override
    {
        ++queries;
        // Counted before the answer is decided, so a silent radio also adds its 38 bytes.
        m_link.bytesInPoll += 38;
        if (!answers)
            return false;
        // Writes just these fields. When the radio is silent nothing is written, and the report
        // keeps what the controller had put in before the query.
        report.setRxCycles(next.rxCycles);
        report.setAltCycles(next.altCycles);
        report.splitStatus = next.splitStatus;
        report.currentMode = next.currentMode;
        report.RXTX = '0';
        return true;
    }

private:
    StatusPollLink &m_link;
};

// Each test calls open() to bring the controller up on the fakes, sets the next answer and runs
// single polls with poll(). The controller is the last member, so it is destroyed first, before
// the link and the command set its services point to.
class StatusPoll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        dir = TestEnvironment::makeTempDir(QStringLiteral("rig-status-poll"));
    }

    // Opens the radio the way the settings panel does: driver type first, then port name and
    // switch, then the open call.
    void open(int radioType, bool debug = false)
    {
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.link = &link;
        services.commands = &commands;
        services.pause = [](double) {};
        // The timer hooks start nothing, they just note that the controller got this far. Each
        // later poll is therefore one the test makes itself, and the counts are exact.
        services.startPollTimer = [this](double) { timerStarted = true; };
        services.stopPollTimer = [] {};
        rig = std::make_unique<MyRadioController>(std::move(services));
        rig->startRadioController();
        RigSettingsPanel *panel = rig->window()->settingsPanel();
        panel->selectDriverType(radioType);
        rig->radioDriverChanged();
        panel->radioPortNamePopUp()->setEditText(QStringLiteral("/dev/ttyUSB0"));
        panel->rigControlCheckBox()->setChecked(true);
        rig->openCloseRadio(QStringLiteral("test"));
        // Opening finishes on another queue, and reaching the timer hook marks its end. A failed
        // assertion here leaves open() but not the test that called it.
        ASSERT_TRUE(TestWait::until([this] { return timerStarted.load(); }));
        DispatchQueue::main()->drain();
        rig->setDebugState(debug);
    }

    void poll()
    {
        // The poll runs on its own queue and is waited for. What it posted to the main thread is
        // then run as well, so the report and the window are up to date on return.
        rig->queues().tuneRadio->sync([this] { rig->pollTheRadio(); });
        DispatchQueue::main()->drain();
        QCoreApplication::processEvents();
    }

    QString dir;
    RecordingRigServices rigServices;
    StatusPollLink link;
    StatusPollCommands commands{link};
    std::atomic<bool> timerStarted{false};
    std::unique_ptr<MyRadioController> rig;
};

// Driver type numbers as selectDriverType takes them; they have to agree with the settings panel.
// The log names 16 as Kenwood TS-2000.
constexpr int statusPollTs2000 = 16;
constexpr int statusPollSeparator = 18;

} // namespace

TEST_F(StatusPoll, ASeparatorPollsNoAfterTheFirstDrainAndLogsNoPollLine)
{
    open(statusPollSeparator, true);
    LogCapture log;
    // Opening may drain the port too, so the difference is checked and not the total.
    const int drainsBefore = link.drains;
    poll();
    EXPECT_EQ(link.drains - drainsBefore, 1);
    EXPECT_EQ(commands.queries, 0);
    EXPECT_FALSE(rig->radioReport().reportAvailable);
    // A poll that is not made counts as a failed one.
    EXPECT_EQ(rig->pollStatistics().failedRun, 1u);
    EXPECT_FALSE(log.hasLineStartingWith(QStringLiteral("poll:")));
}

TEST_F(StatusPoll, WhileJustOpenedASilentRadioKeepsTheResetFieldsAtEveryPoll)
{
    // Set before open(), so the radio has not answered once when the polls begin.
    commands.answers = false;
    open(statusPollTs2000, true);
    LogCapture log;
    // Repeated, because the fields must hold after every failed poll and not just the first.
    for (int i = 0; i < 3; ++i) {
        poll();
        const RigReport report = rig->radioReport();
        EXPECT_EQ(report.volume, -1);
        EXPECT_EQ(report.squelch, -1);
        EXPECT_EQ(report.currentMode, 1u);
        EXPECT_EQ(report.vfo_limit_high, 160000000u);
        EXPECT_DOUBLE_EQ(report.tciProtocolVersion, 2.0);
        // Counts answered polls: it stays 0 through three failures here, while the split test sees
        // 1 and then 2.
        EXPECT_EQ(report.report_number, 0u);
        EXPECT_TRUE(rig->radioJustOpened());
    }
    // The Kenwood decoder ends a failed poll itself: no timing, no poll lines.
    EXPECT_FALSE(log.hasLineStartingWith(QStringLiteral("poll:")));
}

TEST_F(StatusPoll, InSplitTheOtherVfoIsTheTransmitFrequencyAndTheEchoSendsIt)
{
    // Has to come after SetUp, which clears the preferences, and before open(), which builds the
    // controller.
    Preferences().setString(QStringLiteral("echo_format"), QStringLiteral("Kenwood"));
    link.echoOpen = true;
    open(statusPollTs2000, true);
    rig->showWindow();
    commands.next.rxCycles = 14020000;
    commands.next.altCycles = 14025000;
    // With split on, the transmit frequency comes from the other VFO: 14025000 and not the
    // 14020000 received on.
    commands.next.splitStatus = '1';
    commands.next.currentMode = 12;
    LogCapture log;
    poll();
    RigReport report = rig->radioReport();
    EXPECT_EQ(report.txCycles, 14025000u);
    EXPECT_DOUBLE_EQ(report.altMHz, 14.025);
    // The text carries its length in the first byte, here 8, and the digits start at index 1.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(report.altCyclesStr + 1), report.altCyclesStr[0]),
              QByteArray("14025000"));
    EXPECT_EQ(report.report_number, 1u);
    EXPECT_EQ(link.echoes(), QList<std::uint64_t>{14025000});
    // The time differs from run to run, so just the form is checked, for example "0.12 ms".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d ms$")).match(rig->window()->pollDurationText()).hasMatch())
        << rig->window()->pollDurationText().toStdString();
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("poll: Kenwood TS-2000 via Serial Port, elapsed:")));
    EXPECT_TRUE(log.contains(QStringLiteral("poll:38 bytesRead")));
    // Frequencies are written without trailing zeros, so 14020000 Hz reads 14.02, and mode 12
    // appears as USB.
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral(" RX:14.02 MHz, TX:14.025 MHz, Mode:USB")));
    EXPECT_FALSE(rig->radioJustOpened()) << "the screen update has run";

    commands.next.splitStatus = '0';
    poll();
    // value(1) gives 0 if there was no second echo, so a missing one fails here instead of
    // stopping the program.
    EXPECT_EQ(link.echoes().value(1), 14020000u) << "out of split the receive frequency is echoed";
    EXPECT_EQ(rig->radioReport().report_number, 2u);
}

TEST_F(StatusPoll, SplitAndTransmitAreReadFromTheRecordOnlyWhileThePortIsOpen)
{
    commands.next.rxCycles = 7050000;
    commands.next.splitStatus = '1';
    open(statusPollTs2000, true);
    poll();
    LogCapture log;
    EXPECT_EQ(rig->radioInSplit(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("radioInSplit:[1]")));
    EXPECT_EQ(rig->radioInTransmit(), 0);
    // Only the link is closed; the last report still says split. The 0 below therefore shows that
    // the port is asked before the record.
    link.open = false;
    EXPECT_EQ(rig->radioInSplit(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("radioInSplit:radio port not open")));
    EXPECT_EQ(rig->radioInTransmit(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("radioInTransmit:radio port not open")));
    // Emptied so that the message looked for next can come only from the poll that follows.
    log.clear();
    poll();
    EXPECT_TRUE(log.contains(QStringLiteral("getRadioReport:Radio Serial Port port closed")));
}

// The readers never see a frequency of one publish with the twin of another.
TEST(RigReportSnapshot, ReadersGetWholeCopiesWhileTheWriterPublishes)
{
    RigReportSnapshot snapshot;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        RigReport report;
        // One number feeds all the fields, so a reader can check a copy against itself: after 7
        // the alternate frequency is 5007 and the report number 7.
        for (std::uint64_t hertz = 1; !done.load(); ++hertz) {
            report.setRxCycles(hertz);
            report.setAltCycles(hertz + 5000);
            report.report_number = hertz;
            snapshot.publish(report);
        }
    });
    int torn = 0;
    std::uint64_t last = 0;
    for (int i = 0; i < 200000; ++i) {
        const RigReport copy = snapshot.read();
        // Before the first publish the copy is all zero, and the factor (rxCycles != 0) drops the
        // 5000 for that case. The last comparison catches a copy older than the one read before
        // it.
        if (copy.rxMHz != double(copy.rxCycles) / 1.0e6 || copy.altCycles != copy.rxCycles + 5000 * (copy.rxCycles != 0)
            || copy.report_number != copy.rxCycles || copy.report_number < last)
            ++torn;
        last = copy.report_number;
    }
    // Must come before the join, because the writer loops until it sees the flag.
    done = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}
