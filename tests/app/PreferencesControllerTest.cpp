#include "app/AppSettings.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "core/widgets/ColorArchive.h"
#include "core/widgets/ColorWell.h"
#include "log/entry/EntryPanelSettings.h"
#include "platform/Preferences.h"

#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class FakeServices : public PreferencesServices
{
public:
    void stationPositionChanged(double latitude, double longitude) override
    {
        positions.append({latitude, longitude});
    }
    void setDXpeditionTimeInterval() override { ++intervalUpdates; }
    void setWatchedCallsWindowFloating(bool floating) override { watchedFloating = floating; }
    void ageSpotsPopupChanged() override { ++ageingRuns; }
    void playSystemSound(int index) override { soundsPlayed.append(index); }
    void loadPopupFromStackObjectArray(const QList<StackObject> *entries) override
    {
        stackLoaded = true;
        stack = entries ? std::optional<QList<StackObject>>(*entries) : std::nullopt;
    }
    void readLocationPrefs() override { ++locationReads; }
    void setSnapshotMenuItemsEnabled(bool twoD, bool threeD) override { snapshotItems = {twoD, threeD}; }
    void makeMapActive(PreferencesMapView map) override { active.append(map); }
    void makeMapQuiet(PreferencesMapView map) override { quiet.append(map); }
    void tellUser(const QString &message) override { told.append(message); }

    QList<std::pair<double, double>> positions;
    int intervalUpdates = 0;
    int ageingRuns = 0;
    QList<int> soundsPlayed;
    std::optional<bool> watchedFloating;
    bool stackLoaded = false;
    std::optional<QList<StackObject>> stack;
    int locationReads = 0;
    std::optional<std::pair<bool, bool>> snapshotItems;
    QList<PreferencesMapView> active;
    QList<PreferencesMapView> quiet;
    QStringList told;
};

class PreferencesControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }

    static void clearStore()
    {
        const QString path = Preferences().fileName();
        QDir(path).removeRecursively();
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("quenbrysoftware"), QStringLiteral("Vellumar"));
        settings.clear();
        settings.sync();
        QFile::remove(path);
    }

    static void store(const QString &key, const QVariant &value)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("quenbrysoftware"), QStringLiteral("Vellumar"));
        settings.setValue(key, value);
    }

    static QVariant stored(const QString &key) { return Preferences().value(key); }

    const PrefsWindowController::Controls &c() const { return window.controls(); }

    AppSettings settings;
    PrefsWindowController window{settings.views};
    FakeServices services;
};

TEST_F(PreferencesControllerTest, FreshPreferencesGiveTheDefaults)
{
    PreferencesController preferences(window, settings, services);
    c().stationCallSignTextField->setText(QStringLiteral("as designed"));
    preferences.loadPrefs();

    const std::pair<QCheckBox *, bool> expected[] = {
        {c().checkForUpdatesCheckBox, true},       {c().sendDriverDataCheckBox, true},
        {c().kmDistanceButton, false},             {c().soundsButton, false},
        {c().UDPBroadcastsCheckbox, false},        {c().UDPN1mmBroadcastsCheckbox, false},
        {c().UDPWSJTBroadcastsCheckbox, false},    {c().DXLabTCPServerCheckbox, false},
        {c().allowSplitViewCheckBox, false},       {c().floatingPrefsCB, true},
        {c().allowBonjourCheckBox, true},          {c().floatWhenMapDetachedCheckBox, true},
        {c().floatWithinAppCheckBox, true},        {c().floatingBearingCheckBox, false},
        {c().floatWhenLogDetachedCheckBox, true},  {c().floatWhenBandsDetachedCheckBox, true},
        {c().ignoreTimeForDuplicateSpotsCheckBox, false}, {c().ageLookupSpotsCheckbox, true},
        {c().smartSdrSpotsCheckbox, false},        {c().quenbrySdrSpotsCheckbox, true},
        {c().sunSdrSpotsCheckbox, false},
        {c().allowUrlPttCheckBox, false},          {c().peerServerOpenToNetworkCheckBox, false},
        {c().dxlabServerOpenToNetworkCheckBox, false}};
    for (const auto &[box, on] : expected)
        EXPECT_EQ(box->isChecked(), on) << box->text().toStdString();

    EXPECT_TRUE(preferences.sendDriverData());
    EXPECT_FALSE(preferences.kmDistance());
    EXPECT_TRUE(preferences.allowBonjour());
    EXPECT_TRUE(preferences.ageLookupSpots());
    EXPECT_TRUE(preferences.quenbrySdrSpots());
    EXPECT_FALSE(preferences.smartSdrSpots());
    EXPECT_FALSE(preferences.sunSdrSpots());
    EXPECT_DOUBLE_EQ(preferences.ageHours(), 1.0);
    EXPECT_EQ(c().stationCallSignTextField->text(), QStringLiteral("as designed"));
    EXPECT_EQ(services.watchedFloating, false);
    EXPECT_TRUE(services.stackLoaded);
    EXPECT_FALSE(services.stack.has_value());
    EXPECT_EQ(services.intervalUpdates, 0);
    EXPECT_EQ(services.locationReads, 1);
    EXPECT_TRUE(services.told.isEmpty());
}

TEST_F(PreferencesControllerTest, StoredValuesAreLoadedAndMirrored)
{
    store(QStringLiteral("send_driver_data"), 0);
    store(QStringLiteral("station_distance_kilometers"), 1);
    store(QStringLiteral("listen_for_wsjt_udp_broadcasts"), 1);
    store(QStringLiteral("sun_sdr_spots"), 1);
    store(QStringLiteral("age_spots_popup_string"), QStringLiteral("4 Hours"));
    store(QStringLiteral("vlmr_watched_time_interval"), QStringLiteral("12 Hours"));
    store(QStringLiteral("vlmr_watched_alarm"), 1);
    store(QStringLiteral("vlmr_watched_floating"), 1);
    store(QStringLiteral("appcontroller_station_call"), QStringLiteral("DL1ABC"));
    store(QStringLiteral("appcontroller_station_pota"), QStringLiteral("de-0001"));
    store(QStringLiteral("appcontroller_station_latitude"), QStringLiteral("51.5N"));
    store(QStringLiteral("appcontroller_station_longitude"), QStringLiteral("-0.12"));

    PreferencesController preferences(window, settings, services);
    preferences.loadPrefs();
    EXPECT_FALSE(preferences.sendDriverData());
    EXPECT_TRUE(preferences.kmDistance());
    EXPECT_TRUE(preferences.UDPWSJTBroadcasts());
    EXPECT_TRUE(preferences.sunSdrSpots());
    EXPECT_EQ(c().ageSpotsPopup->currentText(), QStringLiteral("4 Hours"));
    EXPECT_DOUBLE_EQ(preferences.ageHours(), 4.0);
    EXPECT_EQ(services.intervalUpdates, 1);
    EXPECT_TRUE(settings.spots.watchedAlarm.value());
    EXPECT_EQ(services.watchedFloating, true);
    EXPECT_EQ(c().stationCallSignTextField->text(), QStringLiteral("DL1ABC"));
    EXPECT_EQ(preferences.station().callSign, QStringLiteral("DL1ABC"));
    EXPECT_EQ(preferences.station().pota, QStringLiteral("DE-0001"));
    EXPECT_EQ(c().stationLatitudeTextField->text(), QStringLiteral("51.5N"));
    ASSERT_FALSE(services.positions.isEmpty());
    EXPECT_DOUBLE_EQ(services.positions.last().first, 51.5);
    EXPECT_DOUBLE_EQ(services.positions.last().second, -0.12);
}

TEST_F(PreferencesControllerTest, UnknownAgeTitleSelectsTheFirstItem)
{
    store(QStringLiteral("age_spots_popup_string"), QStringLiteral("3 Days"));
    PreferencesController preferences(window, settings, services);
    preferences.loadPrefs();
    EXPECT_EQ(c().ageSpotsPopup->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(preferences.ageHours(), 0.25);
}

TEST_F(PreferencesControllerTest, StackEntriesOfExactlyThreePartsSurvive)
{
    store(QStringLiteral("stacking_popup_list"),
          QStringList{QStringLiteral("K1ABC 14.025 0"), QStringLiteral("K1ABC 14.025 0 extra"),
                      QStringLiteral("DL1XX 7.010"), QStringLiteral("VK9X 21.020 1")});
    PreferencesController preferences(window, settings, services);
    preferences.loadPrefs();
    ASSERT_TRUE(services.stack.has_value());
    ASSERT_EQ(services.stack->size(), 2);
    EXPECT_EQ(services.stack->at(0).call, QStringLiteral("K1ABC"));
    EXPECT_EQ(services.stack->at(0).mhz, QStringLiteral("14.025"));
    EXPECT_EQ(services.stack->at(1).split, QStringLiteral("1"));
}

TEST_F(PreferencesControllerTest, SavePrefsStoresTheStationBlockAsTheRulesSay)
{
    PreferencesController preferences(window, settings, services);
    preferences.loadPrefs();
    c().stationCallSignTextField->setText(QStringLiteral("K1ABC"));
    c().stationSotaTextField->setText(QStringLiteral("w7w/lc-001"));
    c().stationPotaTextField->setText(QStringLiteral("k-0817"));
    c().stationWwffTextField->setText(QStringLiteral("kff-0817"));
    c().stationLatitudeTextField->setText(QStringLiteral("42.5x"));
    c().stationLongitudeTextField->setText(QStringLiteral("-71.25"));
    c().stationGridSquareTextField->setText(QStringLiteral("FN42"));
    c().stationZipTextField->setText(QStringLiteral("01234"));
    c().kmDistanceButton->setChecked(true);
    c().ageSpotsPopup->setCurrentIndex(PrefsWindowController::ageSpotsTitles.indexOf(QStringLiteral("8 Hours")));
    preferences.savePrefs();

    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_call")).toString(), QStringLiteral("K1ABC"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_sota")).toString(), QStringLiteral("w7w/lc-001"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_pota")).toString(), QStringLiteral("K-0817"));
    EXPECT_EQ(c().stationPotaTextField->text(), QStringLiteral("K-0817"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_wwff")).toString(), QStringLiteral("KFF-0817"));
    EXPECT_EQ(preferences.station().pota, QStringLiteral("K-0817"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_latitude")).toString(), QStringLiteral("42.5x"));
    EXPECT_DOUBLE_EQ(preferences.station().latitude, 42.5);
    EXPECT_DOUBLE_EQ(preferences.station().longitude, -71.25);
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_gridsquare")).toString(), QStringLiteral("FN42"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_zip")).toString(), QStringLiteral("01234"));
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("station_distance_kilometers"), false));
    EXPECT_TRUE(preferences.kmDistance());
    EXPECT_EQ(stored(QStringLiteral("age_spots_popup_string")).toString(), QStringLiteral("8 Hours"));
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("send_driver_data"), false));
}

TEST_F(PreferencesControllerTest, OperatorChangesAreStoredAtOnce)
{
    PreferencesController preferences(window, settings, services);
    preferences.loadPrefs();
    c().DXLabTCPServerCheckbox->click();
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("dxlab_tcp_server"), false));
    EXPECT_TRUE(preferences.DXLabTCPServer());
    c().checkForUpdatesCheckBox->click();
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("check_for_updates_at_startup"), true));

    c().ageSpotsPopup->setCurrentIndex(0);
    emit c().ageSpotsPopup->activated(0);
    EXPECT_EQ(stored(QStringLiteral("age_spots_popup_string")).toString(), QStringLiteral("15 Minutes"));
    EXPECT_DOUBLE_EQ(preferences.ageHours(), 0.25);
    EXPECT_EQ(services.ageingRuns, 1) << "the spots age at once under the new age";

    c().stationPotaTextField->setText(QStringLiteral("ve-0001"));
    emit c().stationPotaTextField->editingFinished();
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_pota")).toString(), QStringLiteral("VE-0001"));
}

TEST_F(PreferencesControllerTest, TabsAreClampedRestoredAndTheSelectedMapWoken)
{
    QTabWidget main, vfo, contest, awards, maps;
    for (QTabWidget *tabs : {&main, &vfo, &contest, &awards, &maps})
        for (int index = 0; index < 4; ++index)
            tabs->addTab(new QWidget, QString::number(index));
    vfo.setCurrentIndex(2);
    store(QStringLiteral("main_tab_view"), 7);
    store(QStringLiteral("dx_contest_tab_view"), -3);
    store(QStringLiteral("2d3d_tab_view"), 1);

    LogCapture log;
    PreferencesController preferences(window, settings, services);
    preferences.loadTabs({&main, &vfo, &contest, &awards, &maps});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("loadTabs")));
    EXPECT_EQ(main.currentIndex(), 3);
    EXPECT_EQ(vfo.currentIndex(), 2);
    EXPECT_EQ(contest.currentIndex(), 0);
    EXPECT_EQ(maps.currentIndex(), 1);
    EXPECT_TRUE(services.active.isEmpty()); // woken on the next turn of the main queue
    QCoreApplication::processEvents();
    EXPECT_EQ(services.active, QList<PreferencesMapView>{PreferencesMapView::ThreeD});
    EXPECT_EQ(services.quiet, (QList<PreferencesMapView>{PreferencesMapView::TwoD, PreferencesMapView::Web}));
    EXPECT_EQ(services.snapshotItems, std::make_pair(false, true));

    awards.setCurrentIndex(1);
    preferences.saveTabs();
    EXPECT_EQ(Preferences().intValue(QStringLiteral("main_tab_view"), -1), 3);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("awards_tab_view"), -1), 1);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("vfo_rotator_tab_view"), -1), 2);
}

TEST_F(PreferencesControllerTest, ColoursFollowTheAppearanceAndPicksStayInTheirSet)
{
    PreferencesController preferences(window, settings, services);
    preferences.loadTableColorWellPrefs(true);
    EXPECT_EQ(c().confirmedColorWell->toolTip(), QStringLiteral("Dark QSO Confirmed color"));
    EXPECT_EQ(preferences.color(PreferencesController::Confirmed),
              PreferencesController::defaultColor(PreferencesController::Confirmed, true));

    const QColor picked(12, 34, 56);
    c().confirmedColorWell->setColor(picked);
    emit c().confirmedColorWell->colorPicked(picked);
    EXPECT_TRUE(Preferences().contains(QStringLiteral("confirmed_color_well_color_dark")));
    EXPECT_FALSE(Preferences().contains(QStringLiteral("confirmed_color_well_color")));

    preferences.loadTableColorWellPrefs(false);
    EXPECT_EQ(c().confirmedColorWell->toolTip(), QStringLiteral("Light QSO Confirmed color"));
    EXPECT_EQ(c().confirmedColorWell->color(),
              PreferencesController::defaultColor(PreferencesController::Confirmed, false));
    EXPECT_EQ(preferences.color(PreferencesController::SpotLog).rgb(), QColor::fromRgbF(0.263f, 0.416f, 1.0f).rgb());

    preferences.loadTableColorWellPrefs(true);
    EXPECT_EQ(preferences.color(PreferencesController::Confirmed).rgb(), picked.rgb());
    EXPECT_EQ(c().confirmedColorWell->color().rgb(), picked.rgb());
}

TEST_F(PreferencesControllerTest, DamagedValuesAndFilesGiveDefaultsAndAMessage)
{
    store(QStringLiteral("sounds_enabled"), QStringLiteral("loud"));
    store(QStringLiteral("floating_prefs"), QStringLiteral("sometimes"));
    store(QStringLiteral("stacking_popup_list"), QByteArray("\x01\x02", 2));
    store(QStringLiteral("spot_log_color"), QStringLiteral("blue"));
    {
        PreferencesController preferences(window, settings, services);
        preferences.loadPrefs();
        preferences.loadTableColorWellPrefs(false);
        EXPECT_FALSE(c().soundsButton->isChecked());
        EXPECT_TRUE(c().floatingPrefsCB->isChecked());
        ASSERT_TRUE(services.stack.has_value());
        EXPECT_TRUE(services.stack->isEmpty());
        EXPECT_EQ(preferences.color(PreferencesController::SpotLog),
                  PreferencesController::defaultColor(PreferencesController::SpotLog, false));
    }

    clearStore();
    ASSERT_TRUE(QDir().mkpath(Preferences().fileName()));
    AppSettings otherSettings;
    PrefsWindowController otherWindow(otherSettings.views);
    FakeServices otherServices;
    PreferencesController preferences(otherWindow, otherSettings, otherServices);
    preferences.loadPrefs();
    ASSERT_EQ(otherServices.told.size(), 1);
    EXPECT_TRUE(otherServices.told.first().contains(QStringLiteral("cannot be read")));
    EXPECT_TRUE(otherWindow.controls().checkForUpdatesCheckBox->isChecked());
}

TEST_F(PreferencesControllerTest, PreferencesWindowRestoresItsTabAndReportsIt)
{
    store(QStringLiteral("prefs_tab_view"), 3);
    window.startPrefsController();
    EXPECT_EQ(window.prefsTabView()->currentIndex(), 3);
    EXPECT_EQ(window.prefsTabVisible(), -1);
    LogCapture log;
    window.bringPrefsForward();
    EXPECT_TRUE(log.lines().contains(QStringLiteral("bringPrefsForward")));
    EXPECT_EQ(window.prefsTabVisible(), 0);
    // The selected page is stored when the window closes.
    window.prefsTabView()->setCurrentIndex(2);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("prefs_tab_view"), -1), 3);
    window.windowWillClose(window.window());
    EXPECT_EQ(Preferences().intValue(QStringLiteral("prefs_tab_view"), -1), 2);
    window.window()->close();
}

TEST(PreferencesParsing, LeadingNumbersAndAgeTitles)
{
    EXPECT_DOUBLE_EQ(PreferencesController::leadingNumber(QStringLiteral("51.5N")), 51.5);
    EXPECT_DOUBLE_EQ(PreferencesController::leadingNumber(QStringLiteral(" -0.12")), -0.12);
    EXPECT_DOUBLE_EQ(PreferencesController::leadingNumber(QStringLiteral("N51")), 0.0);
    EXPECT_DOUBLE_EQ(PreferencesController::leadingNumber(QString()), 0.0);
    EXPECT_DOUBLE_EQ(PreferencesController::ageHoursForTitle(QStringLiteral("30 Minutes")), 0.5);
    EXPECT_DOUBLE_EQ(PreferencesController::ageHoursForTitle(QStringLiteral("24 Hours")), 24.0);
    EXPECT_DOUBLE_EQ(PreferencesController::ageHoursForTitle(QStringLiteral("week")), 1.0);
}


// The sound switch is one setting: the entry panel's box, the preferences
// window's box and the program's own sounds read and write the same value,
// and each hears the other's change.
TEST_F(PreferencesControllerTest, TheSoundSwitchIsOneSettingForTheEntryPanelAndThePreferencesWindow)
{
    using Switch = EntryPanelSettings::Switch;
    PreferencesController preferences(window, settings, services);
    preferences.loadPrefs();
    EntryPanelSettings panel({&settings.general.sounds, &settings.general.alarmSoundTitle});
    QStringList panelChanges;
    QObject::connect(&panel, &SettingsGroup::changed, &panel, [&](const QString &key) { panelChanges.append(key); });

    panel.setOn(Switch::soundsButton, true);
    EXPECT_TRUE(settings.general.sounds.value());
    EXPECT_TRUE(c().soundsButton->isChecked());
    EXPECT_EQ(stored(QStringLiteral("sounds_enabled")).toInt(), 1);

    c().soundsButton->setChecked(false);
    preferences.savePrefs();
    EXPECT_FALSE(panel.isOn(Switch::soundsButton));
    EXPECT_TRUE(panel.isStored(Switch::soundsButton));
    EXPECT_EQ(panelChanges, QStringList({QStringLiteral("sounds_enabled"), QStringLiteral("sounds_enabled")}));
    EXPECT_FALSE(EntryPanelSettings({&settings.general.sounds, nullptr}).isOn(Switch::soundsButton));

    // The alarm sound chosen in the preferences window is the one the panel plays.
    c().alarmSoundPopUp->addItems({QStringLiteral("Glass"), QStringLiteral("Ping")});
    c().alarmSoundPopUp->setCurrentIndex(1);
    emit c().alarmSoundPopUp->activated(1);
    EXPECT_EQ(services.soundsPlayed, QList<int>{1});
    EXPECT_EQ(panel.alarmSoundTitle(), QStringLiteral("Ping"));
}

} // namespace
