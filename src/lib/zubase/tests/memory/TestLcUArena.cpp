// Arenas on their own: block geometry, regions and pages coming and going,
// statistics, and the checks of scrubbed and corrupted arenas.

#include "memory/LcUArena.h"
#include "memory/LcUMemory.h"
#include "memory/LcUMemoryPage.h"

#include "MemoryTestPosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace
{
class LcUArenaTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUMemory::Initialise(); }
};

std::uintptr_t Addr(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// The lines of /proc/self/maps whose range meets [begin, end), and the
// resident pages of those ranges from /proc/self/smaps ("Rss:" in KB).
struct Mappings
{
    unsigned lines = 0;
    unsigned long residentKB = 0;
};

Mappings MappingsOver(std::uintptr_t begin, std::uintptr_t end)
{
    Mappings found;
    FILE *smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return found;
    char line[512];
    bool inside = false;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long long lo = 0, hi = 0;
        unsigned long kb = 0;
        // A mapping's first line starts with its range; its fields start
        // with a name (none of which is a hex number followed by '-').
        if (std::sscanf(line, "%llx-%llx ", &lo, &hi) == 2) {
            inside = lo < end && hi > begin;
            if (inside)
                found.lines++;
        } else if (inside && std::sscanf(line, "Rss: %lu kB", &kb) == 1) {
            found.residentKB += kb;
        }
    }
    std::fclose(smaps);
    return found;
}
} // namespace

TEST_F(LcUArenaTest, BlockGeometry)
{
    struct Case
    {
        unsigned size, alignment, block, blockAlignment, pageSize;
    } cases[] = {
        {1, 4, 4, 4, 4096},         {3, 1, 4, 4, 4096},         {12, 8, 16, 8, 4096},
        {24, 16, 32, 16, 4096},     {100, 4, 100, 4, 8192},     {512, 16, 512, 16, 65536},
        {1008, 16, 1008, 16, 4096}, {4048, 16, 4048, 16, 4096}, {32720, 16, 32720, 16, 32768},
        {20, 64, 32, 16, 4096},
    };
    for (const Case &c : cases) {
        LcUArena arena(c.size, c.alignment);
        EXPECT_EQ(arena.GetBlockSize(), c.block) << c.size;
        EXPECT_EQ(arena.GetAlignment(), c.blockAlignment) << c.size;
        EXPECT_EQ(arena.GetArenaPageSize(), c.pageSize) << c.size;
        // At most 1/128 of a page is lost after the headers, unless the page
        // has grown to the whole region.
        unsigned room = c.pageSize - 48;
        if (c.pageSize < 65536) {
            EXPECT_LE((room % c.block) * 128, c.pageSize) << c.size;
        }
        EXPECT_EQ(arena.GetRegions(), 0u);
    }
}

TEST_F(LcUArenaTest, FillRegionsAndFreeInRandomOrder)
{
    LcUArena arena(48, 16);
    const unsigned perRegion =
        arena.GetBlocksInFirstPage() + (arena.GetPagesPerRegion() - 1) * arena.GetBlocksInPage();
    std::vector<unsigned char *> blocks;
    for (unsigned i = 0; i < perRegion; ++i) {
        unsigned char *p = static_cast<unsigned char *>(arena.Alloc());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Addr(p) % 16, 0u);
        std::memset(p, (int)(i & 0xFF), 48);
        blocks.push_back(p);
    }
    EXPECT_EQ(arena.GetRegions(), 1u);
    EXPECT_EQ(arena.GetFullRegions(), 1u);
    EXPECT_EQ(arena.GetFreeRegions(), 0u);
    EXPECT_EQ(arena.GetCommittedPages(), arena.GetPagesPerRegion());
    EXPECT_EQ(arena.GetReservedMemory(), 65536u);

    blocks.push_back(static_cast<unsigned char *>(arena.Alloc()));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), (int)(perRegion & 0xFF), 48);
    EXPECT_EQ(arena.GetRegions(), 2u);
    EXPECT_EQ(arena.GetBlocksAllocated(), perRegion + 1);

    // No two blocks overlap: each still holds its own pattern.
    std::set<unsigned char *> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    for (unsigned i = 0; i < blocks.size(); ++i)
        for (unsigned b = 0; b < 48; ++b)
            ASSERT_EQ(blocks[i][b], (unsigned char)(i & 0xFF)) << i;
    EXPECT_EQ(arena.CheckArena(), 1);

    std::mt19937 random(7);
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (unsigned char *p : blocks)
        arena.Dealloc(p);
    EXPECT_EQ(arena.GetBlocksAllocated(), 0u);
    // One region stays as the spare, reserved with its first page committed.
    EXPECT_EQ(arena.GetRegions(), 1u);
    EXPECT_EQ(arena.GetSparePages(), 1u);
    EXPECT_EQ(arena.GetReservedMemory(), 65536u);
    EXPECT_EQ(arena.GetCommittedPages(), 1u);
    arena.ReleaseSpare();
    EXPECT_EQ(arena.GetRegions(), 0u);
    EXPECT_EQ(arena.GetReservedMemory(), 0u);
    EXPECT_EQ(arena.GetCommittedPages(), 0u);
}

TEST_F(LcUArenaTest, PagesAreCommittedOnNeedAndDecommittedWhenEmpty)
{
    LcUArena arena(256, 16);
    const unsigned first = arena.GetBlocksInFirstPage();
    std::vector<void *> pageZero;
    for (unsigned i = 0; i < first; ++i)
        pageZero.push_back(arena.Alloc());
    EXPECT_EQ(arena.GetCommittedPages(), 1u);
    void *second = arena.Alloc();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(arena.GetCommittedPages(), 2u);
    EXPECT_EQ(arena.GetCommittedMemory(), 2u * arena.GetArenaPageSize());
    // The emptied page stays committed as the arena's spare, and the next
    // block comes from it again.
    arena.Dealloc(second);
    EXPECT_EQ(arena.GetCommittedPages(), 2u);
    EXPECT_EQ(arena.GetSparePages(), 1u);
    EXPECT_EQ(arena.GetBlocksAllocated(), first);
    EXPECT_EQ(arena.Alloc(), second);
    EXPECT_EQ(arena.GetSparePages(), 0u);
    arena.Dealloc(second);
    // Released, the spare page is decommitted.
    arena.ReleaseSpare();
    EXPECT_EQ(arena.GetCommittedPages(), 1u);
    EXPECT_EQ(arena.GetSparePages(), 0u);
    EXPECT_EQ(arena.GetRegions(), 1u);
    EXPECT_EQ(arena.CheckArena(), 1);
    // A page that empties while there is no spare becomes it; the last
    // block of the region then leaves the region as the spare with only its
    // first page committed.
    ASSERT_EQ(arena.Alloc(), second);
    arena.Dealloc(second);
    EXPECT_EQ(arena.GetCommittedPages(), 2u);
    for (void *p : pageZero)
        arena.Dealloc(p);
    EXPECT_EQ(arena.GetRegions(), 1u);
    EXPECT_EQ(arena.GetCommittedPages(), 1u);
    EXPECT_EQ(arena.GetSparePages(), 1u);
    EXPECT_EQ(arena.CheckArena(), 1);
    arena.ReleaseSpare();
    EXPECT_EQ(arena.GetRegions(), 0u);
}

// Pages come and go inside one mapping of the region: committing a page
// does not split it and a decommitted page's memory goes back to the system
// at once.
TEST_F(LcUArenaTest, PagesComeAndGoInsideOneMappingOfTheRegion)
{
    LcUArena arena(24, 16);
    ASSERT_EQ(arena.GetArenaPageSize(), 4096u);
    const unsigned perRegion =
        arena.GetBlocksInFirstPage() + (arena.GetPagesPerRegion() - 1) * arena.GetBlocksInPage();
    std::vector<void *> blocks;
    for (unsigned i = 0; i < perRegion; ++i)
        blocks.push_back(arena.Alloc());
    ASSERT_EQ(arena.GetRegions(), 1u);
    const std::uintptr_t region = Addr(blocks.front()) & ~(std::uintptr_t)65535;
    Mappings full = MappingsOver(region, region + 65536);
    EXPECT_EQ(full.lines, 1u);
    EXPECT_GE(full.residentKB, 64u);
    // Every other page emptied: all but one (the spare) are decommitted.
    const unsigned inPage = arena.GetBlocksInPage();
    const unsigned first = arena.GetBlocksInFirstPage();
    for (unsigned page = 1; page < arena.GetPagesPerRegion(); page += 2)
        for (unsigned i = 0; i < inPage; ++i) {
            void *&b = blocks[first + (page - 1) * inPage + i];
            arena.Dealloc(b);
            b = nullptr;
        }
    EXPECT_EQ(arena.GetCommittedPages(), arena.GetPagesPerRegion() - arena.GetPagesPerRegion() / 2 + 1);
    Mappings holed = MappingsOver(region, region + 65536);
    EXPECT_EQ(holed.lines, 1u);
    EXPECT_LE(holed.residentKB, arena.GetArenaPageSize() / 1024 * arena.GetCommittedPages());
    // Taken again, the pages hold fresh free lists and serve every block.
    for (void *&b : blocks)
        if (!b)
            b = arena.Alloc();
    EXPECT_EQ(arena.GetRegions(), 1u);
    EXPECT_EQ(arena.CheckArena(), 1);
    EXPECT_EQ(MappingsOver(region, region + 65536).lines, 1u);
    for (void *b : blocks)
        arena.Dealloc(b);
    arena.ReleaseSpare();
    EXPECT_EQ(MappingsOver(region, region + 65536).lines, 0u);
}

// The arena keeps one spare page at most: every other page that empties is
// decommitted and every other region that empties is released, whatever
// order the blocks go in.
TEST_F(LcUArenaTest, OneSparePageAtMost)
{
    struct Case
    {
        const char *name;
        unsigned size;
        unsigned regions; // filled before freeing
        bool reverse;
    } cases[] = {
        {"one region, freed in order", 256, 1, false},
        {"one region, freed backwards", 256, 1, true},
        {"three regions, freed in order", 48, 3, false},
        {"three regions, freed backwards", 48, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcUArena arena(c.size, 16);
        const unsigned perRegion =
            arena.GetBlocksInFirstPage() + (arena.GetPagesPerRegion() - 1) * arena.GetBlocksInPage();
        std::vector<void *> blocks;
        for (unsigned i = 0; i < perRegion * c.regions; ++i) {
            blocks.push_back(arena.Alloc());
            ASSERT_NE(blocks.back(), nullptr);
        }
        ASSERT_EQ(arena.GetRegions(), c.regions);
        if (c.reverse)
            std::reverse(blocks.begin(), blocks.end());
        const unsigned committed = arena.GetCommittedPages();
        unsigned freed = 0;
        for (void *p : blocks) {
            arena.Dealloc(p);
            ++freed;
            // No more than one page beyond those that hold a block in use.
            unsigned live = arena.GetCommittedPages() - arena.GetSparePages();
            ASSERT_LE(arena.GetSparePages(), 1u);
            ASSERT_LE(live, committed);
        }
        EXPECT_EQ(freed, perRegion * c.regions);
        EXPECT_EQ(arena.GetBlocksAllocated(), 0u);
        EXPECT_EQ(arena.GetRegions(), 1u);
        EXPECT_EQ(arena.GetCommittedPages(), 1u);
        EXPECT_EQ(arena.GetSparePages(), 1u);
        EXPECT_EQ(arena.CheckArena(), 1);
        // A block taken after everything went comes from the spare region.
        void *again = arena.Alloc();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(arena.GetRegions(), 1u);
        EXPECT_EQ(arena.GetSparePages(), 0u);
        arena.Dealloc(again);
        EXPECT_EQ(arena.GetSparePages(), 1u);
    }
}

// A block that comes and goes alone reuses the same memory every time:
// the arena's region is not released and reserved again in between.
TEST_F(LcUArenaTest, ABlockThatComesAndGoesAloneKeepsItsRegion)
{
    MemoryTestScrub scrub;
    MemoryTestPosts posts;
    LcUArena arena(40, 8);
    void *p = arena.Alloc();
    ASSERT_NE(p, nullptr);
    arena.Dealloc(p);
    for (int i = 0; i < 100; ++i) {
        void *q = arena.Alloc();
        EXPECT_EQ(q, p) << i;
        // Scrubbing still hands out a filled block.
        EXPECT_EQ(static_cast<unsigned char *>(q)[0], 0xCD);
        arena.Dealloc(q);
        EXPECT_EQ(arena.GetRegions(), 1u);
        EXPECT_EQ(arena.GetBlocksAllocated(), 0u);
    }
    EXPECT_EQ(posts.Count(), 0u);
    // A double free on the spare region is still caught.
    arena.Dealloc(p);
    EXPECT_TRUE(posts.Contains("is already free"));
    EXPECT_EQ(arena.GetBlocksAllocated(), 0u);
    // Release drops the spare with everything else.
    arena.Release();
    EXPECT_EQ(arena.GetRegions(), 0u);
    EXPECT_EQ(arena.GetSparePages(), 0u);
    arena.ReleaseSpare();
    EXPECT_EQ(arena.GetRegions(), 0u);
}

TEST_F(LcUArenaTest, ReleaseDropsEverything)
{
    LcUArena arena(8, 8);
    for (int i = 0; i < 20000; ++i)
        ASSERT_NE(arena.Alloc(), nullptr);
    EXPECT_GE(arena.GetRegions(), 2u);
    arena.Release();
    EXPECT_EQ(arena.GetRegions(), 0u);
    EXPECT_EQ(arena.GetBlocksAllocated(), 0u);
    // Usable again after the release.
    void *p = arena.Alloc();
    ASSERT_NE(p, nullptr);
    arena.Dealloc(p);
}

TEST_F(LcUArenaTest, BlockLargerThanARegionIsRefused)
{
    LcUArena arena(70000, 8);
    EXPECT_EQ(arena.Alloc(), nullptr);
    EXPECT_EQ(arena.GetRegions(), 0u);
    arena.Dealloc(nullptr);
}

TEST_F(LcUArenaTest, ScrubPatternsAndOverrunReport)
{
    MemoryTestScrub scrub;
    MemoryTestPosts posts;
    LcUArena arena(18, 4); // 20-byte blocks
    unsigned char *keep = static_cast<unsigned char *>(arena.Alloc());
    unsigned char *p = static_cast<unsigned char *>(arena.Alloc());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(posts.Count(), 0u);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(p[i], 0xCD);
    EXPECT_EQ(p[18], 0xFD);
    EXPECT_EQ(p[19], 0xFD);
    arena.Dealloc(p);
    EXPECT_EQ(posts.Count(), 0u);

    p = static_cast<unsigned char *>(arena.Alloc());
    p[19] = 'x';
    arena.Dealloc(p);
    EXPECT_TRUE(posts.Contains("at offset 19, expected fd")) << (posts.Count() ? posts.Texts()[0] : "");
    arena.Dealloc(keep);
}

TEST_F(LcUArenaTest, CheckFindsCorruptFreeLists)
{
    MemoryTestPosts posts;
    struct Case
    {
        uint32_t link;
        const char *report;
    } cases[] = {
        {8, "is out of range for page"},
        {0xFFFF0, "is out of range for page"},
        {16 + 1, "points into middle of block"},
    };
    for (const Case &c : cases) {
        LcUArena arena(32, 16);
        void *keep = arena.Alloc();
        void *p = arena.Alloc();
        arena.Dealloc(p);
        ASSERT_EQ(arena.CheckArena(), 1);
        // The freed block heads its page's list; corrupt its link.
        uint32_t saved;
        std::memcpy(&saved, p, 4);
        std::memcpy(p, &c.link, 4);
        EXPECT_EQ(arena.CheckArena(), 0);
        EXPECT_TRUE(posts.Contains(c.report)) << c.link;
        std::memcpy(p, &saved, 4);
        EXPECT_EQ(arena.CheckArena(), 1);
        arena.Dealloc(keep);
    }
}

TEST_F(LcUArenaTest, CheckRefusesABlockOfAnotherArena)
{
    MemoryTestScrub scrub;
    MemoryTestPosts posts;
    LcUArena a(64, 16), b(64, 16);
    void *p = a.Alloc();
    void *q = b.Alloc();
    b.Dealloc(p);
    EXPECT_TRUE(posts.Contains("which is not in arena"));
    EXPECT_EQ(a.GetBlocksAllocated(), 1u);
    EXPECT_EQ(b.GetBlocksAllocated(), 1u);
    a.Dealloc(p);
    b.Dealloc(q);
    EXPECT_EQ(a.GetBlocksAllocated() + b.GetBlocksAllocated(), 0u);
    EXPECT_EQ(a.GetSparePages() + b.GetSparePages(), 2u);
    a.ReleaseSpare();
    b.ReleaseSpare();
    EXPECT_EQ(a.GetRegions() + b.GetRegions(), 0u);
}

// A block freed twice is reported and the free list stays as it was: every
// block handed out afterwards is distinct, and the arena empties cleanly.
TEST_F(LcUArenaTest, CheckReportsABlockFreedTwice)
{
    struct Case
    {
        const char *name;
        unsigned size;
        bool scrub;
        bool aloneOnSecondPage; // the block is the only one of page 1, which its first free decommits
    } cases[] = {
        {"among others on page 0", 48, true, false},
        {"4-byte block, no fill after the link", 4, true, false},
        {"alone on a decommitted page", 256, true, true},
        {"checking without scrubbing", 48, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTestScrub scrubAndCheck;
        LcUMemory::SetScrubMemory(c.scrub ? 1 : 0);
        MemoryTestPosts posts;
        LcUArena arena(c.size, 4);
        std::vector<void *> kept;
        unsigned before = c.aloneOnSecondPage ? arena.GetBlocksInFirstPage() : 3;
        for (unsigned i = 0; i < before; ++i)
            kept.push_back(arena.Alloc());
        void *twice = arena.Alloc();
        kept.push_back(arena.Alloc());
        if (c.aloneOnSecondPage) {
            arena.Dealloc(kept.back());
            kept.pop_back();
            ASSERT_EQ(arena.GetCommittedPages(), 2u);
        }
        const unsigned inUse = arena.GetBlocksAllocated();

        arena.Dealloc(twice);
        EXPECT_EQ(posts.Count(), 0u);
        if (c.aloneOnSecondPage) {
            // The page is the spare now; released, it is decommitted.
            ASSERT_EQ(arena.GetCommittedPages(), 2u);
            arena.ReleaseSpare();
            ASSERT_EQ(arena.GetCommittedPages(), 1u);
        }
        arena.Dealloc(twice);
        EXPECT_TRUE(posts.Contains("is already free")) << (posts.Count() ? posts.Texts()[0] : "no post");
        EXPECT_EQ(arena.GetBlocksAllocated(), inUse - 1);
        EXPECT_EQ(arena.CheckArena(), 1);

        // The freed block comes back once, not twice.
        std::set<void *> distinct(kept.begin(), kept.end());
        for (int i = 0; i < 8; ++i) {
            void *p = arena.Alloc();
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(distinct.insert(p).second) << i;
        }
        for (void *p : distinct)
            arena.Dealloc(p);
        EXPECT_EQ(posts.Count(), 1u);
        EXPECT_EQ(arena.GetBlocksAllocated(), 0u);
        EXPECT_EQ(arena.GetRegions(), 1u);
        EXPECT_EQ(arena.GetSparePages(), 1u);
    }
}

// A block in use whose contents look like the free fill is freed as usual.
TEST_F(LcUArenaTest, CheckFreesABlockThatOnlyLooksFree)
{
    MemoryTestScrub scrub;
    MemoryTestPosts posts;
    LcUArena arena(64, 16);
    void *keep = arena.Alloc();
    void *p = arena.Alloc();
    std::memset(p, 0xDD, 64);
    arena.Dealloc(p);
    EXPECT_EQ(posts.Count(), 0u);
    EXPECT_EQ(arena.GetBlocksAllocated(), 1u);
    arena.Dealloc(keep);
    EXPECT_EQ(arena.GetRegions(), 1u);
    EXPECT_EQ(arena.GetSparePages(), 1u);
}

// Blocks of the spare freed while scrubbing was off are handed out with the
// fills once scrubbing is on, and checking finds nothing wrong with them.
TEST_F(LcUArenaTest, SpareFreedWithoutScrubbingIsFilledWhenScrubbingIsOn)
{
    for (bool secondPage : {false, true}) {
        SCOPED_TRACE(secondPage ? "spare page 1" : "spare region");
        LcUArena arena(64, 16);
        std::vector<void *> pageZero;
        if (secondPage) {
            for (unsigned i = 0; i < arena.GetBlocksInFirstPage(); ++i)
                pageZero.push_back(arena.Alloc());
        }
        void *p = arena.Alloc();
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x11, 64);
        arena.Dealloc(p);
        ASSERT_EQ(arena.GetSparePages(), 1u);
        {
            MemoryTestScrub scrub;
            MemoryTestPosts posts;
            unsigned char *q = static_cast<unsigned char *>(arena.Alloc());
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(posts.Count(), 0u) << (posts.Count() ? posts.Texts()[0] : "");
            EXPECT_EQ(q[0], 0xCD);
            EXPECT_EQ(q[63], 0xCD);
            EXPECT_EQ(arena.CheckArena(), 1);
            arena.Dealloc(q);
            EXPECT_EQ(posts.Count(), 0u);
        }
        for (void *b : pageZero)
            arena.Dealloc(b);
    }
}
