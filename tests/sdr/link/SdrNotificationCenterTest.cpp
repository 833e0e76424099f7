/*
 * Checks that notifications posted from another thread reach their observers on the main queue,
 * and that removing an observer takes effect even partway through a round. The tests share one
 * default center and their observers capture local variables by reference, so observers must be
 * removed before a test returns.
 */
#include "sdr/link/SdrNotificationCenter.h"

#include "platform/DispatchQueue.h"
#include "tests/support/TestWait.h"

#include <thread>
#include <gtest/gtest.h>
#include <atomic>

TEST(SdrNotificationCenterTest, ObserversHearTheirNameOnTheMainQueue)
{
    SdrNotificationCenter &center = SdrNotificationCenter::defaultCenter();
    QStringList heard;
    std::atomic<bool> onMainThread{true};
    const auto named = center.addObserver(QStringLiteral("one"), [&](const SdrNotification &n) {
        // Once false, the flag stays false, so a single call off the main thread fails the test.
        onMainThread = onMainThread && DispatchQueue::isMainThread();
        heard << QStringLiteral("named:") + n.name + QLatin1Char(':') + n.userInfo.value(QStringLiteral("sender")).toString();
    });
    // An empty name subscribes to notifications of any name.
    const auto every = center.addObserver(QString(), [&](const SdrNotification &n) {
        heard << QStringLiteral("every:") + n.name;
        // "one" carries no object and adds no number; "two" adds 42, which makes four entries in
        // all.
        if (auto value = n.objectAs<int>())
            heard << QString::number(*value);
    });

    std::thread poster([&] {
        center.post({QStringLiteral("one"), {}, {{QStringLiteral("sender"), QStringLiteral("a")}}});
        center.post({QStringLiteral("two"), std::make_shared<int>(42), {}}, std::chrono::milliseconds(20));
    });
    // The main thread blocks here without serving its queue, so post must return before delivery
    // or the join would never end.
    poster.join();
    ASSERT_TRUE(TestWait::until([&] { return heard.size() == 4; }));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("named:one:a"), QStringLiteral("every:one"),
                                  QStringLiteral("every:two"), QStringLiteral("42")}));
    EXPECT_TRUE(onMainThread);

    center.removeObserver(named);
    center.removeObserver(every);
    center.post({QStringLiteral("one"), {}, {}});
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(heard.size(), 4) << "removed observers hear nothing";
}

TEST(SdrNotificationCenterTest, AnObserverRemovedDuringARoundIsNotCalled)
{
    SdrNotificationCenter &center = SdrNotificationCenter::defaultCenter();
    int laterCalls = 0;
    // Declared ahead of the first observer, which captures it by reference; its real value is
    // filled in before the round starts.
    SdrNotificationCenter::Token later = 0;
    const auto first = center.addObserver(QStringLiteral("x"), [&](const SdrNotification &) {
        center.removeObserver(later);
    });
    // Added second, so the first observer has removed it before its turn comes.
    later = center.addObserver(QStringLiteral("x"), [&](const SdrNotification &) { ++laterCalls; });
    center.post({QStringLiteral("x"), {}, {}});
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(laterCalls, 0);
    center.removeObserver(first);
}
