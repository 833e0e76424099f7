/*
 * Carries out the menu commands that open, create, merge or thin out logs, and is also the host
 * that the maintenance jobs call back into. A file command first asks whether the log is
 * available, then takes a path from the panels and checks it, and after that hands the work to
 * LogMaintenance or the data source. A choice refused by these checks therefore leaves the open
 * log as it was. In the other direction, the LogJobHost methods pass the jobs' requests on to the
 * table, the data source, the settings or the optional services, which are tested before use.
 */
#include "log/commands/LogMenuController.h"

#include "log/window/AppUndoManager.h"
#include "log/commands/LogFilePanels.h"
#include "log/window/LogSettings.h"
#include "log/window/LogTablePanel.h"
#include "log/commands/RecentDocuments.h"
#include "log/commands/UpgradeWarning.h"
#include "core/UserAlert.h"
#include "log/store/LogMaintenance.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// The highest version accepted: acceptLogFile() takes 1 to 8, refuses 9 as newer and 0 as holding
// no valid table.
constexpr int kNewestLogVersion = 8;

void tellUser(const QString &message, const QString &text)
{
    UserAlert alert;
    alert.message = message;
    alert.informativeText = text;
    alert.style = UserAlert::Style::Warning;
    UserAlertPresenter::present(alert);
}

// canonicalFilePath() resolves symbolic links but is empty for a file that does not exist; the
// absolute path then stands in.
QString canonicalOrAbsolute(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// The references are borrowed and must outlive the controller, while the undo manager and the
// maintenance object are owned here. LogMaintenance gets this object as its host.
LogMenuController::LogMenuController(QSODataSource &dataSource, QUndoStack &undoStack, LogTablePanel &table,
                                     LogFilePanels &panels, UpgradeWarning &upgradeWarning, LogSettings &settings,
                                     Services services, QObject *parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_table(table)
    , m_panels(panels)
    , m_upgradeWarning(upgradeWarning)
    , m_settings(settings)
    , m_services(std::move(services))
    , m_undo(std::make_unique<AppUndoManager>(undoStack))
    , m_maintenance(std::make_unique<LogMaintenance>(dataSource, *this))
{
    connect(&m_table, &LogTablePanel::selectionChanged, this, &LogMenuController::updateSelectionActions);
}

LogMenuController::~LogMenuController()
{
    // Queued duplicate searches hold a weak pointer to this token; once it is gone their lock()
    // comes back empty and they leave the controller alone.
    m_alive.reset();
    // The jobs still queued find the maintenance gone and do nothing.
    m_maintenance.reset();
    // Qt's override cursor belongs to the whole application, so one left behind would outlast the
    // controller.
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

// Both menus must exist, as they are used without a test. The actions stay null until this has
// run.
void LogMenuController::addMenuItems(QMenu *fileMenu, QMenu *editMenu)
{
    m_newAction = fileMenu->addAction(QStringLiteral("New Log File..."), this, &LogMenuController::createDBFile);
    m_newAction->setShortcut(QKeySequence::New);
    m_newWithSelectedAction = fileMenu->addAction(QStringLiteral("New Log File with Selected QSOs..."), this,
                                                  &LogMenuController::createDBFileCopySelected);
    m_openAction = fileMenu->addAction(QStringLiteral("Open Log File..."), this, &LogMenuController::openDBFile);
    m_openAction->setShortcut(QKeySequence::Open);
    m_openRecentMenu = fileMenu->addMenu(QStringLiteral("Open Recent"));
    m_openRecentMenu->setObjectName(QStringLiteral("open_recent_menu"));
    // Refilled each time the menu is about to open, so it follows changes made to the stored list;
    // the direct call below fills it for the first time.
    connect(m_openRecentMenu, &QMenu::aboutToShow, this, &LogMenuController::fillOpenRecentMenu);
    fillOpenRecentMenu();
    fileMenu->addSeparator();
    m_mergeAction = fileMenu->addAction(QStringLiteral("Merge Log File..."), this, &LogMenuController::mergeDBFile);

    editMenu->addSeparator();
    m_deleteAction = editMenu->addAction(QStringLiteral("Delete Selected QSOs..."), this,
                                         &LogMenuController::deleteSelectedQSOs);
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_selectDuplicatesAction = editMenu->addAction(QStringLiteral("Select Duplicate QSOs"), this,
                                                   &LogMenuController::selectDuplicateQSOs);
    updateSelectionActions();
}

void LogMenuController::updateSelectionActions()
{
    // The action is tested because a selection change can arrive before addMenuItems() has created
    // it.
    if (m_deleteAction)
        m_deleteAction->setEnabled(!m_table.selectedRows().isEmpty());
}

void LogMenuController::fillOpenRecentMenu()
{
    m_openRecentMenu->clear();
    // RecentDocuments is a short-lived view over the setting, here and in noteRecentDocument();
    // the list itself lives in the settings.
    const QStringList paths = RecentDocuments(m_settings.recentDocuments).recentDocuments();
    for (const QString &path : paths)
        m_openRecentMenu->addAction(QFileInfo(path).fileName(), this, [this, path] {
            // Tested at the click, not when the menu is filled, because a job may have started in
            // between. The lambda keeps its own copy of the path, as the list is gone by then.
            if (logIdleOrClosed())
                openLogFile(path);
        })->setToolTip(path);
    if (!paths.isEmpty())
        m_openRecentMenu->addSeparator();
    QAction *clear = m_openRecentMenu->addAction(QStringLiteral("Clear Menu"), this, [this] {
        RecentDocuments(m_settings.recentDocuments).clearRecentDocuments();
    });
    clear->setEnabled(!paths.isEmpty());
}

// The panels start beside the open log; without one they use the default log folder, and the home
// folder if no service gives that.
QString LogMenuController::panelFolder() const
{
    const QString open = m_dataSource.dbname();
    if (!open.isEmpty())
        return QFileInfo(open).absolutePath();
    return m_services.defaultLogFolder ? m_services.defaultLogFolder() : QDir::homePath();
}

// Both sides are resolved before the comparison, so the open log is also recognised through a
// symbolic link or a relative path.
bool LogMenuController::isOpenLog(const QString &path) const
{
    const QString open = m_dataSource.dbname();
    return !open.isEmpty() && canonicalOrAbsolute(open) == canonicalOrAbsolute(path);
}

// Returns the name without its extension. If Vellumar.sql and "Vellumar 1.sql" exist, "Vellumar"
// and "Vellumar 1" are taken and the answer is "Vellumar 2".
QString LogMenuController::suggestedFileName(const QString &baseName, const QString &folder, const QString &extension)
{
    const auto taken = [&](const QString &name) {
        return QFileInfo::exists(QStringLiteral("%1/%2.%3").arg(folder, name, extension));
    };
    if (!taken(baseName))
        return baseName;
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("%1 %2").arg(baseName).arg(number);
        if (!taken(name))
            return name;
    }
}

// Tested before the open log is closed, so a wrong choice loses nothing.
bool LogMenuController::acceptLogFile(const QString &path, const QString &errorTitle)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        debugLog(QStringLiteral("acceptLogFile:[%1] is not readable").arg(path));
        tellUser(errorTitle, QStringLiteral("%1 is not readable.").arg(path));
        return false;
    }
    const int version = UpgradeWarning::logVersion(path);
    if (version > kNewestLogVersion) {
        tellUser(errorTitle, QStringLiteral("%1 was written by a newer version of Vellumar.").arg(path));
        return false;
    }
    if (version < 1) {
        debugLog(QStringLiteral("acceptLogFile:Version:[%1] Log NOT Valid [%2] ").arg(version).arg(path));
        tellUser(errorTitle, QStringLiteral("No valid Vellumar table in file.\n%1").arg(path));
        return false;
    }
    return true;
}

// Opening and creating a log replace the open one, so a closed log (a start
// without a log, a failed open) does not stop them; a busy one does.
bool LogMenuController::logIdleOrClosed()
{
    // A log that is both closed and idle passes without an alert; the other cases are left to the
    // data source, which may tell the user.
    if (!m_dataSource.dataBaseOpen() && !m_dataSource.dataBaseBusy())
        return true;
    return m_dataSource.dbAvailableWithAlert();
}

void LogMenuController::openDBFile()
{
    // Asked before the panel appears, so the user does not pick a file for a command that cannot
    // run.
    if (!logIdleOrClosed())
        return;
    const QString path = m_panels.chooseLogFileToOpen(panelFolder());
    if (path.isEmpty())
        return;
    openLogFile(path);
}

// Shared by the open panel and the recent menu, so both go through the same file and upgrade
// checks.
void LogMenuController::openLogFile(const QString &path)
{
    if (!acceptLogFile(path, QStringLiteral("Error Opening Log")))
        return;
    // A declined upgrade quits the program with the file untouched.
    if (!m_upgradeWarning.upgradeWarningForLog(path))
        return;
    // From here on the open log is given up; the tests that can still refuse the file must stay
    // above this line.
    m_dataSource.closeDB();
    openDB(path);
}

// An empty answer means either a cancel or a refused name; the callers then create nothing.
QString LogMenuController::chooseNewLogPath(const QString &baseName, const QString &message)
{
    const QString folder = panelFolder();
    const QString path = m_panels.chooseNewLogFile(folder, suggestedFileName(baseName, folder, QStringLiteral("sql")),
                                                   message);
    if (path.isEmpty())
        return {};
    // Replacing the open log with a new file would throw away every QSO
    // that the new log does not take over.
    if (isOpenLog(path)) {
        tellUser(QStringLiteral("Cannot Create Log File"),
                 QStringLiteral("%1 is the open log. Choose another name for the new log.").arg(path));
        return {};
    }
    return path;
}

void LogMenuController::createDBFile()
{
    if (!logIdleOrClosed())
        return;
    const QString path = chooseNewLogPath(QStringLiteral("Vellumar"), QStringLiteral("Create New Log File"));
    if (!path.isEmpty())
        m_maintenance->createDBFile(path);
}

void LogMenuController::createDBFileCopySelected()
{
    // Stricter than createDBFile(): the contacts come from the open log, so a closed one will not
    // do.
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    // Taken before the panel opens, so the count in its message and the contacts copied come from
    // the same list.
    const QSOList selected = m_table.selectedQSOs();
    const QString path = chooseNewLogPath(QStringLiteral("Vellumar partial"),
                                          LogMaintenance::copySelectedPanelMessage(selected.size()));
    if (!path.isEmpty())
        m_maintenance->createDBFileCopySelected(path, selected);
}

void LogMenuController::mergeDBFile()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    const LogFilePanels::MergeChoice choice =
        m_panels.chooseLogFileToMerge(panelFolder(), m_settings.mergeSelectsDuplicates.value());
    if (choice.path.isEmpty())
        return;
    // Stored before the file is judged, so the box is remembered even if the file is refused
    // below; a cancelled panel has already returned and changes nothing.
    m_settings.mergeSelectsDuplicates.set(choice.selectDupes);
    if (isOpenLog(choice.path)) {
        tellUser(QStringLiteral("Cannot Merge Log File"),
                 QStringLiteral("%1 is the open log. Choose another log file to merge into it.").arg(choice.path));
        return;
    }
    if (!acceptLogFile(choice.path, QStringLiteral("Error Opening Data Base")))
        return;
    // The merge upgrades an older file in place, behind its backups.
    if (!m_upgradeWarning.upgradeWarningForLog(choice.path))
        return;
    if (m_services.showLogView)
        m_services.showLogView();
    m_maintenance->mergeDB(choice.path, choice.selectDupes);
}

void LogMenuController::deleteSelectedQSOs()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    // This one list supplies the count to confirm and the records to delete, so a later change of
    // the selection does not alter what is removed.
    const QSOList selected = m_table.selectedQSOs();
    if (selected.isEmpty()) {
        beep();
        return;
    }
    // The table comes up before the question, so the user can see the rows it is about.
    if (m_services.showLogView)
        m_services.showLogView();
    if (!m_panels.confirmDeletion(selected.size()))
        return;
    m_maintenance->deleteSelectedRecords(selected);
}

void LogMenuController::selectDuplicateQSOs()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    // The duplicates are selected in the log window's table.
    if (m_services.showLogView)
        m_services.showLogView();
    // Listeners hear of the work before the sort begins, since the sorting below still runs within
    // this call.
    emit m_dataSource.busyChanged(true);
    emit m_dataSource.statusChanged(QStringLiteral("Checking Log for Duplicate QSOs..."));
    // The search compares neighbours in time: the shown list itself is put
    // in time order, not only the table's sort keys.
    timeOrderNeeded();
    m_dataSource.safeSort(m_dataSource.dataFromFindArray());
    // Reloaded after the sort, so that the table's rows follow the new order of the list before
    // duplicatesFound() selects by row number.
    m_table.reloadLogTable();
    DispatchQueuePtr queue = m_services.selectDuplicatesQueue ? m_services.selectDuplicatesQueue() : nullptr;
    // Covers both cases, a service that is not set and one that answers null: the search then uses
    // the merge queue.
    if (!queue)
        queue = m_dataSource.queues().merge;
    // The token is held weakly, so a waiting job does not keep it alive, and it is tested before
    // the controller is used.
    queue->async([this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock())
            m_maintenance->selectDuplicateQSOThread();
    });
}

// ---- LogJobHost ----

bool LogMenuController::checkForCancelAlert(const QString &message)
{
    // Without the service the answer is false, so the job is not cancelled.
    return m_services.checkForCancelAlert && m_services.checkForCancelAlert(message);
}

void LogMenuController::forgetEarlierEscape()
{
    if (m_services.forgetEarlierEscape)
        m_services.forgetEarlierEscape();
}

LogUndoStack &LogMenuController::undoManager()
{
    return *m_undo;
}

void LogMenuController::showLogBusyIndicator(bool on)
{
    // Qt stacks override cursors. Ignoring a repeated value pairs one set with one restore: on,
    // on, off leaves no busy cursor behind.
    if (on == m_busyCursor)
        return;
    m_busyCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void LogMenuController::beep()
{
    QApplication::beep();
}

void LogMenuController::playDingSound()
{
    if (m_services.playDingSound)
        m_services.playDingSound();
}

void LogMenuController::noteRecentDocument(const QString &path)
{
    RecentDocuments(m_settings.recentDocuments).noteRecentDocument(path);
}

void LogMenuController::setQsosWereDeleted()
{
    m_dataSource.setQsosWereDeleted(true);
}

void LogMenuController::closeDB()
{
    m_dataSource.closeDB();
}

void LogMenuController::openDB(const QString &path)
{
    m_dataSource.openDB(path);
}

void LogMenuController::recordsDeleted()
{
    // Rows move up after a deletion, so an old selection could mark other contacts.
    m_table.deselectAllRows();
}

void LogMenuController::searchResultDropped()
{
    m_dataSource.clearFindArray();
}

void LogMenuController::duplicatesFound(const QList<qsizetype> &rows)
{
    if (m_services.showLogView)
        m_services.showLogView();
    m_table.focusLogTable();
    // The old selection goes first, so just the found rows end up selected; an empty result leaves
    // nothing selected.
    m_table.deselectAllRows();
    if (!rows.isEmpty())
        m_table.selectRows(rows);
}

// Serves the jobs and also selectDuplicateQSOs(), which calls it ahead of sorting the list itself.
void LogMenuController::timeOrderNeeded()
{
    if (m_services.sortLogByTime)
        m_services.sortLogByTime();
}
