/*
 * Checks that one band choice on the Spots tab governs both the direct questions about a spot and
 * the list the table shows. A 20M spot is first refused by the controller, the spot store part,
 * the entry panel and the watched calls, then stored beside a 40M spot. The filtering runs through
 * real dispatch queues, so both queues are drained before the store's lists, the window's rows and
 * the count label are compared.
 */
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppSpotStore.h"
#include "app/AppWatchedCalls.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotStore.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterPanel.h"
#include "spots/views/SpotTableModel.h"
#include "spots/views/SpotTableWindow.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Spots made here share origin, mode and a fresh time, so call and band are what tell them apart
// for the filters.
std::shared_ptr<DXSpotObject> clusterSpot(const QString &call, const QString &band)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(call);
    spot->origin = DXSpotObject::OriginTelnet;
    spot->band = band;
    spot->mode = QStringLiteral("CW");
    spot->mode_type = 1;
    spot->timestamp = Clock::nowUtc();
    return spot;
}

} // namespace

// The program's spot table filters on the Spots tab, and every place that
// asks whether a spot qualifies hears its answer: the store's qualified
// list, the entry panel's alarms and the watched calls.
TEST(AppSpotTable, TheFiltersOnTheSpotsTabAnswerEveryQuestion)
{
    StandardErrorGuard keepStandardError;
    buildModeAndBandTables();
    AppController app;
    app.initVarsAndContainers();
    auto *table = dynamic_cast<ClusterSpotsDataSource *>(app.controllers().spotTable);
    ASSERT_NE(table, nullptr);
    QWidget *spotsTab = app.mainTabs().DXClusterTabView()->widget(MainTabs::SpotTablePage);
    auto *panel = spotsTab->findChild<SpotFilterPanel *>();
    ASSERT_NE(panel, nullptr);

    // The operator turns 20M off.
    for (int band = 0; band < SpotFilterState::bandCount; ++band)
        panel->bandBox(band)->setChecked(true);
    // The loop has checked every box, so this click turns 20M off whatever was stored before.
    // Unlike setChecked(), click() also emits clicked, as a real press does.
    panel->bandBox(SpotFilterState::band20M)->click();
    ASSERT_FALSE(table->filterState().bands[SpotFilterState::band20M]);

    const auto twenty = clusterSpot(QStringLiteral("K1ABC"), QStringLiteral("20M"));
    const auto forty = clusterSpot(QStringLiteral("G3XYZ"), QStringLiteral("40M"));
    EXPECT_FALSE(app.spotQualifiesForTable(*twenty));
    EXPECT_FALSE(app.spotStore()->spotQualifiesForTable(twenty));
    EXPECT_FALSE(app.entryPanel()->spotQualifiesForTable(*twenty));
    EXPECT_FALSE(app.watchedCallsPart()->spotQualifiesForTable(*twenty));
    // Accepting 40M shows that the refusals above come from the band, not from a filter that
    // refuses everything.
    EXPECT_TRUE(app.entryPanel()->spotQualifiesForTable(*forty));

    SpotStore &store = app.spotStore()->store();
    store.appendStationSpot(twenty);
    store.appendStationSpot(forty);
    table->startClusterTable();
    // The filter queue goes first, so whatever its work posts to the main queue is already waiting
    // when that one is drained.
    ASSERT_TRUE(table->filterQueue()->drain(TestWait::limit));
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    ASSERT_TRUE(table->dataFromFindArray());
    const std::optional<SpotsArray> qualified = store.getQualifiedSpotsArraySnapShot();
    ASSERT_TRUE(qualified.has_value());
    ASSERT_EQ(qualified->size(), 1);
    EXPECT_EQ(qualified->first(), forty);
    EXPECT_EQ(store.getQualifiedSpotsArrayCount(), 1);
    // Filtering leaves the refused spot in the full list: two stored and one qualified, which the
    // label further down shows as (1/2).
    EXPECT_EQ(store.getFullSpotsArrayCount(), 2);
    // The table on the same tab shows the shown spot, and the tick its counts.
    auto *window = spotsTab->findChild<SpotTableWindow *>();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->model()->rowCount(), 1);
    EXPECT_EQ(window->model()->spotForRow(0), forty);
    app.controllers().spotTable->oneSecondTimer();
    EXPECT_EQ(window->countLabel()->text(), "(1/2)");
    for (int band = 0; band < SpotFilterState::bandCount; ++band)
        app.settings().spotFilters.bands()[band]->reset();
}
