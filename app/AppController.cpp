#include "app/AppController.h"

#include "app/AppEntryPanel.h"
#include "app/AppLogHost.h"
#include "app/AppSettings.h"
#include "app/AppUpdatesHost.h"
#include "app/DxccReferenceNames.h"
#include "app/EscapeKeyWatcher.h"
#include "app/FeatureSwitches.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "app/ProgramUpdates.h"
#include "app/SerialPortWatcher.h"
#include "app/SystemSleepWatcher.h"
#include "app/UpdateProgressPanel.h"
#include "app/WindowEventFilter.h"
#include "core/UserAlert.h"
#include "core/widgets/MessageBoxAlertPresenter.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOObject.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "platform/Preferences.h"
#include "reference/QBDXCCController.h"
#include "reference/QBGeolocController.h"

#include <QAction>
#include <QCoreApplication>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

namespace {
const QString kMainWindowFrameKey = QStringLiteral("vellumar_main_window");
}

AppController::AppController(QObject *parent)
    : QObject(parent)
    , m_mainWindow(std::make_unique<MainWindow>())
    , m_prefsWindow(std::make_unique<PrefsWindowController>())
    , m_undoStack(new QUndoStack(this))
{
    m_settings = std::make_unique<AppSettings>();
    m_preferences = std::make_unique<PreferencesController>(*m_prefsWindow, *m_settings, *this);
    m_logHost = std::make_unique<AppLogHost>(*this);
    m_qsoDataSource = std::make_unique<QSODataSource>(m_logHost.get());
    m_qsoDataSource->setStatusHost(m_logHost.get());
    m_logHost->attach(*m_qsoDataSource);
    createEntryPanel();
    createProgramUpdates();
    m_escapeKeyWatcher = std::make_unique<EscapeKeyWatcher>();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(m_escapeKeyWatcher.get());

    MainWindow *window = m_mainWindow.get();
    connect(window->preferencesAction(), &QAction::triggered, m_prefsWindow.get(),
            &PrefsWindowController::bringPrefsForward);
    connect(window->toggleToolbarAction(), &QAction::triggered, this, &AppController::toggleToolBar);
    connect(window->undoAction(), &QAction::triggered, this, [this] { undo(QStringLiteral("Undo")); });
    connect(window->redoAction(), &QAction::triggered, this, [this] { redo(QStringLiteral("Redo")); });
    connect(window->checkForUpdatesAction(), &QAction::triggered, this,
            [this] { m_programUpdates->checkForUpdatesCommand(); });
    connect(window->updateInternetFilesAction(), &QAction::triggered, this,
            [this] { m_programUpdates->updateInternetFiles(); });
    connect(window->downloadApplicationAction(), &QAction::triggered, this,
            [this] { m_programUpdates->downloadApplication(); });
    connect(m_undoStack, &QUndoStack::canUndoChanged, window->undoAction(), &QAction::setEnabled);
    connect(m_undoStack, &QUndoStack::canRedoChanged, window->redoAction(), &QAction::setEnabled);
    // The main window is the program: closing it, like the menu's Quit, asks
    // to end the run, which a full-screen map refuses and a running program
    // postpones until its controllers have stopped.
    connect(window->quitAction(), &QAction::triggered, window, &QWidget::close);
    window->setCloseGuard([this] { return quitRequested(); });
    // The station settings are taken over once the preferences have stored them.
    connect(m_prefsWindow.get(), &PrefsWindowController::closed, this, [this] {
        if (!shuttingDown())
            stationPrefsChanged();
    });
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &AppController::applicationAboutToQuit);
    }
}

// The entry panel is the main window's "Log" tab; its start and stop are
// steps of the controllers' start and shut-down.
void AppController::createEntryPanel()
{
    m_entryPanel = std::make_unique<AppEntryPanel>(*this);
    m_hooks.startLookupController = [this] { m_entryPanel->startLookupController(); };
    m_hooks.entryPanelShutDown = [this] { m_entryPanel->shutDown(); };
}

void AppController::createProgramUpdates()
{
    m_updatesHost = std::make_unique<AppUpdatesHost>(*this);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(Preferences::organisation),
                       QString::fromLatin1(Preferences::application));
    m_programUpdates =
        std::make_unique<ProgramUpdates>(*m_updatesHost, ProgramUpdates::Settings::fromSettings(settings));
    m_updateProgressPanel = std::make_unique<UpdateProgressPanel>();
    m_programUpdates->setProgressPanel(m_updateProgressPanel.get());
    // The start-up check (update queue, +5 s) and the nightly update; the
    // update queue is drained before the updates go away.
    m_controllers.updateChecks = m_programUpdates.get();
}

AppController::~AppController()
{
    {
        std::lock_guard lock(m_runFlags->timersMutex);
        m_runFlags->gone = true;
        for (DispatchTimerPtr *timer : {&m_runFlags->cacheTimer, &m_runFlags->debugTimer}) {
            if (*timer)
                (*timer)->cancel();
            timer->reset();
        }
    }
    // Jobs that reach into the delegate finish before it goes; a drain keeps
    // the main queue running for those that wait on it.
    for (const DispatchQueuePtr &queue :
         {m_queues.update, m_queues.background, m_queues.cache, m_queues.debug, m_queues.shutdown, m_queues.reload}) {
        if (queue)
            queue->drain(std::chrono::seconds(30));
    }
    stopHeartbeatTimer();
    shutDownObservers();
    if (m_escapeKeyWatcher && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_escapeKeyWatcher.get());
    m_featureSwitchFetch.reset();
    if (m_qsoDataSource)
        m_qsoDataSource->queues().openDB->drain(std::chrono::seconds(30));
    if (m_dxccController)
        m_dxccController->setLogSnapshotSource(nullptr);
    m_entryPanel.reset();
    m_qsoDataSource.reset();
    m_logHost.reset();
    m_programUpdates.reset();
    m_updateProgressPanel.reset();
    m_updatesHost.reset();
    m_geolocController.reset();
    m_dxccController.reset();
    if (m_installedPresenters) {
        UserAlertPresenter::setPresenter({});
    }
    // The windows go first: their close and destruction still reach the
    // delegate's window table.
    m_preferences.reset();
    m_prefsWindow.reset();
    m_mainWindow.reset();
    m_windowActions.clear();
}

bool AppController::start()
{
    installAlertPresenters();
    if (awakeFromNib() == WakeResult::Quitting)
        return false;
    restoreMainWindowFrame();
    m_mainWindow->show();
    adjustForToolbar();
    startHeartbeatTimer();
    return true;
}

void AppController::installAlertPresenters()
{
    MessageBoxAlertPresenter::install(m_mainWindow.get());
    m_installedPresenters = true;
}

void AppController::shutDownObservers()
{
    stopSerialDeviceNotification();
    stopNetNotifications();
    if (m_sleepWatcher)
        m_sleepWatcher->stop();
}

void AppController::saveMainWindowFrame()
{
    if (m_mainWindow && m_mainWindow->isVisible())
        Preferences().setData(kMainWindowFrameKey, m_mainWindow->saveGeometry());
}

void AppController::restoreMainWindowFrame()
{
    const QByteArray frame = Preferences().dataValue(kMainWindowFrameKey);
    if (!frame.isEmpty())
        m_mainWindow->restoreGeometry(frame);
}

void AppController::adjustForToolbar()
{
    const bool toolbarVisible = !m_mainWindow->toolbar()->isHidden();
    m_mainWindow->toggleToolbarAction()->setText(toolbarVisible ? QStringLiteral("Hide Toolbar")
                                                                : QStringLiteral("Show Toolbar"));
    m_mainWindow->prefsGearButton()->setHidden(toolbarVisible);
    updateMainWindowTitle();
}

void AppController::toggleToolBar()
{
    QToolBar *toolbar = m_mainWindow->toolbar();
    toolbar->setHidden(!toolbar->isHidden());
    adjustForToolbar();
}

void AppController::undo(const QString &sender)
{
    debugLog(QStringLiteral("appController:undo:%1").arg(sender));
    m_undoStack->undo();
}

void AppController::redo(const QString &sender)
{
    debugLog(QStringLiteral("appController:redo:%1").arg(sender));
    m_undoStack->redo();
}
