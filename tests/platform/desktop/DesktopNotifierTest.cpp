/*
 * Checks where a notification ends up when it is posted from a worker queue, when the handler
 * changes, and when the desktop cannot show it. Heard supplies handlers that write each
 * notification as one "who:title|text|image" line and note the thread they ran on. The tests post
 * first, then drain the main queue or poll, and only then compare the lines, because delivery
 * happens after the posting call.
 */
#include "platform/desktop/DesktopNotifier.h"
#include "platform/DispatchQueue.h"
#include "tests/support/TestWait.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// What the handlers heard; filled on the main thread.
struct Heard
{
    std::mutex mutex;
    QStringList lines;
    // Once true it stays true, so a single call on a wrong thread is not hidden by later correct
    // ones.
    bool offMainThread = false;

    // The handler keeps a pointer to this object, which therefore has to outlive the last
    // delivery.
    DesktopNotifier::Handler handler(const QString &who)
    {
        return [this, who](const QString &title, const QString &text, const QString &image) {
            std::lock_guard lock(mutex);
            offMainThread = offMainThread || !DispatchQueue::isMainThread();
            lines.append(who + QLatin1Char(':') + title + QLatin1Char('|') + text + QLatin1Char('|') + image);
        };
    }
};

} // namespace

// Posted from any queue, shown on the main one, by the handler installed at
// the moment of posting.
TEST(DesktopNotifier, NotificationsFromAnyQueueReachTheCurrentHandlerOnTheMainThread)
{
    DesktopNotifier notifier;
    Heard heard;
    notifier.setNotificationHandler(heard.handler(QStringLiteral("first")));
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.test_notifier_queue"));
    queue->async([&] {
        notifier.showNotificationWithTitle(QStringLiteral("Logged"), QStringLiteral("K1ABC 20M"),
                                           QStringLiteral("/tmp/k1abc.png"));
    });
    // Makes sure the first post is made before the handler is replaced. Its delivery may still be
    // waiting on the main queue, yet it must reach "first", the handler in place when it was
    // posted.
    ASSERT_TRUE(queue->drain(TestWait::limit));
    notifier.setNotificationHandler(heard.handler(QStringLiteral("second")));
    notifier.showNotificationWithTitle(QStringLiteral("Network Change"), QStringLiteral("Network is available"), {});
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));

    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.lines, (QStringList{QStringLiteral("first:Logged|K1ABC 20M|/tmp/k1abc.png"),
                                        QStringLiteral("second:Network Change|Network is available|")}));
    EXPECT_FALSE(heard.offMainThread);
}

// No session bus, or no notification service on it: the news reaches the
// fallback on the main thread instead of being lost.
TEST(DesktopNotifier, ANotificationTheDesktopCannotShowReachesTheFallback)
{
    DesktopNotifier notifier;
    // No handler is set here, so the notifier has to turn to the desktop, and under this name
    // nobody answers.
    notifier.setServiceName(QStringLiteral("org.quenbrysoftware.NoNotificationService"));
    Heard heard;
    notifier.setFallback(heard.handler(QStringLiteral("fallback")));
    notifier.showNotificationWithTitle(QStringLiteral("Rotor disconnected"), QStringLiteral("Connection closed"), {});
    // A null picture and an empty path both leave the image part empty, so the two lines end in
    // "|".
    notifier.showNotificationWithImage(QStringLiteral("K1ABC"), QStringLiteral("Uploaded"), QImage());
    ASSERT_TRUE(TestWait::until([&] {
        std::lock_guard lock(heard.mutex);
        return heard.lines.size() == 2;
    }));
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.lines, (QStringList{QStringLiteral("fallback:Rotor disconnected|Connection closed|"),
                                        QStringLiteral("fallback:K1ABC|Uploaded|")}));
    EXPECT_FALSE(heard.offMainThread);
}
