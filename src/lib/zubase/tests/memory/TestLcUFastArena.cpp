// Fast arenas: chunks, reuse, dropping every block at once, compaction and
// merging.

#include "memory/LcUFastArena.h"
#include "memory/LcUMemory.h"

#include "MemoryTestPosts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace
{
class LcUFastArenaTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUMemory::Initialise(); }
};
} // namespace

TEST_F(LcUFastArenaTest, Geometry)
{
    struct Case
    {
        unsigned size, alignment, block, chunk;
    } cases[] = {
        {4, 4, 8, 4048}, // a free block holds a full pointer
        {12, 8, 16, 8144}, {24, 16, 32, 16336}, {100, 4, 100, 32720}, {1000, 8, 1000, 262144},
    };
    for (const Case &c : cases) {
        LcUFastArena arena(c.size, c.alignment);
        EXPECT_EQ(arena.GetBlockSize(), c.block) << c.size;
        EXPECT_EQ(arena.GetChunkSize(), c.chunk) << c.size;
        EXPECT_EQ(arena.GetBlocksPerChunk(), c.chunk / c.block);
    }
    LcUFastArena custom(40, 1000, 8);
    EXPECT_EQ(custom.GetChunkSize(), 1008u);
    EXPECT_EQ(custom.GetBlocksPerChunk(), 25u);
}

TEST_F(LcUFastArenaTest, AllocReuseAndDeallocAll)
{
    LcUFastArena arena(40, 64 * 40, 8);
    const unsigned per = arena.GetBlocksPerChunk();
    std::vector<unsigned char *> blocks;
    for (unsigned i = 0; i < 3 * per; ++i) {
        unsigned char *p = static_cast<unsigned char *>(arena.Alloc());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        std::memset(p, (int)(i & 0xFF), 40);
        blocks.push_back(p);
    }
    EXPECT_EQ(arena.GetCommittedPages(), 3u);
    EXPECT_EQ(arena.GetCommittedMemory(), 3u * arena.GetChunkSize());
    EXPECT_EQ(std::set<unsigned char *>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (unsigned i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i][39], (unsigned char)(i & 0xFF));

    // A freed block is the next one handed out.
    arena.Dealloc(blocks[5]);
    EXPECT_EQ(arena.GetBlocksAllocated(), 3 * per - 1);
    EXPECT_EQ(arena.Alloc(), blocks[5]);

    // DeallocAll keeps the chunks as spares; they serve the next blocks.
    arena.DeallocAll();
    EXPECT_EQ(arena.GetBlocksAllocated(), 0u);
    EXPECT_EQ(arena.GetCommittedPages(), 3u);
    for (unsigned i = 0; i < 2 * per; ++i)
        ASSERT_NE(arena.Alloc(), nullptr);
    EXPECT_EQ(arena.GetCommittedPages(), 3u);

    arena.Release();
    EXPECT_EQ(arena.GetCommittedPages(), 0u);
    EXPECT_EQ(arena.GetBlocksAllocated(), 0u);
}

TEST_F(LcUFastArenaTest, CompactWithFewFreeBlocksOnlyDropsSpares)
{
    LcUFastArena arena(32, 32 * 32, 16);
    const unsigned per = arena.GetBlocksPerChunk();
    for (unsigned i = 0; i < 2 * per; ++i)
        arena.Alloc();
    arena.DeallocAll(); // two spare chunks
    void *a = arena.Alloc();
    void *b = arena.Alloc();
    arena.Dealloc(b);
    EXPECT_EQ(arena.GetCommittedPages(), 2u);
    arena.Compact();
    EXPECT_EQ(arena.GetCommittedPages(), 1u);
    // The never-used blocks of the chunk are now ordinary free blocks.
    for (unsigned i = 0; i < per - 1; ++i)
        ASSERT_NE(arena.Alloc(), nullptr);
    EXPECT_EQ(arena.GetCommittedPages(), 1u);
    EXPECT_EQ(arena.GetBlocksAllocated(), per);
    EXPECT_EQ(arena.Compact(a), a);
}

TEST_F(LcUFastArenaTest, CompactGivesBackChunksWhoseBlocksAreAllFree)
{
    LcUFastArena arena(64, 16 * 64, 16);
    const unsigned per = arena.GetBlocksPerChunk();
    std::vector<unsigned char *> blocks;
    for (unsigned i = 0; i < 3 * per; ++i)
        blocks.push_back(static_cast<unsigned char *>(arena.Alloc()));
    // Free the whole second chunk and one block of the third.
    for (unsigned i = per; i < 2 * per; ++i)
        arena.Dealloc(blocks[i]);
    arena.Dealloc(blocks[2 * per]);
    arena.Compact();
    EXPECT_EQ(arena.GetCommittedPages(), 2u);
    EXPECT_EQ(arena.GetBlocksAllocated(), 2 * per - 1);
    // The one free block left is handed out again, then a new chunk follows.
    EXPECT_EQ(arena.Alloc(), blocks[2 * per]);
    EXPECT_NE(arena.Alloc(), nullptr);
    EXPECT_EQ(arena.GetCommittedPages(), 3u);
}

TEST_F(LcUFastArenaTest, MergeTakesOverEverything)
{
    LcUFastArena a(24, 24 * 16, 8), b(24, 24 * 16, 8), other(24, 4096, 8);
    std::vector<void *> fromB;
    for (int i = 0; i < 20; ++i)
        fromB.push_back(b.Alloc());
    b.Dealloc(fromB[3]);
    void *inA = a.Alloc();
    EXPECT_EQ(a.Merge(&other), 0);
    EXPECT_EQ(a.Merge(&b), 1);
    EXPECT_EQ(a.GetBlocksAllocated(), 20u);
    EXPECT_EQ(b.GetBlocksAllocated(), 0u);
    EXPECT_EQ(b.GetCommittedPages(), 0u);
    EXPECT_EQ(a.GetCommittedPages(), 2u);
    // Blocks of b are freed through a now; its free blocks serve a.
    for (void *p : fromB)
        if (p != fromB[3])
            a.Dealloc(p);
    a.Dealloc(inA);
    EXPECT_EQ(a.GetBlocksAllocated(), 0u);
    // Both chunks' 2 * 21 blocks, then a third chunk.
    ASSERT_EQ(a.GetBlocksPerChunk(), 21u);
    std::set<void *> seen;
    for (int i = 0; i < 48; ++i)
        EXPECT_TRUE(seen.insert(a.Alloc()).second);
    EXPECT_EQ(a.GetCommittedPages(), 3u);
}

TEST_F(LcUFastArenaTest, ScrubAndOverrunReport)
{
    MemoryTestScrub scrub;
    MemoryTestPosts posts;
    LcUFastArena arena(20, 16);
    unsigned char *p = static_cast<unsigned char *>(arena.Alloc());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(p[i], 0xCD);
    for (int i = 20; i < 32; ++i)
        EXPECT_EQ(p[i], 0xFD);
    p[20] = 1;
    arena.Dealloc(p);
    EXPECT_TRUE(posts.Contains("at offset 20, expected fd"));
    // A reused block is checked for the free pattern past its link.
    p = static_cast<unsigned char *>(arena.Alloc());
    EXPECT_EQ(posts.Count(), 1u);
    arena.Dealloc(p);
}

TEST_F(LcUFastArenaTest, NoChunkMeansNoBlock)
{
    // A chunk that no block size can hold: Alloc fails cleanly.
    LcUFastArena arena(0x90000000u, 8);
    EXPECT_EQ(arena.Alloc(), nullptr);
    EXPECT_EQ(arena.GetCommittedPages(), 0u);
}
