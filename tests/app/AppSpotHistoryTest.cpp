/*
 * Follows one spot from the program's store to the table on the History page, then checks that the
 * spot table on the Spots tab has a menu with a delete item. The spot crosses the store queue, the
 * history queue and the main queue, so the test drains them in that order before it looks at the
 * model.
 */
#include "app/AppController.h"
#include "app/AppSpotStore.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotStore.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/HistoryDataSource.h"
#include "spots/views/SpotHistoryTableModel.h"
#include "spots/views/SpotHistoryWindow.h"
#include "spots/views/SpotTableMenu.h"
#include "spots/views/SpotTableWindow.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QTabWidget>
#include <gtest/gtest.h>

// The program's spot history on the History page takes the spots the store
// hands over; the spot table on the Spots tab has its context menu.
TEST(AppSpotHistory, TheHistoryPageListsTheStoredSpots)
{
    StandardErrorGuard keepStandardError;
    buildModeAndBandTables();
    AppController app;
    app.initVarsAndContainers();
    auto *history = dynamic_cast<HistoryDataSource *>(app.controllers().spotHistory);
    ASSERT_NE(history, nullptr);
    auto *window = app.mainTabs().pageContentView(MainTabs::HistoryPage)->findChild<SpotHistoryWindow *>();
    ASSERT_NE(window, nullptr);
    // Start-up work runs on the history queue and then the main queue; the history must report
    // itself ready before a spot is added.
    history->startupHistoryController();
    ASSERT_TRUE(history->historyQueue()->drain(TestWait::limit));
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    ASSERT_TRUE(history->historyArrayReady());

    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("VP2MXX"));
    spot->origin = DXSpotObject::OriginTelnet;
    spot->timestamp = Clock::nowUtc();
    // Through the store, as every stored spot goes.
    app.addSpotToList(spot, false);
    // The store's queue is drained first, since its job is what hands the spot on to the history
    // queue.
    ASSERT_TRUE(app.queues().spotStore->drain(TestWait::limit));
    ASSERT_TRUE(history->historyQueue()->drain(TestWait::limit));
    history->reloadHistoryData();
    // Two rounds, because a job on the main queue may put more work on the history queue, whose
    // result then needs the main queue again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history->historyQueue()->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    }
    ASSERT_EQ(window->model()->rowCount(), 1);
    // Compares pointers: the row must hold the very object that was added, not a copy with equal
    // fields.
    EXPECT_EQ(window->model()->spotForRow(0), spot);

    QWidget *spotsTab = app.mainTabs().DXClusterTabView()->widget(MainTabs::SpotTablePage);
    auto *table = spotsTab->findChild<SpotTableWindow *>();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->contextMenu(), nullptr);
    EXPECT_EQ(table->contextMenu()->item(SpotTableActions::DeleteSpot)->objectName(), QStringLiteral("deleteSpot"));
}
