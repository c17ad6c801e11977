// The cache's light-group slots, sample layout and surface keys.
#include "RlIIRLightGroupIndex.h"
#include "RlIIRSampleLayout.h"
#include "RlIIRSurfaceKey.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

// Checks the three parts that say where a cached sample belongs: the slot of its light group, the
// position of its class within the sample and the key of its surface. The slot index and the
// layout both hand out numbers in the order they first meet an id or class, and must keep them
// afterwards. Surface keys must stay distinct and ordered even for large ids. None of these tests
// starts the kit.
TEST(IIRLightGroupIndexTest, LookupIsDirectForDenseIdsAndSortedForSparse)
{
    struct Case
    {
        std::vector<LtNat32> ids;
        bool direct;
        LtNat32 tableSize;
    };
    // A direct table spans the lowest to the highest id, so 7 and 9 take 3 entries. It is used
    // while at most 1023 entries are holes; 7 and 5000 would need 4994, so they go to a sorted
    // table of 2.
    const Case cases[] = {
        {{7, 9}, true, 3},
        {{7, 5000}, false, 2},
        {{7, 7 + 1024}, true, 1025}, // 1023 holes
        {{7, 7 + 1025}, false, 2},   // 1024 holes
        {{1, 40, 41, 42}, true, 3},  // group 1 is slot 0 and not in the table
        {{}, false, 0},
    };
    for (const Case &c : cases) {
        RlIIRLightGroupIndex index;
        ASSERT_EQ(index.Build(c.ids), 0u);
        EXPECT_EQ(index.Direct(), c.direct) << c.ids.size() << " ids from " << (c.ids.empty() ? 0 : c.ids[0]);
        EXPECT_EQ(index.TableSize(), c.tableSize);
        // Slot 0 belongs to group 1, so the other ids count from 1. The list 1, 40, 41, 42 gives
        // slots 0 to 3 and a count of 4, and an empty list still counts one slot.
        LtNat32 expected = 1;
        for (LtNat32 id : c.ids) {
            if (id == 1) {
                EXPECT_EQ(index.Slot(id), 0u);
                continue;
            }
            EXPECT_EQ(index.Slot(id), expected++) << id;
        }
        EXPECT_EQ(index.SlotCount(), expected);
    }
}

TEST(IIRLightGroupIndexTest, KnownIdsKeepTheirSlotsAndUnknownIdsGetTheirOwn)
{
    RlIIRLightGroupIndex index;
    ASSERT_EQ(index.Build({20, 10, 5000}), 0u);
    EXPECT_EQ(index.Slot(10), 2u);
    // The second list has another order and one new id. Slots already given out stay valid, and
    // only 30 takes the next free one.
    ASSERT_EQ(index.Build({5000, 30, 10, 20}), 0u);
    EXPECT_EQ(index.Slot(20), 1u);
    EXPECT_EQ(index.Slot(10), 2u);
    EXPECT_EQ(index.Slot(5000), 3u);
    EXPECT_EQ(index.Slot(30), 4u);
    // An id no light group listed gets the next slot, and keeps it; it
    // never shares slot 0 with the ungrouped lights.
    EXPECT_EQ(index.Slot(77), 5u);
    EXPECT_EQ(index.Slot(77), 5u);
    EXPECT_EQ(index.Slot(1), 0u);
    EXPECT_EQ(index.SlotCount(), 6u);
    // Dropping forgets every slot but 0, so 30 now gets slot 1 where it had 4.
    index.Drop();
    EXPECT_EQ(index.SlotCount(), 1u);
    ASSERT_EQ(index.Build({30}), 0u);
    EXPECT_EQ(index.Slot(30), 1u);
}

TEST(IIRSampleLayoutTest, ClassCountSetsTheSampleSizeAndPixelsPerRun)
{
    struct Case
    {
        LtNat32 classes, stride, pixels;
    };
    // A sample takes 24 bytes for each class, so two classes take 48 and halve the pixels of a run
    // from 116 to 58.
    const Case cases[] = {{1, 24, 116}, {2, 48, 58}, {13, 312, 8}};
    for (const Case &c : cases) {
        RlIIRSampleLayout layout;
        // Classes are placed from 12 downwards to show that the position follows the order of
        // placing, not the class number. Positions start at 1 because 0 means the class has none.
        for (LtNat32 k = 0; k < c.classes; ++k)
            EXPECT_EQ(layout.Place(12 - k), k + 1);
        EXPECT_EQ(layout.Count(), c.classes);
        EXPECT_EQ(layout.Stride(), c.stride);
        EXPECT_EQ(layout.PixelsPerRun(), c.pixels);
        // The two checks together show that the count is the largest that fits in a run.
        EXPECT_LE(layout.PixelsPerRun() * layout.Stride(), RlIIRSampleLayout::kRunBytes);
        EXPECT_GT((layout.PixelsPerRun() + 1) * layout.Stride(), RlIIRSampleLayout::kRunBytes);
    }
    EXPECT_EQ(RlIIRSampleLayout::RecordsPerRun(), 10u);
}

TEST(IIRSampleLayoutTest, FixedLayoutKeepsPositionsAndSendsNewClassesAway)
{
    RlIIRSampleLayout layout;
    EXPECT_EQ(layout.Place(4), 1u);
    EXPECT_EQ(layout.Place(0), 2u);
    EXPECT_EQ(layout.Place(4), 1u);
    // Once fixed, the layout still answers for classes 4 and 0, but class 7 gets 0 and the count
    // stays at 2.
    layout.Fix();
    EXPECT_EQ(layout.Place(7), 0u);
    EXPECT_EQ(layout.Position(7), 0u);
    EXPECT_EQ(layout.Place(0), 2u);
    EXPECT_EQ(layout.Count(), 2u);
    EXPECT_EQ(layout.Place(13), 0u);
}

TEST(IIRSurfaceKeyTest, LargeIdsNeverShareAKey)
{
    // Packed as material + 8192 × space + 4194304 × contents these pairs
    // would collide.
    const RlIIRSurfaceKey pairs[][2] = {
        {{1, 0, 0}, {8193, 0, 0}},
        {{0, 1, 0}, {8192, 0, 0}},
        {{0, 512, 0}, {0, 0, 1}},
        {{5, 0, 3}, {5, 0, 1027}},
    };
    std::set<RlIIRSurfaceKey> seen;
    for (const auto &p : pairs) {
        EXPECT_FALSE(p[0] == p[1]);
        EXPECT_TRUE(p[0] < p[1] || p[1] < p[0]);
        seen.insert(p[0]);
        seen.insert(p[1]);
    }
    // The set tells keys apart by their ordering alone, so eight entries show that no key equals
    // one from another pair either.
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_TRUE(RlIIRSurfaceKey{}.IsBackground());
    // A key whose only nonzero part is the contents is already a surface, not the background.
    EXPECT_FALSE((RlIIRSurfaceKey{0, 0, 1}).IsBackground());
}

} // namespace
