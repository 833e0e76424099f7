/*
 * Runs the cluster spot table as a whole: the source filters and sorts the store's spots on its
 * queue, passes the list to the main queue, and the window's model shows it. The tests cover
 * columns, widths, counts, keys, selection, scrolling, fonts, lamps and sort order. A test that
 * changes the store's list directly must call refilter() before the table knows of it, while one
 * that acts on the header needs only settle(). Settings are kept in the preferences, so the
 * fixture clears them first, and the tests for a later start build new settings objects to read
 * them back.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterSettings.h"
#include "spots/views/SpotTableModel.h"
#include "spots/views/SpotTableSettings.h"
#include "spots/views/SpotTableWindow.h"
#include "tests/spots/views/FakeSpotTableCellHost.h"
#include "tests/spots/views/FakeSpotTableHost.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// Spot times are counted back from this moment, and the manual clock starts at it and moves only
// when a test advances it.
const QDateTime kWindowNoon{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};

// Puts the stored state back to that of a first start. Several tests store a hidden column, a font
// size or a sort order, and these would otherwise carry over into the next test.
void forgetWindowSettings(SpotFilterSettings &filters)
{
    for (Setting<bool> *band : filters.bands())
        band->reset();
    for (Setting<bool> *flag : {&filters.phone, &filters.cw, &filters.data, &filters.local, &filters.worked,
                                &filters.confirmed, &filters.followBand, &filters.onlyCq, &filters.rejectCalls})
        flag->reset();
    // The table's own settings are removed by key, because this runs before the SpotTableSettings
    // object used by the test is built. A new stored setting of the window needs its key in these
    // lists.
    Preferences preferences;
    for (const char *key : SpotTableSettings::columnKeys)
        preferences.remove(QString::fromLatin1(key));
    for (const char *key : {"spots_font_name", "spots_font_size", "allow_spot_auto_scrolling_suspend",
                            "persist_spots_order", "spot_table_sort_column", "spot_table_sort_ascending"})
        preferences.remove(QString::fromLatin1(key));
}

class SpotTableWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        forgetWindowSettings(filterSettings);
        // Replaces the object made by the member initialiser, which was built before the
        // preferences were cleared.
        tableSettings = std::make_unique<SpotTableSettings>();
        source = std::make_unique<ClusterSpotsDataSource>(host, filterSettings);
        // Spot i is i minutes old, so with the newest first K0ABC, K1ABC and K2ABC stand in rows
        // 0, 1 and 2.
        for (int i = 0; i < 3; ++i)
            host.store.spots.append(spot(QStringLiteral("K%1ABC").arg(i), 14.0 + i * 0.01, i));
        window.reset(source->makeTableWindow(cellHost, *tableSettings));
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
        // A negative minutesAgo gives a time after noon, which the scrolling test uses to put new
        // spots on top.
        s->timestamp = kWindowNoon.addSecs(-60 * minutesAgo);
        return s;
    }
    void settle()
    {
        // The order matters: the filter queue is emptied first because its result is then posted
        // to the main queue. A failed ASSERT leaves this function but not the calling test.
        ASSERT_TRUE(source->filterQueue()->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    }
    void refilter()
    {
        // Needed after a direct change to host.store.spots, since the source is not told of it in
        // any other way here.
        source->filterAndSortSpots(true);
        settle();
    }
    QString callAt(int row) { return window->model()->spotForRow(row)->combinedCallsign; }

    ManualClock clock{kWindowNoon};
    FakeSpotTableHost host;
    FakeSpotTableCellHost cellHost;
    SpotFilterSettings filterSettings;
    std::unique_ptr<SpotTableSettings> tableSettings = std::make_unique<SpotTableSettings>();
    // The window is declared after the source, and so is destroyed before it, and before the
    // settings and hosts above.
    std::unique_ptr<ClusterSpotsDataSource> source;
    std::unique_ptr<SpotTableWindow> window;
};

TEST_F(SpotTableWindowTest, FirstStartShowsEveryColumnButSourceNewestFirst)
{
    for (int column = 0; column < SpotTableSettings::columnCount; ++column) {
        // This local name hides the fixture's source inside the loop. It is true for the one
        // column that starts hidden.
        const bool source = SpotTableModel::columnIdentifier(column) == "source";
        EXPECT_EQ(window->table()->isColumnHidden(column), source) << column;
    }
    EXPECT_EQ(window->model()->font().pointSizeF(), 14.0);
    EXPECT_TRUE(window->allowSuspendBox()->isChecked());
    EXPECT_EQ(window->model()->rowCount(), 3);
    EXPECT_EQ(callAt(0), "K0ABC");
    // Hiding a column is kept for the next start.
    window->columnBox(3)->setChecked(false);
    // A new settings object reads the preferences again, just as the next start would.
    EXPECT_FALSE(SpotTableSettings().columnShown(3));
}

// The first start's widths show the time, the frequency and every title
// whole in the table's font; the flag column is as wide as a flag at the
// row's height.
TEST_F(SpotTableWindowTest, FirstStartWidthsShowTheTextsWhole)
{
    QTableView *table = window->table();
    const QFontMetrics metrics(window->model()->font());
    const auto widthOf = [&](const char *identifier) {
        for (int column = 0; column < SpotTableSettings::columnCount; ++column)
            if (SpotTableModel::columnIdentifier(column) == QLatin1String(identifier))
                return table->horizontalHeader()->sectionSize(column);
        // An unknown identifier gives -1, which fails the comparisons below and cannot pass by
        // accident.
        return -1;
    };
    const QModelIndex first = window->model()->index(0, 1);
    EXPECT_GT(widthOf("timestamp"), metrics.horizontalAdvance(first.data().toString()));
    // The first row shows the short weekday form, but a spot over a week old shows a full date, so
    // the column must have room for that too.
    EXPECT_GT(widthOf("timestamp"), metrics.horizontalAdvance(QStringLiteral("2026-12-31 00:00")));
    EXPECT_GT(widthOf("frequency"), metrics.horizontalAdvance(QStringLiteral("10368000.000")));
    for (int column = 0; column < SpotTableSettings::columnCount; ++column) {
        // A hidden section has size 0 and would fail the comparison with its title.
        if (table->isColumnHidden(column))
            continue;
        const QString title = window->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_GT(table->horizontalHeader()->sectionSize(column), metrics.horizontalAdvance(title)) << title.toStdString();
    }
    // A flag is half as wide again as it is high. A row of 24 needs a column of at least 36.
    EXPECT_GE(widthOf("flag"), table->verticalHeader()->defaultSectionSize() * 3 / 2);
}

TEST_F(SpotTableWindowTest, CountsShowTheRateOnlyWhenSpotsArriveQuickly)
{
    host.store.countOverride = 340;
    cellHost.rate = 0.5;
    source->oneSecondTimer();
    // With no filter in force both numbers are the store's count, here the override of 340,
    // although the table holds three rows. A rate of 0.5 is too low to be shown.
    EXPECT_EQ(window->countLabel()->text(), "(340/340)");
    host.store.spots.clear();
    for (int i = 0; i < 12; ++i)
        host.store.spots.append(spot(QStringLiteral("W%1XYZ").arg(i), 14.0, i));
    ClusterSpotsDataSource::FilterButtons boxes;
    boxes.bands.fill(true);
    // The twelve spots are CW, so switching phone off puts a filter in force without hiding any of
    // them.
    boxes.phone = false; // a filter in force: the shown count is the table's own
    source->bandButtonsChanged(boxes);
    settle();
    source->oneSecondTimer();
    EXPECT_EQ(window->countLabel()->text(), "(12/340)");
    cellHost.rate = 2.5;
    source->oneSecondTimer();
    // The rate is written with two decimals once it is high enough.
    EXPECT_EQ(window->countLabel()->text(), "(12/340) 2.50");
    EXPECT_EQ(window->perMinuteLabel()->text(), "000 Spots/minute");
}

TEST_F(SpotTableWindowTest, ReturnLooksUpOncePerHalfSecondAndShiftTunesOnlyAFrequency)
{
    clock.advanceSeconds(1);
    window->returnKeyPressed(1, false);
    // Only 0.3 seconds after the first press, so this second one is dropped and a single lookup
    // remains.
    clock.advanceSeconds(0.3);
    window->returnKeyPressed(1, false);
    EXPECT_EQ(cellHost.lookups, QStringList{"K1ABC"});

    // The table shares this spot object with the store, so row 2 loses its frequency without a
    // refilter.
    host.store.spots[2]->megahertz = 0;
    // Now 0.9 seconds after the accepted press and 0.6 after the dropped one, so the next press
    // counts.
    clock.advanceSeconds(0.6);
    window->returnKeyPressed(2, true);
    EXPECT_EQ(cellHost.lookups.size(), 2);
    // K1ABC is missing here because Return without Shift does not call the helper. With Shift it
    // is called even when there is no frequency to tune to.
    EXPECT_EQ(cellHost.helperCalls, QStringList{"K2ABC"});
    EXPECT_TRUE(cellHost.tunes.isEmpty());

    // The key itself, Shift read from the event.
    clock.advanceSeconds(1);
    // The key event carries no row, so the current index decides which spot is meant.
    window->table()->setCurrentIndex(window->model()->index(0, 1));
    QTest::keyClick(window->table(), Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(cellHost.tunes, QStringList{"K0ABC"});
    EXPECT_EQ(cellHost.status, "DXCluster has tuned to K0ABC");
    // A row past the end does nothing.
    clock.advanceSeconds(1);
    window->returnKeyPressed(99, true);
    // The three lookups are K1ABC, K2ABC and K0ABC, and row 99 adds none.
    EXPECT_EQ(cellHost.lookups.size(), 3);
}

TEST_F(SpotTableWindowTest, SelectedSpotComesBackAfterLeavingTheList)
{
    window->table()->selectRow(1);
    ASSERT_EQ(source->selectedSpot(), host.store.spots[1]);
    // Taken out of the store but held here, so it can be compared with what the source still
    // remembers.
    const std::shared_ptr<DXSpotObject> selected = host.store.spots.takeAt(1);
    refilter();
    // The source keeps the selected spot although no row shows it, and this is what lets the
    // selection come back.
    EXPECT_EQ(source->selectedSpot(), selected);
    EXPECT_TRUE(window->table()->selectionModel()->selectedRows().isEmpty());
    // The same spot again, as the cluster repeats it within the second.
    auto again = spot("K1ABC", selected->megahertz, 1);
    // A different object with the same call and frequency, half a second later. The selection
    // returns to it, so the match goes by content and not by pointer.
    again->timestamp = selected->timestamp.addMSecs(500);
    host.store.spots.insert(1, again);
    refilter();
    ASSERT_EQ(window->table()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(window->table()->selectionModel()->selectedRows().first().row(), 1);

    // A click below the last row clears it.
    window->resize(600, 600);
    // The window has to be laid out for the viewport to have its real height. Three rows leave
    // free space at the bottom of 600 pixels, where the click lands.
    window->show();
    QTest::mouseClick(window->table()->viewport(), Qt::LeftButton, {},
                      QPoint(5, window->table()->viewport()->height() - 2));
    EXPECT_EQ(source->selectedSpot(), nullptr);
}

// With selections allowed to suspend scrolling, a selected row that one new
// spot pushes down stays where it was on the screen; a push of several rows
// leaves the scroll position alone. With the box off the newest spots show.
TEST_F(SpotTableWindowTest, SelectedRowStaysInPlaceWhenOneNewSpotArrives)
{
    // Adds 77 spots to the first three, 80 in all, so the table is longer than a window 300 high
    // and can scroll.
    for (int i = 3; i < 80; ++i)
        host.store.spots.append(spot(QStringLiteral("W%1XYZ").arg(i), 14.1, i));
    window->resize(600, 300);
    window->show();
    refilter();
    QTableView *table = window->table();
    table->selectRow(40);
    table->scrollTo(window->model()->index(40, 1), QAbstractItemView::PositionAtCenter);
    const int shownAt = table->rowViewportPosition(40);
    const int scrolled = table->verticalScrollBar()->value();
    // If the table were still at the top, an unchanged scroll position would prove nothing.
    ASSERT_GT(scrolled, 0);

    // One minute after noon is newer than the rest, so it takes row 0 and moves the selected row
    // from 40 to 41. The scroll bar must move along to keep it at the same height.
    host.store.spots.append(spot(QStringLiteral("N1NEW"), 14.2, -1));
    refilter();
    ASSERT_EQ(table->selectionModel()->selectedRows().first().row(), 41);
    EXPECT_EQ(table->rowViewportPosition(41), shownAt);

    // Five spots, N2NEW to N6NEW, each newer than the last, so the selected row goes from 41 to 46
    // in one update.
    for (int i = 2; i < 7; ++i)
        host.store.spots.append(spot(QStringLiteral("N%1NEW").arg(i), 14.2, -i));
    const int before = table->verticalScrollBar()->value();
    refilter();
    ASSERT_EQ(table->selectionModel()->selectedRows().first().row(), 46);
    EXPECT_EQ(table->verticalScrollBar()->value(), before) << "a larger move is not followed";

    // The row is still selected, but with the box off that no longer holds the table, and it
    // returns to the top.
    window->allowSuspendBox()->setChecked(false);
    refilter();
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
}

// The tab coming to the front makes the table's font panel follow it; a font
// picked there goes to the table and is kept.
// A row works out a spot's state from its position once; a new list (a
// busy node sends several a second) keeps what the drawn rows worked out.
TEST_F(SpotTableWindowTest, WhatARowWorkedOutFollowsItsSpotIntoTheNextList)
{
    SpotTableModel *model = window->model();
    int stateColumn = -1;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (SpotTableModel::columnIdentifier(column) == QStringLiteral("state"))
            stateColumn = column;
    }
    ASSERT_GE(stateColumn, 0);
    // Finds the row by its call, because rows move when a list is replaced. Asking for the display
    // text is what makes the row work out its state.
    const auto stateOf = [&](const QString &call) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (callAt(row) == call)
                return model->data(model->index(row, stateColumn), Qt::DisplayRole).toString();
        }
        return QStringLiteral("(no row)");
    };
    cellHost.placemarkStates.insert(QStringLiteral("K1ABC"), QStringLiteral("MA"));
    EXPECT_EQ(stateOf(QStringLiteral("K1ABC")), QStringLiteral("MA"));
    EXPECT_EQ(cellHost.placemarkReads, 1);

    // The new spot lengthens the list, and refilter() gives the model a new one, which would lose
    // the state if it were kept by the old list alone.
    host.store.spots.append(spot(QStringLiteral("W9NEW"), 14.1, 0));
    refilter();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(stateOf(QStringLiteral("K1ABC")), QStringLiteral("MA"));
    // Still one read: the state found for K1ABC came along with its spot.
    EXPECT_EQ(cellHost.placemarkReads, 1);
    EXPECT_EQ(stateOf(QStringLiteral("W9NEW")), QString());
    // W9NEW has no place mark, but looking for it counts as a read, which makes two.
    EXPECT_EQ(cellHost.placemarkReads, 2);
}

TEST_F(SpotTableWindowTest, FontPanelShowsTheTablesFontAndAppliesWhatIsPicked)
{
    window->selectedPanel();
    settle();
    QFontDialog *panel = window->fontPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentFont().pointSizeF(), 14.0);
    EXPECT_FALSE(tableSettings->fontSize.isStored()) << "showing the panel stores nothing";
    // Starts from the table's own font, so the size is the one thing that changes.
    QFont picked = window->model()->font();
    picked.setPointSizeF(18.0);
    // Changing the current font is enough for the table to take it over. The dialog does not have
    // to be accepted.
    panel->setCurrentFont(picked);
    EXPECT_EQ(window->model()->font().pointSizeF(), 18.0);
    EXPECT_EQ(SpotTableSettings().fontSize.value(), 18.0);
}

// The lamps are the shipped pictures: grey as the windows are dark or
// light, the pause lamp yellow while paused.
TEST_F(SpotTableWindowTest, LampsShowTheShippedPictures)
{
    // Set before the window is made again, because the window from SetUp was built without the
    // lamp folder and in the light look.
    cellHost.lamps = TestEnvironment::sourceDir() + QStringLiteral("/data_files/lamps");
    cellHost.dark = true;
    window.reset(source->makeTableWindow(cellHost, *tableSettings));
    EXPECT_EQ(window->pauseLamp()->property("lampImage").toString(), "gray_ball_dark");
    EXPECT_FALSE(window->pauseLamp()->icon().isNull());
    window->setScrollingPause(true);
    EXPECT_EQ(window->pauseLamp()->property("lampImage").toString(), "yellow_ball");
    EXPECT_EQ(window->pauseLamp()->toolTip(), "Scrolling Paused");
    window->setScrollingPause(false);
    // A selected row suspends auto-scrolling, and the tick that follows brings the lamp up to
    // date.
    window->table()->selectRow(0);
    source->oneSecondTimer();
    EXPECT_EQ(window->autoScrollLamp()->property("lampImage").toString(), "red_ball");
    EXPECT_EQ(window->autoScrollLamp()->toolTip(), "Auto-Scrolling Disabled");
}

TEST_F(SpotTableWindowTest, HeaderSortsTheTablesOwnList)
{
    QHeaderView *header = window->table()->horizontalHeader();
    // Setting the indicator emits the header's signal as a click would. The sort then runs through
    // the source, so it has to settle before the rows are read.
    header->setSortIndicator(SpotTableSettings::callColumn, Qt::DescendingOrder);
    settle();
    EXPECT_EQ(callAt(0), "K2ABC");
    // Oldest first: K2ABC is two minutes old and leads, and K0ABC, at noon, comes last.
    header->setSortIndicator(SpotTableSettings::timestampColumn, Qt::AscendingOrder);
    settle();
    EXPECT_EQ(callAt(0), "K2ABC");
    EXPECT_EQ(callAt(2), "K0ABC");
    // The store's own order is never touched.
    EXPECT_EQ(host.store.spots.first()->combinedCallsign, "K0ABC");
}

// The order the header was left in comes back at the next start only when
// "persist_spots_order" asks for it; else the newest spot comes first.
TEST_F(SpotTableWindowTest, SavedSortOrderComesBackWhenAskedToPersist)
{
    window->table()->horizontalHeader()->setSortIndicator(SpotTableSettings::callColumn, Qt::DescendingOrder);
    settle();
    const auto restart = [this] {
        // The window goes first, because it was made with the source and the settings that are
        // replaced next. The host and its spots stay, as the store is not part of the restart.
        window.reset();
        source = std::make_unique<ClusterSpotsDataSource>(host, filterSettings);
        tableSettings = std::make_unique<SpotTableSettings>();
        window.reset(source->makeTableWindow(cellHost, *tableSettings));
        source->startClusterTable();
        settle();
    };
    restart();
    // The header was left on the call column, but without the preference the new window goes back
    // to the time.
    EXPECT_EQ(window->table()->horizontalHeader()->sortIndicatorSection(), SpotTableSettings::timestampColumn);
    EXPECT_EQ(callAt(0), "K0ABC");

    // Set once more, because the restart has put the header back to the time column.
    window->table()->horizontalHeader()->setSortIndicator(SpotTableSettings::callColumn, Qt::DescendingOrder);
    settle();
    Preferences().setBool(QStringLiteral("persist_spots_order"), true);
    restart();
    EXPECT_EQ(window->table()->horizontalHeader()->sortIndicatorSection(), SpotTableSettings::callColumn);
    EXPECT_EQ(callAt(0), "K2ABC");
}

TEST_F(SpotTableWindowTest, ClearAndHideButtonsReachTheStore)
{
    window->clearLookupsButton()->click();
    window->clearAllButton()->click();
    window->hideAlarmsButton()->click();
    // One click gives one call to the store, and each counter belongs to a different button.
    EXPECT_EQ(host.store.lookupClears, 1);
    EXPECT_EQ(host.store.allClears, 1);
    EXPECT_EQ(host.store.alarmHides, 1);
}

TEST_F(SpotTableWindowTest, RowsAreReadWhileTheStoreIsLocked)
{
    // The test holds the store's lock itself while it reads the cells, so the model has to answer
    // without taking it.
    ASSERT_TRUE(host.store.lock.tryLock());
    const QModelIndex cell = window->model()->index(0, 2);
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), "K0ABC");
    // Row 7 is past the three rows, so it gives an invalid value and not the text of some other
    // spot.
    EXPECT_FALSE(window->model()->index(7, 2).data(Qt::DisplayRole).isValid());
    // Released by hand. The checks above are EXPECTs, which carry on after a failure, so this line
    // is reached.
    host.store.lock.unlock();
}

} // namespace
