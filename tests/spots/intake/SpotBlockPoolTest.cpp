// The pool of spot blocks: a spot let go lends its block to the next one,
// from whichever thread it was let go, and the pool stays bounded.

#include "spots/intake/SpotBlockPool.h"
#include "records/DXSpotObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, GCC defines __SANITIZE_ADDRESS__. The two conditions are
// nested because a preprocessor without __has_feature can't parse a call of it.
#define POOL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define POOL_TEST_ASAN 1
#endif
#ifdef POOL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

using Spot = std::shared_ptr<DXSpotObject>;

Spot pooledSpot()
{
    // allocate_shared puts the spot and its reference counts into one block, so the block asked of
    // the pool is larger than the spot alone.
    return std::allocate_shared<DXSpotObject>(SpotBlockPool::Allocator<DXSpotObject>());
}

TEST(SpotBlockPool, TheNextSpotTakesTheBlockOfTheLastOneLetGo)
{
    Spot first = pooledSpot();
    first->dxde = QStringLiteral("W3LPL");
    const void *block = first.get();
    first.reset();
#ifdef POOL_TEST_ASAN
    EXPECT_TRUE(__asan_address_is_poisoned(block)) << "a waiting block is out of bounds for the sanitizer";
#endif
    const Spot next = pooledSpot();
    EXPECT_EQ(next.get(), block);
    EXPECT_TRUE(next->dxde.isEmpty()) << "the new spot is built afresh in the old block";
}

TEST(SpotBlockPool, KeepsAtMostItsBoundAndOnlyBlocksOfTheSpotsSize)
{
    std::vector<Spot> spots;
    for (std::size_t i = 0; i < SpotBlockPool::keptBlocks + 10; ++i)
        spots.push_back(pooledSpot());
    spots.clear();
    EXPECT_EQ(SpotBlockPool::waiting(), SpotBlockPool::keptBlocks);

    // Takes one waiting block, which leaves room for one more. The 16 bytes given back below would
    // fill that place if the pool didn't look at the size.
    const Spot taken = pooledSpot();
    SpotBlockPool::Allocator<char> other;
    char *text = other.allocate(16);
    other.deallocate(text, 16);
    EXPECT_EQ(SpotBlockPool::waiting(), SpotBlockPool::keptBlocks - 1) << "a block of another size is not kept";
}

TEST(SpotBlockPool, BlocksLetGoOnAnotherThreadServeTheParsingThread)
{
    std::vector<Spot> spots;
    for (int i = 0; i < 64; ++i)
        spots.push_back(pooledSpot());
    std::set<const void *> blocks;
    for (const Spot &spot : spots)
        blocks.insert(spot.get());
    // Take every waiting block first, so the ones let go below are the next.
    std::vector<Spot> drained;
    while (SpotBlockPool::waiting() > 0)
        drained.push_back(pooledSpot());

    // The spots are moved into the thread, so their last references go there, and join() makes
    // sure that the 64 blocks are back before they are asked for.
    std::thread releaser([moved = std::move(spots)]() mutable { moved.clear(); });
    releaser.join();

    for (int i = 0; i < 64; ++i) {
        const Spot again = pooledSpot();
        EXPECT_EQ(blocks.count(again.get()), 1u);
        // Kept alive, or the next turn could get the same block again and one block would satisfy
        // the whole loop.
        drained.push_back(again);
    }
}

} // namespace
