// The memory manager: size classes, the medium ladder, large blocks, counts,
// resizing, regions, limits and the checks of scrubbed memory.

#include "memory/LcUArena.h"
#include "memory/LcUMemory.h"
#include "memory/LcUSysVirtualMemory.h"

#include "MemoryTestPosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <malloc.h>
#include <sys/mman.h>
#include <vector>

namespace
{
// Tests the process-wide memory manager through its static interface, from the small arenas over
// the medium ladder to the heap and whole address ranges. Counts, arenas and spare pages are
// shared by the tests of the process, so a test reads a count first, compares differences against
// it and gives back what it took. SetUp calls Initialise for each test without a matching
// Terminate, so the initialise count grows from test to test; the test of Terminate reads that
// count and restores it. Reservation limits and the new handler are global too and must be reset
// before a test ends.
class LcUMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUMemory::Initialise(); }
};

std::uintptr_t Addr(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// Lifts the reservation limit of a test even when an assertion fails.
struct ReservationLimit
{
    explicit ReservationLimit(std::size_t limit) { LcUSysVirtualMemory::SetMaxReservation(limit); }
    // Zero means no limit. It is set instead of the value found before, so these guards do not
    // nest: the end of an inner one would lift the outer limit too.
    ~ReservationLimit() { LcUSysVirtualMemory::SetMaxReservation(0); }
};
} // namespace

TEST_F(LcUMemoryTest, ZeroSizeAndNullBlock)
{
    EXPECT_EQ(LcUMemory::Alloc(0, 4), nullptr);
    unsigned before = LcUMemory::GetDirectMemoryAllocated();
    // The sizes passed with null blocks must not be subtracted from the count.
    LcUMemory::Dealloc(nullptr, 16, 4);
    LcUMemory::DeallocRegion(nullptr, 65536);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), before);
}

TEST_F(LcUMemoryTest, DefaultsAndLadder)
{
    EXPECT_EQ(LcUMemory::GetPageSize(), 4096u);
    EXPECT_EQ(LcUMemory::GetRegionSize(), 65536u);
    EXPECT_EQ(LcUMemory::GetRegionBlockSize(), 65536u);
    EXPECT_EQ(LcUMemory::GetMaxSmallBlockSize(), 512u);
    EXPECT_EQ(LcUMemory::GetMaxMediumBlockSize(), 8388607u);
    // Page and region headers of a 64-bit build: 16 and 32 bytes.
    EXPECT_EQ(LcUMemory::GetPageBlockSize(), 4096u - 48u);
    // One arena per 4-byte step up to 512: 512 / 4 = 128.
    EXPECT_EQ(LcUMemory::GetNumSmallArenas(), 128u);
    // The upper four sizes are a power of two less the 48 header bytes, so that one block fills a
    // page: 8144 = 8192 - 48. The lower two fit four to a page: 4 * 1008 + 48 = 4080 of 4096, and
    // 4 * 2032 + 48 = 8176 of 8192.
    const unsigned ladder[] = {1008, 2032, 4048, 8144, 16336, 32720};
    ASSERT_EQ(LcUMemory::GetNumMediumArenas(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(LcUMemory::GetMediumArena(i)->GetBlockSize(), ladder[i]);
        EXPECT_EQ(ladder[i] % 16, 0u);
    }
}

// Up to 512 the best size is the next power of two, with 4 as the least (17 gives 32). Then come
// the ladder sizes (513 gives 1008, 1009 gives 2032), and past 32720 powers of two again, from
// 65536 on. Above 0x80000000 no power of two fits in 32 bits, and the result is 0.
TEST_F(LcUMemoryTest, BestBlockSize)
{
    struct Case
    {
        unsigned size, best;
    } cases[] = {
        {0, 4},           {1, 4},         {4, 4},          {5, 8},
        {17, 32},         {512, 512},     {513, 1008},     {1008, 1008},
        {1009, 2032},     {4049, 8144},   {32720, 32720},  {32721, 65536},
        {40000, 65536},   {65536, 65536}, {70000, 131072}, {0x80000000u, 0x80000000u},
        {0x80000001u, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcUMemory::GetBestBlockSize(c.size), c.best) << "size " << c.size;
}

TEST_F(LcUMemoryTest, SmallSizeClassesAndAlignment)
{
    // (size, alignment) -> the arena size that serves it.
    struct Case
    {
        // The size is rounded up to a multiple of the alignment, after the alignment is held
        // within 4 to 16: 20 at 8 gives 24, 24 at 16 gives 32, and 500 at 64 counts as 500 at 16
        // and gives 512.
        unsigned size, alignment, served;
    } cases[] = {
        {1, 4, 4},   {3, 4, 4},    {4, 4, 4},   {5, 4, 8},     {12, 4, 12},   {12, 8, 16},
        {20, 8, 24}, {24, 16, 32}, {1, 16, 16}, {100, 2, 100}, {509, 8, 512}, {500, 64, 512},
    };
    for (const Case &c : cases) {
        unsigned blocksBefore = LcUMemory::GetHistogramNumBlocks(c.served);
        unsigned directBefore = LcUMemory::GetDirectMemoryAllocated();
        void *p = LcUMemory::Alloc(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        unsigned want = c.alignment < 4 ? 4 : c.alignment > 16 ? 16 : c.alignment;
        EXPECT_EQ(Addr(p) % want, 0u) << "size " << c.size << " alignment " << c.alignment;
        EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(c.served), blocksBefore + 1) << "size " << c.size;
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore + c.served);
        std::memset(p, 0x5A, c.size);
        // Size and alignment must be those of the Alloc call, because together they select the
        // arena: 12 bytes at alignment 4 live in the 12-byte arena, at alignment 8 in the 16-byte
        // one.
        LcUMemory::Dealloc(p, c.size, c.alignment);
        EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(c.served), blocksBefore);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore);
    }
}

TEST_F(LcUMemoryTest, EveryBlockIsAlignedForItsAlignment)
{
    // Doubles need 8, SSE data 16; blocks of every size keep that.
    for (unsigned alignment : {8u, 16u}) {
        std::vector<void *> blocks;
        // Odd steps give sizes that are mostly no multiple of the alignment; the last one, 596, is
        // past the 512 bytes of the small arenas.
        for (unsigned size = 1; size <= 600; size += 7) {
            void *p = LcUMemory::Alloc(size, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Addr(p) % alignment, 0u) << size;
            blocks.push_back(p);
        }
        // Replays the sizes of the first loop in step with the blocks: block i has size 1 + 7 * i.
        unsigned size = 1;
        for (void *p : blocks) {
            LcUMemory::Dealloc(p, size, alignment);
            size += 7;
        }
    }
}

TEST_F(LcUMemoryTest, MediumLadderAndHeapSizes)
{
    for (unsigned i = 0; i < LcUMemory::GetNumMediumArenas(); ++i) {
        unsigned size = LcUMemory::GetMediumArena(i)->GetBlockSize();
        unsigned blocksBefore = LcUMemory::GetHistogramNumBlocks(size);
        unsigned directBefore = LcUMemory::GetDirectMemoryAllocated();
        void *p = LcUMemory::Alloc(size, 8);
        ASSERT_NE(p, nullptr);
        // Only 8 was asked for, but ladder sizes are multiples of 16 and their blocks are aligned
        // to 16.
        EXPECT_EQ(Addr(p) % 16, 0u);
        std::memset(p, 1, size);
        EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(size), blocksBefore + 1);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore + size);
        LcUMemory::Dealloc(p, size, 8);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore);
    }
    // 1,000 and 70,000 bytes are on no ladder: the heap serves them, counted
    // with the heap's own block size.
    for (unsigned size : {1000u, 70000u}) {
        unsigned directBefore = LcUMemory::GetDirectMemoryAllocated();
        // Only an exact ladder size goes to a medium arena, so 1000 goes to the heap although a
        // 1008-byte block would hold it.
        void *p = LcUMemory::Alloc(size, 8);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore + malloc_usable_size(p));
        // The histogram covers arena sizes only; a size without an arena reads as zero even while
        // a block of it is in use.
        EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(size), 0u);
        LcUMemory::Dealloc(p, size, 8);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore);
    }
}

TEST_F(LcUMemoryTest, LargeBlocksComeFromFreshAddressSpace)
{
    // The first two are multiples of 65536. 9000000 is not, but it is above the medium maximum of
    // 8388607, and that is enough to get a range of its own. 70000, which is neither, went to the
    // heap in the test before.
    for (unsigned size : {65536u, 3u * 65536u, 9000000u}) {
        unsigned directBefore = LcUMemory::GetDirectMemoryAllocated();
        unsigned char *p = static_cast<unsigned char *>(LcUMemory::Alloc(size, 8));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Addr(p) % 65536, 0u);
        p[0] = 1;
        // Writing the last byte shows that the range is committed up to its end, not just
        // reserved.
        p[size - 1] = 2;
        // The count takes the size as asked, so 9000000 is not rounded up to whole regions.
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore + size);
        LcUMemory::Dealloc(p, size, 8);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore);
    }
}

TEST_F(LcUMemoryTest, LargeBlockFallsBackToHeapWhenAddressSpaceIsRefused)
{
    // One region may be reserved at most, so the 1 MB request below finds no address space and
    // must take the heap path.
    ReservationLimit limit(65536);
    const unsigned size = 1u << 20;
    unsigned directBefore = LcUMemory::GetDirectMemoryAllocated();
    unsigned char *p = static_cast<unsigned char *>(LcUMemory::Alloc(size, 16));
    ASSERT_NE(p, nullptr);
    // Dealloc gets no hint of where a large block came from. A region-aligned address stands for a
    // range of its own, so a heap block must never be region aligned.
    EXPECT_NE(Addr(p) % 65536, 0u);
    EXPECT_EQ(Addr(p) % 16, 0u);
    // The byte in front of the block holds its offset within the heap block, which Dealloc needs
    // to find the start again. Both values keep the block aligned to 16.
    EXPECT_TRUE(p[-1] == 16 || p[-1] == 32) << int(p[-1]);
    EXPECT_GT(LcUMemory::GetDirectMemoryAllocated(), directBefore + size);
    // Fills exactly the size asked for, which must leave the offset byte at p[-1] intact for the
    // Dealloc that follows.
    std::memset(p, 7, size);
    LcUMemory::Dealloc(p, size, 16);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore);
}

TEST_F(LcUMemoryTest, LargeBlockWithInvalidOffsetIsReportedNotFreed)
{
    MemoryTestPosts posts;
    std::vector<unsigned char> fake(64, 0);
    unsigned char *p = fake.data() + 16;
    // A region-aligned address would be taken for a range of its own and its offset byte never
    // looked at. Moving on by 16 stays inside the 64-byte buffer.
    if (Addr(p) % 65536 == 0)
        p += 16;
    // Neither of the two offsets that a heap block can have.
    p[-1] = 5;
    unsigned directBefore = LcUMemory::GetDirectMemoryAllocated();
    // 16 MB is above the medium maximum, so the size alone sends this block down the path for
    // large blocks. It has to stop at the report: the pointer leads into the middle of a vector's
    // buffer, which the heap must not be given.
    LcUMemory::Dealloc(p, 1u << 24, 8);
    EXPECT_TRUE(posts.Contains("not region aligned and has invalid offset 5"));
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), directBefore);
}

TEST_F(LcUMemoryTest, ResizeKeepsContents)
{
    // Same rounded small size: the block stays.
    void *p = LcUMemory::Alloc(5, 4);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abcde", 5);
    // 5 and 8 bytes at alignment 4 are both served by the 8-byte arena, so nothing needs to move.
    EXPECT_EQ(LcUMemory::Resize(p, 5, 8, 4), p);
    EXPECT_EQ(LcUMemory::Resize(p, 8, 8, 4), p);
    // Small to medium to large and back: moved, leading bytes kept.
    const unsigned sizes[] = {8, 300, 1008, 1500, 70000, 65536 * 2, 9000000, 24, 0};
    unsigned old = 8;
    for (unsigned next : sizes) {
        if (next == old)
            continue;
        void *q = LcUMemory::Resize(p, old, next, 4);
        // Resizing to zero takes the place of the Dealloc: the result is null and p must not be
        // used or freed after it.
        if (next == 0) {
            EXPECT_EQ(q, nullptr);
            break;
        }
        ASSERT_NE(q, nullptr) << next;
        EXPECT_EQ(std::memcmp(q, "abcde", 5), 0) << next;
        p = q;
        old = next;
    }
    // A null block of size 0 makes Resize act as Alloc.
    void *fresh = LcUMemory::Resize(nullptr, 0, 40, 8);
    ASSERT_NE(fresh, nullptr);
    LcUMemory::Dealloc(fresh, 40, 8);
}

TEST_F(LcUMemoryTest, ExpandGrowsToBestBlockSize)
{
    unsigned size = 4;
    void *p = LcUMemory::Alloc(size, 4);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x11, 4);
    const unsigned expect[] = {8,    16,   32,   64,    128,   256,   512,   1008,
                               2032, 4048, 8144, 16336, 32720, 65536, 131072};
    for (unsigned e : expect) {
        // Expand writes the size it really obtained back into size. Asking for one byte more than
        // that climbs exactly one step of GetBestBlockSize each time: 4 + 1 gives 8, 512 + 1 gives
        // 1008, 32720 + 1 gives 65536.
        p = LcUMemory::Expand(p, size, size + 1, 4);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(size, e);
        // Byte 3 is the last one of the original block, so it shows that all four were carried
        // along through the moves.
        EXPECT_EQ(static_cast<unsigned char *>(p)[3], 0x11);
    }
    // No block size holds more than 2 GB: Expand fails and keeps the block.
    unsigned kept = size;
    // The result is not assigned to p, since the null would lose the block that is still held.
    EXPECT_EQ(LcUMemory::Expand(p, size, 0x90000000u, 4), nullptr);
    EXPECT_EQ(size, kept);
    EXPECT_EQ(static_cast<unsigned char *>(p)[3], 0x11);
    // The size must be the updated one; the 4 bytes asked for at first would select the wrong
    // arena.
    LcUMemory::Dealloc(p, size, 4);
}

// Two 3 GB blocks of fresh (reserved, never touched) address space and two
// 3 GB external reports: the counts go past 4 GB and stay exact, while the
// 32-bit getters saturate.
TEST_F(LcUMemoryTest, CountsAboveFourGigabytesStayWhole)
{
    constexpr unsigned kThreeGB = 3u << 30;
    // 2ull makes the product 64 bits wide; in 32 bits 6 GB would wrap to 2 GB.
    constexpr uint64_t kSixGB = 2ull * kThreeGB;
    const uint64_t direct = LcUMemory::GetDirectMemoryAllocated64();
    const uint64_t external = LcUMemory::GetExternalMemoryAllocated64();
    void *a = LcUMemory::Alloc(kThreeGB, 16);
    void *b = LcUMemory::Alloc(kThreeGB, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A report only moves the external count; there is no memory behind it. It has to be balanced
    // by a ReportExternalDealloc of the same size, or later tests would see the difference.
    LcUMemory::ReportExternalAlloc(kThreeGB);
    LcUMemory::ReportExternalAlloc(kThreeGB);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), direct + kSixGB);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), external + kSixGB);
    EXPECT_EQ(LcUMemory::GetMemoryAllocated64(), direct + external + 2 * kSixGB);
    // 6 GB does not fit in 32 bits. A wrapped count would read as a believable 2 GB, while the
    // saturated value is plainly the top of the range.
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), 0xFFFFFFFFu);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated(), 0xFFFFFFFFu);
    EXPECT_EQ(LcUMemory::GetMemoryAllocated(), 0xFFFFFFFFu);
    LcUMemory::Dealloc(a, kThreeGB, 16);
    LcUMemory::Dealloc(b, kThreeGB, 16);
    LcUMemory::ReportExternalDealloc(kThreeGB);
    LcUMemory::ReportExternalDealloc(kThreeGB);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), direct);
    EXPECT_EQ(LcUMemory::GetMemoryAllocated64(), direct + external);
}

TEST_F(LcUMemoryTest, CountsAndExternalReports)
{
    unsigned direct = LcUMemory::GetDirectMemoryAllocated();
    unsigned external = LcUMemory::GetExternalMemoryAllocated();
    LcUMemory::ReportExternalAlloc(1000);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated(), external + 1000);
    EXPECT_EQ(LcUMemory::GetMemoryAllocated(), direct + external + 1000);
    LcUMemory::ReportExternalDealloc(1000);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated(), external);

    void *m = LcUMemory::Malloc(100);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct + malloc_usable_size(m));
    // Realloc has to replace the old block's share of the count with the new one's. Both are
    // measured by what the heap really set aside, so neither 100 nor 5000 itself appears in the
    // count.
    m = LcUMemory::Realloc(m, 5000);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct + malloc_usable_size(m));
    LcUMemory::Free(m);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
}

// A block freed while another thread holds the arenas' lock does not wait
// for it: it counts as freed at once and goes back to its arena with the
// next use of the lock: the histogram and the checks see it given back.
TEST_F(LcUMemoryTest, AFreeWhileTheArenasAreBusyWaitsForTheNextHolder)
{
    if (LcUMemory::IsForceMalloc() || LcUMemory::IsCheckMemory())
        GTEST_SKIP() << "frees wait only on the arenas, unchecked";
    // Two small sizes and a medium block size, each counted and kept in the
    // histogram as it is.
    ASSERT_GT(LcUMemory::GetNumMediumArenas(), 0u);
    for (unsigned size : {24u, 200u, LcUMemory::GetMediumArena(0)->GetBlockSize()}) {
        SCOPED_TRACE(size);
        const unsigned key = size;
        const uint64_t before = LcUMemory::GetDirectMemoryAllocated64();
        void *a = LcUMemory::Alloc(size, 4);
        void *b = LcUMemory::Alloc(size, 4);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        std::memset(a, 0x5a, size);
        // Read while both blocks are in use, so that the free of b must show as exactly one less.
        const unsigned inUse = LcUMemory::GetHistogramNumBlocks(key);
        {
            // Held to the end of this scope, so the other thread finds the lock taken during its
            // whole call.
            LcUMemory::ArenaLockForTest busy;
            // launch::async forces a second thread. A deferred call would not start at wait_for,
            // and the wait would never report ready.
            auto freed = std::async(std::launch::async, [&] { LcUMemory::Dealloc(b, size, 4); });
            // A hang guard, not a measure: the free must not wait for the lock.
            ASSERT_EQ(freed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
            // Only a is left in the count: b is taken off by the freeing thread itself, before its
            // arena has seen the block.
            EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), before + size);
        }
        // Outside the scope the lock is free again. Reading the histogram takes it, and with that
        // the waiting block goes back to its arena.
        EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(key), inUse - 1);
        EXPECT_EQ(LcUMemory::CheckMemory(), 1);
        void *again = LcUMemory::Alloc(size, 4);
        ASSERT_NE(again, nullptr);
        // The last byte of a is unchanged, so neither the waiting free of b nor the new block has
        // written into its neighbour.
        EXPECT_EQ(static_cast<unsigned char *>(a)[size - 1], 0x5a);
        LcUMemory::Dealloc(again, size, 4);
        LcUMemory::Dealloc(a, size, 4);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), before);
    }
}

TEST_F(LcUMemoryTest, RegionsAreRegionAlignedAndCounted)
{
    unsigned direct = LcUMemory::GetDirectMemoryAllocated();
    unsigned char *r = static_cast<unsigned char *>(LcUMemory::AllocRegion(65536));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Addr(r) % 65536, 0u);
    r[0] = 1;
    // The last byte of the region, to show that all of it is committed.
    r[65535] = 2;
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct + 65536);
    LcUMemory::DeallocRegion(r, 65536);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
    EXPECT_EQ(LcUMemory::AllocRegion(0), nullptr);
}

namespace
{
// Whether every page of [p, p + size) is mapped: mincore refuses an
// unmapped range with ENOMEM.
bool IsMapped(const void *p, std::size_t size)
{
    // mincore writes one byte per page; the extra entry leaves room for a last page that is only
    // partly covered.
    std::vector<unsigned char> pages(size / 4096 + 1);
    return mincore(const_cast<void *>(p), size, pages.data()) == 0;
}
} // namespace

// Ranges taken one after another adjoin; given back together, each goes
// whatever the order and the gaps, and ranges not among them stay mapped
// with their contents.
TEST_F(LcUMemoryTest, RegionsTakenInTurnAdjoinAndGoBackTogether)
{
    struct Case
    {
        // Shown by SCOPED_TRACE when an assertion of this case fails.
        const char *name;
        unsigned size;
        // Together, batch and kept must name each index from 0 to count - 1 once. A missing one
        // would leave its region allocated, and a repeated one would free it twice.
        std::vector<int> batch; // indices given back together; -1 a null entry
        std::vector<int> kept;  // indices given back one by one afterwards
    };
    const std::vector<Case> cases = {
        {"one run", 65536, {0, 1, 2, 3, 4, 5}, {}},        {"out of order", 65536, {4, 1, 5, 0, 3, 2}, {}},
        {"gaps kept", 65536, {0, 1, 3, 5}, {2, 4}},        {"nulls skipped", 65536, {-1, 2, 0, -1, 1}, {3}},
        {"two-granule ranges", 2 * 65536, {1, 0, 2}, {3}}, {"alone", 65536, {2}, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run: the ranges of this case come from one reservation.
        LcUMemory::ReleaseSparePages();
        const unsigned direct = LcUMemory::GetDirectMemoryAllocated();
        // Null entries stand for no region: "nulls skipped" has 5 + 1 entries, 2 of them null, and
        // so takes 4 regions.
        const int count =
            (int)(c.batch.size() + c.kept.size()) - (int)std::count(c.batch.begin(), c.batch.end(), -1);
        std::vector<unsigned char *> regions;
        for (int i = 0; i < count; ++i) {
            regions.push_back(static_cast<unsigned char *>(LcUMemory::AllocRegion(c.size)));
            ASSERT_NE(regions.back(), nullptr);
            EXPECT_EQ(Addr(regions.back()) % 65536, 0u);
            // Each range gets a byte value of its own, which shows later that the kept ones were
            // neither dropped nor mixed up.
            std::memset(regions.back(), 0x40 + i, c.size);
            if (i > 0) {
                EXPECT_EQ(regions[i], regions[i - 1] + c.size) << i;
            }
        }
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct + count * c.size);
        std::vector<void *> batch;
        for (int i : c.batch)
            batch.push_back(i < 0 ? nullptr : regions[i]);
        // One size applies to the whole batch. From here on the regions in it may only be asked
        // about, not read.
        LcUMemory::DeallocRegions(batch.data(), batch.size(), c.size);
        // Only the kept ranges still count; null entries must not lower the count.
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct + c.kept.size() * c.size);
        for (int i : c.batch)
            if (i >= 0) {
                EXPECT_FALSE(IsMapped(regions[i], c.size)) << i;
            }
        for (int i : c.kept) {
            ASSERT_TRUE(IsMapped(regions[i], c.size)) << i;
            // First and last byte are both read, because a neighbour given back with a wrong
            // length would cut into one end of this range.
            EXPECT_EQ(regions[i][0], 0x40 + i);
            EXPECT_EQ(regions[i][c.size - 1], 0x40 + i);
            LcUMemory::DeallocRegion(regions[i], c.size);
            EXPECT_FALSE(IsMapped(regions[i], c.size)) << i;
        }
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
    }
    // An empty batch changes nothing; under a reservation limit ranges come
    // from reservations of their own and still go back together.
    LcUMemory::DeallocRegions(nullptr, 0, 65536);
    // Stays in force to the end of the test, which is why the cases without a limit run before it.
    ReservationLimit limit(4 * 65536);
    const unsigned direct = LcUMemory::GetDirectMemoryAllocated();
    void *own[3] = {LcUMemory::AllocRegion(65536), LcUMemory::AllocRegion(65536),
                    LcUMemory::AllocRegion(65536)};
    for (void *p : own)
        ASSERT_NE(p, nullptr);
    LcUMemory::DeallocRegions(own, 3, 65536);
    for (void *p : own)
        EXPECT_FALSE(IsMapped(p, 65536));
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
}

namespace
{
// Shared by both handlers below; it has to be reset before each use.
int g_handlerCalls = 0;
// A nonzero result asks the manager to try again, zero to give up. The first call lifts the limit,
// so the second attempt succeeds. Later calls decline, which keeps a request that still fails from
// being retried forever.
int LiftLimitOnce(unsigned)
{
    ++g_handlerCalls;
    if (g_handlerCalls > 1)
        return 0;
    LcUSysVirtualMemory::SetMaxReservation(0);
    return 1;
}
int Decline(unsigned)
{
    ++g_handlerCalls;
    return 0;
}
} // namespace

TEST_F(LcUMemoryTest, ExhaustedMemoryGivesNullAndAsksTheNewHandler)
{
    unsigned direct = LcUMemory::GetDirectMemoryAllocated();
    {
        // A region is refused: without a handler the result is null, and
        // the failure is counted.
        ReservationLimit limit(1);
        const uint64_t failed = LcUMemory::GetFailedAllocations();
        EXPECT_EQ(LcUMemory::AllocRegion(2 * 65536), nullptr);
        // A refused region must not stay in the count.
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
        EXPECT_EQ(LcUMemory::GetFailedAllocations(), failed + 1);

        // A handler that declines is asked once.
        g_handlerCalls = 0;
        LcUMemory::NewHandler previous = LcUMemory::SetNewHandler(&Decline);
        EXPECT_EQ(LcUMemory::AllocRegion(2 * 65536), nullptr);
        EXPECT_EQ(g_handlerCalls, 1);
        // Two failures so far: the one without a handler and the one that was declined.
        EXPECT_EQ(LcUMemory::GetFailedAllocations(), failed + 2);

        // A handler that frees memory gets another attempt, and nothing
        // failed.
        g_handlerCalls = 0;
        LcUMemory::SetNewHandler(&LiftLimitOnce);
        // The handler lifts the limit during this call, so it no longer holds for the rest of this
        // block.
        void *r = LcUMemory::AllocRegion(2 * 65536);
        EXPECT_NE(r, nullptr);
        EXPECT_EQ(g_handlerCalls, 1);
        EXPECT_EQ(LcUMemory::GetFailedAllocations(), failed + 2);
        LcUMemory::DeallocRegion(r, 2 * 65536);
        // SetNewHandler returns the handler it replaces. This puts back the one found at the start
        // and checks that return value at the same time.
        EXPECT_EQ(LcUMemory::SetNewHandler(previous), &LiftLimitOnce);
    }
    {
        // An arena that needs a new region it cannot reserve gives null.
        const unsigned size = 32720;
        // The last medium arena has the largest blocks, one to a 32 KB page, so its regions fill
        // up after very few allocations.
        const LcUArena *arena = LcUMemory::GetMediumArena(LcUMemory::GetNumMediumArenas() - 1);
        ASSERT_EQ(arena->GetBlockSize(), size);
        std::vector<void *> held;
        // Goes on until no region of the arena has a free block left, so that the next Alloc has
        // to reserve one. held.empty() forces at least one block even when the arena starts
        // without a free region.
        while (arena->GetFreeRegions() != 0 || held.empty()) {
            void *p = LcUMemory::Alloc(size, 8);
            ASSERT_NE(p, nullptr);
            held.push_back(p);
        }
        unsigned before = LcUMemory::GetDirectMemoryAllocated();
        {
            // One byte is less than a region, so the arena cannot grow.
            ReservationLimit limit(1);
            const uint64_t failed = LcUMemory::GetFailedAllocations();
            EXPECT_EQ(LcUMemory::Alloc(size, 8), nullptr);
            EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), before);
            EXPECT_EQ(LcUMemory::GetFailedAllocations(), failed + 1);
        }
        // A large block without address space of its own comes from the
        // heap: nothing failed.
        {
            ReservationLimit limit(1);
            const uint64_t failed = LcUMemory::GetFailedAllocations();
            // Unlike the arena block above, a large block can fall back to the heap, so the same
            // limit costs it nothing and no failure is counted.
            void *p = LcUMemory::Alloc(1u << 20, 8);
            EXPECT_NE(p, nullptr);
            LcUMemory::Dealloc(p, 1u << 20, 8);
            EXPECT_EQ(LcUMemory::GetFailedAllocations(), failed);
        }
        for (void *p : held)
            LcUMemory::Dealloc(p, size, 8);
    }
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
}

TEST_F(LcUMemoryTest, HistogramWalksSmallSizesThenTheLadder)
{
    std::vector<unsigned> sizes;
    // A next size of 0 ends the walk.
    for (unsigned s = LcUMemory::GetHistogramFirstSize(); s != 0; s = LcUMemory::GetHistogramNextSize(s))
        sizes.push_back(s);
    ASSERT_EQ(sizes.size(), 128u + 6u);
    EXPECT_EQ(sizes.front(), 4u);
    // Index 127 is the last of the 128 small sizes, and 128 the first step of the ladder.
    EXPECT_EQ(sizes[127], 512u);
    EXPECT_EQ(sizes[128], 1008u);
    EXPECT_EQ(sizes.back(), 32720u);
}

TEST_F(LcUMemoryTest, ScrubFillsBlocksAndCheckPasses)
{
    // The manager's arenas serve whole size steps, so an 18-byte request
    // gets a 20-byte block filled as allocated over all of it.
    MemoryTestScrub scrub;
    MemoryTestPosts posts;
    // A second block in use keeps the page from emptying when p is freed, so p goes to the free
    // list of a page that stays in use.
    unsigned char *keep = static_cast<unsigned char *>(LcUMemory::Alloc(18, 4));
    unsigned char *p = static_cast<unsigned char *>(LcUMemory::Alloc(18, 4));
    ASSERT_NE(p, nullptr);
    // All 20 bytes carry the fill for allocated memory. An arena made for 18 bytes would mark the
    // last two with 0xFD to catch overruns, but the manager's arena knows only its own 20-byte
    // step.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(p[i], 0xCD) << i;
    LcUMemory::Dealloc(p, 18, 4);
    LcUMemory::Dealloc(keep, 18, 4);
    EXPECT_EQ(LcUMemory::CheckMemory(), 1);
    // Reports of blocks freed before scrubbing was on are allowed; nothing else.
    for (const std::string &t : posts.Texts())
        EXPECT_NE(t.find("expected dd"), std::string::npos) << t;
}

TEST_F(LcUMemoryTest, BlockFreedTwiceIsReportedAndCountedOnce)
{
    MemoryTestScrub scrub;
    MemoryTestPosts posts;
    // Keeps the page in use, so the second free meets a page that still holds a live block.
    void *keep = LcUMemory::Alloc(36, 4);
    void *p = LcUMemory::Alloc(36, 4);
    ASSERT_NE(p, nullptr);
    const unsigned direct = LcUMemory::GetDirectMemoryAllocated();
    const unsigned blocks = LcUMemory::GetHistogramNumBlocks(36);
    LcUMemory::Dealloc(p, 36, 4);
    // This second free must be dropped whole: lowering the count again would take off 72 bytes for
    // one block of 36.
    LcUMemory::Dealloc(p, 36, 4);
    EXPECT_TRUE(posts.Contains("is already free"));
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct - 36);
    EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(36), blocks - 1);
    void *a = LcUMemory::Alloc(36, 4);
    void *b = LcUMemory::Alloc(36, 4);
    // Had the block entered the free list twice, both calls would return the same address.
    EXPECT_NE(a, b);
    LcUMemory::Dealloc(a, 36, 4);
    LcUMemory::Dealloc(b, 36, 4);
    LcUMemory::Dealloc(keep, 36, 4);
    EXPECT_EQ(LcUMemory::CheckMemory(), 1);
}

// A block that comes and goes leaves its arena's page as a spare: reserved
// and committed, but not counted as allocated; releasing the spares gives
// it back.
TEST_F(LcUMemoryTest, SparePagesAreReservedNotAllocated)
{
    struct Case
    {
        // Must be exactly the size of an arena, because the histogram and the search below go by
        // it. GetBestBlockSize sees to that for the medium ones: 1500 gives 2032 and 30000 gives
        // 32720.
        unsigned size;
        unsigned alignment;
    } cases[] = {
        {12, 4}, {200, 8}, {LcUMemory::GetBestBlockSize(1500), 8}, {LcUMemory::GetBestBlockSize(30000), 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_GT(c.size, 0u);
        // Starts without spares, so that the one page left by the block below can be counted
        // exactly.
        LcUMemory::ReleaseSparePages();
        ASSERT_EQ(LcUMemory::GetSparePages(), 0u);
        const unsigned direct = LcUMemory::GetDirectMemoryAllocated();
        const unsigned blocks = LcUMemory::GetHistogramNumBlocks(c.size);
        const LcUArena *arena = nullptr;
        // Looks among the small arenas first, then on the ladder; both loops stop as soon as an
        // arena is found.
        for (unsigned i = 0; i < LcUMemory::GetNumSmallArenas() && !arena; ++i)
            if (LcUMemory::GetSmallArena(i)->GetRequestedSize() == c.size)
                arena = LcUMemory::GetSmallArena(i);
        for (unsigned i = 0; i < LcUMemory::GetNumMediumArenas() && !arena; ++i)
            if (LcUMemory::GetMediumArena(i)->GetRequestedSize() == c.size)
                arena = LcUMemory::GetMediumArena(i);
        ASSERT_NE(arena, nullptr);
        const std::size_t reserved = arena->GetReservedMemory();

        void *p = LcUMemory::Alloc(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        LcUMemory::Dealloc(p, c.size, c.alignment);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
        EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(c.size), blocks);
        EXPECT_EQ(LcUMemory::GetSparePages(), 1u);
        EXPECT_EQ(arena->GetSparePages(), 1u);
        // No more than a lower bound, because the block may have come from a region that was
        // already reserved.
        EXPECT_GE(arena->GetReservedMemory(), reserved);
        EXPECT_GE(arena->GetCommittedPages(), 1u);

        // The next block of that size reuses the spare.
        void *q = LcUMemory::Alloc(c.size, c.alignment);
        EXPECT_EQ(q, p);
        EXPECT_EQ(LcUMemory::GetSparePages(), 0u);
        LcUMemory::Dealloc(q, c.size, c.alignment);

        LcUMemory::ReleaseSparePages();
        EXPECT_EQ(LcUMemory::GetSparePages(), 0u);
        // With the spare released the reservation is back where it started, whether or not a
        // region had been added for the block.
        EXPECT_EQ(arena->GetReservedMemory(), reserved);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
        EXPECT_EQ(LcUMemory::CheckMemory(), 1);
    }
}

TEST_F(LcUMemoryTest, TerminateWithBlocksKeepsWorking)
{
    // Leaves a spare page behind, without which the check for spares after Terminate would prove
    // nothing.
    void *spare = LcUMemory::Alloc(120, 8);
    LcUMemory::Dealloc(spare, 120, 8);
    ASSERT_GE(LcUMemory::GetSparePages(), 1u);
    void *p = LcUMemory::Alloc(40, 8);
    ASSERT_NE(p, nullptr);
    std::memset(p, 3, 40);
    unsigned blocks = LcUMemory::GetHistogramNumBlocks(40);
    // IsInitialised returns the number of open Initialise calls, not just a yes or no.
    int count = LcUMemory::IsInitialised();
    ASSERT_GE(count, 1);
    {
        MemoryTestPosts warnings(LcUError::eWARNING, true);
        // Only the call that brings the count to zero tries to shut down. It finds the 40 bytes of
        // p, posts the warning and leaves the arenas standing, while the count stays at zero.
        for (int i = 0; i < count; ++i)
            LcUMemory::Terminate();
        EXPECT_EQ(LcUMemory::IsInitialised(), 0);
        EXPECT_TRUE(warnings.Contains("bytes still allocated at LcUMemory::Terminate. Not terminating."));
    }
    // Restores the count that was found, so that later tests see the same nesting as before.
    for (int i = 0; i < count; ++i)
        LcUMemory::Initialise();
    EXPECT_EQ(LcUMemory::IsInitialised(), count);
    // Terminate gave the spare pages back even though it was refused.
    EXPECT_EQ(LcUMemory::GetSparePages(), 0u);
    // Still set up: the arenas and their blocks are as they were.
    EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(40), blocks);
    // The last byte of p survived both the refused shutdown and the new start.
    EXPECT_EQ(static_cast<unsigned char *>(p)[39], 3);
    LcUMemory::Dealloc(p, 40, 8);
}

#include "memory/LcUHeap.h"

TEST(LcUHeapTest, PlaceholderServesNothing)
{
    LcUHeap heap(1024, 65536);
    int x = 0;
    // Each request is answered with null, so a caller has to be ready to get its memory elsewhere.
    EXPECT_EQ(heap.Alloc(16), nullptr);
    EXPECT_EQ(heap.Resize(&x, 32), nullptr);
    // Compact hands back the pointer it was given. It never belonged to the heap: x is a local
    // variable.
    EXPECT_EQ(heap.Compact(&x), &x);
    // Passing the address of a local variable works only because this heap does nothing with it; a
    // heap that managed blocks could not accept it.
    heap.Dealloc(&x);
    heap.Release();
}
