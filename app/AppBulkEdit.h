#pragma once

#include "log/entry/BulkFieldEdit.h"
#include "log/entry/BulkFieldEditHost.h"
#include "platform/DispatchQueue.h"

#include <QPointer>
#include <memory>

class RecordCompletionHost;
class AppController;
class LogTablePanel;
class MarkSelectedWindow;
class QAction;
class QMenu;

// The bulk field edit in the running program: the Log menu's and the log
// table's "Change Field of Selected QSOs..." open the edit window, whose
// append, overwrite and remove buttons run the edit on the entry panel's
// "lookup_mark_selected" queue over the log window's selection. Main thread.
class AppBulkEdit : public BulkFieldEditHost
{
public:
    AppBulkEdit(AppController &app, RecordCompletionHost &referenceHost, DispatchQueuePtr queue);
    ~AppBulkEdit() override;

    void addMenuItem(QMenu *logMenu);
    void showWindow();
    // Start an edit in its mode, as the window's buttons do.
    void appendSelected() { startEdit(BulkEditMode::append); }
    void markSelected() { startEdit(BulkEditMode::overwrite); }
    void removeSelected() { startEdit(BulkEditMode::remove); }
    void startEdit(BulkEditMode mode);

    MarkSelectedWindow *window();
    BulkFieldEdit &edit() { return *m_edit; }
    QAction *menuItem() const { return m_menuItem; }

    // BulkFieldEditHost
    QSOList selectedQSOs() override;
    bool checkForCancelAlert(const QString &message) override;
    void forgetEarlierEscape() override;
    void showEditStatus(const QString &text) override;
    void showLogStatus(const QString &text) override;
    void setEditButtonsEnabled(bool enabled) override;
    void editEnded() override;

private:
    LogTablePanel *table() const;

    AppController &m_app;
    DispatchQueuePtr m_queue;
    std::unique_ptr<BulkFieldEdit> m_edit;
    QPointer<MarkSelectedWindow> m_window;
    QAction *m_menuItem = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
