#include "rig/core/MyRadioController.h"

#include "rig/core/RadioSetList.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// The transport as the lifecycle sees it: opens when told to, answers the
// identification on a chosen try, records the rest.
class FakeRadioLink : public RadioLink
{
public:
    int answerOnTry = 1; // 0: never
    bool opens = true;
    double standbyWait = 0.0;
    std::function<void(int attempt)> duringTry;

    bool openRadioPort(const PortSettings &settings, QString *failure) override
    {
        add(QStringLiteral("open:%1@%2").arg(settings.portName).arg(settings.baud));
        if (!opens) {
            *failure = QStringLiteral("2 No such file or directory");
            return false;
        }
        open = true;
        return true;
    }
    void closeRadioPort() override
    {
        if (open)
            add(QStringLiteral("close"));
        open = false;
    }
    bool portIsOpen() const override { return open; }
    bool usesDevice(const QString &node) const override { return open && node == QLatin1String("/dev/ttyUSB0"); }
    bool deviceReady() const override { return true; }
    QString handshakeBits() const override { return QStringLiteral("01100110"); }
    void setRigControlOn(bool) override {}
    void readUnsolicited() override {}
    bool radioIsAvailable(int) override
    {
        const int attempt = ++tries;
        add(QStringLiteral("try:%1").arg(attempt));
        if (duringTry)
            duringTry(attempt);
        return answerOnTry > 0 && attempt >= answerOnTry;
    }
    std::uint64_t radioModesSupported() const override { return 0b11; } // CW, CW-R
    double setPowerStandby(int, bool standby) override
    {
        add(QStringLiteral("standby:%1").arg(standby));
        return standby ? 0.0 : standbyWait;
    }
    void sendClosingCommands(int) override { add(QStringLiteral("closingCommands")); }
    bool openEchoPort(const QString &name, int baud) override
    {
        add(QStringLiteral("echo:%1@%2").arg(name).arg(baud));
        return true;
    }
    void closeEchoPort() override {}
    bool echoPortIsOpen() const override { return false; }
    void echoFrequency(const QString &, std::uint8_t, std::uint64_t, int, bool) override {}

    QStringList calls() const
    {
        std::lock_guard lock(mutex);
        return m_calls;
    }
    std::atomic<int> tries{0};
    std::atomic<bool> open{false};

private:
    void add(const QString &call)
    {
        std::lock_guard lock(mutex);
        m_calls << call;
    }
    mutable std::mutex mutex;
    QStringList m_calls;
};

class ConnectionLifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        dir = TestEnvironment::makeTempDir(QStringLiteral("rig-connection"));
    }

    std::unique_ptr<MyRadioController> make(const QString &driver = QStringLiteral("Kenwood TS-2000"))
    {
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.link = &link;
        services.pause = [this](double seconds) {
            std::lock_guard lock(mutex);
            pauses.push_back(seconds);
        };
        services.notify = [this](const QString &title, const QString &text) {
            notes << title + QLatin1Char('|') + text;
        };
        services.startPollTimer = [this](double interval) { pollInterval = interval; };
        services.stopPollTimer = [] {};
        auto rig = std::make_unique<MyRadioController>(std::move(services));
        rig->selectRadioDriver(driver);
        rig->startRadioController();
        QObject::connect(rig->window(), &RigWindow::statusShown, [this](const QString &text) { statuses << text; });
        return rig;
    }

    static void switchOn(MyRadioController &rig, const QString &port = QStringLiteral("/dev/ttyUSB0"))
    {
        RigSettingsPanel *panel = rig.window()->settingsPanel();
        panel->radioPortNamePopUp()->setEditText(port);
        panel->popup(QStringLiteral("radiobaud_name"))->setCurrentText(QStringLiteral("9600"));
        panel->rigControlCheckBox()->setChecked(true);
        rig.openCloseRadio(QStringLiteral("test"));
    }

    std::vector<double> recordedPauses()
    {
        std::lock_guard lock(mutex);
        return pauses;
    }

    RecordingRigServices rigServices;
    FakeRadioLink link;
    QString dir;
    std::mutex mutex;
    std::vector<double> pauses;
    QStringList notes;
    QStringList statuses;
    std::atomic<double> pollInterval{0.0};
};

} // namespace

TEST_F(ConnectionLifecycle, ARadioAnsweringOnTheThirdTryIsAcceptedAndPolled)
{
    auto rig = make();
    link.answerOnTry = 3;
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Kenwood TS-2000 is available.")); }));
    EXPECT_EQ(statuses.filter(QStringLiteral("tries")),
              (QStringList{"Starting Kenwood TS-2000 driver, tries: 1", "Starting Kenwood TS-2000 driver, tries: 2",
                           "Starting Kenwood TS-2000 driver, tries: 3"}));
    EXPECT_EQ(statuses.last(), QStringLiteral("Kenwood TS-2000 is available."));
    EXPECT_EQ(link.calls().mid(0, 4), (QStringList{"open:/dev/ttyUSB0@9600", "try:1", "try:2", "try:3"}));
    // Each failed try is followed by the rest of its second.
    const std::vector<double> waits = recordedPauses();
    ASSERT_GE(waits.size(), 3u);
    EXPECT_DOUBLE_EQ(waits.front(), MyRadioController::pauseAfterRadioPortOpen);
    EXPECT_GT(waits[1], 0.5);
    EXPECT_LE(waits[1], 1.0);
    EXPECT_TRUE(rig->radioJustOpened());
    EXPECT_FALSE(rig->pollingDisabled());
    EXPECT_FALSE(rig->isPollInProgress());
    EXPECT_DOUBLE_EQ(pollInterval.load(), 1.0);
    EXPECT_TRUE(rig->portIsOpen());
    EXPECT_TRUE(rig->radioHasMode(1));
    EXPECT_TRUE(rig->window()->modeDisplayPopUp()->itemData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(rig->window()->modeDisplayPopUp()->itemData(11, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(rig->savedPort(), QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(ConnectionLifecycle, FiveSilentTriesCloseThePortAndSayTheRadioIsNotConnected)
{
    auto rig = make();
    link.answerOnTry = 0;
    LogCapture log;
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio NOT Connected|Kenwood TS-2000 is NOT Available.")); }));
    EXPECT_EQ(link.tries.load(), 5);
    EXPECT_FALSE(link.open.load());
    EXPECT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("startRadioDriver:Radio is NOT Available.")); }));
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    EXPECT_FALSE(rig->rigControlEnabled());
    EXPECT_TRUE(rig->pollingDisabled());
    EXPECT_EQ(statuses.last(), QStringLiteral("Kenwood TS-2000 is NOT Available."));
}

TEST_F(ConnectionLifecycle, SwitchingOffWhileIdentifyingStopsAfterThatTry)
{
    auto rig = make();
    link.answerOnTry = 0;
    MyRadioController *controller = rig.get();
    link.duringTry = [controller](int attempt) {
        if (attempt != 2)
            return;
        DispatchQueue::main()->async([controller] {
            controller->window()->settingsPanel()->rigControlCheckBox()->setChecked(false);
            controller->openCloseRadio(QStringLiteral("test"));
        });
        TestWait::until([controller] { return !controller->rigControlEnabled(); });
    };
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return !link.open.load() && link.calls().contains(QStringLiteral("close")); }));
    rig->queues().openCloseRadio->drain();
    EXPECT_EQ(link.tries.load(), 2);
    EXPECT_EQ(link.calls().count(QStringLiteral("close")), 1);
    EXPECT_FALSE(rig->portIsOpen());
}

// A Yaesu FT dx10 that was off needs 4 s after waking before it answers.
TEST_F(ConnectionLifecycle, StandbyOnQuitWakesTheRadioAndWaitsBeforeIdentifying)
{
    Preferences().setBool(QStringLiteral("power_standby_on_quit"), true);
    auto rig = make(QStringLiteral("Yaesu FT dx10"));
    ASSERT_TRUE(rig->capabilities().mPowerStandBySupported);
    link.standbyWait = 4.0;
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Yaesu FT dx10 is available.")); }));
    const QStringList calls = link.calls();
    EXPECT_LT(calls.indexOf(QStringLiteral("standby:0")), calls.indexOf(QStringLiteral("try:1")));
    const std::vector<double> waits = recordedPauses();
    EXPECT_NE(std::find(waits.begin(), waits.end(), 4.0), waits.end());

    notes.clear();
    rig->shutDown();
    EXPECT_FALSE(link.open.load()) << "quit closes the port";
    const QStringList atQuit = link.calls();
    EXPECT_TRUE(atQuit.contains(QStringLiteral("standby:1")));
    EXPECT_LT(atQuit.lastIndexOf(QStringLiteral("standby:1")), atQuit.lastIndexOf(QStringLiteral("closingCommands")));
    DispatchQueue::main()->drain();
    EXPECT_TRUE(notes.filter(QStringLiteral("NOT Connected")).isEmpty()) << "no notification while quitting";
}

TEST_F(ConnectionLifecycle, AMissingPortNameOrAPortThatWillNotOpenLeavesRigControlOff)
{
    auto rig = make();
    switchOn(*rig, QString());
    EXPECT_EQ(statuses.last(), QStringLiteral("Invalid Radio Port Name Selected."));
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    EXPECT_TRUE(link.calls().isEmpty());

    link.opens = false;
    LogCapture log;
    switchOn(*rig, QStringLiteral("/dev/ttyUSB9"));
    ASSERT_TRUE(TestWait::until([&] { return !rig->window()->settingsPanel()->rigControlCheckBox()->isChecked(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("openCloseRadio:Radio serial port /dev/ttyUSB9 open failed.")));
    EXPECT_TRUE(statuses.last().contains(QStringLiteral("No such file or directory")));
    EXPECT_EQ(link.tries.load(), 0);
}

TEST_F(ConnectionLifecycle, ARadioSetSwitchWithTheRadioOnClosesAppliesAndReopens)
{
    RadioSetList sets(dir + QStringLiteral("/sets.plist"));
    sets.load();
    sets[1].portType = QStringLiteral("Serial Port");
    sets[1].portName = QStringLiteral("/dev/ttyUSB3");
    sets[1].driverName = QStringLiteral("Kenwood TS-590S");
    sets[1].settingName = QStringLiteral("2 Kenwood TS-590S");
    ASSERT_TRUE(sets.save());
    auto rig = make();
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Kenwood TS-2000 is available.")); }));
    rig->radioSetChangedToIndex(1);
    ASSERT_TRUE(TestWait::until([&] { return link.calls().contains(QStringLiteral("open:/dev/ttyUSB3@1200")); }));
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Kenwood TS-590S is available.")); }));
    const QStringList calls = link.calls();
    EXPECT_LT(calls.indexOf(QStringLiteral("close")), calls.indexOf(QStringLiteral("open:/dev/ttyUSB3@1200")));
    EXPECT_TRUE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
}

TEST_F(ConnectionLifecycle, AUsbRadioThatGoesAndComesBackIsReopened)
{
    auto rig = make();
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return rig->portIsOpen() && !rig->isPollInProgress() && rig->radioJustOpened(); }));
    DispatchQueue::main()->drain();
    rig->portsChanged(false, {QStringLiteral("/dev/ttyUSB0")});
    ASSERT_TRUE(TestWait::until([&] { return !link.open.load(); }));
    rig->queues().openCloseRadio->drain();
    DispatchQueue::main()->drain();
    EXPECT_TRUE(rig->wasConnected());
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    rig->portsChanged(true, {QStringLiteral("/dev/ttyUSB0")});
    EXPECT_TRUE(TestWait::until([&] { return link.calls().count(QStringLiteral("open:/dev/ttyUSB0@9600")) == 2; }));
}
