/*
 * Tests how the light or dark window choice, the colours stored for each, the stored tab page, the
 * desktop's colour scheme and the UTC clock settings reach the preference store and the widgets.
 * The fixture joins a WindowAppearance to real settings and a real preferences window through a
 * struct of callbacks, which record what they were told or count their calls. A test picks a popup
 * title, emits a colour well's signal or calls a method, then compares stored keys, counters and
 * logged messages. The preference store is shared, so tests that write to it clear it before and
 * after.
 */
#include "app/AppSetUpOperations.h"
#include "app/AppSettings.h"
#include "platform/desktop/InterfaceModeWatcher.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "core/widgets/TablePalette.h"
#include "clock/UTC_WindowController.h"
#include "app/WindowAppearance.h"
#include "core/widgets/ColorWell.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Does nothing on each callback. PreferencesController needs such an object to be constructed,
// while these tests watch its effects through the settings, the window and the fixture's counters.
class AppearancePreferencesServices : public PreferencesServices
{
public:
    void stationPositionChanged(double, double) override {}
    void setDXpeditionTimeInterval() override {}
    void setWatchedCallsWindowFloating(bool) override {}
    void ageSpotsPopupChanged() override {}
    void playSystemSound(int) override {}
    void loadPopupFromStackObjectArray(const QList<StackObject> *) override {}
    void readLocationPrefs() override {}
    void setSnapshotMenuItemsEnabled(bool, bool) override {}
    void makeMapActive(PreferencesMapView) override {}
    void makeMapQuiet(PreferencesMapView) override {}
    void tellUser(const QString &) override {}
};

class WindowAppearanceTest : public ::testing::Test
{
protected:
    WindowAppearanceTest()
    {
        // The store is emptied before AppSettings is built, so no value left by another test can
        // be taken for one this test stored.
        clearPreferenceStore();
        settings = std::make_unique<AppSettings>();
        window = std::make_unique<PrefsWindowController>(settings->views);
        preferences = std::make_unique<PreferencesController>(*window, *settings, services);
    }
    ~WindowAppearanceTest() override { clearPreferenceStore(); }

    // Kept apart from the constructor so that a test can store settings before the
    // WindowAppearance exists. The counters start at zero and are never reset, so later checks
    // count everything since this call.
    void create()
    {
        WindowAppearance::Services s;
        s.views = &settings->views;
        s.preferences = preferences.get();
        s.darkWindowsPopup = popup();
        // Read through the fixture at call time: a test changes systemDark and the next query sees
        // it, but nothing reacts until interfaceModeChanged() is called.
        s.systemDarkStyle = [this] { return systemDark; };
        s.setAppearanceState = [this](const QString &choice, bool isDark) {
            chosen = choice;
            dark = isDark;
        };
        s.appearanceChanged = [this](bool) { ++appearanceChanges; };
        s.redrawTables = [this] { ++tableRedraws; };
        s.redrawMaps = [this] { ++mapRedraws; };
        appearance = std::make_unique<WindowAppearance>(std::move(s));
    }
    QComboBox *popup() const { return window->controls().darkWindowsPopup; }
    // Plays the part of the user. QComboBox sends activated() only for a user's choice, not for
    // setCurrentIndex(), so the signal is emitted by hand after the index is set.
    void choose(const QString &title)
    {
        popup()->setCurrentIndex(popup()->findText(title));
        emit popup()->activated(popup()->currentIndex());
    }

    // Members are destroyed from last to first, so appearance goes before the preferences, window
    // and settings whose raw pointers it was given. Keep that order when adding a member.
    AppearancePreferencesServices services;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<PrefsWindowController> window;
    std::unique_ptr<PreferencesController> preferences;
    std::unique_ptr<WindowAppearance> appearance;
    bool systemDark = false;
    QString chosen;
    bool dark = false;
    int appearanceChanges = 0;
    int tableRedraws = 0;
    int mapRedraws = 0;
};

TEST(TablePalette, EveryColourIsAValidCalibratedColourAndTheYellowSelectedBlueIsClamped)
{
    for (bool darkWindows : {false, true}) {
        for (int name = 0; name < TablePalette::NameCount; ++name) {
            // Converted to RGB first, so the four components can be read whatever form the palette
            // keeps the colour in.
            const QColor colour = TablePalette::color(static_cast<TablePalette::Name>(name), darkWindows).toRgb();
            EXPECT_TRUE(colour.isValid()) << name;
            for (float component : {colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()}) {
                EXPECT_GE(component, 0.0f) << name;
                EXPECT_LE(component, 1.0f) << name;
            }
        }
    }
    // Not converted here, unlike in the loop, because the spec itself is checked.
    const QColor yellowSelected = TablePalette::color(TablePalette::YellowSelected, false);
    EXPECT_EQ(yellowSelected.spec(), QColor::Rgb);
    // QColor keeps RGB channels as 16-bit integers. 0.9 of 65535 is 58981.5, which has to be
    // rounded, hence the tolerance; the 0.8 used for dark red is exactly 52428 and compares
    // directly.
    EXPECT_NEAR(yellowSelected.redF(), 0.9, 1e-3);
    EXPECT_NEAR(yellowSelected.greenF(), 0.9, 1e-3);
    EXPECT_FLOAT_EQ(yellowSelected.blueF(), 1.0f);
    const QColor darkRed = TablePalette::color(TablePalette::Red, true);
    EXPECT_FLOAT_EQ(darkRed.redF(), 0.8f);
    EXPECT_FLOAT_EQ(darkRed.greenF(), 0.0f);
    EXPECT_FLOAT_EQ(darkRed.blueF(), 0.0f);
    // The preference defaults must come from the same palette, with the dark flag passed on: Red
    // for unconfirmed, Green for confirmed.
    EXPECT_EQ(PreferencesController::defaultColor(PreferencesController::UnConfirmed, true), darkRed);
    EXPECT_EQ(PreferencesController::defaultColor(PreferencesController::Confirmed, false),
              TablePalette::color(TablePalette::Green, false));
}

TEST_F(WindowAppearanceTest, DarkLoadsTheDarkKeysAndRedrawsFollowThePickedWell)
{
    const QColor darkConfirmed(10, 200, 30);
    // Only the dark key is stored, so finding this colour after the switch shows that the dark key
    // was read and not the light one.
    settings->views.confirmedColorDark.set(darkConfirmed);
    create();
    appearance->setUpAppearance();
    EXPECT_FALSE(dark);
    EXPECT_EQ(chosen, QStringLiteral("Light"));

    choose(QStringLiteral("Dark"));
    EXPECT_TRUE(dark);
    EXPECT_EQ(settings->views.darkWindowsChoice.value(), QStringLiteral("Dark"));
    EXPECT_EQ(preferences->color(PreferencesController::Confirmed).rgb(), darkConfirmed.rgb());
    EXPECT_EQ(window->controls().confirmedColorWell->toolTip(), QStringLiteral("Dark QSO Confirmed color"));
    // One change comes from the set-up and one from choosing Dark.
    EXPECT_EQ(appearanceChanges, 2);

    const QColor picked(1, 2, 3);
    // The well takes the colour before the signal goes out, so a handler finds the same value in
    // the well as in the argument.
    window->controls().spotLogColorWell->setColor(picked);
    emit window->controls().spotLogColorWell->colorPicked(picked);
    // The spot log colour belongs to the maps, so the pick redraws them and leaves the tables
    // alone.
    EXPECT_EQ(mapRedraws, 1);
    EXPECT_EQ(tableRedraws, 0);
    // The pick is stored under the key of the appearance in force, here Dark, and the light key
    // stays unset.
    EXPECT_TRUE(settings->views.spotLogColorDark.isStored());
    EXPECT_FALSE(settings->views.spotLogColor.isStored());
}

TEST_F(WindowAppearanceTest, SystemFollowsTheDesktopDarkDoesNot)
{
    create();
    choose(QStringLiteral("System"));
    EXPECT_FALSE(dark);
    systemDark = true;
    {
        // The inner block ends this capture before the second one starts, so the message expected
        // here cannot upset the later check that nothing was logged.
        LogCapture log;
        appearance->interfaceModeChanged();
        EXPECT_TRUE(dark);
        EXPECT_TRUE(log.contains(QStringLiteral("interfaceModeChanged:systemAppearnce:Dark:[YES]")));
    }
    choose(QStringLiteral("Dark"));
    // Taken after Dark is chosen, so the comparison below covers the desktop's change alone.
    const int changes = appearanceChanges;
    systemDark = false;
    LogCapture log;
    appearance->interfaceModeChanged();
    // With a fixed choice the desktop's switch to light is ignored entirely: the state stays dark,
    // no callback runs and no message is logged.
    EXPECT_TRUE(dark);
    EXPECT_EQ(appearanceChanges, changes);
    EXPECT_FALSE(log.contains(QStringLiteral("interfaceModeChanged")));
}

TEST_F(WindowAppearanceTest, TableDefaultsInDarkWriteOnlyTheFourDarkTableKeys)
{
    const QColor lightLinks(9, 9, 9);
    // A light colour unlike the default, stored so that the end of the test can show it survived
    // both the dark defaults and their removal.
    settings->views.linksColor.set(lightLinks);
    create();
    choose(QStringLiteral("Dark"));
    preferences->defaultTableColors();
    // Four colours are written but the tables are redrawn once.
    EXPECT_EQ(tableRedraws, 1);
    const ViewSettings &v = settings->views;
    for (const ColorSetting *key : {&v.confirmedColorDark, &v.unConfirmedColorDark, &v.workedColorDark, &v.linksColorDark})
        EXPECT_TRUE(key->isStored()) << key->key().toStdString();
    EXPECT_EQ(v.unConfirmedColorDark.value()->rgb(), TablePalette::color(TablePalette::Red, true).rgb());
    // Neither the light table keys nor the dark spot colours may be touched, since setting table
    // defaults concerns the tables of the current appearance.
    for (const ColorSetting *key : {&v.confirmedColor, &v.unConfirmedColor, &v.workedColor, &v.spotAge1ColorDark,
                                    &v.spotLogColorDark})
        EXPECT_FALSE(key->isStored()) << key->key().toStdString();
    EXPECT_EQ(v.linksColor.value()->rgb(), lightLinks.rgb());

    preferences->removeDarkColorPrefs();
    EXPECT_FALSE(v.confirmedColorDark.isStored());
    EXPECT_TRUE(v.linksColor.isStored());
}

TEST_F(WindowAppearanceTest, AnUnknownTitleOrAnUndecodableColourGivesLightAndTheDefault)
{
    settings->views.darkWindowsChoice.set(QStringLiteral("Purple"));
    // Written as raw text through Preferences, because the typed setting takes a QColor and could
    // not hold something undecodable.
    Preferences().setString(QStringLiteral("worked_color_well_color"), QStringLiteral("brownish"));
    create();
    LogCapture log;
    appearance->setUpAppearance();
    EXPECT_FALSE(dark);
    EXPECT_EQ(popup()->currentText(), QStringLiteral("Light"));
    EXPECT_TRUE(log.contains(QStringLiteral("setUpAppearance:unknown appearance [Purple]")));
    // Light was the fallback for the unknown title, so the default comes from the light half of
    // the palette.
    EXPECT_EQ(preferences->color(PreferencesController::Worked), TablePalette::color(TablePalette::Brown, false));
    EXPECT_TRUE(log.contains(QStringLiteral("worked_color_well_color holds no colour")));
}

TEST_F(WindowAppearanceTest, AStoredPageBeyondTheTabsShowsTheNearestWithAMessage)
{
    // The test stores page 42 for a widget of three pages. Valid indexes run from 0 to 2, so the
    // nearest is 2, and the message names both the stored number and the page count.
    Preferences().setInt(QStringLiteral("main_tab_view"), 42);
    QTabWidget tabs;
    for (int page = 0; page < 3; ++page)
        tabs.addTab(new QWidget, QStringLiteral("page"));
    PreferencesTabViews views;
    views.mainTabView = &tabs;
    LogCapture log;
    preferences->loadTabs(views);
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("loadTabs:main_tab_view 42 is not one of the 3 pages")));
}

TEST(InterfaceModeWatcher, FollowsOnlyTheColourScheme)
{
    InterfaceModeWatcher watcher;
    QList<bool> changes;
    QObject::connect(&watcher, &InterfaceModeWatcher::interfaceModeChanged,
                     [&changes](bool prefersDark) { changes.append(prefersDark); });
    // Right namespace but wrong key here, then the right key in a wrong namespace: both parts must
    // match before a change is taken.
    watcher.settingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                           QDBusVariant(1u));
    watcher.settingChanged(QStringLiteral("org.gnome.desktop"), QStringLiteral("color-scheme"), QDBusVariant(1u));
    EXPECT_EQ(changes.count(), 0);
    // Until a colour scheme has arrived the answer is empty, which is different from a preference
    // for light.
    EXPECT_FALSE(watcher.prefersDark().has_value());
    watcher.settingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                           QDBusVariant(1u));
    watcher.settingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                           QDBusVariant(2u));
    // The value 1 reports dark and 2 reports light, one signal each and in the order received.
    // ASSERT stops the test here if there are fewer, before at() reads past the end.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(0));
    EXPECT_FALSE(changes.at(1));
    // An empty optional does not equal false, so this also proves that a value is held.
    EXPECT_EQ(watcher.prefersDark(), false);
}

TEST(ClockSettings, EachChangeIsStoredShowsTheClockAndAnEmptyFontIsHelvetica)
{
    // There is no fixture here, so the test clears the shared store itself at both ends.
    clearPreferenceStore();
    AppSettings settings;
    AppSetUpOperations setUp(settings);
    setUp.initUTCClock();
    UTC_WindowController *clock = setUp.utcWindowController();
    ASSERT_NE(clock, nullptr);
    setUp.clockFontChanged(QString());
    // Helvetica is a fallback for display only: the store keeps the empty name, as the checks
    // below show.
    EXPECT_EQ(clock->fontName(), QStringLiteral("Helvetica"));
    EXPECT_TRUE(Preferences().contains(QStringLiteral("utc_clock_font")));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("utc_clock_font")), QString());
    EXPECT_TRUE(clock->visibility());
    EXPECT_TRUE(settings.clock.utcPanelVisible.value());

    // Hidden first, so that the next change has to bring the clock back by itself.
    setUp.setClockVisible(false);
    setUp.includeLocalChanged(true);
    EXPECT_TRUE(clock->visibility());
    // The fallback passed is false, so true can only come from the store.
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("utc_clock_include_local"), false));
    setUp.clockFontChanged(QStringLiteral("Courier"));
    EXPECT_EQ(clock->fontName(), QStringLiteral("Courier"));
    clearPreferenceStore();
}

} // namespace
