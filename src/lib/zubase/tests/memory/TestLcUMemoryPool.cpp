// A memory pool: blocks of every size it serves, aligned, counted in the
// manager's figures and given back when freed; frees held in bulk give the
// regions back whole once every block is free, and go back one by one
// while a block is still in use; frees on another thread are never held;
// the pool lives on while a block does; a block freed while its size is
// busy on another thread waits for the next use of the size.

#include "memory/LcUMemory.h"
#include "memory/LcUMemoryPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace
{

class LcUMemoryPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUMemory::Initialise();
        if (LcUMemory::IsForceMalloc())
            GTEST_SKIP() << "the C heap serves every block";
    }
    void TearDown() override { LcUMemory::Terminate(); }
};

struct Block
{
    void *p;
    unsigned size;
};

// Blocks of the sizes, each filled with its own byte.
std::vector<Block> Take(LcUMemoryPool *pool, const std::vector<unsigned> &sizes, int copies)
{
    std::vector<Block> blocks;
    for (int c = 0; c < copies; ++c)
        for (unsigned size : sizes) {
            void *p = pool->Alloc(size, 4);
            EXPECT_NE(p, nullptr) << size;
            if (!p)
                continue;
            std::memset(p, (int)(size & 0xff), size);
            blocks.push_back({p, size});
        }
    return blocks;
}

const std::vector<unsigned> kSizes = {1, 4, 5, 12, 100, 333, 512, 513, 600, 1000, 4096, 5000, 10000, 16384};

} // namespace

TEST_F(LcUMemoryPoolTest, BlocksOfEverySizeAreAlignedCountedAndGivenBack)
{
    LcUMemoryPool *pool = LcUMemoryPool::Create();
    const std::uint64_t before = LcUMemory::GetDirectMemoryAllocated64();
    for (unsigned size : kSizes) {
        SCOPED_TRACE(size);
        const std::uint64_t at = LcUMemory::GetDirectMemoryAllocated64();
        void *p = pool->Alloc(size, 4);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4, 0u);
        if (size > 512) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        }
        std::memset(p, 0xab, size);
        const std::uint64_t counted = LcUMemory::GetDirectMemoryAllocated64() - at;
        EXPECT_GE(counted, size);
        EXPECT_LE(counted, size + size / 8 + 64) << "at most an eighth, or a step, unused";
        EXPECT_EQ(pool->GetBytesInUse(), counted);
        EXPECT_EQ(pool->GetBlocksInUse(), 1u);
        pool->Dealloc(p, size, 4);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), at);
        EXPECT_EQ(pool->GetBlocksInUse(), 0u);
    }
    // Sizes the pool leaves to the manager.
    EXPECT_EQ(pool->Alloc(0, 4), nullptr);
    EXPECT_EQ(pool->Alloc(16385, 4), nullptr);
    EXPECT_EQ(LcUMemoryPool::IsPooledSize(16384), 1);
    EXPECT_EQ(LcUMemoryPool::IsPooledSize(16385), 0);

    // Many blocks at once keep their bytes; freed one by one, their pages
    // go back to the system (at most a spare page an arena stays).
    std::vector<Block> blocks = Take(pool, kSizes, 200);
    EXPECT_GT(pool->GetRegions(), 14u);
    for (const Block &b : blocks) {
        const unsigned char *bytes = static_cast<const unsigned char *>(b.p);
        ASSERT_TRUE(bytes[0] == (b.size & 0xff) && bytes[b.size - 1] == (b.size & 0xff)) << b.size;
    }
    for (const Block &b : blocks)
        pool->Dealloc(b.p, b.size, 4);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), before);
    EXPECT_LE(pool->GetRegions(), (unsigned)kSizes.size());
    EXPECT_EQ(pool->GetBulkReleases(), 0u);
    pool->Unref();
}

TEST_F(LcUMemoryPoolTest, FreesHeldInBulkGiveTheRegionsBackWholeOnlyWhenEveryBlockIsFree)
{
    const std::uint64_t before = LcUMemory::GetDirectMemoryAllocated64();
    struct
    {
        const char *what;
        int keep;      // blocks freed only after the bulk ends
        int elsewhere; // blocks freed on another thread inside the bulk
        bool whole;    // the regions go whole
    } cases[] = {
        {"every block freed in the bulk", 0, 0, true},
        {"some freed on another thread meanwhile", 0, 300, true},
        {"one block still in use", 1, 0, false},
        {"many still in use", 500, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LcUMemoryPool *pool = LcUMemoryPool::Create();
        std::vector<Block> blocks = Take(pool, kSizes, 100);
        ASSERT_GT(blocks.size(), (std::size_t)(c.keep + c.elsewhere));
        const std::vector<Block> kept(blocks.end() - c.keep, blocks.end());
        blocks.resize(blocks.size() - (std::size_t)c.keep);
        const std::vector<Block> other(blocks.end() - c.elsewhere, blocks.end());
        blocks.resize(blocks.size() - (std::size_t)c.elsewhere);
        const unsigned regions = pool->GetRegions();
        {
            LcUMemoryPool::FreeInBulk bulk;
            {
                LcUMemoryPool::FreeInBulk nested;
                for (const Block &b : blocks)
                    pool->Dealloc(b.p, b.size, 4);
            }
            // Counted as freed at once; the memory is still the pool's.
            EXPECT_EQ(pool->GetBlocksInUse(), (unsigned)(c.keep + c.elsewhere));
            EXPECT_EQ(pool->GetRegions(), regions);
            std::thread([&] {
                for (const Block &b : other)
                    pool->Dealloc(b.p, b.size, 4);
            }).join();
            EXPECT_EQ(pool->GetBlocksInUse(), (unsigned)c.keep);
        }
        EXPECT_EQ(pool->GetBulkReleases(), c.whole ? 1u : 0u);
        if (c.whole) {
            EXPECT_EQ(pool->GetRegions(), 0u);
        } else {
            EXPECT_GT(pool->GetRegions(), 0u);
        }
        // The blocks still in use kept their bytes, and the pool serves on.
        for (const Block &b : kept)
            EXPECT_EQ(static_cast<const unsigned char *>(b.p)[b.size - 1], b.size & 0xff);
        std::vector<Block> again = Take(pool, kSizes, 3);
        for (const Block &b : again)
            pool->Dealloc(b.p, b.size, 4);
        for (const Block &b : kept)
            pool->Dealloc(b.p, b.size, 4);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), before);
        pool->Unref();
    }
}

TEST_F(LcUMemoryPoolTest, APoolLivesOnWhileABlockDoesAndTheThreadsUseItsOwn)
{
    LcUMemoryPool *pool = LcUMemoryPool::Create();
    EXPECT_EQ(LcUMemoryPool::Current(), nullptr);
    void *p = nullptr;
    {
        LcUMemoryPool::Use use(pool);
        EXPECT_EQ(LcUMemoryPool::Current(), pool);
        std::thread([] { EXPECT_EQ(LcUMemoryPool::Current(), nullptr); }).join();
        p = LcUMemoryPool::Current()->Alloc(40, 4);
    }
    EXPECT_EQ(LcUMemoryPool::Current(), nullptr);
    ASSERT_NE(p, nullptr);
    // The last reference goes; the block still works, and its free ends
    // the pool (the leak checker sees the rest).
    pool->Unref();
    std::memset(p, 1, 40);
    {
        LcUMemoryPool::FreeInBulk bulk;
        pool->Dealloc(p, 40, 4);
    }
}

// A block freed while another thread holds its size's lock (as a decoding
// thread does while it makes a page) does not wait for that thread: it
// counts as freed at once and goes back to its arena when the size is next
// used, which hands it out again; one waiting when the pool's regions go
// whole goes with them.
TEST_F(LcUMemoryPoolTest, AFreeWhileItsSizeIsBusyWaitsForTheNextUseOfTheSize)
{
    for (unsigned size : {12u, 100u, 600u, 5000u}) {
        SCOPED_TRACE(size);
        LcUMemoryPool *pool = LcUMemoryPool::Create();
        const std::uint64_t before = LcUMemory::GetDirectMemoryAllocated64();
        std::vector<Block> blocks = Take(pool, {size}, 3);
        ASSERT_EQ(blocks.size(), 3u);
        const std::uint64_t taken = LcUMemory::GetDirectMemoryAllocated64();
        {
            LcUMemoryPool::ClassLockForTest busy(pool, size, 4);
            auto freed = std::async(std::launch::async, [&] { pool->Dealloc(blocks[1].p, size, 4); });
            // A hang guard, not a measure: the free must not wait for the lock.
            ASSERT_EQ(freed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
            EXPECT_EQ(pool->GetBlocksInUse(), 2u);
            EXPECT_LT(LcUMemory::GetDirectMemoryAllocated64(), taken);
        }
        void *again = pool->Alloc(size, 4);
        EXPECT_EQ(again, blocks[1].p) << "the waiting block is handed out again";
        // The others kept their contents.
        EXPECT_EQ(static_cast<unsigned char *>(blocks[0].p)[size - 1], (unsigned char)(size & 0xff));
        EXPECT_EQ(static_cast<unsigned char *>(blocks[2].p)[0], (unsigned char)(size & 0xff));
        pool->Dealloc(again, size, 4);

        // One waits again; the rest are freed in bulk: every block is free,
        // so the regions go whole and the waiting block with them.
        {
            LcUMemoryPool::ClassLockForTest busy(pool, size, 4);
            auto freed = std::async(std::launch::async, [&] { pool->Dealloc(blocks[0].p, size, 4); });
            ASSERT_EQ(freed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        }
        const unsigned releases = pool->GetBulkReleases();
        {
            LcUMemoryPool::FreeInBulk bulk;
            pool->Dealloc(blocks[2].p, size, 4);
        }
        EXPECT_EQ(pool->GetBulkReleases(), releases + 1);
        EXPECT_EQ(pool->GetRegions(), 0u);
        EXPECT_EQ(pool->GetBlocksInUse(), 0u);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), before);
        // The pool takes blocks afresh after its regions went.
        std::vector<Block> fresh = Take(pool, {size}, 2);
        for (const Block &b : fresh)
            pool->Dealloc(b.p, b.size, 4);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), before);
        pool->Unref();
    }
}
