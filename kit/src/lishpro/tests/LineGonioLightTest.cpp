// The line goniometric light over real line primitives: root segments with
// shared end points, length shares, ratios and power, validation of the
// primitive, and the sampling against the integral of cos / d^2 along a
// segment (closed form, x / (h sqrt(x^2 + h^2)), as scipy.integrate.quad
// also gives it).
#include "../pr_area.h"
#include "../pr_line.h"
#include "../pr_pools.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "ligeops.h"
#include "limemman.h"
#include "liphoto.h"
#include "lipoly.h"
#include "livm.h"
#include "sh_light.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using Point3 = std::array<double, 3>;

double g_point[3];
double g_edge = -1e300;

LtStatus HalfLineShadow(LtGenericLight, void *, LtLightSample sample, LtNat32 *lit)
{
    const double x = g_point[0] + sample->direction[0] * (sample->distance[0] + 0.001);
    sample->shadowFactor = x < g_edge ? 0 : 1;
    *lit = x < g_edge ? 0 : 1;
    return 0;
}

// The integral of h / (x^2 + h^2)^(3/2) over x from a to b.
double LineIntegral(double a, double b, double h)
{
    auto F = [h](double x) { return x / (h * std::sqrt(x * x + h * h)); };
    return F(b) - F(a);
}

class LineGonioLightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry,
                                              LiEntryPolygons, LiEntryGeometryOperators, LiEntryProShaders}));
        data = LiLightLineGonioRenderDataCreate();
        ASSERT_NE(data, nullptr);
        light.fallOffType = 5;
        light.fallOff = reinterpret_cast<LtFunc>(LiLightFallOff);
        g_edge = -1e300;
    }
    void TearDown() override
    {
        RlLineFailAfter(-1);
        EXPECT_EQ(LiLightLineGonioRenderDataDestroy(data), 0u);
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        EndKit();
    }

    // A polyline (kind 5) through the points, open or closed.
    LtPrimitive Line(const std::vector<Point3> &at, bool open)
    {
        static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                       LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
        LtPrimitive p =
            LiPrimitiveCreate(LiContentsMatch(6, kIds), LI_PRIM_TYPE_POLYLINE | (open ? 0x800 : 0));
        EXPECT_NE(p, nullptr);
        made.push_back(p);
        RlGenericReference *ring = nullptr;
        for (const Point3 &point : at) {
            void *vertex = LiVertexCreate(p);
            std::memcpy(RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD), point.data(), sizeof point);
            EXPECT_EQ(RlVertexRingInsert(p, vertex), 0u);
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(vertex));
        }
        void *polygon = LiPolygonCreate(p);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
        return p;
    }
    LtStatus Set(LtNat32 argument, double v)
    {
        LtData value{};
        value.type = LtTypeFloat;
        value.value.d = v;
        return LiLightLineGonioRenderDataSetArg(data, argument, &value);
    }
    LtStatus SetPointer(LtNat32 argument, void *p)
    {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = p;
        return LiLightLineGonioRenderDataSetArg(data, argument, &value);
    }
    LtStatus Prepare(LtPrimitive p, double minLod, double maxLod)
    {
        SetPointer(kRlLineArgGonio, nullptr);
        SetPointer(kRlLineArgPrimitive, p);
        Set(kRlLineArgMinLod, minLod);
        Set(kRlLineArgMaxLod, maxLod);
        Set(kRlLineArgErrorBound, 0.001);
        return LiLightLineGonioRenderDataPrerender(data, &light);
    }

    struct Shading
    {
        LtStatus status = 0;
        std::vector<_LtLightSample *> samples;
        double irradiance = 0;
        bool refined = false;
    };
    Shading Shade(const Point3 &at, const Point3 &normal, bool shadows = false, LtNat32 tag = 0)
    {
        _LtLightContext request{};
        request.light = &light;
        request.shadows = shadows ? 1 : 0;
        request.tag = tag;
        std::memcpy(request.point, at.data(), sizeof request.point);
        std::memcpy(request.direction, normal.data(), sizeof request.direction);
        std::memcpy(g_point, at.data(), sizeof g_point);
        _LtLightSample *list = nullptr;
        Shading out;
        out.status = LiLightLineGonioSamplesInitialise(&request, &list, data);
        if (out.status == 0 && !request.words[0]) {
            out.refined = true;
            out.status = LiLightLineGonioRefineSolution(&request, &list, data);
        }
        for (_LtLightSample *s = list; s;) {
            out.samples.push_back(s);
            out.irradiance += s->colour[0] * s->diffuse;
            s = s->visible;
            if (s == list)
                break;
        }
        return out;
    }

    RlLineRenderData *data = nullptr;
    _LtGenericLight light{};
    std::vector<LtPrimitive> made;
};

} // namespace

TEST_F(LineGonioLightTest, PolylinesGiveRootSegmentsSharingTheirEnds)
{
    const std::vector<Point3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ASSERT_EQ(Prepare(Line(square, true), 0, 1), 0u);
    ASSERT_EQ(data->roots.size(), 3u);
    EXPECT_EQ(data->roots[0]->end, data->roots[1]->start);
    EXPECT_EQ(data->roots[1]->after, data->roots[2]);
    EXPECT_EQ(data->roots[0]->before, nullptr);
    EXPECT_EQ(data->vertices.size(), 4u);
    EXPECT_DOUBLE_EQ(data->minLodRatio, 1.125);
    EXPECT_DOUBLE_EQ(data->maxLodRatio, 15.0);
    RlLineRenderData *closed = LiLightLineGonioRenderDataCreate();
    std::swap(closed, data);
    ASSERT_EQ(Prepare(Line(square, false), 0, 0), 0u);
    ASSERT_EQ(data->roots.size(), 4u);
    EXPECT_EQ(data->roots[3]->end, data->roots[0]->start);
    EXPECT_EQ(data->roots[0]->before, data->roots[3]);
    EXPECT_EQ(data->vertices.size(), 4u);
    EXPECT_DOUBLE_EQ(data->totalLength, 4.0);
    // Seen from far off with no splits, each corner is evaluated once.
    const Shading s = Shade({0.5, 0.5, 100}, {0, 0, -1});
    EXPECT_EQ(s.samples.size(), 4u);
    EXPECT_EQ(data->vertexEvaluations, 4u);
    std::swap(closed, data);
    EXPECT_EQ(LiLightLineGonioRenderDataDestroy(closed), 0u);
}

TEST_F(LineGonioLightTest, SharesPowerAndArguments)
{
    // Lengths 1 and 3: shares 0.25 and 0.75.
    ASSERT_EQ(Prepare(Line({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, true), 0, 0), 0u);
    ASSERT_EQ(data->roots.size(), 2u);
    EXPECT_DOUBLE_EQ(data->roots[0]->share, 0.25);
    EXPECT_DOUBLE_EQ(data->roots[1]->share, 0.75);
    // Without a goniometric light, white per unit length.
    EXPECT_DOUBLE_EQ(data->colour[0], 0.25);
    // A black goniometric light has no power.
    RlGonioLight *record = LiGonioLightCreate();
    ASSERT_NE(record, nullptr);
    record->totalPower = 10;
    EXPECT_EQ(SetPointer(kRlLineArgGonio, record), 0u);
    EXPECT_EQ(data->colour[0], 0.0);
    EXPECT_EQ(data->totalPower, 0.0);
    record->colour[0] = record->colour[1] = record->colour[2] = 0.5;
    EXPECT_EQ(SetPointer(kRlLineArgGonio, record), 0u);
    EXPECT_NEAR(data->totalPower, LiPhotoConvertToPhoto(record->colour) * 10, 1e-12);
    record->free = nullptr;
    LiGonioLightFree(record);
    // Wrong types, argument numbers and values out of range.
    LtData value{};
    value.type = LtTypeFloat;
    EXPECT_EQ(LiLightLineGonioRenderDataSetArg(data, kRlLineArgPrimitive, &value), kRlProBadArgument);
    value.type = LtTypeGenericPtr;
    EXPECT_EQ(LiLightLineGonioRenderDataSetArg(data, kRlLineArgMinLod, &value), kRlProBadArgument);
    EXPECT_EQ(LiLightLineGonioRenderDataSetArg(data, 6, &value), 258u);
    EXPECT_EQ(LiLightLineGonioRenderDataSetArg(nullptr, 0, &value), kRlProBadArgument);
    EXPECT_EQ(Set(kRlLineArgNoise, 3), 0u);
    EXPECT_EQ(data->noiseFactor, 1.0);
    EXPECT_EQ(data->noise, &data->noiseFactor);
    EXPECT_EQ(Set(kRlLineArgNoise, 0.00001), 0u);
    EXPECT_EQ(data->noise, nullptr);
    EXPECT_EQ(Set(kRlLineArgErrorBound, 0), 0u);
    EXPECT_EQ(data->errorBound, 0.001);
    EXPECT_EQ(Set(kRlLineArgMinLod, -1), 0u);
    EXPECT_EQ(data->minLod, 0.0);
}

TEST_F(LineGonioLightTest, OnlyLinesValidateAndTooShortLinesFail)
{
    LtPrimitive a = Line({{0, 0, 0}, {1, 0, 0}}, true), b = Line({{0, 1, 0}, {1, 1, 0}}, true);
    EXPECT_EQ(LiLineGonioValidatePrimitive(a), 0u);
    EXPECT_EQ(LiLineGonioValidatePrimitive(nullptr), kRlProBadArgument);
    // A group of two lines validates; one that also holds a mesh does not.
    LtReference *ring =
        LiPrimitiveReferenceAppend(LiPrimitiveReferenceCreate(a), LiPrimitiveReferenceCreate(b));
    LtPrimitive group = LiPrimitiveCreateGroup(ring);
    ASSERT_NE(group, nullptr);
    made.insert(made.begin(), group);
    EXPECT_EQ(LiLineGonioValidatePrimitive(group), 0u);
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_VERT_WORLD};
    LtPrimitive mesh = LiPrimitiveCreate(LiContentsMatch(3, kIds), LI_PRIM_TYPE_MESH);
    made.push_back(mesh);
    EXPECT_EQ(LiLineGonioValidatePrimitive(mesh), kRlProBadArgument);
    LtReference *mixed =
        LiPrimitiveReferenceAppend(LiPrimitiveReferenceCreate(a), LiPrimitiveReferenceCreate(mesh));
    LtPrimitive both = LiPrimitiveCreateGroup(mixed);
    made.insert(made.begin(), both);
    EXPECT_EQ(LiLineGonioValidatePrimitive(both), kRlProBadArgument);
    // Lines of length 3e-10 in all emit nothing.
    EXPECT_EQ(Prepare(Line({{0, 0, 0}, {3e-10, 0, 0}}, true), 0, 0), kRlProBadType);
    EXPECT_TRUE(data->roots.empty());
}

TEST_F(LineGonioLightTest, TheLightOfASegmentIsItsIntegralOfCosOverDistanceSquared)
{
    // A unit segment along x, white, seen from h below its middle.
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 1, 1), 0u);
    for (double h : {0.5, 1.0, 3.0}) {
        const Shading s = Shade({0, 0, -h}, {0, 0, 1});
        ASSERT_EQ(s.status, 0u);
        EXPECT_FALSE(s.refined);
        const double expected = LineIntegral(-0.5, 0.5, h);
        EXPECT_NEAR(s.irradiance, expected, 0.002 * expected) << h;
    }
    // A point of the light's own primitive: the light per unit length.
    const Shading self = Shade({0, 0, 0}, {0, 0, 1}, false, LiPrimitiveGetTag(made.back()));
    ASSERT_EQ(self.samples.size(), 1u);
    EXPECT_EQ(self.samples[0]->colour[0], 1.0);
    EXPECT_EQ(self.samples[0]->distance[0], 1.0);
}

TEST_F(LineGonioLightTest, AShadowEdgeIsRefinedToTheBound)
{
    light.shadowEvaluator = reinterpret_cast<LtFunc>(HalfLineShadow);
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 0, 3), 0u);
    g_edge = 0.1;
    const Shading s = Shade({0, 0, -1}, {0, 0, 1}, true);
    ASSERT_EQ(s.status, 0u);
    EXPECT_TRUE(s.refined);
    const double expected = LineIntegral(0.1, 0.5, 1);
    EXPECT_NEAR(s.irradiance, expected, 0.01 * expected);
    for (RlLineSegment *r : data->roots)
        for (RlLineSegment *seg : RlLineActiveCut(data, r))
            EXPECT_LE(RlLineSegmentLevel(seg), kRlSegmentLevelLimit);
    // Out of memory in a split: the status, then the tree still answers.
    RlLineRenderData *fresh = LiLightLineGonioRenderDataCreate();
    std::swap(fresh, data);
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 0, 3), 0u);
    RlLineFailAfter(2);
    EXPECT_EQ(Shade({0, 0, -1}, {0, 0, 1}, true).status, kRlProNoMemory);
    RlLineFailAfter(-1);
    const Shading again = Shade({0, 0, -1}, {0, 0, 1}, true);
    EXPECT_EQ(again.status, 0u);
    EXPECT_NEAR(again.irradiance, expected, 0.01 * expected);
    std::swap(fresh, data);
    EXPECT_EQ(LiLightLineGonioRenderDataDestroy(fresh), 0u);
}

TEST_F(LineGonioLightTest, AGoniometricDistributionAlongTheLine)
{
    // A luminaire aimed down (cone angle 0 straight down) whose intensity
    // is cos(cone) downwards: the line gives cos x the white line's light.
    RlGonioLight *record = LiGonioLightCreate();
    ASSERT_NE(record, nullptr);
    const double at[3] = {0, 0, 0}, aim[3] = {0, 0, -1}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiGonioLightOrient(record, at, aim, up), 0u);
    record->emission = [](void *, double, double cone) {
        return cone < 1.5707963267948966 ? std::cos(cone) : 0.0;
    };
    record->scale = 2;
    record->colour[0] = record->colour[1] = record->colour[2] = 1;
    record->totalPower = 1;
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 1, 1), 0u);
    ASSERT_EQ(SetPointer(kRlLineArgGonio, record), 0u);
    ASSERT_EQ(data->mode, 1);
    const Shading s = Shade({0, 0, -1}, {0, 0, 1});
    // 2 x integral of cos^2 / d^2 along the line: h^2 / (x^2 + h^2)^2 at h = 1,
    // whose integral over -1/2 .. 1/2 is 0.4 + atan(0.5) = 0.86365.
    const double expected = 2 * (0.4 + std::atan(0.5));
    EXPECT_NEAR(s.irradiance, expected, 0.002 * expected);
    // Above the line nothing is lit.
    EXPECT_TRUE(Shade({0, 0, 1}, {0, 0, -1}).samples.empty());
    record->emission = nullptr;
    record->free = nullptr;
    LiGonioLightFree(record);
}

TEST_F(LineGonioLightTest, ARefusedSplitKeepsItsErrorAsDiscarded)
{
    // A shadow edge at x = 0.1, never on a halving point, seen from just
    // below it with a range of detail deep enough to reach the last level:
    // the segments there refuse to split and their error is discarded, yet
    // refinement ends and the light is right.
    light.shadowEvaluator = reinterpret_cast<LtFunc>(HalfLineShadow);
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 0, 1000), 0u);
    g_edge = 0.1;
    const Shading s = Shade({0.1, 0, -0.05}, {0, 0, 1}, true);
    ASSERT_EQ(s.status, 0u);
    EXPECT_TRUE(s.refined);
    EXPECT_GT(data->discardedError, 0);
    LtNat32 deepest = 0;
    for (RlLineSegment *r : data->roots)
        for (RlLineSegment *seg : RlLineActiveCut(data, r))
            deepest = std::max(deepest, RlLineSegmentLevel(seg));
    EXPECT_EQ(deepest, kRlSegmentLevelLimit);
    const double expected = LineIntegral(0, 0.4, 0.05);
    EXPECT_NEAR(s.irradiance, expected, 0.01 * expected);
}

TEST_F(LineGonioLightTest, ActiveNeighboursDifferByOneLevelAtMostAcrossSharedEnds)
{
    // A shadow edge just past the corner two root segments share, refined
    // down to the last level: the cut coarsens away from the edge one level
    // a segment at most, within a root and across the shared end, on an
    // open chain and around a closed loop.
    light.shadowEvaluator = reinterpret_cast<LtFunc>(HalfLineShadow);
    const struct
    {
        const char *what;
        std::vector<Point3> at;
        bool open;
    } cases[] = {{"open chain", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, true},
                 {"closed square", {{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RlLineRenderData *fresh = LiLightLineGonioRenderDataCreate();
        std::swap(fresh, data);
        EXPECT_EQ(LiLightLineGonioRenderDataDestroy(fresh), 0u);
        ASSERT_EQ(Prepare(Line(c.at, c.open), 0, 1000), 0u);
        g_edge = 0.001;
        const Shading s = Shade({0.001, 0.3, -0.05}, {0, 0, 1}, true);
        ASSERT_EQ(s.status, 0u);
        EXPECT_TRUE(s.refined);
        std::vector<RlLineSegment *> cut;
        for (RlLineSegment *r : data->roots)
            for (RlLineSegment *seg : RlLineActiveCut(data, r))
                cut.push_back(seg);
        ASSERT_GT(cut.size(), 2u);
        LtNat32 deepest = 0;
        for (size_t i = 0; i < cut.size(); ++i) {
            deepest = std::max(deepest, RlLineSegmentLevel(cut[i]));
            const size_t next = i + 1 < cut.size() ? i + 1 : 0;
            if (next == 0 && c.open)
                break;
            // Consecutive in the cut means touching: one's end is the
            // other's start.
            ASSERT_EQ(cut[i]->end, cut[next]->start) << i;
            const int a = static_cast<int>(RlLineSegmentLevel(cut[i]));
            const int b = static_cast<int>(RlLineSegmentLevel(cut[next]));
            EXPECT_LE(std::abs(a - b), 1) << i << ": levels " << a << " and " << b;
        }
        EXPECT_GE(deepest, 10u);
    }
}

TEST_F(LineGonioLightTest, APartlyLitSegmentWhoseHalvesAreWhollyLitHandsItsSampleToTheHalfHoldingIt)
{
    // The root's own sample met a shadow edge at x = 0.3 (as a jittered
    // sample can) while its halves' samples, taken without shadows, are
    // all lit: the second half, which holds x = 0.3, takes the sample over
    // with the root's visibility and half its light and error, and the
    // root keeps the edge as partly visible.
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 0, 3), 0u);
    const Point3 P = {0, 0, -2}, N = {0, 0, 1};
    ASSERT_EQ(Shade(P, N).status, 0u);
    ASSERT_EQ(data->roots.size(), 1u);
    RlLineSegment *root = data->roots[0];
    ASSERT_EQ(RlLineActiveCut(data, root).size(), 1u);
    const double X[3] = {0.3, 0, 0};
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = X[i] - P[i];
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i)
        root->sample.direction[i] = d[i] / length;
    root->sample.distance[0] = length;
    root->sample.distance[1] = length * length;
    root->visibility = 0.4;
    root->error = 0.2;
    const double colour = 0.5;
    for (double &c : root->sample.colour)
        c = colour;
    _LtLightContext request{};
    request.light = &light;
    std::memcpy(request.point, P.data(), sizeof request.point);
    std::memcpy(request.direction, N.data(), sizeof request.direction);
    bool split = false;
    ASSERT_EQ(RlLineSegmentSplit(data, root, &request, true, &split), 0u);
    ASSERT_TRUE(split);
    RlLineSegment *first = root->children[0], *second = root->children[1];
    EXPECT_EQ(first->visibility, 1.0);
    EXPECT_EQ(second->visibility, 0.4);
    EXPECT_NEAR(second->sample.direction[0], d[0] / length, 1e-15);
    EXPECT_EQ(second->sample.distance[0], length);
    EXPECT_EQ(second->sample.colour[0], colour / 2);
    EXPECT_EQ(second->error, 0.1);
    EXPECT_NEAR(second->midpoint[0], 0.3, 1e-15);
    EXPECT_DOUBLE_EQ(root->visibility, 0.4 / 2 + 1.0 / 2);
    EXPECT_DOUBLE_EQ(root->sample.colour[0], colour / 2 + first->sample.colour[0]);
    EXPECT_DOUBLE_EQ(root->error, 0.1 + first->error);
    // A sample point in the first half goes to the first half.
    RlLineRenderData *fresh = LiLightLineGonioRenderDataCreate();
    std::swap(fresh, data);
    EXPECT_EQ(LiLightLineGonioRenderDataDestroy(fresh), 0u);
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 0, 3), 0u);
    ASSERT_EQ(Shade(P, N).status, 0u);
    root = data->roots[0];
    root->sample.direction[0] = -root->sample.direction[0] - 0.1;
    root->visibility = 0.4;
    ASSERT_EQ(RlLineSegmentSplit(data, root, &request, true, &split), 0u);
    EXPECT_EQ(root->children[0]->visibility, 0.4);
    EXPECT_EQ(root->children[1]->visibility, 1.0);
    EXPECT_EQ(RlLineSegmentSplit(nullptr, root, &request, true, &split), kRlProBadArgument);
}

TEST_F(LineGonioLightTest, SegmentsComeFromTheModulesListsAndOutliveItsEndSafely)
{
    // The render data's vertices and segments come from the line lights'
    // shared lists; a render data still held when the module ends (its
    // lists and records freed with them) is destroyed without touching
    // them, and one prepared after a new start takes the new lists.
    light.shadowEvaluator = reinterpret_cast<LtFunc>(HalfLineShadow);
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 0, 3), 0u);
    RlProModuleContextRecord *record = RlProModuleContext();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(data->vertexPool.list, record->linePools.lists[0]);
    EXPECT_EQ(data->segmentPool.list, record->linePools.lists[3]);
    g_edge = 0.1;
    ASSERT_EQ(Shade({0, 0, -1}, {0, 0, 1}, true).status, 0u);
    ASSERT_GT(data->segments.size(), 1u);
    EXPECT_TRUE(RlProPoolLive(data->segmentPool));
    ASSERT_EQ(RlProModuleTerminate(), 0u);
    EXPECT_FALSE(RlProPoolLive(data->segmentPool));
    ASSERT_EQ(RlProModuleInitialise(), 0u);
    EXPECT_FALSE(RlProPoolLive(data->segmentPool));
    EXPECT_EQ(LiLightLineGonioRenderDataDestroy(data), 0u);
    data = LiLightLineGonioRenderDataCreate();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(Prepare(Line({{-0.5, 0, 0}, {0.5, 0, 0}}, true), 0, 3), 0u);
    record = RlProModuleContext();
    EXPECT_EQ(data->segmentPool.list, record->linePools.lists[3]);
    EXPECT_TRUE(RlProPoolLive(data->segmentPool));
    const Shading again = Shade({0, 0, -1}, {0, 0, 1}, true);
    ASSERT_EQ(again.status, 0u);
    const double expected = LineIntegral(0.1, 0.5, 1);
    EXPECT_NEAR(again.irradiance, expected, 0.01 * expected);
}
