#pragma once

#include "core/AppFolderPaths.h"
#include "updates/DataFileReloads.h"
#include "core/UserAlert.h"

#include <QString>
#include <QUrl>
#include <functional>

// What the program's update services need of the application delegate
// besides the reloads of refreshed files: its queues, folders, flags, the
// update check box, the running version and the ways to reach the user. The
// delegate implements it; tests pass a fake with queues that run at once.
class ProgramUpdatesHost : public DataFileReloads
{
public:
    virtual const AppFolderPaths &paths() const = 0;

    // The real queues: unlike the reloads' test defaults, these never run a
    // job at once (the nightly timer waits hours on the main queue).
    void onReloadQueue(std::function<void()> job) override = 0;
    void onMainQueue(std::function<void()> job) override = 0;
    void onMainQueueAfter(int msecs, std::function<void()> job) override = 0;
    // The delegate's serial update queue and background queue.
    virtual void onUpdateQueue(std::function<void()> job) = 0;
    virtual void onBackgroundQueueAfter(int msecs, std::function<void()> job) = 0;

    // The preference "check_for_updates_at_startup" (the update check box).
    virtual bool checkForUpdatesEnabled() const = 0;
    virtual void setCheckForUpdatesEnabled(bool on) = 0;
    virtual bool midnightActionScheduled() const = 0;
    virtual void setMidnightActionScheduled(bool scheduled) = 0;
    // The automatic-update status text of the preferences window.
    virtual void showAutoUpdateStatus(const QString &text) { Q_UNUSED(text); }

    // The running program's short version ("3.52") and build version (a
    // beta's holds a "b"); both default to the application's version.
    virtual QString shortVersionString() const;
    virtual QString buildVersion() const;

    virtual void presentAlert(const UserAlert &alert) { UserAlertPresenter::present(alert); }
    // A desktop notification (title and body), posted from any queue.
    virtual void postNotification(const QString &title, const QString &body) = 0;
    // Opens a web page in the user's browser.
    virtual void openURL(const QUrl &url);
    // Where the installer lands: the user's Downloads folder.
    virtual QString downloadsPath() const;
};
