// The quick-entry window on the delegate's side: its Log menu item and the
// window, made at the first opening and kept for the run.

#include "app/AppEntryPanel.h"

#include "app/AppController.h"
#include "app/MainWindow.h"
#include "log/entry/LookupController.h"
#include "log/entry/SpeedLogWindow.h"
#include "log/entry/SpeedLogWindowController.h"

#include <QAction>
#include <QMenu>

void AppEntryPanel::setUpSpeedLog()
{
    QMenu *log = m_app.mainWindow()->logMenu();
    log->addSeparator();
    m_startSpeedLogMenuItem = log->addAction(QStringLiteral("Speed Log..."));
    m_startSpeedLogMenuItem->setObjectName(QStringLiteral("startSpeedLogMenuItem"));
    QObject::connect(m_startSpeedLogMenuItem, &QAction::triggered, m_view, [this] { startSpeedLog(); });
    // The item is off while the window is open and comes back when it closes.
    QObject::connect(m_controller.get(), &LookupController::speedLogOpened, m_startSpeedLogMenuItem,
                     [item = m_startSpeedLogMenuItem] { item->setEnabled(false); });
    QObject::connect(m_controller.get(), &LookupController::startSpeedLogMenuItemEnabled, m_startSpeedLogMenuItem,
                     [item = m_startSpeedLogMenuItem] { item->setEnabled(true); });
}

void AppEntryPanel::startSpeedLog()
{
    SpeedLogWindowController &controller = m_controller->startSpeedLog();
    if (!m_speedLogWindow) {
        m_speedLogWindow = new SpeedLogWindow(&controller);
        QObject::connect(m_speedLogWindow, &SpeedLogWindow::closed, m_controller.get(), [this] {
            m_controller->windowWillClose(LookupController::ClosingWindow::speedLog);
        });
        // The call field takes the focus at each opening.
        controller.startUp();
    }
    m_speedLogWindow->show();
    m_speedLogWindow->raise();
    m_speedLogWindow->activateWindow();
}
