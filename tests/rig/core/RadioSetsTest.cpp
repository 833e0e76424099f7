/*
 * Follows the radio sets through their life in the controller: reading the archive at start,
 * filling the pop-up and submenu, switching, saving and naming. Each test first prepares the
 * archive, or leaves it out, and then calls make, since the controller reads the file while it is
 * being built. Beeps, notifications and log lines are captured, because several paths change
 * nothing else that a test could see. Set indexes run from 0 to 15, while titles and most log
 * lines count from 1.
 */
#include "rig/core/MyRadioController.h"

#include "platform/Preferences.h"
#include "rig/core/RadioSetList.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

class RadioSets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        dir = TestEnvironment::makeTempDir(QStringLiteral("radio-sets"));
        path = dir + QStringLiteral("/com.quenbrysoftware.Vellumar_RadioSettingsNew.plist");
    }

    // The lambdas capture the fixture, so the controller must not outlive it; the tests keep it in
    // a local variable. Write the archive before calling this.
    std::unique_ptr<MyRadioController> make()
    {
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = path;
        services.beep = [this] { ++beeps; };
        services.notify = [this](const QString &title, const QString &text) { notes << title + QLatin1Char('|') + text; };
        return std::make_unique<MyRadioController>(std::move(services));
    }

    // Leaves customName empty on purpose, so that tests can see it filled from the driver on
    // loading. The "2 " in the setting name fits a set stored at index 1.
    static RadioSettingObjectNew serialSet(const QString &driver, int icomAddress)
    {
        RadioSettingObjectNew set;
        set.portType = QStringLiteral("Serial Port");
        set.portName = QStringLiteral("/dev/ttyUSB7");
        set.driverName = driver;
        set.settingName = QStringLiteral("2 ") + driver;
        set.icomAddress = icomAddress;
        set.baudRate = 3;
        set.dtr = true;
        return set;
    }

    // A failed ASSERT here ends only this helper; the calling test goes on.
    void writeSets(QList<RadioSettingObjectNew> sets)
    {
        RadioSetList list(path);
        list.setSets(std::move(sets));
        ASSERT_TRUE(list.save());
    }

    // Reads the submenu in order, so a position in the result is a set index.
    static QStringList menuTitles(const MyRadioController &rig)
    {
        QStringList titles;
        for (QAction *item : rig.radioSetTopMenu()->menu()->actions())
            titles << item->text();
        return titles;
    }

    RecordingRigServices rigServices;
    QString dir;
    QString path;
    int beeps = 0;
    QStringList notes;
};

} // namespace

TEST_F(RadioSets, FreshInstallHasSixteenNamedSetsInThePopUpAndTheSubmenu)
{
    LogCapture log;
    auto rig = make();
    EXPECT_TRUE(log.contains(QStringLiteral("readRadioPrefs: No radio settings file")));
    ASSERT_EQ(rig->radioSets().count(), 16);
    QStringList expected;
    for (int n = 1; n <= 16; ++n)
        expected << QStringLiteral("Radio %1 Setting").arg(n);
    QComboBox *popup = rig->window()->settingsPanel()->popup(QStringLiteral("radio_settings_set"));
    QStringList shown;
    for (int i = 0; i < popup->count(); ++i)
        shown << popup->itemText(i);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(menuTitles(*rig), expected);
    EXPECT_TRUE(rig->radioSetTopMenu()->menu()->actions().first()->isChecked());
    // The fallback -1 tells a stored 0 from a missing preference: a fresh start must write its
    // choice.
    EXPECT_EQ(Preferences().intValue(QStringLiteral("radio_settings_set"), -1), 0);
}

TEST_F(RadioSets, EveryFieldSurvivesTheArchiveAndMissingKeysReadAsEmpty)
{
    RadioSettingObjectNew set = serialSet(QStringLiteral("Icom IC-7300"), 0x94);
    set.pttMethodName = QStringLiteral("DTR line");
    set.cwMethodName = QStringLiteral("WinKeyer");
    set.pttPortName = QStringLiteral("/dev/ttyUSB8");
    set.speechChannel = QStringLiteral("Speakers");
    set.customName = QStringLiteral("Shack 7300");
    set.boundGuiClient = QStringLiteral("Maestro");
    set.stopBits = 1;
    set.volume = 0.25;
    set.squelch = 0.5;
    set.commandDelay = 0.01;
    set.splitDelay = 150.0;
    set.reportPower = set.enableMKIIDecoding = set.autoTuneModeFirst = set.runPollInThread = true;
    set.sendIcomFilterWidth = set.requiresIcomEcho = set.rts = true;
    const QCborMap coder = set.encodeWithCoder();
    // The archive key is "pttMethod", although the member is called pttMethodName. Changing the
    // key would make existing archives read as empty here.
    EXPECT_EQ(coder.value(QStringLiteral("pttMethod")).toString(), QStringLiteral("DTR line"));
    const RadioSettingObjectNew back = RadioSettingObjectNew::initWithCoder(coder);
    // Encoding the decoded set again compares all archived keys in one step, including the flags
    // and delays that are not checked by name.
    EXPECT_EQ(back.encodeWithCoder(), coder);
    EXPECT_EQ(back.customName, QStringLiteral("Shack 7300"));
    // 0x94 is 9 * 16 + 4 = 148.
    EXPECT_EQ(back.icomAddress, 148);

    // An archive without a key must give the empty value for it, not fail, so the empty map yields
    // an unconfigured set.
    const RadioSettingObjectNew empty = RadioSettingObjectNew::initWithCoder(QCborMap{});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.icomAddress, 0);
    EXPECT_FALSE(empty.dtr);
}

TEST_F(RadioSets, AnArchiveOfTwentySetsIsCutToSixteenAndEmptyCustomNamesTakeTheDriver)
{
    QList<RadioSettingObjectNew> sets;
    for (int i = 0; i < 20; ++i) {
        RadioSettingObjectNew set;
        set.settingName = RadioSetList::defaultSettingName(i);
        sets << set;
    }
    // Only this set has a driver. Its empty custom name becomes "Kenwood TS-2000" on loading, and
    // index 1 gives the menu title its "02"; the others keep their default names.
    sets[1] = serialSet(QStringLiteral("Kenwood TS-2000"), 0);
    writeSets(sets);
    auto rig = make();
    // The sets at indexes 16 to 19 are dropped.
    EXPECT_EQ(rig->radioSets().count(), 16);
    EXPECT_EQ(rig->radioSets().at(1).customName, QStringLiteral("Kenwood TS-2000"));
    EXPECT_EQ(menuTitles(*rig).at(1), QStringLiteral("02 Kenwood TS-2000"));
    EXPECT_EQ(menuTitles(*rig).size(), 16);
}

TEST_F(RadioSets, ACorruptArchiveIsKeptAsideAndSixteenEmptySetsServe)
{
    {
        // The inner block closes the file, so its text is on disk before the controller reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no archive of radio sets");
    }
    LogCapture log;
    auto rig = make();
    EXPECT_EQ(rig->radioSets().count(), 16);
    // Starting from empty sets must not leave rig control running.
    EXPECT_FALSE(rig->rigControlEnabled());
    EXPECT_TRUE(log.contains(QStringLiteral("cannot be used")));
    // The name set aside ends in a varying part, hence the pattern. Exactly one copy is expected,
    // with its bytes unchanged, so the user's data can still be recovered.
    const QStringList aside = QDir(dir).entryList({QStringLiteral("*.unusable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("this is no archive of radio sets"));
}

TEST_F(RadioSets, ChoosingTheCurrentSetBeepsAndChangesNothing)
{
    auto rig = make();
    LogCapture log;
    // A fresh start selects index 0, so this asks for the set already in use. The log calls it
    // number 1.
    rig->radioSetChangedToIndex(0);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(rig->currentRadioSetIndex(), 0);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("radioSetChangedToIndex:newRadioSet number: 1 already selected")));
    // 16 is one past the last index. It is logged as given and must leave the current set alone.
    rig->radioSetChangedToIndex(16);
    EXPECT_TRUE(log.contains(QStringLiteral("radioSetChangedToIndex: index: 16 is out of bounds ")));
    EXPECT_EQ(rig->currentRadioSetIndex(), 0);
}

// CI-V addresses are shown and typed in hexadecimal.
TEST_F(RadioSets, SwitchingAppliesTheSetAndSavingReadsTheControlsBack)
{
    // The second set is the target of the switch. The first stays unconfigured but needs its name
    // for the notification checked below.
    QList<RadioSettingObjectNew> sets{RadioSettingObjectNew{}, serialSet(QStringLiteral("Icom IC-7300"), 0x94)};
    sets[0].settingName = RadioSetList::defaultSettingName(0);
    writeSets(sets);
    auto rig = make();
    LogCapture log;
    rig->radioSets().at(1);
    rig->radioSetChangedToIndex(1);
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    EXPECT_EQ(rig->currentRadioSetIndex(), 1);
    EXPECT_EQ(panel->selectedDriverTitle(), QStringLiteral("Icom IC-7300"));
    // The stored 148 appears as "94", and baud index 3 becomes the title "9600".
    EXPECT_EQ(panel->field(QStringLiteral("icom_address"))->text(), QStringLiteral("94"));
    EXPECT_EQ(panel->popupTitle(QStringLiteral("radiobaud_name")), QStringLiteral("9600"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("radio_serial_port_name"), QString()), QStringLiteral("/dev/ttyUSB7"));
    // The check mark has to move, not just be added.
    EXPECT_TRUE(rig->radioSetTopMenu()->menu()->actions().at(1)->isChecked());
    EXPECT_FALSE(rig->radioSetTopMenu()->menu()->actions().at(0)->isChecked());
    ASSERT_EQ(notes.size(), 1);
    // The notification uses the setting names, with the "2 " prefix, whereas the logged radio name
    // is the custom name filled from the driver.
    EXPECT_EQ(notes.first(), QStringLiteral("Radio Setting changed|Switching from: Radio 1 Setting to: 2 Icom IC-7300"));
    EXPECT_EQ(rig->radioNameToLog(), QStringLiteral("Icom IC-7300"));

    // Typed text is read as hexadecimal: "94" must be saved as 148. Read as decimal it would turn
    // the address into 94.
    panel->field(QStringLiteral("icom_address"))->setText(QStringLiteral("94"));
    rig->saveUIToCurrentRadioSet();
    EXPECT_TRUE(log.contains(QStringLiteral("saved to disk:[YES]")));
    // Reads the file afresh, so the result comes from the disk and not from the controller's own
    // list.
    RadioSetList reread(path);
    reread.load();
    EXPECT_EQ(reread.at(1).icomAddress, 148);
    EXPECT_EQ(reread.at(1).settingName, QStringLiteral("2 Icom IC-7300"));

    // An empty set cannot be applied: the controls keep the previous set's values.
    rig->radioSetChangedToIndex(5);
    // The log numbers index 5 as 6. Besides the log line, the driver still shown proves that the
    // empty set was not applied.
    EXPECT_TRUE(log.contains(QStringLiteral("radioSetChangedToIndex:radioSelection_b 6 Radio 6 Setting is empty")));
    EXPECT_EQ(panel->selectedDriverTitle(), QStringLiteral("Icom IC-7300"));
}

TEST_F(RadioSets, TheLoggedRadioNameFallsBackToTheDriverThenToRadio)
{
    auto rig = make();
    rig->selectRadioDriver(QStringLiteral("Kenwood TS-2000"));
    EXPECT_EQ(rig->radioNameToLog(), QStringLiteral("Kenwood TS-2000"));
    // A model change names the set after the model, or after its number
    // when no model is chosen.
    rig->window()->settingsPanel()->radioDriverPopUp()->setCurrentIndex(-1);
    // Called directly so that the cleared choice is taken over. With no driver left, the logged
    // name becomes the set's default name.
    rig->radioDriverChanged();
    EXPECT_EQ(rig->radioNameToLog(), QStringLiteral("Radio 1 Setting"));
    // Index 2 gives the prefix "03". An empty title brings back the default name, which already
    // contains its number and gets no prefix.
    rig->changeMenuTitleAtIndex(2, QStringLiteral("Portable"));
    EXPECT_EQ(menuTitles(*rig).at(2), QStringLiteral("03 Portable"));
    rig->changeMenuTitleAtIndex(2, QString());
    EXPECT_EQ(menuTitles(*rig).at(2), QStringLiteral("Radio 3 Setting"));
}
