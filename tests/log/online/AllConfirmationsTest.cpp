#include "log/online/AllConfirmations.h"
#include "log/online/OnlineLogbooks.h"
#include "tests/log/online/FakeOnlineLogbookHost.h"
#include "tests/log/store/QSODataSourceFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include "platform/DispatchQueue.h"

#include <array>

namespace {

// The command over three stand-in services whose downloads the test ends.
class AllConfirmationsTest : public QSODataSourceFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because it provides source, which the connection and OnlineLogbooks
        // below both need.
        QSODataSourceFixture::SetUp();
        QObject::connect(source.get(), &QSODataSource::statusChanged, source.get(),
                         [this](const QString &text) { statusLines.append(text); });
        logbooks = std::make_unique<OnlineLogbooks>(fake, *source);
        // One millisecond each, so a run does not sit out its pauses. serviceLimit keeps its
        // default; a test that needs another value sets it before makeCommand, which hands waits
        // to the command.
        waits.beforeFirst = waits.pollStep = waits.afterService = waits.beforeDone = std::chrono::milliseconds(1);
    }

    void TearDown() override
    {
        // Takes things down in reverse: the command refers to logbooks and to marks inside it, and
        // logbooks was given the source.
        command.reset();
        logbooks.reset();
        QSODataSourceFixture::TearDown();
    }

    // takesPart[i]: whether service i is set up; a started download ends by
    // itself unless endsAlone is off for it.
    void makeCommand(std::array<bool, 3> takesPart, std::array<bool, 3> endsAlone = {true, true, true})
    {
        std::atomic_bool *marks[] = {&logbooks->lotwConfirmationsRunning(), &logbooks->eqslConfirmationsRunning(),
                                     &logbooks->qrzlConfirmationsRunning()};
        const char *names[] = {"downloadLoTWReport", "downloadeQSLReport", "downloadQRZReport"};
        std::vector<AllConfirmations::Service> services;
        for (int i = 0; i < 3; ++i) {
            // Notes the question even when the answer is no, so asked can hold 0, 1, 2 while
            // started stays empty. takesPart is captured by value because the callback runs after
            // makeCommand has returned.
            services.push_back({QLatin1String(names[i]), [this, i, takesPart] {
                                    asked.append(i);
                                    return takesPart[size_t(i)];
                                },
                                [this, i, mark = marks[i], ends = endsAlone[size_t(i)]] {
                                    started.append(i);
                                    startedWhileRunning.append(mark->load());
                                    // The mark is cleared by a later block on the main queue, so
                                    // the download still counts as running when this callback
                                    // returns. With ends off, the mark stays up until the test
                                    // clears it.
                                    if (ends)
                                        DispatchQueue::main()->async([mark] { *mark = false; });
                                },
                                marks[i], i < 2});
        }
        command = std::make_unique<AllConfirmations>(*logbooks, std::move(services), waits);
    }

    // Looks through all lines gathered so far, so a test that runs the command twice must clear
    // statusLines before the second run, or the wait would end at once.
    bool finished() const { return statusLines.contains(QStringLiteral("All Logbook Confirmations complete")); }

    FakeOnlineLogbookHost fake;
    std::unique_ptr<OnlineLogbooks> logbooks;
    AllConfirmations::Waits waits;
    std::unique_ptr<AllConfirmations> command;
    QList<int> asked, started;
    QList<bool> startedWhileRunning;
    QStringList statusLines;
};

TEST_F(AllConfirmationsTest, OnlyTheServicesSetUpRunInTheirOrder)
{
    makeCommand({false, false, true});
    LogCapture log;
    command->allConfirmations();
    // All three are asked before allConfirmations returns, ahead of any download.
    EXPECT_EQ(asked, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(started.isEmpty()); // the first download starts a moment later
    ASSERT_TRUE(TestWait::until([&] { return finished(); }));
    EXPECT_EQ(started, QList<int>{2});
    // The mark was already up when the start callback ran: the command raises it, not the service.
    EXPECT_EQ(startedWhileRunning, QList<bool>{true});
    EXPECT_EQ(statusLines.first(), QStringLiteral("Requesting all Logbook Confirmations"));
    EXPECT_EQ(log.count(QStringLiteral("allConfirmations:downloadQRZReport start")), 1);
    EXPECT_EQ(log.count(QStringLiteral("allConfirmations:downloadQRZReport done")), 1);
    EXPECT_EQ(log.count(QStringLiteral("allConfirmations:downloadLoTWReport")), 0);
    EXPECT_FALSE(command->running());

    started.clear();
    statusLines.clear();
    makeCommand({true, true, true});
    command->allConfirmations();
    ASSERT_TRUE(TestWait::until([&] { return finished(); }));
    EXPECT_EQ(started, (QList<int>{0, 1, 2}));
}

TEST_F(AllConfirmationsTest, WithNoServiceTheClosingMessageFollows)
{
    makeCommand({false, false, false});
    command->allConfirmations();
    ASSERT_TRUE(TestWait::until([&] { return finished(); }));
    // Comparing the whole list also shows that no other line came between the two.
    EXPECT_EQ(statusLines, (QStringList{"Requesting all Logbook Confirmations", "All Logbook Confirmations complete"}));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(fake.prepared, 2);
}

// The next service waits while the download runs; a download that outlives
// the limit is left to end by itself and the next one starts.
TEST_F(AllConfirmationsTest, NextServiceWaitsForTheRunningMarkOrTheLimit)
{
    // LoTW never ends here, so eQSL can start only because the 50 ms have run out.
    waits.serviceLimit = std::chrono::milliseconds(50);
    makeCommand({true, true, false}, {false, true, true});
    command->allConfirmations();
    ASSERT_TRUE(TestWait::until([&] { return finished(); }));
    EXPECT_EQ(started, (QList<int>{0, 1}));
    EXPECT_TRUE(logbooks->lotwConfirmationsRunning()); // never ended by the command

    // A running download holds the next one back until its mark clears.
    waits.serviceLimit = std::chrono::hours(1);
    // The new limit has to be in waits before the command is made. With an hour to go, only a
    // cleared mark can let eQSL start within the test's wait.
    makeCommand({true, true, false}, {false, true, true});
    started.clear();
    statusLines.clear();
    command->allConfirmations();
    ASSERT_TRUE(TestWait::until([&] { return started.size() == 1; }));
    // Repeated draining gives a second download that started too early the chance to show up in
    // started.
    for (int round = 0; round < 20; ++round)
        drainAll();
    EXPECT_EQ(started, QList<int>{0});
    logbooks->lotwConfirmationsRunning() = false;
    ASSERT_TRUE(TestWait::until([&] { return finished(); }));
    EXPECT_EQ(started, (QList<int>{0, 1}));
}

TEST_F(AllConfirmationsTest, ASecondRunDuringARunIsRefused)
{
    makeCommand({true, false, false}, {false, true, true});
    command->allConfirmations();
    ASSERT_TRUE(TestWait::until([&] { return started.size() == 1; }));
    command->allConfirmations();
    ASSERT_TRUE(TestWait::until(
        [&] { return statusLines.contains(QStringLiteral("All Logbook Confirmations are already running")); }));
    // Still a single round of questions: the refused call did not ask the services again.
    EXPECT_EQ(asked, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(logbooks->lotwConfirmationsRunning());
    // Ends the download by hand so the first run can close; started then still holds a single
    // entry.
    logbooks->lotwConfirmationsRunning() = false;
    ASSERT_TRUE(TestWait::until([&] { return finished(); }));
    EXPECT_EQ(started, QList<int>{0});
}

} // namespace
