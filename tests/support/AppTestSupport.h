#pragma once

#include "core/UserAlert.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSettings>
#include <mutex>

#include <cstdio>
#include <unistd.h>

// Keeps the test program's own standard error while waking redirects it
// into the debug log file.
struct StandardErrorGuard
{
    int saved = ::dup(2);
    ~StandardErrorGuard()
    {
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
    }
};

// Records the alerts shown while it lives and answers each with a chosen
// button (none: the alert stays unanswered).
class RecordingAlertPresenter
{
public:
    explicit RecordingAlertPresenter(int answer = -1)
    {
        UserAlertPresenter::setPresenter([this, answer](const UserAlert &alert) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_alerts.append(alert);
            }
            if (answer >= 0 && alert.onDismiss)
                alert.onDismiss(answer);
        });
    }
    ~RecordingAlertPresenter() { UserAlertPresenter::setPresenter({}); }

    QList<UserAlert> alerts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_alerts;
    }

private:
    mutable std::mutex m_mutex;
    QList<UserAlert> m_alerts;
};

inline void clearPreferenceStore()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(Preferences::organisation),
                       QLatin1String(Preferences::application));
    settings.clear();
    settings.sync();
}
