#pragma once

#include <QString>
#include <functional>
#include <mutex>

// Desktop notifications through the desktop's notification service, posted
// from any queue and shown from the main one; tests divert them.
class DesktopNotifier
{
public:
    using Handler =
        std::function<void(const QString &title, const QString &informativeText, const QString &imagePath)>;

    void showNotificationWithTitle(const QString &title, const QString &informativeText, const QString &imagePath);
    // Where notifications go instead of the desktop; empty restores it.
    void setNotificationHandler(Handler handler);

private:
    std::mutex m_mutex;
    Handler m_handler;
};
