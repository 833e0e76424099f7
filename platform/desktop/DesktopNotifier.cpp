// User notifications through the desktop's notification service.

#include "platform/desktop/DesktopNotifier.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

void DesktopNotifier::setNotificationHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

void DesktopNotifier::showNotificationWithTitle(const QString &title, const QString &informativeText,
                                              const QString &imagePath)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handler;
    }
    if (handler) {
        DispatchQueue::main()->async([handler, title, informativeText, imagePath] {
            handler(title, informativeText, imagePath);
        });
        return;
    }
    DispatchQueue::main()->async([title, informativeText, imagePath] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            debugLog(QStringLiteral("showNotificationWithTitle:no session bus:[%1] [%2]").arg(title, informativeText));
            return;
        }
        QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
                                     QStringLiteral("/org/freedesktop/Notifications"),
                                     QStringLiteral("org.freedesktop.Notifications"), bus);
        QVariantMap hints;
        if (!imagePath.isEmpty())
            hints.insert(QStringLiteral("image-path"), imagePath);
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
        const QDBusReply<uint> reply = notifications.call(
            QStringLiteral("Notify"), QStringLiteral("Vellumar"), uint(0), QString(), title, informativeText,
            QStringList(), hints, int(-1));
        if (!reply.isValid())
            debugLog(QStringLiteral("showNotificationWithTitle:error:%1").arg(reply.error().message()));
    });
}
