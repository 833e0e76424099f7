#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <mutex>

// Desktop notifications through the desktop's notification service, posted
// from any queue and shown from the main one, which never waits for the
// service's answer; tests divert them.
class DesktopNotifier
{
public:
    using Handler =
        std::function<void(const QString &title, const QString &informativeText, const QString &imagePath)>;

    void showNotificationWithTitle(const QString &title, const QString &informativeText, const QString &imagePath);
    // The picture goes to the service as image data: no file is written.
    // A handler hears it with an empty path.
    void showNotificationWithImage(const QString &title, const QString &informativeText, const QImage &image);
    // Where notifications go instead of the desktop; empty restores it.
    void setNotificationHandler(Handler handler);

private:
    bool divert(const QString &title, const QString &informativeText, const QString &imagePath);

    std::mutex m_mutex;
    Handler m_handler;
};
