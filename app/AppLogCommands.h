#pragma once

#include "log/commands/AdifFilePanels.h"
#include "log/commands/LogFilePanels.h"
#include "log/commands/UpgradeWarning.h"

#include <memory>

class QImage;
class QString;
class QWidget;

class AdifFileCommands;
class QuitDuringImport;
class AppController;
class DebugLogMail;
class ExchangeFileCommands;
class LogFileCommands;
class LogMenuController;
class LogRowActions;
class LogTablePanel;
class LogWindow;
class LogWindowDriver;

// The log's place in the running program: the Logbook tab's table with its
// window and the window's driver, the file panels, the log-upgrade warning and the File and Edit menu commands on the
// log (the ADIF import, export and confirmations among them), wired to the delegate's log controller and undo stack.
class AppLogCommands
{
public:
    explicit AppLogCommands(AppController &app);
    ~AppLogCommands();

    LogTablePanel *table() const { return m_table; }
    // The Logbook tab as the driver and the delegate reach it.
    LogWindow &logWindow() const { return *m_window; }
    // Keeps the tab in step with the log store and runs the Log menu's
    // searches and selections on it.
    LogWindowDriver &logWindowDriver() const { return *m_driver; }
    LogFilePanels &panels() { return *m_panels; }
    UpgradeWarning &upgradeWarning() { return m_upgradeWarning; }
    LogMenuController &menu() const { return *m_menu; }
    // The File menu's ADIF import, export and confirmation commands.
    AdifFileCommands &adif() const { return *m_adif; }
    // The question before a quit from the menu or the window while an import runs.
    QuitDuringImport &quitDuringImport() const { return *m_quitDuringImport; }
    // The File menu's KML, address-book and IOTA commands.
    ExchangeFileCommands &exchange() const { return *m_exchange; }
    // The Log menu's log check, compression and folder commands.
    LogFileCommands &files() const { return *m_files; }
    // The Help menu's problem report with the debug log.
    DebugLogMail &debugMail() const { return *m_debugMail; }
    // The log window's QSL stamping, call history, note and card actions.
    LogRowActions &rowActions() const { return *m_rowActions; }

    // Launching: the warning before the log that the start will open, when
    // that is a log of an older version. False when the user chose Quit.
    bool upgradeWarningAtLaunch();
    // Tests answer the panels themselves.
    void setPanels(std::unique_ptr<LogFilePanels> panels);
    void setAdifPanels(std::unique_ptr<AdifFilePanels> panels);

    // The modal question after a typed call: true for OK.
    static bool confirmCallEdit(QWidget *parent, const QString &newCall);

private:
    void addLogWindow();
    void addAdifCommands();
    void addLogWindowCommands();
    void addRowActions();

    class FilesHost;
    class DebugMailHost;

    AppController &m_app;
    LogTablePanel *m_table;
    std::unique_ptr<LogFilePanels> m_panels;
    std::unique_ptr<LogFilePanels> m_forwardingPanels;
    UpgradeWarning m_upgradeWarning;
    std::unique_ptr<LogMenuController> m_menu;
    std::unique_ptr<AdifFilePanels> m_adifPanels;
    std::unique_ptr<AdifFilePanels> m_forwardingAdifPanels;
    std::unique_ptr<AdifFileCommands> m_adif;
    std::unique_ptr<QuitDuringImport> m_quitDuringImport;
    std::unique_ptr<ExchangeFileCommands> m_exchange;
    std::unique_ptr<FilesHost> m_filesHost;
    std::unique_ptr<LogFileCommands> m_files;
    std::unique_ptr<DebugMailHost> m_debugMailHost;
    std::unique_ptr<DebugLogMail> m_debugMail;
    std::unique_ptr<LogRowActions> m_rowActions;
    // Last, so they go first: their services reach the menus and row actions.
    std::unique_ptr<LogWindow> m_window;
    std::unique_ptr<LogWindowDriver> m_driver;
};
