// The delegate's quick geolocation reaches the entry panel's.

#include "app/AppController.h"
#include "core/GridSquare.h"
#include "records/DXSpotObject.h"
#include "app/AppEntryPanel.h"
#include "log/entry/LogCompletionDataSource.h"
#include "log/entry/LookupController.h"
#include "log/entry/SpeedLogWindow.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QMenu>
#include "records/QSOObject.h"
#include "platform/NamedLock.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/RecordingControllers.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

// Calls made on a freshly built AppController are followed into the entry panel, its lookup
// controller, the quick-entry window and the contest helper, and the results are read back there.
// Each test builds its own controller and sets the folder and cache paths before anything else. No
// test loads reference lists, so a callsign alone resolves to no entity, and places come from a
// grid or from stored coordinates. Effects that are complete when the call returns are checked at
// once, while the lookup display and the dispatcher's answer are polled with TestWait::until.
TEST(AppEntryPanelCompletionTest, DelegateForwardsQuickGeolocationToTheEntryPanel)
{
    RecordingAlertPresenter alerts{1};
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();

    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = spot->baseCall = QStringLiteral("K1ABC");
    spot->grid = QStringLiteral("FN31pr");
    spot->first_name = QStringLiteral("Ann");
    EXPECT_TRUE(controller.fastGeoLocateSpot(spot, QString(), QString(), QString(), QString()));
    double latitude = 0.0, longitude = 0.0;
    // The spot holds "FN31pr" and the reference is worked out from "FN31PR", so the match also
    // shows that letter case doesn't change the position. Grid2LatLon takes the longitude pointer
    // first; swapping the two would still compile.
    ASSERT_TRUE(Grid2LatLon(QStringLiteral("FN31PR"), &longitude, &latitude));
    EXPECT_DOUBLE_EQ(spot->latitude, latitude);
    EXPECT_DOUBLE_EQ(spot->longitude, longitude);

    // Without reference lists loaded a bare call finds nothing and stays as it was.
    auto unknown = std::make_shared<DXSpotObject>();
    unknown->combinedCallsign = unknown->baseCall = QStringLiteral("ZZ9ZZ");
    EXPECT_FALSE(controller.fastGeoLocateSpot(unknown, QStringLiteral("12345"), QString(), QString(), QString()));
    // A failed lookup must leave no trace in the spot, even though a first text argument was
    // supplied.
    EXPECT_EQ(unknown->locator, 0);
    EXPECT_FALSE(controller.fastGeoLocateSpot(nullptr, QString(), QString(), QString(), QString()));
}

TEST(AppEntryPanelCompletionTest, DelegateShowsALoggedContactAndSendsTheTypedCallToTheDispatcher)
{
    RecordingAlertPresenter alerts{1};
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();
    CallRecorder calls;
    RecordingSpotStoreControl spotStore(calls);
    controller.controllers().spotStore = &spotStore;
    LookupController *panel = controller.entryPanel()->lookupController();
    int shown = 0;
    // Connected before displayQSO, so that no emission can be missed. The count also exposes a
    // repeated display, which a plain flag would hide.
    QObject::connect(panel, &LookupController::spotReadyForDisplay, panel, [&] { ++shown; });

    auto qso = std::make_shared<QSOObject>();
    qso->setCall(QStringLiteral("K1ABC"));
    qso->setFirst_name(QStringLiteral("Ann"));
    qso->setLatitude(41.7);
    qso->setLongitude(-72.7);
    qso->setQso_start(QDateTime(QDate(2024, 3, 1), QTime(18, 30), Qt::UTC));
    controller.displayQSO(qso);
    // Checked without waiting: the contact has to reach the spot store, exactly once, before
    // displayQSO returns. The panel's text fields are read only after the signal.
    EXPECT_EQ(calls.names(), QStringList{QStringLiteral("spotStore.addSpotToList:K1ABC:1")});
    EXPECT_DOUBLE_EQ(controller.entryPanel()->latitude_to_log(), 41.7);
    ASSERT_TRUE(TestWait::until([&] { return shown == 1; }));
    EXPECT_EQ(panel->text(EntryField::firstNameTextField), QStringLiteral("Ann"));
    // Without a geocoding service the local time is estimated from the
    // longitude; the display's "..." placeholder never hides that answer.
    ASSERT_TRUE(TestWait::until([&] { return panel->localTime().endsWith(QStringLiteral("-0400.")); }))
        << panel->localTime().toStdString();

    // The typed call goes through the callbook dispatcher, which without the
    // reference lists loaded finds no entity for it and says so.
    calls.clear();
    // Typed in lower case on purpose: both call fields must end up showing G3XYZ.
    controller.lookupThisCall(QStringLiteral("g3xyz"));
    // The notes text is the sign that the lookup has finished, so the checks below wait for it.
    ASSERT_TRUE(TestWait::until(
        [&] { return panel->text(EntryField::notesTextField) == QStringLiteral("Invalid Prefix or DXCC"); }));
    EXPECT_EQ(panel->text(EntryField::callSignTextField), QStringLiteral("G3XYZ"));
    EXPECT_EQ(panel->text(EntryField::contestCallSignTextField), QStringLiteral("G3XYZ"));
    // The recorder was cleared just before the lookup, so an empty list means the failed call
    // added no spot.
    EXPECT_TRUE(calls.names().isEmpty());
}

TEST(AppEntryPanelCompletionTest, StationDisplaySideNeverWaitsForTheVuccTableAndTypedGridsPlaceTheStation)
{
    RecordingAlertPresenter alerts{1};
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();
    AppEntryPanel *panel = controller.entryPanel();
    // Filled beforehand so that "answered, no row" (true, entry emptied) can be told from "could
    // not look" (false, entry left alone).
    std::optional<VuccSquareAward> entry = VuccSquareAward{};
    // Not woken yet: no table, nothing read.
    EXPECT_TRUE(panel->tryVuccSquare(QStringLiteral("FN42"), &entry));
    EXPECT_FALSE(entry.has_value());
    controller.initVarsAndContainers();

    // An award recalculation holding the table: the display's read gives up at once.
    std::promise<void> held, release;
    // The lock is taken and released on the same second thread, while the test thread plays the
    // display. The promise "held" reports that the lock is taken, and "release" lets it go.
    std::thread recalculation([&] {
        controller.vuccLock().lock("test");
        held.set_value();
        release.get_future().wait();
        controller.vuccLock().unlock();
    });
    // Without this wait the read could run before the other thread has the lock, and would then
    // return true.
    held.get_future().wait();
    entry = VuccSquareAward{};
    // The lock is released only after this call returns, so a read that waited for it would hang
    // the test here.
    EXPECT_FALSE(panel->tryVuccSquare(QStringLiteral("FN42"), &entry));
    EXPECT_TRUE(entry.has_value()); // untouched
    release.set_value();
    // Joining guarantees the unlock has happened before the next read, which must now succeed.
    recalculation.join();
    EXPECT_TRUE(panel->tryVuccSquare(QStringLiteral("FN42"), &entry));
    EXPECT_FALSE(entry.has_value()); // no awards table yet: no row

    panel->gridEdited(QStringLiteral("FN42aa"));
    double latitude = 0.0, longitude = 0.0;
    ASSERT_TRUE(Grid2LatLon(QStringLiteral("FN42aa"), &longitude, &latitude));
    EXPECT_DOUBLE_EQ(panel->latitude_to_log(), latitude);
    EXPECT_DOUBLE_EQ(panel->longitude_to_log(), longitude);
    EXPECT_FALSE(panel->lookupController()->text(EntryField::bearingDisplayTextField).isEmpty());
    // A malformed grid moves nothing.
    panel->gridEdited(QStringLiteral("F#42"));
    // "F#42" has a symbol where the grid's second letter belongs, so the position from FN42aa must
    // remain.
    EXPECT_DOUBLE_EQ(panel->latitude_to_log(), latitude);

    // The delegate's split of a call without reference lists: its parts, no entity.
    DXSpotObject spot;
    // A null result concerns the entity only. The spot is still filled in: EA8 as prefix, K1ABC as
    // base call, with the trailing P in neither.
    EXPECT_EQ(controller.splitCallAndGetDXCC(spot, QStringLiteral("EA8/K1ABC/P")), nullptr);
    EXPECT_EQ(spot.baseCall, QStringLiteral("K1ABC"));
    EXPECT_EQ(spot.prefixCall, QStringLiteral("EA8"));
}

// The Log menu's Speed Log item opens the quick-entry window once; the item
// is off while the window is open and comes back when it closes.
TEST(AppEntryPanelCompletionTest, SpeedLogMenuItemOpensTheQuickEntryWindowOnce)
{
    RecordingAlertPresenter alerts{1};
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();
    AppEntryPanel *entry = controller.entryPanel();
    QAction *item = entry->startSpeedLogMenuItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(controller.mainWindow()->logMenu()->actions().contains(item));
    EXPECT_EQ(entry->speedLogWindow(), nullptr) << "made at the first opening";

    item->trigger();
    SpeedLogWindow *window = entry->speedLogWindow();
    // Triggering the item creates the window before trigger() returns, so no wait is needed. The
    // assertion stops the test before a null pointer is used.
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_NE(entry->lookupController()->speedLogWindowController(), nullptr);

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(item->isEnabled());
    entry->startSpeedLog();
    // Closing only hid the window: the same pointer comes back, so pointers taken earlier stay
    // usable after a close.
    EXPECT_EQ(entry->speedLogWindow(), window) << "kept for the run";
    EXPECT_TRUE(window->isVisible());
}

TEST(AppEntryPanelCompletionTest, ClusterCallsReachTheContestHelperOnlyWhileItFollowsTheCluster)
{
    RecordingAlertPresenter alerts{1};
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();
    LogCompletionDataSource *helper = controller.entryPanel()->logCompletionDataSource();
    ASSERT_NE(helper, nullptr);

    // The switch is set explicitly in both halves and the same call is sent each time, so the
    // switch alone accounts for the different outcome.
    helper->clusterButtonChanged(false);
    controller.clusterSpot(QStringLiteral("k1abc"));
    EXPECT_TRUE(helper->callText().isEmpty());

    helper->clusterButtonChanged(true);
    controller.clusterSpot(QStringLiteral("k1abc"));
    EXPECT_EQ(helper->callText(), QStringLiteral("K1ABC"));
}
