// User notifications through the desktop's notification service.

#include "platform/desktop/DesktopNotifier.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

// The desktop notification service's "image-data" hint: (iiibiiay).
struct NotificationImageData
{
    // Keep the pixels in RGBA8888: the marshalling operator below announces 8 bits a sample, 4
    // channels and alpha without looking at the format.
    QImage image; // RGBA8888
};

// Large pictures are scaled down: the service shows a small one anyway and
// the whole picture would travel over the bus.
constexpr int maxImageSide = 256;

// Shrinks only when a side is over the limit, so small pictures are not enlarged. The aspect ratio
// stays: 1024 x 512 becomes 256 x 128. The conversion comes last, so the result is RGBA8888
// whatever format came in or scaling produced.
NotificationImageData notificationImage(const QImage &image)
{
    QImage picture = image;
    if (picture.width() > maxImageSide || picture.height() > maxImageSide)
        picture = picture.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {picture.convertToFormat(QImage::Format_RGBA8888)};
}

} // namespace

Q_DECLARE_METATYPE(NotificationImageData)

QDBusArgument &operator<<(QDBusArgument &argument, const NotificationImageData &data)
{
    const QImage &image = data.image;
    argument.beginStructure();
    // The order and the types make up the signature, so neither may change: width, height, bytes
    // per row, alpha flag, bits per sample, channels, pixels. The cast to int is needed because
    // bytesPerLine() is wider and would go out as another D-Bus type. A 256 x 128 picture has rows
    // of 1024 bytes and 131072 bytes of pixels.
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    argument.endStructure();
    return argument;
}

// The reverse of the operator above, reading the fields in the same order; qDBusRegisterMetaType
// needs both directions.
const QDBusArgument &operator>>(const QDBusArgument &argument, NotificationImageData &data)
{
    int width = 0, height = 0, rowStride = 0, bitsPerSample = 0, channels = 0;
    bool hasAlpha = false;
    QByteArray bytes;
    argument.beginStructure();
    argument >> width >> height >> rowStride >> hasAlpha >> bitsPerSample >> channels >> bytes;
    argument.endStructure();
    // This QImage only borrows the buffer of the local byte array, so copy() has to take the
    // pixels before that array is destroyed.
    data.image = QImage(reinterpret_cast<const uchar *>(bytes.constData()), width, height, rowStride,
                        QImage::Format_RGBA8888)
                     .copy();
    return argument;
}

void DesktopNotifier::notify(const QString &title, const QString &informativeText, const QVariantMap &extraHints)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        debugLog(QStringLiteral("showNotificationWithTitle:no session bus:[%1] [%2]").arg(title, informativeText));
        fallBack(title, informativeText);
        return;
    }
    // The sound is inserted after the caller's hints and so replaces a "sound-name" among them.
    QVariantMap hints = extraHints;
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    const QString service = m_service.isEmpty() ? QStringLiteral("org.freedesktop.Notifications") : m_service;
    QDBusMessage message = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("Notify"));
    // Notify's arguments in the order it expects: program name, id of a notification to replace (0
    // for a new one), icon, title, text, actions, hints, and a display time of -1, which leaves
    // the choice to the service. The uint and int casts fix the D-Bus types.
    message << QStringLiteral("Vellumar") << uint(0) << QString() << title << informativeText << QStringList()
            << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    // The watcher is its own context object because the notifier is not a QObject. The connection
    // therefore doesn't end with the notifier, and the weak pointer has to tell whether "this" may
    // still be used.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, alive = std::weak_ptr<int>(m_alive), title, informativeText](QDBusPendingCallWatcher *call) {
                         const QDBusPendingReply<uint> reply = *call;
                         // Deleted later, not at once, because the watcher is still emitting the
                         // signal that runs this lambda.
                         call->deleteLater();
                         if (!reply.isError())
                             return;
                         debugLog(QStringLiteral("showNotificationWithTitle:error:%1").arg(reply.error().message()));
                         if (alive.lock())
                             fallBack(title, informativeText);
                     });
}

void DesktopNotifier::fallBack(const QString &title, const QString &informativeText)
{
    // The handler is copied under the lock and called after its release, so it may itself call
    // setFallback or post a notification without locking the mutex twice.
    Handler fallback;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fallback = m_fallback;
    }
    if (fallback)
        fallback(title, informativeText, QString());
}

void DesktopNotifier::setFallback(Handler fallback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fallback = std::move(fallback);
}

void DesktopNotifier::setServiceName(const QString &service)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_service = service;
}

void DesktopNotifier::setNotificationHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

// Returns true when a handler has taken the notification, and the caller must then not show it.
// The handler runs later on the main queue from its own copy, so replacing it meanwhile doesn't
// affect notifications already queued.
bool DesktopNotifier::divert(const QString &title, const QString &informativeText, const QString &imagePath)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handler;
    }
    if (!handler)
        return false;
    DispatchQueue::main()->async([handler, title, informativeText, imagePath] {
        handler(title, informativeText, imagePath);
    });
    return true;
}

void DesktopNotifier::showNotificationWithTitle(const QString &title, const QString &informativeText,
                                              const QString &imagePath)
{
    if (divert(title, informativeText, imagePath))
        return;
    DispatchQueue::main()->async([this, alive = std::weak_ptr<int>(m_alive), title, informativeText, imagePath] {
        // The notifier may have been destroyed between posting and running; m_alive goes with it
        // and the lock then fails.
        if (!alive.lock())
            return;
        QVariantMap hints;
        if (!imagePath.isEmpty())
            hints.insert(QStringLiteral("image-path"), imagePath);
        notify(title, informativeText, hints);
    });
}

void DesktopNotifier::showNotificationWithImage(const QString &title, const QString &informativeText,
                                              const QImage &image)
{
    if (divert(title, informativeText, QString()))
        return;
    DispatchQueue::main()->async([this, alive = std::weak_ptr<int>(m_alive), title, informativeText, image] {
        if (!alive.lock())
            return;
        // A function-local static, so the type is registered once, before the first picture is put
        // on the bus.
        static const QMetaType registered = qDBusRegisterMetaType<NotificationImageData>();
        Q_UNUSED(registered);
        QVariantMap hints;
        // A null image leaves out the hint, and the notification appears with its text alone.
        if (!image.isNull())
            hints.insert(QStringLiteral("image-data"), QVariant::fromValue(notificationImage(image)));
        notify(title, informativeText, hints);
    });
}
