#include "app/AppController.h"
#include "app/AppIntegration.h"
#include "app/AppWatchedCalls.h"
#include "app/ControllerSet.h"
#include "app/MainWindow.h"
#include "integration/UrlEventHandler.h"
#include "platform/Preferences.h"
#include "spots/views/WatchedCallTracker.h"
#include "spots/views/WatchedCallsController.h"
#include "spots/views/WatchedCallsWindow.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <gtest/gtest.h>

// The tracker is the program's own: the Window menu shows it, and a
// vlmr://dxpedition link reaches its list ("clear" in any case empties it).
TEST(AppWatchedCalls, WindowMenuShowsTheTrackerAndLinksReachItsList)
{
    Preferences().remove(QStringLiteral("vlmr_watched_calls"));
    AppController controller;
    AppWatchedCalls *part = controller.watchedCallsPart();
    ASSERT_NE(part, nullptr);
    WatchedCallsController &tracker = part->controller();
    EXPECT_EQ(controller.controllers().watchedCalls, static_cast<WatchedCallsControl *>(&tracker));

    QAction *item = part->windowMenuItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(controller.mainWindow()->windowsMenu()->actions().contains(item));
    EXPECT_EQ(item->text(), QStringLiteral("DXpedition Tracker"));
    EXPECT_FALSE(tracker.windowVisible());
    item->trigger();
    EXPECT_TRUE(tracker.windowVisible());

    UrlEventHandler &urls = controller.integration().urls();
    urls.handleURLEvent(QStringLiteral("vlmr://dxpedition?call=3y0j"));
    urls.handleURLEvent(QStringLiteral("vlmr://dxpedition?call=vp8a"));
    EXPECT_EQ(tracker.window()->controls().dxpeditionTrackerTable->model()->rowCount(), 2);
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")),
              (QStringList{QStringLiteral("3Y0J"), QStringLiteral("VP8A")}));
    urls.handleURLEvent(QStringLiteral("vlmr://dxpedition?call=Clear"));
    EXPECT_TRUE(tracker.tracker().watchedCalls().isEmpty());
    EXPECT_EQ(tracker.window()->controls().dxpeditionTrackerTable->model()->rowCount(), 0);
    EXPECT_TRUE(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")).isEmpty());
}
