/*
 * Posts a notification on a private D-Bus session bus and catches it again on the same connection,
 * checking that its dotted name is split into interface and signal name and that the values
 * survive as a variant map. The receiver has to be connected before posting, because a signal is
 * not kept for later listeners.
 */
#include "tests/sdr/radio/SessionBusNotificationTest.h"

#include "sdr/radio/SessionBusNotification.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

// Runs only inside a private session bus (run-with-session-bus.sh), which
// the test program's own ctest entry provides.
TEST(SessionBusNotification, ArrivesAsSignalOfTheMakersInterface)
{
    if (qEnvironmentVariable("VELLUMAR_SESSION_BUS") != QLatin1String("private"))
        GTEST_SKIP() << "needs a private session bus";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    SessionBusNotificationReceiver receiver;
    // The empty service name accepts the signal from any sender.
    ASSERT_TRUE(bus.connect(QString(), QStringLiteral("/com/quenbrysoftware"), QStringLiteral("com.quenbrysoftware"),
                            QStringLiteral("new_dx_spot"), QStringLiteral("a{sv}"), &receiver,
                            SLOT(notify(QVariantMap))));

    // A name outside the com.quenbrysoftware prefix is refused with false.
    EXPECT_FALSE(postSessionBusNotification(bus, QStringLiteral("org.example.new_dx_spot"), {}));
    ASSERT_TRUE(postSessionBusNotification(bus, QStringLiteral("com.quenbrysoftware.new_dx_spot"),
                                           {{QStringLiteral("combinedCallsign"), QStringLiteral("K1ABC")},
                                            {QStringLiteral("megahertz"), 14.025}}));
    // Delivery needs the event loop, so the map is not there when the post returns.
    ASSERT_TRUE(TestWait::until([&] { return !receiver.received.isEmpty(); }));
    EXPECT_EQ(receiver.received.first().value(QStringLiteral("combinedCallsign")), QStringLiteral("K1ABC"));
    EXPECT_EQ(receiver.received.first().value(QStringLiteral("megahertz")).toDouble(), 14.025);
}

} // namespace
