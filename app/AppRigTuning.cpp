/*
 * Shows the rig window's own tuning menu as a submenu of the Log menu, and adds nothing if either
 * window is missing.
 */
#include "app/AppRigTuning.h"

#include "app/AppController.h"
#include "app/MainWindow.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigTuningPanel.h"
#include "rig/core/RigWindow.h"

#include <QAction>
#include <QMenu>

AppRigTuning::AppRigTuning(AppController &app, MyRadioController &controller)
{
    MainWindow *window = app.mainWindow();
    if (!window || !controller.window())
        return;
    QMenu *tuning = controller.window()->tuningPane()->tuningMenu();
    m_logMenu = window->logMenu();
    // Adding an existing menu does not transfer its ownership; the returned action is what the
    // destructor removes.
    m_menuItem = m_logMenu->addMenu(tuning);
    m_menuItem->setObjectName(QStringLiteral("radio_tuning_menu"));
}

AppRigTuning::~AppRigTuning()
{
    if (m_logMenu && m_menuItem)
        m_logMenu->removeAction(m_menuItem);
}
