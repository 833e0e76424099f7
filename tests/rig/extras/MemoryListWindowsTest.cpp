// The memory list's panel and the scan list's window over their lists: the
// table's set-up, the buttons, the double click's tune, the status line and
// the scan button following the list.

#include "platform/Preferences.h"
#include "rig/extras/MemoriesDataSource.h"
#include "rig/extras/MemoriesPanel.h"
#include "rig/extras/ScanListDataSource.h"
#include "rig/extras/ScanListWindow.h"
#include "tests/rig/extras/ExtrasTestSupport.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

TEST(MemoryListWindows, TheMemoriesPanelTunesDeletesAndShowsTheListsStatus)
{
    ExtrasFixture f(QStringLiteral("memories-panel"));
    // The lines already rise in frequency, so the sort at load keeps them in place: row 0 is A and
    // row 1 is B.
    f.write(QStringLiteral("mine.dat"), "7.050000\tLSB\tA\n14.200000\tUSB\tB\n");
    Preferences().setString(QString::fromLatin1(MemoriesDataSource::pathKey), f.path(QStringLiteral("mine.dat")));
    MemoriesDataSource::Services services;
    // The callbacks refer to f, which is declared before the list and the panel and so is
    // destroyed after them.
    services.logPath = [&f] { return f.folder; };
    services.dataPath = [&f] { return f.path(QStringLiteral("data")); };
    services.shippedDataFilesPath = TestEnvironment::sourceDir() + QStringLiteral("/data_files");
    services.queueFrequencyAndModeString = f.tuneRecorder();
    services.beep = [&f] { ++f.beeps; };
    MemoriesDataSource source(std::move(services));
    source.startMemoriesController();
    // The panel's table uses this very list as its model, so the list must outlive the panel.
    MemoriesPanel panel(source);

    QTableView *table = panel.memoriesTable();
    EXPECT_EQ(table->objectName(), QStringLiteral("memoriesTable"));
    EXPECT_EQ(table->model(), &source);
    // Rows can be dragged out of this table but not dropped on it; the scan table below is set the
    // other way round.
    EXPECT_EQ(table->dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_TRUE(table->isSortingEnabled());
    for (const char *title : {"New", "Delete", "Tune", "Defaults", "Load"})
        EXPECT_NE(panel.button(QString::fromLatin1(title)), nullptr) << title;
    ASSERT_EQ(panel.memoriesContextMenu()->actions().size(), 1);
    EXPECT_EQ(panel.memoriesContextMenu()->actions().first()->text(), QStringLiteral("Tune"));

    // Tune with nothing selected only beeps; a double click tunes its row.
    panel.button(QStringLiteral("Tune"))->click();
    EXPECT_EQ(f.beeps, 1);
    // Sending the signal directly needs neither a visible window nor a mouse position.
    emit table->doubleClicked(source.index(1, 0));
    // The Tune click above added no entry, so the one tune here comes from the double click.
    ASSERT_EQ(f.tunes.size(), 1);
    EXPECT_DOUBLE_EQ(f.tunes.first().first, 14.2);
    emit source.statusChanged(QStringLiteral("shown"));
    EXPECT_EQ(panel.mainStatusField()->text(), QStringLiteral("shown"));

    // The Rows flag widens the single cell to its whole row. Deleting row 0 takes out 7.05 and
    // leaves 14.2.
    table->selectionModel()->select(source.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    panel.button(QStringLiteral("Delete"))->click();
    ASSERT_EQ(source.memories().size(), 1);
    EXPECT_DOUBLE_EQ(source.memories().first().megahertz, 14.2);
}

TEST(MemoryListWindows, TheScanWindowTunesARowAndItsScanButtonFollowsTheList)
{
    ExtrasFixture f(QStringLiteral("scan-window"));
    ScanListDataSource::Services services;
    services.logPath = [&f] { return f.folder; };
    services.queueFrequencyAndModeString = f.tuneRecorder();
    services.beep = [&f] { ++f.beeps; };
    // This timer drops its tick and its stop function does nothing, so no scan step runs by itself
    // and the test sees only the scanning state change.
    services.startTimer = [](std::uint64_t, std::uint64_t, std::function<void()>) { return std::function<void()>([] {}); };
    ScanListDataSource source(std::move(services));
    source.startScanListController();
    ScanListWindow window(source);

    QTableView *table = window.scanTable();
    EXPECT_EQ(table->objectName(), QStringLiteral("scanTable"));
    EXPECT_EQ(table->dragDropMode(), QAbstractItemView::DropOnly);
    EXPECT_EQ(window.scanContextMenu()->objectName(), QStringLiteral("scanContextMenu"));
    window.button(QStringLiteral("New"))->click();
    window.button(QStringLiteral("New"))->click();
    // The fresh folder holds no scan list, so the two rows are the ones the New clicks added.
    ASSERT_EQ(source.memories().size(), 2);

    emit table->doubleClicked(source.index(1, 0));
    EXPECT_EQ(f.tunes.size(), 1);
    // A row the scan tunes becomes the one selection.
    table->selectionModel()->select(source.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 0 is selected beforehand to show that the tuned row replaces the old selection instead
    // of being added to it.
    emit source.rowTuned(1);
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 1);

    QPushButton *scan = window.button(QStringLiteral("Scan"));
    ASSERT_TRUE(scan->isCheckable());
    // The click both checks the button and starts the scan.
    scan->click();
    EXPECT_TRUE(source.scanning());
    // The scan is stopped at the list, not by the button, so the button is unchecked only if the
    // window follows the list's state.
    source.doScan(false);
    EXPECT_FALSE(scan->isChecked());
}
