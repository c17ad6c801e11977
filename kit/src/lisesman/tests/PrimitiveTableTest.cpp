// The primitive table of session views over the real primitive model:
// slots spliced into one ring as they are set, grown in steps of five,
// replaced with or without a change, taken and moved; list merges by mode,
// comparison, bounds, tree destruction and the class slot numbers.
#include "StoredClassFixture.h"
#include "FakeGeometry.h"
#include "TestMeshes.h"
#include "sn_plist.h"

#include <map>
#include <vector>

namespace
{

class PrimitiveTables : public StoredClassTest
{
protected:
    void SetUp() override
    {
        StoredClassTest::SetUp();
        live = LivePrimitiveCount();
        ASSERT_EQ(RlPrimitiveTableInitialise(&table, kRlPrimitiveTableCapacity), 0u);
        for (int i = 0; i < 6; ++i)
            prims.push_back(Box(i));
    }
    void TearDown() override
    {
        RlPrimitiveTableDestroy(&table);
        for (LtPrimitive p : prims)
            if (p)
                LiPrimitiveDestroy(p);
        EXPECT_EQ(LivePrimitiveCount(), live);
        StoredClassTest::TearDown();
    }
    // A one-face mesh from (i, 0, 0) to (i + 1, 1, 0).
    static LtPrimitive Box(int i)
    {
        const double x = i;
        return TestMeshCreate({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}, {{0, 1, 2, 3}});
    }
    // A ring of references to the primitives, in order.
    LtReference *List(std::initializer_list<int> which)
    {
        LtReference *ring = nullptr;
        for (int i : which)
            ring =
                LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(prims[static_cast<size_t>(i)]));
        return ring;
    }
    // The primitives of a ring from its first node, by index in prims.
    std::vector<int> Walk(LtReference *ring) const
    {
        std::vector<int> out;
        if (!ring)
            return out;
        LtReference *n = ring->next;
        do {
            for (size_t i = 0; i < prims.size(); ++i)
                if (prims[i] == n->object)
                    out.push_back(static_cast<int>(i));
            n = n->next;
        } while (n != ring->next && out.size() < 64);
        return out;
    }
    RlPrimitiveTable table{};
    std::vector<LtPrimitive> prims;
    int live = 0;
};

// Each slot set joins the ring in slot order: the new list links in
// before the next non-empty slot's list, after the previous one's; a slot
// past the capacity grows the table to the next step of five.
TEST_F(PrimitiveTables, SlotsJoinTheRingInOrderAndGrowInStepsOfFive)
{
    int changed = -1;
    ASSERT_EQ(RlPrimitiveTableSet(&table, 3, List({1}), &changed), 0u);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(table.combined, table.slots[3]) << "no slot 0: the first non-empty one";
    ASSERT_EQ(RlPrimitiveTableSet(&table, 0, List({0}), &changed), 0u);
    EXPECT_EQ(table.combined, table.slots[0]);
    const struct
    {
        LtNat32 slot;
        int primitive;
        LtNat32 capacity, previous;
        // The first primitive of the next non-empty slot's list.
        int nextFirst;
        std::vector<int> ring;
    } cases[] = {
        {12, 2, 15, 3, 0, {1, 2, 0}},
        {23, 3, 25, 12, 0, {1, 2, 3, 0}},
        {7, 4, 25, 3, 2, {1, 4, 2, 3, 0}},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(RlPrimitiveTableSet(&table, c.slot, List({c.primitive}), &changed), 0u) << c.slot;
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(table.capacity, c.capacity) << c.slot;
        EXPECT_EQ(table.combined, table.slots[0]) << c.slot;
        // From slot 0's last node the ring runs through the later slots
        // and ends with slot 0's own list.
        EXPECT_EQ(Walk(table.combined), c.ring) << c.slot;
        EXPECT_EQ(table.slots[c.previous]->next->object, prims[static_cast<size_t>(c.primitive)]) << c.slot;
        EXPECT_EQ(table.slots[c.slot]->next->object, prims[static_cast<size_t>(c.nextFirst)]) << c.slot;
    }
    // The slots keep their own lists when cut out again.
    LtReference *taken = RlPrimitiveTableTake(&table, 12);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Walk(taken), std::vector<int>{2});
    EXPECT_EQ(Walk(table.combined), (std::vector<int>{1, 4, 3, 0}));
    EXPECT_EQ(RlPrimitiveTableTake(&table, 12), nullptr) << "an empty slot";
    EXPECT_EQ(RlPrimitiveTableTake(&table, 40), nullptr) << "beyond the capacity";
    LiPrimitiveReferenceDestroy(taken, 0);
    ASSERT_EQ(RlPrimitiveTableSet(&table, 0, nullptr, &changed), 0u);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(table.combined, table.slots[3]);
    EXPECT_EQ(Walk(table.combined), (std::vector<int>{4, 3, 1}));
}

// Whether a replacement reports a change, and the list id slot 0 clears.
TEST_F(PrimitiveTables, AnEqualReplacementReportsNoChange)
{
    const struct
    {
        const char *what;
        std::vector<int> before, after;
        int changed;
    } cases[] = {
        {"the same primitives in the same order", {0, 1}, {0, 1}, 0},
        {"another order", {0, 1}, {1, 0}, 1},
        {"one more", {0, 1}, {0, 1, 2}, 1},
        {"nothing over a list", {0}, {}, 1},
        {"a list into an empty slot", {}, {2}, 1},
        {"nothing into an empty slot", {}, {}, 0},
    };
    auto list = [&](const std::vector<int> &v) {
        LtReference *ring = nullptr;
        for (int i : v)
            ring =
                LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(prims[static_cast<size_t>(i)]));
        return ring;
    };
    for (LtNat32 slot : {0u, 6u})
        for (const auto &c : cases) {
            ASSERT_EQ(RlPrimitiveTableSet(&table, slot, list(c.before), nullptr), 0u);
            table.listId = 77;
            int changed = -1;
            ASSERT_EQ(RlPrimitiveTableSet(&table, slot, list(c.after), &changed), 0u) << c.what;
            EXPECT_EQ(changed, c.changed) << c.what << " in slot " << slot;
            EXPECT_EQ(Walk(table.slots[slot]), c.after) << c.what;
            const bool touched = !c.before.empty() || !c.after.empty();
            EXPECT_EQ(table.listId, slot == 0 && touched ? 0u : 77u) << c.what << " in slot " << slot;
            RlPrimitiveTableSet(&table, slot, nullptr, nullptr);
        }
}

TEST_F(PrimitiveTables, MovingASlotTakesItsListAndForSlotZeroItsId)
{
    RlPrimitiveTable other{};
    ASSERT_EQ(RlPrimitiveTableInitialise(&other, kRlPrimitiveTableCapacity), 0u);
    ASSERT_EQ(RlPrimitiveTableSet(&table, 0, List({0, 1}), nullptr), 0u);
    ASSERT_EQ(RlPrimitiveTableSet(&table, 2, List({2}), nullptr), 0u);
    table.listId = 0x80000005;
    EXPECT_EQ(RlPrimitiveTableMove(&table, &table, 0), 0x20000012u);
    ASSERT_EQ(RlPrimitiveTableMove(&table, &other, 0), 0u);
    EXPECT_EQ(other.listId, 0x80000005u);
    EXPECT_EQ(table.listId, 0u);
    EXPECT_EQ(Walk(other.slots[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(table.slots[0], nullptr);
    EXPECT_EQ(Walk(table.combined), std::vector<int>{2});
    // Without a destination the slot is emptied.
    ASSERT_EQ(RlPrimitiveTableMove(&table, nullptr, 2), 0u);
    EXPECT_EQ(table.combined, nullptr);
    EXPECT_EQ(RlPrimitiveTableDestroy(&other), 0u);
}

// Merging by mode: what the list holds after, whether it changed, status.
TEST_F(PrimitiveTables, MergesByMode)
{
    const struct
    {
        const char *what;
        std::vector<int> list;
        LtNat32 mode;
        std::vector<int> update, after;
        int changed;
        LtStatus status;
    } cases[] = {
        {"replace with an equal list", {0, 1}, kRlListReplace, {0, 1}, {0, 1}, 0, 0},
        {"replace with another order", {0, 1}, kRlListReplace, {1, 0}, {1, 0}, 1, 0},
        {"replace with nothing", {0, 1}, kRlListReplace, {}, {}, 1, 0},
        {"add into an empty list", {}, kRlListAdd, {2}, {2}, 1, 0},
        {"add drops those present", {0, 1}, kRlListAdd, {1, 2}, {0, 1, 2}, 1, 0},
        {"add of nothing new", {0, 1}, kRlListAdd, {1}, {0, 1}, 0, 0x20000012},
        {"remove", {0, 1, 2}, kRlListRemove, {1, 4}, {0, 2}, 1, 0},
        {"remove from an empty list", {}, kRlListRemove, {1}, {}, 0, 0},
        {"toggle removes the present and appends the absent", {0, 1}, kRlListToggle, {1, 3}, {0, 3}, 1, 0},
        {"toggle into an empty list", {}, kRlListToggle, {3}, {3}, 1, 0},
        {"a mode beyond toggle", {0}, 4, {1}, {0}, 0, 0x20000012},
    };
    auto list = [&](const std::vector<int> &v) {
        LtReference *ring = nullptr;
        for (int i : v)
            ring =
                LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(prims[static_cast<size_t>(i)]));
        return ring;
    };
    for (const auto &c : cases) {
        LtReference *l = list(c.list);
        int changed = -1;
        EXPECT_EQ(RlPrimitiveListUpdate(&l, c.mode, list(c.update), nullptr, &changed), c.status) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_EQ(Walk(l), c.after) << c.what;
        LiPrimitiveReferenceDestroy(l, 0);
    }
}

// Removing with bit 0x20 destroys the removed primitive itself.
TEST_F(PrimitiveTables, TheDestroyBitDestroysWhatIsRemoved)
{
    LtReference *l = List({0, 1});
    const int before = LivePrimitiveCount();
    int changed = 0;
    ASSERT_EQ(RlPrimitiveListUpdate(&l, kRlListRemove | kRlListDestroyRemoved, List({1}), nullptr, &changed),
              0u);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(LivePrimitiveCount(), before - 1);
    prims[1] = nullptr;
    EXPECT_EQ(Walk(l), std::vector<int>{0});
    LiPrimitiveReferenceDestroy(l, 0);
}

TEST_F(PrimitiveTables, SharedPrimitivesEqualityAndBounds)
{
    LtReference *l = List({0, 1, 2});
    LtReference *other = List({2, 5, 0});
    int removed = -1;
    ASSERT_EQ(RlPrimitiveListRemoveShared(&l, other, &removed), 0u);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(Walk(l), std::vector<int>{1});
    ASSERT_EQ(RlPrimitiveListRemoveShared(&l, other, &removed), 0u);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(RlPrimitiveListEqual(nullptr, nullptr), 1);
    EXPECT_EQ(RlPrimitiveListEqual(l, nullptr), 0);
    LtReference *same = List({1});
    EXPECT_EQ(RlPrimitiveListEqual(l, same), 1);
    // Boxes 2, 5 and 0 together span x from 0 to 6 (minimum and maximum
    // per axis).
    double box[6] = {};
    ASSERT_EQ(RlPrimitiveListGetBounds(other, box), 0u);
    const double expected[6] = {0, 6, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(box[i], expected[i]) << i;
    EXPECT_EQ(RlPrimitiveListGetBounds(nullptr, box), 0x20000012u);
    for (LtReference *r : {l, other, same})
        LiPrimitiveReferenceDestroy(r, 0);
}

// A primitive listed twice is destroyed once with the list.
TEST_F(PrimitiveTables, DestroyingTreesTakesEachPrimitiveOnce)
{
    LtReference *l = List({3, 4, 3});
    const int before = LivePrimitiveCount();
    EXPECT_EQ(RlPrimitiveListDestroyTrees(l), 0u);
    EXPECT_EQ(LivePrimitiveCount(), before - 2);
    prims[3] = prims[4] = nullptr;
    EXPECT_EQ(RlPrimitiveTreeDestroy(prims[5]), 0u);
    prims[5] = nullptr;
    EXPECT_EQ(LivePrimitiveCount(), before - 3);
}

// New class keys get slots 5 and 6; purge keeps them, terminate forgets.
TEST_F(PrimitiveTables, ClassKeysGetTheNextSlotNumbers)
{
    EXPECT_EQ(RlPrimitiveListsInitialise(), 0x20000012u) << "done at the session manager's start";
    EXPECT_EQ(RlPrimitiveTableSlotFor(600), 5u);
    EXPECT_EQ(RlPrimitiveTableSlotFor(601), 6u);
    EXPECT_EQ(RlPrimitiveTableSlotFor(600), 5u);
    EXPECT_EQ(RlPrimitiveListsPurge(), 0u);
    EXPECT_EQ(RlPrimitiveTableSlotFor(601), 6u);
    EXPECT_EQ(RlPrimitiveListsTerminate(), 0u);
    EXPECT_EQ(RlPrimitiveTableSlotFor(600), 0u);
    EXPECT_EQ(RlPrimitiveListsPurge(), 0x20000012u);
    EXPECT_EQ(RlPrimitiveListsTerminate(), 0x20000012u);
    EXPECT_EQ(RlPrimitiveListsInitialise(), 0u);
    EXPECT_EQ(RlPrimitiveTableSlotFor(601), 5u);
}

} // namespace
