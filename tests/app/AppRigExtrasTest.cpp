// The memories and the scan list in the running program: the Memories page
// lists the memory file, a double click tunes a TS-590S fake on a pty pair,
// and the Scan List window, opened from the Window menu, scans it.

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/AppRigExtras.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "platform/DispatchQueue.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/extras/MemoriesDataSource.h"
#include "rig/extras/MemoriesPanel.h"
#include "rig/extras/RigExtrasController.h"
#include "rig/extras/ScanListWindow.h"
#include "tests/app/AppTs590Rig.h"
#include "tests/app/RigWithoutPauses.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/support/AppTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The memory's row on the page.
int rowOf(const MemoriesDataSource &memories, double megahertz)
{
    for (int row = 0; row < memories.memories().size(); ++row) {
        if (qFuzzyCompare(memories.memories().at(row).megahertz, megahertz))
            return row;
    }
    return -1;
}

// The scan's timer, stepped by the test: the scan goes on at each tick, not
// after the real scan delay.
class HandScanTimer
{
public:
    HandScanTimer()
    {
        AppRigExtras::setScanTimerForTests([this](std::uint64_t intervalNs, std::uint64_t, std::function<void()> tick) {
            m_intervalNs = intervalNs;
            m_tick = std::move(tick);
            return std::function<void()>([this] { m_tick = nullptr; });
        });
    }
    ~HandScanTimer() { AppRigExtras::setScanTimerForTests({}); }
    HandScanTimer(const HandScanTimer &) = delete;
    HandScanTimer &operator=(const HandScanTimer &) = delete;

    bool running() const { return bool(m_tick); }
    std::uint64_t intervalNs() const { return m_intervalNs; }
    void tick() { m_tick(); }

private:
    std::function<void()> m_tick;
    std::uint64_t m_intervalNs = 0;
};

ScanListWindow *scanListWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ScanListWindow *>(widget))
            return window;
    }
    return nullptr;
}

} // namespace

TEST(AppRigExtras, TheMemoriesPageTunesTheRadioAndTheScanListScansIt)
{
    RigWithoutPauses withoutPauses;
    HandScanTimer scanTimer;
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    FakeRadio radio(pty, AppTs590Rig::fakeArguments());
    ASSERT_TRUE(radio.isReady());
    clearPreferenceStore();
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"), pty.near());
    AppController app;
    ASSERT_NE(app.appRig(), nullptr);
    auto *extras = dynamic_cast<RigExtrasController *>(app.controllers().rigExtras);
    ASSERT_NE(extras, nullptr) << "the start-up rows start the program's own memories";
    // Before the log folder is known the defaults are shown, and no path is
    // kept that would stop the operator's copy being made later.
    extras->startMemoriesController();
    EXPECT_GT(extras->memories().rowCount(), 3);
    EXPECT_FALSE(Preferences().contains(QStringLiteral("memories_path")));
    // As waking does before the controllers start: the operator's copy of
    // the memories is kept in the log folder.
    app.setFolderPaths();
    app.checkFolders();

    MyRadioController &rig = app.appRig()->controller();
    ASSERT_NO_FATAL_FAILURE(AppTs590Rig::selectOnPort(rig, pty.near()));
    ASSERT_TRUE(AppTs590Rig::switchOn(rig));

    // The page lists the operator's copy of the shipped memories.
    extras->startMemoriesController();
    extras->startScanListController();
    QWidget *page = app.mainTabs().pageContentView(MainTabs::MemoriesPage);
    ASSERT_NE(page, nullptr);
    auto *panel = page->findChild<MemoriesPanel *>();
    ASSERT_NE(panel, nullptr);
    MemoriesDataSource &memories = extras->memories();
    EXPECT_EQ(panel->pathTextField()->text(), app.paths().logPath + QStringLiteral("master_memories_list.dat"));
    ASSERT_GT(panel->memoriesTable()->model()->rowCount(), 3);

    const int forty = rowOf(memories, 7.074);
    ASSERT_GE(forty, 0);
    emit panel->memoriesTable()->doubleClicked(memories.index(forty, 0));
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(QStringLiteral("FA00007074000;")); }))
        << radio.log().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(panel->mainStatusField()->text(), QStringLiteral("Memories has tuned to FT8 40 m"));

    // Two memories dragged to the scan list, both enabled, scanned in turn.
    QAction *item = app.mainWindow()->findChild<QAction *>(QStringLiteral("show_scan_list_window"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ScanListWindow *window = scanListWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ScanListDataSource &scanList = extras->scanList();
    for (double megahertz : {10.136, 18.1}) {
        std::unique_ptr<QMimeData> data(memories.mimeData({memories.index(rowOf(memories, megahertz), 0)}));
        ASSERT_TRUE(scanList.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    }
    const int enabled = scanList.columnOf(QStringLiteral("enabled"));
    for (int row = 0; row < scanList.rowCount(); ++row)
        scanList.setData(scanList.index(row, enabled), QStringLiteral("1"));
    window->scanDelayTextField()->setText(QStringLiteral("0.2"));
    emit window->scanDelayTextField()->editingFinished();
    EXPECT_EQ(window->scanDelayTextField()->text(), QStringLiteral("0.5"));
    window->button(QStringLiteral("Scan"))->click();
    ASSERT_TRUE(scanTimer.running());
    EXPECT_EQ(scanTimer.intervalNs(), 500'000'000u);
    // First, second, and the first again after the wrap: each step reaches
    // the radio before the next, as the scan delay lets it.
    const auto tunedTimes = [&](const char *command) { return radio.log().count(QString::fromLatin1(command)); };
    struct Step
    {
        const char *command;
        qsizetype times;
    };
    for (const Step step : {Step{"FA00010136000;", 1}, Step{"FA00018100000;", 1}, Step{"FA00010136000;", 2}}) {
        scanTimer.tick();
        EXPECT_TRUE(TestWait::until([&] { return tunedTimes(step.command) >= step.times; }))
            << step.command << ": " << radio.log().join(QLatin1Char(' ')).toStdString();
    }
    window->button(QStringLiteral("Scan"))->click();
    EXPECT_FALSE(scanList.scanning());
    EXPECT_FALSE(scanTimer.running());
    rig.shutDown();
    rig.queues().openCloseRadio->drain();
}
