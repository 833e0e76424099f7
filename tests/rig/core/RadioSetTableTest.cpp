/*
 * Covers the table of radio sets, from the text of single cells to the window driven through a
 * real controller. The fixture stores three sets and the active index on disk and in the
 * preferences, then builds the controller, which reads them. Edits made in the table must reach
 * the controller's list, the pop-up in the settings panel and, where a test reloads the file, the
 * disk. The active index is shared by the controller, the pop-up and the preference, and the three
 * must agree after the sets move.
 */
#include "rig/core/MyRadioController.h"

#include "platform/Preferences.h"
#include "rig/core/RadioSetList.h"
#include "rig/core/RadioSetTableModel.h"
#include "rig/core/RadioSetTableWindow.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds a set that counts as configured because it has a port type and a driver. The baud rate is
// an index into the pop-up titles, not a speed: 3 stands for "9600" in the list below.
RadioSettingObjectNew configured(const QString &port, const QString &driver)
{
    RadioSettingObjectNew set;
    set.portType = port;
    set.driverName = driver;
    set.settingName = driver;
    set.customName = driver;
    set.baudRate = 3;
    return set;
}

// The order matters, as a set stores only the position of its speed.
const QStringList baud{"1200", "2400", "4800", "9600"};

QString cell(const RadioSettingObjectNew &set, const char *column)
{
    return RadioSetTableModel::cellText(set, QString::fromLatin1(column), baud);
}

} // namespace

TEST(RadioSetTableCells, EachColumnShowsWhatTheSetsPortAndModelAllow)
{
    // This set has values but neither port nor driver, so the table shows its name and hides the
    // rest, even the stored address and client.
    RadioSettingObjectNew never;
    never.settingName = QStringLiteral("Radio 3 Setting");
    never.boundGuiClient = QStringLiteral("SmartSDR-Mac");
    never.icomAddress = 0x94;
    EXPECT_EQ(cell(never, "settingName"), QStringLiteral("Radio 3 Setting"));
    for (const char *empty : {"baudRate", "icomAddress", "boundGuiClient", "requiresIcomEcho", "splitDelay"})
        EXPECT_TRUE(cell(never, empty).isEmpty()) << empty;

    RadioSettingObjectNew icom = configured(QStringLiteral("Serial Port"), QStringLiteral("Icom IC-7300"));
    icom.icomAddress = 0x94;
    icom.requiresIcomEcho = true;
    icom.boundGuiClient = QStringLiteral("stored anyway");
    icom.splitDelay = 25.0;
    // The address is shown as bare hexadecimal digits, so 0x94, decimal 148, reads "94".
    EXPECT_EQ(cell(icom, "icomAddress"), QStringLiteral("94"));
    EXPECT_EQ(cell(icom, "requiresIcomEcho"), QStringLiteral("Yes"));
    EXPECT_EQ(cell(icom, "baudRate"), QStringLiteral("9600"));
    // The client name is kept in the set but shown only for a Flex radio port.
    EXPECT_TRUE(cell(icom, "boundGuiClient").isEmpty());
    EXPECT_EQ(cell(icom, "splitDelay"), QStringLiteral("25.0"));
    // The list has indexes 0 to 3, so 42 must give an empty cell rather than a read past its end.
    icom.baudRate = 42; // outside the pop-up
    EXPECT_TRUE(cell(icom, "baudRate").isEmpty());

    RadioSettingObjectNew kenwood = configured(QStringLiteral("Serial Port"), QStringLiteral("Kenwood TS-590S"));
    kenwood.icomAddress = 0x94;
    // The stored address stays hidden because the driver is not an Icom.
    EXPECT_TRUE(cell(kenwood, "icomAddress").isEmpty());
    EXPECT_TRUE(cell(kenwood, "requiresIcomEcho").isEmpty());
    EXPECT_TRUE(cell(kenwood, "splitDelay").isEmpty());

    RadioSettingObjectNew flex = configured(QStringLiteral("FlexRadio SmartSDR"), QStringLiteral("FlexRadio 6000"));
    flex.boundGuiClient = QStringLiteral("SmartSDR-Win");
    EXPECT_EQ(cell(flex, "boundGuiClient"), QStringLiteral("SmartSDR-Win"));
    // The helper stored index 3 here too, but a baud rate has no meaning without a serial port.
    EXPECT_TRUE(cell(flex, "baudRate").isEmpty());
    // An unknown column name gives empty text instead of failing.
    EXPECT_TRUE(cell(flex, "nonsense").isEmpty());

    EXPECT_EQ(RadioSetTableModel::toolTip(QStringLiteral("boundGuiClient")),
              QStringLiteral("Radio setting bound Flex Gui Client"));
    EXPECT_EQ(RadioSetTableModel::toolTip(QStringLiteral("customName")),
              QStringLiteral("Radio Custom Name to log in My Rig"));
    EXPECT_TRUE(RadioSetTableModel::toolTip(QStringLiteral("splitDelay")).isEmpty());
}

namespace {

// Holds one controller and its table window for each test. The services capture this fixture and
// point at rigServices, so rig is declared after them and is destroyed first. The window pointer
// comes from the controller and is not owned here.
class RadioSetTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preferences and the sets file must be in place before the controller is built,
        // because it takes its starting state from them.
        clearPreferences();
        dir = TestEnvironment::makeTempDir(QStringLiteral("radio-set-table"));
        path = dir + QStringLiteral("/sets.plist");
        // Set 1 configured, set 2 never configured, set 3 configured: the
        // one in use.
        RadioSetList list(path);
        QList<RadioSettingObjectNew> sets;
        sets << configured(QStringLiteral("Serial Port"), QStringLiteral("Kenwood TS-590S"));
        sets[0].settingName = QStringLiteral("1 Kenwood TS-590S");
        RadioSettingObjectNew never;
        never.settingName = QStringLiteral("Radio 2 Setting");
        sets << never;
        sets << configured(QStringLiteral("Serial Port"), QStringLiteral("Icom IC-7300"));
        sets[2].settingName = QStringLiteral("3 Icom IC-7300");
        list.setSets(sets);
        ASSERT_TRUE(list.save());
        // The index counts from 0, so 2 selects the third set, the Icom.
        Preferences().setInt(QStringLiteral("radio_settings_set"), 2);
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = path;
        services.beep = [this] { ++beeps; };
        rig = std::make_unique<MyRadioController>(std::move(services));
        window = rig->radioSetTableWindow();
        // Replaces the dialogs so that no test waits for a user. A plain alert answers false; a
        // question answers with the value of agree.
        window->setAlert([this](const QString &message, const QString &, bool confirm) {
            alerts << message;
            return confirm && agree;
        });
    }

    QModelIndex at(int row, const char *column) const
    {
        // A misspelt column makes indexOf return -1, which names no column of the model.
        return window->model().index(row, int(RadioSetTableModel::columnIdentifiers().indexOf(QLatin1String(column))));
    }

    RecordingRigServices rigServices;
    QString dir;
    QString path;
    int beeps = 0;
    bool agree = true;
    QStringList alerts;
    std::unique_ptr<MyRadioController> rig;
    RadioSetTableWindow *window = nullptr;
};

} // namespace

TEST_F(RadioSetTable, OpensFromTheRigWindowWithColoursForTheActiveAndTheUnconfiguredSets)
{
    ASSERT_TRUE(rig->window()->editRadioSetButton()->isVisibleTo(rig->window()));
    // The button toggles the window: this click opens it, and the one at the end of the test
    // closes it. The menu item is disabled while the window is open.
    rig->window()->editRadioSetButton()->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(rig->radioTableMenuItem()->isEnabled());
    EXPECT_FALSE(window->removeRadioSettingButton()->isEnabled());
    const RadioSetTableModel &model = window->model();
    // Only three sets were saved, yet the table shows the full number of rows.
    EXPECT_EQ(model.rowCount(), RadioSetList::setCount);
    EXPECT_EQ(model.data(at(1, "settingName"), Qt::DisplayRole).toString(), QStringLiteral("Radio 2 Setting"));
    EXPECT_EQ(model.data(at(1, "settingName"), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(model.data(at(2, "driverName"), Qt::ForegroundRole).value<QColor>(), RadioSetTableModel::Colours().active);
    // An invalid value leaves the text in the view's own colour, which is right for a configured
    // set that is not in use.
    EXPECT_FALSE(model.data(at(0, "driverName"), Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.flags(at(0, "customName")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(at(0, "driverName")) & Qt::ItemIsEditable);

    window->tableView()->selectRow(2);
    EXPECT_TRUE(window->removeRadioSettingButton()->isEnabled());
    // Selecting the active row changes its colour, so the model has to know about the selection in
    // the view.
    EXPECT_EQ(model.data(at(2, "driverName"), Qt::ForegroundRole).value<QColor>(),
              RadioSetTableModel::Colours().activeSelected);

    rig->window()->editRadioSetButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(rig->radioTableMenuItem()->isEnabled());
}

TEST_F(RadioSetTable, ClearingRefusesTheActiveSetAndAsksForAnyOther)
{
    // Row 2 is the active set. The click ends in a beep and a plain alert, without a question, and
    // the set keeps its driver.
    window->tableView()->selectRow(2);
    window->removeRadioSettingButton()->click();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Active Setting")});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(rig->radioSets().at(2).driverName, QStringLiteral("Icom IC-7300"));

    alerts.clear();
    // Answering no must leave the set as it was.
    agree = false;
    window->tableView()->selectRow(0);
    window->removeRadioSettingButton()->click();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Are you sure you want to clear this setting ?")});
    EXPECT_EQ(rig->radioSets().at(0).driverName, QStringLiteral("Kenwood TS-590S"));

    agree = true;
    // Row 0 is still selected from the refused attempt, so this click asks about the same set
    // again.
    window->removeRadioSettingButton()->click();
    EXPECT_TRUE(rig->radioSets().at(0).isEmpty());
    // A cleared set takes its default name, numbered from 1, so row 0 becomes "Radio 1 Setting".
    EXPECT_EQ(rig->radioSets().at(0).settingName, QStringLiteral("Radio 1 Setting"));
    EXPECT_EQ(rig->window()->settingsPanel()->popup(QStringLiteral("radio_settings_set"))->itemText(0),
              QStringLiteral("Radio 1 Setting"));
    // A second list reads the file to show that clearing saves by itself; the test never asks for
    // a save.
    RadioSetList stored(path);
    stored.load();
    EXPECT_TRUE(stored.at(0).isEmpty());
}

TEST_F(RadioSetTable, EditingTheCustomNameOfAConfiguredSetOnly)
{
    RadioSetTableModel &model = window->model();
    EXPECT_TRUE(model.setData(at(0, "customName"), QStringLiteral("Shack 590"), Qt::EditRole));
    EXPECT_EQ(rig->radioSets().at(0).customName, QStringLiteral("Shack 590"));
    // The pop-up title puts the two-digit set number before the custom name, so index 0 gives
    // "01".
    EXPECT_EQ(rig->window()->settingsPanel()->popup(QStringLiteral("radio_settings_set"))->itemText(0),
              QStringLiteral("01 Shack 590"));
    // An empty name falls back to the driver, so a configured set is never left without one.
    model.setData(at(0, "customName"), QString(), Qt::EditRole);
    EXPECT_EQ(rig->radioSets().at(0).customName, QStringLiteral("Kenwood TS-590S"));
    // Set 2 has no driver, and the edit must leave it empty.
    model.setData(at(1, "customName"), QStringLiteral("ignored"), Qt::EditRole);
    EXPECT_TRUE(rig->radioSets().at(1).customName.isEmpty());
}

// Sorting moves the sets; the window's next save must still go to the set
// that was in use before.
TEST_F(RadioSetTable, SortingKeepsTheSetInUse)
{
    // In plain descending order the Kenwood comes first, the Icom second and the sets without a
    // driver last, which takes the Icom from index 2 to 1. The test asks only that it has left 2,
    // then follows it by driver name.
    window->model().sort(int(RadioSetTableModel::columnIdentifiers().indexOf(QStringLiteral("driverName"))),
                         Qt::DescendingOrder);
    const int current = rig->currentRadioSetIndex();
    ASSERT_NE(current, 2);
    EXPECT_EQ(rig->radioSets().at(current).driverName, QStringLiteral("Icom IC-7300"));
    EXPECT_EQ(rig->window()->settingsPanel()->popupIndex(QStringLiteral("radio_settings_set")), current);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("radio_settings_set"), -1), current);
    // Saving writes the panel's controls into the current index. With a stale index the Icom's
    // values would land on whichever set had moved there.
    rig->saveUIToCurrentRadioSet();
    RadioSetList stored(path);
    stored.load();
    int kenwoods = 0;
    for (const RadioSettingObjectNew &set : stored.sets())
        kenwoods += set.driverName == QLatin1String("Kenwood TS-590S");
    // Exactly one Kenwood means the save neither overwrote that set nor copied it.
    EXPECT_EQ(kenwoods, 1);
    EXPECT_EQ(stored.at(current).customName, QStringLiteral("Icom IC-7300"));

    // A double click on the row in use changes nothing.
    window->rowDoubleClicked(current);
    EXPECT_EQ(rig->currentRadioSetIndex(), current);
    // The double click makes the only beep of the test, so sorting and saving were silent.
    EXPECT_EQ(beeps, 1);
}
