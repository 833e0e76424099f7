/*
 * Carries alerts from the calling thread to one replaceable presenter on the main queue. present()
 * queues a copy of the alert, and the presenter is looked up only when that block runs, so one
 * installed in between is the one used. A mutex guards the shared presenter.
 */
#include "core/UserAlert.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <mutex>

namespace {
std::mutex g_presenterMutex;
UserAlertPresenter::Presenter g_presenter;
}

void UserAlertPresenter::setPresenter(Presenter presenter)
{
    std::lock_guard<std::mutex> guard(g_presenterMutex);
    g_presenter = std::move(presenter);
}

void UserAlertPresenter::present(const UserAlert &alert)
{
    DispatchQueue::main()->async([alert] {
        Presenter presenter;
        {
            // The presenter is copied under the lock and called after its release, so it may call
            // setPresenter() itself without deadlock.
            std::lock_guard<std::mutex> guard(g_presenterMutex);
            presenter = g_presenter;
        }
        if (presenter) {
            presenter(alert);
            return;
        }
        debugLog(QStringLiteral("%1:%2 %3").arg(alert.origin, alert.message, alert.informativeText));
        // Code waiting for an answer still gets one when nothing was shown.
        if (alert.onDismiss)
            alert.onDismiss(0);
    });
}

UserAlert UserAlert::warning(const QString &message, const QString &informativeText,
                             const QString &origin)
{
    UserAlert alert;
    alert.message = message;
    alert.informativeText = informativeText;
    alert.origin = origin;
    return alert;
}

void UserAlertPresenter::presentWarning(const QString &message, const QString &informativeText,
                                        const QString &origin)
{
    present(UserAlert::warning(message, informativeText, origin));
}
