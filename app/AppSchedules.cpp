/*
 * Connects the schedules data source to the rest of the program. The constructor fills a set of
 * callbacks that reach back into the controller, builds the data source from them, registers it in
 * the controller set and adds the Log menu switch. The page comes later, through a separate call,
 * once there are main tabs to hold it. The window and the menu item both work on the one data
 * source, so they are taken down before it. The callbacks hold the controller by reference, so it
 * must outlive the data source.
 */
#include "app/AppSchedules.h"

#include "app/AppController.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "core/AppFolderPaths.h"
#include "core/widgets/DesktopQueries.h"
#include "reference/dxcc.h"
#include "schedules/SchedulesDataSource.h"
#include "schedules/SchedulesWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

AppSchedules::AppSchedules(AppController &app) : m_app(app)
{
    SchedulesDataSource::Services services;
    services.dataPath = [&app] { return app.paths().dataPath; };
    // Read once, here, while the data and log folders around it are asked for again at each call
    // and so follow a later change.
    services.shippedDataPath = app.shippedDataFilesPath();
    services.logPath = [&app] { return app.paths().logPath; };
    services.countryOfCall = [&app](const QString &call) {
        const DxccPtr entity = app.getDXCCidFromPrefix(call, QString(), true);
        // A call with no known entity gives an empty string, so the caller never handles a null
        // entity.
        return entity ? entity->dxccEntity : QString();
    };
    services.getRxFrequency = [&app] { return app.getRxFrequency(); };
    services.radioLastTuned = [&app] { return app.radioLastTuned(); };
    services.queueTuneWithFrequency = [&app](double megahertz) { app.queueTuneWithFrequency(megahertz); };
    services.queueFrequencyAndModeString = [&app](double megahertz, const QString &mode) {
        app.queueFrequencyAndModeString(megahertz, mode);
    };
    services.requestLookup = [&app](const std::shared_ptr<DXSpotObject> &spot) { app.requestLookup(spot, true, false); };
    services.showStatus = [&app](const QString &text) {
        if (MainWindow *window = app.mainWindow())
            window->setStatusText(text);
    };
    services.setMainTab = [&app](int page) { app.setMainTab(page); };
    services.openUrlWithString = [](const QString &address) { DesktopQueries::openUrlWithString(address); };
    services.defaultTableTextColor = [&app] { return app.defaultTableTextColor(); };
    services.beep = [] { QApplication::beep(); };
    m_dataSource = std::make_unique<SchedulesDataSource>(std::move(services));
    ControllerSet &k = app.controllers();
    // A control that is already registered stays in place; the destructor makes the matching check
    // before it clears the entry.
    if (!k.schedules)
        k.schedules = m_dataSource.get();
    addMenuItem();
}

AppSchedules::~AppSchedules()
{
    ControllerSet &k = m_app.controllers();
    // The entry is cleared only if it still points to this data source, so another registered
    // control is left alone.
    if (k.schedules == static_cast<SchedulesControl *>(m_dataSource.get()))
        k.schedules = nullptr;
    // Both are guarded pointers, null if a Qt parent has already deleted the object, and deleting
    // null does nothing. The window refers to the data source, which as a member is destroyed only
    // after this body.
    delete m_toggleItem.data();
    delete m_window.data();
}

void AppSchedules::addToMainTabs(MainTabs &tabs)
{
    QWidget *page = tabs.pageContentView(MainTabs::SchedulesPage);
    if (!page)
        return;
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_window = new SchedulesWindow(*m_dataSource, page);
    page->layout()->addWidget(m_window);
}

void AppSchedules::addMenuItem()
{
    MainWindow *window = m_app.mainWindow();
    if (!window)
        return;
    m_toggleItem = window->logMenu()->addAction(QStringLiteral("Schedules"));
    m_toggleItem->setObjectName(QStringLiteral("schedulesToggleMenuItem"));
    m_toggleItem->setCheckable(true);
    m_toggleItem->setChecked(m_dataSource->schedulesEnabled());
    SchedulesDataSource *source = m_dataSource.get();
    // The signal triggered comes from the user's action and not from setChecked, so the update in
    // the next connection cannot toggle the schedules again.
    QObject::connect(m_toggleItem, &QAction::triggered, source, [source] { source->schedulesToggled(); });
    QObject::connect(source, &SchedulesDataSource::switchesChanged, m_toggleItem, [item = m_toggleItem, source] {
        if (item)
            item->setChecked(source->schedulesEnabled());
    });
}
