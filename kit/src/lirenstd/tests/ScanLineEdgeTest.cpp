// Scan-line edges: conversion of vertices to 24.8 fixed point with the
// band's clamping, the skipped flat edges, the first line centre below an
// edge's top, exact stepping of long edges, and the list operations.
#include "ScanLineEdgeFixture.h"

#include <cmath>

namespace
{

// x exactly where an edge from (x0, y0) to (x1, y1) meets line centre y,
// rounded down: x0 + (y - y0)(x1 - x0)/(y1 - y0).
int64_t ExactX(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t y)
{
    const __int128 num = static_cast<__int128>(y - y0) * (x1 - x0);
    const __int128 den = y1 - y0;
    __int128 q = num / den;
    if ((num % den != 0) && ((num < 0) != (den < 0)))
        --q;
    return static_cast<int64_t>(x0 + q);
}

} // namespace

TEST_F(ScanLineEdgeTest, TriangleWithinOnePixelRowMakesNoEdgesWhenFlatEdgesAreSkipped)
{
    struct Case
    {
        LtBoolean skip;
        int32_t edges;
    } cases[] = {{1, 0}, {0, 3}};
    for (const Case &c : cases) {
        LtData skip = RlDataNat32(c.skip, LtTypeBoolean);
        ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLineSkipFlatEdges, &skip), 0u);
        RlScanLinePolygon *p = Polygon({{{2, 10.52, 0.5, 1}}, {{9, 10.7, 0.5, 1}}, {{5, 10.95, 0.5, 1}}});
        EXPECT_EQ(LiScanLineCreateEdges(p), 0u);
        EXPECT_EQ(p->edgeCount, c.edges) << c.skip;
        EXPECT_EQ(static_cast<int32_t>(Edges(p).size()), c.edges) << c.skip;
    }
}

TEST_F(ScanLineEdgeTest, VerticesAreConvertedClampedAndMovedOffPixelBoundaries)
{
    // Pixel x 5 lies on a boundary: it moves left by 1/256. A vertex left
    // of the band and one below it are clamped to the band's limits.
    RlScanLinePolygon *p = Polygon({{{5, 2.25, 0.25, 2}}, {{-10, 30.5, 0.25, 2}}, {{20, 80, 0.75, 2}}});
    ASSERT_EQ(LiScanLineCreateEdges(p), 0u);
    auto edges = Edges(p);
    ASSERT_EQ(edges.size(), 3u);
    // The ring's edges in order: (v2, v0), (v0, v1), (v1, v2).
    EXPECT_EQ(edges[0]->topX, 5 * 256 - 1);
    EXPECT_EQ(edges[0]->topY, 576);
    EXPECT_EQ(edges[0]->bottomX, 20 * 256 - 1);
    EXPECT_EQ(edges[0]->bottomY, 64 * 256 - 1);
    EXPECT_EQ(edges[1]->topX, 5 * 256 - 1);
    EXPECT_EQ(edges[1]->bottomX, 1);
    EXPECT_EQ(edges[1]->bottomY, 7808);
    EXPECT_EQ(edges[1]->topDepth, static_cast<int32_t>(0.25 * 2147483647.0));
    EXPECT_EQ(edges[2]->bottomDepth, static_cast<int32_t>(0.75 * 2147483647.0));
    EXPECT_EQ(p->edgeCount, 3);
    EXPECT_EQ(p->edgesPending, 0);
}

TEST_F(ScanLineEdgeTest, FirstLineCentreLiesStrictlyBelowTheTop)
{
    struct Case
    {
        int32_t topY;
        int32_t firstLine;
        int32_t y;
    } cases[] = {
        {10 * 256 + 128, 11, 11 * 256 + 128}, // on a centre: the next line
        {10 * 256 + 127, 10, 10 * 256 + 128}, // 1/256 above: that line
        {10 * 256 + 1, 10, 10 * 256 + 128},
        {10 * 256 + 255, 11, 11 * 256 + 128},
    };
    for (const Case &c : cases) {
        RlScanLineEdge edge{};
        const int32_t top[3] = {1000, c.topY, 0}, bottom[3] = {3000, c.topY + 5000, 1000};
        int handed[2];
        RlScanLineEdgeSetSteps(&edge, top, bottom, handed);
        int first = c.topY / 256;
        const int delta[3] = {2000, 5000, 1000};
        RlScanLineEdgeSetupDefault(&edge, &first, delta, handed);
        EXPECT_EQ(first, c.firstLine) << c.topY;
        EXPECT_EQ(edge.y, c.y) << c.topY;
        EXPECT_EQ(edge.x, ExactX(1000, c.topY, 3000, c.topY + 5000, c.y)) << c.topY;
    }
}

TEST_F(ScanLineEdgeTest, EdgesOfScreenWideTrianglesStepExactly)
{
    // Ends 2^22 pixels apart in x and y, in 24.8: 256 dx and c r' no
    // longer fit 32 bits. Every line centre's x is the exact one, rounded
    // down.
    struct Case
    {
        int32_t x0, y0, x1, y1;
    } cases[] = {
        {-(1 << 30), 1, (1 << 30) - 1, (1 << 30) + 77},
        {(1 << 30) - 5, 300, -(1 << 30) + 3, (1 << 30) - 1},
        {17, 129, 2147483000, 2147483000},
        {-2147483000, 5, 2147483000, 1 << 20},
    };
    for (const Case &c : cases) {
        RlScanLineEdge edge{};
        const int32_t top[3] = {c.x0, c.y0, 0}, bottom[3] = {c.x1, c.y1, 2147483647};
        int handed[2];
        RlScanLineEdgeSetSteps(&edge, top, bottom, handed);
        int first = c.y0 / 256;
        const int delta[3] = {0, 0, 0};
        RlScanLineEdgeSetupDefault(&edge, &first, delta, handed);
        int64_t lines = 0, wrong = 0;
        for (;;) {
            if (edge.x != ExactX(c.x0, c.y0, c.x1, c.y1, edge.y))
                ++wrong;
            EXPECT_GE(edge.depth, 0);
            ++lines;
            if (RlScanLineEdgeStep(&edge))
                break;
        }
        EXPECT_EQ(wrong, 0) << c.x0 << " " << c.y0;
        // One line for every centre in (y0, y1].
        EXPECT_EQ(lines, (static_cast<int64_t>(c.y1) + 128) / 256 - (static_cast<int64_t>(c.y0) + 128) / 256)
            << c.x0;
    }
}

TEST_F(ScanLineEdgeTest, CoordinatesBeyondTheFixedRangeAreRefused)
{
    struct Case
    {
        double x, y;
    } cases[] = {{1e30, 3}, {3, -1e30}, {NAN, 3}, {3, INFINITY}};
    for (const Case &c : cases) {
        Recorded().clear();
        RlScanLinePolygon *p = Polygon({{{1, 1, 0.5, 1}}, {{c.x, c.y, 0.5, 1}}, {{30, 40, 0.5, 1}}});
        EXPECT_EQ(LiScanLineCreateEdges(p), 0x2000000Au) << c.x << " " << c.y;
        EXPECT_EQ(p->edgeCount, 0);
        EXPECT_EQ(p->pending.first, nullptr);
        const auto range = RecordedWith(1287);
        ASSERT_EQ(range.size(), 1u);
        EXPECT_EQ(range[0].status, 0x10000000u);
        EXPECT_EQ(range[0].module, 12u);
    }
}

TEST_F(ScanLineEdgeTest, HorizontalEdgesStepAcrossWhenNotSkipped)
{
    LtData skip = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLineSkipFlatEdges, &skip), 0u);
    RlScanLinePolygon *p = Polygon({{{2, 10.25, 0.5, 1}}, {{9, 10.25, 0.5, 1}}, {{5, 20.25, 0.5, 1}}});
    ASSERT_EQ(LiScanLineCreateEdges(p), 0u);
    auto edges = Edges(p);
    ASSERT_EQ(edges.size(), 3u);
    RlScanLineEdge *flat = edges[1];
    EXPECT_EQ(flat->dy, 0);
    EXPECT_EQ(flat->dxdy, 1e20);
    EXPECT_EQ(flat->stepQuotient, 0x800000);
    EXPECT_EQ(flat->depthStep, 0);
    EXPECT_DOUBLE_EQ(flat->inverseDy, 1.0 / (9 * 256 - 1 - (2 * 256 - 1)));
}

TEST(ScanLineLists, InsertAndRemoveKeepBothEnds)
{
    RlScanLineEdge a{}, b{}, c{};
    RlScanLineEdgeList list{};
    EXPECT_EQ(LiScanLineEdgeRemoveFirst(&list), nullptr);
    EXPECT_EQ(LiScanLineEdgeRemoveLast(&list), nullptr);
    LiScanLineEdgeInsertFirst(&list, &a);
    EXPECT_EQ(LiScanLineEdgeRemove(&list, &a), &a);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    LiScanLineEdgeInsertLast(&list, &a);
    EXPECT_EQ(LiScanLineEdgeInsertAfter(&list, &a, &c), 0u);
    EXPECT_EQ(list.last, &c);
    LiScanLineEdgeInsertAfter(&list, &a, &b);
    EXPECT_EQ(list.first, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &c);
    EXPECT_EQ(c.previous, &b);
    EXPECT_EQ(LiScanLineEdgeRemove(&list, &b), &b);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.previous, &a);
    EXPECT_EQ(LiScanLineEdgeRemoveLast(&list), &c);
    EXPECT_EQ(list.last, &a);
    EXPECT_EQ(LiScanLineEdgeRemoveFirst(&list), &a);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);

    RlScanLinePolygon p{}, q{};
    RlScanLinePolygonList polygons{};
    LiScanLinePolygonInsertLast(&polygons, &p);
    LiScanLinePolygonInsertFirst(&polygons, &q);
    EXPECT_EQ(polygons.first, &q);
    EXPECT_EQ(polygons.last, &p);
    EXPECT_EQ(LiScanLinePolygonRemoveLast(&polygons), &p);
    EXPECT_EQ(LiScanLinePolygonRemove(&polygons, &q), &q);
    EXPECT_EQ(polygons.first, nullptr);
    EXPECT_EQ(polygons.last, nullptr);
}

namespace
{

void *(*g_allocate)(RlFreeList *) = nullptr;
RlFreeList *g_failing = nullptr;
int g_allowed = 0;
// Fails the failing list's allocations after the allowed number.
void *FailAfter(RlFreeList *list)
{
    if (list == g_failing && g_allowed-- <= 0)
        return nullptr;
    return g_allocate(list);
}

} // namespace

TEST_F(ScanLineEdgeTest, EdgeWithoutMemoryLeavesThePolygonWithoutEdges)
{
    g_allocate = reinterpret_cast<void *(*)(RlFreeList *)>(LiCallBackGet(0x10004));
    g_failing = edges_;
    // Of the square's four sides the two across rows are edges; the second
    // finds no memory.
    g_allowed = 1;
    ASSERT_EQ(LiCallBackSet(0x10004, reinterpret_cast<LtFunc>(FailAfter)), 0u);
    RlScanLinePolygon *p =
        Polygon({{{2, 2, 0.5, 1}}, {{2, 30, 0.5, 1}}, {{30, 30, 0.5, 1}}, {{30, 2, 0.5, 1}}});
    EXPECT_EQ(LiScanLineCreateEdges(p), 0x20000006u);
    ASSERT_EQ(LiCallBackSet(0x10004, reinterpret_cast<LtFunc>(g_allocate)), 0u);
    // The edge made before the failure went back with its scratch vertex.
    EXPECT_EQ(p->edgeCount, 0);
    EXPECT_EQ(p->pending.first, nullptr);
    EXPECT_EQ(p->active.first, nullptr);
}

TEST_F(ScanLineEdgeTest, ClippedOutlineLongerThanThePolygonsOwnConvertsEveryVertex)
{
    // Clipping may give a polygon more corners than its own ring has: a
    // triangle whose clipped ring holds 200 points of a circle.
    std::vector<std::array<double, 4>> circle;
    for (int k = 0; k < 200; ++k) {
        const double a = -2 * 3.14159265358979323846 * k / 200;
        circle.push_back({32 + 25 * std::cos(a), 32 + 25 * std::sin(a), 0.5, 1});
    }
    RlScanLinePolygon *p = Polygon(circle);
    // The polygon's own ring: its first three corners only.
    LtPrimitive e = p->element;
    LtReference *own = nullptr;
    LtData ring{};
    ASSERT_EQ(LiPolygonGetProperty(e, p->polygon, LI_PROP_POLY_VREFSCLIP, &ring), 0u);
    auto *clip = static_cast<RlGenericReference *>(RlGeomKeyObjectAt(ring.value.ptr, kRlKeyReferenceRing));
    ASSERT_NE(clip, nullptr);
    RlGenericReference *node = clip->next;
    for (int k = 0; k < 3; ++k, node = node->next)
        own = LiVertexReferenceAppend(own, LiVertexReferenceCreate(node->data));
    ASSERT_TRUE(RlModelSetLink(e, p->polygon, LI_PROP_POLY_VREFS, own));
    LtData count{};
    ASSERT_EQ(LiPolygonGetProperty(e, p->polygon, LI_PROP_POLY_NVERTS, &count), 0u);
    LtNat32 n = 0;
    std::memcpy(&n, count.value.ptr, sizeof n);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(LiScanLineCreateEdges(p), 0u);
    // Every pair of consecutive points that crosses a line centre is an
    // edge; the rest round into one row and are skipped.
    int crossing = 0;
    for (size_t k = 0; k < circle.size(); ++k) {
        const auto &a = circle[(k + circle.size() - 1) % circle.size()], &b = circle[k];
        const int32_t ya = static_cast<int32_t>(a[1] * 256), yb = static_cast<int32_t>(b[1] * 256);
        crossing += (ya + 128) / 256 != (yb + 128) / 256;
    }
    EXPECT_EQ(p->edgeCount, crossing);
    EXPECT_GE(RlScanLineStateGet().conversionCapacity, 200u);
}

TEST_F(ScanLineEdgeTest, PolygonWithAVertexThatIsNoPointIsNotMade)
{
    RlScanLineState &s = RlScanLineStateGet();
    std::vector<RlScanLinePolygon *> lines(65, nullptr);
    s.newPolygons = lines.data();
    const double window[4] = {0, 1, 0, 1};
    std::memcpy(s.window, window, sizeof window);
    for (int k = 0; k < 16; ++k)
        s.planeMatrix[k] = k % 5 == 0 ? 1 : 0;
    struct Case
    {
        double x, y, w;
        int made;
    } cases[] = {{10, 10, 1, 1}, {NAN, 10, 1, 0}, {10, INFINITY, 1, 0}, {10, 10, 0, 0}, {10, 10, NAN, 0}};
    for (const Case &c : cases) {
        RlScanLinePolygon *p = Polygon({{{2, 2, 0.5, 1}}, {{c.x, c.y, 0.5, c.w}}, {{30, 30, 0.5, 1}}});
        int32_t first = -1, last = -1;
        EXPECT_EQ(RlScanLinePolygonMake(0, p->element, p->polygon, &first, &last), c.made)
            << c.x << " " << c.w;
        if (c.made) {
            EXPECT_EQ(first, 2);
            EXPECT_EQ(last, 30);
            ASSERT_NE(lines[2], nullptr);
            LiFreeListDeallocate(polygons_, lines[2]);
            lines[2] = nullptr;
        }
        for (RlScanLinePolygon *q : lines)
            EXPECT_EQ(q, nullptr);
    }
    s.newPolygons = nullptr;
}
