// Edge lists: the span column rule, buckets per line, the sorted rebuild
// of the active list with the polygons' rings, and growth failures.
#include "ra_edge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace
{

TEST(EdgeSpan, ColumnsOfOpeningAndClosingEdges)
{
    const LtInt32 c = 37;
    struct Case
    {
        LtInt32 x, first, last;
    } cases[] = {
        {256 * c + 128, c + 1, c}, // through the centre: opens right of it, closes on it
        {256 * c + 127, c, c - 1}, // just left of the centre
        {256 * c + 129, c + 1, c},
        {256 * c, c, c - 1}, // on the pixel's left side
        {256 * c + 255, c + 1, c},
        {-128, 0, -1}, // left of the image: floor division
        {-129, -1, -2},
        {0, 0, -1},
    };
    for (const Case &e : cases) {
        EXPECT_EQ(RlEdgeSpanFirstColumn(e.x), e.first) << e.x;
        EXPECT_EQ(RlEdgeSpanLastColumn(e.x), e.last) << e.x;
    }
    // A span narrower than the gap between two centres has no pixel.
    EXPECT_LT(RlEdgeSpanLastColumn(256 * c + 250), RlEdgeSpanFirstColumn(256 * c + 130));
    // One that holds a centre has exactly that pixel.
    EXPECT_EQ(RlEdgeSpanFirstColumn(256 * c + 100), c);
    EXPECT_EQ(RlEdgeSpanLastColumn(256 * c + 200), c);
}

class EdgeLists : public ::testing::Test
{
protected:
    void TearDown() override
    {
        RlEdgeListsFree(&lists);
        RlEdgeListsSetReallocator(nullptr);
    }
    RlEdgeLists lists{};
};

TEST_F(EdgeLists, BucketsRebuildAndRings)
{
    ASSERT_EQ(RlEdgeListsCreate(&lists, 10, 5), 0u);
    EXPECT_EQ(lists.lines, 6);
    // Two polygons: A with three edges on line 10, B with two, one of them
    // arriving on line 12.
    RlAdvancedEdge *ringA = nullptr, *ringB = nullptr;
    std::vector<RlAdvancedEdge> edges = {
        {900, 0.5, nullptr, nullptr, &ringA},  {300, 0.0, nullptr, nullptr, &ringA},
        {300, -1.0, nullptr, nullptr, &ringA}, {500, 2.0, nullptr, nullptr, &ringB},
        {100, 0.0, nullptr, nullptr, &ringB},
    };
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(RlEdgeBucketAdd(&lists, 10, &edges[i]), 0u);
    ASSERT_EQ(RlEdgeBucketAdd(&lists, 12, &edges[4]), 0u);
    // Outside the window: refused.
    EXPECT_EQ(RlEdgeBucketAdd(&lists, 9, &edges[0]), 0x20000012u);
    EXPECT_EQ(RlEdgeBucketAdd(&lists, 16, &edges[0]), 0x20000012u);
    EXPECT_EQ(RlEdgeBucketAdd(&lists, 15, &edges[0]), 0u);
    lists.count[5] = 0;

    auto order = [&] {
        std::vector<RlAdvancedEdge *> out;
        for (RlAdvancedEdge *e = lists.active; e; e = e->next)
            out.push_back(e);
        return out;
    };
    auto ring = [](RlAdvancedEdge *head) {
        std::set<RlAdvancedEdge *> members;
        RlAdvancedEdge *e = head;
        do {
            if (!members.insert(e).second)
                break;
            e = e->ringNext;
        } while (e != head);
        return members;
    };
    ASSERT_EQ(RlEdgeListRebuild(&lists, 10), 0u);
    // x ascending, ties by dx/dy ascending.
    EXPECT_EQ(order(), (std::vector<RlAdvancedEdge *>{&edges[2], &edges[1], &edges[3], &edges[0]}));
    EXPECT_EQ(ringA, &edges[2]);
    EXPECT_EQ(ring(ringA), (std::set<RlAdvancedEdge *>{&edges[0], &edges[1], &edges[2]}));
    EXPECT_EQ(ring(ringB), (std::set<RlAdvancedEdge *>{&edges[3]}));

    ASSERT_EQ(RlEdgeListRebuild(&lists, 11), 0u);
    EXPECT_EQ(order().size(), 4u);
    // The line-12 edge joins in its place; B's ring now holds both.
    ASSERT_EQ(RlEdgeListRebuild(&lists, 12), 0u);
    EXPECT_EQ(order().front(), &edges[4]);
    EXPECT_EQ(ringB, &edges[4]);
    EXPECT_EQ(ring(ringB), (std::set<RlAdvancedEdge *>{&edges[3], &edges[4]}));
    // A bucket is taken once.
    ASSERT_EQ(RlEdgeListRebuild(&lists, 12), 0u);
    EXPECT_EQ(order().size(), 5u);
}

TEST_F(EdgeLists, BucketsAndSortedArrayGrow)
{
    ASSERT_EQ(RlEdgeListsCreate(&lists, 0, 2), 0u);
    std::vector<RlAdvancedEdge> edges(100);
    for (int i = 0; i < 100; ++i) {
        edges[i] = {(i * 7919) % 1000, 0.0, nullptr, nullptr, nullptr};
        ASSERT_EQ(RlEdgeBucketAdd(&lists, 1, &edges[i]), 0u) << i;
    }
    EXPECT_EQ(lists.count[1], 100);
    EXPECT_EQ(lists.capacity[1], 128);
    ASSERT_EQ(RlEdgeListRebuild(&lists, 1), 0u);
    EXPECT_GE(lists.sortedCapacity, 100);
    int n = 0;
    for (RlAdvancedEdge *e = lists.active; e; e = e->next, ++n) {
        if (e->next) {
            EXPECT_LE(e->x, e->next->x);
        }
    }
    EXPECT_EQ(n, 100);
}

void *FailGrowth(void *block, size_t size)
{
    // New blocks up to 32 entries succeed; growing one fails.
    return block || size > 32 * sizeof(void *) ? nullptr : std::realloc(block, size);
}

TEST_F(EdgeLists, GrowthFailuresAnswerNoMemory)
{
    RlEdgeListsSetReallocator(FailGrowth);
    ASSERT_EQ(RlEdgeListsCreate(&lists, 0, 3), 0u);
    std::vector<RlAdvancedEdge> edges(40);
    for (int i = 0; i < 40; ++i) {
        edges[i] = {i, 0.0, nullptr, nullptr, nullptr};
        EXPECT_EQ(RlEdgeBucketAdd(&lists, i < 20 ? 0 : 1, &edges[i]), 0u) << i;
    }
    // A bucket of 33 cannot be had.
    std::vector<RlAdvancedEdge> more(13);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(RlEdgeBucketAdd(&lists, 0, &more[i]), 0u);
    EXPECT_EQ(RlEdgeBucketAdd(&lists, 0, &more[12]), 0x20000006u);
    EXPECT_EQ(lists.count[0], 32);
    // 32 edges fit the sorted array; 32 more do not, and the active list
    // stays as it was.
    ASSERT_EQ(RlEdgeListRebuild(&lists, 0), 0u);
    RlAdvancedEdge *before = lists.active;
    EXPECT_EQ(RlEdgeListRebuild(&lists, 1), 0x20000006u);
    EXPECT_EQ(lists.active, before);
}

void *FailFromThird(void *block, size_t size)
{
    static int calls = 0;
    if (!block && !size) {
        calls = 0;
        return nullptr;
    }
    return ++calls >= 3 ? nullptr : std::realloc(block, size);
}

TEST_F(EdgeLists, CreationFailureFreesWhatWasMade)
{
    FailFromThird(nullptr, 0);
    RlEdgeListsSetReallocator(FailFromThird);
    EXPECT_EQ(RlEdgeListsCreate(&lists, 0, 8), 0x20000006u);
    EXPECT_EQ(lists.buckets, nullptr);
    EXPECT_EQ(lists.sorted, nullptr);
    EXPECT_EQ(lists.lines, 0);
}

} // namespace
