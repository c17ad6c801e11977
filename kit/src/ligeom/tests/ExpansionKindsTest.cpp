// Expansion of the leaf kinds and what an expansion request carries: a
// polyline is placed by its transform (or an instance's) and becomes its
// ribbon on the screen of the test view (ParallelTestView.h: world x and y
// from -10 to 10 across the image, here 1000 x 500 pixels); a surface goes
// to the surface module's own expansion; the request's contents gain the
// module's expansion contents, the parent and the ancestors asked for, its
// flags the texture-coordinate needs of the primitive's shading; results
// share their parent's ancestor information with 0x4000, and retained
// results are brought up to the request each time they are handed out.
#include "../../lisystem/tests/KitTestFixture.h"
#include "ParallelTestView.h"
#include "PrimitiveModelFixture.h"
#include "ss_entry.h"
#include "lixform.h"

#include <array>
#include <cstring>
#include <vector>


namespace
{
LtPrimitive g_uvPrimitive = nullptr;
} // namespace

// The shading module's answer, which this program does not link: the
// texture-coordinate bits of the one primitive a test names.
LI_EXPORT LtNat32 LiShadingRequiresUVGlobals(LtPrimitive primitive)
{
    return primitive && primitive == g_uvPrimitive ? 0x180 : 0;
}

namespace
{

using Point = std::array<double, 3>;

// What the surface module's expansion and a procedural class's code 3 saw.
struct Seen
{
    int calls = 0;
    LtPrimitive primitive = nullptr;
    LtContents contents = nullptr;
    LtNat32 flags = 0;
};
Seen g_seen;
LtReference *g_answer = nullptr;
bool g_surfaceModule = false;

LtReference *SurfaceExpand(LtPrimitive p, LtContents contents, LtNat32 flags)
{
    g_seen = Seen{g_seen.calls + 1, p, contents, flags};
    return g_answer;
}

LtReference *RecordingExpand(LtPrimitive p, void *, LtContents contents, LtNat32 flags)
{
    g_seen = Seen{g_seen.calls + 1, p, contents, flags};
    return g_answer;
}

// A surface module (number 14) whose one callback is its expansion, there
// only while a test switches it on.
LtStatus SurfaceCallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (set || !value)
        return 2;
    *value = code == 0xE0001 && g_surfaceModule ? reinterpret_cast<LtFunc>(SurfaceExpand) : nullptr;
    return *value ? 0 : 2;
}

LtStatus SurfaceInitialise()
{
    return 0;
}

LtStatus SurfaceEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 14},
        .initialise = SurfaceInitialise,
        .name = "surfaces",
        .callBacks = SurfaceCallBacks,
        .version = {LtTypeNat32, 0x7040000},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtPrimitive Parent(LtPrimitive p)
{
    return RlModelStores(p, LI_PROP_PRIM_PARENT)
               ? static_cast<LtPrimitive>(RlModelLink(p, p->record, LI_PROP_PRIM_PARENT))
               : nullptr;
}

bool Holds(LtContents c, LtNat32 id)
{
    return c && LiContentsFindOffset(c, id) >= 0;
}

class ExpansionKinds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen = Seen{};
        g_answer = nullptr;
        g_surfaceModule = false;
        g_uvPrimitive = nullptr;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ASSERT_EQ(LiInstallModule(SurfaceEntry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        // The transform property is the transforms module's declaration.
        const char *name = nullptr;
        LtNat32 type = 0, count = 0, size = 0;
        if (LiPropertyEnquire(LI_PROP_PRIM_TRANSFORM, &name, &type, &count, &size) != 0) {
            ASSERT_EQ(LiPrimitiveDeclareProperty("lixform:transform:291", LtTypeGenericPtr, 1),
                      LI_PROP_PRIM_TRANSFORM);
        }
        SetParallelTestView(1000, 500);
        klass_ = LiProceduralClassCreate();
        ASSERT_NE(klass_, nullptr);
        LiProceduralClassSetCallBack(klass_, 3, reinterpret_cast<LtFunc>(RecordingExpand));
    }
    void TearDown() override
    {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            EXPECT_EQ(LiPrimitiveDestroy(*it), 0u);
        EXPECT_EQ(LiProceduralClassDestroy(klass_), 0u);
        g_uvPrimitive = nullptr;
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    LtPrimitive Keep(LtPrimitive p)
    {
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }
    LtPrimitive Instance(std::vector<LtPrimitive> members)
    {
        LtReference *ring = LiPrimitiveListCreate(LtNat32(members.size()), members.data());
        LtPrimitive p = Keep(LiPrimitiveCreateInstance(ring));
        LiPrimitiveReferenceDestroy(ring, 0);
        return p;
    }
    // An open polyline of width 2 pixels over the points, its vertices in
    // point order.
    LtPrimitive Line(const std::vector<Point> &points)
    {
        const LtNat32 width = LI_PROP_PRIM_LINE_WIDTH;
        LtPrimitive p = Keep(LiPrimitiveCreate(LiContentsUnion(LiPrimTypeGetDefaultContents(5), 1, &width),
                                               5 | kRlPrimOpenLine));
        const LtNat32 pixels = 2;
        std::memcpy(RlModelPlace(p, p->record, LI_PROP_PRIM_LINE_WIDTH), &pixels, sizeof pixels);
        PrimitiveModelTest::AddPolygon(p, PrimitiveModelTest::AddVertices(p, points), false);
        return p;
    }
    static void Move(LtPrimitive p, Point by)
    {
        LtTransform t = LiTransformCreate();
        const LtFloat f[3] = {LtFloat(by[0]), LtFloat(by[1]), LtFloat(by[2])};
        ASSERT_EQ(LiTransformTranslate(t, f), 0u);
        ASSERT_EQ(RlPrimitiveTransformSet(p, t), 0u);
        LiTransformDestroy(t);
    }
    static std::vector<Point> Positions(LtPrimitive p, const std::vector<void *> &vertices)
    {
        std::vector<Point> out;
        for (void *v : vertices) {
            const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
            out.push_back({w[0], w[1], w[2]});
        }
        return out;
    }

    LtProceduralClass klass_ = nullptr;
    std::vector<LtPrimitive> made_;
};

void ExpectPoints(const std::vector<Point> &got, const std::vector<Point> &want, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(got[i][k], want[i][k], 1e-12) << what << ", point " << i << ", axis " << k;
}

// A horizontal line from x = -5 to 5: placed by its own transform or by an
// instance's, and drawn as a ribbon 1.0001 pixels either side of it, which
// is 0.040004 world units on the 500-pixel-high image of 20 units.
TEST_F(ExpansionKinds, APolylineIsPlacedAndBecomesItsRibbon)
{
    constexpr double h = 0.040004;
    const std::vector<Point> points = {{-5, 0, 0}, {5, 0, 0}};
    struct Case
    {
        const char *name;
        bool own, inInstance;
        LtNat32 flags;
        LtNat32 type; // 0: no expansion
        std::vector<Point> at;
    };
    const Case cases[] = {
        {"no transform, no ribbon asked: nothing", false, false, 0, 0, {}},
        {"no transform: the ribbon (corners Q + n, P + n, P - n, Q - n)",
         false,
         false,
         2,
         3,
         {{-5, h, 0}, {5, h, 0}, {5, -h, 0}, {-5, -h, 0}}},
        {"no transform, polylines kept: nothing", false, false, 2 | 0x20000, 0, {}},
        {"its own transform: a placed copy, even with a ribbon asked",
         true,
         false,
         2,
         5,
         {{-5, 3, 0}, {5, 3, 0}}},
        {"its own transform, recursively: the placed copy's ribbon",
         true,
         false,
         2 | 4,
         3,
         {{-5, 3 + h, 0}, {5, 3 + h, 0}, {5, 3 - h, 0}, {-5, 3 - h, 0}}},
        {"an instance's transform, recursively: the placed copy's ribbon",
         false,
         true,
         2 | 4,
         3,
         {{-5, 3 + h, 0}, {5, 3 + h, 0}, {5, 3 - h, 0}, {-5, 3 - h, 0}}},
        {"an instance's transform, recursively, polylines kept: the placed copy",
         false,
         true,
         2 | 4 | 0x20000,
         5,
         {{-5, 3, 0}, {5, 3, 0}}},
    };
    for (const Case &c : cases) {
        LtPrimitive line = Line(points);
        if (c.own)
            Move(line, {0, 3, 0});
        LtPrimitive top = c.inInstance ? Instance({line}) : line;
        if (c.inInstance)
            Move(top, {0, 3, 0});
        LtReference *out = LiPrimitiveExpand(top, nullptr, c.flags);
        if (!c.type) {
            EXPECT_EQ(out, nullptr) << c.name;
            LiPrimitiveReferenceContract(out);
            continue;
        }
        const std::vector<LtPrimitive> items = RingPrimitives(out);
        ASSERT_EQ(items.size(), 1u) << c.name;
        LtPrimitive made = items[0];
        ASSERT_NE(made, line) << c.name;
        EXPECT_EQ(LiPrimitiveGetFlags(made) & (0x400 | 0x200 | 0xF), 0x400 | c.type) << c.name;
        if (c.type == 3) {
            const std::vector<void *> quads = PrimitiveChain(made, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
            ASSERT_EQ(quads.size(), 1u) << c.name;
            ExpectPoints(Positions(made, PolygonCorners(made, quads[0])), c.at, c.name);
        } else {
            ExpectPoints(Positions(made, PrimitiveChain(made, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT)), c.at,
                         c.name);
        }
        EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u) << c.name;
        ExpectPoints(Positions(line, PrimitiveChain(line, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT)), points,
                     c.name);
    }
}

// A polygonal primitive carrying a transform expands one level to its
// placed copy; without one it stands for itself.
TEST_F(ExpansionKinds, APolygonalPrimitiveWithATransformExpandsToItsPlacedCopy)
{
    LtPrimitive mesh = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3));
    const std::vector<void *> corners =
        PrimitiveModelTest::AddVertices(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    PrimitiveModelTest::AddPolygon(mesh, corners);
    EXPECT_EQ(LiPrimitiveExpand(mesh, nullptr, 0), nullptr);
    Move(mesh, {10, 20, 30});
    LtReference *out = LiPrimitiveExpand(mesh, nullptr, 0);
    const std::vector<LtPrimitive> items = RingPrimitives(out);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(LiPrimitiveGetFlags(items[0]) & (0x400 | 0x200 | 0xF), 0x403u);
    ExpectPoints(Positions(items[0], PrimitiveChain(items[0], LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT)),
                 {{10, 20, 30}, {11, 20, 30}, {10, 21, 30}}, "placed");
    EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
    // Setting the transform widened the mesh's layout: its records moved.
    ExpectPoints(Positions(mesh, PrimitiveChain(mesh, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT)),
                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, "source");
}

// A surface goes to the surface module's expansion, in the module's surface
// contents unless others are asked for; without the module it gives
// nothing.
TEST_F(ExpansionKinds, ASurfaceGoesToTheSurfaceModulesExpansion)
{
    LtPrimitive surface = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(12), 12));
    LtPrimitive piece = Keep(LiPrimitiveCreate(nullptr, 0));
    const LtNat32 area = LI_PROP_POLY_AREA;
    LtContents asked = LiContentsMatch(1, &area);
    EXPECT_EQ(LiPrimitiveExpand(surface, nullptr, 0), nullptr);
    EXPECT_EQ(g_seen.calls, 0);

    g_surfaceModule = true;
    struct Case
    {
        LtContents request, seen;
    } cases[] = {{nullptr, RlGeomExpansionWorkContents(0)}, {asked, asked}};
    for (const Case &c : cases) {
        g_answer = LiPrimitiveReferenceCreate(piece);
        LtReference *out = LiPrimitiveExpand(surface, c.request, 0);
        EXPECT_EQ(out, g_answer);
        EXPECT_EQ(g_seen.primitive, surface);
        EXPECT_EQ(g_seen.contents, c.seen);
        EXPECT_EQ(g_seen.flags & 0x1400, 0x1400u) << "the module's expansion flags join the request";
        LiPrimitiveReferenceDestroy(out, 0);
    }
    EXPECT_EQ(g_seen.calls, 2);
    EXPECT_NE(RlGeomExpansionWorkContents(0), nullptr);
}

// The contents a procedural class is asked to expand into: the request's
// with the module's expansion contents, the parent for 0x20, and the
// ancestors (and so the parent) for 0x4000 and 0x8000; a procedural of type
// 11 asked for none works in the module's plain contents. With 0x2 the
// flags carry the texture-coordinate needs of the primitive's shading.
TEST_F(ExpansionKinds, TheRequestCarriesTheModuleContentsParentsAncestorsAndTextureNeeds)
{
    int data = 0;
    LtPrimitive p = Keep(LiPrimitiveCreateProcedural(klass_, &data));
    const LtNat32 area = LI_PROP_POLY_AREA, normal = LI_PROP_VERT_NORMAL;
    LtContents asked = LiContentsMatch(1, &area), module = LiContentsMatch(1, &normal);
    struct Case
    {
        const char *name;
        LtContents request, module;
        LtNat32 flags;
        bool none, area, normal, parent, ancestors;
    } cases[] = {
        {"nothing asked, nothing added", nullptr, nullptr, 0, true, false, false, false, false},
        {"nothing asked: the parent has no layout to join", nullptr, nullptr, 0x8000, true, false, false,
         false, false},
        {"the request as it is", asked, nullptr, 0, false, true, false, false, false},
        {"the module's contents alone", nullptr, module, 0, false, false, true, false, false},
        {"both", asked, module, 0, false, true, true, false, false},
        {"the parent", asked, nullptr, 0x20, false, true, false, true, false},
        {"shared ancestors", asked, nullptr, 0x4000, false, true, false, true, true},
        {"own ancestors", asked, module, 0x8000, false, true, true, true, true},
    };
    for (const Case &c : cases) {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = c.module;
        ASSERT_EQ(LiControlSet(0x20001, &value), 0u) << c.name;
        g_seen = Seen{};
        EXPECT_EQ(LiPrimitiveExpand(p, c.request, c.flags), nullptr) << c.name;
        ASSERT_EQ(g_seen.calls, 1) << c.name;
        EXPECT_EQ(g_seen.contents == nullptr, c.none) << c.name;
        EXPECT_EQ(Holds(g_seen.contents, area), c.area) << c.name;
        EXPECT_EQ(Holds(g_seen.contents, normal), c.normal) << c.name;
        EXPECT_EQ(Holds(g_seen.contents, LI_PROP_PRIM_PARENT), c.parent) << c.name;
        EXPECT_EQ(Holds(g_seen.contents, LI_PROP_PRIM_ANCESTORS), c.ancestors) << c.name;
        EXPECT_EQ(g_seen.flags & 0x20, c.flags & 0xC020 ? 0x20u : 0u) << c.name;
    }
    LtData none{};
    none.type = LtTypeGenericPtr;
    ASSERT_EQ(LiControlSet(0x20001, &none), 0u);

    // Texture-coordinate needs: only with 0x2, only what the shading answers.
    g_uvPrimitive = p;
    for (const auto &[flags, bits] : {std::pair{0u, 0u}, std::pair{2u, 0x180u}}) {
        EXPECT_EQ(LiPrimitiveExpand(p, nullptr, flags), nullptr);
        EXPECT_EQ(g_seen.flags & 0x180, bits) << "request " << flags;
    }
    g_uvPrimitive = nullptr;
    EXPECT_EQ(LiPrimitiveExpand(p, nullptr, 2), nullptr);
    EXPECT_EQ(g_seen.flags & 0x180, 0u);

    // Type 11: the plain contents when none are asked for.
    LtPrimitive eleven = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(15), 11));
    LtData klass{};
    klass.type = LtTypeGenericPtr;
    klass.value.ptr = klass_;
    ASSERT_EQ(LiPrimitiveSetProperty(eleven, LI_PROP_PRIM_PROCCLASS, &klass), 0u);
    for (const auto &[request, seen] :
         {std::pair{LtContents(nullptr), RlGeomExpansionWorkContents(1)}, std::pair{asked, asked}}) {
        EXPECT_EQ(LiPrimitiveExpand(eleven, request, 0), nullptr);
        EXPECT_EQ(g_seen.primitive, eleven);
        EXPECT_EQ(g_seen.contents, seen);
    }
}

// An instance's copies record the instance as their parent with 0x20 (and
// with either ancestor request), whatever their own layout held.
TEST_F(ExpansionKinds, CopiesRecordTheirParentWhenAsked)
{
    int data = 0;
    LtPrimitive member = Keep(LiPrimitiveCreateProcedural(klass_, &data));
    ASSERT_FALSE(RlModelStores(member, LI_PROP_PRIM_PARENT));
    LtPrimitive instance = Instance({member});
    for (const auto &[flags, parent] : {std::pair{0u, LtPrimitive(nullptr)}, std::pair{0x20u, instance},
                                        std::pair{0x4000u, instance}, std::pair{0x8000u, instance}}) {
        LtReference *out = LiPrimitiveExpand(instance, nullptr, flags);
        const std::vector<LtPrimitive> items = RingPrimitives(out);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(Parent(items[0]), parent) << "flags " << flags;
        EXPECT_FALSE(LiPrimitiveGetFlags(items[0]) & 0x40000) << "the fresh mark goes at the end";
        EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
    }
}

// With 0x4000 alone a result shares its parent's ancestor information
// instead of owning a ring: the root the parent names, the parent's own
// stored value, or the parent itself when it names none.
TEST_F(ExpansionKinds, SharedAncestorsNameTheParentsRoot)
{
    int data = 0;
    LtPrimitive member = Keep(LiPrimitiveCreateProcedural(klass_, &data));
    LtPrimitive instance = Instance({member});
    LtPrimitive root = Keep(LiPrimitiveCreate(nullptr, 0)), named = Keep(LiPrimitiveCreate(nullptr, 0));
    struct Case
    {
        const char *name;
        void *value;
        LtNat32 owned;
        LtPrimitive root;
    } cases[] = {
        {"the instance names none", nullptr, 0, instance},
        {"the instance names a primitive it does not own", named, 0, named},
        {"the instance owns a ring whose root is another", LiPrimitiveReferenceCreate(root), 1, root},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(RlPrimitiveSetSourceReference(instance, c.value, c.owned), 0u) << c.name;
        EXPECT_EQ(bool(LiPrimitiveGetFlags(instance) & 0x800000), bool(c.owned)) << c.name;
        LtReference *out = LiPrimitiveExpand(instance, nullptr, 0x4000);
        const std::vector<LtPrimitive> items = RingPrimitives(out);
        ASSERT_EQ(items.size(), 1u) << c.name;
        LtPrimitive copy = items[0];
        EXPECT_FALSE(LiPrimitiveGetFlags(copy) & 0x800000) << c.name;
        EXPECT_EQ(LiPrimitiveGetAncestors(copy, 0), nullptr) << c.name;
        EXPECT_EQ(LiPrimitiveGetRootParent(copy), c.root) << c.name;
        LtNat32 answer = 7;
        EXPECT_EQ(LiPrimitiveIsAncestor(instance, copy, &answer), 0x40000012u) << c.name;
        EXPECT_EQ(Parent(copy), instance) << c.name;
        EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u) << c.name;
    }
    // Naming none again lets the owned ring go (ASan sees a leak otherwise).
    ASSERT_EQ(RlPrimitiveSetSourceReference(instance, nullptr, 0), 0u);
    EXPECT_FALSE(LiPrimitiveGetFlags(instance) & 0x800000);
    EXPECT_EQ(LiPrimitiveGetRootParent(instance), nullptr);
    EXPECT_EQ(RlPrimitiveSetSourceReference(nullptr, nullptr, 0), 0x20000012u);
}

// Retained results handed out again are brought up to the request: the
// parent recorded, the ancestors shared (0x4000) or owned (0x8000), each
// once, as their layout then holds them.
TEST_F(ExpansionKinds, RetainedResultsAreBroughtUpToTheRequest)
{
    int data = 0;
    LtPrimitive member = Keep(LiPrimitiveCreateProcedural(klass_, &data));
    for (const LtNat32 ancestors : {0x4000u, 0x8000u}) {
        LtPrimitive instance = Instance({member});
        LtReference *first = LiPrimitiveExpand(instance, nullptr, 0x10);
        const std::vector<LtPrimitive> kept = RingPrimitives(first);
        ASSERT_EQ(kept.size(), 1u);
        LtPrimitive copy = kept[0];
        EXPECT_EQ(Parent(copy), nullptr);
        EXPECT_EQ(LiPrimitiveGetRootParent(copy), nullptr);

        LtReference *again = LiPrimitiveExpand(instance, nullptr, 0x10 | ancestors);
        EXPECT_EQ(RingPrimitives(again), kept) << "the same members";
        EXPECT_EQ(Parent(copy), instance);
        EXPECT_EQ(LiPrimitiveGetRootParent(copy), instance);
        const bool owns = ancestors == 0x8000;
        EXPECT_EQ(bool(LiPrimitiveGetFlags(copy) & 0x800000), owns);
        EXPECT_EQ(RingPrimitives(LiPrimitiveGetAncestors(copy, 0)),
                  owns ? std::vector<LtPrimitive>{instance} : std::vector<LtPrimitive>{});

        // The other request finds the ancestors in place and leaves them.
        LtReference *third = LiPrimitiveExpand(instance, nullptr, 0x10 | (0xC000 & ~ancestors));
        EXPECT_EQ(bool(LiPrimitiveGetFlags(copy) & 0x800000), owns);
        EXPECT_EQ(LiPrimitiveGetRootParent(copy), instance);
        for (LtReference *r : {first, again, third})
            LiPrimitiveReferenceDestroy(r, 0);
    }
}

// With group tag sharing (control 0x2000A) every member of a group's
// expansion takes the group's tag; without it each keeps its own.
TEST_F(ExpansionKinds, GroupTagSharingGivesMembersTheGroupsTag)
{
    LtPrimitive a = Keep(LiPrimitiveCreate(nullptr, 0)), b = Keep(LiPrimitiveCreate(nullptr, 0));
    LtPrimitive members[2] = {a, b};
    LtReference *ring = LiPrimitiveListCreate(2, members);
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(ring));
    LiPrimitiveReferenceDestroy(ring, 0);
    const LtNat32 own[2] = {LiPrimitiveGetTag(a), LiPrimitiveGetTag(b)}, tag = LiPrimitiveGetTag(group);
    ASSERT_NE(own[0], own[1]);
    ASSERT_NE(own[0], tag);
    for (const LtNat32 share : {0u, 1u}) {
        LtData value{};
        value.type = LtTypeBoolean;
        value.value.n32 = share;
        ASSERT_EQ(LiControlSet(0x2000A, &value), 0u);
        LtReference *out = LiPrimitiveExpand(group, nullptr, 0);
        EXPECT_EQ(RingPrimitives(out), (std::vector<LtPrimitive>{a, b}));
        EXPECT_EQ(LiPrimitiveGetTag(a), share ? tag : own[0]);
        EXPECT_EQ(LiPrimitiveGetTag(b), share ? tag : own[1]);
        LiPrimitiveReferenceDestroy(out, 0);
    }
}

} // namespace
