#pragma once

#include <cstddef>

// Memory for the spots the cluster parser makes: one block per spot, its
// shared count included. That block is larger than the sizes the system
// allocator keeps per thread, so each new spot and each spot let go took the
// allocator's shared, locked path, a tenth of a line's time at a busy node's
// rate. Blocks of spots that are gone wait here, up to a bound, for the next
// spot, whichever thread let them go.
//
// While a block waits, the address sanitizer (when built in) holds it as
// poisoned, so a spot used after it was let go is still reported.
class SpotBlockPool
{
public:
    // Blocks kept waiting at most; any more go back to the system.
    static constexpr std::size_t keptBlocks = 256;

    // A block of bytes: a waiting one of that size, else a new one.
    static void *take(std::size_t bytes);
    // Lets a block of take() go.
    static void give(void *block, std::size_t bytes) noexcept;
    // Blocks waiting now.
    static std::size_t waiting();

    // For std::allocate_shared: the spot and its count in one pooled block.
    template <typename T>
    struct Allocator
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks have the default alignment");
        using value_type = T;

        Allocator() = default;
        template <typename U>
        Allocator(const Allocator<U> &) noexcept
        {
        }
        T *allocate(std::size_t count) { return static_cast<T *>(take(count * sizeof(T))); }
        void deallocate(T *block, std::size_t count) noexcept { give(block, count * sizeof(T)); }
        template <typename U>
        friend bool operator==(const Allocator &, const Allocator<U> &)
        {
            return true;
        }
    };
};
