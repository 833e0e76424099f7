#include "tests/log/store/QSODataSourceFixture.h"
#include "tests/support/TestWait.h"

#include <thread>
#include <vector>

namespace {

constexpr int kWriters = 4;
constexpr int kContactsPerWriter = 40;
constexpr int kBatchEvery = 10;

class ConcurrencyTest : public QSODataSourceFixture
{
protected:
    static QString callOf(int writer, int index) { return QStringLiteral("W%1X%2").arg(writer).arg(index); }

    // A writer logs its contacts one by one and every few writes back the
    // ones it logged, retrying while another writer has the log.
    void runWriter(int writer)
    {
        QSOList pending;
        for (int index = 0; index < kContactsPerWriter; ++index) {
            const QSORecord qso = contact(callOf(writer, index), QDateTime::currentDateTimeUtc().addSecs(-60));
            qso->setQsl_received(index % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
            qso->setComments(QStringLiteral("written"));
            EXPECT_TRUE(source->addRecord(qso, index % 7 == 0));
            pending.append(qso);
            if (index % kBatchEvery == kBatchEvery - 1)
                writeAll(pending);
        }
    }
    // The long job holds the busy mark for its whole run.
    void runLongJob(int writer)
    {
        const LogBusyToken token = source->lockDatabaseWithin(TestWait::limit);
        ASSERT_TRUE(token);
        QSOList pending;
        for (int index = 0; index < kContactsPerWriter; ++index) {
            const QSORecord qso = contact(callOf(writer, index));
            qso->setComments(QStringLiteral("written"));
            EXPECT_TRUE(source->addRecord(qso, false, token));
            pending.append(qso);
        }
        EXPECT_EQ(source->writeQSOsToDisk(pending, QStringLiteral("import"), token), kContactsPerWriter);
        EXPECT_TRUE(source->unlockDatabase(token));
        source->createLogIndexSetsAsync();
    }
    void writeAll(QSOList &pending)
    {
        while (!pending.isEmpty()) {
            if (source->writeQSOsToDisk(pending, QStringLiteral("edit")) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Every contact of a snapshot is in the sets copied after it: a contact
    // is indexed before it joins the log, and rebuilds swap whole sets in.
    void runReader(const std::atomic<bool> &writing, int *rounds)
    {
        while (writing) {
            const auto snapshot = source->getQualifiedLogSnapShot();
            const LogIndexSets sets = source->indexSets();
            if (snapshot) {
                for (const QSORecord &qso : *snapshot)
                    ASSERT_TRUE(sets.callsInLogSet.contains(qso->call().toUpper())) << qso->call().toStdString();
            }
            for (const QSORecord &qso : source->workedTodayArray())
                ASSERT_FALSE(qso->call().isEmpty());
            source->noteFileExists(QStringLiteral("W1X1"));
            ++*rounds;
        }
    }
};

TEST_F(ConcurrencyTest, WritersAndReadersOfSnapshotsAndSets)
{
    std::atomic<bool> writing{true};
    int readerRounds[2] = {0, 0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 2; ++reader)
        readers.emplace_back([&, reader] { runReader(writing, &readerRounds[reader]); });
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters - 1; ++writer)
        writers.emplace_back([this, writer] { runWriter(writer); });
    writers.emplace_back([this] { runLongJob(kWriters - 1); });
    for (std::thread &writer : writers)
        writer.join();
    writing = false;
    for (std::thread &reader : readers)
        reader.join();
    drainAll();

    const int total = kWriters * kContactsPerWriter;
    EXPECT_GT(readerRounds[0] + readerRounds[1], 0);
    EXPECT_EQ(source->getFullLogSnapShot()->size(), total);
    EXPECT_EQ(source->indexSets().callsInLogSet.size(), total);
    EXPECT_EQ(source->indexSets().confirmedCallsInLogSet.size(), (kWriters - 1) * kContactsPerWriter / 2);
    EXPECT_EQ(source->workedTodayArray().size(), (kWriters - 1) * kContactsPerWriter);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(DISTINCT call) FROM qso_table_v008 WHERE comments='written';")),
              QString::number(total));
    EXPECT_FALSE(source->dataBaseBusy());
}

// A job republishes the shown list after every contact while readers on
// other threads each keep a snapshot over two more publishes (long enough
// for the copy it holds to come round as the spare): what they hold never
// changes under them and always lists the log's first contacts in order.
TEST_F(ConcurrencyTest, HeldShownSnapshotsStayFrozenWhileAJobRepublishes)
{
    constexpr int contacts = 150;
    std::atomic<bool> writing{true};
    const auto readHeld = [&] {
        while (writing) {
            const QSODataSource::ShownSnapshot held = source->shownLogSnapshot();
            // The contacts as first seen, in a buffer of the reader's own:
            // a copy of the list would share the snapshot's.
            std::vector<const QSOObject *> rows;
            for (const QSORecord &qso : *held)
                rows.push_back(qso.get());
            const qsizetype seen = qsizetype(rows.size());
            TestWait::until([&] { return !writing || source->shownLogSnapshot()->size() >= seen + 2; });
            ASSERT_EQ(held->size(), seen);
            for (qsizetype row = 0; row < seen; ++row) {
                ASSERT_EQ(held->at(row).get(), rows[size_t(row)]) << "row " << row;
                ASSERT_EQ(held->at(row)->call(), callOf(0, int(row)));
            }
        }
    };
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 2; ++reader)
        readers.emplace_back(readHeld);

    const LogBusyToken job = source->lockDatabaseWithin(TestWait::limit);
    ASSERT_TRUE(job);
    for (int index = 0; index < contacts; ++index) {
        ASSERT_TRUE(source->addRecord(contact(callOf(0, index)), false, job));
        source->publishPendingAdditions();
    }
    EXPECT_TRUE(source->unlockDatabase(job));
    writing = false;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(*source->shownLogSnapshot(), source->getFullLogArrayPointer());
}

} // namespace
