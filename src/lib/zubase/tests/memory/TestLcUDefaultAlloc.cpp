// The default node allocator behind LcUAlloc.

#include "memory/LcUAlloc.h"
#include "memory/LcUDefaultAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

// Checks the node allocator both as the shared default instance, which lives as long as its
// component is initialised, and as LcUDefaultAlloc objects used directly. A block carries no
// visible size, so the tests that hold many blocks keep pointer and size in pairs and pass the
// size back to Deallocate. They stamp blocks on allocation and read the stamp before freeing, so
// that two owners of one block show up as changed contents.
TEST(LcUDefaultAllocTest, DefaultInstanceFollowsTheComponent)
{
    LcUAlloc::Initialise();
    LcUAlloc *alloc = LcUAlloc::GetDefault();
    ASSERT_NE(alloc, nullptr);
    void *p = alloc->Allocate(10);
    ASSERT_NE(p, nullptr);
    alloc->Deallocate(p, 10);
    // Initialise nests: after this second call the first Terminate leaves the instance in place
    // and only the second one removes it.
    LcUAlloc::Initialise();
    EXPECT_EQ(LcUAlloc::GetDefault(), alloc);
    LcUAlloc::Terminate();
    EXPECT_EQ(LcUAlloc::GetDefault(), alloc);
    LcUAlloc::Terminate();
    EXPECT_EQ(LcUAlloc::GetDefault(), nullptr);
    LcUDefaultAlloc::CreateLock();
}

TEST(LcUDefaultAllocTest, SizesAlignmentAndReuse)
{
    LcUDefaultAlloc alloc;
    // Small sizes share a list per 16 bytes; larger ones come from the heap.
    std::vector<std::pair<unsigned char *, unsigned>> blocks;
    // The sizes sit on both sides of a 16-byte step (15, 16, 17) and of 128; size 0 must give a
    // block as well.
    for (unsigned size : {1u, 8u, 15u, 16u, 17u, 24u, 100u, 127u, 128u, 129u, 1000u, 0u}) {
        for (int i = 0; i < 30; ++i) {
            unsigned char *p = static_cast<unsigned char *>(alloc.Allocate(size));
            ASSERT_NE(p, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
            std::memset(p, (int)(size & 0xFF), size);
            blocks.emplace_back(p, size);
        }
    }
    std::set<unsigned char *> distinct;
    for (auto &b : blocks) {
        EXPECT_TRUE(distinct.insert(b.first).second);
        for (unsigned i = 0; i < b.second; ++i)
            ASSERT_EQ(b.first[i], (unsigned char)(b.second & 0xFF));
    }
    for (auto &b : blocks)
        alloc.Deallocate(b.first, b.second);
    // The last block given back to a list is the next one handed out.
    void *p = alloc.Allocate(40);
    // 33, 40 and 48 all round up to 48 bytes and so share one list.
    alloc.Deallocate(p, 40);
    EXPECT_EQ(alloc.Allocate(33), p);
    alloc.Deallocate(p, 48);
    alloc.Deallocate(nullptr, 16);
    EXPECT_GT(LcUDefaultAlloc::GetHeapSize(), 0u);
    EXPECT_GE(LcUDefaultAlloc::GetFreeBlocks(16), 20u);
}

TEST(LcUDefaultAllocTest, ManyThreads)
{
    LcUDefaultAlloc alloc;
    auto work = [&alloc](unsigned seed) {
        std::vector<std::pair<unsigned *, unsigned>> held;
        unsigned state = seed;
        for (int i = 0; i < 20000; ++i) {
            state = state * 1103515245u + 12345u;
            if (held.size() < 200 && (state >> 16) % 3 != 0) {
                // 4 to 203 bytes: always room for the unsigned stamp.
                unsigned size = 4 + (state >> 8) % 200;
                unsigned *p = static_cast<unsigned *>(alloc.Allocate(size));
                if (!p)
                    continue;
                p[0] = seed;
                held.emplace_back(p, size);
            } else if (!held.empty()) {
                auto b = held[(state >> 4) % held.size()];
                EXPECT_EQ(b.first[0], seed);
                alloc.Deallocate(b.first, b.second);
                // The index must be computed before pop_back, while held.size() is still the one
                // that picked b.
                held[(state >> 4) % held.size()] = held.back();
                held.pop_back();
            }
        }
        for (auto &b : held) {
            EXPECT_EQ(b.first[0], seed);
            alloc.Deallocate(b.first, b.second);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 6; ++t)
        threads.emplace_back(work, 1000 + t);
    for (auto &t : threads)
        t.join();
}
