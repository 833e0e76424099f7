/*
 * Builds the cluster session with its spot intakes and WWV handling, and answers the session's
 * requests from the rest of the program. Lines from the session go through the hand-off to the
 * spot intake, and external spots have an intake of their own that feeds the same one. Until the
 * console window is made, this object is the session's console and shows only status lines. The
 * parts hold references to one another, so the order in which they are built and taken down
 * matters.
 */
#include "app/AppCluster.h"

#include "app/AppClusterIntake.h"
#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "platform/DispatchQueue.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "spots/cluster/ClusterConsoleWindow.h"
#include "spots/cluster/ClusterSpotHandOff.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/ClusterWWV.h"
#include "spots/cluster/WWVPanel.h"
#include "spots/cluster/ExternalSpotIntake.h"
#include "spots/cluster/DXClusterController.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/QBClusterParser.h"

#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

AppCluster::AppCluster(AppController &app)
    : m_app(app)
    , m_controller(std::make_unique<DXClusterController>(app.settings().cluster, *this))
{
    m_controller->setConsole(this);
    DXClusterController &session = *m_controller;
    // Built from the inside out: the host comes first, then the spot intake that uses it, then the
    // external intake and the hand-off that both feed the spot intake.
    m_intakeHost = std::make_unique<AppClusterIntake>(app, session);
    m_spotIntake = std::make_unique<ClusterSpotIntake>(*m_intakeHost, app.settings().cluster, session,
                                                       session.workedSpotQueue());
    ExternalSpotIntake::Outputs outputs;
    // These callbacks hold the session by reference, so the external intake must not call them
    // once the session has been destroyed. The destructor drains its queue before that point.
    outputs.nodeCallForHost = [&session](const QString &host) { return session.nodeCallForHost(host); };
    outputs.showStatus = [&session](const QString &text) { session.showClusterStatus(text); };
    m_externalIntake = std::make_unique<ExternalSpotIntake>(app.clusterParser(), *m_spotIntake,
                                                            session.externalClusterQueue(), std::move(outputs));
    m_spotHandOff = std::make_unique<ClusterSpotHandOff>(app.clusterParser(), *m_spotIntake, session);
    session.setLineHandler(m_spotHandOff.get());
    session.setSpotIntake(m_spotIntake.get(), m_externalIntake.get());
    ClusterWWV::Session wwvSession;
    wwvSession.loggedIn = [&session] { return session.loggedIn(); };
    wwvSession.streamsExist = [&session] { return session.connectionExists(); };
    wwvSession.shuttingDown = [this] { return shuttingDown(); };
    wwvSession.send = [&session](const QString &text) { session.sendTelnet(text); };
    wwvSession.showStatus = [&session](const QString &text) { session.showUserStatus(text); };
    wwvSession.beep = [this] { beep(); };
    // Timed WWV work goes through the main queue, so it runs on the same thread as the panel.
    wwvSession.after = [this](int msecs, std::function<void()> job) { onMainQueueAfter(msecs, std::move(job)); };
    m_wwv = std::make_unique<ClusterWWV>(app.settings().cluster, std::move(wwvSession));
    session.setWWV(m_wwv.get());
}

void AppCluster::addWWVPanel(MainWindow &window)
{
    // The panel is a child of the main window, which therefore owns and deletes it.
    m_wwvPanel = new WWVPanel(&window);
    m_wwv->setPanel(m_wwvPanel);
    // The frame is saved when the event loop is about to end, while the panel still exists. With
    // the panel as context, the connection ends if it is deleted earlier.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_wwvPanel, [panel = m_wwvPanel] { panel->saveFrame(); });
    ClusterWWV *wwv = m_wwv.get();
    if (QMenu *windows = window.windowsMenu()) {
        QAction *open = windows->addAction(QStringLiteral("WWV"));
        open->setObjectName(QStringLiteral("openWWV"));
        // With m_wwv as context object the connection is dropped when it is destroyed, so a menu
        // item that lives on cannot reach a dead pointer.
        QObject::connect(open, &QAction::triggered, m_wwv.get(), [wwv] { wwv->openWWV(); });
    }
    if (QMenu *view = window.viewMenu()) {
        QAction *refresh = view->addAction(QStringLiteral("Refresh WWV"));
        refresh->setObjectName(QStringLiteral("refreshWWV"));
        QObject::connect(refresh, &QAction::triggered, m_wwv.get(), [wwv] { wwv->refreshWWV(); });
    }
    // Comes last, so the panel is already attached when the preferences are loaded.
    m_wwv->loadPrefs();
}

void AppCluster::addToMainTabs(MainTabs &tabs, MainWindow &window)
{
    // Without a console page nothing more is set up: the WWV panel and its menu items are left out
    // too, and this object remains the console.
    QWidget *page = tabs.DXClusterTabView() ? tabs.DXClusterTabView()->widget(MainTabs::ClusterConsolePage) : nullptr;
    if (!page)
        return;
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_window = new ClusterConsoleWindow(*m_controller, m_app.settings().cluster, *this, page);
    page->layout()->addWidget(m_window);
    // From here on the session's lines go to the window, and appendText() below is no longer
    // called by the session.
    m_controller->setConsole(m_window);
    if (QMenu *view = window.viewMenu()) {
        QMenu *cluster = view->addMenu(QStringLiteral("DX Cluster"));
        cluster->addAction(m_window->autoTuneMenuItem());
        cluster->addAction(m_window->autoLookupMenuItem());
    }
    addWWVPanel(window);
}

AppCluster::~AppCluster()
{
    // The console points at the session, the settings and this host: it
    // goes first, though the main window that holds it lives on a little
    // longer (the program's end turns the event loop meanwhile, and a batch
    // of lines due then would be laid out by a console whose host is gone).
    m_controller->setConsole(nullptr);
    // Deleting a child widget also removes it from its parent, so the tab page will not delete it
    // a second time.
    delete m_window;
    m_controller->setWWV(nullptr);
    // Reads arrive on this thread, so nothing joins the queues now: they are
    // emptied in the order spots travel, while the session the enrichment
    // flashes still exists. Then the session goes, before the intake it feeds.
    m_controller->telnetBufferQueue()->drain();
    m_controller->externalClusterQueue()->drain();
    m_controller->workedSpotQueue()->drain();
    // The intakes are unhooked only after the queues are empty, since a job still waiting there
    // may need them.
    m_controller->setSpotIntake(nullptr, nullptr);
    m_controller.reset();
}

QString AppCluster::stationCallSign() const
{
    const PreferencesController *preferences = m_app.preferences();
    return preferences ? preferences->station().callSign : QString();
}

QStringList AppCluster::nodeListFolders() const
{
    const AppFolderPaths &paths = m_app.paths();
    // The log and data folders come before the shipped files. The cluster's command lists are
    // looked for in these same folders.
    return {paths.logPath, paths.dataPath, AppFolders::shippedDataFilesPath()};
}

bool AppCluster::shuttingDown() const { return m_app.shuttingDown(); }

void AppCluster::postNotification(const QString &title, const QString &text)
{
    m_app.showNotificationWithTitle(title, text);
}

// The session calls this on each change of its state: the main window's
// status line says when the cluster connects and disconnects.
void AppCluster::updateMainWindowTitle()
{
    m_app.updateMainWindowTitle();
    // The session's own end (the destructor's reset) is no news.
    if (!m_controller || shuttingDown())
        return;
    // An empty report means there is nothing to announce, so the text already on the status line
    // stays.
    const QString news = m_connectionNews.report(m_controller->loggedIn(), m_controller->selectedTitle());
    if (!news.isEmpty())
        showMainStatus(news);
}

void AppCluster::onMainQueueAfter(int msecs, std::function<void()> job)
{
    DispatchQueue::main()->after(std::chrono::milliseconds(msecs), std::move(job));
}

void AppCluster::loadSigPrefixes() { m_app.clusterParser().loadSigPrefixes(); }

void AppCluster::appendText(const ClusterDisplayLine &line)
{
    // While this object is the console, every other kind of line is dropped here, not kept for the
    // window made later.
    if (line.kind != ClusterDisplayLine::Kind::status)
        return;
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(line.text.trimmed());
}

const QBClusterParser &AppCluster::clusterParser() const { return m_app.clusterParser(); }

void AppCluster::lookupSpotNow(const std::shared_ptr<DXSpotObject> &spot)
{
    m_app.requestLookup(spot, false, false);
}

void AppCluster::queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) { m_app.queueTuneWithSpot(spot); }

void AppCluster::clusterSpot(const QString &call) { m_app.clusterSpot(call); }

void AppCluster::autoRotateToLatitude(double latitude, double longitude, const QString &band)
{
    m_app.autoRotateToLatitude(latitude, longitude, band);
}

void AppCluster::showMainStatus(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

std::optional<SpotsArray> AppCluster::tryQualifiedSpots()
{
    // The result may hold no snapshot at all, which the caller has to tell apart from a snapshot
    // with no spots in it.
    return orNull<NullSpotStoreControl>(m_app.controllers().spotStore).tryGetQualifiedSpotsArraySnapShot();
}

void AppCluster::beep() { QApplication::beep(); }

bool AppCluster::clusterTabShown() const { return m_app.mainTabs().dxclusterPanelActive(MainTabs::ClusterConsolePage); }

QStringList AppCluster::commandListFolders() const { return nodeListFolders(); }
