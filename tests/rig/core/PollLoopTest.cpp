// The poll loop and the tune requests against a command set that records each
// command with the injected clock's time; split delays pass on that clock.

#include "rig/core/MyRadioController.h"

#include "core/BandPlanLookup.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigControlSwitch.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// 20 m and 40 m, CW below the digital segments.
class PollLoopBandPlan : public BandPlanLookup
{
public:
    QString frequencyToBand(double mhz) const override
    {
        return number(mhz) == 20 ? QStringLiteral("20M") : number(mhz) == 40 ? QStringLiteral("40M") : QStringLiteral("???");
    }
    int frequencyToBandNumeric(double mhz) const override { return number(mhz); }
    QString frequencyToMode(double mhz) const override
    {
        // The tests rely on these limits for the mode a tune asks for: 14.025 lies below 14.07 and
        // gives CW, while 7.05 is past 7.04 and gives LSB.
        if (number(mhz) == 20)
            return mhz < 14.07 ? QStringLiteral("CW") : QStringLiteral("USB");
        if (number(mhz) == 40)
            return mhz < 7.04 ? QStringLiteral("CW") : QStringLiteral("LSB");
        return QStringLiteral("???");
    }

private:
    static int number(double mhz) { return mhz >= 14.0 && mhz <= 14.35 ? 20 : mhz >= 7.0 && mhz <= 7.3 ? 40 : 0; }
};

// Plays the radio behind the controller. Commands arrive on the radio queue while the test thread
// reads the record, so the lists, the next report and the band memory are guarded by one mutex.
// Beyond recording, it imitates a radio that changes its mode by itself when the band changes.
class PollLoopCommands : public RadioCommandSet
{
public:
    std::atomic<bool> answers{true};
    // Called at the start of a poll, before the mutex is taken, so a test can hold a poll open
    // here and still read the commands.
    std::function<void()> duringPoll;
    // Called on the thread that sent the command, after it was recorded and before the next step,
    // so a test can change the world between two steps of a chain.
    std::function<void(const QString &)> afterCommand;

    void setNext(const RigReport &report)
    {
        std::lock_guard lock(m_mutex);
        // The report stays in place until it is replaced, so repeated polls return the same
        // values.
        m_next = report;
    }
    QStringList commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    QList<qint64> times() const
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }

    void selectModel(int) override {}
    bool pollsSelectedModel() const override { return true; }
    bool getRadioReport(RigReport &report) override
    {
        if (duringPoll)
            duringPoll();
        // A refused poll leaves the caller's report unchanged and returns false, which the
        // controller counts as a failure.
        if (!answers)
            return false;
        std::lock_guard lock(m_mutex);
        report = m_next;
        return true;
    }
    int lastError() const override { return 5; }
    void setHertz(quint64 hertz) override
    {
        // add() takes the same mutex, which is not recursive, so it has to finish before the lock
        // below is taken.
        add(QStringLiteral("hertz %1").arg(hertz));
        std::lock_guard lock(m_mutex);
        // As the Yaesu radios' band select does: a new band brings back the
        // mode the radio keeps for it.
        const int band = hertz >= 14000000 ? 20 : 40;
        // With the radio on 40 m in mode 1 and a memory of 12 for 20 m, 14025000 Hz gives band 20
        // and the mode silently becomes 12. A band without a memory keeps the current mode.
        if (band != m_band && m_bandModes.contains(band))
            m_mode = m_bandModes.value(band);
        m_band = band;
    }
    void setModeNumeric(int mode) override
    {
        add(QStringLiteral("mode %1").arg(mode));
        std::lock_guard lock(m_mutex);
        m_mode = mode;
        // The band memory follows the mode that was set, so coming back to this band later recalls
        // it.
        m_bandModes.insert(m_band, mode);
    }
    // The radio's band memories: the mode each band brings back.
    void keepBandModes(int band, int mode, const QMap<int, int> &memories)
    {
        std::lock_guard lock(m_mutex);
        m_band = band;
        m_mode = mode;
        m_bandModes = memories;
    }
    // The mode the radio has ended up in, which can differ from the last mode sent when a
    // frequency command after it changed the band.
    int radioMode() const
    {
        std::lock_guard lock(m_mutex);
        return m_mode;
    }
    void setSplit(bool on) override { add(QStringLiteral("split %1").arg(int(on))); }
    void setVFO(char vfo) override { add(QStringLiteral("vfo %1").arg(QLatin1Char(vfo))); }
    void setVFOBwithVFOA() override { add(QStringLiteral("copyAtoB")); }
    void setCapabilities(const RadioCapabilities &given) override { capabilities = given; }
    RadioCapabilities capabilities;
    bool canTune(double mhz) const override { return mhz >= 0.03 && mhz <= 60.0; }
    void setTime(bool local) override { add(QStringLiteral("time %1").arg(int(local))); }
    void sendRaw(const QByteArray &bytes) override { add(QStringLiteral("raw ") + QString::fromLatin1(bytes.toHex())); }

private:
    void add(const QString &command)
    {
        {
            // The inner scope releases the mutex before afterCommand runs; a callback that reads
            // commands() would deadlock otherwise. Command and time are added under one lock, so
            // entry n of one list belongs to entry n of the other.
            std::lock_guard lock(m_mutex);
            m_commands << command;
            m_times << Clock::nowMSecsSinceEpoch();
        }
        if (afterCommand)
            afterCommand(command);
    }
    mutable std::mutex m_mutex;
    RigReport m_next;
    int m_band = 0;
    int m_mode = 0;
    QMap<int, int> m_bandModes;
    QStringList m_commands;
    QList<qint64> m_times;
};

// Opens and identifies at once; the radio offers CW, LSB and USB.
class PollLoopLink : public NullRadioLink
{
public:
    std::atomic<bool> open{false};
    // Assigns and returns true in one step, so opening cannot fail here. The flag is atomic
    // because tests read and clear it while the controller works on its own queues.
    bool openRadioPort(const PortSettings &, QString *) override { return open = true; }
    void closeRadioPort() override { open = false; }
    bool portIsOpen() const override { return open; }
    bool radioIsAvailable(int) override { return true; }
    // Bit n means mode number n + 1: bits 0, 6 and 11 are the modes 1 (CW), 7 (LSB) and 12 (USB)
    // used in the reports and the expected commands.
    std::uint64_t radioModesSupported() const override { return (1u << 0) | (1u << 6) | (1u << 11); }
};

// Status fields are characters, not numbers: '1' for split on, '0' for off. Without further
// arguments the report describes a receiving radio with no split.
RigReport pollLoopReport(quint64 rx, int mode, char split = '0', quint64 tx = 0)
{
    RigReport report;
    report.rxCycles = rx;
    report.currentMode = std::uint32_t(mode);
    report.VFONumber = '0';
    report.splitStatus = split;
    report.txCycles = tx;
    // The decoder reads the other VFO, which the poll takes as the transmit
    // frequency in split.
    report.altCycles = tx;
    report.RXTX = '0';
    return report;
}

class PollLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        dir = TestEnvironment::makeTempDir(QStringLiteral("rig-poll"));
        BandPlanLookup::install(&plan);
    }
    void TearDown() override
    {
        // The controller goes first, while the band plan it may still consult is installed. Only
        // then is the pointer to plan, a member of this fixture, withdrawn.
        rig.reset();
        BandPlanLookup::install(nullptr);
    }

    // Brings a controller up to the point where polling would begin. The driver is chosen before
    // the port opens, and the tune settings are applied last, after the jobs queued by opening
    // have run.
    void open(MyRadioController::TuneSettings settings = {}, const QString &model = QStringLiteral("Kenwood TS-2000"))
    {
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.link = &link;
        services.commands = &commands;
        services.pause = [](double) {};
        // No timer runs; the call is only noted. Polls therefore happen when a test asks for them,
        // which keeps the statistics and the adaptive intervals exact.
        services.startPollTimer = [this](double) { timerStarted = true; };
        services.stopPollTimer = [] {};
        // Posts through the queue kept here, not through rig: a follow-up can
        // still be handed over while the controller ends, when rig is already
        // null (the controller's own guard then drops it).
        services.afterOnRadioQueue = [this](double milliseconds, std::function<void()> job) {
            // The delay passes by moving the clock and then posting the job at once. Recorded
            // times thus show the exact delay that was asked for, and no test really waits.
            clock.advanceMSecs(qint64(milliseconds));
            tuneQueue->async(std::move(job));
        };
        services.udpRadioReport = [this](double rx, double tx, const QString &band, const QString &mode, double) {
            reports << QString::asprintf("%0.5f %0.5f ", rx, tx) + band + QLatin1Char(' ') + mode;
        };
        // A test that opens again waits for this controller's own timer.
        timerStarted = false;
        rig = std::make_unique<MyRadioController>(std::move(services));
        // Taken before rig control is switched on, since delayed jobs are posted through this
        // pointer.
        tuneQueue = rig->queues().tuneRadio;
        rig->selectRadioDriver(model);
        rig->startRadioController();
        openRigControl(*rig);
        ASSERT_TRUE(TestWait::until([this] { return timerStarted.load(); }));
        // The settings saved on the main queue while opening land first.
        bool flushed = false;
        DispatchQueue::main()->async([&flushed] { flushed = true; });
        ASSERT_TRUE(TestWait::until([&flushed] { return flushed; }));
        rig->setTuneSettings(settings);
    }

    // A poll on the radio queue, as the timer runs it, and its screen update.
    void pollWith(const RigReport &report)
    {
        commands.setNext(report);
        // sync() returns after the poll has finished on the radio queue. The window is updated
        // through events on this thread, which processEvents() then delivers.
        rig->queues().tuneRadio->sync([this] { rig->pollTheRadio(); });
        QCoreApplication::processEvents();
    }

    // The radio queue has run everything queued so far, follow-ups included.
    QStringList settledCommands(int expected)
    {
        // The result of the wait is not checked: if fewer commands arrive, the caller's comparison
        // fails and shows what was sent. The sync() afterwards lets surplus commands arrive too,
        // so they also make the comparison fail.
        TestWait::until([&] { return commands.commands().size() >= expected; });
        rig->queues().tuneRadio->sync([] {});
        return commands.commands();
    }

    static std::shared_ptr<DXSpotObject> spotAt(double mhz, double qsx)
    {
        auto spot = std::make_shared<DXSpotObject>();
        spot->megahertz = mhz;
        spot->qsx_megahertz = qsx;
        return spot;
    }

    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)};
    PollLoopBandPlan plan;
    QString dir;
    RecordingRigServices rigServices;
    PollLoopLink link;
    PollLoopCommands commands;
    std::atomic<bool> timerStarted{false};
    QStringList reports;
    DispatchQueuePtr tuneQueue; // outlives rig, which posts to it until it has ended
    std::unique_ptr<MyRadioController> rig;
};

} // namespace

TEST_F(PollLoop, AGoodPollShowsFrequencyModeBandAndSplitInTheRigWindow)
{
    open();
    // The transmit frequency is 1000 Hz below the receive frequency. No preset covers -1.0 kHz, so
    // the last item, index 6, takes over the text.
    pollWith(pollLoopReport(14020000, 12, '1', 14019000));
    RigWindow *window = rig->window();
    ASSERT_TRUE(TestWait::until([&] { return !window->frequencyDisplay()->text().isEmpty(); }));
    EXPECT_TRUE(window->frequencyDisplay()->text().startsWith(QStringLiteral("14.020")))
        << window->frequencyDisplay()->text().toStdString();
    EXPECT_EQ(window->modeTextField()->text(), QStringLiteral("USB"));
    EXPECT_EQ(window->bandTextField()->text(), QStringLiteral("20M"));
    EXPECT_EQ(window->splitPopUp()->currentIndex(), 6);
    EXPECT_EQ(window->splitPopUp()->itemText(6), QStringLiteral("-1.0 kHz"));
    EXPECT_DOUBLE_EQ(rig->getTxFrequency(), 14.019);
    EXPECT_EQ(rig->currentSplitKhz(), QStringLiteral("-1"));
    EXPECT_EQ(rig->getRxBand(), QStringLiteral("20M"));
    EXPECT_EQ(reports.value(0), QStringLiteral("14.02000 14.01900 20M USB"));

    // 14025000 - 14020000 is 5 kHz, which is the preset at index 4, so the last item has to go
    // back to "Other".
    pollWith(pollLoopReport(14020000, 12, '1', 14025000));
    EXPECT_EQ(window->splitPopUp()->currentIndex(), 4);
    EXPECT_EQ(window->splitPopUp()->itemText(6), QStringLiteral("Other"));
    pollWith(pollLoopReport(14020000, 12));
    EXPECT_EQ(window->splitPopUp()->currentIndex(), 0);
    EXPECT_EQ(rig->currentSplitKhz(), QStringLiteral("0.0"));
    // Three polls were asked for and three are counted, as nothing else polls in this fixture.
    EXPECT_EQ(rig->pollStatistics().successes, 3u);
}

TEST_F(PollLoop, AdaptivePollingWaitsEveryThirdIntervalOnceTheFrequencyStoodStillTwentySeconds)
{
    MyRadioController::TuneSettings settings;
    settings.adaptivePoll = true;
    open(settings);
    pollWith(pollLoopReport(14020000, 12));
    ASSERT_TRUE(TestWait::until([&] { return !rig->window()->frequencyDisplay()->text().isEmpty(); }));
    QList<int> polled;
    for (int tick = 1; tick <= 30; ++tick) {
        // One millisecond over a second puts tick 5 at 5.005 s and tick 20 at 20.02 s after the
        // first poll, just past the whole second, so the limits are not hit exactly.
        clock.advanceMSecs(1001);
        if (rig->timeToPoll()) {
            polled << tick;
            rig->pollTheRadio();
        }
    }
    // Three rhythms follow each other while the frequency stands still: each tick up to 4, every
    // second one up to 18, then every third. Tick 20 would be next in the second rhythm, but by
    // then 20 s have passed and the poll moves to 21.
    EXPECT_EQ(polled, (QList<int>{1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 21, 24, 27}));
}

TEST_F(PollLoop, WithoutAdaptivePollingEveryTickPollsUnlessAPollRunsOrPollingIsOff)
{
    open();
    int polls = 0;
    for (int tick = 0; tick < 5; ++tick) {
        clock.advanceMSecs(1000);
        polls += rig->timeToPoll() ? 1 : 0;
    }
    EXPECT_EQ(polls, 5);

    rig->setPollingDisabled(true);
    EXPECT_FALSE(rig->timeToPoll());
    rig->setPollingDisabled(false);

    std::atomic<bool> inPoll{false};
    std::atomic<bool> release{false};
    // Keeps the poll busy on the radio queue until release is set, so timeToPoll() on the test
    // thread is certain to meet a running poll.
    commands.duringPoll = [&] {
        inPoll = true;
        while (!release)
            std::this_thread::yield();
    };
    rig->queues().tuneRadio->async([this] { rig->pollTheRadio(); });
    ASSERT_TRUE(TestWait::until([&] { return inPoll.load(); }));
    LogCapture log;
    EXPECT_FALSE(rig->timeToPoll());
    EXPECT_TRUE(log.contains(QStringLiteral("timeToPoll:Poll Collision.")));
    release = true;
    rig->queues().tuneRadio->sync([] {});
    // Cleared once the queue is idle, because the function refers to locals of this test that are
    // gone before the controller is closed in TearDown().
    commands.duringPoll = nullptr;
}

TEST_F(PollLoop, ThirtyFailedPollsInARowStopTheDriverAndLeaveRigControlOff)
{
    open();
    commands.answers = false;
    // Ten failures followed by one success show that the run of failures starts again at 0 while
    // the total stays at 10.
    for (int i = 0; i < 10; ++i)
        rig->pollTheRadio();
    commands.answers = true;
    rig->pollTheRadio();
    EXPECT_EQ(rig->pollStatistics().failedRun, 0u);
    EXPECT_EQ(rig->pollStatistics().totalFailures, 10u);

    commands.answers = false;
    LogCapture log;
    // One short of the limit. The earlier ten must not count towards it, or the driver would
    // already have stopped within this loop.
    for (int i = 0; i < 29; ++i)
        rig->pollTheRadio();
    EXPECT_FALSE(log.contains(QStringLiteral("shutting down radio driver")));
    EXPECT_TRUE(link.open);
    rig->pollTheRadio();
    EXPECT_TRUE(log.contains(QStringLiteral("Kenwood TS-2000 poll 30 failed, shutting down radio driver")));
    // Closing the port and clearing the check box happen on other queues, so both are waited for
    // and not checked at once.
    EXPECT_TRUE(TestWait::until([&] { return !link.open; }));
    EXPECT_TRUE(TestWait::until([&] { return !rig->window()->settingsPanel()->rigControlCheckBox()->isChecked(); }));
    EXPECT_FALSE(rig->rigControlEnabled());
    // The rate is not worked out again once the driver stops.
    EXPECT_NEAR(rig->pollStatistics().errorRate, 39.0 / 40.0 * 100.0, 1e-9);
}

TEST_F(PollLoop, ASpotWithQsxIsTunedWithItsSplitWhenFollowingIsOn)
{
    open(); // mode first, QSX followed
    pollWith(pollLoopReport(14000000, 1));
    rig->queueTuneWithSpot(spotAt(14.020, 14.025));
    const QStringList sent = settledCommands(10);
    // The first three commands tune the spot. Then the other VFO is chosen and set to the transmit
    // frequency, VFO 0 is chosen again and set to receive, and split goes on last, once both
    // frequencies are right. The difference of 14.025 and 14.020 is the 5 kHz checked below.
    EXPECT_EQ(sent, (QStringList{"split 0", "mode 1", "hertz 14020000", "vfo 1", "mode 1", "hertz 14025000", "vfo 0",
                                 "mode 1", "hertz 14020000", "split 1"}));
    EXPECT_NEAR(rig->getSplitKhz(), 5.0, 1e-9);
}

// A split asked for while the radio transmits keeps its VFO: the frequency
// and mode steps still go out, the VFO choices do not.
TEST_F(PollLoop, TheVfoStaysAsItIsWhileTheRadioTransmits)
{
    open();
    RigReport transmitting = pollLoopReport(14000000, 1);
    // The poll is how the controller learns that the radio transmits, so the report has to arrive
    // before the split is asked for.
    transmitting.RXTX = '1';
    pollWith(transmitting);
    rig->queueSplitkHz(5.0);
    EXPECT_EQ(settledCommands(5), (QStringList{"mode 1", "hertz 14005000", "mode 1", "hertz 14000000", "split 1"}));
}

// The TS-480's volume and squelch switched off in the preferences stay off
// for the driver the radio opens with.
TEST_F(PollLoop, TheDriverGetsTheFlagsThePreferencesLeave)
{
    Preferences().setBool(QStringLiteral("radio_enable_volume_and_squelch"), false);
    open({}, QStringLiteral("Kenwood TS-480"));
    EXPECT_FALSE(commands.capabilities.mVolumeAndSquelchSupported);
}

// The port gone between two steps of a split: the steps left send nothing
// and say so, and nothing waits on the closed port.
TEST_F(PollLoop, AChainWhosePortClosesMidwaySendsNothingMore)
{
    open();
    pollWith(pollLoopReport(14000000, 1));
    // Closes the port right after the first step of the split, while the steps behind it are still
    // to come.
    commands.afterCommand = [this](const QString &command) {
        if (command == QLatin1String("vfo 1"))
            link.open = false;
    };
    LogCapture log;
    rig->queueSplitkHz(5.0);
    EXPECT_EQ(settledCommands(1), QStringList{"vfo 1"});
    // A step may post a follow-up while the first sync is waiting. Going through the queue once
    // more gives it the chance to run and be recorded.
    rig->queues().tuneRadio->sync([] {});
    EXPECT_EQ(commands.commands(), QStringList{"vfo 1"});
    EXPECT_TRUE(log.contains(QStringLiteral("Radio is NOT Open")));
}

TEST_F(PollLoop, ASpotWithQsxLeavesTheSplitAloneWhenFollowingIsOff)
{
    MyRadioController::TuneSettings settings;
    // The spot still carries a transmit frequency; the setting alone makes the controller ignore
    // it, and no split command goes out, not even one to clear it.
    settings.followQsx = false;
    open(settings);
    pollWith(pollLoopReport(14000000, 1));
    rig->queueTuneWithSpot(spotAt(14.020, 14.025));
    EXPECT_EQ(settledCommands(2), (QStringList{"mode 1", "hertz 14020000"}));
}

// A radio whose band select recalls the band's stored mode: with the mode
// first, every tune path sends the asked mode again after a change of band.
TEST_F(PollLoop, ABandChangeWithTheModeFirstSendsTheModeAgainOnEveryTunePath)
{
    const struct
    {
        const char *path;
        std::function<void(MyRadioController &)> tune;
        QStringList sent;
    } cases[] = {
        {"frequency and mode",
         [](MyRadioController &r) { r.queueFrequencyAndModeString(14.025, QStringLiteral("CW")); },
         {"split 0", "mode 1", "hertz 14025000", "mode 1"}},
        {"frequency", [](MyRadioController &r) { r.queueTuneWithFrequency(14.025); },
         {"mode 1", "hertz 14025000", "mode 1"}},
        {"spot", [](MyRadioController &r) { r.queueTuneWithSpot(spotAt(14.025, 0.0)); },
         {"split 0", "mode 1", "hertz 14025000", "mode 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        open();
        pollWith(pollLoopReport(7050000, 7));
        // On 40 m in LSB; the radio's 20 m memory holds USB.
        commands.keepBandModes(40, 7, {{20, 12}});
        // The record belongs to the fixture and grows over the three cases, so each case looks
        // only at what was added since this count.
        const int before = int(commands.commands().size());
        c.tune(*rig);
        EXPECT_EQ(settledCommands(before + int(c.sent.size())).mid(before), c.sent);
        EXPECT_EQ(commands.radioMode(), 1) << "the radio ends in the asked CW";
        // Ends this controller before the next round opens a new one on the same link and command
        // record.
        rig.reset();
    }
}

TEST_F(PollLoop, ABandChangeWithTheModeLastSendsTheFrequencyAgainAfterTwoDelays)
{
    MyRadioController::TuneSettings settings;
    settings.modeFirst = false;
    open(settings);
    pollWith(pollLoopReport(14200000, 12));
    // From 20 m to 40 m. At 7.05 MHz the band plan gives LSB, mode 7, and the frequency is sent
    // again behind the mode because the band changed.
    rig->queueTuneWithSpot(spotAt(7.050, 0.0));
    const QStringList sent = settledCommands(4);
    ASSERT_EQ(sent, (QStringList{"split 0", "hertz 7050000", "mode 7", "hertz 7050000"}));
    const QList<qint64> at = commands.times();
    // Index 0 is the split command, so these are the gaps from frequency to mode and from mode to
    // the second frequency, each one split delay with the default settings. The last tuned time is
    // that of the final command.
    EXPECT_EQ(at[2] - at[1], 100);
    EXPECT_EQ(at[3] - at[2], 100);
    EXPECT_EQ(rig->radioLastTuned().toMSecsSinceEpoch(), at[3]);
}

TEST_F(PollLoop, ModeFirstSendsTheModeThenTheFrequencyOneSplitDelayLater)
{
    MyRadioController::TuneSettings settings;
    settings.splitDelayMs = 150.0;
    open(settings);
    pollWith(pollLoopReport(14200000, 12));
    rig->queueTuneWithFrequency(14.025);
    ASSERT_EQ(settledCommands(2), (QStringList{"mode 1", "hertz 14025000"}));
    const QList<qint64> at = commands.times();
    // The delay set above, and not the 100 ms seen in the test before, shows that the setting
    // reaches the tune path.
    EXPECT_EQ(at[1] - at[0], 150);
}

// A closed port takes no tune at all: not even the split is cleared.
TEST_F(PollLoop, ATuneQueuedWhileThePortIsClosedSendsNothing)
{
    open();
    pollWith(pollLoopReport(14000000, 1, '1', 14005000));
    rig->window()->settingsPanel()->rigControlCheckBox()->setChecked(false);
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return !link.open.load(); }));
    // The link reports closed before the closing job has ended. Draining its queue makes sure the
    // tune below meets a fully closed radio.
    rig->queues().openCloseRadio->drain();
    rig->queueTuneWithFrequency(14.025);
    // The first sync waits for the tune itself, the second for a follow-up it might have posted.
    // An empty record after just one could be a matter of timing.
    rig->queues().tuneRadio->sync([] {});
    rig->queues().tuneRadio->sync([] {});
    EXPECT_TRUE(commands.commands().isEmpty()) << commands.commands().join(", ").toStdString();
}

TEST_F(PollLoop, BadTuneRequestsAreLoggedAndSendNothing)
{
    open();
    const struct
    {
        double mhz;
        const char *mode;
        const char *logged;
    } cases[] = {
        {0.0, "USB", "queueFrequency:[0.000000] andModeString:[USB] Parameter Error"},
        {-7.0, "USB", "queueFrequency:[-7.000000] andModeString:[USB] Parameter Error"},
        {std::numeric_limits<double>::quiet_NaN(), "USB", "andModeString:[USB] Parameter Error"},
        {14.2, "", "queueFrequency:[14.200000] andModeString:[] Parameter Error"},
    };
    for (const auto &c : cases) {
        LogCapture log;
        rig->queueFrequencyAndModeString(c.mhz, QString::fromLatin1(c.mode));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << c.logged;
    }
    // 100 MHz lies above the 60 MHz that canTune() accepts. The other two requests hold no usable
    // number and no spot, and none of the three may reach the radio.
    rig->queueTuneWithFrequency(100.0); // beyond the radio
    rig->queueSplitkHz(std::numeric_limits<double>::quiet_NaN());
    rig->queueTuneWithSpot(nullptr);
    rig->queues().tuneRadio->sync([] {});
    EXPECT_TRUE(commands.commands().isEmpty()) << commands.commands().join(", ").toStdString();

    // No poll has told the radio's band yet: the mode follows the frequency once more.
    rig->queueFrequencyAndModeString(14.2, QStringLiteral("USB"));
    EXPECT_EQ(settledCommands(4), (QStringList{"split 0", "mode 12", "hertz 14200000", "mode 12"}));
}

TEST_F(PollLoop, DirectSettersOnTheMainThreadGoThroughTheRadioQueue)
{
    open();
    LogCapture log;
    rig->setHertz(14100000);
    EXPECT_TRUE(log.contains(QStringLiteral("setHertz:called on the main thread, queued")));
    EXPECT_EQ(settledCommands(1), QStringList{"hertz 14100000"});

    // The bump is relative, so the radio's frequency has to be known from a poll first: 14100000 -
    // 500 gives 14099500.
    pollWith(pollLoopReport(14100000, 12));
    rig->radioBump(-500);
    // value(1) returns an empty string if there is no second command, so a missing one fails the
    // comparison instead of stopping the test.
    EXPECT_EQ(settledCommands(2).value(1), QStringLiteral("hertz 14099500"));
}

TEST_F(PollLoop, FieldsTheOperatorIsTypingIntoAreLeftAlone)
{
    open();
    pollWith(pollLoopReport(14020000, 12));
    RigWindow *window = rig->window();
    ASSERT_TRUE(TestWait::until([&] { return window->modeText() == QLatin1String("USB"); }));
    const QString shown = window->frequencyText();
    // These signals mark both fields as being edited, as focus in them would. From here on, polls
    // may update the band but not these two texts.
    emit window->modeEditingBegan();
    emit window->frequencyEditingBegan();
    pollWith(pollLoopReport(7050000, 7));
    // Waiting for the band proves that the second poll has reached the window, so the unchanged
    // texts below are not just a late update.
    ASSERT_TRUE(TestWait::until([&] { return window->bandTextField()->text() == QLatin1String("40M"); }));
    EXPECT_EQ(window->modeText(), QStringLiteral("USB"));
    EXPECT_EQ(window->frequencyText(), shown);

    // Once the operator is done, the mode field follows the radio again and
    // the frequency field's text is tuned, as typed.
    emit window->modeEditingEnded();
    emit window->frequencyEditingEnded();
    // The field still shows 14.020 while the radio is on 7.05, and the text wins. The check looks
    // for this one command, as mode commands may go out around it.
    EXPECT_TRUE(settledCommands(1).contains(QStringLiteral("hertz 14020000")));
    pollWith(pollLoopReport(7050000, 7));
    EXPECT_TRUE(TestWait::until([&] { return window->modeText() == QLatin1String("LSB"); }));
}

// Asked half way through a minute, the clock is set 20 ms before the next.
TEST_F(PollLoop, ARadioWithAClockIsSetOnceItAnswers)
{
    // Stored before opening, because the controller sets the clock by itself once the radio
    // answers; the test never asks for it. UTC gives the argument 0, for not local.
    Preferences().setString(QStringLiteral("set_time_string"), QStringLiteral("UTC"));
    open({}, QStringLiteral("Icom IC-7300"));
    EXPECT_EQ(settledCommands(1), QStringList{QStringLiteral("time 0")});
}

TEST_F(PollLoop, TheClockIsSetJustBeforeTheNextMinute)
{
    open();
    clock.set(QDateTime(QDate(2026, 3, 1), QTime(12, 7, 30), Qt::UTC));
    rig->queueSetTimeOnMinute(true);
    // From 12:07:30 the wait is 29.98 s, which passes on the manual clock through the delayed job.
    // The command therefore finds the clock at 12:07:59.980, and true asks for local time.
    EXPECT_EQ(settledCommands(1), QStringList{QStringLiteral("time 1")});
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 1), QTime(12, 7, 59, 980), Qt::UTC));
}
