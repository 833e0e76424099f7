/*
 * Exercises a list shared between threads that serves as a queue, a stack and a set of unique
 * strings. Pushes go to the back; queuePop takes from the front and stackPop from the back, and
 * both answer an empty optional instead of waiting when nothing is there. The remaining tests look
 * at whole-list operations by comparing items() with the expected contents.
 */
#include "core/LockedArray.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromLatin1(item));
    return list;
}

} // namespace

TEST(LockedArrayTest, QueueAndStackPopFromTheirEnds)
{
    LockedArray<QString> array;
    EXPECT_FALSE(array.queuePop().has_value());
    EXPECT_FALSE(array.stackPop().has_value());
    EXPECT_TRUE(array.isEmpty());

    array.queuePush(QStringLiteral("A"));
    array.queuePush(QStringLiteral("B"));
    EXPECT_EQ(array.queuePop(), QStringLiteral("A"));
    // B is still in the list, so C goes behind it, and the two stack pops return C and then B.
    array.stackPush(QStringLiteral("C"));
    EXPECT_EQ(array.stackPop(), QStringLiteral("C"));
    EXPECT_EQ(array.stackPop(), QStringLiteral("B"));
    EXPECT_TRUE(array.isEmpty());
}

TEST(LockedArrayTest, ProducersAndConsumersOnOtherThreadsLoseNothing)
{
    LockedArray<int> array;
    constexpr int perProducer = 2000;
    std::vector<std::thread> threads;
    for (int p = 0; p < 3; ++p)
        threads.emplace_back([&, p] {
            // Producer p pushes the 2000 numbers from p * 2000, so the three together push 0 to
            // 5999 without a repeat. After sorting, index i must hold i; a lost or doubled item
            // breaks that.
            for (int i = 0; i < perProducer; ++i)
                array.queuePush(p * perProducer + i);
        });
    std::vector<int> taken;
    std::mutex takenMutex;
    std::atomic<bool> producing{true};
    for (int c = 0; c < 2; ++c)
        threads.emplace_back([&] {
            // Each consumer gathers privately and takes the mutex once at the end, so the
            // consumers contend on the array itself and not on the result list.
            std::vector<int> mine;
            for (;;) {
                // Read before the pop: an empty queue seen after the last
                // push is truly empty, while one seen before it is not.
                const bool lastPushDone = !producing;
                if (std::optional<int> item = array.queuePop())
                    mine.push_back(*item);
                else if (lastPushDone)
                    break;
            }
            std::lock_guard<std::mutex> guard(takenMutex);
            taken.insert(taken.end(), mine.begin(), mine.end());
        });
    // The producers sit at indexes 0 to 2 and must be joined before the flag is cleared. Clearing
    // it earlier would let a consumer find the queue empty and leave while pushes were still to
    // come.
    for (int p = 0; p < 3; ++p)
        threads[size_t(p)].join();
    producing = false;
    for (size_t c = 3; c < threads.size(); ++c)
        threads[c].join();
    std::sort(taken.begin(), taken.end());
    ASSERT_EQ(taken.size(), size_t(3 * perProducer));
    for (int i = 0; i < 3 * perProducer; ++i)
        ASSERT_EQ(taken[size_t(i)], i);
}

// The count is how many elements stay, not how many go: with 2, A B C D becomes C D. A list no
// longer than the count is left alone, and 0 empties it.
TEST(LockedArrayTest, RemoveOldestAfterCountKeepsTheNewestByPosition)
{
    struct Case
    {
        QStringList before;
        qsizetype count;
        QStringList after;
    };
    const Case cases[] = {
        {texts({"A", "B", "C", "D"}), 2, texts({"C", "D"})},
        // A later element equal to a dropped one is kept.
        {texts({"A", "B", "C", "A"}), 2, texts({"C", "A"})},
        {texts({"A", "B"}), 2, texts({"A", "B"})},
        {texts({"A", "B"}), 5, texts({"A", "B"})},
        {texts({"A", "B"}), 0, QStringList()},
    };
    for (const Case &c : cases) {
        LockedArray<QString> array(c.before);
        array.removeOldestAfterCount(c.count);
        EXPECT_EQ(array.items(), c.after) << c.before.join(QLatin1Char(',')).toStdString() << " / " << c.count;
    }
}

TEST(LockedArrayTest, RandomizedSortKeepsTheElementsAndMovesThem)
{
    LockedArray<int> single{7};
    EXPECT_EQ(single.randomizedSort().items(), QList<int>{7});

    QList<int> original;
    for (int i = 0; i < 50; ++i)
        original.append(i);
    LockedArray<int> array(original);
    QList<int> shuffled = array.randomizedSort().items();
    EXPECT_NE(shuffled, original); // one chance in 50! of a false alarm
    // Sorting the shuffled copy back shows that no element was lost, added or doubled.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, original);
}

TEST(LockedArrayTest, UniqueStringListOperations)
{
    LogCapture log;
    LockedArray<QString> array(texts({"K1ABC", "W1AW"}));
    array.addStringIfNeeded(QStringLiteral("W1AW"));
    EXPECT_EQ(array.items(), texts({"K1ABC", "W1AW"}));
    // Null and empty strings are both refused, with one log line each.
    array.addStringIfNeeded(QString());
    array.addStringIfNeeded(QStringLiteral(""));
    EXPECT_EQ(array.items(), texts({"K1ABC", "W1AW"}));
    EXPECT_EQ(log.count(QStringLiteral("addStringIfNeeded:null string")), 2);
    array.addStringIfNeeded(QStringLiteral("G4XYZ"));
    EXPECT_EQ(array.items(), texts({"K1ABC", "W1AW", "G4XYZ"}));

    // A plain append does not look for duplicates, so K1ABC now stands at both ends, and the
    // removal below must take out both.
    array.append(QStringLiteral("K1ABC"));
    array.removeStringIfPresent(QStringLiteral("K1ABC"));
    EXPECT_EQ(array.items(), texts({"W1AW", "G4XYZ"}));
    array.removeStringIfPresent(QString());
    EXPECT_EQ(array.count(), 2);

    LockedArray<QString> lines(texts({"", "ab", "abc", "a", "abcd"}));
    EXPECT_EQ(lines.removeLinesShorterThan(3).items(), texts({"abc", "abcd"}));
}
