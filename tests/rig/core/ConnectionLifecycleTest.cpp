/*
 * Checks the whole life of a radio connection: opening the port, identifying the radio, polling,
 * and closing by switch, failure, unplugging or quit. A test prepares the fake link, switches rig
 * control on, and waits for a notification, a link call or a change of state that marks the end of
 * the step. Where something must not have happened, the open/close queue is usually drained first
 * and the main queue after it, so that late work has had its chance to show. The recorded pauses
 * stand in for real waiting, which lets the timing rules be checked exactly.
 */
#include "tests/rig/core/ConnectionLifecycleFixture.h"

// Follows one successful open from the port to the enabled controls, with two failed tries on the
// way.
TEST_F(ConnectionLifecycle, ARadioAnsweringOnTheThirdTryIsAcceptedAndPolled)
{
    auto rig = make();
    link.answerOnTry = 3;
    // The second try takes 300 ms of program time; the wall clock has no say.
    ManualClock clock(QDateTime(QDate(2026, 3, 9), QTime(7, 0), Qt::UTC));
    // Only the second try moves the manual clock, so the first takes 0 ms and is followed by a
    // full 1.0 s, while the second leaves 1.0 - 0.3 = 0.7 s.
    link.duringTry = [&clock](int attempt) {
        if (attempt == 2)
            clock.advanceMSecs(300);
    };
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Kenwood TS-2000 is available.")); }));
    // Each try announces its own number, including the one that succeeds.
    EXPECT_EQ(statuses.filter(QStringLiteral("tries")),
              (QStringList{"Starting Kenwood TS-2000 driver, tries: 1", "Starting Kenwood TS-2000 driver, tries: 2",
                           "Starting Kenwood TS-2000 driver, tries: 3"}));
    EXPECT_EQ(statuses.last(), QStringLiteral("Kenwood TS-2000 is available."));
    EXPECT_EQ(link.calls().mid(0, 4), (QStringList{"open:/dev/ttyUSB0@9600", "try:1", "try:2", "try:3"}));
    // Each failed try is followed by the rest of its second.
    const std::vector<double> waits = recordedPauses();
    // The first pause is the short one after opening the port; the two after it belong to the
    // failed tries. More may follow, hence the lower bound.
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
    // The link reports only the two lowest mode bits, so the first row is bold and row 11 is
    // plain.
    EXPECT_TRUE(rig->window()->modeDisplayPopUp()->itemData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(rig->window()->modeDisplayPopUp()->itemData(11, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(rig->savedPort(), QStringLiteral("/dev/ttyUSB0"));
    // The panel's texts are read after this, since their updates may still be waiting in the main
    // queue.
    DispatchQueue::main()->drain();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    EXPECT_EQ(panel->rigControlToolTip(), QStringLiteral("Kenwood TS-2000 is connected"));
    EXPECT_TRUE(panel->radioPortNamePopUp()->toolTip().startsWith(QStringLiteral("Choose the USB/Serial adapter")));
    EXPECT_EQ(panel->rigControlTitle(), QStringLiteral("Kenwood TS-2000"));
    EXPECT_TRUE(rig->window()->radioControlsEnabled());
}

// With no answer at all the controller gives up after five tries, closes the port, and leaves the
// check box off and polling disabled, the same state as before switching on.
TEST_F(ConnectionLifecycle, FiveSilentTriesCloseThePortAndSayTheRadioIsNotConnected)
{
    auto rig = make();
    link.answerOnTry = 0;
    LogCapture log;
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio NOT Connected|Kenwood TS-2000 is NOT Available.")); }));
    EXPECT_EQ(link.tries.load(), 5);
    EXPECT_FALSE(link.open.load());
    // Waited for separately, because the log line need not be there yet when the notification
    // arrives.
    EXPECT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("startRadioDriver:Radio is NOT Available.")); }));
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    EXPECT_FALSE(rig->rigControlEnabled());
    EXPECT_TRUE(rig->pollingDisabled());
    EXPECT_EQ(statuses.last(), QStringLiteral("Kenwood TS-2000 is NOT Available."));
}

// The radio is switched off in the middle of try 2. That try may finish, but no third one starts,
// the port is closed once, and the saved driver and radio sets stay as they were.
TEST_F(ConnectionLifecycle, SwitchingOffWhileIdentifyingStopsAfterThatTry)
{
    auto rig = make();
    link.answerOnTry = 0;
    MyRadioController *controller = rig.get();
    link.duringTry = [controller](int attempt) {
        // Try 1 passes untouched, so the switch-off falls between two tries that would otherwise
        // run on to five.
        if (attempt != 2)
            return;
        // The panel is a widget and belongs to the main thread, so the switch-off is posted there
        // instead of being done inside the try.
        DispatchQueue::main()->async([controller] {
            controller->window()->settingsPanel()->rigControlCheckBox()->setChecked(false);
            controller->openCloseRadio(QStringLiteral("test"));
        });
        // Holds the try until the controller sees rig control as off. Without this wait try 3
        // could begin before the switch-off was handled, and the count of 2 would depend on luck.
        TestWait::until([controller] { return !controller->rigControlEnabled(); });
    };
    // Taken after make(), so that anything written while starting up does not count as a change.
    const QString driverBefore = Preferences().stringValue(QStringLiteral("radiodriver_name"));
    const QByteArray setsBefore = fileBytes(dir + QStringLiteral("/sets.plist"));
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return !link.open.load() && link.calls().contains(QStringLiteral("close")); }));
    // The order matters: work on the open/close queue can post to the main queue, so the main
    // queue is drained last.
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
    // One preference covers both ends of the session: the radio is woken when the port opens and
    // sent to standby at quit.
    Preferences().setBool(QStringLiteral("power_standby_on_quit"), true);
    auto rig = make(QStringLiteral("Yaesu FT dx10"));
    ASSERT_TRUE(rig->capabilities().mPowerStandBySupported);
    // The link returns this wait when woken, and the same number has to turn up among the recorded
    // pauses.
    link.standbyWait = 4.0;
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Yaesu FT dx10 is available.")); }));
    const QStringList calls = link.calls();
    // The wake-up has to reach the radio before the first identification, or the tries would be
    // spent on a radio that is still off.
    EXPECT_LT(calls.indexOf(QStringLiteral("standby:0")), calls.indexOf(QStringLiteral("try:1")));
    const std::vector<double> waits = recordedPauses();
    EXPECT_NE(std::find(waits.begin(), waits.end(), 4.0), waits.end());

    // Drops the notification of the successful open, so that what is left was sent while quitting.
    notes.clear();
    rig->shutDown();
    EXPECT_FALSE(link.open.load()) << "quit closes the port";
    const QStringList atQuit = link.calls();
    EXPECT_TRUE(atQuit.contains(QStringLiteral("standby:1")));
    // Standby goes out ahead of the closing commands, while the port is still open. The last
    // occurrence of each is compared, which is the one from the quit.
    EXPECT_LT(atQuit.lastIndexOf(QStringLiteral("standby:1")), atQuit.lastIndexOf(QStringLiteral("closingCommands")));
    // A notification still waiting in the queue would be missed without this, and the check for
    // none would pass too early.
    DispatchQueue::main()->drain();
    EXPECT_TRUE(notes.filter(QStringLiteral("NOT Connected")).isEmpty()) << "no notification while quitting";
}

// Two failures in a row on the same controller: a name that is missing, and a port that the link
// refuses.
TEST_F(ConnectionLifecycle, AMissingPortNameOrAPortThatWillNotOpenLeavesRigControlOff)
{
    auto rig = make();
    switchOn(*rig, QString());
    DispatchQueue::main()->drain();
    EXPECT_EQ(alerts, QStringList{"Invalid Radio Port Name Selected.|"});
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    EXPECT_EQ(rig->window()->radioConnectedTextField()->text(), QStringLiteral("NO"));
    // An empty name is turned down before the link is asked for anything, so not even a failed
    // open is recorded.
    EXPECT_TRUE(link.calls().isEmpty());

    link.opens = false;
    LogCapture log;
    switchOn(*rig, QStringLiteral("/dev/ttyUSB9"));
    ASSERT_TRUE(TestWait::until([&] { return !rig->window()->settingsPanel()->rigControlCheckBox()->isChecked(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("openCloseRadio:Radio serial port /dev/ttyUSB9 open failed.")));
    DispatchQueue::main()->drain();
    // The part after the bar names the driver and the port, then gives the link's own failure text
    // on a second line.
    EXPECT_EQ(alerts.last(), QStringLiteral("Unable to Open Radio Port.|Kenwood TS-2000 on port /dev/ttyUSB9\n2 - No such file or directory"));
    // The count covers both halves of the test: one beep in all for the two failures.
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(rig->window()->radioControlsEnabled());
    EXPECT_EQ(rig->window()->settingsPanel()->rigControlTitle(), QStringLiteral("Radio NOT Connected"));
    // Identification does not start on a port that failed to open.
    EXPECT_EQ(link.tries.load(), 0);
}

// Changing the radio set while connected has to close the old port, apply the new set and open its
// port, with rig control still on at the end.
TEST_F(ConnectionLifecycle, ARadioSetSwitchWithTheRadioOnClosesAppliesAndReopens)
{
    // The second set is written to disk before make(), so that the controller finds it in the file
    // it is given.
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
    // The test gives the set no baud rate, and the port is expected at 1200, not at the 9600 that
    // switchOn() chose: the speed is not carried over from the previous radio.
    ASSERT_TRUE(TestWait::until([&] { return link.calls().contains(QStringLiteral("open:/dev/ttyUSB3@1200")); }));
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Kenwood TS-590S is available.")); }));
    const QStringList calls = link.calls();
    // Both ports go through the one link, so the old one must be closed before the new one is
    // opened.
    EXPECT_LT(calls.indexOf(QStringLiteral("close")), calls.indexOf(QStringLiteral("open:/dev/ttyUSB3@1200")));
    EXPECT_TRUE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
}

// Unplugging closes the port and clears the check box, but the controller remembers that it was
// connected and reopens when the same device returns.
TEST_F(ConnectionLifecycle, AUsbRadioThatGoesAndComesBackIsReopened)
{
    auto rig = make();
    switchOn(*rig);
    ASSERT_TRUE(TestWait::until([&] { return rig->portIsOpen() && !rig->isPollInProgress() && rig->radioJustOpened(); }));
    DispatchQueue::main()->drain();
    // False reports devices that have gone, true devices that have arrived. The fake link claims
    // /dev/ttyUSB0 as its own while it is open.
    rig->portsChanged(false, {QStringLiteral("/dev/ttyUSB0")});
    ASSERT_TRUE(TestWait::until([&] { return !link.open.load(); }));
    rig->queues().openCloseRadio->drain();
    DispatchQueue::main()->drain();
    EXPECT_TRUE(rig->wasConnected());
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    // Another adapter is not the radio.
    rig->portsChanged(true, {QStringLiteral("/dev/ttyUSB1")});
    // Gives a mistaken reopen time to happen before the opens are counted; the one counted is the
    // original switch-on.
    rig->queues().openCloseRadio->drain();
    EXPECT_EQ(link.calls().count(QStringLiteral("open:/dev/ttyUSB0@9600")), 1);
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isChecked());
    rig->portsChanged(true, {QStringLiteral("/dev/ttyUSB0")});
    // The second open uses the same name and speed as the first, so a count of 2 proves the
    // reopen.
    EXPECT_TRUE(TestWait::until([&] { return link.calls().count(QStringLiteral("open:/dev/ttyUSB0@9600")) == 2; }));
}

// The long wait needs three things together: a serial port, one of the two makes, and a high
// speed. 38400 is the lowest speed here that gets 3 s; 19200 and an empty speed get 0.1 s, and so
// does an Icom at 115200 on a router port.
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

// Follows the two speed rules through a real open: the pause after opening depends on the chosen
// speed, and an empty speed becomes 9600.
TEST_F(ConnectionLifecycle, AnIc7300At38400WaitsThreeSecondsAndAnEmptyBaudOpensAt9600)
{
    auto rig = make(QStringLiteral("Icom IC-7300"));
    RigSettingsPanel *panel = choosePort(*rig, RigPreferences::Serial, QStringLiteral("/dev/ttyUSB0"));
    panel->popup(QStringLiteral("radiobaud_name"))->setCurrentText(QStringLiteral("38400"));
    rig->openCloseRadio(QStringLiteral("test"));
    ASSERT_TRUE(TestWait::until([&] { return notes.contains(QStringLiteral("Radio Available|Icom IC-7300 is available.")); }));
    // The first pause recorded is the one after opening, before any try.
    EXPECT_DOUBLE_EQ(recordedPauses().front(), 3.0);
    EXPECT_EQ(link.calls().first(), QStringLiteral("open:/dev/ttyUSB0@38400"));

    // The preference and the field are both emptied, so that no speed is left for the second
    // controller to pick up.
    Preferences().setString(QStringLiteral("radiobaud_name"), QString());
    auto empty = make(QStringLiteral("Kenwood TS-2000"));
    // A combo box ignores setEditText() unless it is editable, so this has to come first.
    empty->window()->settingsPanel()->popup(QStringLiteral("radiobaud_name"))->setEditable(true);
    empty->window()->settingsPanel()->popup(QStringLiteral("radiobaud_name"))->setEditText(QString());
    choosePort(*empty, RigPreferences::Serial, QStringLiteral("/dev/ttyUSB1"));
    empty->openCloseRadio(QStringLiteral("test"));
    // The second controller shares the link with the first, so its open joins the same list; the
    // different port name tells the two apart.
    EXPECT_TRUE(TestWait::until([&] { return link.calls().contains(QStringLiteral("open:/dev/ttyUSB1@9600")); }));
}

// Every failure leaves the rig off, its controls disabled and the button
// titled as before, with the alert the operator needs.
TEST_F(ConnectionLifecycle, EachOpenFailureLeavesTheRigOffWithItsAlert)
{
    // The rigctld type is refused for a model other than "Hamlib NET rigctl". An address with no
    // port, with port 0 or with a port that is not a number gives the same socket alert. A good
    // address with the right model still fails, because there is no client. The last three rows
    // fail without an alert: no port type selected, and the Flex and TCI types.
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
        // Read after make() and before the open, so the comparison at the end covers only the
        // failed open.
        const QByteArray setsBefore = fileBytes(dir + QStringLiteral("/sets.plist"));
        // The list is shared by all rows, and each row expects its own alert and no other.
        alerts.clear();
        choosePort(*rig, c.portType, QString::fromLatin1(c.port));
        rig->openCloseRadio(QStringLiteral("test"));
        RigSettingsPanel *panel = rig->window()->settingsPanel();
        ASSERT_TRUE(TestWait::until([&] { return !panel->rigControlCheckBox()->isChecked(); }));
        // The check box can go off before the remaining work is done; both queues are emptied
        // before alerts and titles are compared.
        rig->queues().openCloseRadio->drain();
        DispatchQueue::main()->drain();
        // An empty text in the table means that the list itself must be empty, not that it holds
        // an empty alert.
        EXPECT_EQ(alerts, c.alert[0] ? QStringList{QString::fromLatin1(c.alert)} : QStringList());
        EXPECT_FALSE(rig->rigControlEnabled());
        EXPECT_FALSE(rig->window()->radioControlsEnabled());
        EXPECT_NE(panel->rigControlTitle(), QStringLiteral("Opening..."));
        // Each row fails before the serial link is reached, which would otherwise show as an
        // "open:" entry.
        EXPECT_TRUE(link.calls().isEmpty()) << link.calls().join(", ").toStdString();
        EXPECT_EQ(fileBytes(dir + QStringLiteral("/sets.plist")), setsBefore);
        EXPECT_EQ(rig->currentDriverName(), QString::fromLatin1(c.model));
    }
}
