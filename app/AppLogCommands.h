#pragma once

#include "app/LogFilePanels.h"
#include "app/UpgradeWarning.h"

#include <memory>

class AppController;
class LogMenuController;
class LogTablePanel;

// The log's place in the running program: the Logbook tab's table, the file
// panels, the log-upgrade warning and the File and Edit menu commands on the
// log, wired to the delegate's log controller and undo stack.
class AppLogCommands
{
public:
    explicit AppLogCommands(AppController &app);
    ~AppLogCommands();

    LogTablePanel *table() const { return m_table; }
    LogFilePanels &panels() { return *m_panels; }
    UpgradeWarning &upgradeWarning() { return m_upgradeWarning; }
    LogMenuController &menu() const { return *m_menu; }

    // Launching: the warning before the log that the start will open, when
    // that is a log of an older version. False when the user chose Quit.
    bool upgradeWarningAtLaunch();
    // Tests answer the panels themselves.
    void setPanels(std::unique_ptr<LogFilePanels> panels);

private:
    AppController &m_app;
    LogTablePanel *m_table;
    std::unique_ptr<LogFilePanels> m_panels;
    std::unique_ptr<LogFilePanels> m_forwardingPanels;
    UpgradeWarning m_upgradeWarning;
    std::unique_ptr<LogMenuController> m_menu;
};
