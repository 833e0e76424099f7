// The station's place in the running program: the profiles load with the
// preferences, the View menu opens their window, applying one reaches the
// station panel and the entry panel, and the station spot is shown at start.

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppSettings.h"
#include "app/AppStationLocation.h"
#include "station/LocationsWindow.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "station/StationProfiles.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/LookupController.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/RecordingControllers.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <thread>

TEST(AppStationLocationTest, ProfilesWindowAndStationPanelWorkTogether)
{
    clearPreferenceStore();
    QFile::remove(StationProfiles::defaultFilePath());
    RecordingAlertPresenter alerts{1};
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();
    controller.settings().station.callSign.set(QStringLiteral("K1ABC"));

    controller.preferences()->loadPrefs();
    StationProfiles &profiles = controller.stationLocation().profiles();
    ASSERT_EQ(profiles.locations_array().size(), 1);
    EXPECT_EQ(profiles.locations_array().first().call_sign, QStringLiteral("K1ABC"));
    EXPECT_TRUE(QFile::exists(StationProfiles::defaultFilePath()));

    controller.mainWindow()->stationLocationsAction()->trigger();
    EXPECT_TRUE(controller.stationLocation().locationsWindow().isVisible());

    user_location portable;
    portable.call_sign = QStringLiteral("k1abc/p");
    portable.grid = QStringLiteral("FN20");
    ASSERT_TRUE(controller.changeLocation(portable));
    const PrefsWindowController::Controls &c = controller.prefsWindow()->controls();
    EXPECT_EQ(c.stationCallSignTextField->text(), QStringLiteral("K1ABC/P"));
    EXPECT_EQ(c.stationLatitudeTextField->text(), QStringLiteral("40.5000"));
    EXPECT_EQ(c.stationLongitudeTextField->text(), QStringLiteral("-75.0000"));
    EXPECT_EQ(controller.mainWindow()->myCallSignTextField()->text(), QStringLiteral("K1ABC/P"));
    EXPECT_DOUBLE_EQ(controller.stationLatitude(), 40.5);
    EXPECT_EQ(controller.entryPanel()->lookupController()->prefs().uploadIdentities().eqsl_username,
              QStringLiteral("K1ABC/P"));

    // Typing in the panel's position fields goes through the same handlers.
    c.stationLatitudeTextField->setText(QStringLiteral("95"));
    controller.prefsWindow()->controlTextDidChange(c.stationLatitudeTextField);
    EXPECT_EQ(c.stationLatitudeTextField->text(), QStringLiteral("90"));
    EXPECT_EQ(controller.settings().station.latitude.value(), QStringLiteral("90"));
}

TEST(AppStationLocationTest, TheStationSpotReachesTheMapsWithoutAGeocoderAccount)
{
    clearPreferenceStore();
    RecordingAlertPresenter alerts{1};
    // No log is opened here: the spot's status pass gives up waiting for one
    // after a few seconds of the program's clock, which the test moves.
    ManualClock clock(QDateTime::currentDateTimeUtc());
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();
    CallRecorder calls;
    RecordingMapsControl maps(calls);
    controller.controllers().maps = &maps;
    controller.settings().station.latitude.set(QStringLiteral("40.5"));
    controller.settings().station.longitude.set(QStringLiteral("-75"));
    // The main thread waits on that pass, so the clock moves from beside it.
    std::jthread mover([&clock](const std::stop_token &stop) {
        while (!stop.stop_requested()) {
            clock.advanceMSecs(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    controller.showMyStation();
    ASSERT_TRUE(TestWait::until([&] { return calls.names().contains(QStringLiteral("maps.showStationSpot")); }));
    mover.request_stop();
    ASSERT_TRUE(controller.stationSpot());
    EXPECT_EQ(controller.stationSpot()->origin, DXSpotObject::OriginOwnStation);
    EXPECT_DOUBLE_EQ(controller.stationSpot()->latitude, 40.5);
    EXPECT_EQ(controller.stationSpot()->minutesFromGMT, DXSpotObject::unknownTimeOffset);
    controller.controllers().maps = nullptr;
}
