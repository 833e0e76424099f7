#pragma once

#include "log/store/LogJobHost.h"
#include "platform/DispatchQueue.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AppUndoManager;
class LogFilePanels;
class LogMaintenance;
class LogSettings;
class LogTablePanel;
class QAction;
class QMenu;
class QSODataSource;
class QUndoStack;
class UpgradeWarning;

// The File menu's log commands (new log, new log with the selected QSOs,
// open, open recent, merge) and the Edit menu's log commands (delete the
// selected QSOs, select duplicates), run as the log jobs of LogMaintenance,
// whose host this is. Deletions register on the application's one undo
// stack. Bad choices (a file that cannot be read, a file that is no log of
// this program, the open log itself as the merge source) are refused with an
// alert before the open log is touched.
class LogMenuController : public QObject, public LogJobHost
{
    Q_OBJECT

public:
    // What the commands need of the rest of the program.
    struct Services
    {
        // Escape pressed since the last check (queues the cancel alert).
        std::function<bool(const QString &message)> checkForCancelAlert;
        // A job starts: an Escape pressed before it no longer counts.
        std::function<void()> forgetEarlierEscape;
        // The ding of a finished job.
        std::function<void()> playDingSound;
        // Brings the log view forward (the main window's log tab).
        std::function<void()> showLogView;
        // The folder a panel opens in when no log is open.
        std::function<QString()> defaultLogFolder;
        // Gives the log table the time order, newest first.
        std::function<void()> sortLogByTime;
        // The entry panel's "lookup_select_duplicates" queue, on which the
        // duplicate selection runs; the store's merge queue while there is none.
        std::function<DispatchQueuePtr()> selectDuplicatesQueue;
    };

    LogMenuController(QSODataSource &dataSource, QUndoStack &undoStack, LogTablePanel &table, LogFilePanels &panels,
                      UpgradeWarning &upgradeWarning, LogSettings &settings, Services services,
                      QObject *parent = nullptr);
    ~LogMenuController() override;

    // Adds the commands to the File menu and to the Edit menu.
    void addMenuItems(QMenu *fileMenu, QMenu *editMenu);

    // The menu commands.
    void openDBFile();
    // Opens a log chosen in a panel or from the recent documents.
    void openLogFile(const QString &path);
    void createDBFile();
    void createDBFileCopySelected();
    void mergeDBFile();
    void deleteSelectedQSOs();
    void selectDuplicateQSOs();

    // The base name when "<folder>/<base>.<extension>" does not exist, else
    // the first free "<base> <n>" (n = 1, 2, ...); no folder, no extension.
    static QString suggestedFileName(const QString &baseName, const QString &folder, const QString &extension);

    LogMaintenance &maintenance() const { return *m_maintenance; }
    AppUndoManager &undoStack() const { return *m_undo; }
    QAction *openAction() const { return m_openAction; }
    QAction *newAction() const { return m_newAction; }
    QAction *newWithSelectedAction() const { return m_newWithSelectedAction; }
    QAction *mergeAction() const { return m_mergeAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *selectDuplicatesAction() const { return m_selectDuplicatesAction; }
    QMenu *openRecentMenu() const { return m_openRecentMenu; }

    // The log's busy state: a busy cursor over the program.
    void showLogBusyIndicator(bool on);

    // LogJobHost
    bool checkForCancelAlert(const QString &message) override;
    void forgetEarlierEscape() override;
    LogUndoStack &undoManager() override;
    void beep() override;
    void playDingSound() override;
    void noteRecentDocument(const QString &path) override;
    void setQsosWereDeleted() override;
    void closeDB() override;
    void openDB(const QString &path) override;
    void recordsDeleted() override;
    void searchResultDropped() override;
    void duplicatesFound(const QList<qsizetype> &rows) override;
    void timeOrderNeeded() override;

private:
    bool logIdleOrClosed();
    QString panelFolder() const;
    bool isOpenLog(const QString &path) const;
    // False, after telling the user, when the file is no log this program
    // can open or merge.
    bool acceptLogFile(const QString &path, const QString &errorTitle);
    QString chooseNewLogPath(const QString &baseName, const QString &message);
    void fillOpenRecentMenu();
    void updateSelectionActions();

    QSODataSource &m_dataSource;
    LogTablePanel &m_table;
    LogFilePanels &m_panels;
    UpgradeWarning &m_upgradeWarning;
    LogSettings &m_settings;
    Services m_services;
    std::unique_ptr<AppUndoManager> m_undo;
    std::unique_ptr<LogMaintenance> m_maintenance;
    bool m_busyCursor = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    QAction *m_newAction = nullptr;
    QAction *m_newWithSelectedAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_mergeAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_selectDuplicatesAction = nullptr;
    QMenu *m_openRecentMenu = nullptr;
};
