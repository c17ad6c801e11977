// The ray-trace core module over the real kit: its entry, controls and
// callbacks, the octree built from the kit's render primitive list (the
// road scene's meshes among them), rays against an exhaustive loop over
// the same triangles, the worker copies of its context, and the limits on
// secondary rays seen through the ambient-term callback.
#include "KitTestFixture.h"
#include "RayScene.h"
#include "RoadScene.h"
#include "dr_drivr.h"
#include "ligeom.h"
#include "limultit.h"
#include "lipoly.h"
#include "liview.h"
#include "livm.h"
#include "rc_api.h"
#include "rn_frame.h"
#include "sh_pipe.h"
#include "ss_vmstb.h"

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);

namespace
{

using raytest::ExhaustiveNearest;
using raytest::Random;
using raytest::Triangle;

struct AmbientCall
{
    LtNat32 kind;
    LtNat32 count;
    double weight;
};

std::vector<AmbientCall> &AmbientCalls()
{
    static std::vector<AmbientCall> calls;
    return calls;
}

LtStatus RecordAmbient(LtNat32 kind, LtNat32 count, double weight, double *colour)
{
    AmbientCalls().push_back({kind, count, weight});
    colour[0] = 0.25;
    colour[1] = 0.5;
    colour[2] = 0.75;
    return 0;
}

class RayCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry, LiEntryView,
              LiEntryMultiThread, LiEntryVirtualMachine, LiEntryStandardRenderer, LiEntryRayTraceCore})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        AmbientCalls().clear();
        core_ = RlRayTraceContextGet();
        ASSERT_NE(core_, nullptr);
    }

    void TearDown() override
    {
        LiRayTraceTerminate();
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = nullptr;
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        if (g_rlRegistry)
            LiSystemTerminate();
    }

    // A mesh of the triangles, owned by the test.
    LtPrimitive Mesh(const std::vector<Triangle> &triangles)
    {
        std::vector<double> positions;
        std::vector<LtNat32> counts, indices;
        for (const Triangle &t : triangles)
            for (const auto &v : t.v) {
                indices.push_back(static_cast<LtNat32>(positions.size() / 3));
                positions.insert(positions.end(), v, v + 3);
            }
        counts.assign(triangles.size(), 3);
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *data[1] = {positions.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(static_cast<LtNat32>(triangles.size()), nullptr, counts.data(),
                                              indices.data(), 1, ids, data);
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }

    LtPrimitive Road(const RoadMesh &mesh)
    {
        LtPrimitive p = RoadPrimitive(mesh);
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }

    void SetList(std::vector<LtPrimitive> list)
    {
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = LiPrimitiveListCreate(static_cast<LtNat32>(list.size()), list.data());
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }

    static LtStatus Set(LtNat32 code, LtData value) { return LiControlSet(code, &value); }

    RlRayTraceState &Octree() { return core_->octree; }

    RlRayTraceContext *core_ = nullptr;
    LtReference *input_ = nullptr;
    std::vector<LtPrimitive> made_;
};

// The road's meshes as triangles (each face a fan from its first corner).
std::vector<Triangle> Triangles(const RoadMesh &mesh)
{
    std::vector<Triangle> out;
    size_t at = 0;
    for (LtNat32 count : mesh.counts) {
        for (LtNat32 k = 1; k + 1 < count; ++k) {
            Triangle t{};
            const LtNat32 corner[3] = {mesh.indices[at], mesh.indices[at + k], mesh.indices[at + k + 1]};
            for (int j = 0; j < 3; ++j)
                std::memcpy(t.v[j], &mesh.positions[3 * corner[j]], sizeof t.v[j]);
            out.push_back(t);
        }
        at += count;
    }
    return out;
}

const Triangle kUnit{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

} // namespace

TEST_F(RayCoreTest, EntryAnswersTheModuleQueries)
{
    LtData a{};
    ASSERT_EQ(LiEntryRayTraceCore(4, &a), 0u);
    EXPECT_EQ(a.value.n32, 136u);
    ASSERT_EQ(LiEntryRayTraceCore(6, &a), 0u);
    EXPECT_STREQ(a.value.str, "liraycor");
    ASSERT_EQ(LiEntryRayTraceCore(13, &a), 0u);
    EXPECT_EQ(a.value.n32, 0x07048327u);
    ASSERT_EQ(LiEntryRayTraceCore(15, &a), 0u);
    EXPECT_EQ(a.value.n32, 0x41751D05u);
    ASSERT_EQ(LiEntryRayTraceCore(11, &a), 0u);
    EXPECT_STREQ(a.value.str, "KIVO 7.48.39 (release)   Built for intel\\nt4\\msoft60");
    ASSERT_EQ(LiEntryRayTraceCore(20, &a), 0u);
    auto name = reinterpret_cast<const char *(*)(void *)>(a.value.ptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(reinterpret_cast<void *>(2)), "Raytrace Preview");
    EXPECT_EQ(name(reinterpret_cast<void *>(1)), nullptr);
    EXPECT_EQ(name(reinterpret_cast<void *>(100)), nullptr);
    a.type = 99;
    ASSERT_EQ(LiEntryRayTraceCore(7, &a), 0u);
    EXPECT_EQ(a.type, 0u);
}

TEST_F(RayCoreTest, ControlsHoldTheirDefaultsAndTypedValues)
{
    struct Case
    {
        LtNat32 code;
        LtNat32 type;
        double initial;
        double changed;
    };
    const Case cases[] = {
        {0x880001, LtTypeNat32, 8, 5},
        {0x880002, LtTypeNat32, 8, 3},
        {0x880003, LtTypeNat32, 0x4000000, 4096},
        {0x880004, LtTypeBoolean, 1, 0},
        {0x880005, LtTypeDouble, 1e-20, 1e-14},
        {0x880006, LtTypeNat32, 0, 4},
        {0x880007, LtTypeNat32, 1, 9},
        {0x880008, LtTypeStatus, 0, 0x20000006},
        {0x880009, LtTypeDouble, 1e-5, 1e-7},
        {0x88000A, LtTypeFloat, 1e-4, 1e-3},
        {0x88000B, LtTypeDouble, 0.99, 0.5},
        {0x88000C, LtTypeBoolean, 0, 1},
    };
    for (const Case &c : cases) {
        LtData v{};
        ASSERT_EQ(LiControlGet(c.code, &v), 0u) << std::hex << c.code;
        EXPECT_EQ(v.type, c.type) << std::hex << c.code;
        const bool real = c.type == LtTypeDouble || c.type == LtTypeFloat;
        EXPECT_EQ(real ? v.value.d : double(v.value.n32), c.initial) << std::hex << c.code;
        LtData w = real ? RlDataReal(c.changed, c.type) : RlDataNat32(LtNat32(c.changed), c.type);
        ASSERT_EQ(LiControlSet(c.code, &w), 0u);
        ASSERT_EQ(LiControlGet(c.code, &v), 0u);
        EXPECT_EQ(real ? v.value.d : double(v.value.n32), c.changed) << std::hex << c.code;
    }
    LtData v = RlDataNat32(1);
    EXPECT_EQ(LiControlSet(0x88000D, &v), 18u);
    EXPECT_EQ(LiControlGet(0x880000, &v), 18u);
}

TEST_F(RayCoreTest, CallbacksAreFetchedAndNeverSet)
{
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    };
    const Case cases[] = {
        {0x880001, reinterpret_cast<LtFunc>(LiRayTraceInitialise)},
        {0x880002, reinterpret_cast<LtFunc>(LiRayTraceTerminate)},
        {0x880003, reinterpret_cast<LtFunc>(LiRayTraceVisibility)},
        {0x880004, reinterpret_cast<LtFunc>(LiRayTraceShade)},
        {0x880006, reinterpret_cast<LtFunc>(LiRayTraceIntersect)},
        {0x880007, reinterpret_cast<LtFunc>(LiRayTraceIntersectPolygon)},
        {0x880009, reinterpret_cast<LtFunc>(RlRayTraceLimitSet)},
        {0x880401, reinterpret_cast<LtFunc>(LiRayTraceIntersectDistance)},
        {0x880402, reinterpret_cast<LtFunc>(RlRayTracePhongDirection)},
        {0x880403, reinterpret_cast<LtFunc>(RlRayTraceShadeRange)},
        {0x880404, reinterpret_cast<LtFunc>(RlRayTraceFarmLend)},
        {0x880405, reinterpret_cast<LtFunc>(RlRayTraceFarmLendEnd)},
        {0x880406, reinterpret_cast<LtFunc>(RlRayTraceFarmThreadBegin)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LiCallBackGet(c.code), c.function) << std::hex << c.code;
        EXPECT_NE(LiCallBackSet(c.code, c.function), 0u) << std::hex << c.code;
    }
    EXPECT_EQ(LiCallBackGet(0x880005), nullptr);
}

// Disabled tracing builds nothing, finds nothing and gives every spawned
// ray to the ambient term.
TEST_F(RayCoreTest, DisabledTracingBuildsNothingAndShadesAmbient)
{
    SetList({Mesh({kUnit})});
    ASSERT_EQ(LiCallBackSet(0xC0011, reinterpret_cast<LtFunc>(RecordAmbient)), 0u);
    ASSERT_EQ(LiSystemUpdate(), 0u);
    ASSERT_EQ(Set(0x880004, RlDataNat32(0, LtTypeBoolean)), 0u);
    EXPECT_EQ(LiRayTraceInitialise(), 0u);
    EXPECT_FALSE(Octree().exists);
    EXPECT_EQ(Octree().root, nullptr);
    EXPECT_EQ(Octree().recordCount, 0u);
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    EXPECT_EQ(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
    double colour[3] = {9, 9, 9};
    EXPECT_EQ(LiRayTraceShade(colour, 1, o, d, 0.5), 0u);
    ASSERT_EQ(AmbientCalls().size(), 1u);
    EXPECT_EQ(AmbientCalls()[0].kind, 1u);
    EXPECT_EQ(AmbientCalls()[0].count, 0u);
    EXPECT_EQ(AmbientCalls()[0].weight, 0.5);
    EXPECT_EQ(colour[0], 0.25);
    EXPECT_EQ(colour[2], 0.75);
    EXPECT_EQ(core_->nesting[1], 0u);

    // Enabled again, the same ray finds the triangle.
    ASSERT_EQ(Set(0x880004, RlDataNat32(1, LtTypeBoolean)), 0u);
    EXPECT_NE(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
}

TEST_F(RayCoreTest, SecondInitialiseBuildsNothingNew)
{
    LtPrimitive p = Mesh({kUnit});
    SetList({p});
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    ASSERT_TRUE(Octree().exists);
    ASSERT_EQ(Octree().recordCount, 1u);
    const RlOctreeNode *root = Octree().root;
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    ASSERT_NE(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
    // The ray tessellated the primitive; a rebuild would make it deferred
    // again.
    ASSERT_EQ(Octree().records[0].state, -1);
    EXPECT_EQ(LiRayTraceInitialise(), 0u);
    EXPECT_EQ(Octree().root, root);
    EXPECT_EQ(Octree().records[0].state, -1);
    EXPECT_EQ(LiRayTraceIntersectPrimitive(), p);
    // After terminate the next initialise of the same scene takes the
    // octree terminate kept; a rebuild makes it afresh.
    EXPECT_EQ(LiRayTraceTerminate(), 0u);
    EXPECT_FALSE(Octree().exists);
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    EXPECT_EQ(Octree().root, root);
    EXPECT_EQ(Octree().records[0].state, -1);
    EXPECT_EQ(RlRayTraceRebuild(), 0u);
    EXPECT_EQ(Octree().records[0].state, 0);
}

TEST_F(RayCoreTest, TheBuildReadsTheRenderList)
{
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    struct Case
    {
        const char *what;
        // 0 empty, 1 group beside a mesh, 2 outside-flagged mesh, 3 an
        // outside triangle in front of a traced one, 4 behind it.
        int list;
        bool root;
        LtNat32 records;
        LtNat32 outside;
        bool hit;
        int hitPrimitive; // index in the list, -1 for any
    };
    const Case cases[] = {
        {"empty list", 0, false, 0, 0, false, -1},
        // The render list holds the group's member in its place.
        {"group beside a mesh", 1, true, 2, 0, true, -1},
        {"outside flag", 2, false, 1, 2, true, 0},
        // The outside list is tested against the tree's best hit, so the
        // nearer outside triangle wins.
        {"outside triangle in front", 3, true, 2, 1, true, 0},
        {"outside triangle behind", 4, true, 2, 1, true, 1},
    };
    const Triangle below{{{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LtPrimitive> list;
        if (c.list == 1) {
            LtPrimitive member = Mesh({kUnit});
            LtReference *ring = LiPrimitiveListCreate(1, &member);
            LtPrimitive group = LiPrimitiveCreateGroup(ring);
            ASSERT_NE(group, nullptr);
            made_.push_back(group);
            list = {group, Mesh({kUnit})};
        } else if (c.list == 2) {
            LtPrimitive p = Mesh({kUnit, below});
            ASSERT_EQ(LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | kRlRayOutside), 0u);
            list = {p};
        } else if (c.list >= 3) {
            LtPrimitive outside = Mesh({c.list == 3 ? kUnit : below});
            ASSERT_EQ(LiPrimitiveSetFlags(outside, LiPrimitiveGetFlags(outside) | kRlRayOutside), 0u);
            list = {outside, Mesh({c.list == 3 ? below : kUnit})};
        }
        SetList(list);
        ASSERT_EQ(LiRayTraceInitialise(), 0u);
        EXPECT_EQ(Octree().root != nullptr, c.root);
        EXPECT_EQ(Octree().recordCount, c.records);
        EXPECT_EQ(Octree().outsideCount, c.outside);
        void *hit = LiRayTraceVisibility(o, d, 0, 10, nullptr);
        EXPECT_EQ(hit != nullptr, c.hit);
        if (c.hit) {
            EXPECT_NEAR(LiRayTraceIntersectDistance(), 1.0, 1e-12);
        }
        _LtPrimitive *primitive = reinterpret_cast<_LtPrimitive *>(1);
        void *polygon = reinterpret_cast<void *>(1);
        double point[3] = {0, 0, 0};
        EXPECT_EQ(LiRayTraceIntersect(&primitive, &polygon, point), 0u);
        EXPECT_EQ(polygon, hit);
        EXPECT_EQ(primitive != nullptr, c.hit);
        if (c.hitPrimitive >= 0) {
            EXPECT_EQ(primitive, list[size_t(c.hitPrimitive)]);
        }
        ASSERT_EQ(LiRayTraceTerminate(), 0u);
    }
}

// A group that reaches the build (a list the render list did not
// flatten) gets no record and no items.
TEST_F(RayCoreTest, AGroupInTheHeldListGetsNoRecord)
{
    LtPrimitive member = Mesh({kUnit});
    LtReference *members = LiPrimitiveListCreate(1, &member);
    LtPrimitive group = LiPrimitiveCreateGroup(members);
    ASSERT_NE(group, nullptr);
    made_.push_back(group);
    LtPrimitive both[2] = {group, Mesh({kUnit})};
    LtReference *ring = LiPrimitiveListCreate(2, both);
    core_->holder->list = reinterpret_cast<RlGenericReference *>(ring);
    core_->holder->held = true;
    Octree().exists = true;
    EXPECT_EQ(RlRayTraceBuildFromHolder(core_), 0u);
    EXPECT_EQ(Octree().recordCount, 1u);
    ASSERT_NE(Octree().records, nullptr);
    EXPECT_EQ(Octree().records[0].primitive->flags & kRlRayKindMask, kRlRayKindMesh);
    EXPECT_EQ(Octree().itemCount, 0u);
    core_->holder->list = nullptr;
    core_->holder->held = false;
    LiPrimitiveReferenceDestroy(ring, 0);
    // Without a held list a build reports 914 and fails.
    Recorded().clear();
    EXPECT_EQ(RlRayTraceBuildFromHolder(core_), 2u);
    ASSERT_EQ(RecordedWith(914).size(), 1u);
    EXPECT_EQ(RecordedWith(914)[0].module, 136u);
}

// Another module's farm: the main thread holds the render list, builds and
// refines the octree and lends it; a worker built from the holder then
// traces the lent tree; the end of the lending leaves workers to build
// their own.
TEST_F(RayCoreTest, AFarmOfAnotherModuleBorrowsTheRefinedOctree)
{
    SetList({Mesh({kUnit})});
    ASSERT_EQ(LiSystemUpdate(), 0u);
    ASSERT_FALSE(Octree().exists);
    ASSERT_EQ(RlRayTraceFarmLend(), 0u);
    EXPECT_TRUE(Octree().exists);
    EXPECT_TRUE(core_->holder->held.load());
    EXPECT_EQ(core_->holder->shared.load(), core_);
    RlRayTraceContext worker;
    worker.holder = core_->holder;
    worker.octree.controls = Octree().controls;
    ASSERT_EQ(RlRayTraceBuildFromHolder(&worker), 0u);
    EXPECT_EQ(worker.scene, nullptr);
    EXPECT_NE(worker.sharedScene, nullptr);
    RlRayTraceSceneFree(&worker);
    ASSERT_EQ(RlRayTraceFarmLendEnd(), 0u);
    EXPECT_EQ(core_->holder->shared.load(), nullptr);
    // Pointing a record at the thread's shading globals needs no farm.
    EXPECT_EQ(RlRayTraceFarmThreadBegin(), 0u);
}

TEST_F(RayCoreTest, DepthControlSizesTheSplitTables)
{
    SetList({Mesh({kUnit})});
    ASSERT_EQ(Set(0x880001, RlDataNat32(3)), 0u);
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    ASSERT_EQ(Octree().cells, 8u);
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(Octree().split[k], nullptr);
        EXPECT_EQ(Octree().split[k][0], Octree().rootBox[2 * k]);
        EXPECT_EQ(Octree().split[k][8], Octree().rootBox[2 * k + 1]);
        EXPECT_EQ(Octree().split[k][4], (Octree().split[k][0] + Octree().split[k][8]) * 0.5);
    }
}

// Rays from around the road's camera hit what an exhaustive loop over
// the same triangles hits, at the same distance, and miss where it misses.
TEST_F(RayCoreTest, RoadSceneHitsMatchTheExhaustiveLoop)
{
    const RoadMesh meshes[] = {RoadBox(), RoadSphere(), RoadFloor()};
    std::vector<LtPrimitive> list;
    std::vector<Triangle> all;
    std::vector<size_t> owner;
    for (size_t m = 0; m < 3; ++m) {
        list.push_back(Road(meshes[m]));
        for (const Triangle &t : Triangles(meshes[m])) {
            all.push_back(t);
            owner.push_back(m);
        }
    }
    SetList(list);
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    Random random(108);
    int hits = 0, misses = 0;
    for (int i = 0; i < 4000; ++i) {
        const double o[3] = {random.Uniform(-0.5, 0.5), random.Uniform(1.5, 2.5), random.Uniform(5.5, 6.5)};
        const double to[3] = {random.Uniform(-4, 4), random.Uniform(-1, 3), random.Uniform(-3, 3)};
        const double d[3] = {to[0] - o[0], to[1] - o[1], to[2] - o[2]};
        const auto best = ExhaustiveNearest(all, o, d, 0.0, 1e30, 0.0);
        void *polygon = LiRayTraceVisibility(o, d, 0.0, 1e30, nullptr);
        ASSERT_EQ(polygon != nullptr, best.hit) << "ray " << i;
        if (!best.hit) {
            ++misses;
            continue;
        }
        ++hits;
        EXPECT_NEAR(LiRayTraceIntersectDistance(), best.t, 1e-9 * best.t) << "ray " << i;
        const size_t m = owner[size_t(best.triangle - all.data())];
        EXPECT_EQ(LiRayTraceIntersectPrimitive(), list[m]) << "ray " << i;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 100);
}

// A worker's copy builds its own octree from the shared list, keeps the
// master's edge tolerance, leaves the shared render status word alone and
// answers the rays as the master does.
TEST_F(RayCoreTest, WorkerCopiesTraceAsTheMasterDoes)
{
    const RoadMesh sphere = RoadSphere();
    SetList({Road(sphere), Road(RoadFloor())});
    ASSERT_EQ(Set(0x880005, RlDataReal(1e-16)), 0u);
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    std::vector<std::array<double, 6>> rays;
    Random random(7);
    for (int i = 0; i < 500; ++i)
        rays.push_back({random.Uniform(-1, 1), 2, 6, random.Uniform(-3, 3), random.Uniform(-2.5, 0), -6});
    std::vector<double> master;
    for (const auto &r : rays)
        master.push_back(LiRayTraceVisibility(r.data(), r.data() + 3, 0, 1e30, nullptr)
                             ? LiRayTraceIntersectDistance()
                             : -1.0);
    LtData word{};
    ASSERT_EQ(LiControlGet(0x10007, &word), 0u);
    auto *status = static_cast<std::atomic<uint32_t> *>(word.value.ptr);
    ASSERT_NE(status, nullptr);

    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<double> worker;
    double tolerance = 0.0;
    bool ownRecord = false, ownTree = false;
    uint32_t seen = 0;
    std::thread thread([&] {
        status->fetch_or(kRlRayInterrupted);
        if (LiContextCopy() != 0)
            return;
        seen = status->load();
        status->fetch_and(~kRlRayInterrupted);
        RlRayTraceContext *copy = RlRayTraceContextGet();
        ownRecord = copy && copy != core_;
        tolerance = copy ? copy->octree.controls.edgeTolerance : 0.0;
        if (LiRayTraceInitialise() == 0) {
            ownTree = copy->octree.root && copy->octree.root != core_->octree.root;
            for (const auto &r : rays)
                worker.push_back(LiRayTraceVisibility(r.data(), r.data() + 3, 0, 1e30, nullptr)
                                     ? LiRayTraceIntersectDistance()
                                     : -1.0);
        }
        LiRayTraceTerminate();
        LiContextDestroy();
    });
    thread.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_TRUE(ownRecord);
    EXPECT_TRUE(ownTree);
    EXPECT_EQ(seen, kRlRayInterrupted);
    EXPECT_EQ(tolerance, 1e-16);
    EXPECT_EQ(worker, master);
    // The master's octree and list are untouched by the worker's end.
    EXPECT_TRUE(Octree().exists);
    EXPECT_NE(LiRayTraceVisibility(rays[0].data(), rays[0].data() + 3, 0, 1e30, nullptr) != nullptr,
              master[0] < 0);
}

// Secondary rays: the n-th nested ray of a kind is not traced (the
// ambient term sees n - 1), nor is one whose weight only equals the
// threshold; the counters are back after every call.
TEST_F(RayCoreTest, SpawnedRaysStopAtNestingAndWeightLimits)
{
    SetList({Mesh({kUnit})});
    ASSERT_EQ(LiCallBackSet(0xC0011, reinterpret_cast<LtFunc>(RecordAmbient)), 0u);
    ASSERT_EQ(LiSystemUpdate(), 0u);
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    // The standard renderer's defaults were copied: 10 reflected rays deep.
    ASSERT_EQ(core_->maxNesting[1], 10u);
    ASSERT_EQ(core_->threshold[1], 0.05);
    auto halves = [](double w, LtNat32 *lo, LtNat32 *hi) {
        uint64_t bits;
        std::memcpy(&bits, &w, sizeof bits);
        *lo = LtNat32(bits);
        *hi = LtNat32(bits >> 32);
    };
    struct Case
    {
        const char *what;
        LtNat32 nesting;
        double weight;
        double rayWeight;
        bool ambient;
        LtNat32 count;
    };
    const Case cases[] = {
        {"ninth nested ray traced", 8, 1.0, 1.0, false, 0},
        {"tenth nested ray not traced", 9, 1.0, 1.0, true, 9},
        {"weight equal to the threshold", 0, 0.5, 0.1, true, 0},
        {"weight above the threshold", 0, 0.5, 0.1000001, false, 0},
    };
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AmbientCalls().clear();
        LtNat32 lo, hi;
        halves(c.weight, &lo, &hi);
        ASSERT_EQ(RlRayTraceLimitSet(1, c.nesting, lo, hi), 0u);
        double colour[3] = {0, 0, 0};
        LiRayTraceShade(colour, 1, o, d, c.rayWeight);
        ASSERT_EQ(AmbientCalls().size(), c.ambient ? 1u : 0u);
        if (c.ambient) {
            EXPECT_EQ(AmbientCalls()[0].kind, 1u);
            EXPECT_EQ(AmbientCalls()[0].count, c.count);
        }
        EXPECT_EQ(core_->nesting[1], c.nesting);
        EXPECT_EQ(core_->nesting[0], 0u);
        EXPECT_EQ(core_->weight, c.weight);
        EXPECT_EQ(Octree().currentKind, 1u);
    }
}

// The polygon a ray leaves is never hit: the same ray then finds the one
// behind it.
TEST_F(RayCoreTest, TheSkippedPolygonIsNeverHit)
{
    SetList({Mesh({kUnit, Triangle{{{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}}})});
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    void *front = LiRayTraceVisibility(o, d, 0, 10, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_NEAR(LiRayTraceIntersectDistance(), 1.0, 1e-12);
    void *back = LiRayTraceVisibility(o, d, 0, 10, front);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, front);
    EXPECT_NEAR(LiRayTraceIntersectDistance(), 2.0, 1e-12);
    EXPECT_EQ(LiRayTraceIntersectPolygon(), back);
}

// A set status word stops all ray work until control 0x880008 clears it;
// a render status word set during the build releases the octree.
TEST_F(RayCoreTest, StatusWordsStopTheCore)
{
    SetList({Mesh({kUnit})});
    ASSERT_EQ(LiCallBackSet(0xC0011, reinterpret_cast<LtFunc>(RecordAmbient)), 0u);
    ASSERT_EQ(LiSystemUpdate(), 0u);
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    ASSERT_EQ(Set(0x880008, RlDataNat32(0x20000006, LtTypeStatus)), 0u);
    EXPECT_EQ(LiRayTraceInitialise(), 0x20000006u);
    EXPECT_FALSE(Octree().exists);
    EXPECT_EQ(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
    double colour[3];
    EXPECT_EQ(LiRayTraceShade(colour, 2, o, d, 1.0), 0u);
    EXPECT_EQ(AmbientCalls().size(), 1u);
    ASSERT_EQ(Set(0x880008, RlDataNat32(0, LtTypeStatus)), 0u);
    EXPECT_NE(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
    ASSERT_EQ(LiRayTraceTerminate(), 0u);

    LtData word{};
    ASSERT_EQ(LiControlGet(0x10007, &word), 0u);
    auto *status = static_cast<std::atomic<uint32_t> *>(word.value.ptr);
    ASSERT_NE(status, nullptr);
    status->fetch_or(kRlRayInterrupted);
    EXPECT_EQ(LiRayTraceInitialise(), kRlRayInterrupted);
    EXPECT_EQ(Octree().root, nullptr);
    EXPECT_EQ(Octree().split[0], nullptr);
    EXPECT_EQ(status->load(), kRlRayInterrupted);
    status->store(0);
    LiRayTraceTerminate();
    ASSERT_EQ(Set(0x880008, RlDataNat32(0, LtTypeStatus)), 0u);
    EXPECT_EQ(LiRayTraceInitialise(), 0u);
    EXPECT_NE(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
}

// Without the multithread service the module does not start.
TEST(RayCoreStartTest, MissingMultithreadServiceIsReported)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryRayTraceCore), 0u);
    RecordDiagnostics();
    LiSystemStart();
    const auto reported = RecordedWith(826);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].module, 136u);
    EXPECT_EQ(reported[0].status, 2u);
    EXPECT_EQ(RlRayTraceContextGet(), nullptr);
    EXPECT_EQ(LiRayTraceInitialise(), 2u);
    LiSystemTerminate();
}

namespace
{

int AnswerSeven()
{
    return 7;
}

} // namespace

// The memory-exhausted policy of material resets: the standard renderer's
// decision, its warnings in module 136 and its bits in the flags word.
TEST_F(RayCoreTest, MaterialMemoryPolicyFollowsTheDecision)
{
    struct Case
    {
        const char *what;
        LtFunc decision;
        LtNat32 flagsBefore;
        int proceed;
        LtNat32 flagsAfter;
        LtNat32 message; // 0: none
    };
    const Case cases[] = {
        {"stop", reinterpret_cast<LtFunc>(LiRenderMemoryExhaustedStop), 0, 0, 0x1, 1416},
        {"continue", reinterpret_cast<LtFunc>(LiRenderMemoryExhaustedContinue), 0, 1, 0x2, 1415},
        {"release and continue", reinterpret_cast<LtFunc>(LiRenderMemoryExhaustedReleaseAndContinue), 0, 1, 0,
         1415},
        {"another answer", reinterpret_cast<LtFunc>(AnswerSeven), 0, 0, 0, 1416},
        {"continue always", reinterpret_cast<LtFunc>(LiRenderMemoryExhaustedStop), 0x2, 1, 0x2, 0},
    };
    ASSERT_NE(core_->memoryFlags, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LiCallBackSet(0xC0013, c.decision), 0u);
        *core_->memoryFlags = c.flagsBefore;
        Recorded().clear();
        EXPECT_EQ(RlRayTraceMaterialMemoryPolicy(core_, 0), c.proceed);
        EXPECT_EQ(*core_->memoryFlags, c.flagsAfter);
        if (c.message) {
            ASSERT_EQ(Recorded().size(), 1u);
            EXPECT_EQ(Recorded()[0].message, c.message);
            EXPECT_EQ(Recorded()[0].module, 136u);
        } else {
            EXPECT_TRUE(Recorded().empty());
        }
    }
    *core_->memoryFlags = 0;
}

// The update registers the core's names with the interpreter once; a name
// that hands out host records always answers 0x20000012, and the stub of
// the shading call checks its vectors in the program's arena.
TEST_F(RayCoreTest, InterpreterNamesAreRegisteredOnce)
{
    typedef RlVmStub (*LookUp)(const char *name);
    auto find = reinterpret_cast<LookUp>(LiCallBackGet(0x9A0016));
    if (!find)
        GTEST_SKIP() << "no interpreter in this kit";
    size_t count = 0;
    const RlVmTableRow *rows = RlRayTraceStubRows(&count);
    ASSERT_EQ(count, 10u);
    for (size_t i = 0; i < count; ++i) {
        RlVmStub stub = find(rows[i].name);
        ASSERT_NE(stub, nullptr) << rows[i].name;
        if (!rows[i].stub) {
            LtData arguments[6]{}, result{};
            RlVmCall call;
            call.count = 6;
            EXPECT_EQ(stub(arguments, &call, &result), 0x20000012u) << rows[i].name;
        }
    }
    EXPECT_EQ(RlRayTraceRegisterStubs(), 0u) << "the probe is known";

    // The shading stub itself: vectors in the arena, refused outside it.
    SetList({Mesh({kUnit})});
    RlVmStub shade = nullptr;
    for (size_t i = 0; i < count; ++i)
        if (std::string(rows[i].name) == "LiRayTraceShade")
            shade = rows[i].stub;
    ASSERT_NE(shade, nullptr);
    alignas(8) uint8_t arena[256] = {};
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    std::memcpy(arena + 32, o, sizeof o);
    std::memcpy(arena + 64, d, sizeof d);
    RlVmCall call;
    call.arena = arena;
    call.arenaSize = sizeof arena;
    call.count = 5;
    LtData a[5] = {RlDataNat32(96), RlDataNat32(2), RlDataNat32(32), RlDataNat32(64), RlDataReal(1.0)};
    LtData result{};
    ASSERT_EQ(LiCallBackSet(0xC0011, reinterpret_cast<LtFunc>(RecordAmbient)), 0u);
    ASSERT_EQ(LiSystemUpdate(), 0u);
    core_->maxNesting[2] = 1;
    EXPECT_EQ(shade(a, &call, &result), 0u);
    EXPECT_EQ(AmbientCalls().size(), 1u) << "the refracted ray went to the ambient term";
    double colour[3];
    std::memcpy(colour, arena + 96, sizeof colour);
    EXPECT_EQ(colour[1], 0.5);
    a[2] = RlDataNat32(250);
    EXPECT_EQ(shade(a, &call, &result), 0x20000012u);
    EXPECT_EQ(AmbientCalls().size(), 1u);
}

// The caller's range bounds the hit: the triangle 1 below the origin is
// found within [0, 2] and not within [0, 0.5]; the minimum-distance factor
// is back afterwards.
TEST_F(RayCoreTest, ShadeRangeTracesWithinTheCallersRange)
{
    SetList({Mesh({kUnit})});
    auto halves = [](double w) {
        uint64_t b;
        std::memcpy(&b, &w, sizeof b);
        return std::pair<LtNat32, LtNat32>(LtNat32(b), LtNat32(b >> 32));
    };
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    struct Case
    {
        double nearDistance, farDistance;
        LtStatus hit;
    };
    const Case cases[] = {{0, 2, 1}, {0, 0.5, 0}, {1.5, 3, 0}};
    for (const Case &c : cases) {
        const auto n = halves(c.nearDistance), f = halves(c.farDistance), w = halves(1.0);
        double colour[3];
        EXPECT_EQ(
            RlRayTraceShadeRange(colour, 1, o, d, n.first, n.second, f.first, f.second, w.first, w.second),
            c.hit)
            << c.nearDistance << " " << c.farDistance;
        EXPECT_EQ(Octree().minDistanceFactor, 0.01);
        EXPECT_EQ(core_->nesting[1], 0u);
    }
}

// Phong directions are unit vectors inside the lobe around the axis, and
// the axis is left scaled by the cosine of the drawn angle.
TEST_F(RayCoreTest, PhongDirectionsLieAroundTheAxis)
{
    const double s = 1.0 / std::sqrt(3.0);
    struct Case
    {
        double axis[3];
        double exponent;
        double leastCosine;
    };
    const Case cases[] = {
        {{1, 0, 0}, 1, 0}, {{0, 1, 0}, 10, 0}, {{0, 0, -1}, 1e6, 0.999}, {{s, s, s}, 50, 0}};
    for (const Case &c : cases) {
        for (int i = 0; i < 200; ++i) {
            double axis[3] = {c.axis[0], c.axis[1], c.axis[2]}, r[3];
            ASSERT_EQ(RlRayTracePhongDirection(axis, c.exponent, r), r);
            EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1.0, 1e-12);
            const double cosine = r[0] * c.axis[0] + r[1] * c.axis[1] + r[2] * c.axis[2];
            EXPECT_GE(cosine, c.leastCosine);
            EXPECT_NEAR(std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]), cosine, 1e-9);
        }
    }
}

namespace
{

int g_interrupts = 0;

LtStatus Interrupted()
{
    ++g_interrupts;
    return 1;
}

LtStatus NotInterrupted()
{
    return 0;
}

} // namespace

// The driver's interrupt test stops a lazy tessellation: the ray finds
// nothing, the render status word carries the interrupt and the
// primitive stays out of this octree; the next octree traces it.
TEST_F(RayCoreTest, InterruptStopsTheTessellation)
{
    SetList({Mesh({kUnit})});
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    if (LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(Interrupted)) != 0)
        GTEST_SKIP() << "the driver takes no interrupt test";
    LtData word{};
    ASSERT_EQ(LiControlGet(0x10007, &word), 0u);
    auto *status = static_cast<std::atomic<uint32_t> *>(word.value.ptr);
    const double o[3] = {0.25, 0.25, 1}, d[3] = {0, 0, -1};
    g_interrupts = 0;
    EXPECT_EQ(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
    EXPECT_GE(g_interrupts, 1);
    EXPECT_EQ(status->load() & kRlRayInterrupted, kRlRayInterrupted);
    EXPECT_EQ(Octree().itemCount, 0u);
    status->store(0);
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(NotInterrupted)), 0u);
    EXPECT_EQ(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
    EXPECT_EQ(Octree().status.load(), 0u) << "an interrupt is no failure of the core";
    ASSERT_EQ(LiRayTraceTerminate(), 0u);
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    EXPECT_NE(LiRayTraceVisibility(o, d, 0, 10, nullptr), nullptr);
}

// What a cast leaves in the shading globals: for a hit the ray length,
// the incident vector to the hit and the hit point; for a miss the miss
// length, the ray's origin and unit direction, no primitive, the polygon
// left and opacity 0.
TEST_F(RayCoreTest, CastsFillTheShadingGlobals)
{
    SetList({Mesh({kUnit})});
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    RlShaderGlobals globals{};
    RlShaderGlobals *saved = core_->globals;
    core_->globals = &globals;
    const double d[3] = {0, 0, -2};
    const double hitting[3] = {0.25, 0.25, 3}, missing[3] = {5, 5, 3};
    double colour[3];
    EXPECT_EQ(LiRayTraceShade(colour, 5, hitting, d, 1.0), 1u);
    EXPECT_NEAR(globals.modI, 3.0, 1e-12);
    const double *hit = globals.Pw;
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(hit[2], 0.0, 1e-12);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(globals.I[k], hit[k] - hitting[k], 1e-12);
        EXPECT_NEAR(globals.unitI[k], (hit[k] - hitting[k]) / 3.0, 1e-12);
    }
    globals.alpha = 1.0;
    globals.poly = reinterpret_cast<void *>(0x10);
    EXPECT_EQ(LiRayTraceShade(colour, 5, missing, d, 1.0), 0u);
    EXPECT_EQ(globals.modI, 1e40);
    EXPECT_EQ(globals.prim, nullptr);
    EXPECT_EQ(globals.alpha, 0.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(globals.E[k], missing[k]);
        EXPECT_EQ(globals.unitI[k], d[k] / 2.0);
    }
    EXPECT_EQ(core_->nesting[0], 0u);
    EXPECT_EQ(core_->nesting[5], 0u);
    core_->globals = saved;
}

// Awkward geometry in kit meshes: a degenerate triangle is never hit, a
// unit triangle 1e12 away stretches the root box, and the good triangle
// beside them is still traced. (The kit refuses meshes with non-finite
// corners.)
TEST_F(RayCoreTest, DegenerateAndDistantTrianglesTraceSoundly)
{
    const Triangle flat{{{4, 0, 0}, {5, 0, 0}, {6, 0, 0}}};
    const Triangle far{{{-1e12, -1e12, 0}, {-1e12 + 1, -1e12, 0}, {-1e12, -1e12 + 1, 0}}};
    SetList({Mesh({flat, kUnit}), Mesh({far})});
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    const double d[3] = {0, 0, -1};
    struct Case
    {
        double origin[3];
        bool hit;
    };
    const Case cases[] = {{{0.25, 0.25, 1}, true},
                          {{5, 0, 1}, false},
                          {{4.5, 0, 1}, false},
                          {{-1e12 + 0.25, -1e12 + 0.25, 1}, true}};
    for (const Case &c : cases)
        EXPECT_EQ(LiRayTraceVisibility(c.origin, d, 0, 10, nullptr) != nullptr, c.hit) << c.origin[0];
    EXPECT_EQ(Octree().status.load(), 0u);
}
