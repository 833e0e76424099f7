/*
 * Builds one controller for the memories and the scan list, publishes it in the controller set and
 * attaches two views to it: a panel on the Memories page and a window opened from the Window menu.
 * The controller must exist first because both views are built on its data sources, and the window
 * must exist before the menu item that shows it. Teardown runs the other way, so neither view
 * outlives the controller.
 */
#include "app/AppRigExtras.h"

#include "app/AppController.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "core/AppFolderPaths.h"
#include "rig/extras/MemoriesPanel.h"
#include "rig/extras/RigExtrasController.h"
#include "rig/extras/ScanListWindow.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

ScanListDataSource::StartTimer &scanTimerForTests()
{
    static ScanListDataSource::StartTimer startTimer;
    return startTimer;
}

} // namespace

void AppRigExtras::setScanTimerForTests(ScanListDataSource::StartTimer startTimer)
{
    // Affects only objects made afterwards, because the constructor copies the timer once.
    scanTimerForTests() = std::move(startTimer);
}

AppRigExtras::AppRigExtras(AppController &app) : m_app(app)
{
    const auto tune = [&app](double megahertz, const QString &mode) {
        app.queueFrequencyAndModeString(megahertz, mode);
    };
    MemoriesDataSource::Services memories;
    memories.logPath = [&app] { return app.paths().logPath; };
    memories.dataPath = [&app] { return app.paths().dataPath; };
    memories.shippedDataFilesPath = app.shippedDataFilesPath();
    memories.queueFrequencyAndModeString = tune;
    memories.beep = [] { QApplication::beep(); };
    ScanListDataSource::Services scanList;
    // Copied from memories while it is still filled; the move into the controller below empties
    // it.
    scanList.logPath = memories.logPath;
    scanList.queueFrequencyAndModeString = tune;
    scanList.beep = memories.beep;
    scanList.startTimer = scanTimerForTests();
    m_controller = std::make_unique<RigExtrasController>(std::move(memories), std::move(scanList));
    ControllerSet &k = app.controllers();
    // A controller that is already set keeps its place, and the destructor then leaves it there
    // too.
    if (!k.rigExtras)
        k.rigExtras = m_controller.get();
    addMemoriesPage();
    m_scanWindow = std::make_unique<ScanListWindow>(m_controller->scanList());
    addMenuItem();
}

AppRigExtras::~AppRigExtras()
{
    ControllerSet &k = m_app.controllers();
    if (k.rigExtras == static_cast<RigExtrasControl *>(m_controller.get()))
        k.rigExtras = nullptr;
    // The main window may already have deleted the item; the QPointer is then null and the delete
    // does nothing.
    delete m_scanListItem.data();
    m_scanWindow.reset();
    delete m_panel.data();
}

MemoriesPanel *AppRigExtras::memoriesPanel() const { return m_panel; }

void AppRigExtras::addMemoriesPage()
{
    QWidget *page = m_app.mainTabs().pageContentView(MainTabs::MemoriesPage);
    // Without the page no panel is made, and memoriesPanel() answers null.
    if (!page)
        return;
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_panel = new MemoriesPanel(m_controller->memories(), page);
    page->layout()->addWidget(m_panel);
}

void AppRigExtras::addMenuItem()
{
    MainWindow *window = m_app.mainWindow();
    if (!window)
        return;
    m_scanListItem = window->windowsMenu()->addAction(QStringLiteral("Scan List"));
    m_scanListItem->setObjectName(QStringLiteral("show_scan_list_window"));
    // The window is the connection's context object, so destroying it also ends the connection.
    QObject::connect(m_scanListItem, &QAction::triggered, m_scanWindow.get(), [window = m_scanWindow.get()] {
        window->show();
        window->raise();
        window->activateWindow();
    });
}
