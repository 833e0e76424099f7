/*
 * Drives a real history window on top of a HistoryDataSource and a fake host, and checks what the
 * window shows and what the host is asked to do. The fixture adds three spots to the source,
 * reloads it and lets the rows reach the window's model before a test body runs. Work passes
 * through the source's history queue and the main queue, so a test calls settle() between a change
 * that goes through them and the check of its result. User actions go in through the window, and
 * their effects are read from the source, the settings or the lists kept by the host.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "spots/views/HistoryDataSource.h"
#include "spots/views/SpotHistorySettings.h"
#include "spots/views/SpotHistoryTableModel.h"
#include "spots/views/SpotHistoryWindow.h"
#include "tests/spots/views/FakeSpotHistoryHost.h"
#include "tests/support/TestWait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The manual clock and the spot times both start from this moment, so the ages of the spots do not
// depend on the day the tests run.
const QDateTime kHistoryWindowNoon{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};

class SpotHistoryWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        // Removed before SpotHistorySettings is built, because PopupsStoreTheirSettings picks
        // another age while the status line test expects "1 Hour".
        Preferences preferences;
        preferences.remove(QStringLiteral("age_history_hours_popup"));
        preferences.remove(QStringLiteral("history_show_skimmers"));
        host.folder = folder.path();
        settings = std::make_unique<SpotHistorySettings>();
        source = std::make_unique<HistoryDataSource>(host, *settings);
        window = std::make_unique<SpotHistoryWindow>(*source, host);
        window->resize(600, 400);
        source->startUp();
        settle();
        for (int i = 0; i < 3; ++i) {
            auto spot = std::make_shared<DXSpotObject>();
            spot->loadSpotWithCall(QStringLiteral("K%1HX").arg(i));
            spot->origin = DXSpotObject::OriginTelnet;
            spot->dxde = QStringLiteral("N0AA");
            // K2HX gets no frequency, so the double-click test has a spot that can be looked up
            // but not tuned. K0HX is on 14.0 and K1HX on 15.0.
            spot->megahertz = i == 2 ? 0.0 : 14.0 + i;
            // Later spots have higher numbers and the table puts the newest first, so row 0 is
            // K2HX, row 1 is K1HX and row 2 is K0HX.
            spot->timestamp = kHistoryWindowNoon.addSecs(i * 60);
            source->addSpotToHistory(spot);
        }
        settle();
        source->reloadHistoryData();
        settle();
    }
    void settle()
    {
        // Work on one queue may post to the other, so one pass over both could leave something
        // waiting. A failed ASSERT here leaves settle() but not the test that called it.
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(source->historyQueue()->drain(TestWait::limit));
            ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        }
    }
    QModelIndex cell(int row, int column) { return window->model()->index(row, column); }

    ManualClock clock{kHistoryWindowNoon};
    QTemporaryDir folder;
    FakeSpotHistoryHost host;
    // Members are destroyed from the bottom up: the window goes before the source it shows, and
    // the source before the settings and host it was given.
    std::unique_ptr<SpotHistorySettings> settings;
    std::unique_ptr<HistoryDataSource> source;
    std::unique_ptr<SpotHistoryWindow> window;
};

TEST_F(SpotHistoryWindowTest, StatusLineAndRowsFollowTheHistory)
{
    EXPECT_EQ(window->model()->rowCount(), 3);
    EXPECT_EQ(window->historyStatusTextField()->text(), QStringLiteral("Spots: (3/3) 1 Hour"));
    // The search ignores case: "k1" finds K1HX, one of three spots, so the first number drops to 1
    // while the total stays 3.
    window->callSearchField()->setText(QStringLiteral("k1"));
    settle();
    EXPECT_EQ(window->historyStatusTextField()->text(), QStringLiteral("Spots: (1/3) 1 Hour"));
    EXPECT_EQ(window->model()->spotForRow(0)->combinedCallsign, QStringLiteral("K1HX"));
    EXPECT_EQ(SpotHistoryTableModel::columnIdentifier(0), QStringLiteral("qsl_card"));
    EXPECT_EQ(SpotHistoryTableModel::columnIdentifier(1), QStringLiteral("details"));
}

TEST_F(SpotHistoryWindowTest, DoubleClickLooksUpAndTunesOrShowsThePicture)
{
    window->myDoubleClickAction(cell(1, SpotHistoryTableModel::detailsColumn));
    ASSERT_EQ(host.lookups.size(), 1u);
    ASSERT_EQ(host.tunes.size(), 1u);
    EXPECT_EQ(host.statusTexts.last(), QStringLiteral("History has tuned to K1HX"));
    // Without a frequency: looked up, not tuned.
    window->myDoubleClickAction(cell(0, SpotHistoryTableModel::detailsColumn));
    EXPECT_EQ(host.lookups.size(), 2u);
    EXPECT_EQ(host.tunes.size(), 1u);
    // The host has no picture yet, so no title is recorded. Once it has one, the same click shows
    // it, and the lookup count stays at 2 because this column does not look up the call.
    window->myDoubleClickAction(cell(0, SpotHistoryTableModel::qslCardColumn));
    EXPECT_TRUE(host.pictureTitles.isEmpty());
    host.picture = QImage(10, 10, QImage::Format_RGB32);
    window->myDoubleClickAction(cell(0, SpotHistoryTableModel::qslCardColumn));
    EXPECT_EQ(host.pictureTitles, QStringList({"K2HX"}));
    EXPECT_EQ(host.lookups.size(), 2u);
}

TEST_F(SpotHistoryWindowTest, SelectionStopsAutoScrollAndTheIndicatorBlinks)
{
    QToolButton *indicator = window->scrollingDisabledButton();
    EXPECT_FALSE(indicator->isEnabled());
    EXPECT_EQ(indicator->toolTip(), QStringLiteral("Auto-Scrolling Enabled"));
    window->historyTable()->selectRow(1);
    EXPECT_EQ(source->selectedSpot()->combinedCallsign, QStringLiteral("K1HX"));
    EXPECT_TRUE(indicator->isEnabled());
    EXPECT_EQ(indicator->toolTip(), QStringLiteral("Auto-Scrolling Disabled"));
    // The blink is seen as a change of the lamp's picture name over one tick of the timer.
    const QString before = indicator->property("lampImage").toString();
    source->oneSecondTimer();
    EXPECT_NE(indicator->property("lampImage").toString(), before);

    // A new spot arrives: the selected spot keeps its selection.
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("K9NEW"));
    spot->origin = DXSpotObject::OriginTelnet;
    // Ten minutes past noon is later than the other three, so the new spot goes on top and K1HX is
    // pushed down. The check therefore goes by the call in the selected row and not by the row
    // number.
    spot->timestamp = kHistoryWindowNoon.addSecs(600);
    source->addSpotToHistory(spot);
    settle();
    source->reloadHistoryData();
    settle();
    const QModelIndexList rows = window->historyTable()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(window->model()->spotForRow(rows.first().row())->combinedCallsign, QStringLiteral("K1HX"));

    window->scrollingDisabledButtonPressed();
    EXPECT_EQ(source->selectedSpot(), nullptr);
    EXPECT_FALSE(indicator->isEnabled());
}

TEST_F(SpotHistoryWindowTest, PopupsStoreTheirSettings)
{
    window->ageHistoryPopup()->setCurrentText(QStringLiteral("2 Days"));
    EXPECT_EQ(settings->ageTitle.value(), QStringLiteral("2 Days"));
    EXPECT_EQ(source->ageHistory(), QStringLiteral("2 Days"));
    // None of the three spots passes this choice, so the filtered list is in use and it is empty.
    window->confirmedStatusPopup()->setCurrentIndex(1);
    settle();
    EXPECT_TRUE(source->dataFromFindArray());
    EXPECT_EQ(window->model()->rowCount(), 0);
}

} // namespace
