/*
 * Builds the log's table, window, driver, menus and file commands, and wires them to the
 * application controller through small structs of callbacks and two host classes. The constructor
 * fixes the order: the window and driver first, then the Log menu controller, the ADIF and
 * exchange commands, and last the table's services and row actions, which take pointers to the
 * earlier objects. File dialogs are reached through forwarding objects that ask this class for the
 * current panels on each call, so the panels can be replaced later. Most callbacks read the
 * controller when they run, not when they are made.
 */
#include "app/AppLogCommands.h"
#include "app/AppReport.h"
#include "awards/report/ReportDataSource.h"

#include "awards/NullAwardsControl.h"
#include "log/commands/AdifFileCommands.h"
#include "log/commands/ExchangeFileCommands.h"
#include "log/commands/QuitDuringImport.h"
#include "log/commands/QuitDuringImportDialog.h"
#include "records/DXSpotObject.h"
#include "app/AppController.h"
#include "app/AppControllerQueues.h"
#include "app/PrefsWindowController.h"
#include "app/AppEntryPanel.h"
#include "app/AppLogHost.h"
#include "log/commands/LogMenuController.h"
#include "log/window/LogRowActions.h"
#include "log/entry/LookupController.h"
#include "pictures/PictureWindows.h"
#include "pictures/QSL_WindowController.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogWindow.h"
#include "log/window/LogWindowDriver.h"
#include "log/commands/RecentDocuments.h"
#include "app/AppLogTableDisplay.h"
#include "log/window/LogTablePanel.h"
#include "app/MainWindow.h"
#include "core/widgets/DesktopQueries.h"
#include "platform/desktop/OpenFileWithApp.h"
#include "reference/QBDXCCController.h"
#include "log/commands/LogFileCommands.h"
#include "log/commands/LogFileCommandsHost.h"
#include "support/DebugLogMail.h"
#include "support/DebugLogMailHost.h"
#include "core/widgets/WindowHelpers.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerResources.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "app/AppSettings.h"
#include "log/window/AppUndoManager.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>

namespace {

// The warning is a question the start must wait for: a modal message box
// over the main window, answered with the index of the button pressed.
int askModally(QWidget *parent, const UserAlert &alert)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("upgrade_warning"));
    box.setIcon(QMessageBox::Warning);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    // Keeps the buttons in the order of the alert's titles, so that a position in this list is
    // also the answer's index.
    QList<QAbstractButton *> buttons;
    // The first title gets the accept role and the others the reject role, whatever their wording,
    // so the alert has to list its accepting answer first.
    for (const QString &title : alert.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    QApplication::beep();
    box.exec();
    // A box closed without one of these buttons gives -1 here, which counts as the last title:
    // with three titles the answer is then 2. The alert needs at least one title for the result to
    // be a valid index.
    const qsizetype index = buttons.indexOf(box.clickedButton());
    return index < 0 ? int(buttons.size()) - 1 : int(index);
}

} // namespace

// The Log menu's maintenance commands reach the delegate through this.
class AppLogCommands::FilesHost : public LogFileCommandsHost
{
public:
    // The controller is only borrowed and has to outlive the host and the lookups it hands out.
    explicit FilesHost(AppController &app)
        : m_app(app)
    {
    }

    const AppFolderPaths &paths() const override { return m_app.paths(); }
    QSODataSource *qsoDataSource() const override { return m_app.qsoDataSource(); }
    DispatchQueuePtr backgroundQueue() const override { return m_app.queues().background; }
    void showNotificationWithTitle(const QString &title, const QString &informativeText) override
    {
        m_app.showNotificationWithTitle(title, informativeText);
    }
    // The entity names are collected at once, while the other sources are callbacks that ask the
    // controller each time the check needs an answer.
    LogCheckReport::Sources logCheckSources() const override
    {
        // The lambdas capture this local reference, and so the controller itself, rather than the
        // host object. They stay usable for as long as the controller lives.
        AppController &app = m_app;
        LogCheckReport::Sources sources;
        QBDXCCController *dxcc = app.dxccController();
        // Without a country controller the names are built from a null snapshot instead of the
        // check being refused.
        sources.dxccName = LogCheckReport::entityNames(dxcc ? dxcc->dxccSnapshot() : nullptr);
        sources.iotaExists = [&app](const QString &reference) { return app.getIota(reference).has_value(); };
        sources.validUSStateAbbreviation = [&app](const QString &state, int dxcc) {
            // The null object answers when there is no awards control. The dxcc parameter is the
            // entity number and hides the controller pointer of the same name above.
            return orNull<NullAwardsControl>(app.controllers().awards).validUSStateAbbreviation(state, dxcc);
        };
        sources.summitExists = [&app](const QString &reference) { return bool(app.getSummit(reference)); };
        sources.parkExists = [&app](const QString &reference) { return bool(app.getPark(reference)); };
        return sources;
    }

private:
    AppController &m_app;
};

// The problem report reaches the delegate and its preferences window through this.
class AppLogCommands::DebugMailHost : public DebugLogMailHost
{
public:
    explicit DebugMailHost(AppController &app)
        : m_app(app)
    {
    }

    const AppFolderPaths &paths() const override { return m_app.paths(); }
    QString stationCallSign() const override { return m_app.stationCallSign(); }
    DispatchQueuePtr backgroundQueue() const override { return m_app.queues().background; }
    // Gives null as long as there is no preferences window, so the caller has to be ready for a
    // report without the settings tabs.
    QTabWidget *settingsTabs() const override
    {
        PrefsWindowController *prefs = m_app.prefsWindow();
        return prefs ? prefs->prefsTabView() : nullptr;
    }
    bool darkWindows() const override { return m_app.darkWindows(); }
    void setSettingsPalette(const QPalette &palette) override
    {
        // Without a preferences window there is nothing to recolour, and the call does nothing.
        if (PrefsWindowController *prefs = m_app.prefsWindow())
            prefs->setPalette(palette);
    }
    QString supportAddress() const override { return m_app.settings().updates.supportAddress.value(); }

private:
    AppController &m_app;
};

// The data source, settings and main window have to exist before this runs, because they are
// dereferenced or passed on here without a check. The upgrade warning gets its effects as
// callbacks: the help page's address, the modal question, opening a page and quitting.
AppLogCommands::AppLogCommands(AppController &app)
    : m_app(app)
    , m_table(new LogTablePanel(*app.qsoDataSource(),
                                std::make_shared<AppLogTableDisplay>(app, *app.qsoDataSource()),
                                &app.settings().logWindow))
    , m_panels(std::make_unique<DialogLogFilePanels>(app.mainWindow()))
    , m_upgradeWarning(
          app.settings().log.upgradeWarningAccepted,
          [&app] { return app.settings().updates.makerSiteUrl(QLatin1String(UpgradeWarning::helpPagePath)); },
          [&app](const UserAlert &alert) { return askModally(app.mainWindow(), alert); },
          [](const QString &address) { DesktopQueries::openUrlWithString(address); }, [&app] { app.quitRequested(); })
{
    MainWindow *window = app.mainWindow();
    // Comes first because it makes the driver that the sorting service below uses, and the window
    // the driver works with.
    addLogWindow();

    LogMenuController::Services services;
    services.checkForCancelAlert = [&app](const QString &message) { return app.checkForCancelAlert(message); };
    services.forgetEarlierEscape = [&app] { app.forgetEarlierEscape(); };
    services.playDingSound = [&app] { app.playDingSound(); };
    // The log page comes forward unless the log stands in its own window.
    services.showLogView = [&app] {
        // With the log in its own window the main tabs are left as they are; otherwise tab 0, the
        // log page, is selected.
        if (!app.detachedLogActive())
            app.setMainTab(0);
    };
    services.defaultLogFolder = [&app] { return app.paths().logPath; };
    // Captures this object and not the driver, so the driver is looked up when the command runs.
    services.sortLogByTime = [this] { m_driver->sortLogByTime(); };
    services.selectDuplicatesQueue = [&app]() -> DispatchQueuePtr {
        // The queue belongs to the entry panel's lookup controller. If either is missing the
        // result is a null queue, which the receiver has to allow for.
        AppEntryPanel *panel = app.entryPanel();
        LookupController *controller = panel ? panel->lookupController() : nullptr;
        return controller ? controller->resources().queue(LookupQueue::lookup_select_duplicates) : nullptr;
    };
    // The panels are reached through this object, so tests can swap them.
    struct ForwardingPanels : LogFilePanels
    {
        explicit ForwardingPanels(AppLogCommands &owner)
            : owner(owner)
        {
        }
        QString chooseLogFileToOpen(const QString &folder) override
        {
            // Asks the owner for its panels on every call. A pointer kept from construction would
            // go stale when setPanels replaces them.
            return owner.panels().chooseLogFileToOpen(folder);
        }
        QString chooseNewLogFile(const QString &folder, const QString &name, const QString &message) override
        {
            return owner.panels().chooseNewLogFile(folder, name, message);
        }
        MergeChoice chooseLogFileToMerge(const QString &folder, bool selectDupes) override
        {
            return owner.panels().chooseLogFileToMerge(folder, selectDupes);
        }
        bool confirmDeletion(qsizetype count) override { return owner.panels().confirmDeletion(count); }
        AppLogCommands &owner;
    };
    // Has to exist before the menu controller, which is given a reference to it, and has to stay
    // in place as long as that controller does. Replacing m_panels does not disturb it.
    m_forwardingPanels = std::make_unique<ForwardingPanels>(*this);
    m_menu = std::make_unique<LogMenuController>(*app.qsoDataSource(), *app.undoManager(), *m_table,
                                                 *m_forwardingPanels, m_upgradeWarning, app.settings().log, services);
    m_menu->addMenuItems(window->fileMenu(), window->editMenu());
    // Has to come before addLogWindowCommands, which copies the pointer to the ADIF commands into
    // the table's export service.
    addAdifCommands();
    // Watches the log's import queue, asks over the main window and gets the controller's quit
    // request as the way to go on.
    m_quitDuringImport = std::make_unique<QuitDuringImport>(app.qsoDataSource()->queues().import,
                                                            QuitDuringImportDialog::over(window),
                                                            [&app] { app.quitRequested(); });
    // The icon is picked for the dark or light look at this moment; nothing here picks it again
    // when the look changes.
    m_menu->deleteAction()->setIcon(deleteButtonImageForAppearance(app.darkWindows()));
    // Needs both the menu controller and the ADIF commands, since it stores raw pointers to them
    // in the table's services.
    addLogWindowCommands();
    // The Edit menu names the step it would undo or redo.
    QAction *undo = window->undoAction();
    // Both actions come from the main window and serve as context objects below, so each
    // connection ends when its action is destroyed.
    QAction *redo = window->redoAction();
    QObject::connect(app.undoManager(), &QUndoStack::undoTextChanged, undo, [undo](const QString &text) {
        // A step called "delete" gives "Undo delete"; an empty text, sent when nothing is left to
        // undo, gives plain "Undo".
        undo->setText(text.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo %1").arg(text));
    });
    QObject::connect(app.undoManager(), &QUndoStack::redoTextChanged, redo, [redo](const QString &text) {
        redo->setText(text.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo %1").arg(text));
    });
}

// Defined here because the host classes and forwarding panels held by unique_ptr are complete only
// in this file.
AppLogCommands::~AppLogCommands() = default;

// The table's window, and its driver listening to the log from now on. The
// services reach the menu and row actions made after them; the window calls
// them only once the commands are all made.
void AppLogCommands::addLogWindow()
{
    AppController &app = m_app;
    LogWindow::Services services;
    services.showLogBusyIndicator = [this](bool on) {
        // The window and driver are made before the menu, so a busy signal can come while m_menu
        // is still null; it is then dropped.
        if (m_menu)
            m_menu->showLogBusyIndicator(on);
    };
    services.noteRecentDocument = [&app](const QString &path) {
        RecentDocuments(app.settings().log.recentDocuments).noteRecentDocument(path);
    };
    // The panel opens in the open log's folder, else in the default one.
    services.chooseLogFileToOpen = [this, &app] {
        // With /home/op/logs/field.sql open the panel starts in /home/op/logs. An empty name, or
        // no data source, leads to the log host's default folder instead.
        const QString open = app.qsoDataSource() ? app.qsoDataSource()->dbname() : QString();
        return panels().chooseLogFileToOpen(open.isEmpty() ? app.logHost()->logPath()
                                                           : QFileInfo(open).absolutePath());
    };
    services.beep = [] { QApplication::beep(); };
    services.defaultTableFont = [] { return AppController::myHelvetica(14); };
    services.upgradeWarning = [this] { upgradeWarningAtLaunch(); };
    // The log's detached window is the detach command's: its key stays as
    // that command stored it.
    services.detachedLogActive = [&app] { return app.settings().views.displayDetachedLog.value(); };
    services.tagQSLSentReceived = [this](int kind, const QString &stamp) {
        // Has no null check: the row actions are made later, in addRowActions, so the window must
        // not tag anything before the constructor has finished.
        m_rowActions->tagQSLSentReceived(kind, stamp);
    };
    services.startReportDataSource = [&app] {
        // The report may not exist, and the request is then passed over without a message.
        if (AppReport *report = app.report())
            report->dataSource().startReportDataSource();
    };
    // The window has to be made before the driver, which is given a reference to it.
    m_window = std::make_unique<LogWindow>(*m_table, std::move(services));
    m_driver = std::make_unique<LogWindowDriver>(*app.qsoDataSource(), *m_window, app.settings().log);
}

// The log window's buttons, log menu and context menu reach the delegate's
// services and the File and Edit menus' commands.
void AppLogCommands::addLogWindowCommands()
{
    AppController &app = m_app;
    LogTablePanel::Services services;
    // The flags are read again each time the table asks, so a service switched on or off in the
    // settings shows without rebuilding anything.
    services.servicesInUse = [&app] {
        LogServicesInUse inUse;
        inUse.clubLog = app.clubLogInUse();
        inUse.eqsl = app.eqslInUse();
        inUse.qrz = app.qrzLogInUse();
        inUse.lotw = app.lotwInUse();
        inUse.hrdLog = app.hrdLogInUse();
        return inUse;
    };
    services.displayQSO = [&app](const QSORecord &qso) { app.displayQSO(qso); };
    // Copies the pointer now, so m_menu must already be set and has to live as long as the table
    // may use this service. The same holds for the ADIF commands on the next line.
    services.deleteSelectedQSOs = [menu = m_menu.get()] { menu->deleteSelectedQSOs(); };
    services.exportSelectedQSOs = [adif = m_adif.get()] { adif->exportAdif(); };
    // Has to run at this point: the next service copies the pointer to the row actions, and taken
    // any earlier it would be null.
    addRowActions();
    services.showQSLImage = [rows = m_rowActions.get()](const QSORecord &qso) { rows->showQSLImage(qso); };
    services.showCallHistory = [&app](const QSORecord &qso) {
        // The database is tested first, so a closed log brings its alert even for a contact
        // without a call. An available log with an empty call ends silently.
        if (!app.qsoDataSource()->dbAvailableWithAlert() || qso->call().isEmpty())
            return;
        // Goes through the controller rather than this object, so the request is dropped while the
        // controller has no log commands to give.
        if (AppLogCommands *commands = app.logCommands())
            commands->logWindowDriver().showPreviousContacts(qso->call());
    };
    services.beep = [] { QApplication::beep(); };
    services.confirmCallEdit = [&app](const QString &newCall) { return confirmCallEdit(app.mainWindow(), newCall); };
    // Until the callbook update of selected contacts comes, the edited
    // contact's call is looked up as a typed call is.
    services.updateSelectedQSOs = [&app](const QSOList &qsos) {
        // Looks up the contacts one after another, in list order; an empty list does nothing.
        for (const QSORecord &qso : qsos) {
            debugLog(QStringLiteral("updateSelectedQSOs:looking up %1 again").arg(qso->call()));
            app.lookupThisCall(qso->call());
        }
    };
    services.databaseChanged = [&app](const QString &reason) { app.databaseChanged(reason); };
    services.fuzzyModeSwitched = [&app](bool on) { app.settings().log.fuzzyModes.set(on); };
    services.registeredUsers = [&app]() -> std::shared_ptr<const QSet<QString>> { return app.registeredUsersSet(); };
    services.windowsMenu = app.mainWindow()->windowsMenu();
    // Moves the services into the table, so each callback has to be set above this line; one
    // assigned to the local struct afterwards would never reach the table.
    m_table->setServices(std::move(services));
    // The table records its edits on the menu controller's undo stack, so edits and menu commands
    // share one history.
    m_table->setUndoManager(&m_menu->undoStack());
    app.addSearchTemplate(m_table->searchFields()->bandSearchField(), QStringLiteral("Log Band Search"));
    app.addSearchTemplate(m_table->searchFields()->modeSearchField(), QStringLiteral("Log Mode Search"));
    // The table is handed the menu's own delete action, so its icon and state are the same
    // wherever it is shown.
    m_table->setDeleteQSOMenuItem(m_menu->deleteAction());
    MainWindow *window = app.mainWindow();
    m_table->setLogMenu(window->logMenu());
    // The host is made before the file commands, which keep to it for paths, the log and the
    // background queue. The debug mail pair below follows the same order.
    m_filesHost = std::make_unique<FilesHost>(app);
    m_files = std::make_unique<LogFileCommands>(*m_filesHost);
    m_files->addMenuItems(window->logMenu());
    m_debugMailHost = std::make_unique<DebugMailHost>(app);
    m_debugMail = std::make_unique<DebugLogMail>(*m_debugMailHost);
    m_debugMail->addMenuItem(window->helpMenu());
    QAction *find = window->editMenu()->addAction(QStringLiteral("Find..."));
    find->setObjectName(QStringLiteral("findMenuItem"));
    // The standard key is the platform's own, such as Ctrl+F on Windows and Linux and Command+F on
    // the Mac.
    find->setShortcut(QKeySequence::Find);
    // To the panel on screen: the log (the focus into its call field), the
    // cluster console or spot table, the shown award.
    QObject::connect(find, &QAction::triggered, m_table, [&app] { app.findAction(); });
}

// The question after a typed call: OK clears the contact's location fields
// and looks it up again, Cancel changes only the call.
bool AppLogCommands::confirmCallEdit(QWidget *parent, const QString &newCall)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("call_edit_alert"));
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Call sign edit %1").arg(newCall));
    box.setInformativeText(QStringLiteral(
        "You have edited the QSO call sign.\nDo you want to update the QSO location fields ?\nThis action cannot be "
        "undone.\nPress Cancel to change the call but leave the rest of the QSO unchanged."));
    // Kept so that the answer can be compared by pointer, whatever the button's text.
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.exec();
    // True only for a click on OK. Closing the box or pressing Escape counts as Cancel, so the
    // location fields are cleared only on a clear yes.
    return box.clickedButton() == ok;
}

// The row actions of the log window: the context menu's card, note and
// stamping items and their Log menu items.
void AppLogCommands::addRowActions()
{
    // The lambdas below capture this reference, not the member, so they depend on the controller's
    // life and not on this object's.
    AppController &app = m_app;
    LogRowActions::Services services;
    services.beep = [] { QApplication::beep(); };
    services.playDingSound = [&app] { app.playDingSound(); };
    services.showStatus = [&app](const QString &text) {
        // Status text is dropped when there is no main window.
        if (MainWindow *window = app.mainWindow())
            window->setStatusText(text);
    };
    services.showPreviousContacts = [&app](const QString &call) {
        if (AppLogCommands *commands = app.logCommands())
            commands->logWindowDriver().showPreviousContacts(call);
    };
    services.openNoteForCallSign = [&app](const QString &call, const QString &note) {
        app.openNoteForCallSign(call, note);
    };
    services.fullImageForQSO = [&app](const QSOObject &qso) { return app.fullImageForQSO(qso); };
    services.keepPictureWindow = [&app](std::unique_ptr<QSL_WindowController> window) {
        // Hands over ownership: the controller's picture windows keep the window alive after the
        // row action that made it has returned.
        app.picWindows().add(std::move(window));
    };
    // Has to be made before the raw pointer below is taken, since the context menu and Log menu
    // callbacks all copy that pointer.
    m_rowActions = std::make_unique<LogRowActions>(*app.qsoDataSource(), *m_table, std::move(services));
    LogRowActions *rows = m_rowActions.get();
    // Composes the message about the one selected contact (the entry panel's share).
    const auto tweetSelectedQSO = [&app, table = m_table] {
        // Without an entry panel or its lookup controller the command does nothing.
        AppEntryPanel *panel = app.entryPanel();
        // Passes the number of selected rows and a function for the first contact, so the record
        // is fetched only if the controller asks for it.
        if (LookupController *controller = panel ? panel->lookupController() : nullptr)
            controller->tweetSelectedQSO(table->selection().number_of_rows_selected(),
                                         [table] { return table->returnFirstSelectedQSO(); });
    };
    // The context menu's positions of these items.
    constexpr int sharePosition = 29;
    // These numbers have to match the order of the items in the table's context menu. An item put
    // in above them there shifts them, and a click would then run the wrong action.
    constexpr int tagSentPosition = 30;
    constexpr int tagReceivedPosition = 31;
    constexpr int noteFilePosition = 33;
    // Acts on these four positions only; for example, 32 matches no branch and is ignored here.
    QObject::connect(m_table, &LogTablePanel::contextMenuCommand, m_table, [rows, tweetSelectedQSO](int position) {
        if (position == sharePosition)
            tweetSelectedQSO();
        else if (position == tagSentPosition)
            rows->tagSendQSL();
        else if (position == tagReceivedPosition)
            rows->tagReceiveQSL();
        else if (position == noteFilePosition)
            rows->openNoteFile();
    });
    QMenu *logMenu = app.mainWindow()->logMenu();
    logMenu->addSeparator();
    // Adds one item with its object name and handler, and returns the action so that the caller
    // can go on to change it, as the history item does. With the table as context, the handlers
    // are disconnected when the table is destroyed.
    const auto item = [logMenu, table = m_table](const QString &title, const char *name, std::function<void()> run) {
        QAction *action = logMenu->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, table, std::move(run));
        return action;
    };
    item(QStringLiteral("Tag QSL Sent"), "tagSendQSLMenuItem", [rows] { rows->tagSendQSL(); });
    item(QStringLiteral("Tag QSL Received"), "tagReceiveQSLMenuItem", [rows] { rows->tagReceiveQSL(); });
    // The call's history window is not built yet: the item stays off rather
    // than leave the operator guessing what it did.
    item(QStringLiteral("Call History"), "callHistoryMenuItem", [rows] { rows->callHistory(); })->setEnabled(false);
    item(QStringLiteral("Open Note File"), "openNoteFileMenuItem", [rows] { rows->openNoteFile(); });
    item(QStringLiteral("Show QSL Card"), "showQSLWindowMenuItem", [rows] { rows->showQSLWindow(); });
    // Runs the same lambda as the context menu's share position, so both ways behave alike.
    item(QStringLiteral("Share QSO..."), "tweetSelectedQSOMenuItem", tweetSelectedQSO);
}

// Needs the entry panel to exist, as its ADIF host is dereferenced without a check. The menu items
// go in after those of the log menu controller, so the order of these calls sets the order in the
// File menu.
void AppLogCommands::addAdifCommands()
{
    // The real dialogs over the main window, used until setAdifPanels puts others in their place.
    m_adifPanels = std::make_unique<DialogAdifFilePanels>(m_app.mainWindow());
    struct ForwardingAdifPanels : AdifFilePanels
    {
        explicit ForwardingAdifPanels(AppLogCommands &owner)
            : owner(owner)
        {
        }
        ExportChoice chooseAdifExportFile(const QString &message, const AdifExport::Options &options) override
        {
            // Reads the owner's m_adifPanels at the time of the call, as each method of this
            // struct does. The ADIF and exchange commands can thus hold one reference that stays
            // valid across a change of panels.
            return owner.m_adifPanels->chooseAdifExportFile(message, options);
        }
        ImportChoice chooseAdifImportFile(const AdifImport::Options &options) override
        {
            return owner.m_adifPanels->chooseAdifImportFile(options);
        }
        QString chooseAdifConfirmationFile() override { return owner.m_adifPanels->chooseAdifConfirmationFile(); }
        ExportChoice chooseAdxExportFile(const QString &message, const AdifExport::Options &options) override
        {
            return owner.m_adifPanels->chooseAdxExportFile(message, options);
        }
        ImportChoice chooseAdxImportFile(const AdifImport::Options &options) override
        {
            return owner.m_adifPanels->chooseAdxImportFile(options);
        }
        QString chooseOldLogExportFile() override { return owner.m_adifPanels->chooseOldLogExportFile(); }
        QString chooseOldLogImportFile() override { return owner.m_adifPanels->chooseOldLogImportFile(); }
        QString chooseSotaExportFile(const QString &message) override
        {
            return owner.m_adifPanels->chooseSotaExportFile(message);
        }
        QString chooseSotaImportFile() override { return owner.m_adifPanels->chooseSotaImportFile(); }
        QString chooseKmlExportFile(const QString &message) override
        {
            return owner.m_adifPanels->chooseKmlExportFile(message);
        }
        QString chooseAddressBookFile(const QString &message) override
        {
            return owner.m_adifPanels->chooseAddressBookFile(message);
        }
        IotaChoice chooseIotaConfirmationFile(bool logMissing) override
        {
            return owner.m_adifPanels->chooseIotaConfirmationFile(logMissing);
        }
        AppLogCommands &owner;
    };
    // Made before both command objects that receive it, and never replaced by setAdifPanels.
    m_forwardingAdifPanels = std::make_unique<ForwardingAdifPanels>(*this);
    AppController &app = m_app;
    AdifFileCommands::Services services;
    services.checkForCancelAlert = [&app](const QString &message) { return app.checkForCancelAlert(message); };
    services.forgetEarlierEscape = [&app] { app.forgetEarlierEscape(); };
    services.playDingSound = [&app] { app.playDingSound(); };
    // The folder is read when it is needed, so the commands follow the controller's current paths.
    services.adifConfirmationsPath = [&app] { return app.paths().adifConfirmationsPath; };
    services.openFileWithViewer = [](const QString &path) { openFileWithApp(path, QStringLiteral("TextEdit"), true); };
    services.getSummit = [&app](const QString &code) { return app.getSummit(code); };
    // The entry panel, made before the log commands and gone after them,
    // owns the completion the ADIF jobs share.
    m_adif = std::make_unique<AdifFileCommands>(*app.qsoDataSource(), *m_table, *m_forwardingAdifPanels,
                                                app.settings().adif, *app.entryPanel()->adifHost(), services);
    m_adif->addMenuItems(app.mainWindow()->fileMenu());

    ExchangeFileCommands::Services exchangeServices;
    exchangeServices.stationCallSign = [&app] { return app.stationCallSign(); };
    exchangeServices.kmlIconAddress = [&app] { return app.settings().updates.kmlIconUrl(); };
    exchangeServices.stationGridSquare = [&app] { return app.stationGridSquare(); };
    // A spot of the moment for the combined-call split, as a looked-up call
    // would have.
    exchangeServices.entityOfCall = [&app](const QString &call) {
        // Lives only for this one lookup. It is dated now in UTC, so the split works on a spot
        // with a valid time, and only the entity found goes back to the caller.
        DXSpotObject spot;
        spot.setTimestamp(QDateTime::currentDateTimeUtc());
        return app.splitCallAndGetDXCC(spot, call);
    };
    // Built on top of the ADIF commands and sharing their panels and settings, so m_adif has to be
    // made first.
    m_exchange = std::make_unique<ExchangeFileCommands>(*app.qsoDataSource(), *m_adif, *m_forwardingAdifPanels,
                                                        app.settings().adif, exchangeServices);
    m_exchange->addMenuItems(app.mainWindow()->fileMenu());
}

void AppLogCommands::setAdifPanels(std::unique_ptr<AdifFilePanels> panels)
{
    // The earlier panels are destroyed here, so none of their dialogs may still be open. The new
    // pointer must not be null, as the next choice of a file dereferences it.
    m_adifPanels = std::move(panels);
}

void AppLogCommands::setPanels(std::unique_ptr<LogFilePanels> panels)
{
    // Reaches the menu through the forwarding panels and the log window through panels(), so
    // neither has to be told. As with the ADIF panels, null would fail at the next question.
    m_panels = std::move(panels);
}

bool AppLogCommands::upgradeWarningAtLaunch()
{
    // Used only when no log path is stored in the settings. The warning is then asked for the
    // default file in the log folder, so a first start is checked like any other.
    const QString defaultLog = m_app.paths().logPath + QStringLiteral("/Vellumar.sql");
    const QString startLog = m_app.settings().log.logPath.value();
    // Passes on the warning's own result. This is also what the log window calls through its
    // upgradeWarning service, and the question is modal, so the caller waits for the answer.
    return m_upgradeWarning.upgradeWarningForLog(startLog.isEmpty() ? defaultLog : startLog);
}
