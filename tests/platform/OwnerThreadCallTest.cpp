#include "platform/OwnerThreadCall.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

// The job runs on the owner's thread while the caller, on another, waits;
// on the owner's own thread it runs in place.
TEST(OwnerThreadCall, TheJobRunsOnTheOwnersThreadAndIsWaitedFor)
{
    QObject owner;
    QThread *ran = nullptr;
    EXPECT_TRUE(runOnOwnerThread(&owner, [&] { ran = QThread::currentThread(); }, 0ms));
    EXPECT_EQ(ran, owner.thread());

    ran = nullptr;
    std::atomic<bool> answered{false};
    bool result = false;
    std::thread caller([&] {
        result = runOnOwnerThread(&owner, [&] { ran = QThread::currentThread(); }, 60s);
        answered = true;
    });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    caller.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ran, owner.thread());
}

// An owner thread that does not take the job in time does not hold the
// caller: the answer is false, and the job still runs when the thread does.
TEST(OwnerThreadCall, AnOwnerThreadThatDoesNotAnswerIsNotWaitedForPastTheLimit)
{
    QObject owner;
    std::atomic<bool> ran{false};
    bool result = true;
    std::thread caller([&] { result = runOnOwnerThread(&owner, [&] { ran = true; }, 50ms); });
    caller.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(runOnOwnerThread(nullptr, [] {}, 0ms));
}
