// The ray-traced passes through LiExecute with the task farm's standard
// worker threads installed: the preview and "Raytrace Full" pictures on 16
// workers equal the one-thread pictures byte for byte (both task kinds,
// with and without oversampling), the workers really run the lines, and an
// interrupt seen on a worker or by the caller's thread stops the job with
// 0x40 and leaves the next render whole.
#include "RayPassFixture.h"
#include "RayScene.h"
#include "mt_vars.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace
{

constexpr LtNat32 kPreview = 0x880001, kFull = 0x890001;

// Which threads asked for an interrupt, and on which call to report one
// (0: never).
std::mutex g_askedLock;
std::set<std::thread::id> g_asked;
std::atomic<uint32_t> g_calls{0};
std::atomic<uint32_t> g_interruptOn{0};

LtStatus AskInterrupt()
{
    {
        std::lock_guard<std::mutex> guard(g_askedLock);
        g_asked.insert(std::this_thread::get_id());
    }
    const uint32_t call = g_calls.fetch_add(1) + 1;
    const uint32_t on = g_interruptOn.load();
    return on != 0 && call >= on ? 1 : 0;
}

void ResetAsked(uint32_t interruptOn)
{
    std::lock_guard<std::mutex> guard(g_askedLock);
    g_asked.clear();
    g_calls.store(0);
    g_interruptOn.store(interruptOn);
}

std::set<std::thread::id> Asked()
{
    std::lock_guard<std::mutex> guard(g_askedLock);
    return g_asked;
}

// What the workers' octrees were when they asked for an interrupt: asks
// on threads other than the main one whose octree existed, borrowed from
// the main thread or their own.
std::thread::id g_mainThread;
std::atomic<uint32_t> g_borrowedAsks{0};
std::atomic<uint32_t> g_ownAsks{0};

LtStatus ProbeOctree()
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (std::this_thread::get_id() != g_mainThread && c && c->octree.exists)
        (c->octree.shared ? g_borrowedAsks : g_ownAsks).fetch_add(1);
    return 0;
}

class RayFarmTest : public RayPassTest
{
protected:
    static constexpr LtNat32 w = 64, h = 48;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RayPassTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(RandomFaces(23, 50));
        const double light[3] = {0.48, 0.6, 0.64};
        ASSERT_EQ(looks_.Light(light, false), 0u);
        ASSERT_NO_FATAL_FAILURE(LookDown(w, h));
        ASSERT_NO_FATAL_FAILURE(UseImage(w, h));
        ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(AskInterrupt)), 0u);
        ResetAsked(0);
    }

    void TearDown() override
    {
        RlMultiThreadSetWorkers(nullptr);
        RayPassTest::TearDown();
    }

    void Workers(LtInt32 count)
    {
        ASSERT_EQ(Set(0x520001, RlDataNat32(LtNat32(count), LtTypeInt32)), 0u);
        RlMultiThreadSetWorkers(count > 0 ? RlMultiThreadStandardWorkers() : nullptr);
    }

    void Clear() { std::memset(image_->data, 0xEE, size_t{image_->stride} * h); }

    // Rows of the image equal to those of a whole picture.
    LtNat32 RowsAsIn(const std::vector<unsigned char> &whole) const
    {
        LtNat32 rows = 0;
        for (LtNat32 y = 0; y < h; ++y)
            rows += std::memcmp(Pixel(0, y), whole.data() + size_t{3} * w * y, size_t{3} * w) == 0;
        return rows;
    }
};

} // namespace

TEST_F(RayFarmTest, SixteenWorkersGiveTheOneThreadPicture)
{
    struct Case
    {
        const char *name;
        LtNat32 action;
        LtNat32 taskKind;
        LtNat32 factor;
        // The tracer let the render list go before the farmed render: the
        // workers build from the list the farmed pass takes again.
        bool released = false;
    };
    const Case cases[] = {
        {"preview, stripes", kPreview, 0, 1},
        {"preview, split", kPreview, 1, 1},
        {"preview, stripes, oversampled", kPreview, 0, 2},
        {"full, stripes", kFull, 0, 1},
        {"full, split", kFull, 1, 1},
        {"preview, stripes, list let go", kPreview, 0, 1, true},
        {"full, split, list let go", kFull, 1, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Set(0x520004, RlDataNat32(c.taskKind, LtTypeEnum)), 0u);
        ASSERT_EQ(Set(0xC000E, RlDataNat32(c.factor)), 0u);
        ASSERT_NO_FATAL_FAILURE(Workers(0));
        Clear();
        ASSERT_EQ(LiExecute(c.action), 0u);
        const std::vector<unsigned char> one = Pixels();
        EXPECT_EQ(Asked(), std::set<std::thread::id>{std::this_thread::get_id()});

        ASSERT_NO_FATAL_FAILURE(Workers(16));
        EXPECT_EQ(LiMultiThreadThreads(), 16);
        ResetAsked(0);
        Clear();
        if (c.released) {
            ASSERT_EQ(LiRayTraceTerminate(), 0u);
        }
        LtView view = LiViewGet();
        ASSERT_EQ(LiExecute(c.action), 0u);
        EXPECT_EQ(Pixels(), one);
        // The lines ran on worker threads (how many took part is up to the
        // scheduler), each asking the caller's interrupt test, which the
        // caller's thread asks too while it waits for their rows; the
        // caller's view is current again.
        const std::set<std::thread::id> asked = Asked();
        EXPECT_GE(asked.size(), 2u);
        EXPECT_EQ(asked.count(std::this_thread::get_id()), 1u);
        EXPECT_EQ(LiViewGet(), view);
        EXPECT_EQ(image_->xmin, 0);
        EXPECT_EQ(image_->xmax, LtInt32(w - 1));
        EXPECT_EQ(image_->ymax, LtInt32(h - 1));
        EXPECT_EQ(LiMultiThreadIsFarming(), 0);
        ResetAsked(0);
    }
}

TEST_F(RayFarmTest, AnInterruptOnAWorkerStopsTheJob)
{
    struct Case
    {
        LtNat32 action, firstControl, everyControl;
    };
    for (const Case &c : {Case{kPreview, 0x880006, 0x880007}, Case{kFull, 0x890003, 0x890004}}) {
        SCOPED_TRACE(c.action);
        ASSERT_NO_FATAL_FAILURE(Workers(0));
        Clear();
        ASSERT_EQ(LiExecute(c.action), 0u);
        const std::vector<unsigned char> one = Pixels();
        // Every line asks; the first or the third ask reports the
        // interrupt, one thread or 16 workers.
        ASSERT_EQ(Set(c.firstControl, RlDataNat32(0)), 0u);
        ASSERT_EQ(Set(c.everyControl, RlDataNat32(0)), 0u);
        for (LtInt32 workers : {0, 16}) {
            for (uint32_t on : {1u, 3u}) {
                SCOPED_TRACE(testing::Message() << workers << " workers, interrupt on ask " << on);
                ASSERT_NO_FATAL_FAILURE(Workers(workers));
                ResetAsked(on);
                Clear();
                EXPECT_EQ(LiExecute(c.action), 0x40u);
                // Every thread stops at its next line once one has seen the
                // interrupt (the first answer stands for every later ask),
                // so most of the picture is never drawn.
                EXPECT_LT(RowsAsIn(one), h / 2);
            }
        }

        // Nothing of the interrupt is left for the next job.
        ResetAsked(0);
        Clear();
        EXPECT_EQ(LiExecute(c.action), 0u);
        EXPECT_EQ(Pixels(), one);
    }
}

namespace
{

// What the main thread's octree was when the farmed pass ended its
// driver's image: the lending over, before the shading module ends the
// image and with it the thread's octree.
struct MasterAtEnd
{
    bool seen = false, master = false, lent = true, exists = false, root = false;
    int leaves = 0, unfinished = 0, deferred = 0, recordsLeft = 0;
};
MasterAtEnd g_atEnd;

LtStatus InspectMasterAtImageEnd()
{
    MasterAtEnd &m = g_atEnd;
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (std::this_thread::get_id() != g_mainThread || !c)
        return 0;
    m.seen = true;
    m.master = c->master;
    m.lent = c->holder && c->holder->shared.load() != nullptr;
    const RlRayTraceState &s = c->octree;
    m.exists = s.exists;
    m.root = s.root != nullptr;
    if (!s.exists || !s.root)
        return 0;
    auto walk = [&](auto &self, const RlOctreeNode *node, int64_t size) -> void {
        if (node == s.empty)
            return;
        if (node->marker == -1) {
            for (const RlOctreeNode *child : static_cast<const RlOctreeBranch *>(node)->children)
                self(self, child, size / 2);
            return;
        }
        const auto *leaf = static_cast<const RlOctreeLeaf *>(node);
        ++m.leaves;
        m.unfinished += size > 1 && leaf->count > s.controls.leafItems;
        m.deferred += leaf->primitives != nullptr;
    };
    walk(walk, s.root, s.cells);
    for (LtNat32 r = 0; r < s.recordCount; ++r)
        m.recordsLeft += s.records[r].state != -1;
    return 0;
}

} // namespace

// A farmed pass traces the main thread's octree, refined to the end before
// the workers start (no leaf left to split, no primitive deferred), and
// lends it only while the pass runs; the next farmed pass gives the same
// picture.
TEST_F(RayFarmTest, WorkersTraceTheMainThreadsRefinedOctree)
{
    ASSERT_NO_FATAL_FAILURE(Workers(0));
    Clear();
    ASSERT_EQ(LiExecute(kPreview), 0u);
    const std::vector<unsigned char> one = Pixels();
    ASSERT_EQ(LiRayTraceTerminate(), 0u);

    ASSERT_NO_FATAL_FAILURE(Workers(16));
    g_mainThread = std::this_thread::get_id();
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(ProbeOctree)), 0u);
    ASSERT_EQ(LiCallBackSet(0x1A0004, reinterpret_cast<LtFunc>(InspectMasterAtImageEnd)), 0u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(testing::Message() << "farmed pass " << pass);
        g_borrowedAsks = 0;
        g_ownAsks = 0;
        g_atEnd = MasterAtEnd{};
        Clear();
        ASSERT_EQ(LiExecute(kPreview), 0u);
        EXPECT_EQ(Pixels(), one);
        EXPECT_GT(g_borrowedAsks.load(), 0u);
        EXPECT_EQ(g_ownAsks.load(), 0u);
        const MasterAtEnd &m = g_atEnd;
        ASSERT_TRUE(m.seen);
        ASSERT_TRUE(m.master);
        EXPECT_FALSE(m.lent);
        ASSERT_TRUE(m.exists);
        ASSERT_TRUE(m.root);
        EXPECT_GT(m.leaves, 8);
        EXPECT_EQ(m.unfinished, 0);
        EXPECT_EQ(m.deferred, 0);
        EXPECT_EQ(m.recordsLeft, 0);
    }
}

namespace
{

// A square pyramid over (-6, -6)..(6, 6) with its apex 4 above the ground
// at (ax, ay): its box is the same wherever the apex stands inside the
// base, while its faces are not.
LtPrimitive Pyramid(std::vector<LtPrimitive> &made, double ax, double ay)
{
    const double positions[] = {-6, -6, 0, 6, -6, 0, 6, 6, 0, -6, 6, 0, ax, ay, 4};
    const LtNat32 counts[4] = {3, 3, 3, 3};
    const LtNat32 indices[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
    const double *data[1] = {positions};
    LtPrimitive p = LiPrimitiveCreateMesh(4, nullptr, counts, indices, 1, ids, data);
    EXPECT_NE(p, nullptr);
    made.push_back(p);
    return p;
}

// Moves the mesh's vertices at from to to, in place.
void MoveVertex(LtPrimitive p, const std::array<double, 3> &from, const std::array<double, 3> &to)
{
    LtData place{};
    ASSERT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_VERTS, &place), 0u);
    void *first = RlGeomKeyObjectAt(place.value.ptr, kRlKeyVertex);
    int moved = 0;
    for (void *v = first; v;) {
        LtData position{};
        ASSERT_EQ(LiVertexGetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
        const auto *at = static_cast<const double *>(position.value.ptr);
        if (at[0] == from[0] && at[1] == from[1] && at[2] == from[2]) {
            const LtData value = RlDataPointer(to.data());
            ASSERT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &value), 0u);
            ++moved;
        }
        if (LiVertexGetProperty(p, v, LI_PROP_VERT_NEXT, &place) != 0 || !place.value.ptr)
            break;
        v = RlGeomKeyObjectAt(place.value.ptr, kRlKeyVertex);
        if (v == first)
            break;
    }
    ASSERT_GT(moved, 0);
}

// The mesh's polygons in ring order.
std::vector<void *> KitPolygons(LtPrimitive p)
{
    std::vector<void *> out;
    LtData place{};
    if (LiPrimitiveGetProperty(p, LI_PROP_PRIM_POLYS, &place) != 0 || !place.value.ptr)
        return out;
    void *first = RlGeomKeyObjectAt(place.value.ptr, kRlKeyPolygon);
    for (void *polygon = first; polygon && out.size() < 1000;) {
        out.push_back(polygon);
        if (LiPolygonGetProperty(p, polygon, LI_PROP_POLY_NEXT, &place) != 0 || !place.value.ptr)
            break;
        polygon = RlGeomKeyObjectAt(place.value.ptr, kRlKeyPolygon);
        if (polygon == first)
            break;
    }
    return out;
}

} // namespace

// A pass over the scene the last pass traced takes the octree that pass
// kept, and draws what a new octree draws; any change of what the octree
// is made from (a polygon, the primitive list, the octree's controls) makes
// a new one, while a change of the shading alone keeps it. A primitive
// whose change stamp did not move gives its copies again untessellated; one
// whose stamp moved is tessellated and compared (records that moved with
// the same polygons keep the octree, and its hits name the new records).
// One thread and 16 workers, the preview and the full ray tracer.
TEST_F(RayFarmTest, APassOverAnUnchangedSceneTracesTheOctreeTheLastPassKept)
{
    std::vector<LtPrimitive> faces;
    raytest::Random random(5);
    for (int i = 0; i < 30; ++i) {
        const double x = random.Uniform(-14, 14), y = random.Uniform(-9, 9), z = random.Uniform(-3, 3);
        faces.push_back(Face({{x, y, z}, {x + 3, y + random.Uniform(-1, 1), z}, {x, y + 3, z + 1}}));
        ASSERT_EQ(looks_.Colour(faces.back(), {random.Uniform(0, 1), random.Uniform(0, 1), 0.5}), 0u);
    }
    LtPrimitive pyramid = Pyramid(made_, 0, 0);
    LtPrimitive leaning = Pyramid(made_, -3, 2);
    for (LtPrimitive p : {pyramid, leaning})
        ASSERT_EQ(looks_.Colour(p, {0.9, 0.8, 0.7}), 0u);
    std::vector<LtPrimitive> scene = faces;
    scene.push_back(pyramid);
    LtContents contents = LiPrimitiveGetContents(pyramid);

    struct Change
    {
        const char *name;
        bool kept;
        // Whether the picture differs from the one before the change.
        bool shows;
        // Whether the pyramid's change stamp stays.
        bool stamped;
    };
    const Change changes[] = {
        {"nothing", true, false, true},
        {"the pyramid's colour", true, true, true},
        {"the pyramid's contents widened, its records moved", true, false, false},
        {"the apex moved in place inside the pyramid's box", false, true, false},
        {"the pyramid replaced by one of the same box", false, true, false},
        {"the pyramid left out of the list", false, true, false},
        {"the octree's depth", false, false, true},
        {"the camera moved", true, true, true},
    };
    for (LtNat32 action : {kPreview, kFull})
        for (LtInt32 workers : {0, 16}) {
            SCOPED_TRACE(testing::Message()
                         << (action == kPreview ? "preview" : "full") << ", " << workers << " workers");
            ASSERT_NO_FATAL_FAILURE(Workers(workers));
            ASSERT_EQ(Set(0x880001, RlDataNat32(8)), 0u);
            ASSERT_NO_FATAL_FAILURE(SetList(scene));
            ASSERT_EQ(looks_.Colour(pyramid, {0.9, 0.8, 0.7}), 0u);
            Clear();
            ASSERT_EQ(LiExecute(action), 0u);
            // How many primitives the first pass over an unchanged scene
            // gave again on their stamps.
            LtNat32 unchanged = 0;
            for (const Change &c : changes) {
                SCOPED_TRACE(c.name);
                const std::vector<unsigned char> before = Pixels();
                LtNat32 keptBefore = core_->octreesKept;
                const LtNat32 carriedBefore = core_->primitivesCarried;
                std::vector<void *> polygonsBefore;
                if (c.name == changes[1].name) {
                    ASSERT_EQ(looks_.Colour(pyramid, {0.2, 0.9, 0.1}), 0u);
                } else if (c.name == changes[2].name) {
                    polygonsBefore = KitPolygons(pyramid);
                    const LtNat32 id = LI_PROP_VERT_TEXCOORDS;
                    ASSERT_EQ(LiPrimitiveSetContents(
                                  pyramid, LiContentsUnion(LiPrimitiveGetContents(pyramid), 1, &id)),
                              0u);
                } else if (c.name == changes[3].name) {
                    ASSERT_NO_FATAL_FAILURE(MoveVertex(pyramid, {0, 0, 4}, {3, -2, 4}));
                } else if (c.name == changes[4].name) {
                    std::vector<LtPrimitive> replaced = faces;
                    replaced.push_back(leaning);
                    ASSERT_NO_FATAL_FAILURE(SetList(replaced));
                } else if (c.name == changes[5].name) {
                    ASSERT_NO_FATAL_FAILURE(SetList(faces));
                } else if (c.name == changes[6].name) {
                    ASSERT_EQ(Set(0x880001, RlDataNat32(6)), 0u);
                } else if (c.name == changes[7].name) {
                    const double eye[3] = {2, -1, 9}, at[3] = {1, 0, 0}, up[3] = {0, 1, 0};
                    ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 90), 0u);
                }
                // The shading's end of the pass let the octree go already;
                // an application's terminate comes on top.
                ASSERT_EQ(LiRayTraceTerminate(), 0u);
                Clear();
                ASSERT_EQ(LiExecute(action), 0u);
                const std::vector<unsigned char> after = Pixels();
                EXPECT_EQ(core_->octreesKept, keptBefore + (c.kept ? 1 : 0));
                EXPECT_EQ(after != before, c.shows);
                // Every primitive the kept octree had tessellated gives its
                // copies again on its stamp, but one whose stamp moved.
                const LtNat32 carried = core_->primitivesCarried - carriedBefore;
                if (c.name == changes[0].name)
                    unchanged = carried;
                EXPECT_GT(unchanged, 1u);
                if (c.name == changes[7].name) {
                    // Another view tessellates other primitives.
                    EXPECT_GT(carried, 0u);
                } else {
                    EXPECT_EQ(carried, !c.kept ? 0 : c.stamped ? unchanged : unchanged - 1);
                }
                if (!polygonsBefore.empty()) {
                    // The octree taken again names the pyramid's records
                    // where they are now.
                    ASSERT_EQ(LiRayTraceTerminate(), 0u);
                    ASSERT_EQ(LiRayTraceInitialise(), 0u);
                    const double from[3] = {0.25, 0.5, 20}, down[3] = {0, 0, -1};
                    void *hit = LiRayTraceVisibility(from, down, 0, 100, nullptr);
                    const std::vector<void *> now = KitPolygons(pyramid);
                    EXPECT_EQ(LiRayTraceIntersectPrimitive(), pyramid);
                    EXPECT_NE(std::find(now.begin(), now.end(), hit), now.end());
                    EXPECT_EQ(std::find(polygonsBefore.begin(), polygonsBefore.end(), hit),
                              polygonsBefore.end());
                    EXPECT_EQ(core_->octreesKept, keptBefore + 2);
                    ++keptBefore;
                }
                // The picture of an octree made afresh.
                ASSERT_EQ(LiRayTraceTerminate(), 0u);
                RlRayTraceKeptFree(core_);
                Clear();
                ASSERT_EQ(LiExecute(action), 0u);
                EXPECT_EQ(Pixels(), after);
                EXPECT_EQ(core_->octreesKept, keptBefore + (c.kept ? 1 : 0));
            }
            ASSERT_NO_FATAL_FAILURE(MoveVertex(pyramid, {3, -2, 4}, {0, 0, 4}));
            ASSERT_EQ(LiPrimitiveSetContents(pyramid, contents), 0u);
            ASSERT_NO_FATAL_FAILURE(LookDown(w, h));
        }
}

// What the octree keeps between passes counts against its memory budget
// (control 0x880003) with the polygon copies: a scene whose octree fits the
// budget while its copies do not is built afresh each pass.
TEST_F(RayFarmTest, AnOctreeWhoseCopiesExceedItsBudgetIsNotKept)
{
    ASSERT_NO_FATAL_FAILURE(Workers(0));
    Clear();
    ASSERT_EQ(LiExecute(kPreview), 0u);
    const std::vector<unsigned char> whole = Pixels();
    const uint64_t tree = core_->octree.memoryInUse;
    ASSERT_GT(tree, 0u);
    for (const LtNat32 budget : {LtNat32(tree + 64), LtNat32(tree + (1u << 20))}) {
        SCOPED_TRACE(budget);
        ASSERT_EQ(Set(0x880003, RlDataNat32(budget)), 0u);
        ASSERT_EQ(LiRayTraceTerminate(), 0u);
        RlRayTraceKeptFree(core_);
        const LtNat32 kept = core_->octreesKept;
        for (int pass = 0; pass < 2; ++pass) {
            Clear();
            ASSERT_EQ(LiExecute(kPreview), 0u);
            EXPECT_EQ(Pixels(), whole);
        }
        EXPECT_EQ(core_->octreesKept, kept + (budget > tree + 64 ? 1 : 0));
    }
}
