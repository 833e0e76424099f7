/*
 * Checks the main window's tab pages and the panels that can leave them for windows of their own.
 * The first two fixtures build MainTabs and DetachedWindows on bare Qt widgets and hand them a
 * Services struct of callbacks, which read and write plain flags in the fixture, so a test sets
 * the surroundings by changing a flag. Calls to the maps land as short strings in a CallRecorder,
 * and the awards fake blocks on a future to hold a recount open. Work that finishes later is
 * awaited by pumping events or by draining the awards queue before its result is checked. The last
 * test builds a real AppController and goes through the same pages, menus and windows in the
 * assembled program.
 */
#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/AppWatchedCalls.h"
#include "app/AppSettings.h"
#include "app/ControllerSet.h"
#include "log/window/LogTablePanel.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "app/DetachedWindows.h"
#include "app/GeneralSettings.h"
#include "app/MainTabs.h"
#include "app/ViewSettings.h"
#include "awards/NullAwardsControl.h"
#include "core/widgets/WindowHelpers.h"
#include "log/exchange/NullQslCardControl.h"
#include "maps/NullMapsControl.h"
#include "platform/Preferences.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"
#include "spots/views/WatchedCallsController.h"
#include "spots/views/WatchedCallsWindow.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/CallRecorder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <future>

namespace {

// Pumps the event loop until the condition holds, or gives false once the time limit has passed.
// The condition is tested first, so one that already holds returns true without handling an event.
// Callers wrap it in ASSERT_TRUE, because the checks after it mean nothing if the wait failed.
bool waitForTabs(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > TestWait::limitMs)
            return false;
        // Timers, posted events and layout requests run only while events are processed, so merely
        // sleeping here would never let the condition come true. The 10 caps the milliseconds one
        // round may take before the condition and the clock are looked at again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Turns each map call into a string of the form name:arguments, which tests look up by exact text.
// Changing a format here means changing the expected strings in the tests below.
struct TabsMapsFake : NullMapsControl
{
    explicit TabsMapsFake(CallRecorder &recorder) : calls(recorder) {}
    // Held by reference, so the recorder has to outlive this fake; both fixtures declare it ahead
    // of the fake for that reason.
    CallRecorder &calls;
    void setSnapshotMenuItemsEnabled(bool twoD, bool threeD) override
    {
        // The two flags are written as digits with nothing between them: false and true give
        // "snapshots:01", which is the flat map off and the globe on.
        calls.add(QStringLiteral("snapshots:%1%2").arg(int(twoD)).arg(int(threeD)));
    }
    void setMapActive(int map, bool active) override
    {
        calls.add(QStringLiteral("%1:%2").arg(active ? QStringLiteral("active") : QStringLiteral("quiet")).arg(map));
    }
    void showLastSpot(int map) override { calls.add(QStringLiteral("showLastSpot:%1").arg(map)); }
    void makeMapFirstResponder(int map) override { calls.add(QStringLiteral("firstResponder:%1").arg(map)); }
    void setPropagationDistanceFieldVisible(bool visible) override
    {
        calls.add(QStringLiteral("propagationField:%1").arg(int(visible)));
    }
    void enterFullScreenMapMode(int map) override { calls.add(QStringLiteral("enterFullScreen:%1").arg(map)); }
    void exitFullScreenMapMode() override { calls.add(QStringLiteral("exitFullScreen")); }
};

// An award source whose DXCC recount waits until the test lets it end.
struct TabsAwardsFake : NullAwardsControl
{
    // Atomic because the recount raises it on the awards queue while the test reads it from its
    // own thread.
    std::atomic<int> dxccRuns{0};
    std::atomic<bool> idleAnswer{true};
    // Has no shared state until a test assigns one, and waiting on such a future is undefined. A
    // test must therefore set it before it lets a recount start.
    std::shared_future<void> release;
    // Gives the same answer for whichever award is asked about, so one flag makes all the sources
    // look busy.
    bool dataSourceIdle(int) const override { return idleAnswer; }
    // Counts first and waits second. A test that sees the count reach 1 knows the recount has
    // begun and is still being held, which is the moment it needs for trying to start another.
    void fillInDXCCStats() override
    {
        ++dxccRuns;
        release.wait();
    }
};

class MainTabsTest : public ::testing::Test
{
protected:
    // Wires MainTabs to the fixture. The callbacks capture this and read the flags when they are
    // called, not when they are built, so a test can change started, logDetached or mapsDetached
    // halfway through and the next query sees the new value.
    MainTabsTest()
    {
        controllers.maps = &maps;
        controllers.awards = &awards;
        MainTabs::Services services;
        services.controllers = &controllers;
        services.controllersStarted = [this] { return started; };
        services.detachedLogActive = [this] { return logDetached; };
        services.detachedMapsActive = [this] { return mapsDetached; };
        services.detachedBandsVisible = [] { return false; };
        services.awardsQueue = [this] { return queue; };
        // No delay before a map takes the keyboard, so the globe test spends no real time on it.
        // That test still waits for the call rather than expecting it at once.
        services.firstResponderDelayMs = 0;
        tabs = std::make_unique<MainTabs>(tabView, std::move(services));
        QObject::connect(tabs.get(), &MainTabs::enterFullScreenMapAllowed,
                         [this](bool allowed) { fullScreenMapAllowed = allowed; });
    }
    // Lets queued recounts finish while the awards fake and the flags still exist. The members are
    // destroyed only after this body, so without the drain a late recount could run on a dead
    // fake.
    ~MainTabsTest() override { queue->drain(std::chrono::seconds(30)); }

    QWidget window;
    // Owned by window through the parent link. As window is declared first it is destroyed last,
    // so tabs is gone before the widget it works on.
    QTabWidget *tabView = new QTabWidget(&window);
    CallRecorder calls;
    TabsMapsFake maps{calls};
    TabsAwardsFake awards;
    ControllerSet controllers;
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.test_tabs_awards"));
    bool started = false;
    bool logDetached = false;
    bool mapsDetached = false;
    // Empty until the signal first arrives. An empty optional equals neither true nor false, so
    // the comparisons in the tests also fail when no signal was sent at all.
    std::optional<bool> fullScreenMapAllowed;
    std::unique_ptr<MainTabs> tabs;
};

// Two numberings meet here. A page request counts from 1 and setMainTab counts from 0, so request
// 1 shows page 0 (Log) and request 10 shows page 9 (Labels).
TEST_F(MainTabsTest, PagesKeepTheirNumbersAndTheToolbarNamesThem)
{
    ASSERT_EQ(tabView->count(), MainTabs::PageCount);
    const QStringList titles = {QStringLiteral("Log"),       QStringLiteral("Map"),    QStringLiteral("Bands"),
                                QStringLiteral("DXClusters"), QStringLiteral("Schedules"), QStringLiteral("Awards"),
                                QStringLiteral("Memories"),  QStringLiteral("QSL"),    QStringLiteral("History"),
                                QStringLiteral("Labels")};
    for (int page = 0; page < MainTabs::PageCount; ++page) {
        tabs->mainTabChaneRequested(page + 1);
        EXPECT_EQ(tabs->getMainTabIndex(), page);
        EXPECT_EQ(tabs->toolBarViewsPopup()->currentText(), titles.at(page));
    }
    LogCapture log;
    // Ten is one past the last index. The loop left the Labels page showing, so finding it still
    // current proves that the bad number was logged and then ignored.
    tabs->setMainTab(10);
    EXPECT_EQ(tabs->getMainTabIndex(), MainTabs::LabelsPage);
    EXPECT_TRUE(log.contains(QStringLiteral("setMainTab:row_index:10")));
    EXPECT_TRUE(log.contains(QStringLiteral("setMainTab:no page 10 of 10")));
    // QComboBox sends activated only for a choice by the user, not for a change made in code, so
    // the test sends the signal itself to play the user's part.
    emit tabs->toolBarViewsPopup()->activated(MainTabs::BandsPage);
    EXPECT_EQ(tabs->getMainTabIndex(), MainTabs::BandsPage);
}

// With the Schedules page in front, neither the log nor the map is on screen until its detached
// flag is set. A detached map window still shows one map at a time: the flat map, selected from
// the start, counts as active and the globe does not.
TEST_F(MainTabsTest, QueriesCountADetachedPanelAsOnScreen)
{
    tabs->setMainTab(MainTabs::SchedulesPage);
    EXPECT_FALSE(tabs->logPanelActive());
    EXPECT_FALSE(tabs->mapPanelActive(MainTabs::TwoDMap));
    logDetached = mapsDetached = true;
    EXPECT_TRUE(tabs->logPanelActive());
    EXPECT_TRUE(tabs->mapPanelActive(MainTabs::TwoDMap));
    EXPECT_FALSE(tabs->mapPanelActive(MainTabs::ThreeDMap));
    tabs->setMainTab(MainTabs::DXClustersPage);
    EXPECT_TRUE(tabs->clusterTabSelected());
    // The cluster query depends on the inner tab as well as the page. Moving to the spot table
    // makes that panel active and ends the cluster tab's claim, although the main page has not
    // changed.
    tabs->DXClusterTabView()->setCurrentIndex(MainTabs::SpotTablePage);
    EXPECT_TRUE(tabs->dxclusterPanelActive(MainTabs::SpotTablePage));
    EXPECT_FALSE(tabs->clusterTabSelected());
}

// Before start-up the awards page computes nothing; after it, one recount
// per page at a time.
TEST_F(MainTabsTest, AwardsPageRecountsOnceStartedAndNeverTwiceAtOnce)
{
    tabs->setMainTab(MainTabs::AwardsPage);
    EXPECT_EQ(tabs->toolBarViewsPopup()->currentText(), QStringLiteral("Awards"));
    // Draining before the check gives a wrongly queued recount time to show itself. Reading the
    // count straight away could pass by luck.
    queue->drain(std::chrono::seconds(30));
    EXPECT_EQ(awards.dxccRuns, 0);

    std::promise<void> release;
    // A shared future lets more than one recount wait on the same release. If the assertion below
    // ends the test early, destroying the promise also makes the future ready, so a held recount
    // cannot hang the drain in the destructor.
    awards.release = release.get_future().share();
    started = true;
    // The awards page is already in front, so the test leaves it and comes back to have it shown
    // anew now that start-up is over.
    tabs->setMainTab(MainTabs::LogPage);
    tabs->setMainTab(MainTabs::AwardsPage);
    // Only when the first recount is known to be running does the second visit fall in the middle
    // of it.
    ASSERT_TRUE(waitForTabs([this] { return awards.dxccRuns == 1; }));
    tabs->setMainTab(MainTabs::LogPage);
    tabs->setMainTab(MainTabs::AwardsPage);
    // Must come before the drain, which would otherwise wait on a recount that nobody releases.
    release.set_value();
    queue->drain(std::chrono::seconds(30));
    EXPECT_EQ(awards.dxccRuns, 1);

    // Now the other guard: no recount is running, but the source reports itself busy. Going to
    // another award and back to DXCC must leave the count at 1.
    awards.idleAnswer = false;
    tabs->awardsTabView()->setCurrentIndex(MainTabs::WASAward);
    tabs->awardsTabView()->setCurrentIndex(MainTabs::DXCCAward);
    queue->drain(std::chrono::seconds(30));
    EXPECT_EQ(awards.dxccRuns, 1);
}

// Whether the command is offered depends on the map and the cluster page together. With the spot
// table in front the flat map gives false and the globe true; with the console in front the globe
// gives false and the flat map true. The web map gives false, and going to the Map page does not
// change that.
TEST_F(MainTabsTest, EnterFullScreenMapFollowsTheShownMap)
{
    mapsDetached = true;
    tabs->setMainTab(MainTabs::DXClustersPage);
    tabs->DXClusterTabView()->setCurrentIndex(MainTabs::SpotTablePage);
    EXPECT_EQ(fullScreenMapAllowed, false);
    tabs->TwoDThreeDTabView()->setCurrentIndex(MainTabs::ThreeDMap);
    EXPECT_EQ(fullScreenMapAllowed, true);
    tabs->DXClusterTabView()->setCurrentIndex(MainTabs::ClusterConsolePage);
    EXPECT_EQ(fullScreenMapAllowed, false);
    tabs->TwoDThreeDTabView()->setCurrentIndex(MainTabs::TwoDMap);
    EXPECT_EQ(fullScreenMapAllowed, true);
    tabs->TwoDThreeDTabView()->setCurrentIndex(MainTabs::WebMap);
    EXPECT_EQ(fullScreenMapAllowed, false);
    tabs->setMainTab(MainTabs::MapPage);
    EXPECT_EQ(fullScreenMapAllowed, false);
}

// Maps are numbered 0 for the flat one, 1 for the globe and 2 for the web map. Selecting 1 must
// make it active and quieten both others. The calls are looked up by name, so their order is left
// open.
TEST_F(MainTabsTest, ChoosingTheGlobeMakesOnlyItActive)
{
    tabs->TwoDThreeDTabView()->setCurrentIndex(MainTabs::ThreeDMap);
    // The keyboard call arrives through the event loop, so it is awaited before the list of calls
    // is read.
    ASSERT_TRUE(waitForTabs([this] { return calls.count(QStringLiteral("firstResponder:1")) == 1; }));
    const QStringList names = calls.names();
    for (const QString &expected :
         {QStringLiteral("snapshots:01"), QStringLiteral("propagationField:1"), QStringLiteral("quiet:0"),
          QStringLiteral("active:1"), QStringLiteral("quiet:2"), QStringLiteral("showLastSpot:1")})
        EXPECT_TRUE(names.contains(expected)) << expected.toStdString();
    // Drops the globe's calls, so that what is found next can only come from the change to the web
    // map. That one allows neither snapshot, hence "snapshots:00", and hides the propagation
    // field.
    calls.clear();
    tabs->TwoDThreeDTabView()->setCurrentIndex(MainTabs::WebMap);
    EXPECT_TRUE(calls.names().contains(QStringLiteral("snapshots:00")));
    EXPECT_TRUE(calls.names().contains(QStringLiteral("propagationField:0")));
}

// ---- Detached windows ----

class DetachedWindowsTest : public ::testing::Test
{
protected:
    DetachedWindowsTest()
    {
        clearPreferenceStore();
        MainTabs::Services tabServices;
        tabServices.controllers = &controllers;
        tabServices.detachedLogActive = [this] { return active[0]; };
        tabServices.detachedMapsActive = [this] { return active[1]; };
        tabServices.detachedBandsVisible = [this] { return active[2]; };
        tabs = std::make_unique<MainTabs>(tabView, std::move(tabServices));
        mainWindow.setCentralWidget(tabView);
        for (const char *name : DetachedWindows::logAwardFieldNames())
            addLogField(name);
        for (const char *name : {DetachedWindows::unconfirmedSearchButtonName, DetachedWindows::countrySearchFieldName,
                                 DetachedWindows::modeSearchFieldName, DetachedWindows::bandSearchFieldName})
            addLogField(name);
        tabs->setLogPanelView(logPanel);
        mainWindow.show();
    }
    ~DetachedWindowsTest() override
    {
        // Ended by hand, although it would be destroyed first anyway, so that anything it may
        // store on the way out is gone after the clear that follows.
        detached.reset();
        clearPreferenceStore();
    }

    // Relies on the panel already having a layout, which the initialiser of logPanel gives it.
    // Adding to that layout also makes the panel the owner of the label.
    void addLogField(const char *name)
    {
        auto *field = new QLabel(logPanel);
        field->setObjectName(QLatin1String(name));
        logPanel->layout()->addWidget(field);
    }
    QWidget *logField(const char *name) const { return logPanel->findChild<QWidget *>(QLatin1String(name)); }

    // Call once per test, before using detached. The given folder is where place-keeper pictures
    // are looked for; an empty one brings out the text shown in their stead.
    void create(const QString &pictures)
    {
        DetachedWindows::Services services;
        services.tabs = tabs.get();
        services.general = &general;
        services.views = &views;
        services.controllers = &controllers;
        services.mainWindow = &mainWindow;
        services.logMenu = &logMenu;
        services.mapMenu = &mapMenu;
        services.viewMenu = &viewMenu;
        services.windowsMenu = &windowsMenu;
        services.placeKeeperFolder = pictures;
        // The application counts as active throughout, so a test sees the effect of losing focus
        // only when it calls applicationWillResignActive itself, whatever the desktop is doing.
        services.applicationActive = [] { return true; };
        services.panelActive = [this](int panel) { return active[panel]; };
        // DetachedWindows writes the same flags that MainTabs reads through its own services, so
        // the two agree on what is detached without knowing each other's state.
        services.setPanelActive = [this](int panel, bool on) { active[panel] = on; };
        detached = std::make_unique<DetachedWindows>(std::move(services));
    }
    static QString shippedPictures() { return TestEnvironment::sourceDir() + QStringLiteral("/data_files/place_keepers"); }

    // Declared first and so destroyed last, after the tabs and detached windows that work on its
    // widgets. It takes ownership of tabView when the constructor makes that its central widget.
    QMainWindow mainWindow;
    QTabWidget *tabView = new QTabWidget;
    QWidget *logPanel = [] {
        auto *panel = new QWidget;
        new QVBoxLayout(panel);
        return panel;
    }();
    QMenu logMenu, mapMenu, viewMenu, windowsMenu;
    GeneralSettings general;
    ViewSettings views;
    CallRecorder calls;
    TabsMapsFake maps{calls};
    ControllerSet controllers{.maps = &maps};
    // Indexed by panel number. The constructor reads 0 as the log, 1 as the maps and 2 as the
    // bands, and DetachedWindows writes by its own panel constants, so the order of those
    // constants has to match.
    std::array<bool, 3> active{};
    std::unique_ptr<MainTabs> tabs;
    std::unique_ptr<DetachedWindows> detached;
};

// Follows one detach through its effects: the panel moves to a new window, the flag and the
// setting turn on, the two menu items swap, the Windows menu gains an entry, and a label with a
// picture fills the empty log page.
TEST_F(DetachedWindowsTest, DetachedLogHasItsWindowPlaceKeeperMenusAndKey)
{
    create(shippedPictures());
    detached->detachItem(DetachedWindows::LogPanel)->trigger();
    QWidget *window = detached->detachedWindow(DetachedWindows::LogPanel);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(logPanel->window(), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Log (Detached)"));
    EXPECT_TRUE(active[DetachedWindows::LogPanel]);
    EXPECT_TRUE(views.displayDetachedLog.value());
    EXPECT_FALSE(detached->detachItem(DetachedWindows::LogPanel)->isEnabled());
    EXPECT_TRUE(detached->attachItem(DetachedWindows::LogPanel)->isEnabled());
    ASSERT_NE(detached->windowsMenuItem(DetachedWindows::LogPanel), nullptr);
    EXPECT_EQ(detached->windowsMenuItem(DetachedWindows::LogPanel)->text(), QStringLiteral("Log (Detached)"));
    auto *keeper = qobject_cast<QLabel *>(detached->placeKeeper(DetachedWindows::LogPanel));
    ASSERT_NE(keeper, nullptr);
    EXPECT_FALSE(keeper->pixmap().isNull());
    EXPECT_EQ(keeper->parentWidget(), tabs->pageContentView(MainTabs::LogPage));
    // The log floats by default: a stay-on-top hint.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the setting has to reach a window that is already open, not just the next one to be
    // detached.
    general.floatWhenLogDetached.set(false);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Detaching again changes nothing.
    detached->enterDetachedLogMode();
    // The menu began empty, so a single entry shows that the second call made neither another
    // window nor another item.
    EXPECT_EQ(windowsMenu.actions().size(), 1);
}

// The rows stand in pairs on either side of each limit: 832 hides nothing and 831 hides the
// awards; then 708 and 707 for the country, 612 and 611 for the mode, 514 and 513 for the band.
// Hiding adds up, so a narrower window never brings a field back.
TEST_F(DetachedWindowsTest, NarrowDetachedLogHidesFieldsByWidth)
{
    const struct
    {
        int width;
        bool awards, country, mode, band;
    } rows[] = {{832, false, false, false, false}, {831, true, false, false, false}, {708, true, false, false, false},
                {707, true, true, false, false},   {612, true, true, false, false},  {611, true, true, true, false},
                {514, true, true, true, false},    {513, true, true, true, true},    {0, true, true, true, true}};
    for (const auto &row : rows) {
        const DetachedWindows::NarrowLogFields hidden = DetachedWindows::narrowLogFieldsHidden(row.width);
        EXPECT_EQ(hidden.awardsAndUnconfirmed, row.awards) << row.width;
        EXPECT_EQ(hidden.countrySearch, row.country) << row.width;
        EXPECT_EQ(hidden.modeSearch, row.mode) << row.width;
        EXPECT_EQ(hidden.bandSearch, row.band) << row.width;
    }

    create(shippedPictures());
    detached->enterDetachedLogMode();
    // 700 lies below the country limit of 707 and above the mode limit of 611, so the awards, the
    // unconfirmed button and the country field go while mode and band stay.
    detached->detachedWindow(DetachedWindows::LogPanel)->resize(700, 400);
    // The resize takes effect through events, so the first field is awaited and the rest are then
    // read directly. isHidden asks about the widget's own state, so a parent that is not showing
    // cannot be mistaken for a hidden field.
    ASSERT_TRUE(waitForTabs([this] { return logField("logAwardVUCCTextField")->isHidden(); }));
    for (const char *name : DetachedWindows::logAwardFieldNames())
        EXPECT_TRUE(logField(name)->isHidden()) << name;
    EXPECT_TRUE(logField(DetachedWindows::unconfirmedSearchButtonName)->isHidden());
    EXPECT_TRUE(logField(DetachedWindows::countrySearchFieldName)->isHidden());
    EXPECT_FALSE(logField(DetachedWindows::modeSearchFieldName)->isHidden());
    EXPECT_FALSE(logField(DetachedWindows::bandSearchFieldName)->isHidden());
}

// There are two ways back to the main window. The close box attaches the panel but leaves the
// stored key true; the Attach command attaches it and stores false.
TEST_F(DetachedWindowsTest, CloseBoxAttachesAndKeepsTheKeyTheAttachCommandClearsIt)
{
    create(shippedPictures());
    detached->enterDetachedLogMode();
    // Puts another page in front, so the test can tell that attaching the log does not pull the
    // user over to the Log page.
    tabs->setMainTab(MainTabs::HistoryPage);
    detached->detachedWindow(DetachedWindows::LogPanel)->close();
    EXPECT_FALSE(active[DetachedWindows::LogPanel]);
    EXPECT_EQ(logPanel->parentWidget(), tabs->pageContentView(MainTabs::LogPage));
    EXPECT_TRUE(detached->placeKeeper(DetachedWindows::LogPanel)->isHidden());
    EXPECT_EQ(tabs->getMainTabIndex(), MainTabs::HistoryPage);
    // The default given is the opposite of what is expected, here and in the check for false
    // below. A key that was never stored would return the default and fail.
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("display_detached_log"), false));
    EXPECT_TRUE(windowsMenu.actions().isEmpty());

    // Closing the window left the panel attached, so it has to be detached again before the Attach
    // command has something to do.
    detached->enterDetachedLogMode();
    detached->attachItem(DetachedWindows::LogPanel)->trigger();
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("display_detached_log"), true));
    EXPECT_TRUE(detached->detachItem(DetachedWindows::LogPanel)->isEnabled());
    EXPECT_FALSE(detached->attachItem(DetachedWindows::LogPanel)->isEnabled());
}

// An empty folder must not stop the detaching. The keeper is still a label, but with text in place
// of a picture, and the missing picture is logged.
TEST_F(DetachedWindowsTest, MissingPlaceKeeperPictureSaysWhereThePanelWent)
{
    create(TestEnvironment::makeTempDir(QStringLiteral("no_pictures")));
    LogCapture log;
    detached->enterDetachedBandsMode();
    auto *keeper = qobject_cast<QLabel *>(detached->placeKeeper(DetachedWindows::BandsPanel));
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->pixmap().isNull());
    EXPECT_EQ(keeper->text(), QStringLiteral("Bands is shown in its own window."));
    EXPECT_TRUE(log.contains(QStringLiteral("place-keeper picture missing")));
    EXPECT_TRUE(active[DetachedWindows::BandsPanel]);
}

// Two settings make the map float: over everything, or only while the program is in front. Turning
// one on turns the other off, and the value switched off this way must be stored as well, not just
// changed in memory.
TEST_F(DetachedWindowsTest, TheTwoMapFloatSwitchesExcludeEachOtherAndBothAreStored)
{
    create(shippedPictures());
    general.floatWhenMapDetached.set(false);
    general.floatMapWithinApp.set(true);
    detached->enterDetachedMapMode();
    general.floatWhenMapDetached.set(true);
    EXPECT_FALSE(general.floatMapWithinApp.value());
    EXPECT_TRUE(Preferences().contains(QStringLiteral("float_map_within_app")));
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("float_map_within_app"), true));
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("float_when_map_detached"), false));
    EXPECT_TRUE(detached->detachedWindow(DetachedWindows::MapsPanel)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    general.floatMapWithinApp.set(true);
    EXPECT_FALSE(general.floatWhenMapDetached.value());
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("float_when_map_detached"), true));
    // Floating within the program lasts only while it is active: the stay-on-top hint goes when
    // the program loses focus and returns with it.
    detached->applicationWillResignActive();
    EXPECT_FALSE(detached->detachedWindow(DetachedWindows::MapsPanel)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    detached->applicationDidBecomeActive();
    EXPECT_TRUE(detached->detachedWindow(DetachedWindows::MapsPanel)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(DetachedWindowsTest, AfterAFullScreenMapEveryDetachItemAnswersAndNoAttachItem)
{
    create(shippedPictures());
    detached->enterDetachedLogMode();
    detached->enterDetachedMapMode();
    // The item starts disabled and becomes available through fullScreenMenu(true), so that call
    // has to come before the trigger, which does nothing on a disabled action.
    EXPECT_FALSE(detached->enterFullScreenMapItem()->isEnabled());
    detached->fullScreenMenu(true);
    detached->enterFullScreenMapItem()->trigger();
    // The 0 is the flat map, the one selected at the start.
    EXPECT_TRUE(calls.names().contains(QStringLiteral("enterFullScreen:0")));
    EXPECT_FALSE(detached->enterFullScreenMapItem()->isEnabled());
    EXPECT_TRUE(detached->exitFullScreenMapItem()->isEnabled());
    detached->enableAllDeatchedMenus(false);
    // Switching the menus off and on again does not restore what each item was. The log and maps
    // are still detached here, yet all the detach items come back enabled and all the attach items
    // disabled.
    detached->enableAllDeatchedMenus(true);
    for (int panel = 0; panel < DetachedWindows::PanelCount; ++panel) {
        EXPECT_TRUE(detached->detachItem(panel)->isEnabled()) << panel;
        EXPECT_FALSE(detached->attachItem(panel)->isEnabled()) << panel;
    }
    detached->exitFullScreenMapItem()->trigger();
    EXPECT_TRUE(calls.names().contains(QStringLiteral("exitFullScreen")));
    EXPECT_TRUE(detached->enterFullScreenMapItem()->isEnabled());
}

// The running program: the Logbook table is the log page, the entry panel
// stands above the tabs, and the menus reach the pages, the detached log and
// the appearance.
TEST(MainWindowPages, TheProgramShowsItsPagesMenusAndAppearance)
{
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    {
        // The inner block ends the program before the preferences are cleared for the last time,
        // so what it stores while closing does not reach a later test.
        AppController app;
        QTabWidget *tabView = app.mainWindow()->mainTabView();
        ASSERT_EQ(tabView->count(), MainTabs::PageCount);
        EXPECT_EQ(tabView->tabText(0), QStringLiteral("Log"));
        EXPECT_EQ(app.logCommands()->table()->parentWidget(), app.mainTabs().pageContentView(MainTabs::LogPage));
        EXPECT_EQ(app.webSiteAddress(), app.settings().updates.makerSiteUrl(QStringLiteral("Vellumar.html")));
        EXPECT_TRUE(app.onlineHelpAddress().endsWith(QStringLiteral("Vellumar%20Help/Vellumar%20Help.html")));

        // View menu items carry their page number plus one. An item without data reads as 0, which
        // therefore matches no page; Labels, page 9, is found by 10.
        QAction *labels = nullptr;
        for (QAction *item : app.mainWindow()->viewMenu()->actions())
            if (item->data().toInt() == MainTabs::LabelsPage + 1)
                labels = item;
        ASSERT_NE(labels, nullptr);
        labels->trigger();
        EXPECT_EQ(app.getMainTabIndex(), MainTabs::LabelsPage);

        app.applicationDidBecomeActive();
        // Zero is allowed because hardly any time has passed since activation. After resigning,
        // the value must be exactly zero.
        EXPECT_GE(app.applicationHasBeenActive(), 0.0);
        app.applicationWillResignActive();
        EXPECT_EQ(app.applicationHasBeenActive(), 0.0);

        app.detachedWindows().detachItem(DetachedWindows::LogPanel)->trigger();
        EXPECT_TRUE(app.detachedLogActive());
        EXPECT_TRUE(app.logPanelActive());
        auto *keeper = qobject_cast<QLabel *>(app.detachedWindows().placeKeeper(DetachedWindows::LogPanel));
        ASSERT_NE(keeper, nullptr);
        EXPECT_FALSE(keeper->pixmap().isNull());
        // The detached log joins the Windows menu beside its Bearing,
        // DXpedition Tracker and Rig Control items.
        qsizetype windowItems = 0;
        QAction *rigItem = nullptr;
        QAction *radioSets = nullptr;
        for (QAction *action : app.mainWindow()->windowsMenu()->actions()) {
            if (action->objectName() == QLatin1String("show_rig_window"))
                rigItem = action;
            if (action->objectName() == QLatin1String("radioSetTopMenu"))
                radioSets = action;
            // Adds one for each item that is not on the list of known ones, so only the detached
            // log should be left. A new permanent item in the Windows menu has to be added to this
            // condition, or the count becomes 2.
            windowItems += action->objectName() != QLatin1String("bearingPanelMenuItem")
                                   && action->objectName() != QLatin1String("show_dxpedition_tracker")
                                   && action->objectName() != QLatin1String("openWWV")
                                   && action->objectName() != QLatin1String("show_voice_keyer")
                                   && action->objectName() != QLatin1String("soundMacroTopMenuItem")
                                   && action->objectName() != QLatin1String("cwMacroTopMenu")
                                   && action->objectName() != QLatin1String("show_scan_list_window")
                                   && action->objectName() != QLatin1String("radioTableMenuItem")
                                   && action != rigItem && action != radioSets
                               ? 1
                               : 0;
        }
        // The radio sets are switched from their submenu.
        ASSERT_NE(radioSets, nullptr);
        ASSERT_NE(radioSets->menu(), nullptr);
        EXPECT_EQ(radioSets->menu()->actions().size(), 16);
        // Collected only for the failure message, which then names the items behind a wrong count.
        QStringList names;
        for (QAction *action : app.mainWindow()->windowsMenu()->actions())
            names.append(action->objectName() + QLatin1Char('|') + action->text());
        EXPECT_EQ(windowItems, 1) << names.join(QLatin1Char(',')).toStdString();
        // The rig window with its settings pane opens from the Window menu.
        ASSERT_NE(rigItem, nullptr);
        rigItem->trigger();
        QWidget *rigWindow = nullptr;
        // Looks through all top-level widgets by object name and keeps the last match, or null
        // when there is none.
        for (QWidget *widget : QApplication::topLevelWidgets())
            rigWindow = widget->objectName() == QLatin1String("rigWindow") ? widget : rigWindow;
        ASSERT_NE(rigWindow, nullptr);
        EXPECT_TRUE(rigWindow->isVisible());
        EXPECT_NE(rigWindow->findChild<QWidget *>(QStringLiteral("rigSettingsPanel")), nullptr);
        rigWindow->close();

        QComboBox *popup = app.prefsWindow()->controls().darkWindowsPopup;
        popup->setCurrentIndex(popup->findText(QStringLiteral("Dark")));
        // Setting the index in code does not send activated, so the signal is sent by hand as if
        // the user had chosen Dark.
        emit popup->activated(popup->currentIndex());
        EXPECT_TRUE(app.darkWindows());
        EXPECT_EQ(app.window_appearance(), QStringLiteral("Dark"));
        EXPECT_FLOAT_EQ(app.tableRed().redF(), 0.8f);
        EXPECT_FLOAT_EQ(app.tableRed().greenF(), 0.0f);
        EXPECT_EQ(app.unConfirmedColor(), app.tableRed());
        // The detached log is a window of its own, so its background is compared with the main
        // window's to show that the new appearance reached it too.
        EXPECT_EQ(app.detachedWindows().detachedWindow(DetachedWindows::LogPanel)->palette().color(QPalette::Window),
                  app.mainWindow()->palette().color(QPalette::Window));
        // The DXpedition tracker takes the appearance and the dark delete image.
        const WatchedCallsWindow *tracker = app.watchedCallsPart()->controller().window();
        EXPECT_EQ(tracker->palette().color(QPalette::Window), app.mainWindow()->palette().color(QPalette::Window));
        // Icons have equal cache keys when they share the same data. The check therefore relies on
        // deleteButtonImageForAppearance handing out the same icon on each call, not a freshly
        // built one.
        EXPECT_EQ(tracker->controls().trackCallDeleteButton->icon().cacheKey(),
                  deleteButtonImageForAppearance(true).cacheKey());
    }
    clearPreferenceStore();
}

} // namespace
