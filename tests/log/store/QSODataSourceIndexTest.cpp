#include "platform/Clock.h"
#include "tests/log/store/HeldLock.h"
#include "tests/log/store/QSODataSourceFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>

#include <thread>

namespace {

class IndexTest : public QSODataSourceFixture
{
protected:
    void holdSetsLockWhile(const std::function<void()> &work)
    {
        HeldLock holder(source->log_sets_lock());
        work();
    }
    void makeNotes(const QStringList &names)
    {
        QDir().mkpath(host.notePath());
        for (const QString &name : names) {
            QFile file(host.notePath() + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
};

TEST_F(IndexTest, RebuildIndexesTheLogAsItIsNow)
{
    const QSORecord k1 = contact(QStringLiteral("K1ABC"));
    k1->setQsl_received(QStringLiteral("Y"));
    ASSERT_TRUE(source->addRecord(k1, false));
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("W1AW")), false));
    // A delete leaves the log without W1AW and the sets untouched until the rebuild.
    ASSERT_TRUE(source->replaceLog({k1}, source->indexSets()));
    const LogIndexSets before = source->indexSets();
    EXPECT_TRUE(before.callsInLogSet.contains(QStringLiteral("W1AW")));

    LogCapture log;
    source->createLogIndexSetsAsync();
    drainAll();
    const LogIndexSets after = source->indexSets();
    EXPECT_EQ(after.callsInLogSet, QSet<QString>{QStringLiteral("K1ABC")});
    EXPECT_EQ(after.confirmedCallsInLogSet, QSet<QString>{QStringLiteral("K1ABC")});
    EXPECT_EQ(after.baseCallSignCount, (QHash<QString, int>{{QStringLiteral("K1ABC"), 1}}));
    EXPECT_TRUE(before.callsInLogSet.contains(QStringLiteral("W1AW"))) << "a reader's copy stays as it was";
    EXPECT_TRUE(log.contains(QStringLiteral("indexingSetsDone:unique calls: 1/1, grids: 0")));
    EXPECT_EQ(host.uniqueCallsTexts(), (QStringList{QString(), QStringLiteral("1/1")}));
}

TEST_F(IndexTest, RebuildThatCannotGetTheLockChangesNothing)
{
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K1ABC")), false));
    ASSERT_TRUE(source->replaceLog({}, source->indexSets()));
    source->setLockDeadline(std::chrono::milliseconds(20));
    LogCapture log;
    holdSetsLockWhile([this] { source->createLogIndexSetsSync(); });
    drainAll();
    EXPECT_TRUE(log.contains(QStringLiteral("createLogIndexSets:timed out waiting for log_sets_lock")));
    EXPECT_FALSE(log.contains(QStringLiteral("indexingSetsDone:")));
    EXPECT_EQ(source->indexSets().callsInLogSet, QSet<QString>{QStringLiteral("K1ABC")});
    EXPECT_TRUE(host.uniqueCallsTexts().isEmpty());
}

TEST_F(IndexTest, AddThatCannotGetTheSetsLockStillLogsTheContact)
{
    source->setLockDeadline(std::chrono::milliseconds(20));
    LogCapture log;
    holdSetsLockWhile([this] { EXPECT_TRUE(source->addRecord(contact(QStringLiteral("K1ABC")), false)); });
    EXPECT_TRUE(log.contains(QStringLiteral("addRecord:timed out waiting for log_sets_lock")));
    EXPECT_TRUE(source->indexSets().callsInLogSet.isEmpty());
    EXPECT_EQ(source->getFullLogSnapShot()->size(), 1);
    source->createLogIndexSetsSync();
    EXPECT_TRUE(source->indexSets().callsInLogSet.contains(QStringLiteral("K1ABC")));
}

TEST_F(IndexTest, WorkedTodayIsNotAgedUntilTheNextRebuild)
{
    ManualClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC));
    const QSORecord recent = contact(QStringLiteral("K1ABC"), clock.now().addSecs(-23 * 3600 - 60));
    ASSERT_TRUE(source->addRecord(recent, false));
    ASSERT_EQ(source->workedTodayArray().size(), 1);
    EXPECT_NE(source->workedTodayArray().first().get(), recent.get()) << "a copy, not the logged record";

    clock.advanceSeconds(2 * 3600);
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("W1AW")), false));
    EXPECT_EQ(source->workedTodayArray().size(), 1);
    source->createLogIndexSetsSync();
    EXPECT_TRUE(source->workedTodayArray().isEmpty());
}

TEST_F(IndexTest, IndexingDoneScansTheNotesFolder)
{
    makeNotes({QStringLiteral("k1abc notes.rtf"), QStringLiteral("readme.txt"), QStringLiteral("W1AW notes.pdf")});
    LogCapture log;
    source->indexingSetsDone();
    drainAll();
    EXPECT_EQ(source->noteFileSet(), QSet<QString>{QStringLiteral("K1ABC")});
    EXPECT_TRUE(source->noteFileExists(QStringLiteral("K1ABC")));
    EXPECT_FALSE(source->noteFileExists(QStringLiteral("W1AW")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("createNoteIndexSetAsync: 1 note file, elapsed:[")));
    EXPECT_TRUE(log.contains(QStringLiteral("ms. ") + host.notePath()));
    EXPECT_GE(host.reloads(), 1);
    EXPECT_FALSE(source->noteIndexRunning());

    source->addNoteFileCall(QStringLiteral("w1aw"));
    EXPECT_TRUE(source->noteFileExists(QStringLiteral("w1aw")));
}

TEST_F(IndexTest, UnreadableNotesFolderLeavesTheNoteSetEmpty)
{
    source->addNoteFileCall(QStringLiteral("K1ABC"));
    LogCapture log;
    source->createNoteIndexSetAsync();
    drainAll();
    EXPECT_TRUE(log.hasLineStartingWith(
        QStringLiteral("createNoteIndexSetAsync:contentsOfDirectoryAtPath:[%1]\nerror:[").arg(host.notePath())));
    EXPECT_TRUE(log.contains(QStringLiteral("createNoteIndexSetAsync: 0 note files")));
    EXPECT_TRUE(source->noteFileSet().isEmpty());
}

TEST_F(IndexTest, SecondNoteScanIsRefusedWhileOneIsPending)
{
    std::atomic<bool> release{false};
    source->queues().index->async([&release] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    LogCapture log;
    source->createNoteIndexSetAsync();
    source->createNoteIndexSetAsync();
    release = true;
    drainAll();
    EXPECT_EQ(log.count(QStringLiteral("createNoteIndexSetAsync is already running")), 1);
    EXPECT_EQ(log.count(QStringLiteral("createNoteIndexSetAsync: 0 note files")), 1);
}

TEST_F(IndexTest, JobHoldingTheBusyMarkAddsUnderItWhileOthersWait)
{
    const LogBusyToken import = source->lockDatabase();
    ASSERT_TRUE(import);
    EXPECT_FALSE(source->lockDatabase());
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K1ABC")), false, import));
    EXPECT_TRUE(source->holdsDatabase(import)) << "the add under the job's mark leaves it set";

    source->setLockDeadline(std::chrono::milliseconds(30));
    LogCapture log;
    EXPECT_FALSE(source->addRecord(contact(QStringLiteral("W1AW")), false));
    EXPECT_TRUE(log.contains(QStringLiteral("addRecord:timed out waiting for the busy log, W1AW not logged")));
    EXPECT_EQ(cli(QStringLiteral("SELECT call FROM qso_table_v008;")), QStringLiteral("'K1ABC'"));

    source->setLockDeadline(TestWait::limit);
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_TRUE(source->unlockDatabase(import));
    });
    EXPECT_TRUE(source->addRecord(contact(QStringLiteral("W1AW")), false));
    finisher.join();
    EXPECT_FALSE(source->dataBaseBusy());
    EXPECT_FALSE(source->unlockDatabase(import)) << "a spent token frees nothing";

    source->lockDatabaseForGood();
    source->setLockDeadline(std::chrono::milliseconds(10));
    EXPECT_FALSE(source->lockDatabase());
    EXPECT_FALSE(source->addRecord(contact(QStringLiteral("G4ABC")), false));
}

} // namespace
