// Free lists: block capacity, second blocks, collection of wholly free
// blocks, children, merging, kept spare blocks and both block pools.
#include "KitTestFixture.h"

#include <cstring>
#include <set>

namespace
{

struct Records
{
    RlFreeList *list;
    std::vector<void *> records;
};

} // namespace

TEST_F(KitTest, BlockCapacityFollowsRecordSize)
{
    struct Case
    {
        LtNat32 size, perBlock, records, blockBytes;
    } cases[] = {
        {24, 0, 42, 1016},
        {5, 0, 126, 1016},
        {2000, 2, 2, 4008},
        {23, 44, 44, 1064},
        {24, 42, 42, 1016},
        // Up to the system block less a 4-byte link, rounded to 4: what our
        // 8-byte link leaves no room for gets blocks of one record.
        {1008, 0, 1, 1016},
        {1009, 0, 1, 1024},
        {1012, 0, 1, 1024},
    };
    for (const Case &c : cases) {
        RlFreeList *l = c.perBlock ? LiFreeListCreateVariable(0x10100, c.size, c.perBlock)
                                   : LiFreeListCreate(0x10100, c.size);
        ASSERT_NE(l, nullptr) << c.size;
        EXPECT_EQ(RlFreeListRecordsPerBlock(l), c.records) << c.size;
        EXPECT_EQ(RlFreeListBlockBytes(l), c.blockBytes) << c.size;
        EXPECT_EQ(LiFreeListThreadSafetyGet(l), 0);
        EXPECT_EQ(LiFreeListDestroy(l), 0u);
    }
    for (LtNat32 refused : {1013u, 2000u, 0u, 0xFFFFFFFCu})
        EXPECT_EQ(LiFreeListCreate(0x10100, refused), nullptr) << refused;
    EXPECT_EQ(LiFreeListCreateVariable(0x10100, 0xFFFFFFFCu, 1), nullptr);

    // Records of the largest size are whole: each holds its bytes apart
    // from the others and from the block links.
    RlFreeList *l = LiFreeListCreate(0x10100, 1012);
    ASSERT_NE(l, nullptr);
    std::vector<unsigned char *> records;
    for (int i = 0; i < 3; ++i) {
        auto *r = static_cast<unsigned char *>(LiFreeListAllocate(l));
        ASSERT_NE(r, nullptr);
        std::memset(r, 0xA0 + i, 1012);
        records.push_back(r);
    }
    for (int i = 0; i < 3; ++i)
        for (int at : {0, 1011})
            EXPECT_EQ(records[i][at], 0xA0 + i) << i;
    for (unsigned char *r : records)
        EXPECT_EQ(LiFreeListDeallocate(l, r), 0u);
    EXPECT_EQ(LiFreeListDestroy(l), 0u);
}

TEST_F(KitTest, FortyThirdRecordTakesASecondBlock)
{
    RlFreeList *l = LiFreeListCreate(0x10008, 24);
    std::set<void *> distinct;
    for (int i = 0; i < 42; ++i)
        distinct.insert(LiFreeListAllocate(l));
    EXPECT_EQ(RlFreeListBlocksHeld(l), 1u);
    distinct.insert(LiFreeListAllocate(l));
    EXPECT_EQ(RlFreeListBlocksHeld(l), 2u);
    EXPECT_EQ(distinct.size(), 43u);
    EXPECT_EQ(RlFreeListRecordsInUse(l), 43u);
    for (void *r : distinct)
        LiFreeListDeallocate(l, r);
    // A list with nothing in use ignores a record given back.
    LiFreeListDeallocate(l, *distinct.begin());
    EXPECT_EQ(RlFreeListRecordsInUse(l), 0u);
    EXPECT_EQ(LiFreeListPurge(l), 0u);
    EXPECT_EQ(RlFreeListBlocksHeld(l), 0u);
    EXPECT_NE(LiFreeListAllocate(l), nullptr);
    LiFreeListDestroy(l);
}

TEST_F(KitTest, GarbageCollectionGivesBackWhollyFreeBlocks)
{
    struct Case
    {
        int blocks;
        LtNat32 left;
    } cases[] = {{100, 10}, {60, 60}};
    for (const Case &c : cases) {
        RlFreeList *l = LiFreeListCreate(0x10100, 24);
        std::vector<void *> all;
        for (int i = 0; i < c.blocks * 42; ++i)
            all.push_back(LiFreeListAllocate(l));
        ASSERT_EQ(RlFreeListBlocksHeld(l), static_cast<LtNat32>(c.blocks));
        // Keep one record in each of the first ten blocks (records come in
        // address order within a block, blocks one after the other).
        for (int i = 0; i < c.blocks * 42; ++i)
            if (!(i % 42 == 0 && i / 42 < 10))
                LiFreeListDeallocate(l, all[static_cast<size_t>(i)]);
        EXPECT_EQ(RlFreeListRecordsInUse(l), 10u);
        EXPECT_EQ(LiFreeListGarbageCollect(l), 0u);
        EXPECT_EQ(RlFreeListBlocksHeld(l), c.left) << c.blocks;
        // The remaining free records are all usable and distinct.
        std::set<void *> again;
        for (int i = 0; i < static_cast<int>(c.left) * 42 - 10; ++i)
            again.insert(LiFreeListAllocate(l));
        EXPECT_EQ(again.size(), c.left * 42 - 10);
        EXPECT_EQ(RlFreeListBlocksHeld(l), c.left);
        LiFreeListDestroy(l);
    }
}

TEST_F(KitTest, AppendedChildEndsEmpty)
{
    RlFreeList *parent = LiFreeListCreate(0x10100, 24);
    RlFreeList *child = LiFreeListChildCreate(parent);
    void *kept = LiFreeListAllocate(parent);
    std::vector<void *> fromChild;
    for (int i = 0; i < 50; ++i)
        fromChild.push_back(LiFreeListAllocate(child));
    EXPECT_EQ(RlFreeListBlocksHeld(child), 2u);
    EXPECT_EQ(LiFreeListAppend(parent, child), 0u);
    EXPECT_EQ(RlFreeListBlocksHeld(child), 0u);
    EXPECT_EQ(RlFreeListRecordsInUse(child), 0u);
    EXPECT_EQ(RlFreeListBlocksHeld(parent), 3u);
    EXPECT_EQ(RlFreeListRecordsInUse(parent), 51u);
    EXPECT_EQ(LiFreeListDestroy(child), 0u);
    // The moved records stay valid and go back to the parent.
    std::memset(fromChild[49], 0x5A, 24);
    for (void *r : fromChild)
        LiFreeListDeallocate(parent, r);
    LiFreeListDeallocate(parent, kept);
    EXPECT_EQ(RlFreeListRecordsInUse(parent), 0u);
    LiFreeListDestroy(parent);
    EXPECT_EQ(LiFreeListChildCreate(nullptr), nullptr);
}

TEST_F(KitTest, AppendingListsOfTwoHeapPoolsMovesTheBlocks)
{
    RlFreeList *a = LiFreeListCreate(0x10100, 24);
    RlFreeList *b = LiFreeListCreate(0x10101, 24);
    void *r = LiFreeListAllocate(b);
    EXPECT_EQ(LiFreeListAppend(a, b), 0u);
    EXPECT_EQ(LiFreeListDestroy(b), 0u);
    // The block came over with the record: writing it after b is gone is sound.
    std::memset(r, 0x33, 24);
    LiFreeListDeallocate(a, r);
    LiFreeListDestroy(a);
    RlFreeList *c = LiFreeListCreate(0x10100, 24);
    RlFreeList *d = LiFreeListCreate(0x10100, 32);
    EXPECT_EQ(LiFreeListAppend(c, d), 0x20000012u);
    LiFreeListDestroy(c);
    LiFreeListDestroy(d);
}

TEST_F(KitTest, SpareBlockOutlivesTheListThatReleasedIt)
{
    LtData keep = Nat(0, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x10008, &keep), 0u);
    RlFreeList *first = LiFreeListCreate(0x10100, 24);
    void *record = LiFreeListAllocate(first);
    LiFreeListDeallocate(first, record);
    EXPECT_EQ(LiFreeListPurge(first), 0u);
    EXPECT_EQ(LiFreeListDestroy(first), 0u);
    // The kept block is reused by another list after the first list and its
    // pool are gone; ASan fails this test if the block went with them.
    RlFreeList *second = LiFreeListCreate(0x10101, 24);
    void *reused = LiFreeListAllocate(second);
    EXPECT_EQ(reused, record);
    std::memset(reused, 0x77, 24);
    LiFreeListDestroy(second);
    LtData now = Nat(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x10008, &now), 0u);
}

TEST(FreeListPools, OwnPoolAndHeapPoolRunFromInitialiseToTerminate)
{
    for (LtNat32 own : {0u, 1u}) {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        LtData v = Nat(own, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(0x10014, &v), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        EXPECT_EQ(LiControlSet(0x10014, &v), 0x20000012u);
        RlFreeList *a = LiFreeListCreate(0x10100, 24);
        RlFreeList *b = LiFreeListCreateVariable(0x10101, 100, 3);
        RlFreeList *child = LiFreeListChildCreate(a);
        std::vector<void *> records;
        for (int i = 0; i < 500; ++i) {
            records.push_back(LiFreeListAllocate(a));
            records.push_back(LiFreeListAllocate(child));
            std::memset(LiFreeListAllocate(b), 1, 100);
        }
        for (void *r : records)
            std::memset(r, 2, 24);
        EXPECT_EQ(LiSystemPurge(), 0u);
        EXPECT_EQ(LiSystemGarbageCollect(), 0u);
        EXPECT_EQ(LiMemoryDiagnostic(0), 0u);
        LiFreeListDestroy(b);
        // Two top-level lists of one pool kind merge; the moved records stay
        // valid after the source list and its pool are gone.
        RlFreeList *c = LiFreeListCreate(0x10102, 24);
        void *moved = LiFreeListAllocate(c);
        EXPECT_EQ(LiFreeListAppend(a, c), 0u);
        EXPECT_EQ(LiFreeListDestroy(c), 0u);
        std::memset(moved, 3, 24);
        // A new list takes the chunks a destroyed list of the own pool left.
        RlFreeList *d = LiFreeListCreate(0x10103, 24);
        std::memset(LiFreeListAllocate(d), 4, 24);
        // Lists left alive are destroyed by terminate; leak checks cover the rest.
        EXPECT_EQ(LiSystemTerminate(), 0u);
    }
}

TEST_F(KitTest, MemoryDiagnosticReportsEachListAndTotals)
{
    RecordDiagnostics();
    RlFreeList *l = LiFreeListCreate(0x110005, 24);
    LiFreeListAllocate(l);
    EXPECT_EQ(LiMemoryDiagnostic(0x110000), 0u);
    auto lists = RecordedWith(293);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_STREQ(lists[0].arguments[0].value.str, "limemman");
    EXPECT_EQ(lists[0].arguments[1].value.i32, 5);
    EXPECT_EQ(lists[0].arguments[3].value.i32, 1);
    EXPECT_EQ(lists[0].arguments[5].value.i32, 42);
    EXPECT_EQ(RecordedWith(294).size(), 1u);
    LiFreeListDestroy(l);
}
