/*
 * Owns the watched-calls controller and acts as its host, so the list can ask about the log,
 * spots, lookups and tuning without knowing the app. The constructor builds the controller with
 * itself as host and adds the menu item that opens the window; the destructor takes that item out
 * again. The app's log, main window and alarms may each be absent, and the answers then fall back
 * to a neutral value or do nothing.
 */
#include "app/AppWatchedCalls.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppSettings.h"
#include "app/AppSpotAlarms.h"
#include "app/ControllerSet.h"
#include "app/MainWindow.h"
#include "log/store/QSODataSource.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/SpotAlarms.h"
#include "spots/views/NullWatchedCallsControl.h"
#include "spots/views/WatchedCallsController.h"

#include <QApplication>
#include <QMenu>

// The colour is passed as a function, not a value, so the controller gets the app's current
// default each time it asks.
AppWatchedCalls::AppWatchedCalls(AppController &app)
    : m_app(app)
    , m_controller(std::make_unique<WatchedCallsController>(app.settings().spots, *this,
                                                            [&app] { return app.defaultTableTextColor(); }))
{
    // Without a main window no item is made, and windowMenuItem() returns null.
    if (MainWindow *window = app.mainWindow()) {
        m_windowMenuItem = window->windowsMenu()->addAction(QStringLiteral("DXpedition Tracker"));
        m_windowMenuItem->setObjectName(QStringLiteral("show_dxpedition_tracker"));
        // Through the delegate's controller set, so a controller handed in
        // (a test's) is the one shown.
        QObject::connect(m_windowMenuItem, &QAction::triggered, m_controller.get(), [&app] {
            orNull<NullWatchedCallsControl>(app.controllers().watchedCalls).showWindow();
        });
    }
}

AppWatchedCalls::~AppWatchedCalls()
{
    // The menu owns the action. If the menu has already gone, the QPointer is null and the delete
    // does nothing; otherwise deleting the action also removes it from the menu.
    delete m_windowMenuItem.data();
}

void AppWatchedCalls::wsjtxReply(const DXSpotPtr &spot) { m_app.wsjtxReply(spot); }

void AppWatchedCalls::dxpeditionAlarm(const DXSpotPtr &spot)
{
    if (AppSpotAlarms *alarms = m_app.spotAlarms())
        alarms->alarms().dxpeditionAlarm(spot);
}

bool AppWatchedCalls::logOpenAndNotBusy() const { return m_app.dataBaseOpen() && !m_app.dataBaseBusy(); }

bool AppWatchedCalls::controllersStarted() const { return m_app.controllersStarted(); }

bool AppWatchedCalls::callInLog(const QString &call) const
{
    const QSODataSource *log = m_app.qsoDataSource();
    bool found = false;
    // The answer is copied out through the captured flag, which stays false when there is no log.
    // The call is compared exactly as given, with no trimming or change of case here.
    if (log)
        log->readIndexSets([&](const LogIndexSets &sets) { found = sets.callsInLogSet.contains(call); });
    return found;
}

quint64 AppWatchedCalls::logGeneration() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    // Zero stands for no open data source.
    return log ? log->logGeneration() : 0;
}

// Never waits on the GUI thread: a log held by another thread this moment
// keeps the rows' contacts until the next refresh.
std::optional<QSOList> AppWatchedCalls::fullLogSnapShot(bool *lockHeld)
{
    const QSODataSource *log = m_app.qsoDataSource();
    // With no log, lockHeld is left as the caller set it.
    if (!log)
        return std::nullopt;
    return log->tryGetFullLogSnapShot(lockHeld);
}

SpotStoreControl &AppWatchedCalls::spotStore()
{
    return orNull<NullSpotStoreControl>(m_app.controllers().spotStore);
}

bool AppWatchedCalls::spotQualifiesForTable(const DXSpotObject &spot) { return m_app.spotQualifiesForTable(spot); }

void AppWatchedCalls::requestLookup(const DXSpotPtr &spot) { m_app.requestLookup(spot, false, false); }

void AppWatchedCalls::queueTuneWithSpot(const DXSpotPtr &spot) { m_app.queueTuneWithSpot(spot); }

void AppWatchedCalls::setMainStatusText(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

void AppWatchedCalls::beep() { QApplication::beep(); }
