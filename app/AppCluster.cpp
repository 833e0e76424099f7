#include "app/AppCluster.h"

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "platform/DispatchQueue.h"
#include "app/ControllerSet.h"
#include "spots/cluster/ClusterSpotHandOff.h"
#include "spots/cluster/DXClusterController.h"

AppCluster::AppCluster(AppController &app)
    : m_app(app)
    , m_controller(std::make_unique<DXClusterController>(app.settings().cluster, *this))
{
    m_controller->setConsole(this);
    m_spotHandOff = std::make_unique<ClusterSpotHandOff>(
        app.clusterParser(), [&app] { return app.controllers().spotStore; }, *m_controller);
    m_controller->setLineHandler(m_spotHandOff.get());
}

AppCluster::~AppCluster()
{
    // The session drains its buffer queue as it goes, and those batches still
    // hand spots on: it goes before the hand-off.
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
    return {paths.logPath, paths.dataPath, AppFolders::shippedDataFilesPath()};
}

bool AppCluster::shuttingDown() const { return m_app.shuttingDown(); }

void AppCluster::postNotification(const QString &title, const QString &text)
{
    m_app.showNotificationWithTitle(title, text);
}

void AppCluster::updateMainWindowTitle() { m_app.updateMainWindowTitle(); }

void AppCluster::onMainQueueAfter(int msecs, std::function<void()> job)
{
    DispatchQueue::main()->after(std::chrono::milliseconds(msecs), std::move(job));
}

void AppCluster::appendText(const ClusterDisplayLine &line)
{
    if (line.kind != ClusterDisplayLine::Kind::status)
        return;
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(line.text.trimmed());
}
