// Several threads allocating and freeing through the memory manager at once:
// every block stays whole and the counts come back to where they started.
// Frees that find their lock busy wait on a short list for the next holder;
// with a thread holding the locks now and then, every block still comes back
// once and whole.

#include "memory/LcUArena.h"
#include "memory/LcUMemory.h"
#include "memory/LcUMemoryPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Dealloc wants the same size and alignment that Alloc was given, so both travel with the block.
// The tag is the byte value that fills the whole block and is looked for again before the free.
struct Held
{
    unsigned char *block;
    unsigned size;
    unsigned alignment;
    unsigned char tag;
};

// A realistic mix: mostly small nodes, some ladder sizes, a few heap and
// region-sized blocks.
unsigned PickSize(unsigned r)
{
    // The remainder by 100 picks the class, and the bits from 8 up pick the size within it. For r
    // = 25685 the remainder is 85 and r >> 8 is 100, so the size is 257 + 100 = 357.
    unsigned kind = r % 100;
    if (kind < 80)
        return 1 + (r >> 8) % 256;
    if (kind < 90)
        return 257 + (r >> 8) % 256;
    if (kind < 96) {
        static const unsigned ladder[] = {1008, 2032, 4048, 8144, 16336, 32720};
        return ladder[(r >> 8) % 6];
    }
    if (kind < 99)
        return 1000 + (r >> 8) % 3000;
    // One or two times 65536 bytes, in one draw of a hundred.
    return 65536 * (1 + (r >> 8) % 2);
}
} // namespace

TEST(LcUMemoryThreadsTest, ConcurrentAllocAndFree)
{
    LcUMemory::Initialise();
    const unsigned before = LcUMemory::GetDirectMemoryAllocated();
    std::atomic<int> corrupted{0};
    // Each thread keeps its own list of held blocks, so the threads share only the memory manager
    // and the atomic counter.
    auto work = [&corrupted](unsigned seed) {
        std::vector<Held> held;
        unsigned state = seed;
        for (int i = 0; i < 30000; ++i) {
            // Unsigned arithmetic wraps, so the sequence depends on the seed alone and a thread
            // draws the same numbers in each run; only the interleaving of the threads differs.
            state = state * 1664525u + 1013904223u;
            // Two draws in three allocate, so the list climbs towards 300 blocks and then hovers
            // there. A draw to free with nothing held does nothing.
            if (held.size() < 300 && (state >> 20) % 3 != 0) {
                unsigned size = PickSize(state >> 4);
                // Multiplier and increment are both odd, so the lowest bit flips at each step and
                // the alignment alternates between 8 and 4.
                unsigned alignment = (state & 1) ? 8 : 4;
                unsigned char *p = static_cast<unsigned char *>(LcUMemory::Alloc(size, alignment));
                if (!p)
                    continue;
                // The tag wraps at 256: seed 78 at step 200 gives 278, stored as 22. Neighbouring
                // blocks therefore mostly carry different tags, and an overlap shows.
                unsigned char tag = (unsigned char)(seed + i);
                std::memset(p, tag, size);
                held.push_back({p, size, alignment, tag});
            } else if (!held.empty()) {
                size_t k = (state >> 3) % held.size();
                Held h = held[k];
                // Only the two end bytes are compared, where an overlapping neighbour would write
                // first. For a block of size 1 both are the same byte.
                if (h.block[0] != h.tag || h.block[h.size - 1] != h.tag)
                    corrupted++;
                LcUMemory::Dealloc(h.block, h.size, h.alignment);
                // The last entry fills the gap, which avoids shifting the list; its order doesn't
                // matter because the next victim is drawn at random.
                held[k] = held.back();
                held.pop_back();
            }
        }
        // Whatever is still held must go back too, or the final count could not equal the starting
        // one.
        for (Held &h : held) {
            if (h.block[0] != h.tag || h.block[h.size - 1] != h.tag)
                corrupted++;
            LcUMemory::Dealloc(h.block, h.size, h.alignment);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 8; ++t)
        threads.emplace_back(work, 77 * t + 1);
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(corrupted.load(), 0);
    // Compared with the count at the start, not with zero, since blocks from outside this test may
    // still be allocated.
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), before);
    EXPECT_EQ(LcUMemory::CheckMemory(), 1);
}

TEST(LcUMemoryThreadsTest, CountsStayExactUnderContention)
{
    LcUMemory::Initialise();
    const unsigned before = LcUMemory::GetDirectMemoryAllocated();
    const unsigned external = LcUMemory::GetExternalMemoryAllocated();
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized while they run. Each thread touches only its
    // own inner vector, so the lists need no lock.
    std::vector<std::vector<void *>> blocks(6);
    for (unsigned t = 0; t < 6; ++t)
        threads.emplace_back([&blocks, t] {
            for (int i = 0; i < 1000; ++i) {
                blocks[t].push_back(LcUMemory::Alloc(24, 8));
                LcUMemory::ReportExternalAlloc(3);
            }
        });
    for (auto &t : threads)
        t.join();
    // 6 threads times 1000 blocks of 24 bytes make 144,000 bytes. A single lost update between
    // threads would leave the sum short.
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), before + 6u * 1000u * 24u);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated(), external + 6u * 1000u * 3u);
    // The threads are joined by now, which std::thread requires before it is destroyed. New
    // threads do the freeing, so each block is freed by a thread other than the one that allocated
    // it.
    threads.clear();
    for (unsigned t = 0; t < 6; ++t)
        threads.emplace_back([&blocks, t] {
            for (void *p : blocks[t]) {
                LcUMemory::Dealloc(p, 24, 8);
                LcUMemory::ReportExternalDealloc(3);
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), before);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated(), external);
}

namespace
{
// Takes and gives back blocks of the given sizes through take and give,
// checking each block's contents; counts damaged blocks in corrupted.
template <typename Take, typename Give>
void Churn(unsigned seed, const std::vector<unsigned> &sizes, int steps, Take take, Give give,
           std::atomic<int> *corrupted)
{
    std::vector<Held> held;
    unsigned state = seed;
    auto check = [&](const Held &h) {
        if (h.block[0] != h.tag || h.block[h.size - 1] != h.tag)
            ++*corrupted;
    };
    for (int i = 0; i < steps; ++i) {
        state = state * 1664525u + 1013904223u;
        if (held.size() < 64 && (state >> 20) % 2 == 0) {
            // The modulo needs a non-empty list of sizes.
            unsigned size = sizes[(state >> 8) % sizes.size()];
            unsigned char *p = static_cast<unsigned char *>(take(size));
            if (!p)
                continue;
            unsigned char tag = (unsigned char)(seed + i);
            std::memset(p, tag, size);
            // The alignment is recorded as 4 because the callers' take and give use 4; give
            // receives only the block and its size.
            held.push_back({p, size, 4, tag});
        } else if (!held.empty()) {
            size_t k = (state >> 3) % held.size();
            check(held[k]);
            give(held[k].block, held[k].size);
            held[k] = held.back();
            held.pop_back();
        }
    }
    for (const Held &h : held) {
        check(h);
        give(h.block, h.size);
    }
}
} // namespace

TEST(LcUMemoryThreadsTest, FreesWhileTheArenasAreBusyAllComeBackWhole)
{
    LcUMemory::Initialise();
    if (LcUMemory::IsForceMalloc() || LcUMemory::IsCheckMemory())
        GTEST_SKIP() << "frees wait only on the arenas, unchecked";
    // Must hold before the next line asks for medium arena 0.
    ASSERT_GT(LcUMemory::GetNumMediumArenas(), 0u);
    // The third size is read from the arena itself, so it matches a medium block exactly whatever
    // the arena's block size is.
    const std::vector<unsigned> sizes = {24, 200, LcUMemory::GetMediumArena(0)->GetBlockSize()};
    const uint64_t before = LcUMemory::GetDirectMemoryAllocated64();
    std::atomic<int> corrupted{0};
    std::atomic<bool> done{false};
    auto take = [](unsigned size) { return LcUMemory::Alloc(size, 4); };
    auto give = [](void *p, unsigned size) { LcUMemory::Dealloc(p, size, 4); };
    // The holder takes the arenas' lock again and again and, between its
    // holds, frees blocks of its own, so that frees meet a busy lock often.
    std::thread holder([&] {
        // Only the holder uses this counter; it walks through the sizes in turn.
        unsigned state = 5;
        while (!done.load()) {
            void *own = LcUMemory::Alloc(sizes[state % sizes.size()], 4);
            {
                LcUMemory::ArenaLockForTest busy;
                // Yielding with the lock held gives the other threads a chance to run into it.
                std::this_thread::yield();
            }
            // The lock's scope has ended before this free. The counter moves on only afterwards,
            // so the size is the one used for the allocation.
            LcUMemory::Dealloc(own, sizes[state % sizes.size()], 4);
            ++state;
        }
    });
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { Churn(31 * t + 7, sizes, 4000, take, give, &corrupted); });
    for (auto &t : threads)
        t.join();
    // Set only after the workers are joined, so the lock stays contended for their whole run. The
    // holder is joined before the counts are read, as it may still own a block.
    done = true;
    holder.join();
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(LcUMemory::CheckMemory(), 1);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), before);
}

TEST(LcUMemoryThreadsTest, PoolFreesWhileTheirSizeIsBusyAllComeBackWhole)
{
    LcUMemory::Initialise();
    LcUMemoryPool *pool = LcUMemoryPool::Create();
    const std::vector<unsigned> sizes = {12, 100, 600, 5000};
    std::atomic<int> corrupted{0};
    std::atomic<bool> done{false};
    auto take = [pool](unsigned size) { return pool->Alloc(size, 4); };
    auto give = [pool](void *p, unsigned size) { pool->Dealloc(p, size, 4); };
    std::thread holder([&] {
        unsigned state = 3;
        while (!done.load()) {
            const unsigned size = sizes[state % sizes.size()];
            void *own = pool->Alloc(size, 4);
            {
                // The lock is chosen by size and alignment, so the holder moves its pressure
                // through the four sizes, one per round.
                LcUMemoryPool::ClassLockForTest busy(pool, size, 4);
                std::this_thread::yield();
            }
            pool->Dealloc(own, size, 4);
            ++state;
        }
    });
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { Churn(17 * t + 3, sizes, 4000, take, give, &corrupted); });
    for (auto &t : threads)
        t.join();
    done = true;
    holder.join();
    EXPECT_EQ(corrupted.load(), 0);
    // The pool was created by this test, so its counts are compared with zero and need no starting
    // value.
    EXPECT_EQ(pool->GetBlocksInUse(), 0u);
    EXPECT_EQ(pool->GetBytesInUse(), 0u);
    // Released last: the lambdas carry a bare pointer to the pool, so all threads that use it must
    // have ended.
    pool->Unref();
}
