#include "platform/RecordArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

struct Piece
{
    unsigned char *bytes;
    std::size_t size;
    unsigned char mark;
};

// Pieces spanning several chunks outlive the arena and go in any order, some
// on another thread: each keeps its bytes until it goes, and each chunk goes
// with its last piece (ASan sees a chunk freed early, LSan one never freed).
TEST(RecordArenaTest, PiecesOutliveTheArenaAndGoInAnyOrder)
{
    std::vector<Piece> pieces;
    {
        RecordArena arena;
        for (int number = 0; number < 6000; ++number) {
            const std::size_t size = 200 + std::size_t(number % 7) * 150;
            auto *bytes = static_cast<unsigned char *>(arena.allocate(size, 8));
            const auto mark = static_cast<unsigned char>(number);
            std::memset(bytes, mark, size);
            pieces.push_back({bytes, size, mark});
        }
    }
    const auto intact = [](const Piece &piece) {
        for (std::size_t at = 0; at < piece.size; ++at) {
            if (piece.bytes[at] != piece.mark)
                return false;
        }
        return true;
    };
    std::thread other([&] {
        for (std::size_t at = 1; at < pieces.size(); at += 2)
            RecordArena::release(pieces[at].bytes);
    });
    other.join();
    for (std::size_t at = 0; at < pieces.size(); at += 2)
        ASSERT_TRUE(intact(pieces[at])) << "piece " << at;
    for (std::size_t at = pieces.size(); at > 0; at -= 2)
        RecordArena::release(pieces[at - 2].bytes);
}

TEST(RecordArenaTest, PiecesAreAlignedAsAskedAndLargeOnesRefused)
{
    RecordArena arena;
    std::vector<void *> pieces;
    for (const std::size_t alignment : {1, 2, 8, 16, 64}) {
        // An odd size first, so the next piece must skip ahead.
        pieces.push_back(arena.allocate(3, 1));
        void *piece = arena.allocate(24, alignment);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % alignment, 0u) << "alignment " << alignment;
        pieces.push_back(piece);
    }
    EXPECT_THROW(arena.allocate(RecordArena::maxPieceBytes + 1, 8), std::bad_alloc);
    for (void *piece : pieces)
        RecordArena::release(piece);
}

// A record made through the allocator, with its counts, outlives the arena
// and a weak pointer keeps the piece until it too is gone.
TEST(RecordArenaTest, SharedRecordsOutliveTheArena)
{
    std::shared_ptr<std::vector<int>> record;
    std::weak_ptr<std::vector<int>> watcher;
    {
        RecordArena arena;
        record = std::allocate_shared<std::vector<int>>(RecordArena::Allocator<std::vector<int>>(arena), 1000, 7);
        watcher = record;
    }
    EXPECT_EQ(record->at(999), 7);
    record.reset();
    EXPECT_TRUE(watcher.expired());
    watcher.reset();
}

} // namespace
