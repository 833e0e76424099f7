/*
 * Checks the context menu, the double click and the item actions of the cluster spot table against
 * three fakes: one for the spot store, one for the cells and one for the actions. The fixture
 * fills the store with three spots, has the source make the window, enables the actions and starts
 * the table. Most tests then select a row, act through the menu, the actions object or a double
 * click, and read what the fakes recorded. Deleting goes through the queues as well, so that test
 * has to settle again before it looks at the table.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterSettings.h"
#include "spots/views/SpotTableActions.h"
#include "spots/views/SpotTableMenu.h"
#include "spots/views/SpotTableModel.h"
#include "spots/views/SpotTableSettings.h"
#include "spots/views/SpotTableWindow.h"
#include "tests/spots/views/FakeSpotTableActionHost.h"
#include "tests/spots/views/FakeSpotTableCellHost.h"
#include "tests/spots/views/FakeSpotTableHost.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QTableView>
#include <QToolButton>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QDateTime kActionsNoon{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};

class SpotTableActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        // Filter settings are put back to their defaults before the source is built, so a filter
        // left in force elsewhere cannot hide the three test spots.
        for (Setting<bool> *band : filterSettings.bands())
            band->reset();
        for (Setting<bool> *flag : {&filterSettings.phone, &filterSettings.cw, &filterSettings.data,
                                    &filterSettings.local, &filterSettings.worked, &filterSettings.confirmed,
                                    &filterSettings.followBand, &filterSettings.onlyCq, &filterSettings.rejectCalls})
            flag->reset();
        source = std::make_unique<ClusterSpotsDataSource>(host, filterSettings);
        for (int i = 0; i < 3; ++i)
            host.store.spots.append(spot(QStringLiteral("K%1ABC").arg(i), 14.0 + i * 0.01, i));
        // makeTableWindow() returns a plain pointer, and the unique_ptr takes ownership of it
        // here. The window exists before startClusterTable(), so the first filtered list has a
        // table to go to.
        window.reset(source->makeTableWindow(cellHost, tableSettings));
        window->enableActions(actionHost);
        window->resize(900, 400);
        source->startClusterTable();
        settle();
    }
    static std::shared_ptr<DXSpotObject> spot(const QString &call, double megahertz, int minutesAgo)
    {
        auto s = std::make_shared<DXSpotObject>();
        s->loadSpotWithCall(call);
        s->origin = DXSpotObject::OriginTelnet;
        s->band = QStringLiteral("20M");
        s->mode = QStringLiteral("CW");
        s->mode_type = 1;
        s->megahertz = megahertz;
        s->latitude = 10.0;
        s->dxde = QStringLiteral("DL1SPOT");
        // A larger minutesAgo gives an older spot. SetUp passes 0, 1 and 2, and with the newest
        // first row 1 is K1ABC at 11:59:00, which the note test relies on.
        s->timestamp = kActionsNoon.addSecs(-60 * minutesAgo);
        return s;
    }
    void settle()
    {
        // The filter queue hands its result to the main queue, and work there may start another
        // filter run. The second pass waits for that run too.
        ASSERT_TRUE(source->filterQueue()->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        ASSERT_TRUE(source->filterQueue()->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    }
    // The centre of a cell, in the coordinates of the table's viewport, stands for the mouse
    // position given to menuWillOpen().
    QPoint rowPoint(int row) { return window->table()->visualRect(window->model()->index(row, 3)).center(); }
    QAction *item(int position) { return window->contextMenu()->item(position); }
    void select(int row)
    {
        // The source and the table are both set, so the actions, which use the source's selected
        // spot, and the highlighted row agree.
        source->setSelectedSpot(window->model()->spotForRow(row));
        window->table()->selectRow(row);
    }

    ManualClock clock{kActionsNoon};
    FakeSpotTableHost host;
    FakeSpotTableCellHost cellHost;
    FakeSpotTableActionHost actionHost;
    SpotFilterSettings filterSettings;
    SpotTableSettings tableSettings;
    // The window is declared last and so destroyed first, while the source, the settings and the
    // fakes it was made with still exist.
    std::unique_ptr<ClusterSpotsDataSource> source;
    std::unique_ptr<SpotTableWindow> window;
};

TEST_F(SpotTableActionsTest, MenuWithoutASelectedSpotOffersNoAction)
{
    // This point lies outside the rows, so the menu opens with no spot to act on.
    window->menuWillOpen(QPoint(-10, -10));
    for (int position = 0; position < SpotTableActions::ItemCount; ++position) {
        // Separators occupy positions in the menu as well, but they have no action to be enabled
        // or disabled.
        if (position == SpotTableActions::FirstSeparator || position == SpotTableActions::SecondSeparator)
            continue;
        EXPECT_FALSE(item(position)->isEnabled()) << position;
        EXPECT_EQ(item(position)->objectName(), QLatin1String(SpotTableActions::itemId(position)));
    }
    EXPECT_EQ(item(SpotTableActions::LookUpSpot)->text(), QStringLiteral("Look Up Call"));
    window->menuDidClose();
    // Without a spot the copy, picture, delete and note items beep; IOTA does not.
    for (int position : {int(SpotTableActions::CopySOTA), int(SpotTableActions::CopyPOTA),
                         int(SpotTableActions::DeleteSpot), int(SpotTableActions::ShowQSLWindow),
                         int(SpotTableActions::OpenNote), int(SpotTableActions::CopyIOTA)})
        window->actions()->trigger(position);
    // Six items were triggered. CopyIOTA stays silent, which leaves five beeps.
    EXPECT_EQ(actionHost.beeps, 5);
}

TEST_F(SpotTableActionsTest, RightClickSelectsTheClickedRowAndPausesScrolling)
{
    // Row 0 is selected first, so the check for K1ABC proves that the right click on row 1 moved
    // the selection.
    select(0);
    actionHost.serviceName = QStringLiteral("HamQTH");
    window->menuWillOpen(rowPoint(1));
    EXPECT_EQ(source->selectedSpot()->combinedCallsign, QStringLiteral("K1ABC"));
    EXPECT_EQ(item(SpotTableActions::LookUpSpot)->text(), QStringLiteral("Look Up K1ABC"));
    EXPECT_EQ(item(SpotTableActions::LookUpWeb)->text(), QStringLiteral("Look Up on HamQTH"));
    // Scrolling is paused while the menu is open, so the clicked row does not move away under it.
    // Closing the menu must release the pause.
    EXPECT_TRUE(window->pauseLamp()->isChecked());
    EXPECT_TRUE(item(SpotTableActions::LookUpSpotter)->isEnabled());
    EXPECT_FALSE(item(SpotTableActions::ReplyToSpot)->isEnabled());
    EXPECT_FALSE(item(SpotTableActions::CallHistory)->isEnabled());
    window->menuDidClose();
    EXPECT_FALSE(window->pauseLamp()->isChecked());
}

TEST_F(SpotTableActionsTest, AlarmItemsFollowTheHiddenFlag)
{
    select(1);
    auto selected = source->selectedSpot();
    // A raised alarm that is not hidden offers Hide and not Show. After Hide is triggered the two
    // swap, but the items are brought up to date when the menu opens again.
    selected->alarm_raised = true;
    window->menuWillOpen(rowPoint(1));
    EXPECT_TRUE(item(SpotTableActions::HideAlarm)->isEnabled());
    EXPECT_FALSE(item(SpotTableActions::ShowAlarm)->isEnabled());
    // QAction::trigger() does nothing on a disabled action, so this also depends on the menu
    // having enabled the item.
    item(SpotTableActions::HideAlarm)->trigger();
    EXPECT_TRUE(selected->alarm_hidden);
    EXPECT_EQ(actionHost.alarmCounts, 1);
    window->menuWillOpen(rowPoint(1));
    EXPECT_FALSE(item(SpotTableActions::HideAlarm)->isEnabled());
    EXPECT_TRUE(item(SpotTableActions::ShowAlarm)->isEnabled());
    window->menuDidClose();
}

TEST_F(SpotTableActionsTest, DoubleClickTunesButAnswersAWsjtxCaller)
{
    select(1);
    window->doubleClicked(window->model()->index(1, 3));
    EXPECT_EQ(cellHost.lookups, QStringList{"K1ABC"});
    EXPECT_EQ(cellHost.tunes, QStringList{"K1ABC"});
    EXPECT_EQ(cellHost.helperCalls, QStringList{"K1ABC"});
    EXPECT_EQ(cellHost.status, QStringLiteral("DXCluster has tuned to K1ABC"));
    EXPECT_EQ(cellHost.rotations, 1);

    // This is the object the table row shows, so the changes to it below affect the next double
    // click without a new filter run.
    auto decode = source->selectedSpot();
    decode->origin = DXSpotObject::OriginWSJTX;
    decode->comments = QStringLiteral("CQ K1ABC FN42");
    // The CQ is answered with a reply in place of tuning, so the tune count stays at the 1 from
    // the first click.
    window->doubleClicked(window->model()->index(1, 3));
    EXPECT_EQ(actionHost.replies.size(), 1u);
    EXPECT_EQ(cellHost.tunes.size(), 1);
    decode->comments = QStringLiteral("W1AW K1ABC -12");
    window->doubleClicked(window->model()->index(1, 3));
    // "W1AW K1ABC -12" is addressed to another station and is no CQ, so no second reply goes out.
    // Lookup and rotation still happen on all three clicks.
    EXPECT_EQ(actionHost.replies.size(), 1u);
    EXPECT_EQ(cellHost.lookups.size(), 3);
    EXPECT_EQ(cellHost.rotations, 3);
}

TEST_F(SpotTableActionsTest, CopiesReferencesAndBeepsWithoutOne)
{
    select(1);
    source->selectedSpot()->iota = QStringLiteral("EU-005");
    window->actions()->trigger(SpotTableActions::CopyIOTA);
    // The spot has an IOTA reference but no POTA one, so this copies nothing and gives the single
    // beep.
    window->actions()->trigger(SpotTableActions::CopyPOTA);
    EXPECT_EQ(actionHost.clipboard, QStringList{"EU-005"});
    EXPECT_EQ(actionHost.beeps, 1);
}

TEST_F(SpotTableActionsTest, SpotterLookupAndNoteUseTheSpot)
{
    select(1);
    auto selected = source->selectedSpot();
    window->actions()->trigger(SpotTableActions::LookUpSpotter);
    ASSERT_EQ(cellHost.lookups, QStringList{"DL1SPOT"});
    // One letter is too short to be a call, so the lookup count stays at 1.
    selected->dxde = QStringLiteral("x");
    window->actions()->trigger(SpotTableActions::LookUpSpotter);
    EXPECT_EQ(cellHost.lookups.size(), 1);

    // The call holds slashes and dots. The note is filed under baseCall, the part before the bar,
    // while the full call appears only in the text.
    selected->loadSpotWithCall(QStringLiteral("EA8/../DL1ABC/P"));
    selected->dxcc_country = QStringLiteral("Canary Islands");
    selected->comments = QStringLiteral("up 2");
    window->actions()->trigger(SpotTableActions::OpenNote);
    ASSERT_EQ(actionHost.notes.size(), 1);
    EXPECT_EQ(actionHost.notes[0], selected->baseCall + QStringLiteral("|EA8/../DL1ABC/P from Canary Islands, spotted on "
                                                                       "20M, 2026-12-14 11:59:00 up 2"));
}

TEST_F(SpotTableActionsTest, DeleteRemovesTheSpotFromTheStoreAndThenTheTable)
{
    select(1);
    window->actions()->trigger(SpotTableActions::DeleteSpot);
    // The spot leaves the store first, and the table follows when the filtered list comes back
    // through the queues.
    settle();
    EXPECT_EQ(host.store.spots.size(), 2);
    ASSERT_EQ(window->model()->rowCount(), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_NE(window->model()->spotForRow(row)->combinedCallsign, QStringLiteral("K1ABC"));
}

} // namespace
