#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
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

    // Hears, on the main queue, a notification the desktop could not show
    // (no session bus, no notification service, an error answer), so it is
    // not lost; the image path is empty.
    void setFallback(Handler fallback);

    // The service's address, for tests that stand one in.
    void setServiceName(const QString &service);

private:
    bool divert(const QString &title, const QString &informativeText, const QString &imagePath);
    void notify(const QString &title, const QString &informativeText, const QVariantMap &extraHints);
    void fallBack(const QString &title, const QString &informativeText);

    std::mutex m_mutex;
    Handler m_handler;
    Handler m_fallback;
    QString m_service;
    // The notifier may go while an answer is on its way.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
