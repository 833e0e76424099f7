/*
 * Checks the way an alert takes from any thread, through the main dispatch queue, to the presenter
 * function that shows it. The tests run on the main thread and have to drain that queue themselves
 * before they look at the outcome.
 */
#include "core/UserAlert.h"
#include "platform/DispatchQueue.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class UserAlertTest : public ::testing::Test
{
protected:
    // The presenter is set through a static call and would outlast the test, so it is removed
    // here, after the queue has been emptied.
    void TearDown() override
    {
        DispatchQueue::main()->drain(TestWait::limit);
        UserAlertPresenter::setPresenter({});
    }
};

TEST_F(UserAlertTest, AlertFromAWorkerIsPresentedOnTheMainThread)
{
    QList<UserAlert> shown;
    bool onMainThread = false;
    UserAlertPresenter::setPresenter([&](const UserAlert &alert) {
        onMainThread = DispatchQueue::isMainThread();
        shown.append(alert);
    });
    std::thread worker([] { UserAlertPresenter::presentWarning(QStringLiteral("title"), QStringLiteral("detail")); });
    worker.join();
    // The worker has returned from presentWarning, yet nothing is shown: the alert waits in the
    // main queue and the caller did not wait for it.
    EXPECT_TRUE(shown.isEmpty());
    DispatchQueue::main()->drain(TestWait::limit);

    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(shown.first().message, QStringLiteral("title"));
    EXPECT_EQ(shown.first().informativeText, QStringLiteral("detail"));
    EXPECT_EQ(shown.first().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(shown.first().style, UserAlert::Style::Warning);
}

// Nobody to show it: the alert is logged under its origin and dismissed with
// its first button, so whoever waits for the answer goes on.
TEST_F(UserAlertTest, AlertNobodyShowsIsLoggedAndDismissed)
{
    // No button has index -1, so a 0 later proves that the callback ran.
    int answer = -1;
    UserAlert alert;
    alert.message = QStringLiteral("lost");
    alert.informativeText = QStringLiteral("alert");
    alert.buttons = {QStringLiteral("Quit"), QStringLiteral("Cancel")};
    alert.onDismiss = [&answer](int button) { answer = button; };
    LogCapture log;
    UserAlertPresenter::present(alert);
    alert.origin = QStringLiteral("runAsyncAlertOnMainThread");
    // The second alert has no callback, so dismissing it must cope with an empty one.
    alert.onDismiss = {};
    UserAlertPresenter::present(alert);
    DispatchQueue::main()->drain(TestWait::limit);

    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("UserAlert:lost alert")));
    EXPECT_TRUE(log.contains(QStringLiteral("runAsyncAlertOnMainThread:lost alert")));
}

} // namespace
