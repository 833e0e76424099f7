#include "app/AppRig.h"

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/ControllerSet.h"
#include "app/MainWindow.h"
#include "rig/core/LogModeMappingDataSource.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/NullRigControl.h"
#include "spots/views/NullSpotTableControl.h"

#include <QCoreApplication>
#include <QMenu>

AppRig::AppRig(AppController &app) : m_app(app)
{
    m_controller = std::make_unique<MyRadioController>(MyRadioController::Services{
        nullptr,
        [&app] { return app.paths().dataPath; },
        [&app] { return app.paths().logPath; },
        [&app] { orNull<NullSpotTableControl>(app.controllers().spotTable).reloadClusterSpotsData(); },
        AppFolders::shippedDataFilesPath(),
        QCoreApplication::applicationVersion(),
        [&app]() -> QWidget * { return app.mainWindow(); },
    });
    m_controller->darkWindowsChanged(app.darkWindows());
    ControllerSet &k = app.controllers();
    if (!k.rig)
        k.rig = m_controller.get();
    if (!k.modeMapping)
        k.modeMapping = &m_controller->logModeMappingDataSource();
    if (MainWindow *window = app.mainWindow()) {
        m_windowMenuItem = window->windowsMenu()->addAction(QStringLiteral("Rig Control"));
        m_windowMenuItem->setObjectName(QStringLiteral("show_rig_window"));
        QObject::connect(m_windowMenuItem, &QAction::triggered, m_controller.get(),
                         [controller = m_controller.get()] { controller->showWindow(); });
    }
}

AppRig::~AppRig()
{
    ControllerSet &k = m_app.controllers();
    if (k.rig == static_cast<RigControl *>(m_controller.get()))
        k.rig = nullptr;
    if (k.modeMapping == static_cast<ModeMappingControl *>(&m_controller->logModeMappingDataSource()))
        k.modeMapping = nullptr;
    delete m_windowMenuItem.data();
}
