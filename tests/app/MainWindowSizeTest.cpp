/*
 * Checks that the program fits a small laptop screen and remembers how its main window is divided.
 * Sizes are measured on the real windows of an AppController and compared with a fixed work area,
 * so the results do not depend on the screen the tests run on. The splitter test runs two
 * controllers one after the other, with the preference store as the only link between them. Tests
 * that start a controller stop its heartbeat timer before letting it go.
 */
#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "log/window/LogTablePanel.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A common small laptop screen, less a window manager's title bar and panel.
constexpr QSize smallScreen(1280, 800);
constexpr int windowManagerAllowance = 60;
// 800 less the allowance of 60 leaves a work area of 1280 by 740.
const QSize smallScreenWorkArea(smallScreen.width(), smallScreen.height() - windowManagerAllowance);

// Takes the larger of the layout's hint and the set minimum for width and height separately: a
// hint of 900 by 500 with a minimum of 1000 by 400 gives 1000 by 500.
QSize smallestSize(const QWidget *window)
{
    return window->minimumSizeHint().expandedTo(window->minimumSize());
}

QSplitter *mainSplitter(const MainWindow *window)
{
    return window->findChild<QSplitter *>(QStringLiteral("main_split_view"));
}

std::unique_ptr<AppController> startedController()
{
    auto controller = std::make_unique<AppController>();
    // Both calls come before start(), so a request to quit during start-up reaches this empty
    // handler and does not end the test run.
    controller->setTerminateHandler([](int) {});
    controller->setMachineDiagnosticsEnabled(false);
    // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(controller->start());
    return controller;
}

struct MainWindowSizeFixture : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    RecordingAlertPresenter alerts{0};

    void SetUp() override { clearPreferenceStore(); }
    void TearDown() override { clearPreferenceStore(); }
};

TEST_F(MainWindowSizeFixture, TheMainWindowAndThePreferencesFitASmallLaptopScreen)
{
    AppController controller;
    const QSize mainSmallest = smallestSize(controller.mainWindow());
    EXPECT_LE(mainSmallest.width(), smallScreenWorkArea.width()) << mainSmallest.width();
    EXPECT_LE(mainSmallest.height(), smallScreenWorkArea.height()) << mainSmallest.height();
    const QSize prefsSmallest = smallestSize(controller.prefsWindow()->window());
    EXPECT_LE(prefsSmallest.width(), smallScreenWorkArea.width()) << prefsSmallest.width();
    EXPECT_LE(prefsSmallest.height(), smallScreenWorkArea.height()) << prefsSmallest.height();
}

// The entry panel shows whole and the log table takes the rest: ten rows.
TEST_F(MainWindowSizeFixture, OnASmallLaptopScreenTheLogTableShowsTenRowsAndTheStatusBar)
{
    std::unique_ptr<AppController> controller = startedController();
    MainWindow *window = controller->mainWindow();
    window->resize(smallScreenWorkArea);
    QApplication::processEvents();
    // A window refuses a size below its minimum. If that happened here, the row count would be
    // measured on a larger window and prove nothing.
    ASSERT_EQ(window->size(), smallScreenWorkArea);

    QTableView *table = controller->logCommands()->table()->findChild<QTableView *>();
    ASSERT_NE(table, nullptr);
    // Whole-number division counts only rows that fit completely: with rows of 24 pixels, a height
    // of 240 gives 10 and 239 gives 9.
    const int rowSlots = table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
    EXPECT_GE(rowSlots, 10) << "table viewport " << table->viewport()->height();
    const QRect statusBar = window->statusBar()->geometry();
    EXPECT_TRUE(window->rect().contains(statusBar));
    EXPECT_GT(statusBar.height(), 0);
    controller->stopHeartbeatTimer();
}

TEST_F(MainWindowSizeFixture, TheSplitterPositionComesBackAtTheNextStart)
{
    QList<int> moved;
    {
        std::unique_ptr<AppController> controller = startedController();
        MainWindow *window = controller->mainWindow();
        window->resize(smallScreenWorkArea);
        QApplication::processEvents();
        QSplitter *splitter = mainSplitter(window);
        ASSERT_NE(splitter, nullptr);
        ASSERT_EQ(splitter->count(), 2);
        const QList<int> before = splitter->sizes();
        const int shift = 40;
        // What one side gains the other loses, so the total stays the same and the splitter has no
        // need to rescale the sizes.
        splitter->setSizes({before[0] + shift, before[1] - shift});
        // Read back because the splitter may adjust the request to its children's minimum sizes.
        // The next start is compared with what was really set.
        moved = splitter->sizes();
        // If the sizes had not moved, the comparison at the end would pass even with nothing
        // saved.
        ASSERT_NE(moved, before);
        controller->saveMainWindowFrame();
        EXPECT_FALSE(controller->settings().views.mainSplitterState.value().isEmpty());
        controller->stopHeartbeatTimer();
    }
    // The first controller is gone by now and the store has not been cleared, so the position can
    // come only from the saved state.
    std::unique_ptr<AppController> next = startedController();
    QApplication::processEvents();
    EXPECT_EQ(mainSplitter(next->mainWindow())->sizes(), moved);
    next->stopHeartbeatTimer();
}

} // namespace
