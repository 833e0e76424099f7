/*
 * Exercises the rig controller from the outside: through its windows and pop-ups, the stored
 * preferences, and the calls a recording service object collects. Each test builds its controllers
 * from the fixture, which points them at a fresh directory for device nodes and radio sets, so
 * anything stored beforehand is what a new controller starts from. Operator actions are played by
 * changing a widget and emitting its signal by hand. The result is then read back from the
 * widgets, from the preferences, or from a second controller, which proves that the value survived
 * on disk and not just in memory.
 */
#include "rig/core/MyRadioController.h"

#include "platform/Clock.h"
#include "platform/NamedLock.h"
#include "rig/core/LogModeMappingDataSource.h"
#include "rig/core/LogModeMappingView.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RadioSetList.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The controllers are locals of the tests and hold pointers to services and mainWindow plus
// lambdas that capture the fixture, so these members must outlive them, which they do.
class MyRadioControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Preferences outlast a single controller, which is how a second controller sees a choice,
        // so they would also leak from one test into the next without this.
        clearPreferences();
        dataDir = TestEnvironment::makeTempDir(QStringLiteral("rig-data"));
    }

    std::unique_ptr<MyRadioController> make()
    {
        // The directory lambdas read dataDir when called, not when built. A test may call this
        // more than once; each controller then works on the same directory and the same call
        // record.
        MyRadioController::Services rigServices{
            &services, [this] { return dataDir; }, [this] { return dataDir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        rigServices.mainWindow = [this] { return &mainWindow; };
        // Keeps the serial ports of the machine running the tests out of the port lists, so the
        // expected lists can be exact.
        rigServices.devRoot = dataDir + QStringLiteral("/dev");
        rigServices.radioSetsPath = dataDir + QStringLiteral("/sets.plist");
        return std::make_unique<MyRadioController>(std::move(rigServices));
    }

    // A device node stand-in under the test's /dev.
    void addDevice(const QString &name)
    {
        // mkpath also succeeds when the directory already exists, so a test can add several nodes.
        // The file stays empty: opening it for writing creates it, and the QFile destructor closes
        // it.
        QDir().mkpath(dataDir + QStringLiteral("/dev"));
        QFile file(dataDir + QStringLiteral("/dev/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // saveRadioPrefs lands on the main queue.
    static void settle() { DispatchQueue::main()->drain(); }

    RecordingRigServices services;
    QString dataDir;
    QWidget mainWindow;
};

} // namespace

TEST_F(MyRadioControllerTest, ConstructionLeavesTheRadioClosedAndTheQueuesReady)
{
    auto rig = make();
    // Discovery has to be the very first service call, while the filter widths on the next line
    // may be read at any point during construction.
    EXPECT_EQ(services.calls().first(), QStringLiteral("startFlexDiscovery:1"));
    EXPECT_TRUE(services.calls().contains(QStringLiteral("readIcomFilterWidths")));
    EXPECT_EQ(rig->queues().tuneRadio->label(), QStringLiteral("com.quenbrysoftware.vlmr_radio_tune_radio_queue"));
    EXPECT_EQ(rig->queues().visualScanRadio->label(),
              QStringLiteral("com.quenbrysoftware.vlmr_radio_visual_scan_radio_queue"));
    EXPECT_EQ(rig->serialReadThreadBusy().name(), QStringLiteral("com.quenbrysoftware.vlmr_serialRadioReadThreadBusyLock"));
    EXPECT_EQ(rig->socketReportLock().name(), QStringLiteral("com.quenbrysoftware.vlmr_socketReportLock"));
    EXPECT_TRUE(rig->pollingDisabled());
    EXPECT_FALSE(rig->portIsOpen());
    EXPECT_FALSE(rig->radioReport().reportAvailable);
    EXPECT_EQ(rig->radioReport().report_number, 0u);
    EXPECT_TRUE(rig->comErrorSound().isEmpty()) << "no disconnect sound is shipped";
    EXPECT_FALSE(rig->lamp(QStringLiteral("green_ball")).isNull());
    // The check box is locked after construction and opens up with startRadioController() below.
    // Polling stays disabled through both steps, since starting the controller opens no port.
    EXPECT_FALSE(rig->window()->settingsPanel()->rigControlCheckBox()->isEnabled());
    // The CW fetch tick starts with the controller and rests once it finds the queue empty.
    EXPECT_TRUE(TestWait::until([&] { return !rig->cwTimerRunning(); }));
    rig->startRadioController();
    EXPECT_TRUE(rig->window()->settingsPanel()->rigControlCheckBox()->isEnabled());
    EXPECT_TRUE(rig->pollingDisabled()) << "no radio is opened yet";
}

TEST_F(MyRadioControllerTest, DiscoveryWaitOnlyForRadioSetsWithFlexRadios)
{
    {
        // The inner scope ends this controller before the sets file is changed. Draining the
        // discovery queue first gives a wait call the chance to be recorded, so its absence below
        // means something.
        auto rig = make();
        rig->queues().discoverRadio->drain();
    }
    // contains() on a string list matches whole entries, and the recorded call carries arguments
    // after its name. Joining the calls makes this a substring search that finds it with any
    // arguments.
    EXPECT_FALSE(services.calls().join(QLatin1Char(' ')).contains(QStringLiteral("waitOnFlexDiscovery")));
    RadioSetList sets(dataDir + QStringLiteral("/sets.plist"));
    sets.load();
    // One set out of the list with this port type is enough to make the next controller wait. The
    // list is loaded before it is indexed, and saved so that the controller reads it from disk.
    sets[3].portType = QStringLiteral("flexradio smartsdr");
    ASSERT_TRUE(sets.save());
    auto rig = make();
    EXPECT_TRUE(TestWait::until([&] { return services.calls().contains(QStringLiteral("waitOnFlexDiscovery:awakeFromNib:1")); }));
}

TEST_F(MyRadioControllerTest, HertzDigitFollowsThePreference)
{
    auto rig = make();
    EXPECT_FALSE(rig->megahertzFormatter().showHz());
    EXPECT_TRUE(rig->megahertzFormatterHz().showHz());
    // Stored after the first controller was built, so a second one is needed to see it. The
    // separate Hz formatter shows the digit even without the preference.
    Preferences().setBool(QStringLiteral("radio_show_hertz_digit"), true);
    EXPECT_TRUE(make()->megahertzFormatter().showHz());
}

TEST_F(MyRadioControllerTest, UnknownStoredDriverSelectsTheFirstModel)
{
    // A name that matches no model must not leave the selection empty: the type falls back to
    // index 0, whose name is then reported as the current driver.
    Preferences().setString(QStringLiteral("radiodriver_name"), QStringLiteral("Kenwood TS-9999"));
    auto rig = make();
    EXPECT_EQ(rig->radioType(), 0);
    EXPECT_EQ(rig->currentDriverName(), QStringLiteral("Kenwood TS-50"));
}

TEST_F(MyRadioControllerTest, DriverChoiceIsStoredInEnglishAndSetsTheCapabilities)
{
    auto rig = make();
    QComboBox *popup = rig->window()->settingsPanel()->radioDriverPopUp();
    EXPECT_EQ(popup->count(), 157);
    popup->setCurrentIndex(138);
    // Qt emits activated for a user's choice but not for setCurrentIndex(), so the signal has to
    // be sent by hand or the controller would not react.
    emit popup->activated(138);
    // The preference is written by a job on the main queue. Reading it back before that job has
    // run could still find the old value.
    settle();
    EXPECT_EQ(rig->currentDriverName(), QStringLiteral("Flex 6600"));
    EXPECT_TRUE(rig->capabilities().mCanTune);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("radiodriver_name")), QStringLiteral("Flex 6600"));
    // Only the name is stored, so a new controller has to look it up again. Getting 138 back shows
    // that name and index agree in both directions.
    EXPECT_EQ(make()->radioType(), 138);
}

TEST_F(MyRadioControllerTest, NoSelectionKeepsTheFlags)
{
    Preferences().setString(QStringLiteral("radiodriver_name"), QStringLiteral("Kenwood TS-480"));
    // Turning this flag off first makes the later comparison sharper: if the flags were rebuilt
    // from the model, the volume flag could come back on and differ from the copy in before.
    Preferences().setBool(QStringLiteral("radio_enable_volume_and_squelch"), false);
    auto rig = make();
    EXPECT_EQ(rig->radioType(), 4);
    EXPECT_FALSE(rig->capabilities().mVolumeAndSquelchSupported);
    const RadioCapabilities before = rig->capabilities();
    // Index -1 is how a combo box says that nothing is selected. getRadioCapabilities() then
    // reports false and must leave the flags of the last driver untouched.
    rig->window()->settingsPanel()->radioDriverPopUp()->setCurrentIndex(-1);
    rig->radioDriverChanged();
    EXPECT_FALSE(rig->getRadioCapabilities());
    EXPECT_EQ(rig->capabilities(), before);
}

TEST_F(MyRadioControllerTest, PortTypeShowsItsControlsAndKeepsItsAddress)
{
    auto rig = make();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    // The window is never shown here, so isVisible() would be false for every control.
    // isVisibleTo() asks whether the control would appear if the panel did.
    EXPECT_TRUE(panel->radioPortNamePopUp()->isVisibleTo(panel));
    EXPECT_FALSE(panel->radioTCPTextField()->isVisibleTo(panel));
    EXPECT_FALSE(panel->findChild<QWidget *>(QStringLiteral("decoding_enabled"))->isEnabled());
    panel->radioPortTypePopUp()->setCurrentIndex(4);
    emit panel->radioPortTypePopUp()->activated(4);
    panel->radioTCPTextField()->setText(QStringLiteral("127.0.0.1:4532"));
    // setText() does not emit editingFinished, so the end of typing is signalled by hand as well.
    emit panel->radioTCPTextField()->editingFinished();
    settle();
    EXPECT_FALSE(panel->radioPortNamePopUp()->isVisibleTo(panel));
    EXPECT_TRUE(panel->radioTCPTextField()->isVisibleTo(panel));
    EXPECT_FALSE(panel->findChild<QWidget *>(QStringLiteral("radiobaud_name"))->isVisibleTo(panel));
    Preferences prefs;
    // The default of -1 separates a missing key from a stored 0. The address goes to the key of
    // its own port type, and the serial port key must stay absent.
    EXPECT_EQ(prefs.intValue(QStringLiteral("radioport_type"), -1), 4);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("radio_tcp_address")), QStringLiteral("127.0.0.1:4532"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("radio_serial_port_name")));
}

TEST_F(MyRadioControllerTest, IcomModelsEnableTheCIVControls)
{
    auto rig = make();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    EXPECT_FALSE(panel->findChild<QWidget *>(QStringLiteral("icom_address"))->isEnabled());
    panel->radioDriverPopUp()->setCurrentIndex(52);
    emit panel->radioDriverPopUp()->activated(52);
    settle();
    EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("icom_address"))->isEnabled());
    EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("set_time_string"))->isEnabled()) << "IC-7300 sets its clock";
}

TEST_F(MyRadioControllerTest, ModesAndTheMappingTable)
{
    auto rig = make();
    EXPECT_EQ(rig->radioModes().size(), 55);
    EXPECT_EQ(rig->window()->modeDisplayPopUp()->count(), 55);
    // Bit n stands for mode number n + 1, so bits 44 and 47 switch on modes 45 and 48. That is why
    // radioHasMode() is asked for 45 while the table row and the native index below are 44.
    rig->setRadioModesSupported((std::uint64_t(1) << 44) | (std::uint64_t(1) << 47));
    EXPECT_EQ(rig->radioMappedUSBDMode(), QStringLiteral("Data-U"));
    EXPECT_TRUE(rig->radioHasMode(45));
    rig->logModeMappingDataSource().startupModeMapping();
    QTableView *table = rig->window()->modeMappingView()->logModesTable();
    EXPECT_EQ(table->model()->rowCount(), 55);
    rig->logModeMappingDataSource().setModeMappingCommand(QStringLiteral("Data-U"), QStringLiteral("FT8"));
    EXPECT_EQ(table->model()->index(44, 1).data().toString(), QStringLiteral("FT8"));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(44, QModelIndex()));
    EXPECT_TRUE(rig->window()->modeMappingView()->mappingEnabledCheckBox()->isChecked());
    EXPECT_EQ(rig->mappedModeForNativeIndex(44), QStringLiteral("FT8"));
    // Row 44 has its bit set above and row 0 has not, so the mapped column may be edited in the
    // first and is locked in the second.
    EXPECT_TRUE(table->model()->flags(table->model()->index(44, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(table->model()->flags(table->model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(MyRadioControllerTest, StoredSetIndexOutOfRangeSelectsTheFirstSet)
{
    Preferences().setInt(QStringLiteral("radio_settings_set"), 42);
    // Must exist before make(), because the message about the bad index is logged during
    // construction.
    LogCapture log;
    auto rig = make();
    auto *sets = rig->window()->settingsPanel()->findChild<QComboBox *>(QStringLiteral("radio_settings_set"));
    EXPECT_EQ(sets->currentIndex(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("\"radio_settings_set\" holds 42")));
}

TEST_F(MyRadioControllerTest, VisualScanSpansAreReadyButHidden)
{
    auto rig = make();
    const QList<QAction *> spans = rig->window()->visualScanMenu()->actions();
    // Asserted, not just expected, because first(), at(6) and last() need a list of this length.
    // The eight entries are seven numbered spans, 0 to 6, and "Scaled".
    ASSERT_EQ(spans.size(), 8);
    EXPECT_EQ(spans.first()->text(), QStringLiteral("0: 20 kHz (in steps of 100 Hz)"));
    EXPECT_EQ(spans.at(6)->text(), QStringLiteral("6: 2 MHz (in steps of 10 kHz)"));
    EXPECT_EQ(spans.last()->text(), QStringLiteral("Scaled"));
    EXPECT_FALSE(rig->window()->visualScanButton()->isVisibleTo(rig->window()));
}

TEST_F(MyRadioControllerTest, RadioSetsLoadBeforeThePreferences)
{
    // An index is accepted only if the list it points into is filled by then. With the sets loaded
    // too late, 4 would count as out of range and fall back to the first set, as 42 does in the
    // test above.
    Preferences().setInt(QStringLiteral("radio_settings_set"), 4);
    auto rig = make();
    EXPECT_EQ(rig->currentRadioSetIndex(), 4);
    EXPECT_EQ(rig->window()->settingsPanel()->popup(QStringLiteral("radio_settings_set"))->currentIndex(), 4);
}

TEST_F(MyRadioControllerTest, KeyerFontPopupKeepsItsOwnKey)
{
    auto rig = make();
    QComboBox *fonts = rig->window()->settingsPanel()->popup(QStringLiteral("keyer_font_size_string"));
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->count(), 6);
    EXPECT_EQ(fonts->itemText(0), QStringLiteral("10"));
    EXPECT_EQ(fonts->itemText(5), QStringLiteral("20"));
    EXPECT_EQ(fonts->currentText(), QStringLiteral("12")) << "the second item without a preference";
    EXPECT_EQ(rig->cwFontSize(), 12);
    fonts->setCurrentIndex(3);
    emit fonts->activated(3);
    EXPECT_EQ(rig->cwFontSize(), 16);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("keyer_font_size_string")), QStringLiteral("16"));
    EXPECT_EQ(make()->cwFontSize(), 16);
}

TEST_F(MyRadioControllerTest, TimeFormatsAreUtc)
{
    // Milliseconds of 42 and a one-digit hour, minute and second check the zero padding: 042 and
    // 07:05:09. The short macro form drops both the seconds and the colon.
    ManualClock clock(QDateTime(QDate(2026, 3, 9), QTime(7, 5, 9, 42), Qt::UTC));
    auto rig = make();
    EXPECT_EQ(rig->dateString(), QStringLiteral("07:05:09.042"));
    EXPECT_EQ(rig->cwMacroUTC_HMS(), QStringLiteral("07:05:09"));
    EXPECT_EQ(rig->cwMacroUTC_HM(), QStringLiteral("0705"));
}

TEST_F(MyRadioControllerTest, PortListsOfferStableNamesThenVirtualPorts)
{
    // Of these three nodes, ttyUSB0 is offered under its by-id link and not a second time by its
    // own name, ttyACM1 has no link and keeps its name, and ttyS0 is left out.
    addDevice(QStringLiteral("ttyUSB0"));
    addDevice(QStringLiteral("ttyACM1"));
    addDevice(QStringLiteral("ttyS0"));
    QDir().mkpath(dataDir + QStringLiteral("/dev/serial/by-id"));
    const QString stable = dataDir + QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0");
    ASSERT_TRUE(QFile::link(dataDir + QStringLiteral("/dev/ttyUSB0"), stable));
    // A link whose target does not exist, as after a device is unplugged. It can be created all
    // the same, but must not be offered.
    ASSERT_TRUE(QFile::link(dataDir + QStringLiteral("/dev/ttyUSB9"),
                            dataDir + QStringLiteral("/dev/serial/by-id/usb-gone-if00")));
    // The list is split at commas, the spaces around a name are trimmed and the blank entry in the
    // middle is dropped, which leaves two ports at the end of the list.
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"), QStringLiteral(" /dev/pts/7 , ,/dev/pts/8"));
    auto rig = make();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    const QStringList expected{stable, dataDir + QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/pts/7"),
                               QStringLiteral("/dev/pts/8")};
    QStringList shown;
    for (int i = 0; i < panel->radioPortNamePopUp()->count(); ++i)
        shown.append(panel->radioPortNamePopUp()->itemText(i));
    EXPECT_EQ(shown, expected);
    for (const char *key : {"radio_ptt_port_name", "echo_port_name"}) {
        QComboBox *popup = panel->popup(QString::fromLatin1(key));
        ASSERT_EQ(popup->count(), expected.size()) << key;
        EXPECT_EQ(popup->itemText(0), stable) << key;
    }
}

TEST_F(MyRadioControllerTest, PortListFollowsThePortType)
{
    // Each port type fills the pop-up from its own source: type 3 from the TCI servers, type 1
    // from the router ports. Switching has to replace the list, hence the count of 1 after it.
    services.tciServers = {QStringLiteral("ws://127.0.0.1:40001")};
    services.routerPorts = {QStringLiteral("microKEYER")};
    Preferences().setInt(QStringLiteral("radioport_type"), 3);
    Preferences().setString(QStringLiteral("sunsdr_tci_port_name"), QStringLiteral("ws://127.0.0.1:40001"));
    auto rig = make();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    EXPECT_EQ(panel->radioPortNamePopUp()->count(), 1);
    EXPECT_EQ(panel->radioPortNamePopUp()->currentText(), QStringLiteral("ws://127.0.0.1:40001"));
    panel->radioPortTypePopUp()->setCurrentIndex(1);
    emit panel->radioPortTypePopUp()->activated(1);
    EXPECT_EQ(panel->radioPortNamePopUp()->itemText(0), QStringLiteral("microKEYER"));
    EXPECT_EQ(panel->radioPortNamePopUp()->count(), 1);
}

TEST_F(MyRadioControllerTest, PttAndEchoPortChoicesAreStoredByTheirOwnControls)
{
    addDevice(QStringLiteral("ttyUSB0"));
    addDevice(QStringLiteral("ttyUSB1"));
    auto rig = make();
    QComboBox *echo = rig->window()->settingsPanel()->popup(QStringLiteral("echo_port_name"));
    echo->setCurrentIndex(1);
    emit echo->activated(1);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("echo_port_name")), dataDir + QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(make()->window()->settingsPanel()->popup(QStringLiteral("echo_port_name"))->currentIndex(), 1);
}

TEST_F(MyRadioControllerTest, SplitPopUpShowsOtherWhenOpened)
{
    auto rig = make();
    PopUpButton *split = rig->window()->splitPopUp();
    ASSERT_EQ(split->count(), 7);
    // The last item doubles as the display of a split that no preset covers. Opening the list has
    // to turn it back into "Other" so the operator can choose it again.
    split->setItemText(6, QStringLiteral("12.5 kHz"));
    split->showPopup();
    EXPECT_EQ(split->itemText(6), QStringLiteral("Other"));
    split->hidePopup();
}

TEST_F(MyRadioControllerTest, ClosingTheKeyerOrRadioSetWindowResetsItsButton)
{
    auto rig = make();
    QWidget keyer;
    QWidget radioSets;
    QAction tableItem;
    QList<bool> appearances;
    rig->setKeyerWindow(&keyer);
    // The callback is called once with the current appearance when it is handed over, and again on
    // a change, which gives the list of false then true checked at the end.
    rig->setRadioSetTableWindow(&radioSets, &tableItem, [&](bool dark) { appearances.append(dark); });
    rig->window()->keyerButton()->setChecked(true);
    rig->window()->editRadioSetButton()->setChecked(true);
    // Puts the menu item in the state it has while the window is open, so that its being enabled
    // again can be traced to the close.
    tableItem.setEnabled(false);
    keyer.show();
    keyer.close();
    EXPECT_FALSE(rig->window()->keyerButton()->isChecked());
    EXPECT_TRUE(services.calls().contains(QStringLiteral("toggleKeyerOpenButton")));
    EXPECT_TRUE(rig->window()->editRadioSetButton()->isChecked()) << "only the keyer's button";
    radioSets.show();
    radioSets.close();
    EXPECT_FALSE(rig->window()->editRadioSetButton()->isChecked());
    EXPECT_TRUE(tableItem.isEnabled());
    rig->darkWindowsChanged(true);
    EXPECT_TRUE(rig->darkWindows());
    EXPECT_EQ(appearances, (QList<bool>{false, true}));
}

TEST_F(MyRadioControllerTest, AlertShowsTheTextWithOneButton)
{
    auto rig = make();
    QString shown;
    int buttons = 0;
    QWidget *parent = nullptr;
    // The alert runs its own event loop and blocks the call below, so the check is queued
    // beforehand and fires inside that loop. Without the accept() the call would not return.
    QTimer::singleShot(0, [&] {
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr);
        shown = alert->text();
        buttons = alert->buttons().size();
        parent = alert->parentWidget();
        alert->accept();
    });
    rig->alertOnMainThread(QStringLiteral("Invalid Radio Port Name Selected."));
    EXPECT_EQ(shown, QStringLiteral("Invalid Radio Port Name Selected."));
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(parent, &mainWindow);
}

TEST_F(MyRadioControllerTest, SleepNotesWhetherRigControlWasOn)
{
    Preferences().setBool(QStringLiteral("vfo_enabled_state"), true);
    auto rig = make();
    // Created after make() so that start-up messages are not captured. The comparison below is on
    // the complete list of lines and would fail on extra ones.
    LogCapture log;
    rig->receiveSleepNote(QStringLiteral("sleep"));
    rig->receiveWakeNote(QStringLiteral("wake"));
    EXPECT_TRUE(rig->wasConnected());
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("RadioController:receiveSleepNote: sleep"),
                                        QStringLiteral("RadioController:receiveWakeNote: wake")}));
    EXPECT_FALSE(rig->portIsOpen()) << "sleep closes nothing";
}

TEST_F(MyRadioControllerTest, HotPlugRescansThePopUpsAndRestoresTheSavedChoices)
{
    addDevice(QStringLiteral("ttyUSB0"));
    const QString later = dataDir + QStringLiteral("/dev/ttyACM0");
    Preferences().setString(QStringLiteral("echo_port_name"), later);
    auto rig = make();
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    EXPECT_EQ(panel->radioPortNamePopUp()->findText(later), -1);

    LogCapture log;
    addDevice(QStringLiteral("ttyACM0"));
    // The names passed in serve the log text. The lists are rescanned from the device directory,
    // which is why the entry found next carries the path under dataDir.
    rig->portsChanged(true, {QStringLiteral("/dev/ttyACM0")});
    EXPECT_GE(panel->radioPortNamePopUp()->findText(later), 0);
    // The saved port was missing at start, yet its preference was kept, so the choice comes back
    // once the device appears.
    EXPECT_EQ(panel->popup(QStringLiteral("echo_port_name"))->currentText(), later);
    EXPECT_TRUE(log.contains(QStringLiteral("RadioController:portsChanged: port /dev/ttyACM0 Added.")));
    EXPECT_TRUE(log.contains(QStringLiteral("RadioController:portsChanged: Restore Echo Port Selection:[%1]").arg(later)));
    // No PTT port was ever saved, so its name is empty between the brackets and there is nothing
    // to select.
    EXPECT_TRUE(log.contains(QStringLiteral("RadioController:portsChanged: Could not restore Restore PTT Port Selection:[]")));

    QFile::remove(later);
    rig->updateSymLinks();
    EXPECT_EQ(panel->radioPortNamePopUp()->findText(later), -1) << "start-up and hot-plug rescan the lists";
}
