// Longest-edge bisection of radiosity elements: boundary splits, pairs
// sharing their longest edge, propagation paths, and the adaptive passes
// over vertex colours, with the mesh checked sound after every split.
#include "RadiosityFixture.h"
#include "RadiosityMesh.h"
#include "rp_split.h"
#include "rp_state.h"

#include <cmath>

namespace
{

class RadiosityElementSplit : public RadiosityModule
{
protected:
    // An entity over the given points and counter-clockwise triangles, each
    // triangle an element with its own patch.
    RlRadiosityEntity *Build(const std::vector<RadiosityPoint> &points,
                             const std::vector<std::array<int, 3>> &triangles)
    {
        LtPrimitive p = RadiosityMeshCopy();
        vertices_ = RadiosityVertices(p, points);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, p);
        EXPECT_NE(e, nullptr);
        RlRadiosityEntityLink(e);
        for (const auto &t : triangles)
            RadiosityAddElement(e, RadiosityTriangle(p, vertices_[t[0]], vertices_[t[1]], vertices_[t[2]]));
        return e;
    }

    static std::vector<void *> Elements(RlRadiosityEntity *e) { return RadiosityElements(e); }
    static void ExpectSound(RlRadiosityEntity *e, double area) { RadiosityExpectSound(e, area); }

    void Colour(size_t i, double c)
    {
        double *at = RlModelDoubles(RlRadiosityEntitiesFirst()->mesh, vertices_[i], LI_PROP_VERT_COLOUR);
        at[0] = at[1] = at[2] = c;
    }

    std::vector<void *> vertices_;
};

// The cases of one refine: an element alone on its longest edge splits
// alone; two sharing their longest edge split together; a path of three
// splits the far pair first and the element asked for last.
TEST_F(RadiosityElementSplit, LongestEdgeBisection)
{
    struct Case
    {
        const char *name;
        std::vector<RadiosityPoint> points;
        std::vector<std::array<int, 3>> triangles;
        size_t refine;
        LtNat32 count;
        size_t elements;
        double area;
    };
    const Case cases[] = {
        {"boundary", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0, 1, 2, 1.0},
        {"pair", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}, 0, 2, 4, 1.0},
        {"path of three",
         {{0, 0, 0}, {4, 0, 0}, {1, 1.5, 0}, {2, -1, 0}, {3, 2, 0}},
         {{1, 4, 2}, {0, 1, 2}, {0, 3, 1}},
         0,
         4,
         7,
         // 2.25 + 3 + 2
         7.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EndKit();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        RlRadiosityEntity *e = Build(c.points, c.triangles);
        ExpectSound(e, c.area);
        const LtNat32 verts = State().verts;
        LtNat32 count = 99;
        ASSERT_EQ(RlRadiosityElementRefine(e, Elements(e)[c.refine], nullptr, &count), 0u);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(Elements(e).size(), c.elements);
        EXPECT_EQ(e->elementCount, c.elements);
        EXPECT_EQ(State().verts, verts + (c.count + 1) / 2);
        ExpectSound(e, c.area);
    }
}

// A pair's new vertex lies at the middle of the shared edge, in four
// elements (inverse face count 1/4), with the mean of the ends' colours.
TEST_F(RadiosityElementSplit, PairMidpoint)
{
    State().elementSampling = 1;
    RlRadiosityEntity *e = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    Colour(0, 0.2);
    Colour(2, 0.6);
    LtNat32 count = 0;
    ASSERT_EQ(RlRadiosityElementRefineDelta(e, Elements(e)[0], nullptr, &count), 0u);
    ASSERT_EQ(count, 2u);
    void *m = nullptr;
    for (void *v = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
        const double *p = RlModelDoubles(e->mesh, v, LI_PROP_VERT_WORLD);
        if (p[0] == 0.5 && p[1] == 0.5)
            m = v;
        v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
        if (v == entry)
            break;
    }
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(*RlModelDoubles(e->mesh, m, kRlPropInverseFaceCount), 0.25);
    EXPECT_DOUBLE_EQ(RlModelDoubles(e->mesh, m, LI_PROP_VERT_COLOUR)[1], 0.4);
    size_t uses = 0;
    for (void *q : Elements(e))
        for (void *v : RlRadiosityElementCorners(e->mesh, q))
            uses += v == m;
    EXPECT_EQ(uses, 4u);
}

TEST_F(RadiosityElementSplit, RefineRefusesNoElement)
{
    LtNat32 count = 7;
    EXPECT_EQ(RlRadiosityElementRefine(nullptr, nullptr, nullptr, &count), 2u);
    EXPECT_EQ(count, 0u);
}

// Adaptive passes: nothing without the adaptive bit or for uniform
// colours; a sharp light spot at one corner, with no size criterion
// resolved, splits until the colours vary less than the accuracy or drop
// below the power share, ending with a bounded number of sound elements.
TEST_F(RadiosityElementSplit, AdaptiveSubdivision)
{
    const std::vector<RadiosityPoint> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    RlRadiosityEntity *e = Build(square, {{0, 1, 2}, {0, 2, 3}});
    RlRadiosityRefinement *g = State().global;
    g->meshAccuracy = 0.5;
    g->maxElements = 0;
    g->bits &= ~kRlRefAdaptive;
    Colour(0, 1.0);
    ASSERT_EQ(RlRadiosityAdaptiveSubdivide(e, nullptr), 0u);
    EXPECT_EQ(Elements(e).size(), 2u);

    g->bits |= kRlRefAdaptive;
    for (size_t i = 0; i < 4; ++i)
        Colour(i, 0.7);
    ASSERT_EQ(RlRadiosityAdaptiveSubdivide(e, nullptr), 0u);
    EXPECT_EQ(Elements(e).size(), 2u);

    Colour(0, 1.0);
    Colour(1, 0.0);
    Colour(2, 0.0);
    Colour(3, 0.0);
    State().derivedPowerShare = 0.1;
    ASSERT_EQ(g->minAreaEps, -1.0);
    ASSERT_EQ(RlRadiosityAdaptiveSubdivide(e, nullptr), 0u);
    const size_t n = Elements(e).size();
    EXPECT_GT(n, 8u);
    EXPECT_LT(n, 5000u);
    ExpectSound(e, 1.0);
    // Every element left either varies little or is dark at all corners.
    for (void *q : Elements(e)) {
        double lo = 2, hi = -1;
        for (void *v : RlRadiosityElementCorners(e->mesh, q)) {
            lo = std::min(lo, RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR)[0]);
            hi = std::max(hi, RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR)[0]);
        }
        EXPECT_TRUE(hi <= 0.1 || lo / hi >= 0.5) << lo << " " << hi;
    }
}

// The application's interrupt ends the passes: each call answers 64
// after one pass, and calling again until it answers 0 leaves the mesh
// the uninterrupted passes make.
TEST_F(RadiosityElementSplit, AnInterruptEndsThePassesAndTheNextCallGoesOn)
{
    static int polls = 0;
    struct Always
    {
        static LtStatus Poll()
        {
            ++polls;
            return 1;
        }
    };
    std::vector<size_t> sizes;
    for (const bool interrupted : {false, true}) {
        EndKit();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        RlRadiosityEntity *e = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
        RlRadiosityRefinement *g = State().global;
        g->meshAccuracy = 0.5;
        g->maxElements = 0;
        g->bits |= kRlRefAdaptive;
        Colour(0, 1.0);
        State().derivedPowerShare = 0.1;
        State().interrupt = interrupted ? reinterpret_cast<LtFunc>(Always::Poll) : nullptr;
        polls = 0;
        int calls = 0;
        LtStatus status = 64;
        while (status == 64 && calls < 1000) {
            status = RlRadiosityAdaptiveSubdivide(e, nullptr);
            ++calls;
            if (interrupted && status == 64 && calls == 1) {
                EXPECT_EQ(polls, 1);
            }
        }
        ASSERT_EQ(status, 0u);
        EXPECT_EQ(calls > 2, interrupted) << calls;
        ExpectSound(e, 1.0);
        sizes.push_back(Elements(e).size());
    }
    EXPECT_EQ(sizes[0], sizes[1]);
}

// The passes after the first test only the elements a cut changed or made
// and those that varied without splitting; the mesh they leave is the one
// passes testing every element leave, element for element in ring order.
// The reference here walks the ring as the passes do, testing each element
// by its corners (some channel above the threshold, the lowest over the
// highest below the mesh accuracy) and refining those that vary, until a
// pass splits nothing. Two warm corners and a least area keep later passes
// busy, and leave elements that vary but may not split.
TEST_F(RadiosityElementSplit, LaterPassesLeaveTheMeshPassesOverEveryElementLeave)
{
    std::vector<std::vector<double>> meshes;
    for (const bool reference : {false, true}) {
        EndKit();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        std::vector<RadiosityPoint> grid;
        std::vector<std::array<int, 3>> triangles;
        constexpr int kSide = 6;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                grid.push_back({x / (kSide - 1.0), y / (kSide - 1.0), 0});
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                const int a = kSide * y + x;
                // Diagonals both ways, so that longest-edge paths cross.
                if ((x + y) % 2) {
                    triangles.push_back({a, a + 1, a + kSide + 1});
                    triangles.push_back({a, a + kSide + 1, a + kSide});
                } else {
                    triangles.push_back({a, a + 1, a + kSide});
                    triangles.push_back({a + 1, a + kSide + 1, a + kSide});
                }
            }
        RlRadiosityEntity *e = Build(grid, triangles);
        RlRadiosityRefinement *g = State().global;
        g->meshAccuracy = 0.5;
        g->maxElements = 0;
        g->minAreaEps = 0.002;
        g->maxEdgeLength = 10;
        g->bits |= kRlRefAdaptive;
        // Colours from a fixed pseudo-random sequence between 0 and 1.
        uint32_t seed = 12345;
        for (size_t i = 0; i < grid.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            Colour(i, double(seed >> 8 & 0xFFFF) / 65535.0);
        }
        State().derivedPowerShare = 0.1;
        if (!reference) {
            ASSERT_EQ(RlRadiosityAdaptiveSubdivide(e, nullptr), 0u);
        } else {
            auto varies = [&](void *q) {
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                for (void *v : RlRadiosityElementCorners(e->mesh, q)) {
                    lo = std::min(lo, RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR)[0]);
                    hi = std::max(hi, RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR)[0]);
                }
                return hi > 0.1 && lo / hi < 0.5;
            };
            // The criteria in force for the entity, as the passes take them.
            ASSERT_EQ(RlRadiosityRefinementForEntity(nullptr, e->elementCount), 0u);
            bool split = true;
            for (int pass = 0; split && pass < 1000; ++pass) {
                split = false;
                for (void *q : Elements(e)) {
                    if (!varies(q))
                        continue;
                    LtNat32 count = 0;
                    ASSERT_EQ(RlRadiosityElementRefine(e, q, nullptr, &count), 0u);
                    split = split || count;
                }
            }
            ASSERT_FALSE(split);
        }
        ExpectSound(e, 1.0);
        std::vector<double> corners;
        for (void *q : Elements(e))
            for (void *v : RlRadiosityElementCorners(e->mesh, q))
                for (int k = 0; k < 2; ++k)
                    corners.push_back(RlModelDoubles(e->mesh, v, LI_PROP_VERT_WORLD)[k]);
        meshes.push_back(corners);
    }
    EXPECT_GT(meshes[0].size(), 50u * 6 * 4) << "the passes split more than three times over";
    EXPECT_EQ(meshes[0], meshes[1]);
}

// An element whose longest edge is below a millionth of the entity's
// extent is never split, whatever the criteria say.
TEST_F(RadiosityElementSplit, TinyElementsStaySplitFree)
{
    RlRadiosityEntity *e =
        Build({{0, 0, 0}, {1e-7, 0, 0}, {0, 1e-7, 0}, {10, 10, 0}, {11, 10, 0}, {10, 11, 0}},
              {{0, 1, 2}, {3, 4, 5}});
    RlRadiosityRefinement *g = State().global;
    g->meshAccuracy = 0.5;
    g->maxElements = 0;
    g->bits |= kRlRefAdaptive;
    Colour(0, 1.0);
    Colour(3, 1.0);
    State().derivedPowerShare = 0.1;
    ASSERT_EQ(RlRadiosityAdaptiveSubdivide(e, nullptr), 0u);
    // The large triangle splits; the tiny one keeps its three corners.
    void *tiny = Elements(e)[0];
    for (void *q : Elements(e))
        if (RlRadiosityElementArea(e->mesh, q) < 1e-12)
            tiny = q;
    EXPECT_GT(Elements(e).size(), 2u);
    EXPECT_NEAR(RlRadiosityElementArea(e->mesh, tiny), 0.5e-14, 1e-20);
    ExpectSound(e, 0.5 + 0.5e-14);
}

// An entity so small that no size is relative to anything else: a split
// whose halves would be too small to measure as elements is not made
// (it failed the step with 6), whatever the colours ask; the mesh stays
// sound. Legs of 3.9e-8 make a triangle just above the least area.
TEST_F(RadiosityElementSplit, SplitsStopAtTheLeastMeasurableArea)
{
    for (const bool elements : {false, true}) {
        SCOPED_TRACE(elements ? "element sampling" : "vertex mode");
        EndKit();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        const double leg = 3.9e-8;
        RlRadiosityEntity *e = Build({{0, 0, 0}, {leg, 0, 0}, {0, leg, 0}}, {{0, 1, 2}});
        RlRadiosityRefinement *g = State().global;
        g->meshAccuracy = 0.5;
        g->maxElements = 0;
        g->bits |= kRlRefAdaptive;
        Colour(0, 1.0);
        State().derivedPowerShare = 0.1;
        ASSERT_EQ(elements ? RlRadiosityAdaptiveSubdivideDelta(e, nullptr)
                           : RlRadiosityAdaptiveSubdivide(e, nullptr),
                  0u);
        EXPECT_EQ(Elements(e).size(), 1u);
        ExpectSound(e, leg * leg / 2);
    }
}

} // namespace
