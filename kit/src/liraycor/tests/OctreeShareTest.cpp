// The octree refined to the end for a farm: every leaf final and every
// primitive tessellated, the same tree whether one thread or several split
// its subtrees, the memory in use still the nominal sizes of what it holds,
// and rays that change nothing any more; then states that borrow it on
// other threads answer as the owner does, with stamps of their own, and
// let it go without freeing it.
#include "RayScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

using namespace raytest;

namespace
{

struct Tree
{
    RlRayTraceState state;
    ~Tree() { RlRayTraceOctreeTerminate(&state); }
};

// A bumpy sphere with loose triangles inside it, in seven primitives, so
// that deferred primitives meet in cells.
std::vector<Triangle> SphereAndChips()
{
    std::vector<Triangle> triangles = BumpySphere(30, 30, 1.0);
    Random random(0xc0ffee);
    for (int i = 0; i < 150; ++i) {
        const double c[3] = {random.Uniform(-0.6, 0.6), random.Uniform(-0.6, 0.6), random.Uniform(-0.6, 0.6)};
        auto corner = [&](int k) { return c[k] + random.Uniform(-0.2, 0.2); };
        triangles.push_back(Triangle{
            {{c[0], c[1], c[2]}, {corner(0), corner(1), corner(2)}, {corner(0), corner(1), corner(2)}}});
    }
    return triangles;
}

// A finer sphere in one primitive, the loose triangles first: one
// tessellation fills the root with thousands of items, so the leaves near
// the root are large enough for their tests to be shared out, and the
// items come in another order than the sphere's.
std::vector<Triangle> ChipsAndFineSphere()
{
    std::vector<Triangle> triangles = SphereAndChips();
    std::rotate(triangles.begin(), triangles.end() - 150, triangles.end());
    const std::vector<Triangle> fine = BumpySphere(40, 48, 0.8);
    triangles.insert(triangles.end(), fine.begin(), fine.end());
    return triangles;
}

void AddInParts(Scene &scene, const std::vector<Triangle> &triangles, size_t parts = 7)
{
    for (size_t p = 0; p < parts; ++p) {
        const size_t from = triangles.size() * p / parts, to = triangles.size() * (p + 1) / parts;
        scene.Add(std::vector<Triangle>(triangles.begin() + from, triangles.begin() + to), 0u, LtNat32(p));
    }
}

// What the walk of a tree finds: its shape with every leaf's handles in
// order, and the faults of a tree refined to the end.
struct Survey
{
    std::string shape;
    uint64_t nominal = 0;
    int unfinished = 0;
    int deferred = 0;
};

void Walk(const RlRayTraceState &state, const RlOctreeNode *node, int64_t size, Survey &survey)
{
    if (node == state.empty) {
        survey.shape += 'e';
        return;
    }
    if (node->marker == -1) {
        survey.shape += 'b';
        survey.nominal += kRlBranchBytes;
        for (const RlOctreeNode *child : static_cast<const RlOctreeBranch *>(node)->children)
            Walk(state, child, size / 2, survey);
        return;
    }
    const auto *leaf = static_cast<const RlOctreeLeaf *>(node);
    // A settled leaf (marker 1) is final: a split would not separate its
    // items.
    survey.shape += leaf->marker == 1 ? 's' : 'l';
    for (LtNat32 i = 0; i < leaf->count; ++i)
        survey.shape += std::to_string(leaf->items[i]) + ',';
    survey.nominal += kRlLeafBytes + uint64_t(kRlHandleBytes) * leaf->count;
    for (const RlOctreeListNode *n = leaf->primitives; n; n = n->next)
        survey.nominal += kRlListNodeBytes;
    survey.unfinished += size > 1 && leaf->count > state.controls.leafItems && leaf->marker != 1;
    survey.deferred += leaf->primitives != nullptr || leaf->primitiveCount != 0;
}

Survey SurveyOf(const RlRayTraceState &state)
{
    Survey survey;
    if (state.root)
        Walk(state, state.root, state.cells, survey);
    return survey;
}

struct Ray
{
    double o[3], d[3], farDistance;
};

std::vector<Ray> Rays(int count, uint64_t seed)
{
    Random random(seed);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        const double scale = (i % 2) ? 0.9 : 3.0;
        Ray ray{{random.Uniform(-scale, scale), random.Uniform(-scale, scale), random.Uniform(-scale, scale)},
                {random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1)},
                (i % 3 == 0) ? random.Uniform(0.5, 4.0) : 1e38};
        if (i % 5 == 0)
            ray.d[i % 3] = 0.0;
        rays.push_back(ray);
    }
    return rays;
}

struct Answer
{
    RlRayHandle hit;
    double distance;
    bool operator==(const Answer &) const = default;
};

Answer Cast(RlRayTraceState &state, const Ray &ray)
{
    RlRayQuery query;
    RlRayQueryInit(&query, &state, ray.o, ray.d, 0.0, ray.farDistance);
    const RlRayHandle hit = RlOctreeIntersect(&query);
    return {hit, hit ? state.hitDistance : 0.0};
}

// Casts the rays through the tree and compares each with the exhaustive
// search's nearest hit of the triangles (a ray whose far end lies within
// the tolerance of that hit decides nothing and is passed over): the number
// of hits, or -1 after the first ray that answers otherwise.
int HitsAsTheExhaustiveSearch(RlRayTraceState &state, const std::vector<Triangle> &triangles,
                              const std::vector<Ray> &rays)
{
    const double eps = state.controls.startTolerance;
    int hits = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        const Ray &ray = rays[i];
        const Nearest expected =
            ExhaustiveNearest(triangles, ray.o, ray.d, 0.0, ray.farDistance + 2 * eps, eps);
        const Answer answer = Cast(state, ray);
        if (expected.hit && std::fabs(ray.farDistance - expected.t) <= 2 * eps)
            continue;
        if ((answer.hit != 0) != expected.hit) {
            ADD_FAILURE() << "ray " << i << (expected.hit ? " missed" : " hit") << " the nearest triangle";
            return -1;
        }
        if (!expected.hit)
            continue;
        ++hits;
        if (std::fabs(answer.distance - expected.t) > eps + 1e-9 * expected.t) {
            ADD_FAILURE() << "ray " << i << " hit at " << answer.distance << ", the nearest at "
                          << expected.t;
            return -1;
        }
    }
    return hits;
}

std::vector<LtNat32> ItemStamps(const RlRayTraceState &state)
{
    std::vector<LtNat32> stamps;
    for (LtNat32 i = 0; i < state.itemCount; ++i)
        stamps.push_back(state.itemBlocks[i / kRlItemBlock][i % kRlItemBlock].stamp);
    return stamps;
}

} // namespace

// Refined on one thread or split over helpers, the tree is the same: no
// leaf left to split, no primitive deferred, the memory in use the nominal
// sizes of what the tree holds; rays then change nothing, and every hit is
// the exhaustive loop's nearest. Large leaves near the root (a scene of
// thousands of items, or one primitive of them) have their overlap tests
// shared out over the threads, and still give the same tree.
TEST(OctreeShare, RefinedToTheEndOnAnyNumberOfThreads)
{
    const std::vector<Triangle> chips = SphereAndChips(), fine = ChipsAndFineSphere();
    struct Case
    {
        LtNat32 leafItems;
        LtNat32 depth;
        const std::vector<Triangle> *triangles;
        size_t parts;
    };
    for (const Case c :
         {Case{8, 8, &chips, 7}, Case{2, 6, &chips, 7}, Case{8, 8, &fine, 1}, Case{3, 10, &fine, 7}}) {
        const std::vector<Triangle> &triangles = *c.triangles;
        std::string serial;
        for (const LtNat32 helpers : {1u, 3u, 16u}) {
            SCOPED_TRACE(testing::Message()
                         << "leaf items " << c.leafItems << ", depth " << c.depth << ", " << triangles.size()
                         << " triangles in " << c.parts << " parts, " << helpers << " threads");
            Scene scene;
            AddInParts(scene, triangles, c.parts);
            Tree tree;
            tree.state.controls.leafItems = c.leafItems;
            tree.state.controls.depth = c.depth;
            ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
            ASSERT_EQ(RlOctreeRefineAll(&tree.state, helpers), 0u);
            const Survey survey = SurveyOf(tree.state);
            EXPECT_EQ(survey.unfinished, 0);
            EXPECT_EQ(survey.deferred, 0);
            EXPECT_EQ(tree.state.itemCount, triangles.size());
            EXPECT_EQ(tree.state.memoryInUse, survey.nominal);
            for (LtNat32 r = 0; r < tree.state.recordCount; ++r)
                EXPECT_EQ(tree.state.records[r].state, -1) << "record " << r;
            if (helpers == 1)
                serial = survey.shape;
            else
                EXPECT_EQ(survey.shape, serial);

            EXPECT_GT(HitsAsTheExhaustiveSearch(tree.state, triangles, Rays(3000, 0x5eed + helpers)), 300);
            EXPECT_EQ(SurveyOf(tree.state).shape, survey.shape);
            EXPECT_EQ(tree.state.memoryInUse, survey.nominal);
        }
    }
}

// States that borrow the refined tree, on eight threads at once, answer
// every ray as the owner does, keep their stamps to themselves (also when
// their counter wraps), and let the tree go without freeing it.
TEST(OctreeShare, BorrowersAnswerAsTheOwnerAndLeaveItAlone)
{
    Scene scene;
    const std::vector<Triangle> triangles = SphereAndChips();
    AddInParts(scene, triangles);
    Tree owner;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&owner.state, scene.List()), 0u);
    ASSERT_EQ(RlOctreeRefineAll(&owner.state, 4), 0u);
    const std::vector<Ray> rays = Rays(4000, 0xfeed);
    std::vector<Answer> expected;
    for (const Ray &ray : rays)
        expected.push_back(Cast(owner.state, ray));
    const std::vector<LtNat32> stamps = ItemStamps(owner.state);
    const Survey before = SurveyOf(owner.state);
    const uint64_t inUse = owner.state.memoryInUse;

    constexpr int kThreads = 8;
    std::vector<std::vector<Answer>> answers(kThreads);
    std::vector<LtStatus> shared(kThreads, 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t]() {
            RlRayTraceState borrower;
            shared[t] = RlOctreeShare(&borrower, &owner.state);
            if (shared[t] != 0)
                return;
            borrower.exists = true;
            // One borrower's counter wraps within its first rays.
            if (t == 1)
                borrower.stampCounter = 0xFFFFFFF0u;
            for (size_t i = 0; i < rays.size(); ++i)
                answers[t].push_back(Cast(borrower, rays[(i + 500 * t) % rays.size()]));
            RlRayTraceOctreeTerminate(&borrower);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(testing::Message() << "borrower " << t);
        ASSERT_EQ(shared[t], 0u);
        ASSERT_EQ(answers[t].size(), rays.size());
        for (size_t i = 0; i < rays.size(); ++i)
            ASSERT_EQ(answers[t][i], expected[(i + 500 * t) % rays.size()]) << "ray " << i;
    }
    EXPECT_EQ(ItemStamps(owner.state), stamps);
    EXPECT_EQ(SurveyOf(owner.state).shape, before.shape);
    EXPECT_EQ(owner.state.memoryInUse, inUse);
    // The owner still traces the whole tree.
    for (size_t i = 0; i < rays.size(); i += 97)
        EXPECT_EQ(Cast(owner.state, rays[i]), expected[i]) << "ray " << i;
}

// A borrower is plain again once freed; a tree is lent only by its owner.
TEST(OctreeShare, LendingEdgeCases)
{
    Scene scene;
    AddInParts(scene, SphereAndChips());
    Tree owner;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&owner.state, scene.List()), 0u);
    ASSERT_EQ(RlOctreeRefineAll(&owner.state, 2), 0u);

    RlRayTraceState borrower;
    ASSERT_EQ(RlOctreeShare(&borrower, &owner.state), 0u);
    EXPECT_EQ(borrower.root, owner.state.root);
    EXPECT_EQ(borrower.empty, &owner.state.emptyLeaf);
    // Nothing to refine in a borrowed tree; nor can it be lent on.
    EXPECT_EQ(RlOctreeRefineAll(&borrower, 4), 0u);
    RlRayTraceState second;
    EXPECT_EQ(RlOctreeShare(&second, &borrower), kRlRayFailed);
    EXPECT_EQ(second.shared, nullptr);
    EXPECT_EQ(RlOctreeShare(&second, nullptr), kRlRayFailed);
    EXPECT_EQ(second.root, nullptr);

    RlOctreeFree(&borrower, true);
    EXPECT_EQ(borrower.shared, nullptr);
    EXPECT_EQ(borrower.stamps, nullptr);
    EXPECT_EQ(borrower.root, nullptr);
    EXPECT_EQ(borrower.itemBlocks, nullptr);
    EXPECT_EQ(borrower.empty, &borrower.emptyLeaf);
    for (const double *split : borrower.split)
        EXPECT_EQ(split, nullptr);
    // The owner's tree and tables are whole.
    EXPECT_NE(owner.state.root, nullptr);
    EXPECT_EQ(SurveyOf(owner.state).nominal, owner.state.memoryInUse);
    const Ray ray{{0.0, 0.0, 3.0}, {0.0, 0.0, -1.0}, 1e38};
    EXPECT_NE(Cast(owner.state, ray).hit, 0u);
}

// A working budget that can no longer grow and holds only part of the
// refined tree stops the refinement with out of memory, on one thread or
// many, whether it runs out while the items fill the root, while the root
// is split or further down: the memory in use is still the nominal sizes
// of what the tree holds (nothing allocated on the way is lost or counted
// twice), and with room again the tree refines lazily and answers every
// ray as the exhaustive loop does.
TEST(OctreeShare, AFullBudgetStopsTheRefinementWithNothingLost)
{
    const std::vector<Triangle> triangles = ChipsAndFineSphere();
    Scene scene;
    AddInParts(scene, triangles, 1);
    uint64_t whole = 0;
    {
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        ASSERT_EQ(RlOctreeRefineAll(&tree.state, 1), 0u);
        whole = tree.state.memoryInUse;
    }
    // The root leaf once it holds every item.
    const uint64_t root = kRlLeafBytes + uint64_t(kRlHandleBytes) * triangles.size();
    for (const uint64_t budget : {root / 2, root + 64, whole / 2, whole / 10 * 9}) {
        for (const LtNat32 helpers : {1u, 3u, 16u}) {
            SCOPED_TRACE(testing::Message()
                         << "budget " << budget << " of " << whole << ", " << helpers << " threads");
            Tree tree;
            ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
            tree.state.linesFinished = 5;
            tree.state.workingBudget = budget;
            EXPECT_EQ(RlOctreeRefineAll(&tree.state, helpers), kRlRayNoMemory);
            EXPECT_EQ(tree.state.memoryInUse, SurveyOf(tree.state).nominal);

            tree.state.workingBudget = whole * 4;
            EXPECT_GE(HitsAsTheExhaustiveSearch(tree.state, triangles, Rays(300, 0xb0d9e7 + helpers)), 0);
            EXPECT_EQ(tree.state.memoryInUse, SurveyOf(tree.state).nominal);
            EXPECT_EQ(tree.state.status, 0u);
        }
    }
}
