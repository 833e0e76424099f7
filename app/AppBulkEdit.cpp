/*
 * Runs the change of one field across the selected QSOs. A menu command opens the edit window,
 * whose request reaches startEdit; this checks log and selection on the main thread, reads the
 * choice and passes the work to the queue. The edit reports back through the host methods, which
 * post their window and table updates to the main queue. The m_alive token tells tasks that use
 * this object whether it still exists.
 */
#include "app/AppBulkEdit.h"

#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "log/window/LogTablePanel.h"
#include "app/MainWindow.h"
#include "log/entry/MarkSelectedWindow.h"
#include "log/store/QSODataSource.h"

#include <QAction>
#include <QMenu>

// The log's data source must exist by now, as it is dereferenced for the edit. The context menu is
// connected just if the log table is there too.
AppBulkEdit::AppBulkEdit(AppController &app, RecordCompletionHost &referenceHost, DispatchQueuePtr queue)
    : m_app(app)
    , m_queue(std::move(queue))
    , m_edit(std::make_unique<BulkFieldEdit>(*app.qsoDataSource(), *this, referenceHost))
{
    if (LogTablePanel *panel = table())
        QObject::connect(panel, &LogTablePanel::contextMenuCommand, panel, [this](int position) {
            // The table reports a bare position, so this number has to follow the entry if the
            // context menu is rearranged.
            constexpr int changeFieldPosition = 5;
            if (position == changeFieldPosition)
                showWindow();
        });
}

AppBulkEdit::~AppBulkEdit()
{
    // The order matters. Without the token, tasks not yet begun do nothing; the drain then gives a
    // running edit up to 30 seconds, and the window goes last. Updates that the edit posts
    // meanwhile find the token gone and skip this object.
    m_alive.reset();
    // An edit under way ends before the window and the edit go.
    if (m_queue)
        m_queue->drain(std::chrono::seconds(30));
    delete m_window.data();
}

void AppBulkEdit::addMenuItem(QMenu *logMenu)
{
    if (!logMenu)
        return;
    logMenu->addSeparator();
    m_menuItem = logMenu->addAction(QStringLiteral("Change Field of Selected QSOs..."));
    // The log window's rules enable it by the selection.
    m_menuItem->setObjectName(QStringLiteral("changeSelectedLOGMenuItem"));
    QObject::connect(m_menuItem, &QAction::triggered, logMenu, [this] { showWindow(); });
}

MarkSelectedWindow *AppBulkEdit::window()
{
    // Made at first use, and again if the earlier window was destroyed, since the QPointer is null
    // then. The connection belongs to the window and ends with it.
    if (!m_window) {
        m_window = new MarkSelectedWindow;
        QObject::connect(m_window.data(), &MarkSelectedWindow::editRequested, m_window.data(),
                         [this](BulkEditMode mode) { startEdit(mode); });
    }
    return m_window.data();
}

void AppBulkEdit::showWindow()
{
    window()->bringToFront();
}

void AppBulkEdit::startEdit(BulkEditMode mode)
{
    QSODataSource *dataSource = m_app.qsoDataSource();
    LogTablePanel *panel = table();
    if (!dataSource || !panel || !dataSource->dbAvailableWithAlert())
        return;
    // Append alone counts the whole shown log when nothing is selected, so
    // its window tells the operator that nothing is selected.
    if (panel->logSelectionCountWithAlert(mode == BulkEditMode::append) == 0)
        return;
    window()->bringToFront();
    // The values are read here, on the main thread that owns the fields.
    const BulkEditChoice choice = window()->choice();
    // Mode and choice are copied, so typing in the window during the edit does not alter it.
    m_queue->async([this, alive = std::weak_ptr<int>(m_alive), mode, choice] {
        if (alive.lock())
            m_edit->markSelectedThread(mode, choice);
    });
}

LogTablePanel *AppBulkEdit::table() const
{
    AppLogCommands *commands = m_app.logCommands();
    return commands ? commands->table() : nullptr;
}

// ---- BulkFieldEditHost ----

QSOList AppBulkEdit::selectedQSOs()
{
    LogTablePanel *panel = table();
    // No table gives an empty list, the same as no selection.
    return panel ? panel->selectedQSOs() : QSOList();
}

bool AppBulkEdit::checkForCancelAlert(const QString &message)
{
    return m_app.checkForCancelAlert(message);
}

void AppBulkEdit::forgetEarlierEscape()
{
    m_app.forgetEarlierEscape();
}

void AppBulkEdit::showEditStatus(const QString &text)
{
    // Captures a copy of the window pointer and not this object, so the token is not needed. The
    // text is dropped if the window is gone or was never made.
    DispatchQueue::main()->async([window = m_window, text] {
        if (window)
            window->setStatusText(text);
    });
}

void AppBulkEdit::showLogStatus(const QString &text)
{
    // The table is looked up through this object when the task runs, so the token has to be tested
    // first.
    DispatchQueue::main()->async([this, alive = std::weak_ptr<int>(m_alive), text] {
        if (!alive.lock())
            return;
        if (LogTablePanel *panel = table())
            panel->setLogStatusText(text);
    });
}

void AppBulkEdit::setEditButtonsEnabled(bool enabled)
{
    DispatchQueue::main()->async([window = m_window, enabled] {
        if (window)
            window->setEditButtonsEnabled(enabled);
    });
}

void AppBulkEdit::editEnded()
{
    // Sound and table reload wait for the main thread; after the destructor has reset the token
    // neither happens.
    DispatchQueue::main()->async([this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.lock())
            return;
        m_app.playDingSound();
        if (LogTablePanel *panel = table())
            panel->reloadLogTable();
    });
}
