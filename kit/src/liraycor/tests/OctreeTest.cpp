// The octree: its build (records, root box, split tables, the outside
// list), refinement by the rays that reach a cell (leaf limits, negative
// primitive counts, tessellation), the integer walk through edges and
// corners of children, query stamps, the memory budget in nominal sizes,
// and every hit against an exhaustive loop over the triangles.
#include "RayScene.h"

#include <gtest/gtest.h>

#include <set>

using namespace raytest;

namespace
{

struct Tree
{
    RlRayTraceState state;
    ~Tree() { RlRayTraceOctreeTerminate(&state); }
};

RlRayHandle Cast(RlRayTraceState &state, const double o[3], const double d[3], double nearDistance = 0.0,
                 double farDistance = 1e38)
{
    RlRayQuery query;
    RlRayQueryInit(&query, &state, o, d, nearDistance, farDistance);
    return RlOctreeIntersect(&query);
}

bool IsBranch(const RlOctreeNode *node)
{
    return node && node->marker == -1;
}

const RlOctreeNode *Child(const RlOctreeNode *node, int i)
{
    return static_cast<const RlOctreeBranch *>(node)->children[i];
}

// A grid of n small triangles facing +z in the plane z = 0, inside
// [-1, 1]², none on a mid-plane of the root.
std::vector<Triangle> TriangleGrid(int n)
{
    std::vector<Triangle> triangles;
    for (int i = 0; i < n; ++i) {
        const double c[3] = {-0.9 + 0.17 * (i % 10) + 0.01, -0.9 + 0.17 * (i / 10) + 0.01, 0.0};
        triangles.push_back(SmallTriangle(c, 0.03));
    }
    return triangles;
}

// The centre of the child of the cube [-1, 1]³ that child number i names.
void OctantCentre(int i, double c[3])
{
    for (int k = 0; k < 3; ++k)
        c[k] = ((i >> k) & 1) ? 0.5 : -0.5;
}

} // namespace

// The root box grows on each side by 1e-4 × the extent when that exceeds
// 1, else by 1e-4, and then by half a finest cell; the split tables start
// and end on its faces.
TEST(Octree, RootBoxMargins)
{
    struct Case
    {
        double extent, margin;
    };
    const Case cases[] = {{0.5, 1e-4}, {100.0, 0.01}, {1.0, 1e-4}, {0.0, 1e-4}, {4.0, 4e-4}};
    for (const Case &c : cases) {
        Scene scene;
        scene.Add({Triangle{{{0, 0, 0}, {c.extent, 0, 0}, {0, 1, 0.5}}}});
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        const double K = 256.0;
        const double grown = c.extent + 2 * c.margin;
        const double half = grown / (2 * K);
        EXPECT_NEAR(tree.state.rootBox[0], -c.margin - half, 1e-15 * (1 + c.extent)) << c.extent;
        EXPECT_NEAR(tree.state.rootBox[1], c.extent + c.margin + half, 1e-15 * (1 + c.extent)) << c.extent;
        EXPECT_EQ(tree.state.split[0][0], tree.state.rootBox[0]);
        EXPECT_EQ(tree.state.split[0][256], tree.state.rootBox[1]);
        EXPECT_NEAR(tree.state.extent[0], grown + 2 * half, 1e-15 * (1 + c.extent));
    }
}

// With depth 3 the tables hold 9 entries per axis, each inner entry the
// mean of the two that bracket it in the bisection order, so neighbouring
// cells share their faces exactly; a depth beyond the deepest grid fails
// as the tables' allocation would.
TEST(Octree, SplitTablesByBisection)
{
    Scene scene;
    scene.Add({Triangle{{{-0.3, -1, 0}, {2.7, 0, 0.1}, {0, 1.3, 5}}}});
    Tree tree;
    tree.state.controls.depth = 3;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
    ASSERT_EQ(tree.state.cells, 8u);
    for (int k = 0; k < 3; ++k) {
        const double *s = tree.state.split[k];
        EXPECT_EQ(s[0], tree.state.rootBox[2 * k]);
        EXPECT_EQ(s[8], tree.state.rootBox[2 * k + 1]);
        EXPECT_EQ(s[4], (s[0] + s[8]) * 0.5);
        EXPECT_EQ(s[2], (s[0] + s[4]) * 0.5);
        EXPECT_EQ(s[6], (s[4] + s[8]) * 0.5);
        for (int i = 1; i < 8; i += 2)
            EXPECT_EQ(s[i], (s[i - 1] + s[i + 1]) * 0.5) << k << " " << i;
        for (int i = 0; i < 8; ++i)
            EXPECT_LT(s[i], s[i + 1]);
    }

    Tree deep;
    deep.state.controls.depth = kRlOctreeMostDepth + 1;
    EXPECT_EQ(RlRayTraceOctreeInitialise(&deep.state, scene.List()), kRlRayNoMemory);
    EXPECT_EQ(deep.state.root, nullptr);
    EXPECT_EQ(deep.state.split[0], nullptr);
}

// Eight items in a cell stay in one leaf; a ninth splits it, unless the
// cell is of size 1 (depth 0), which never splits.
TEST(Octree, LeafItemLimit)
{
    struct Case
    {
        int triangles;
        LtNat32 depth, limit;
        bool split;
    };
    const Case cases[] = {{8, 8, 8, false},  {9, 8, 8, true}, {9, 0, 8, false},
                          {40, 0, 8, false}, {5, 8, 4, true}, {4, 8, 4, false}};
    for (const Case &c : cases) {
        Scene scene;
        const std::vector<Triangle> triangles = TriangleGrid(c.triangles);
        scene.Add(triangles);
        Tree tree;
        tree.state.controls.depth = c.depth;
        tree.state.controls.leafItems = c.limit;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        ASSERT_FALSE(IsBranch(tree.state.root));
        // Aim at the first triangle's centre.
        const double o[3] = {triangles[0].v[2][0], triangles[0].v[0][1] + 0.02, 1.0};
        const double d[3] = {0.0, 0.0, -1.0};
        EXPECT_NE(Cast(tree.state, o, d), 0u) << c.triangles;
        EXPECT_NEAR(tree.state.hitDistance, 1.0, 1e-12);
        EXPECT_EQ(IsBranch(tree.state.root), c.split)
            << c.triangles << " triangles, depth " << c.depth << ", limit " << c.limit;
    }
}

// Deferred primitives whose boxes all strictly contain a cell leave it a
// leaf (their count is stored negated), however many there are.
TEST(Octree, PrimitivesContainingTheCellDoNotSplitIt)
{
    Scene scene;
    // Three tilted triangles, each with the box [-10, 10]² × [-1, 1].
    scene.Add({Triangle{{{-10, -10, -1}, {10, -10, 1}, {10, 10, 0.5}}}});
    scene.Add({Triangle{{{-10, 10, 1}, {10, -10, -1}, {-10, -10, 0}}}});
    scene.Add({Triangle{{{10, 10, -1}, {-10, 10, 1}, {-10, -10, 0.5}}}});
    Tree tree;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
    // From the centre along +x: the root splits (three primitives), its
    // upper child splits (its cell touches the root's faces), and that
    // child's lower child lies strictly inside all three boxes.
    const double o[3] = {0.0, 0.0, 0.0};
    const double d[3] = {1.0, 0.0, 0.0};
    Cast(tree.state, o, d);
    ASSERT_TRUE(IsBranch(tree.state.root));
    const RlOctreeNode *upper = Child(tree.state.root, 7);
    ASSERT_TRUE(IsBranch(upper));
    const RlOctreeNode *inner = Child(upper, 0);
    ASSERT_FALSE(IsBranch(inner));
    EXPECT_NE(inner, &tree.state.emptyLeaf);
    // Its primitives were tessellated there rather than split further.
    const RlOctreeLeaf *leaf = static_cast<const RlOctreeLeaf *>(inner);
    EXPECT_EQ(leaf->primitiveCount, 0);
    EXPECT_EQ(leaf->primitives, nullptr);
    for (const auto &mesh : scene.meshes)
        EXPECT_EQ(mesh->expansions, 1);
}

// A ray through the common edge (or corner) of children visits only the
// children it passes through: with one primitive in each child of the
// root, the ones tessellated are the ones visited. At scale 0.57 the root's
// extent times its reciprocal falls short of 1, so a point on a mid-plane
// found by that product alone would land in the lower half.
TEST(Octree, RayThroughEdgesOfChildrenVisitsTwo)
{
    struct Case
    {
        const char *name;
        double origin[3], direction[3];
        std::set<int> visited;
    };
    const Case cases[] = {
        {"along x on the y and z mid-planes", {-5, 0, 0}, {1, 0, 0}, {6, 7}},
        {"diagonally through the vertical edge", {-5, -5, 0}, {1, 1, 0}, {4, 7}},
        {"mirrored through the vertical edge", {5, 5, 0}, {-1, -1, 0}, {7, 4}},
        {"through the centre corner", {-5, -5, -5}, {1, 1, 1}, {0, 7}},
        {"off the mid-planes", {-5, 0.3, -0.3}, {1, 0, 0}, {2, 3}},
    };
    for (const double scale : {1.0, 0.57}) {
        for (const Case &c : cases) {
            Scene scene;
            for (int i = 0; i < 8; ++i) {
                double centre[3];
                OctantCentre(i, centre);
                centre[0] += 0.3; // off every ray of the table
                for (double &x : centre)
                    x *= scale;
                scene.Add({SmallTriangle(centre, 0.05 * scale)});
            }
            // Corners of the scene at ±scale on every axis, so the
            // mid-planes are 0.
            scene.Add(
                {Triangle{{{-scale, -scale, -scale}, {-scale, -scale, -scale}, {-scale, -scale, -scale}}}});
            scene.Add({Triangle{{{scale, scale, scale}, {scale, scale, scale}, {scale, scale, scale}}}});
            Tree tree;
            ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
            ASSERT_EQ(tree.state.rootBox[0], -tree.state.rootBox[1]);
            if (scale != 1.0) {
                ASSERT_LT(tree.state.extent[1] * tree.state.inverseExtent[1], 1.0);
            }
            const double origin[3] = {c.origin[0] * scale, c.origin[1] * scale, c.origin[2] * scale};
            EXPECT_EQ(Cast(tree.state, origin, c.direction), 0u) << c.name << " at " << scale;
            std::set<int> visited;
            for (int i = 0; i < 8; ++i)
                if (scene.meshes[i]->expansions)
                    visited.insert(i);
            EXPECT_EQ(visited, c.visited) << c.name << " at " << scale;
        }
    }
}

// Query stamps: an item tested by the first query keeps stamp 1; when the
// counter wraps every stamp is cleared, so the query that takes stamp 1
// again still tests the item.
TEST(Octree, StampCounterWrapsAndClears)
{
    Scene scene;
    scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
    Tree tree;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
    const double o[3] = {0.25, 0.25, 1.0};
    const double d[3] = {0.0, 0.0, -1.0};
    ASSERT_NE(Cast(tree.state, o, d), 0u);
    ASSERT_EQ(tree.state.stampCounter, 1u);
    EXPECT_EQ(tree.state.itemBlocks[0][0].stamp, 1u);

    tree.state.stampCounter = 0xFFFFFFFEu;
    EXPECT_NE(Cast(tree.state, o, d), 0u);
    EXPECT_EQ(tree.state.stampCounter, 0xFFFFFFFFu);
    EXPECT_EQ(tree.state.itemBlocks[0][0].stamp, 0xFFFFFFFFu);
    // The next query wraps: stamps cleared, stamp 1 taken, item tested.
    tree.state.itemBlocks[0][0].stamp = 1;
    EXPECT_NE(Cast(tree.state, o, d), 0u);
    EXPECT_EQ(tree.state.stampCounter, 1u);
    EXPECT_EQ(tree.state.itemBlocks[0][0].stamp, 1u);
}

// The budget counts nominal sizes: 16 per leaf, 36 per branch, 8 per list
// node, 4 per handle. Nine triangles, one in each child of the root and a
// second in child 0, build to 16 + 8; the first ray tessellates them into
// the root leaf (16 + 9 × 4) and splits it into one branch of eight leaves
// holding nine handles: 36 + 8 × 16 + 9 × 4 = 200, with a peak of 252
// while the old leaf is still held. The budget grows only before five
// lines are finished; a query that exceeds it rebuilds once, with the
// growth allowed again.
TEST(Octree, BudgetCountsNominalSizes)
{
    struct Case
    {
        LtNat32 budget, lines;
        uint64_t budgetAfter;
        LtNat32 linesAfter;
    };
    const Case cases[] = {
        {1u << 20, 5, 1u << 20, 5}, {252, 5, 252, 5}, {251, 5, 502, 0}, {16, 0, 256, 0}, {0, 0, 256, 0}};
    for (const Case &c : cases) {
        std::vector<Triangle> triangles;
        for (int i = 0; i < 8; ++i) {
            double centre[3];
            OctantCentre(i, centre);
            triangles.push_back(SmallTriangle(centre, 0.05));
        }
        const double extra[3] = {-0.3, -0.3, -0.3};
        triangles.push_back(SmallTriangle(extra, 0.05));
        Scene scene;
        // The box [-1, 1]³, so that the root's mid-planes are 0.
        RlRayPrimitive &primitive = scene.Add(triangles).primitive;
        for (int k = 0; k < 6; ++k)
            primitive.box[k] = (k & 1) ? 1.0 : -1.0;
        Tree tree;
        tree.state.controls.budget = c.budget;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        EXPECT_EQ(tree.state.memoryInUse, 24u);
        tree.state.linesFinished = c.lines;
        const double o[3] = {0.5, 0.5, 2.0};
        const double d[3] = {0.0, 0.0, -1.0};
        EXPECT_NE(Cast(tree.state, o, d), 0u) << c.budget;
        EXPECT_NEAR(tree.state.hitDistance, 1.5, 1e-12);
        ASSERT_TRUE(IsBranch(tree.state.root));
        EXPECT_EQ(tree.state.memoryInUse, 200u) << c.budget;
        EXPECT_EQ(tree.state.workingBudget, c.budgetAfter) << c.budget;
        EXPECT_EQ(tree.state.linesFinished, c.linesAfter) << c.budget;
        EXPECT_EQ(tree.state.status, 0u);
    }
}

// Primitives with flag 0x10000 are tessellated at build time into the
// outside list, not the tree. The list is tested against the best hit of
// the tree, so a nearer outside polygon wins and a farther one does not.
TEST(Octree, OutsideListAgainstTheTreeHit)
{
    struct Case
    {
        double outsideHeight;
        bool outsideWins;
    };
    const Case cases[] = {{0.5, true}, {-0.5, false}};
    for (const Case &c : cases) {
        Scene scene;
        Mesh &tree0 = scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
        Mesh &outside =
            scene.Add({Triangle{{{0, 0, c.outsideHeight}, {1, 0, c.outsideHeight}, {0, 1, c.outsideHeight}}}},
                      kRlRayOutside);
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        EXPECT_EQ(outside.expansions, 1);
        EXPECT_EQ(tree0.expansions, 0);
        EXPECT_EQ(tree.state.outsideCount, 1u);
        // The root box holds only the tree's primitive.
        EXPECT_LT(tree.state.rootBox[5], 0.01);
        const double o[3] = {0.25, 0.25, 2.0};
        const double d[3] = {0.0, 0.0, -1.0};
        const RlRayHandle hit = Cast(tree.state, o, d);
        ASSERT_NE(hit, 0u);
        EXPECT_EQ(RlRayItemGet(&tree.state, hit)->polygon,
                  c.outsideWins ? &outside.polygons[0] : &tree0.polygons[0]);
        EXPECT_NEAR(tree.state.hitDistance, c.outsideWins ? 2.0 - c.outsideHeight : 2.0, 1e-12);
    }
}

// Build edge cases: an empty list leaves no root and queries find nothing;
// a group primitive gets no record; only outside primitives leave no root
// but their polygons are still hit; disabled tracing builds nothing; a
// second initialise builds nothing more.
TEST(Octree, BuildEdgeCases)
{
    const double o[3] = {0.25, 0.25, 2.0};
    const double d[3] = {0.0, 0.0, -1.0};
    {
        Scene scene;
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        EXPECT_TRUE(tree.state.exists);
        EXPECT_EQ(tree.state.root, nullptr);
        EXPECT_EQ(Cast(tree.state, o, d), 0u);
    }
    {
        Scene scene;
        Mesh &group = scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
        group.primitive.flags = (group.primitive.flags & ~kRlRayKindMask) | kRlRayKindGroup;
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        EXPECT_EQ(tree.state.recordCount, 0u);
        EXPECT_EQ(tree.state.root, nullptr);
        EXPECT_EQ(Cast(tree.state, o, d), 0u);
        EXPECT_EQ(group.expansions, 0);
    }
    {
        Scene scene;
        Mesh &outside = scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, kRlRayOutside);
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        EXPECT_EQ(tree.state.root, nullptr);
        EXPECT_EQ(tree.state.recordCount, 1u);
        const RlRayHandle hit = Cast(tree.state, o, d);
        ASSERT_NE(hit, 0u);
        EXPECT_EQ(RlRayItemGet(&tree.state, hit)->polygon, &outside.polygons[0]);
        // A second initialise builds nothing more.
        EXPECT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        EXPECT_EQ(outside.expansions, 1);
    }
    {
        Scene scene;
        Mesh &outside = scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, kRlRayOutside);
        Tree tree;
        tree.state.controls.enabled = 0;
        EXPECT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        EXPECT_FALSE(tree.state.exists);
        EXPECT_EQ(Cast(tree.state, o, d), 0u);
        EXPECT_EQ(outside.expansions, 0);
    }
    {
        // A failed core stops every query until its status word is cleared.
        Scene scene;
        scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        tree.state.status = kRlRayNoMemory;
        EXPECT_EQ(Cast(tree.state, o, d), 0u);
        tree.state.status = 0;
        EXPECT_NE(Cast(tree.state, o, d), 0u);
    }
}

// The same line from a start outside the root box and from one inside it,
// in the middle of the refined cells, finds the same nearest polygon.
TEST(Octree, StartsInsideAndOutsideFindTheSameHit)
{
    const std::vector<Triangle> triangles = BumpySphere(12, 12, 1.0);
    Scene scene;
    scene.Add(triangles, kRlRayTwoSided);
    Tree tree;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
    Random random(3);
    for (int i = 0; i < 200; ++i) {
        const double target[3] = {random.Uniform(-0.3, 0.3), random.Uniform(-0.3, 0.3),
                                  random.Uniform(-0.3, 0.3)};
        const double far[3] = {random.Uniform(-4, 4), random.Uniform(-4, 4), 5.0};
        const double d[3] = {target[0] - far[0], target[1] - far[1], target[2] - far[2]};
        ASSERT_NE(Cast(tree.state, far, d), 0u);
        const RlRayPolygon *outer = RlRayItemGet(&tree.state, tree.state.hitItem)->polygon;
        const double outerT = tree.state.hitDistance;
        // The second start lies halfway between where the ray enters the
        // root box and the hit.
        double entry = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double a = (tree.state.rootBox[2 * k] - far[k]) / d[k];
            const double b = (tree.state.rootBox[2 * k + 1] - far[k]) / d[k];
            entry = std::fmax(entry, std::fmin(a, b));
        }
        ASSERT_LT(entry, outerT);
        const double w = 0.5 * (entry + outerT);
        const double start[3] = {far[0] + w * d[0], far[1] + w * d[1], far[2] + w * d[2]};
        for (int k = 0; k < 3; ++k) {
            ASSERT_GT(start[k], tree.state.rootBox[2 * k]);
            ASSERT_LT(start[k], tree.state.rootBox[2 * k + 1]);
        }
        ASSERT_NE(Cast(tree.state, start, d), 0u);
        EXPECT_EQ(RlRayItemGet(&tree.state, tree.state.hitItem)->polygon, outer) << i;
        EXPECT_NEAR(tree.state.hitDistance, outerT - w, 1e-9) << i;
    }
}

// A render status word set at the end of the build (an interrupt) frees
// the octree and is the build's answer; a set word also stops lazy
// tessellation, so the primitive a ray reaches is dropped, not traced.
TEST(Octree, RenderStatusStopsTheBuildAndTessellation)
{
    const double o[3] = {0.25, 0.25, 2.0};
    const double d[3] = {0.0, 0.0, -1.0};
    {
        Scene scene;
        scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
        Tree tree;
        std::atomic<uint32_t> renderStatus{kRlRayInterrupted};
        tree.state.renderStatus = &renderStatus;
        EXPECT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), kRlRayInterrupted);
        EXPECT_EQ(tree.state.root, nullptr);
        EXPECT_EQ(tree.state.split[0], nullptr);
        EXPECT_EQ(Cast(tree.state, o, d), 0u);
    }
    {
        Scene scene;
        Mesh &mesh = scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
        Tree tree;
        std::atomic<uint32_t> renderStatus{0};
        tree.state.renderStatus = &renderStatus;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        renderStatus = kRlRayInterrupted;
        EXPECT_EQ(Cast(tree.state, o, d), 0u);
        EXPECT_EQ(mesh.expansions, 0);
        EXPECT_EQ(tree.state.records[0].state, -1);
        renderStatus = 0;
        EXPECT_EQ(Cast(tree.state, o, d), 0u);
    }
}

// Records are counted before the list is walked: an instance counts its
// members (recursively, groups none), but at least one, since it takes a
// record itself; an empty instance leaves room for the primitives after it.
TEST(Octree, InstancesCountTheirMembersButAtLeastOne)
{
    Scene scene;
    Mesh &member = scene.Add({Triangle{{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}});
    Mesh &group = scene.Add({Triangle{{{7, 7, 7}, {8, 7, 7}, {7, 8, 7}}}});
    group.primitive.flags = (group.primitive.flags & ~kRlRayKindMask) | kRlRayKindGroup;
    Mesh &instance = scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
    Mesh &empty = scene.Add({Triangle{{{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}}});
    Mesh &last = scene.Add({Triangle{{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}});
    const RlRayPrimitive *members[] = {&member.primitive, &member.primitive, &group.primitive};
    instance.primitive.flags = (instance.primitive.flags & ~kRlRayKindMask) | kRlRayKindInstance;
    instance.primitive.members = members;
    instance.primitive.memberCount = 3;
    empty.primitive.flags = (empty.primitive.flags & ~kRlRayKindMask) | kRlRayKindInstance;
    empty.primitive.members = members + 2; // only the group
    empty.primitive.memberCount = 1;
    // The list holds the two instances and the last primitive; the member
    // (twice) and the group are reached through the instances.
    scene.List();
    scene.pointers.erase(scene.pointers.begin(), scene.pointers.begin() + 2);
    scene.list.primitives = scene.pointers.data();
    scene.list.count = LtNat32(scene.pointers.size());
    Tree tree;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, &scene.list), 0u);
    EXPECT_EQ(tree.state.recordCapacity, 2u + 1u + 1u);
    EXPECT_EQ(tree.state.recordCount, 3u);
    // The primitive after the empty instance is traced.
    const double o[3] = {0.25, 0.25, 2.0};
    const double d[3] = {0.0, 0.0, -1.0};
    const RlRayHandle hit = Cast(tree.state, o, d);
    ASSERT_NE(hit, 0u);
    EXPECT_EQ(RlRayItemGet(&tree.state, hit)->polygon, &last.polygons[0]);
}

// An instance among its own members (twice, so the walk would double at
// every level) is counted within a bounded walk; the build finishes and
// the primitive after it is traced.
TEST(Octree, InstanceAmongItsOwnMembersIsCountedOnce)
{
    Scene scene;
    Mesh &instance = scene.Add({Triangle{{{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}}});
    Mesh &last = scene.Add({Triangle{{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}});
    const RlRayPrimitive *members[] = {&instance.primitive, &instance.primitive};
    instance.primitive.flags = (instance.primitive.flags & ~kRlRayKindMask) | kRlRayKindInstance;
    instance.primitive.members = members;
    instance.primitive.memberCount = 2;
    Tree tree;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
    EXPECT_EQ(tree.state.recordCount, 2u);
    const double o[3] = {0.25, 0.25, 2.0};
    const double d[3] = {0.0, 0.0, -1.0};
    const RlRayHandle hit = Cast(tree.state, o, d);
    ASSERT_NE(hit, 0u);
    EXPECT_EQ(RlRayItemGet(&tree.state, hit)->polygon, &last.polygons[0]);
}

// Shadow queries leave no stamps behind on the items they accept or pass
// by, so a later query continuing with the same stamp tests them again;
// other queries keep the stamp. The shadow filter meets back faces only.
TEST(Octree, ShadowQueriesClearTheStampsTheyAccept)
{
    struct Case
    {
        LtNat32 kind;
        RlRayFaceFilterFunc filter;
        double direction;
        bool hit;
        bool stamped;
    };
    const Case cases[] = {
        {kRlRayKindEye, RlRayFaceFilter, -1.0, true, true},
        {kRlRayKindShadow, RlShadowFaceFilter, -1.0, false, true},
        {kRlRayKindShadow, RlShadowFaceFilter, 1.0, true, false},
    };
    for (const Case &c : cases) {
        Scene scene;
        scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        tree.state.currentKind = c.kind;
        const double o[3] = {0.25, 0.25, -2.0 * c.direction};
        const double d[3] = {0.0, 0.0, c.direction};
        RlRayQuery query;
        RlRayQueryInit(&query, &tree.state, o, d, 0.0, 1e38);
        query.filter = c.filter;
        EXPECT_EQ(RlOctreeIntersect(&query) != 0, c.hit) << c.kind << " " << c.direction;
        EXPECT_EQ(tree.state.itemBlocks[0][0].stamp == query.stamp, c.stamped)
            << c.kind << " " << c.direction;
    }
}

// Every hit of 10^5 random rays on a closed bumpy sphere of a few thousand
// triangles (with loose triangles inside it), one-sided and two-sided,
// equals the nearest hit of an exhaustive loop: the same misses, the same
// distance (ties within ε, the start tolerance, where two polygons are hit
// that close). Rays start inside and outside the root box, some of them
// in the planes of the axes, some with a finite far end.
TEST(Octree, HitsEqualTheExhaustiveNearest)
{
    std::vector<Triangle> triangles = BumpySphere(40, 40, 1.0);
    Random random(0x5eed);
    for (int i = 0; i < 200; ++i) {
        const double c[3] = {random.Uniform(-0.6, 0.6), random.Uniform(-0.6, 0.6), random.Uniform(-0.6, 0.6)};
        auto corner = [&](int k) { return c[k] + random.Uniform(-0.2, 0.2); };
        triangles.push_back(Triangle{
            {{c[0], c[1], c[2]}, {corner(0), corner(1), corner(2)}, {corner(0), corner(1), corner(2)}}});
    }
    ASSERT_GT(triangles.size(), 3000u);
    for (const bool twoSided : {false, true}) {
        Scene scene;
        // The triangles in a few primitives, so that deferred ones meet in
        // cells.
        const size_t parts = 7;
        for (size_t p = 0; p < parts; ++p) {
            const size_t from = triangles.size() * p / parts, to = triangles.size() * (p + 1) / parts;
            scene.Add(std::vector<Triangle>(triangles.begin() + from, triangles.begin() + to),
                      twoSided ? LtNat32(kRlRayTwoSided) : 0u, LtNat32(p));
        }
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        const double eps = tree.state.controls.startTolerance;
        int hits = 0, inside = 0, misses = 0;
        for (int i = 0; i < 50000; ++i) {
            const double scale = (i % 2) ? 0.9 : 3.0;
            const double o[3] = {random.Uniform(-scale, scale), random.Uniform(-scale, scale),
                                 random.Uniform(-scale, scale)};
            double d[3] = {random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1)};
            if (i % 5 == 0)
                d[i % 3] = 0.0;
            const double farDistance = (i % 3 == 0) ? random.Uniform(0.5, 4.0) : 1e38;
            // Up to 2ε beyond the far end: the tree accepts hits up to ε
            // beyond it, so a nearest hit within 2ε of the end is a tie.
            const Nearest expected =
                ExhaustiveNearest(triangles, o, d, 0.0, farDistance + 2 * eps, eps, twoSided);
            const RlRayHandle hit = Cast(tree.state, o, d, 0.0, farDistance);
            if (expected.hit && std::fabs(farDistance - expected.t) <= 2 * eps)
                continue;
            ASSERT_EQ(hit != 0, expected.hit) << "ray " << i << (twoSided ? " two-sided" : " one-sided");
            if (!expected.hit) {
                ++misses;
                continue;
            }
            ++hits;
            inside += std::fabs(o[0]) < 1.0 && std::fabs(o[1]) < 1.0 && std::fabs(o[2]) < 1.0;
            ASSERT_NEAR(tree.state.hitDistance, expected.t, eps + 1e-9 * expected.t) << "ray " << i;
        }
        EXPECT_GT(hits, 5000);
        EXPECT_GT(inside, 1000);
        EXPECT_GT(misses, 5000);
    }
}

// The walk clips the ray by its direction's components and measures the
// direction in units of its largest: a direction at any scale, and one
// whose components differ by 300 orders of magnitude, still walks to the
// polygon a plain direction of that line meets, at the distance divided by
// the scale (scales below the parallel tolerance, 10^-12, make every
// polygon parallel).
TEST(Octree, DirectionsOfAnyScaleMeetTheSamePolygon)
{
    struct Case
    {
        double scale;
        bool tiny; // x and y a 10^-300th of z instead of (0.3, -0.2) of it
    };
    const Case cases[] = {{1.0, false}, {1e-6, false}, {1e150, false}, {1e300, false},
                          {1.0, true},  {1e-6, true},  {1e100, true},  {1e300, true}};
    const std::vector<Triangle> triangles = BumpySphere(12, 12, 1.0);
    Scene scene;
    scene.Add(triangles, kRlRayTwoSided);
    Tree tree;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
    // Inside the sphere, so the ray's walk starts in the tree.
    const double o[3] = {-0.1, 0.4, 0.5};
    for (const Case &c : cases) {
        const double across[2] = {c.tiny ? 1e-300 : 0.3, c.tiny ? 1e-300 : -0.2};
        const double plain[3] = {c.tiny ? 0.0 : across[0], c.tiny ? 0.0 : across[1], -1.0};
        ASSERT_NE(Cast(tree.state, o, plain), 0u);
        const RlRayPolygon *expected = RlRayItemGet(&tree.state, tree.state.hitItem)->polygon;
        const double t = tree.state.hitDistance;
        const double d[3] = {across[0] * c.scale, across[1] * c.scale, -c.scale};
        ASSERT_NE(Cast(tree.state, o, d), 0u) << c.scale << (c.tiny ? " tiny" : "");
        EXPECT_EQ(RlRayItemGet(&tree.state, tree.state.hitItem)->polygon, expected) << c.scale;
        EXPECT_NEAR(tree.state.hitDistance * c.scale, t, 1e-12 * t) << c.scale;
    }
}

// Coincident triangles cannot be told apart by any cell: the leaf that
// holds them stays a leaf however many rays reach it, instead of splitting
// down to the finest cells on every ray. Triangles a split does separate
// still split the cells around them, and every hit is the exhaustive one.
TEST(Octree, CoincidentItemsAreNotSplitApart)
{
    const Triangle tilted{{{-0.7, -0.6, -0.2}, {0.8, -0.5, 0.3}, {0.1, 0.9, 0.1}}};
    struct Case
    {
        const char *what;
        int copies;
        bool apart; // a second triangle elsewhere
        int mostDepth;
    };
    const Case cases[] = {
        {"200 copies", 200, false, 0},
        {"200 copies and one apart", 200, true, 2},
        {"9 copies", 9, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Triangle> triangles(size_t(c.copies), tilted);
        Scene scene;
        scene.Add(triangles, kRlRayTwoSided);
        if (c.apart) {
            const double centre[3] = {3.0, 3.0, 3.0};
            triangles.push_back(SmallTriangle(centre, 0.05));
            scene.Add({triangles.back()}, kRlRayTwoSided);
        }
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        Random random(0xC01D);
        int hits = 0;
        for (int i = 0; i < 60; ++i) {
            const double o[3] = {random.Uniform(-0.5, 0.5), random.Uniform(-0.5, 0.5), 2.0};
            const double d[3] = {random.Uniform(-0.1, 0.1), random.Uniform(-0.1, 0.1), -1.0};
            const double eps = tree.state.controls.startTolerance;
            const Nearest expected = ExhaustiveNearest(triangles, o, d, 0.0, 1e38, eps, true);
            const RlRayHandle hit = Cast(tree.state, o, d);
            ASSERT_EQ(hit != 0, expected.hit) << "ray " << i;
            if (!expected.hit)
                continue;
            ++hits;
            ASSERT_NEAR(tree.state.hitDistance, expected.t, eps + 1e-9 * expected.t) << "ray " << i;
        }
        EXPECT_GT(hits, 20);
        // The depth of the deepest branch under the root (0: the root is a
        // leaf), and the leaves holding the copies.
        int deepest = 0;
        std::vector<const RlOctreeLeaf *> copies;
        const auto walk = [&](auto &&self, const RlOctreeNode *node, int depth) -> void {
            if (IsBranch(node)) {
                deepest = std::max(deepest, depth + 1);
                for (int i = 0; i < 8; ++i)
                    self(self, Child(node, i), depth + 1);
                return;
            }
            const auto *leaf = static_cast<const RlOctreeLeaf *>(node);
            if (leaf->count >= LtNat32(c.copies))
                copies.push_back(leaf);
        };
        walk(walk, tree.state.root, 0);
        EXPECT_LE(deepest, c.mostDepth);
        ASSERT_FALSE(copies.empty());
        for (const RlOctreeLeaf *leaf : copies)
            EXPECT_EQ(leaf->marker, 1);
    }
}
