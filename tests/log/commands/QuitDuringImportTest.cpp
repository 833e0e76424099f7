/*
 * Checks what happens to a quit request while an import occupies its queue. Each test builds a
 * guard from an import queue, a canned answer to the question and a callback that counts quits.
 * The guard's direct reply says whether the quit may go on now, while the callback is for a quit
 * put off until the import ends. RunningImport holds the queue busy until end() is called, and the
 * main queue is drained before the quits are counted, so that a late callback would show.
 */
#include "log/commands/QuitDuringImport.h"

#include "platform/DispatchQueue.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// An import queue whose one job (the running import) ends when the test says.
class RunningImport
{
public:
    RunningImport()
    {
        // The job blocks its serial queue until the promise is fulfilled. share() gives a future
        // that can be copied along with the lambda, which a plain std::future cannot.
        queue->async([ends = m_ends.get_future().share()] { ends.wait(); });
    }
    // Ends the job also when a failed assertion leaves the test early.
    ~RunningImport() { end(); }

    void end()
    {
        // A second set_value would throw, and end() runs twice when a test calls it before the
        // destructor does.
        if (!m_ended) {
            m_ended = true;
            m_ends.set_value();
        }
        queue->drain();
    }

    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("test_import_queue"));

private:
    std::promise<void> m_ends;
    bool m_ended = false;
};

struct Asked
{
    int answer = QuitDuringImport::KeepImporting;
    int times = 0;
    UserAlert alert;
};

// The callable keeps a reference to asked, so the tests declare asked before the guard that uses
// it.
QuitDuringImport::AskUser answering(Asked &asked)
{
    return [&asked](const UserAlert &alert) {
        ++asked.times;
        asked.alert = alert;
        return asked.answer;
    };
}

} // namespace

TEST(QuitDuringImport, AQuitWithoutAnImportGoesOnUnasked)
{
    const DispatchQueuePtr idle = DispatchQueue::createSerial(QStringLiteral("test_idle_import_queue"));
    Asked asked;
    int quits = 0;
    QuitDuringImport guard(idle, answering(asked), [&quits] { ++quits; });
    EXPECT_FALSE(guard.importRunning());
    EXPECT_TRUE(guard.quitMayProceed());
    EXPECT_EQ(asked.times, 0);
    // Permission is given by the return value alone; the callback stays uncalled.
    EXPECT_EQ(quits, 0);
}

TEST(QuitDuringImport, TheOperatorChoosesBetweenStoppingTheImportWaitingForItAndGoingOn)
{
    const UserAlert alert = QuitDuringImport::alert();
    ASSERT_EQ(alert.buttons.size(), 3);
    // The enum values double as button positions, so the number the alert returns can be compared
    // with them directly.
    EXPECT_EQ(alert.buttons.at(QuitDuringImport::StopImportAndQuit), QStringLiteral("Stop Import and Quit"));
    EXPECT_EQ(alert.buttons.at(QuitDuringImport::QuitWhenImportEnds), QStringLiteral("Quit When Import Ends"));
    EXPECT_EQ(alert.buttons.at(QuitDuringImport::KeepImporting), QStringLiteral("Cancel"));

    const struct
    {
        int answer;
        bool proceeds;
    } cases[] = {{QuitDuringImport::StopImportAndQuit, true}, {QuitDuringImport::KeepImporting, false}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        RunningImport import;
        Asked asked;
        asked.answer = row.answer;
        int quits = 0;
        QuitDuringImport guard(import.queue, answering(asked), [&quits] { ++quits; });
        EXPECT_TRUE(guard.importRunning());
        EXPECT_EQ(guard.quitMayProceed(), row.proceeds);
        EXPECT_EQ(asked.times, 1);
        EXPECT_EQ(asked.alert.message, alert.message);
        import.end();
        DispatchQueue::main()->drain();
        // Neither answer leaves a quit behind for the import's end.
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(guard.quitPending());
    }
}

TEST(QuitDuringImport, AQuitWhenTheImportEndsWaitsForItAndThenQuitsOnce)
{
    RunningImport import;
    Asked asked;
    asked.answer = QuitDuringImport::QuitWhenImportEnds;
    int quits = 0;
    QuitDuringImport guard(import.queue, answering(asked), [&quits] { ++quits; });
    EXPECT_FALSE(guard.quitMayProceed());
    // Asked again meanwhile, with the same answer: still one quit.
    EXPECT_FALSE(guard.quitMayProceed());
    EXPECT_EQ(asked.times, 2);
    EXPECT_TRUE(guard.quitPending());
    DispatchQueue::main()->drain();
    EXPECT_EQ(quits, 0) << "quit before the import ended";

    import.end();
    ASSERT_TRUE(TestWait::until([&] { return quits > 0; }));
    // A second quit still queued would run here and raise the count to 2.
    DispatchQueue::main()->drain();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(guard.quitPending());
    // The import is over: the next quit asks nobody.
    EXPECT_TRUE(guard.quitMayProceed());
    EXPECT_EQ(asked.times, 2);
}

TEST(QuitDuringImport, AQuitLeftForTheImportsEndIsForgottenWithTheGuard)
{
    RunningImport import;
    Asked asked;
    asked.answer = QuitDuringImport::QuitWhenImportEnds;
    int quits = 0;
    {
        // The inner scope destroys the guard while its quit is still pending, so the import's end
        // must not call back.
        QuitDuringImport guard(import.queue, answering(asked), [&quits] { ++quits; });
        EXPECT_FALSE(guard.quitMayProceed());
    }
    import.end();
    DispatchQueue::main()->drain();
    EXPECT_EQ(quits, 0);
}
