#include "rig/core/MyRadioController.h"

#include "core/UserAlert.h"
#include "platform/Clock.h"
#include "rig/core/FlexConnectionState.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioSetList.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
            *failure = QStringLiteral("2 - No such file or directory");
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
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            alerts << alert.message + QLatin1Char('|') + alert.informativeText;
        });
    }
    void TearDown() override { UserAlertPresenter::setPresenter({}); }

    std::unique_ptr<MyRadioController> make(const QString &driver = QStringLiteral("Kenwood TS-2000"))
    {
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.link = &link;
        services.pause = [this](double seconds) {
            {
                std::lock_guard lock(mutex);
                pauses.push_back(seconds);
            }
            if (duringPause)
                duringPause();
        };
        services.notify = [this](const QString &title, const QString &text) {
            notes << title + QLatin1Char('|') + text;
        };
        services.startPollTimer = [this](double interval) { pollInterval = interval; };
        services.beep = [this] { ++beeps; };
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
    QStringList alerts;
    int beeps = 0;
    std::atomic<double> pollInterval{0.0};
    // Runs inside every wait of the controller's queues.
    std::function<void()> duringPause;
};

} // namespace

TEST_F(ConnectionLifecycle, ARadioAnsweringOnTheThirdTryIsAcceptedAndPolled)
{
    auto rig = make();
    link.answerOnTry = 3;
    // The second try takes 300 ms of program time; the wall clock has no say.
    ManualClock clock(QDateTime(QDate(2026, 3, 9), QTime(7, 0), Qt::UTC));
    link.duringTry = [&clock](int attempt) {
        if (attempt == 2)
            clock.advanceMSecs(300);
    };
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
    EXPECT_DOUBLE_EQ(waits.front(), 0.1);
    EXPECT_DOUBLE_EQ(waits[1], 1.0);
    EXPECT_DOUBLE_EQ(waits[2], 0.7);
    EXPECT_TRUE(rig->radioJustOpened());
    EXPECT_FALSE(rig->pollingDisabled());
    EXPECT_FALSE(rig->isPollInProgress());
    EXPECT_DOUBLE_EQ(pollInterval.load(), 1.0);
    EXPECT_TRUE(rig->portIsOpen());
    EXPECT_TRUE(rig->radioHasMode(1));
    EXPECT_TRUE(rig->window()->modeDisplayPopUp()->itemData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(rig->window()->modeDisplayPopUp()->itemData(11, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(rig->savedPort(), QStringLiteral("/dev/ttyUSB0"));
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    EXPECT_EQ(panel->rigControlToolTip(), QStringLiteral("Kenwood TS-2000 is connected"));
    EXPECT_TRUE(panel->radioPortNamePopUp()->toolTip().startsWith(QStringLiteral("Choose the USB/Serial adapter")));
    EXPECT_EQ(panel->rigControlTitle(), QStringLiteral("Rig control"));
    EXPECT_TRUE(rig->window()->radioControlsEnabled());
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
    const QString driverBefore = Preferences().stringValue(QStringLiteral("radiodriver_name"));
    const QByteArray setsBefore = fileBytes(dir + QStringLiteral("/sets.plist"));
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return !link.open.load() && link.calls().contains(QStringLiteral("close")); }));
    rig->queues().openCloseRadio->drain();
    DispatchQueue::main()->drain();
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("radiodriver_name")), driverBefore);
    EXPECT_EQ(fileBytes(dir + QStringLiteral("/sets.plist")), setsBefore);
    EXPECT_EQ(rig->currentDriverName(), QStringLiteral("Kenwood TS-2000"));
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
    DispatchQueue::main()->drain();
    EXPECT_EQ(alerts, QStringList{"Invalid Radio Port Name Selected.|"});
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    EXPECT_EQ(rig->window()->radioConnectedTextField()->text(), QStringLiteral("NO"));
    EXPECT_TRUE(link.calls().isEmpty());

    link.opens = false;
    LogCapture log;
    switchOn(*rig, QStringLiteral("/dev/ttyUSB9"));
    ASSERT_TRUE(TestWait::until([&] { return !rig->window()->settingsPanel()->rigControlCheckBox()->isChecked(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("openCloseRadio:Radio serial port /dev/ttyUSB9 open failed.")));
    DispatchQueue::main()->drain();
    EXPECT_EQ(alerts.last(), QStringLiteral("Unable to Open Radio Port.|Kenwood TS-2000 on port /dev/ttyUSB9\n2 - No such file or directory"));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(rig->window()->radioControlsEnabled());
    EXPECT_EQ(rig->window()->settingsPanel()->rigControlTitle(), QStringLiteral("Rig control"));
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
    // Another adapter is not the radio.
    rig->portsChanged(true, {QStringLiteral("/dev/ttyUSB1")});
    rig->queues().openCloseRadio->drain();
    EXPECT_EQ(link.calls().count(QStringLiteral("open:/dev/ttyUSB0@9600")), 1);
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    rig->portsChanged(true, {QStringLiteral("/dev/ttyUSB0")});
    EXPECT_TRUE(TestWait::until([&] { return link.calls().count(QStringLiteral("open:/dev/ttyUSB0@9600")) == 2; }));
}

namespace {

RigSettingsPanel *choosePort(MyRadioController &rig, int portType, const QString &name)
{
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    if (portType < 0)
        panel->radioPortTypePopUp()->setCurrentIndex(-1);
    else
        panel->selectPortType(portType);
    if (portType == RigPreferences::Rigctld || portType == RigPreferences::RawTcp)
        panel->setTcpAddressText(name);
    else
        panel->radioPortNamePopUp()->setEditText(name);
    panel->rigControlCheckBox()->setChecked(true);
    return panel;
}

int typeOf(const char *title) { return RadioModelTable::typeOfTitle(QString::fromLatin1(title)).value_or(-1); }

} // namespace

TEST(PauseAfterRadioPortOpen, FastIcomAndXieGuRadiosWaitThreeSecondsAtHighSpeed)
{
    const struct
    {
        int portType;
        const char *baud;
        const char *model;
        double seconds;
    } cases[] = {
        {RigPreferences::Serial, "38400", "Icom IC-7300", 3.0},
        {RigPreferences::Serial, "115200", "Icom IC-7300", 3.0},
        {RigPreferences::Serial, "19200", "Icom IC-7300", 0.1},
        {RigPreferences::Serial, "", "Icom IC-7300", 0.1},
        {RigPreferences::Serial, "38400", "XieGu G90", 3.0},
        {RigPreferences::Serial, "9600", "XieGu G90", 0.1},
        {RigPreferences::Serial, "115200", "Kenwood TS-2000", 0.1},
        {RigPreferences::Router, "115200", "Icom IC-7300", 0.1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(MyRadioController::pauseAfterRadioPortOpen(c.portType, QString::fromLatin1(c.baud),
                                                                    typeOf(c.model)),
                         c.seconds)
            << c.model << " at " << c.baud;
}

TEST_F(ConnectionLifecycle, AnIc7300At38400WaitsThreeSecondsAndAnEmptyBaudOpensAt9600)
{
    auto rig = make(QStringLiteral("Icom IC-7300"));
    RigSettingsPanel *panel = choosePort(*rig, RigPreferences::Serial, QStringLiteral("/dev/ttyUSB0"));
    panel->popup(QStringLiteral("radiobaud_name"))->setCurrentText(QStringLiteral("38400"));
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Icom IC-7300 is available.")); }));
    EXPECT_DOUBLE_EQ(recordedPauses().front(), 3.0);
    EXPECT_EQ(link.calls().first(), QStringLiteral("open:/dev/ttyUSB0@38400"));

    Preferences().setString(QStringLiteral("radiobaud_name"), QString());
    auto empty = make(QStringLiteral("Kenwood TS-2000"));
    empty->window()->settingsPanel()->popup(QStringLiteral("radiobaud_name"))->setEditable(true);
    empty->window()->settingsPanel()->popup(QStringLiteral("radiobaud_name"))->setEditText(QString());
    choosePort(*empty, RigPreferences::Serial, QStringLiteral("/dev/ttyUSB1"));
    empty->openCloseRadio(QStringLiteral("test"));
    EXPECT_TRUE(TestWait::until([&] { return link.calls().contains(QStringLiteral("open:/dev/ttyUSB1@9600")); }));
}

// Every failure leaves the rig off, its controls disabled and the button
// titled as before, with the alert the operator needs.
TEST_F(ConnectionLifecycle, EachOpenFailureLeavesTheRigOffWithItsAlert)
{
    const struct
    {
        const char *model;
        int portType;
        const char *port;
        const char *alert; // empty: none
    } cases[] = {
        {"Kenwood TS-2000", RigPreferences::Router, "", "Invalid Radio Port Name Selected.|"},
        {"Kenwood TS-2000", RigPreferences::Rigctld, "localhost:4532",
         "Unable to Open rigctld socket.|Invalid radio selection:Kenwood TS-2000 for this radio port type: Hamlib rigctld"},
        {"Kenwood TS-2000", RigPreferences::RawTcp, "localhost", "Unable to Open rigctld socket.|Can't open socket at localhost"},
        {"Hamlib NET rigctl", RigPreferences::Rigctld, "localhost", "Unable to Open rigctld socket.|Can't open socket at localhost"},
        {"Kenwood TS-2000", RigPreferences::RawTcp, "host:0", "Unable to Open rigctld socket.|Can't open socket at host:0"},
        {"Kenwood TS-2000", RigPreferences::RawTcp, "host:abc", "Unable to Open rigctld socket.|Can't open socket at host:abc"},
        {"Hamlib NET rigctl", RigPreferences::Rigctld, "localhost:4532",
         "Unable to Open rigctld socket.|There is no rigctld client."},
        {"Kenwood TS-2000", -1, "/dev/ttyUSB0", ""},
        {"Flex 6600", RigPreferences::FlexRadio, "MyFlex", ""},
        {"SunSDR2 PRO", RigPreferences::TciServer, "ws://127.0.0.1:40001", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.portType) + " " + c.port);
        auto rig = make(QString::fromLatin1(c.model));
        const QByteArray setsBefore = fileBytes(dir + QStringLiteral("/sets.plist"));
        alerts.clear();
        choosePort(*rig, c.portType, QString::fromLatin1(c.port));
        rig->openCloseRadio(QStringLiteral("test"));
        RigSettingsPanel *panel = rig->window()->settingsPanel();
        ASSERT_TRUE(TestWait::until([&] { return !panel->rigControlCheckBox()->isChecked(); }));
        rig->queues().openCloseRadio->drain();
        DispatchQueue::main()->drain();
        EXPECT_EQ(alerts, c.alert[0] ? QStringList{QString::fromLatin1(c.alert)} : QStringList());
        EXPECT_FALSE(rig->rigControlEnabled());
        EXPECT_FALSE(rig->window()->radioControlsEnabled());
        EXPECT_NE(panel->rigControlTitle(), QStringLiteral("Opening..."));
        EXPECT_TRUE(link.calls().isEmpty()) << link.calls().join(", ").toStdString();
        EXPECT_EQ(fileBytes(dir + QStringLiteral("/sets.plist")), setsBefore);
        EXPECT_EQ(rig->currentDriverName(), QString::fromLatin1(c.model));
    }
}

TEST_F(ConnectionLifecycle, RigctldOpensThroughItsClientAndItsErrorIsShown)
{
    auto rig = make(QStringLiteral("Hamlib NET rigctl"));
    QStringList opened;
    QString refusal = QStringLiteral("Connection refused");
    rig->networkOpeners().openTCPRadio = [&](const QString &host, int port, QString *error) {
        opened << QStringLiteral("%1@%2").arg(host).arg(port);
        *error = refusal;
        return refusal.isEmpty();
    };
    choosePort(*rig, RigPreferences::Rigctld, QStringLiteral("127.0.0.1:4532"));
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.last(), QStringLiteral("Unable to Open rigctld socket.|Connection refused"));
    EXPECT_EQ(opened, QStringList{"127.0.0.1@4532"});

    refusal.clear();
    choosePort(*rig, RigPreferences::Rigctld, QStringLiteral("127.0.0.1:4532"));
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Hamlib NET rigctl is available.")); }));
    EXPECT_EQ(rig->window()->settingsPanel()->rigControlToolTip(), QStringLiteral("Hamlib NET rigctl is connected"));
    EXPECT_TRUE(rig->window()->radioControlsEnabled());
}

TEST_F(ConnectionLifecycle, TciOpensTheWebSocketAndItsClientStartsTheDriver)
{
    auto rig = make(QStringLiteral("SunSDR2 PRO"));
    QStringList urls;
    std::atomic<bool> connected{false};
    int closes = 0;
    rig->networkOpeners().openTciRadio = [&](const QString &url) {
        urls << url;
        return true;
    };
    rig->networkOpeners().tciConnected = [&] { return connected.load(); };
    rig->networkOpeners().closeTciRadio = [&] { ++closes; };
    choosePort(*rig, RigPreferences::TciServer, QStringLiteral("ws://127.0.0.1:40001"));
    rig->openCloseRadio(QStringLiteral("test"));
    EXPECT_EQ(urls, QStringList{"ws://127.0.0.1:40001"});
    EXPECT_TRUE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    connected = true;
    rig->startNetworkRadioDriver();
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|SunSDR2 PRO is available.")); }));
    EXPECT_TRUE(rig->portIsOpen());
    rig->window()->settingsPanel()->rigControlCheckBox()->setChecked(false);
    rig->openCloseRadio(QStringLiteral("test"));
    EXPECT_TRUE(TestWait::until([&] { return closes == 1; }));
}

// A FlexRadio found by discovery under its name in another case, opened,
// connected; a multiFLEX radio with no GUI client says so.
TEST_F(ConnectionLifecycle, AFlexRadioIsFoundConnectedAndBound)
{
    auto rig = make(QStringLiteral("Flex 6600"));
    MyRadioController *controller = rig.get();
    QStringList flex;
    RadioNetworkOpeners &network = rig->networkOpeners();
    network.availableRadioInstances = [] {
        return QList<RadioNetworkOpeners::FlexRadioRecord>{{QStringLiteral("Other"), 3.1, false},
                                                           {QStringLiteral("MyFlex"), 3.1, true}};
    };
    network.openFlexRadioInstance = [&flex, controller](const QString &name) {
        flex << QStringLiteral("open:") + name;
        controller->setRadioConnectionState(FlexConnectionState::connected);
        return true;
    };
    network.setFlexIsGui = [&flex](bool gui) { flex << QStringLiteral("gui:%1").arg(gui); };
    network.subscribeFlex = [&flex](const QString &what) { flex << QStringLiteral("sub ") + what; };
    choosePort(*rig, RigPreferences::FlexRadio, QStringLiteral("myflex"));
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Flex 6600 is available.")); }));
    EXPECT_EQ(flex, (QStringList{"open:MyFlex", "gui:0", "sub meter all", "sub tx all", "sub spots all", "sub client all"}));
    EXPECT_TRUE(notes.contains(QStringLiteral("No GUI Clients|There are no multiFLEX GUI clients to bind to.")));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("flexradio_port_name")), QStringLiteral("MyFlex"));
    EXPECT_TRUE(rig->portIsOpen());
    // Three seconds for the GUI clients, in tenths.
    const std::vector<double> waits = recordedPauses();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 0.1), 30);
}

TEST_F(ConnectionLifecycle, AFlexRadioNotFoundOrNotConnectedLeavesTheRigOff)
{
    auto rig = make(QStringLiteral("Flex 6600"));
    LogCapture log;
    QList<RadioNetworkOpeners::FlexRadioRecord> radios;
    rig->networkOpeners().availableRadioInstances = [&radios] { return radios; };
    RigSettingsPanel *panel = choosePort(*rig, RigPreferences::FlexRadio, QStringLiteral("MyFlex"));
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return !panel->rigControlCheckBox()->isChecked(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("openCloseRadio:radio instance not found after 10.00 seconds")));
    EXPECT_TRUE(TestWait::until([&] { return rigServices.calls().contains(QStringLiteral("waitOnFlexDiscovery:openFailed:1")); }));
    EXPECT_TRUE(rigServices.calls().contains(QStringLiteral("waitOnFlexDiscovery:openCloseRadio:1")));
    EXPECT_EQ(panel->rigControlToolTip(), QStringLiteral("Radio NOT Connected"));

    radios = {{QStringLiteral("MyFlex"), 1.4, false}};
    rig->networkOpeners().openFlexRadioInstance = [&rig](const QString &) {
        rig->setRadioConnectionState(1);
        return true;
    };
    choosePort(*rig, RigPreferences::FlexRadio, QStringLiteral("MyFlex"));
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("openCloseRadio:flex radio connection:connecting, timeout")); }));
    ASSERT_TRUE(TestWait::until([&] { return !panel->rigControlCheckBox()->isChecked(); }));
    DispatchQueue::main()->drain();
    EXPECT_EQ(panel->rigControlTitle(), QStringLiteral("Radio NOT Connected"));
    EXPECT_EQ(link.tries.load(), 0);
}

// The discovery wait: refused without discovery, one at a time, and a wait
// that finds no radio restarts discovery on the main thread.
TEST_F(ConnectionLifecycle, TheDiscoveryWaitRunsOnceAndRestartsDiscoveryWhenNothingCame)
{
    auto rig = make(QStringLiteral("Flex 6600"));
    LogCapture log;
    const DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("flex-discovery-wait-test"));
    queue->async([&rig] { rig->waitOnFlexDiscovery(QStringLiteral("first"), 1.0); });
    ASSERT_TRUE(queue->drain());
    EXPECT_TRUE(log.contains(QStringLiteral("waitOnFlexDiscovery:[first]: no radio factory!")));

    bool running = true;
    rig->networkOpeners().flexDiscoveryRunning = [&running] { return running; };
    bool nested = false;
    duringPause = [&] {
        if (std::exchange(nested, true))
            return;
        rig->waitOnFlexDiscovery(QStringLiteral("second"), 1.0);
    };
    queue->async([&rig] { rig->waitOnFlexDiscovery(QStringLiteral("openFailed"), 1.0); });
    ASSERT_TRUE(queue->drain());
    duringPause = nullptr;
    EXPECT_TRUE(log.contains(QStringLiteral("waitOnFlexDiscovery:[second]: already running")));
    EXPECT_TRUE(log.contains(QStringLiteral("waitOnFlexDiscovery:[openFailed]: 0 available flex radios after 1.00 seconds")));
    // 2 ms steps on the waiting queue, never on the main thread.
    const std::vector<double> waits = recordedPauses();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 0.002), 500);
    ASSERT_TRUE(TestWait::until([&] { return rigServices.calls().contains(QStringLiteral("startFlexDiscovery:1")); }));
    const QStringList calls = rigServices.calls();
    EXPECT_EQ(calls.mid(calls.lastIndexOf(QStringLiteral("startFlexDiscovery:0"))),
              (QStringList{"startFlexDiscovery:0", "startFlexDiscovery:1"}));
    rig->waitOnFlexDiscovery(QStringLiteral("main"), 1.0);
    EXPECT_TRUE(log.contains(QStringLiteral("waitOnFlexDiscovery:refused on the main thread, caller:[main]")));
}

// The port pop-up follows discovery's list while port type 2 is chosen, and
// the saved radio is selected whatever the case of its saved name.
TEST_F(ConnectionLifecycle, ThePortPopUpListsDiscoveredRadiosAndRestoresTheSavedOne)
{
    auto rig = make(QStringLiteral("Flex 6600"));
    QList<RadioNetworkOpeners::FlexRadioRecord> radios{{QStringLiteral("Other"), 3.1, false},
                                                       {QStringLiteral("MyFlex"), 3.1, true}};
    rig->networkOpeners().availableRadioInstances = [&radios] { return radios; };
    Preferences().setString(QStringLiteral("flexradio_port_name"), QStringLiteral("myflex"));
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    panel->selectPortType(RigPreferences::Serial);
    rig->flexDiscoveryNotification(2);
    DispatchQueue::main()->drain();
    EXPECT_EQ(panel->radioPortNamePopUp()->findText(QStringLiteral("Other")), -1) << "not while port type 0 is chosen";

    panel->selectPortType(RigPreferences::FlexRadio);
    rig->flexDiscoveryNotification(2);
    ASSERT_TRUE(TestWait::until([&] { return panel->radioPortNamePopUp()->count() == 2; }));
    EXPECT_EQ(panel->radioPortNamePopUp()->itemText(0), QStringLiteral("Other"));
    EXPECT_EQ(panel->portNameText(), QStringLiteral("MyFlex"));
}

// Connection states: "too many gui clients" leaves the driver running;
// timed out stops it and closes the radio, as does a lost connection.
TEST_F(ConnectionLifecycle, ATimedOutRadioStopsTheDriverButTooManyGuiClientsDoesNot)
{
    const int stops[] = {7, 0};
    for (int stop : stops) {
        SCOPED_TRACE(stop);
        auto rig = make(QStringLiteral("Flex 6600"));
        MyRadioController *controller = rig.get();
        int closes = 0;
        RadioNetworkOpeners &network = rig->networkOpeners();
        network.availableRadioInstances = [] {
            return QList<RadioNetworkOpeners::FlexRadioRecord>{{QStringLiteral("MyFlex"), 3.1, false}};
        };
        network.openFlexRadioInstance = [controller](const QString &) {
            controller->radioConnectionStateChange(0);
            controller->radioConnectionStateChange(1);
            controller->radioConnectionStateChange(FlexConnectionState::connected);
            return true;
        };
        network.closeFlexRadio = [&closes, controller] {
            ++closes;
            controller->setRadioConnectionState(0);
        };
        notes.clear();
        choosePort(*rig, RigPreferences::FlexRadio, QStringLiteral("MyFlex"));
        rig->openCloseRadio(QStringLiteral("test"));
        ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Flex 6600 is available.")); }));
        RigSettingsPanel *panel = rig->window()->settingsPanel();

        rig->radioConnectionStateChange(8);
        rig->queues().openCloseRadio->drain();
        DispatchQueue::main()->drain();
        EXPECT_TRUE(panel->rigControlCheckBox()->isChecked());
        EXPECT_TRUE(rig->pollTimerRunning() || !rig->pollingDisabled());
        EXPECT_EQ(closes, 0);

        rig->radioConnectionStateChange(stop);
        ASSERT_TRUE(TestWait::until([&] { return closes == 1 && !panel->rigControlCheckBox()->isChecked(); }));
        EXPECT_TRUE(rig->pollingDisabled());
        EXPECT_FALSE(rig->portIsOpen());
        rig->queues().openCloseRadio->drain();
    }
}
