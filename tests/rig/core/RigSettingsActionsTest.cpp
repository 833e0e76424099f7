// The settings pane's actions against the recording radio link: what each
// change stores, when it closes and reopens the radio, the echo port, the
// debug switch, and the window's look with the radio off and on.

#include "tests/rig/core/ConnectionLifecycleFixture.h"

#include "platform/Preferences.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RadioNetworkOpeners.h"
#include "rig/core/RigSettingsRules.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace {

QString modelTitle(int type) { return RadioModelTable::title(type); }

// What the tuning controls were told: connected, volume and squelch.
std::shared_ptr<std::vector<std::pair<bool, bool>>> recordTuning(RigWindow *window)
{
    // The connection holds its own reference to the list, because a test's pointer can be
    // destroyed before the window that still has the lambda connected.
    auto told = std::make_shared<std::vector<std::pair<bool, bool>>>();
    QObject::connect(window, &RigWindow::tuningControlsEnabled,
                     [told](bool connected, bool volume) { told->emplace_back(connected, volume); });
    return told;
}

// Adds to the lifecycle fixture a restart worked by hand: the controller's timer only queues its
// job, so a test can examine the time between close and reopen and then run the job itself. The
// helpers enter a value as an edit and count calls on the recording link.
class RigSettingsActions : public ConnectionLifecycle
{
protected:
    // The restart's delay is over when the test says so.
    void holdRestarts(MyRadioController &rig)
    {
        // Nothing waits out the delay; it is recorded and the job kept. The lambda captures the
        // fixture, so a controller given this timer must not use it once the fixture is gone.
        rig.setRestartTimer([this](std::chrono::milliseconds delay, std::function<void()> job) {
            restartDelays.push_back(delay);
            restarts.push_back(std::move(job));
        });
    }
    // The controller is told of the edit by the direct call to settingsControlChanged, and
    // draining the main queue lets work posted there finish before the caller checks the field and
    // the store.
    void typeInto(MyRadioController &rig, const QString &key, const QString &text)
    {
        RigSettingsPanel *panel = rig.window()->settingsPanel();
        panel->setFieldText(key, text);
        rig.settingsControlChanged(key);
        DispatchQueue::main()->drain();
    }
    // Counts entries equal to the whole string, so it suits bare calls such as "close". Entries
    // that carry arguments, such as open:/dev/ttyUSB0@19200, are found with filter() and its
    // substring match instead.
    int count(const QString &call) const { return int(link.calls().count(call)); }

    std::vector<std::chrono::milliseconds> restartDelays;
    std::vector<std::function<void()>> restarts;
};

} // namespace

TEST_F(RigSettingsActions, WithTheRadioOffTheWindowShowsNotConnectedWhateverTheModelCanDo)
{
    auto rig = make(modelTitle(107)); // Elecraft K3: split, volume, second receiver
    RigWindow *window = rig->window();
    const auto tuning = recordTuning(window);
    // The meter is given a reading first, so the 0 expected below shows that it was reset and not
    // merely never set.
    window->sMeterIndicator()->setValue(20);
    rig->enableRadioControls(false);
    DispatchQueue::main()->drain();
    EXPECT_EQ(window->sMeterIndicator()->value(), 0);
    switchOn(*rig, QString()); // no port: the open fails
    DispatchQueue::main()->drain();
    RigSettingsPanel *panel = window->settingsPanel();
    EXPECT_EQ(panel->rigControlTitle(), QStringLiteral("Radio NOT Connected"));
    EXPECT_EQ(panel->rigControlToolTip(), QStringLiteral("The Elecraft K3 is NOT Connected"));
    EXPECT_EQ(window->radioConnectedTextField()->text(), QStringLiteral("NO"));
    EXPECT_EQ(window->sMeterIndicator()->value(), 0);
    EXPECT_FALSE(window->splitPopUp()->isEnabled());
    // isHidden() reports the widget's own state even if its window was never shown, a case in
    // which isVisible() would be false for any widget in it.
    EXPECT_TRUE(window->secondReceiverButton()->isHidden());
    EXPECT_FALSE(window->radioControlsEnabled());
    EXPECT_TRUE(window->modeDisplayPopUp()->isEnabled()) << "a mode chosen with the rig off goes to the log entry";
    // back() on an empty vector is undefined behaviour, so this assertion has to stop the test
    // before the next line.
    ASSERT_FALSE(tuning->empty());
    EXPECT_EQ(tuning->back(), std::make_pair(false, false));
}

// Connected: the controls follow the model's flags.
TEST_F(RigSettingsActions, AConnectedRadioShowsOnlyWhatItsModelCanDo)
{
    // Type 107 has all three abilities and type 19 has none, so a control that ignores the model's
    // flags fails in one of the two passes.
    const struct
    {
        int type;
        bool split, volume, secondReceiver;
    } cases[] = {{107, true, true, true}, {19, false, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        auto rig = make(modelTitle(c.type));
        RigWindow *window = rig->window();
        const auto tuning = recordTuning(window);
        switchOn(*rig);
        // The open runs on a queue of its own, so the click returns before the radio is ready. The
        // test waits for the note that announces the radio and then drains the main queue before
        // it reads the widgets.
        ASSERT_TRUE(TestWait::until([&] { return notes.filter(QStringLiteral("Radio Available")).size() > 0; }));
        DispatchQueue::main()->drain();
        EXPECT_EQ(window->settingsPanel()->rigControlTitle(), modelTitle(c.type));
        EXPECT_EQ(window->radioConnectedTextField()->text(), QStringLiteral("YES"));
        EXPECT_EQ(window->splitPopUp()->isEnabled(), c.split);
        EXPECT_EQ(!window->secondReceiverButton()->isHidden(), c.secondReceiver);
        ASSERT_FALSE(tuning->empty());
        EXPECT_EQ(tuning->back(), std::make_pair(true, c.volume));
        // The controller is shut down and destroyed before the shared state is reset. Notes left
        // over would satisfy the next pass's wait at once, and the stored preferences and the sets
        // file would carry the first model's settings into the second pass.
        rig->shutDown();
        rig.reset();
        notes.clear();
        clearPreferences();
        QFile::remove(dir + QStringLiteral("/sets.plist"));
    }
}

TEST(RigSettingsRulesTable, ModelAndPortTypeDecideTheOptionalControls)
{
    // One Inputs object is carried through all three parts, so each runs with what the last one
    // left: the port type loop with radio type 111, and the software PTT checks with the last port
    // type as well.
    RigSettingsRules::Inputs in;
    // 107 and 110 are the ends of the range that has the second receiver option, and 106 and 111
    // lie just outside it, so a range shifted by one at either end fails.
    for (int type : {106, 107, 110, 111}) {
        in.radioType = type;
        EXPECT_EQ(RigSettingsRules::compute(in).isEnabled(QStringLiteral("k3_second_rx")), type >= 107 && type <= 110)
            << type;
    }
    for (int portType = 0; portType < RigPreferences::portTypeCount; ++portType) {
        in.portType = portType;
        const RigSettingsRules rules = RigSettingsRules::compute(in);
        EXPECT_EQ(rules.pttMethodItemEnabled[3], portType == RigPreferences::Router) << portType;
        EXPECT_EQ(rules.cwMethodItemEnabled[3], portType == RigPreferences::Router) << portType;
        EXPECT_EQ(rules.isVisible(QStringLiteral("qb_virtual_serial_port")), portType == RigPreferences::Serial);
    }
    // The same item is checked with the flag off and then on, so a rule that gave one fixed answer
    // could not pass both.
    in.capabilities.mCanDoSoftwarePTT = false;
    EXPECT_FALSE(RigSettingsRules::compute(in).pttMethodItemEnabled[1]);
    in.capabilities.mCanDoSoftwarePTT = true;
    EXPECT_TRUE(RigSettingsRules::compute(in).pttMethodItemEnabled[1]);
}

// A value outside its range becomes the nearer limit with a beep and is
// stored; letters are refused and the stored value comes back.
TEST_F(RigSettingsActions, SplitDelayAndPowerMultiplierKeepToTheirLimits)
{
    // A split_delay of 5 is raised to 10 and one of 6000 lowered to 5000, with one beep each. The
    // order of the rows matters: the last one for each key leaves 250, 2.5 and 2.5 stored, and the
    // refused entries after the loop must come back to these.
    const struct
    {
        const char *key, *typed, *shown;
        int beeps;
    } cases[] = {
        {"split_delay", "5", "10", 1},
        {"split_delay", "6000", "5000", 1},
        {"split_delay", "250", "250", 0},
        {"power_multiplier_string", "0", "0.001", 1},
        {"power_multiplier_string", "2000", "1000", 1},
        {"power_multiplier_string", "2.5", "2.5", 0},
        {"radio_command_delay", "-3", "0", 1},
        {"radio_command_delay", "2.5", "2.5", 0},
    };
    auto rig = make();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.typed);
        const QString key = QString::fromLatin1(c.key);
        // The beep count belongs to the fixture and runs on from row to row, so it is cleared
        // before each entry.
        beeps = 0;
        typeInto(*rig, key, QString::fromLatin1(c.typed));
        EXPECT_EQ(rig->window()->settingsPanel()->fieldText(key), QString::fromLatin1(c.shown));
        EXPECT_EQ(Preferences().stringValue(key, QString()), QString::fromLatin1(c.shown));
        EXPECT_EQ(beeps, c.beeps);
    }
    // The accepted text also reaches the tuning settings as a number: 250 from the last
    // split_delay row, not one of the clamped values.
    EXPECT_DOUBLE_EQ(rig->tuneSettings().splitDelayMs, 250.0);

    beeps = 0;
    // The digits in "12ms" are not picked out. The whole entry is refused, although 12 alone would
    // lie within the limits, and the field returns to 250 instead of staying as typed.
    typeInto(*rig, QStringLiteral("split_delay"), QStringLiteral("12ms"));
    EXPECT_EQ(rig->window()->settingsPanel()->fieldText(QStringLiteral("split_delay")), QStringLiteral("250"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("split_delay"), QString()), QStringLiteral("250"));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(rig->window()->statusTextField()->text().contains(QStringLiteral("split delay")));
    typeInto(*rig, QStringLiteral("power_multiplier_string"), QStringLiteral("abc"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("power_multiplier_string"), QString()), QStringLiteral("2.5"));
    typeInto(*rig, QStringLiteral("radio_command_delay"), QStringLiteral("inf"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("radio_command_delay"), QString()), QStringLiteral("2.5"));
    // The delay goes with the radio set and comes back with it.
    EXPECT_DOUBLE_EQ(rig->radioSets().at(0).commandDelay, 2.5);
    // The 7 is put in the field without telling the controller, so finding 2.5 afterwards shows
    // that loading the set wrote the field again.
    rig->window()->settingsPanel()->setFieldText(QStringLiteral("radio_command_delay"), QStringLiteral("7"));
    ASSERT_TRUE(rig->setRadioPrefsUIFromRadioObject(1));
    EXPECT_EQ(rig->window()->settingsPanel()->fieldText(QStringLiteral("radio_command_delay")), QStringLiteral("2.5"));
}

// The GUI-client choice is stored, kept with a FlexRadio set and binds only
// an open radio that serves several GUI clients; the debug switch sets the
// open SDR radio's log level.
TEST_F(RigSettingsActions, TheGuiClientChoiceBindsAMultiFlexRadioAndTheDebugSwitchSetsItsLogLevel)
{
    auto rig = make();
    QStringList calls;
    bool multiFlex = false;
    RadioNetworkOpeners &network = rig->networkOpeners();
    // The network openers are replaced by lambdas that write to one list, so the order of select
    // and bind is checked along with the calls themselves. The flexRadioSupportsMultiFlex lambda
    // reads the local flag when it is called, which lets the loop below change the answer without
    // installing it again.
    network.selectFlexGuiClient = [&calls](const QString &title) { calls << QStringLiteral("select ") + title; };
    network.flexRadioSupportsMultiFlex = [&multiFlex] { return multiFlex; };
    network.bindToSelectedClient = [&calls] { calls << QStringLiteral("bind"); };
    network.setFlexDebugLogLevel = [&calls](int level) { calls << QStringLiteral("level %1").arg(level); };
    const QString key = QStringLiteral("flex_selected_gui_client");
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    panel->selectPortType(RigPreferences::FlexRadio);
    panel->setPopupItems(key, {QStringLiteral("Desk"), QStringLiteral("Shack")});
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        multiFlex = multi;
        calls.clear();
        panel->setPopupIndex(key, 1);
        // A combo box emits activated for a user's choice and not for an index set from code, so
        // the test sends it. In the second pass the index is already 1 and the handler must still
        // act.
        emit panel->popup(key)->activated(1);
        DispatchQueue::main()->drain();
        const QStringList expected = multi ? QStringList{"select Shack", "bind"} : QStringList{"select Shack"};
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(Preferences().stringValue(key, QString()), QStringLiteral("Shack"));
        EXPECT_EQ(rig->radioSets().at(0).boundGuiClient, QStringLiteral("Shack"));
    }
    // Cleared so that the select and bind entries of the last pass do not count. The port type is
    // still FlexRadio here, and switching debug on asks for level 2, switching it off for level 1.
    calls.clear();
    rig->setDebugState(true);
    rig->setDebugState(false);
    EXPECT_EQ(calls, (QStringList{"level 2", "level 1"}));
}

// Changes that need the port opened again close the radio once and reopen
// it after the delay; a second change meanwhile is only saved.
TEST_F(RigSettingsActions, TwoQuickChangesWhileOnGiveOneCloseAndOneReopen)
{
    auto rig = make();
    // The timer is replaced before the radio is switched on, so that no restart can reach the real
    // one.
    holdRestarts(*rig);
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return rig->portIsOpen() && !notes.isEmpty(); }));
    // The capture begins after the wait for the open radio, so the lines counted at the end come
    // from the two changes and what follows them.
    LogCapture log;
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    // The two changes are reported with no drain or wait between them. The first schedules the
    // restart, and the second finds it already scheduled and adds neither a close nor a timer job.
    panel->popup(QStringLiteral("radiobaud_name"))->setCurrentText(QStringLiteral("19200"));
    rig->settingsControlChanged(QStringLiteral("radiobaud_name"));
    panel->checkBox(QStringLiteral("rts_state"))->setChecked(false);
    rig->settingsControlChanged(QStringLiteral("rts_state"));
    EXPECT_TRUE(rig->restartScheduled());
    // The close does not finish inside the calls above, so the test waits until the port is shut
    // and the timer has been handed its one job. Because that job is held, the radio stays closed
    // for as long as the checks need.
    ASSERT_TRUE(TestWait::until([&] { return restarts.size() == 1 && !rig->portIsOpen(); }));
    DispatchQueue::main()->drain();
    EXPECT_EQ(count(QStringLiteral("close")), 1);
    EXPECT_EQ(restartDelays.front(), std::chrono::milliseconds(2000));
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("rts_state"), true)) << "the second change is saved";

    // Calling the held job stands for the delay running out. Two open entries are then expected,
    // the one from switchOn and the reopen, and the last must carry the new baud rate, 19200.
    restarts.front()();
    ASSERT_TRUE(TestWait::until([&] { return link.calls().filter(QStringLiteral("open:")).size() == 2; }));
    EXPECT_EQ(link.calls().filter(QStringLiteral("open:")).last(), QStringLiteral("open:/dev/ttyUSB0@19200"));
    EXPECT_FALSE(rig->restartScheduled());
    EXPECT_EQ(log.lines().filter(QStringLiteral("radioPrefsChanged:close radio")).size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("radioPrefsChanged:restart radio with new prefs")));
    // The list still holds the one job that was run, so the reopen did not schedule another
    // restart.
    EXPECT_EQ(restarts.size(), 1u);
}

TEST_F(RigSettingsActions, OnlyANewAddressRestartsTheRadioAndOnlyForTheTcpTypes)
{
    auto rig = make(QStringLiteral("Hamlib NET rigctl"));
    holdRestarts(*rig);
    // The TCP open is replaced by one that succeeds at once, so the radio can be opened with no
    // server listening at the address.
    rig->networkOpeners().openTCPRadio = [](const QString &, int, QString *) { return true; };
    // The store is given the same address as the field, so the first report of a change below has
    // to be recognised as no change: the comparison is with the stored address, not with the fact
    // that the control reported.
    Preferences().setString(QStringLiteral("radio_tcp_address"), QStringLiteral("127.0.0.1:4532"));
    RigSettingsPanel *panel = choosePort(*rig, RigPreferences::Rigctld, QStringLiteral("127.0.0.1:4532"));
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return !notes.isEmpty(); }));
    LogCapture log;
    rig->settingsControlChanged(QStringLiteral("radio_tcp_address"));
    EXPECT_TRUE(log.contains(QStringLiteral("radioTCPTextFieldChanged:No Change:127.0.0.1:4532")));
    EXPECT_FALSE(rig->restartScheduled());

    // Only the port differs, 4533 for 4532, and that is enough to count as a new address: it is
    // logged, stored and schedules the restart.
    panel->setTcpAddressText(QStringLiteral("127.0.0.1:4533"));
    rig->settingsControlChanged(QStringLiteral("radio_tcp_address"));
    EXPECT_TRUE(log.contains(QStringLiteral("radioTCPTextFieldChanged:127.0.0.1:4533")));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("radio_tcp_address"), QString()), QStringLiteral("127.0.0.1:4533"));
    EXPECT_TRUE(rig->restartScheduled());
    ASSERT_TRUE(TestWait::until([&] { return restarts.size() == 1; }));

    // The same field under another port type restarts nothing.
    auto serial = make();
    holdRestarts(*serial);
    serial->window()->settingsPanel()->selectPortType(RigPreferences::Serial);
    serial->window()->settingsPanel()->setTcpAddressText(QStringLiteral("10.0.0.1:1"));
    serial->settingsControlChanged(QStringLiteral("radio_tcp_address"));
    EXPECT_FALSE(serial->restartScheduled());
    // Both controllers use the same preference store, so the address with port 4533 is the one the
    // first controller saved; the text typed under the serial type was not stored over it.
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("radio_tcp_address"), QString()), QStringLiteral("127.0.0.1:4533"));
}

TEST_F(RigSettingsActions, TheEchoPortNeverSharesTheRadiosPortAndAnOpenOneClosesOnAChange)
{
    auto rig = make();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    panel->radioPortNamePopUp()->setEditText(QStringLiteral("/dev/ttyUSB0"));
    // The radio's own port is in the list of echo ports and is the one in force when the echo is
    // switched on, which sets up the clash.
    panel->setPopupItems(QStringLiteral("echo_port_name"), {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")});
    panel->selectPopupTitle(QStringLiteral("echo_format"), QStringLiteral("Kenwood"));
    // Choosing a format other than Off is what opens the echo port, and draining the open and
    // close queue lets the attempt finish before the checks. A clash raises the alert, puts the
    // format back to Off in the popup and the store, and never reaches the link.
    rig->settingsControlChanged(QStringLiteral("echo_format"));
    rig->queues().openCloseRadio->drain();
    EXPECT_EQ(alerts, QStringList{"Echo and Radio cannot share the same serial port|Port: /dev/ttyUSB0"});
    EXPECT_EQ(panel->popupTitle(QStringLiteral("echo_format")), QStringLiteral("Off"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("echo_format"), QString()), QStringLiteral("Off"));
    EXPECT_TRUE(link.calls().filter(QStringLiteral("echo:")).isEmpty());

    // Port and baud rate are set before the format, because the format change opens the echo with
    // whatever they hold by then: 4800 on the second port gives echo:/dev/ttyUSB1@4800.
    panel->selectPopupTitle(QStringLiteral("echo_port_name"), QStringLiteral("/dev/ttyUSB1"));
    panel->selectPopupTitle(QStringLiteral("echo_baud"), QStringLiteral("4800"));
    panel->selectPopupTitle(QStringLiteral("echo_format"), QStringLiteral("Icom"));
    rig->settingsControlChanged(QStringLiteral("echo_format"));
    rig->queues().openCloseRadio->drain();
    EXPECT_EQ(link.calls().filter(QStringLiteral("echo:")), QStringList{"echo:/dev/ttyUSB1@4800"});
    EXPECT_TRUE(panel->field(QStringLiteral("echo_icom_address"))->isEnabled());

    // Choosing a port again, even the same one, closes the open echo.
    rig->settingsControlChanged(QStringLiteral("echo_port_name"));
    rig->queues().openCloseRadio->drain();
    EXPECT_FALSE(link.echoOpen.load());
    // The format falls back to Off with the close while the chosen port stays stored, so the echo
    // is not left marked as running on a port that is shut.
    EXPECT_EQ(panel->popupTitle(QStringLiteral("echo_format")), QStringLiteral("Off"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("echo_port_name"), QString()), QStringLiteral("/dev/ttyUSB1"));
}

TEST_F(RigSettingsActions, TheDebugSwitchIsStoredAndToldAndSetFromCodeOnlyWhenItDiffers)
{
    auto rig = make();
    QList<bool> told;
    QObject::connect(rig.get(), &MyRadioController::radioDebugStateChanged, [&told](bool on) { told << on; });
    LogCapture log;
    // Debug is off to begin with, so this call asks for the state already held: it leaves a log
    // line but sends no signal.
    rig->setDebugState(false);
    EXPECT_TRUE(log.contains(QStringLiteral("setDebugState:Radio:NO (already set)")));
    EXPECT_TRUE(told.isEmpty());
    rig->setDebugState(true);
    EXPECT_TRUE(log.contains(QStringLiteral("setDebugState:Radio:YES")));
    EXPECT_TRUE(rig->debug());
    EXPECT_TRUE(rig->window()->settingsPanel()->isChecked(QStringLiteral("debug_state")));
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("debug_state"), false));
    // One entry in the list means that the call without a change told nobody, and that ticking the
    // box from code did not come back as a second change.
    EXPECT_EQ(told, QList<bool>{true});
}

TEST_F(RigSettingsActions, EachPortTypeShowsItsPortControlsWithTheirToolTips)
{
    auto rig = make();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    const struct
    {
        int type;
        const char *portToolTip, *addressToolTip, *placeholder;
    } cases[] = {
        {0, "Choose the USB/Serial adapter", "", ""},
        {1, "Choose the microHAM device that is connected to your radio", "", ""},
        {2, "Choose the Flex radio to connect", "", ""},
        {3, "Choose the ExpertSDR websocket url and port to connect", "", ""},
        {4, "", "Choose the host:port to connect", "127.0.0.1:4532"},
        {5, "", "Choose the host:port to connect", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        panel->selectPortType(c.type);
        rig->adjustPortTypeControlVisibility();
        // startsWith leaves room for more text after the fixed part of this tooltip, while the
        // address field's tooltip and placeholder are compared whole.
        EXPECT_TRUE(panel->radioPortNamePopUp()->toolTip().startsWith(QString::fromLatin1(c.portToolTip)));
        EXPECT_EQ(panel->radioTCPTextField()->toolTip(), QString::fromLatin1(c.addressToolTip));
        EXPECT_EQ(panel->radioTCPTextField()->placeholderText(), QString::fromLatin1(c.placeholder));
        // Types 4 and 5 take a typed host:port, so the address field shows from type 4 up; the TCI
        // version field belongs to type 3 alone.
        EXPECT_EQ(panel->radioTCPTextField()->isHidden(), c.type < 4);
        EXPECT_EQ(rig->window()->tciVersionTextField()->isHidden(), c.type != 3);
    }
    LogCapture log;
    // Index -1 is a combo box with nothing selected. The loop ended on type 5, so the tooltip
    // expected below is the one that its last pass left.
    panel->radioPortTypePopUp()->setCurrentIndex(-1);
    rig->adjustPortTypeControlVisibility();
    EXPECT_TRUE(log.contains(QStringLiteral("adjustPortTypeControls -1 unrecognized radio port type")));
    EXPECT_EQ(panel->radioTCPTextField()->toolTip(), QStringLiteral("Choose the host:port to connect"))
        << "an unknown type changes nothing";
}

// rigctld is reached only as the "Hamlib NET rigctl" model, at the stored
// address; an unknown port type is taken as the nearest one.
TEST_F(RigSettingsActions, APortTypeChangeFillsItsControlsAndClosesARunningRadio)
{
    auto rig = make();
    // The address goes into the store and not into the field, so finding it in the field
    // afterwards shows that the port type change filled it in.
    Preferences().setString(QStringLiteral("radio_tcp_address"), QStringLiteral("127.0.0.1:4532"));
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    panel->selectPortType(RigPreferences::Rigctld);
    rig->radioPortTypeChanged();
    DispatchQueue::main()->drain();
    EXPECT_EQ(panel->tcpAddressText(), QStringLiteral("127.0.0.1:4532"));
    EXPECT_EQ(rig->currentDriverName(), QStringLiteral("Hamlib NET rigctl"));
    // The default of -1 is no port type, so a key that was never written cannot pass for a stored
    // one.
    EXPECT_EQ(Preferences().intValue(QStringLiteral("radioport_type"), -1), RigPreferences::Rigctld);

    panel->selectPortType(RigPreferences::Serial);
    // The change to rigctld replaced the model, so after the port type a serial model has to be
    // chosen again before the radio is switched on.
    rig->selectRadioDriver(QStringLiteral("Kenwood TS-2000"));
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return rig->portIsOpen() && !notes.isEmpty(); }));
    // With nothing selected the popup gives -1, and the nearest known type is 0, the serial port.
    // The radio was already on a serial port, yet the change still closes it.
    panel->radioPortTypePopUp()->setCurrentIndex(-1);
    rig->radioPortTypeChanged();
    ASSERT_TRUE(TestWait::until([&] { return count(QStringLiteral("close")) == 1; }));
    DispatchQueue::main()->drain();
    EXPECT_EQ(panel->selectedPortType(), RigPreferences::Serial);
    EXPECT_FALSE(panel->rigControlCheckBox()->isChecked()) << "closed until switched on again";
    EXPECT_EQ(rig->window()->radioConnectedTextField()->text(), QStringLiteral("NO"));
}

// A new model renames the set after it and closes a running radio, which
// stays closed.
TEST_F(RigSettingsActions, AModelChangeRenamesTheSetAndClosesTheRadio)
{
    auto rig = make();
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return rig->portIsOpen() && !notes.isEmpty(); }));
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    panel->selectDriverType(RadioModelTable::typeOfTitle(QStringLiteral("Kenwood TS-590S")).value_or(-1));
    rig->radioDriverChanged();
    ASSERT_TRUE(TestWait::until([&] { return count(QStringLiteral("close")) == 1; }));
    DispatchQueue::main()->drain();
    // The set's name and the name given to the log change together: both are the new model's title
    // with 1 in front.
    EXPECT_EQ(rig->radioSets().at(0).customName, QStringLiteral("1 Kenwood TS-590S"));
    EXPECT_EQ(rig->radioNameToLog(), QStringLiteral("1 Kenwood TS-590S"));
    EXPECT_EQ(rig->radioType(), 6);
    EXPECT_FALSE(rig->portIsOpen());
    // The one open entry is the one from switchOn, so the close was not followed by an open for
    // the new model.
    EXPECT_EQ(link.calls().filter(QStringLiteral("open:")).size(), 1);
    EXPECT_EQ(panel->rigControlTitle(), QStringLiteral("Radio NOT Connected"));
}

TEST_F(RigSettingsActions, RequiringTheIcomEchoClosesARunningRadioForGood)
{
    auto rig = make(QStringLiteral("Icom IC-7300"));
    // With the timer held, a request to reopen would leave a job in restarts, so the empty list at
    // the end shows that this change closes the radio without scheduling its return.
    holdRestarts(*rig);
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return rig->portIsOpen() && !notes.isEmpty(); }));
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    // The setting is on by default, so clearing the box is a real change; the log line prints the
    // new value as [0].
    panel->checkBox(QStringLiteral("requires_icom_echo"))->setChecked(false);
    LogCapture log;
    rig->settingsControlChanged(QStringLiteral("requires_icom_echo"));
    ASSERT_TRUE(TestWait::until([&] { return count(QStringLiteral("close")) == 1; }));
    EXPECT_TRUE(log.contains(QStringLiteral("icomRequiresEchoButtonChanged:requires_icom_echo[0]")));
    EXPECT_TRUE(log.contains(QStringLiteral("icomRequiresEchoButtonChanged:close radio")));
    // The default passed here is true, so the check passes only if false was really stored.
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("requires_icom_echo"), true));
    EXPECT_TRUE(restarts.empty());
}

TEST_F(RigSettingsActions, TheHertzDigitAndTheVirtualPortsAreStoredAndShown)
{
    auto rig = make();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    panel->setChecked(QStringLiteral("radio_show_hertz_digit"), true);
    rig->settingsControlChanged(QStringLiteral("radio_show_hertz_digit"));
    EXPECT_TRUE(rig->showHz());
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("radio_show_hertz_digit"), false));

    // The radio's port is named before the virtual ports are entered. The comma-separated text is
    // stored as typed and /dev/pts/9 becomes a choice in the port popup, but filling that popup
    // must not change the port already named in it.
    panel->radioPortNamePopUp()->setEditText(QStringLiteral("/dev/pts/7"));
    panel->setFieldText(QStringLiteral("qb_virtual_serial_port"), QStringLiteral("/dev/pts/7,/dev/pts/9"));
    rig->settingsControlChanged(QStringLiteral("qb_virtual_serial_port"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("qb_virtual_serial_port"), QString()),
              QStringLiteral("/dev/pts/7,/dev/pts/9"));
    // findText returns -1 when nothing matches, so an index of 0 or more means that the port is in
    // the list.
    EXPECT_GE(panel->radioPortNamePopUp()->findText(QStringLiteral("/dev/pts/9")), 0);
    EXPECT_EQ(panel->portNameText(), QStringLiteral("/dev/pts/7"));
    EXPECT_TRUE(rig->pseudoTerminal());
}
