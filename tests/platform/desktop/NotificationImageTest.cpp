#include "platform/desktop/DesktopNotifier.h"
#include "tests/support/TestWait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QImage>
#include <QObject>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// The desktop's notification service as far as Notify goes, on a
// connection of its own so the call really travels over the bus.
class NotificationImageFakeService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QString summary;
    QVariantMap hints;
    bool called = false;

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &title, const QString &, const QStringList &,
                const QVariantMap &notificationHints, int)
    {
        summary = title;
        hints = notificationHints;
        called = true;
        return 1;
    }
};

} // namespace

// Run in a private session bus (ctest's desktop_notification_image): the
// picture arrives as the "image-data" hint, width, height and pixels intact.
TEST(NotificationImage, PictureTravelsAsImageData)
{
    if (qgetenv("VELLUMAR_SESSION_BUS") != "private")
        GTEST_SKIP() << "needs a private session bus";
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    ASSERT_TRUE(service.isConnected());
    NotificationImageFakeService fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    QImage picture(3, 2, QImage::Format_RGBA8888);
    picture.fill(QColor(10, 20, 30, 255));
    picture.setPixelColor(2, 1, QColor(200, 100, 50, 255));
    DesktopNotifier notifier;
    notifier.showNotificationWithImage(QStringLiteral("DXpedition Alarm"), QStringLiteral("3Y0J"), picture);
    ASSERT_TRUE(TestWait::until([&] { return fake.called; }));
    EXPECT_EQ(fake.summary, QStringLiteral("DXpedition Alarm"));
    EXPECT_FALSE(fake.hints.contains(QStringLiteral("image-path")));
    const QDBusArgument data = fake.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    int width = 0, height = 0, rowStride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
    data.beginStructure();
    data >> width >> height >> rowStride >> alpha >> bits >> channels >> bytes;
    data.endStructure();
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(channels, 4);
    const QImage received = QImage(reinterpret_cast<const uchar *>(bytes.constData()), width, height, rowStride,
                                   QImage::Format_RGBA8888);
    EXPECT_EQ(received.pixelColor(2, 1), QColor(200, 100, 50, 255));
    service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    // The bus tells the notifier's connection that the name went away: that
    // news is taken while the program runs, not posted into its end, where
    // nothing would deliver or free it.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    EXPECT_TRUE(TestWait::until(
        [bus] { return !bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
}

#include "NotificationImageTest.moc"
