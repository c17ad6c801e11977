// The z-buffer class's scan line: which span and empty-run calls one line
// makes, for edges at known columns and polygons at known depths, with the
// tie rules, the window, and the shadow pass's empty runs.
#include "ra_zbuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// One callback made by the scan line. The tests compare whole vectors of these, so the order of
// the calls and the places where runs are split count as well as the pixels covered.
struct Call
{
    int polygon; // -1 for an empty run
    // Both columns are inclusive: 3 and 6 mean four pixels.
    LtInt32 first, last;
    bool operator==(const Call &o) const
    {
        return polygon == o.polygon && first == o.first && last == o.last;
    }
};

std::ostream &operator<<(std::ostream &out, const Call &c)
{
    return out << "{" << c.polygon << ": " << c.first << "-" << c.last << "}";
}

// The polygon's user pointer carries its index as a plain integer, not an address, so it must
// never be dereferenced.
void *RecordSpan(RlZBufferContext *context, RlZBufferPolygon *polygon, LtInt32 first, LtInt32 last,
                 void *buffer)
{
    static_cast<std::vector<Call> *>(context->user)
        ->push_back({static_cast<int>(reinterpret_cast<intptr_t>(polygon->user)), first, last});
    return buffer;
}

void *RecordEmpty(RlZBufferContext *context, LtInt32 first, LtInt32 last, void *buffer)
{
    static_cast<std::vector<Call> *>(context->user)->push_back({-1, first, last});
    return buffer;
}

class ZBufferLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context.firstColumn = 0;
        context.lastColumn = 11;
        context.span = RecordSpan;
        context.empty = RecordEmpty;
        context.user = &calls;
        // Edges keep pointers into the polygon vector and the links point into the edge vector, so
        // neither may reallocate. A test can make up to 16 polygons, at two edges each; more needs
        // larger reserves.
        polygons.reserve(16);
        edges.reserve(32);
    }
    void TearDown() override { RlZBufferContextFree(&context); }
    // A polygon with its two edges on this line (x in 1/256 pixel).
    void Span(LtInt32 left, LtInt32 right, int64_t depth, LtInt32 stepX = 0)
    {
        polygons.push_back({});
        RlZBufferPolygon *p = &polygons.back();
        p->stepX = stepX;
        p->user = reinterpret_cast<void *>(static_cast<intptr_t>(polygons.size() - 1));
        edges.push_back({{left, 0.0, nullptr, nullptr, nullptr}, p, depth});
        // stepX is the depth change per whole pixel while x is in 1/256 pixel, hence the division.
        // With left 612, right 2504, depth 100 and step 10, the right edge gets 100 + 18920 / 256
        // = 173.
        edges.push_back({{right, 0.0, nullptr, nullptr, nullptr}, p, depth + (right - left) * stepX / 256});
    }
    // Links the edges in x order (ties in the order they were made) and
    // runs the line.
    std::vector<Call> Run()
    {
        std::vector<RlZBufferEdge *> order;
        for (RlZBufferEdge &e : edges)
            order.push_back(&e);
        // The sort must be stable: the tie cases tell first from last by the order in which
        // polygons were made.
        std::stable_sort(order.begin(), order.end(), [](const RlZBufferEdge *a, const RlZBufferEdge *b) {
            return a->list.x < b->list.x;
        });
        // All links are rebuilt on each run, so none survives from an earlier set of edges.
        for (size_t i = 0; i < order.size(); ++i)
            order[i]->list.next = i + 1 < order.size() ? &order[i + 1]->list : nullptr;
        calls.clear();
        EXPECT_EQ(RlZBufferScanLine(&context, order.empty() ? nullptr : &order[0]->list, nullptr), 0u);
        return calls;
    }

    RlZBufferContext context{};
    std::vector<Call> calls;
    std::vector<RlZBufferPolygon> polygons;
    std::vector<RlZBufferEdge> edges;
};

// A span takes column c when left < 256 c + 128 <= right, so polygons sharing an edge never both
// take the pixel centred on it.
TEST_F(ZBufferLine, EdgeThroughACentreOpensRightOfItAndClosesOnIt)
{
    // Edges at 256 * 2 + 128 and 256 * 6 + 128: pixels 3 to 6.
    Span(256 * 2 + 128, 256 * 6 + 128, 1000);
    EXPECT_EQ(Run(), (std::vector<Call>{{-1, 0, 2}, {0, 3, 6}, {-1, 7, 11}}));
}

TEST_F(ZBufferLine, NarrowPolygonAndEmptyLine)
{
    // The edges at 898 and 1018 fall between the centres of columns 3 and 4, at 896 and 1152. No
    // span results, and the empty run is not split there.
    Span(256 * 3 + 130, 256 * 3 + 250, 1000);
    EXPECT_EQ(Run(), (std::vector<Call>{{-1, 0, 11}}));
    edges.clear();
    polygons.clear();
    EXPECT_EQ(Run(), (std::vector<Call>{{-1, 0, 11}}));
}

TEST_F(ZBufferLine, CrossingPolygonsSplitWhereTheNearestChanges)
{
    // Depth 101 + 10 (c - 2) and 149 - 10 (c - 2) at pixel centres: the
    // first is nearer up to column 4, the second from 5.
    Span(256 * 2 + 100, 256 * 9 + 200, 100, 10);
    // At column 4 the depths are about 121 and 129, at column 5 about 131 and 119; the smaller is
    // nearer.
    Span(256 * 2 + 100, 256 * 9 + 200, 150, -10);
    EXPECT_EQ(Run(), (std::vector<Call>{{-1, 0, 1}, {0, 2, 4}, {1, 5, 9}, {-1, 10, 11}}));
}

TEST_F(ZBufferLine, NearerPolygonInsideAFartherOne)
{
    Span(256 * 1, 256 * 10 + 200, 5000);
    Span(256 * 4, 256 * 6 + 200, 1000);
    EXPECT_EQ(Run(), (std::vector<Call>{{-1, 0, 0}, {0, 1, 3}, {1, 4, 6}, {0, 7, 10}, {-1, 11, 11}}));
}

TEST_F(ZBufferLine, TiesAtEqualDepth)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<LtInt32, LtInt32>> spans; // first, last column (flat, one depth)
        std::vector<int64_t> depths;
        // A span also ends where another polygon opens or closes, even if the winner stays the
        // same: the first case expects polygon 0 in three calls.
        std::vector<Call> expected;
    } cases[] = {
        {"an active polygon keeps its columns against one opening later",
         {{1, 8}, {3, 6}},
         {100, 100},
         {{-1, 0, 0}, {0, 1, 2}, {0, 3, 6}, {0, 7, 8}, {-1, 9, 11}}},
        {"of two opening together with none active the first wins",
         {{2, 5}, {2, 5}},
         {100, 100},
         {{-1, 0, 1}, {0, 2, 5}, {-1, 6, 11}}},
        {"of openers nearer than the active one the last wins",
         {{1, 9}, {4, 6}, {4, 6}},
         {500, 100, 100},
         {{-1, 0, 0}, {0, 1, 3}, {2, 4, 6}, {0, 7, 9}, {-1, 10, 11}}},
    };
    for (const Case &c : cases) {
        edges.clear();
        polygons.clear();
        // The left edge lies on the first pixel's border and the right edge on the last pixel's
        // centre, so both columns are covered: {3, 6} gives 768 to 1664.
        for (size_t i = 0; i < c.spans.size(); ++i)
            Span(256 * c.spans[i].first, 256 * c.spans[i].second + 128, c.depths[i]);
        EXPECT_EQ(Run(), c.expected) << c.what;
    }
}

TEST_F(ZBufferLine, WindowCutsSpans)
{
    context.firstColumn = 3;
    context.lastColumn = 8;
    // This polygon covers columns 0 to 5 and the next 7 to 19; only their parts within 3 to 8 are
    // reported, with no empty runs outside the window.
    Span(0, 256 * 5 + 128, 100);
    Span(256 * 7, 256 * 20, 100);
    EXPECT_EQ(Run(), (std::vector<Call>{{0, 3, 5}, {-1, 6, 6}, {1, 7, 8}}));
}

TEST_F(ZBufferLine, ShadowPassWritesTheEmptyDepthWhereNothingIs)
{
    // No edges are passed below, so no span callback is needed.
    context.span = nullptr;
    context.empty = RlShadowSpanEmpty;
    std::vector<double> line(12, 0.0);
    for (int row = 0; row < 3; ++row) {
        // Zeroing again makes each row prove its own writes rather than pass on the previous row's
        // values.
        std::fill(line.begin(), line.end(), 0.0);
        EXPECT_EQ(RlZBufferScanLine(&context, nullptr, line.data()), 0u);
        for (double d : line)
            EXPECT_EQ(d, 1e20);
    }
}

} // namespace
