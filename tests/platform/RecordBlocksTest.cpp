#include "platform/RecordBlocks.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace {

// Counts the records alive; its text lives on the heap, so a record whose
// block went too early shows as a use after free.
struct CountedRecord
{
    explicit CountedRecord(int number, int &alive)
        : text(QStringLiteral("record %1").arg(number))
        , alive(alive)
    {
        ++alive;
    }
    ~CountedRecord() { --alive; }
    CountedRecord(const CountedRecord &) = delete;
    CountedRecord &operator=(const CountedRecord &) = delete;
    QString text;
    int &alive;
};

struct LargeRecord
{
    char bytes[8192] = {};
};

} // namespace

// Records outlive the maker and their neighbours: each block stays until the
// last record made in it is gone, whatever the order they go in.
TEST(RecordBlocksTest, RecordsOutliveTheMakerAndTheirNeighbours)
{
    int alive = 0;
    std::vector<std::shared_ptr<CountedRecord>> records;
    {
        // Small blocks, so the records fill several.
        RecordBlocks blocks(4096);
        for (int number = 0; number < 100; ++number)
            records.push_back(blocks.makeShared<CountedRecord>(number, alive));
    }
    ASSERT_EQ(alive, 100);
    // Every other record first, then the rest from the end.
    for (std::size_t at = 0; at < records.size(); at += 2)
        records[at].reset();
    EXPECT_EQ(alive, 50);
    for (std::size_t at = 1; at < records.size(); at += 2)
        EXPECT_EQ(records[at]->text, QStringLiteral("record %1").arg(at));
    while (!records.empty())
        records.pop_back();
    EXPECT_EQ(alive, 0);
}

// A record larger than a block gets a block of its own, and a weak pointer
// keeps the memory until it too is gone.
TEST(RecordBlocksTest, LargeRecordsAndWeakPointersAreServed)
{
    RecordBlocks blocks(4096);
    std::shared_ptr<LargeRecord> large = blocks.makeShared<LargeRecord>();
    large->bytes[sizeof(large->bytes) - 1] = 'x';
    const std::weak_ptr<LargeRecord> watcher = large;
    std::shared_ptr<LargeRecord> second = blocks.makeShared<LargeRecord>();
    EXPECT_NE(large.get(), second.get());
    large.reset();
    EXPECT_TRUE(watcher.expired());
    EXPECT_EQ(second->bytes[0], 0);
}
