// Procedural classes, groups and instances, their expansion and
// contraction, primitive reference rings and tags, over the geometry module
// installed through its entry with the real transforms module.
#include "../../lisystem/tests/KitTestFixture.h"
#include "PrimitiveWalk.h"
#include "ge_vars.h"
#include "ge_model.h"
#include "lixform.h"
#include "sd_vars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// What the test class's callbacks saw.
struct Calls
{
    // SetUp replaces the whole struct with a fresh Calls, so each test counts from zero and can
    // compare against plain totals.
    int initialise = 0, release = 0, expand = 0, bounds = 0, copy = 0;
    // The data words stand in the order they were released, so a test can tell which primitive
    // went and not only how many. Some tests clear this list alone, while the release counter
    // keeps running.
    std::vector<void *> released;
};
// Global because the callbacks are plain functions and get nothing that leads back to the fixture.
// That is also why SetUp has to reset it.
Calls g_calls;
// The ring code 3 answers, and the copy's data word code 5 answers.
LtReference *g_expansion = nullptr;
// Only its address matters: tests compare it with a primitive's data word, and its value is never
// read.
int g_copyData = 0;

// Stores the bounds on the primitive itself. The box holds a minimum and a maximum for x, then y,
// then z, with different sizes per axis, so that mixed-up entries would show.
LtStatus Initialise(LtPrimitive p, void *)
{
    ++g_calls.initialise;
    const double box[6] = {-1, 1, -2, 2, -3, 3};
    return LiPrimitiveSetBounds(p, box);
}
// Records the word and frees nothing, because the tests pass addresses of their own variables. It
// must not read through the pointer either: TearDown destroys primitives after the test body, and
// its locals, have ended.
LtStatus Release(LtPrimitive, void *data)
{
    ++g_calls.release;
    g_calls.released.push_back(data);
    return 0;
}
// Hands out the same ring on every call and makes none, so the test that sets g_expansion also
// decides when that ring is destroyed. It stays null unless a test sets it.
LtReference *Expand(LtPrimitive, void *, LtContents, LtNat32)
{
    ++g_calls.expand;
    return g_expansion;
}
LtStatus Bounds(LtPrimitive p, void *)
{
    // Counted before the box is built, so the first request gives an upper x of 1, the second 2
    // and so on; an answer kept from an earlier request would show as an old number.
    ++g_calls.bounds;
    const double box[6] = {0, double(g_calls.bounds), 0, 1, 0, 1};
    return LiPrimitiveSetBounds(p, box);
}
// Every copy made through this callback gets the same word, which differs from any word the tests
// give the original.
void *CopyData(LtPrimitive, void *)
{
    ++g_calls.copy;
    return &g_copyData;
}

template <typename F>
LtFunc Fn(F f)
{
    // The cast drops the signature, so the compiler no longer checks that a callback suits the
    // code number it is registered under. Whoever calls Fn has to pair the two correctly.
    return reinterpret_cast<LtFunc>(f);
}

// Wraps the bare address as a property value. It takes no hold on what it points to, so the object
// has to outlive its use.
LtData Pointer(void *p)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = p;
    return d;
}

void *MaterialOf(LtPrimitive p)
{
    LtData d{};
    // The property's value is not the material itself but a key, which still has to be resolved to
    // the object. A failed read and an empty property both come back as null, so callers cannot
    // tell them apart.
    if (LiPrimitiveGetProperty(p, LI_PROP_PRIM_MATERIAL, &d) != 0 || !d.value.ptr)
        return nullptr;
    return RlGeomKeyObjectAt(d.value.ptr, kRlKeyGeneric);
}

class Procedurals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callbacks' records are globals and would otherwise carry over from the test before.
        g_calls = Calls{};
        g_expansion = nullptr;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        // Modules are installed between initialising the system and starting it, with the
        // transforms module ahead of the geometry module.
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        // Drops whatever was recorded while the system started, so tests that count messages see
        // only their own.
        Recorded().clear();
        // The material, texture-space and transform properties are the
        // shading and transforms modules' declarations.
        const struct
        {
            const char *name;
            LtNat32 id;
        } declared[] = {
            {"lishader:material:271", 271}, {"lishader:texspace:272", 272}, {"lixform:transform:291", 291}};
        for (const auto &d : declared) {
            const char *name = nullptr;
            LtNat32 type = 0, count = 0, size = 0;
            // Declares a property only when asking for its id fails, so one that is already known
            // is not declared twice. The returned id must be the number at the end of the name, as
            // with 271 for the material, since the tests use those ids.
            if (LiPropertyEnquire(d.id, &name, &type, &count, &size) != 0) {
                ASSERT_EQ(LiPrimitiveDeclareProperty(d.name, LtTypeGenericPtr, 1), d.id);
            }
        }
        // The class starts with neither name nor callbacks; each test registers just the codes it
        // is about.
        klass_ = LiProceduralClassCreate();
        ASSERT_NE(klass_, nullptr);
    }
    void TearDown() override
    {
        // Goes backwards, so that groups and instances are destroyed before the members that were
        // made ahead of them.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            EXPECT_EQ(LiPrimitiveDestroy(*it), 0u);
        // Comes after the loop because the procedural primitives destroyed there still belong to
        // this class and may call its release code.
        EXPECT_EQ(LiProceduralClassDestroy(klass_), 0u);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // Hands the primitive over to TearDown and returns it, so a creation can be wrapped in place.
    // A test that destroys a kept primitive itself must first erase it from made_, or it would be
    // destroyed twice.
    LtPrimitive Keep(LtPrimitive p)
    {
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }
    LtPrimitive Procedural(void *data) { return Keep(LiPrimitiveCreateProcedural(klass_, data)); }
    // The ring belongs to the caller. Destroying it with 0 as the second argument frees the nodes
    // and leaves the primitives alone; with 1 the primitives go as well.
    LtReference *RingOf(std::vector<LtPrimitive> items)
    {
        return LiPrimitiveListCreate(LtNat32(items.size()), items.data());
    }
    // A group of two procedurals (`a` the first), moved along x so that its
    // expansion makes copies of them.
    LtPrimitive MovedGroupOfTwo(int (&data)[2], LtPrimitive *first = nullptr)
    {
        LtPrimitive a = Procedural(&data[0]), b = Procedural(&data[1]);
        if (first)
            *first = a;
        LtReference *members = RingOf({a, b});
        LtPrimitive group = Keep(LiPrimitiveCreateGroup(members));
        // The group keeps its own references to the members, so the ring used to build it can go
        // at once.
        LiPrimitiveReferenceDestroy(members, 0);
        LtTransform move = LiTransformCreate();
        const LtFloat by[3] = {1, 0, 0};
        EXPECT_EQ(LiTransformTranslate(move, by), 0u);
        EXPECT_EQ(RlPrimitiveTransformSet(group, move), 0u);
        // The handle is no longer needed once the transform has been set on the group; later
        // expansions still place the copies by it.
        LiTransformDestroy(move);
        return group;
    }

    LtProceduralClass klass_ = nullptr;
    std::vector<LtPrimitive> made_;
};

TEST_F(Procedurals, ClassNamesCallbacksAndTheNewestFirstList)
{
    struct Case
    {
        bool klass;
        const char *name;
        LtStatus status;
    } cases[] = {{false, "a", 18}, {true, nullptr, 18}, {true, "", 18}, {true, "geometry", 0}};
    // A null class, a null name and an empty name are each refused with status 18; only the last
    // row, with both a class and a name, is accepted.
    for (const Case &c : cases)
        EXPECT_EQ(LiProceduralClassSetName(c.klass ? klass_ : nullptr, c.name), c.status)
            << (c.name ? c.name : "-");
    char name[] = "renamed";
    EXPECT_EQ(LiProceduralClassSetName(klass_, name), 0u);
    // Changing the caller's buffer after the call leaves the class's name as it was, which shows
    // that the class holds its own copy of the characters.
    name[0] = 'X';
    EXPECT_STREQ(LiProceduralClassGetName(klass_), "renamed");
    EXPECT_EQ(LiProceduralClassGetName(nullptr), nullptr);

    // Two classes may carry the same name. The lookup then finds the newer one, and destroying
    // that one makes the older one reachable again.
    LtProceduralClass newer = LiProceduralClassCreate();
    ASSERT_EQ(LiProceduralClassSetName(newer, "renamed"), 0u);
    EXPECT_EQ(RlProceduralClassFind("renamed"), newer);
    EXPECT_EQ(LiProceduralClassDestroy(newer), 0u);
    EXPECT_EQ(RlProceduralClassFind("renamed"), klass_);
    EXPECT_EQ(LiProceduralClassDestroy(nullptr), 0u);

    // Codes outside 1 to 11 are ignored, and every call answers 0.
    for (LtNat32 code : {0u, 12u, 0xFFFFFFFFu})
        EXPECT_EQ(LiProceduralClassSetCallBack(klass_, code, Fn(Expand)), 0u);
    // A null class also answers 0, so the status does not tell whether a callback was installed.
    // The loop that follows reads codes 1 to 11 back instead and finds each one empty.
    EXPECT_EQ(LiProceduralClassSetCallBack(nullptr, 3, Fn(Expand)), 0u);
    for (LtNat32 code = 1; code <= 11; ++code)
        EXPECT_EQ(RlProceduralClassCallBack(klass_, code), nullptr) << code;
    // With no code 3 registered the expansion gives no ring, and Expand, which was offered only
    // under ignored codes or for a null class, is not called.
    LtPrimitive p = Procedural(nullptr);
    EXPECT_EQ(LiPrimitiveExpand(p, nullptr, 0), nullptr);
    EXPECT_EQ(g_calls.expand, 0);
    EXPECT_EQ(LiPrimitiveCreateProcedural(nullptr, nullptr), nullptr);
}

TEST_F(Procedurals, CodesOneToThreeSetBoundsOnceAndExpandToCodeThreesRing)
{
    LiProceduralClassSetCallBack(klass_, 1, Fn(Initialise));
    LiProceduralClassSetCallBack(klass_, 2, Fn(Release));
    LiProceduralClassSetCallBack(klass_, 3, Fn(Expand));
    int data = 0;
    LtPrimitive p = Procedural(&data);
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, 15u);
    EXPECT_EQ(RlProceduralDataOf(p), &data);
    EXPECT_EQ(RlProceduralClassOf(p), klass_);
    // With code 1 registered the flag 0x20000 is up straight after creation; the next test, which
    // registers code 4 instead, expects it to be down.
    EXPECT_TRUE(LiPrimitiveGetFlags(p) & 0x20000);
    // Three reads give the same box while the initialise count stays at 1 and the bounds count at
    // 0, so the box is the one stored by code 1 and is not asked for again.
    for (int read = 0; read < 3; ++read) {
        double box[6] = {};
        ASSERT_EQ(LiPrimitiveGetBounds(p, box), 0u);
        EXPECT_EQ(box[0], -1);
        EXPECT_EQ(box[5], 3);
    }
    EXPECT_EQ(g_calls.initialise, 1);
    EXPECT_EQ(g_calls.bounds, 0);

    // Code 3's ring comes back as it is, each result with the primitive's tag.
    LtPrimitive leaf = Keep(LiPrimitiveCreate(nullptr, 0));
    // The leaf has a tag of its own from its creation; expanding p overwrites it with p's tag,
    // which is what the comparison of tags checks.
    g_expansion = LiPrimitiveReferenceCreate(leaf);
    LtReference *ring = LiPrimitiveExpand(p, nullptr, 0);
    EXPECT_EQ(ring, g_expansion);
    EXPECT_EQ(g_calls.expand, 1);
    EXPECT_EQ(LiPrimitiveGetTag(leaf), LiPrimitiveGetTag(p));
    // The second argument is 0 because the leaf is kept for TearDown. g_expansion still names this
    // ring, so p must not be expanded again without a new one.
    EXPECT_EQ(LiPrimitiveReferenceDestroy(ring, 0), 0u);
}

TEST_F(Procedurals, CodeFourIsAskedOnEveryBoundsRequest)
{
    LiProceduralClassSetCallBack(klass_, 4, Fn(Bounds));
    LtPrimitive p = Procedural(nullptr);
    EXPECT_FALSE(LiPrimitiveGetFlags(p) & 0x20000);
    // Counts from 1 so that `read` equals both the number of calls so far and the upper x that
    // Bounds derives from that number.
    for (int read = 1; read <= 3; ++read) {
        double box[6] = {};
        ASSERT_EQ(LiPrimitiveGetBounds(p, box), 0u);
        EXPECT_EQ(box[1], read);
        EXPECT_EQ(g_calls.bounds, read);
    }
}

TEST_F(Procedurals, ACopySharesTheDataWordWithoutCodeFiveAndHoldsCodeFivesAnswerWithIt)
{
    LiProceduralClassSetCallBack(klass_, 2, Fn(Release));
    int data = 0;
    LtPrimitive p = Procedural(&data);
    for (bool withCopy : {false, true}) {
        // Passing null leaves code 5 empty, so the first pass copies without it and the second
        // with it, both from the same original.
        LiProceduralClassSetCallBack(klass_, 5, withCopy ? Fn(CopyData) : nullptr);
        LtReference *source = LiPrimitiveReferenceCreate(p);
        // With 1 the copy makes new primitives as well as new nodes, hence the check that the item
        // is not p itself.
        LtReference *copies = LiPrimitiveReferenceCopy(source, 1);
        std::vector<LtPrimitive> items = RingPrimitives(copies);
        ASSERT_EQ(items.size(), 1u);
        ASSERT_NE(items[0], p);
        EXPECT_EQ(RlProceduralClassOf(items[0]), klass_);
        EXPECT_EQ(RlProceduralDataOf(items[0]), withCopy ? static_cast<void *>(&g_copyData) : &data);
        EXPECT_EQ(RlProceduralDataOf(p), &data);
        EXPECT_NE(LiPrimitiveGetTag(items[0]), LiPrimitiveGetTag(p));
        // Destroying the copy releases the copy's own word.
        g_calls.released.clear();
        EXPECT_EQ(LiPrimitiveReferenceDestroy(copies, 1), 0u);
        ASSERT_EQ(g_calls.released.size(), 1u);
        EXPECT_EQ(g_calls.released[0], withCopy ? static_cast<void *>(&g_copyData) : &data);
        // Destroyed with 0, since p is still needed for the second pass and by TearDown.
        EXPECT_EQ(LiPrimitiveReferenceDestroy(source, 0), 0u);
    }
    // One call over two passes: only the pass that had code 5 registered asked for a copy of the
    // data.
    EXPECT_EQ(g_calls.copy, 1);
}

TEST_F(Procedurals, GroupsReferToTheirMembersAndAnEmptyGroupHasNone)
{
    LtPrimitive a = Keep(LiPrimitiveCreate(nullptr, 0)), b = Keep(LiPrimitiveCreate(nullptr, 0));
    LtReference *members = RingOf({a, b});
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(members));
    LtPrimitive instance = Keep(LiPrimitiveCreateInstance(members));
    // The low four bits of the flags hold the primitive's type: 9 for a group and 10 for an
    // instance, as 1 is for polygons and 15 for procedurals in other tests.
    EXPECT_EQ(LiPrimitiveGetFlags(group) & 0xF, 9u);
    EXPECT_EQ(LiPrimitiveGetFlags(instance) & 0xF, 10u);
    // Both are laid out as a group; the caller keeps its ring.
    EXPECT_EQ(LiPrimitiveGetContents(instance), LiPrimTypeGetDefaultContents(9));
    EXPECT_EQ(LiPrimitiveReferenceDestroy(members, 0), 0u);

    LtReference *ring = LiPrimitiveExpand(group, nullptr, 0);
    // A group without a transform gives its members themselves and not copies. They lack the flag
    // 0x400, so contracting the ring frees its nodes and leaves both members for TearDown.
    EXPECT_EQ(RingPrimitives(ring), (std::vector<LtPrimitive>{a, b}));
    EXPECT_FALSE(LiPrimitiveGetFlags(a) & 0x400);
    EXPECT_EQ(LiPrimitiveReferenceContract(ring), 0u);

    LtPrimitive empty = Keep(LiPrimitiveCreateGroup(nullptr));
    ring = LiPrimitiveExpand(empty, nullptr, 0);
    // An empty group does not give a null ring but a ring of one node that refers to no primitive.
    // Code that walks an expansion has to expect a null entry.
    EXPECT_EQ(RingPrimitives(ring), (std::vector<LtPrimitive>{nullptr}));
    EXPECT_EQ(LiPrimitiveReferenceContract(ring), 0u);
    // Filled with sevens so the zeros found afterwards must have been written by the call, which
    // clears the box even though it answers with an error status.
    double box[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(LiPrimitiveGetBounds(empty, box), 0x20000012u);
    for (double v : box)
        EXPECT_EQ(v, 0);
}

// An instance placed by T = translate (1, 2, 3) with a material and
// texture space over three procedural members: one plain, one with a
// material of its own, one with its own transform (scale 2). Under the
// module's expansion flags 0x1400 each result is a transformed copy made by
// the expansion, carrying the instance's material and texture space unless
// it has its own; expanding again gives the same tags, another instance of
// the same members other ones, and contraction leaves the members alone.
TEST_F(Procedurals, AnInstanceWithATransformGivesTransformedCopiesWithStableTags)
{
    LiProceduralClassSetCallBack(klass_, 2, Fn(Release));
    LtData flags{};
    // The expansions below pass 0 as their flags and so rest on this default. Checking it first
    // makes a changed default fail here and not somewhere among the copies.
    ASSERT_EQ(LiControlGet(0x20009, &flags), 0u);
    ASSERT_EQ(flags.value.n32, 0x1400u);

    static int instanceMaterial, ownMaterial;
    // The primitive model counts references on the shader it holds as a
    // texture space: a shader record the test holds once.
    static _LtShader texture{};
    // The record is static so that it still exists when TearDown destroys the instance that refers
    // to it, after the test body has ended.
    texture.references = 1;
    int data[3] = {};
    LtPrimitive plain = Procedural(&data[0]), coloured = Procedural(&data[1]), scaled = Procedural(&data[2]);
    LtData m = Pointer(&ownMaterial);
    ASSERT_EQ(LiPrimitiveSetProperty(coloured, LI_PROP_PRIM_MATERIAL, &m), 0u);
    LtTransform scale = LiTransformCreate(), move = LiTransformCreate();
    ASSERT_EQ(LiTransformScale(scale, 2, 2, 2), 0u);
    const LtFloat by[3] = {1, 2, 3};
    ASSERT_EQ(LiTransformTranslate(move, by), 0u);
    ASSERT_EQ(RlPrimitiveTransformSet(scaled, scale), 0u);

    LtReference *members = RingOf({plain, coloured, scaled});
    LtPrimitive instance = Keep(LiPrimitiveCreateInstance(members));
    // Has the same members and the same transform as the first instance, so tags that differ
    // between the two can only come from the instance being another one.
    LtPrimitive other = Keep(LiPrimitiveCreateInstance(members));
    LiPrimitiveReferenceDestroy(members, 0);
    ASSERT_EQ(RlPrimitiveTransformSet(instance, move), 0u);
    ASSERT_EQ(RlPrimitiveTransformSet(other, move), 0u);
    m = Pointer(&instanceMaterial);
    ASSERT_EQ(LiPrimitiveSetProperty(instance, LI_PROP_PRIM_MATERIAL, &m), 0u);
    LtData x = Pointer(&texture);
    ASSERT_EQ(LiPrimitiveSetProperty(instance, LI_PROP_PRIM_TEXSPACE, &x), 0u);
    LiTransformDestroy(scale);
    LiTransformDestroy(move);

    std::vector<LtNat32> first;
    // Each cycle expands and contracts again, and every later cycle must repeat the tags of cycle
    // 0. A tag drawn afresh for each copy would already differ in cycle 1.
    for (int cycle = 0; cycle < 1000; ++cycle) {
        LtReference *ring = LiPrimitiveExpand(instance, nullptr, 0);
        std::vector<LtPrimitive> items = RingPrimitives(ring);
        ASSERT_EQ(items.size(), 3u);
        std::vector<LtNat32> tags;
        for (size_t i = 0; i < 3; ++i) {
            LtPrimitive r = items[i];
            ASSERT_NE(r, plain);
            // Both bits must be up: 0x400 marks a result that contraction may destroy, and 0x200
            // goes with a result that carries a transform. The placed polygon in a later test has
            // the first without the second.
            EXPECT_EQ(LiPrimitiveGetFlags(r) & (0x400 | 0x200), 0x600u);
            // No code 5 is registered, so each copy shares the data word of its member. That also
            // shows the results come in the order of the members.
            EXPECT_EQ(RlProceduralDataOf(r), &data[i]);
            tags.push_back(LiPrimitiveGetTag(r));
        }
        if (cycle == 0) {
            EXPECT_EQ(MaterialOf(items[0]), &instanceMaterial);
            EXPECT_EQ(MaterialOf(items[1]), &ownMaterial);
            EXPECT_EQ(MaterialOf(items[2]), &instanceMaterial);
            // Own transform first, then the instance's.
            const LtDouble corner[3] = {1, 1, 1};
            // The first two members are only moved: (1, 1, 1) becomes (2, 3, 4). The third is
            // scaled to (2, 2, 2) and then moved to (3, 4, 5); the opposite order would give (4,
            // 6, 8).
            const double expected[3][3] = {{2, 3, 4}, {2, 3, 4}, {3, 4, 5}};
            for (size_t i = 0; i < 3; ++i) {
                LtDouble out[3] = {};
                ASSERT_EQ(LiTransformDoublePoint(out, corner, RlPrimitiveTransformOf(items[i])), 0u);
                for (int a = 0; a < 3; ++a)
                    EXPECT_DOUBLE_EQ(out[a], expected[i][a]) << i << " " << a;
            }
            // The copies come from one instance but from different members, so no two of them may
            // share a tag.
            for (size_t i = 0; i < 3; ++i)
                for (size_t j = i + 1; j < 3; ++j)
                    EXPECT_NE(tags[i], tags[j]);
            EXPECT_NE(tags[0], LiPrimitiveGetTag(plain));
            first = tags;
        } else {
            ASSERT_EQ(tags, first) << cycle;
        }
        // Cleared in each cycle so that the count of 3 covers this contraction alone: the three
        // copies go and no member does.
        g_calls.released.clear();
        EXPECT_EQ(LiPrimitiveReferenceContract(ring), 0u);
        ASSERT_EQ(g_calls.released.size(), 3u);
    }
    LtReference *ring = LiPrimitiveExpand(other, nullptr, 0);
    std::vector<LtPrimitive> items = RingPrimitives(ring);
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(LiPrimitiveGetTag(items[i]), first[i]);
    // The other instance has no material: the copies have none but their own.
    EXPECT_EQ(MaterialOf(items[0]), nullptr);
    EXPECT_EQ(MaterialOf(items[1]), &ownMaterial);
    // Contracting must not have disturbed the member, so its data, its lack of a material and its
    // flags are read after this call.
    EXPECT_EQ(LiPrimitiveReferenceContract(ring), 0u);
    // The members are untouched.
    EXPECT_EQ(RlProceduralDataOf(plain), &data[0]);
    EXPECT_EQ(MaterialOf(plain), nullptr);
    EXPECT_FALSE(LiPrimitiveGetFlags(plain) & 0x400);
}

// A polygonal member of an instance under a transform becomes a copy with
// its vertices placed, carrying no transform; the member is untouched.
// The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0), counter-clockwise seen from
// +z, as one polygon; corners gets its vertices in corner order.
LtPrimitive Triangle(std::vector<void *> &corners)
{
    LtPrimitive triangle = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(1), 1);
    const double at[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    corners.clear();
    for (const auto &point : at) {
        void *v = LiVertexCreate(triangle);
        // Writes the coordinates straight into the vertex's record. `point` is a reference to an
        // array, so sizeof covers all three doubles and not the size of a pointer.
        std::memcpy(RlModelDoubles(triangle, v, LI_PROP_VERT_WORLD), point, sizeof point);
        corners.push_back(v);
    }
    // Inserted as 0, 2, 1 so that a walk from the first vertex reads 0, 1, 2. The next test
    // compares the placed vertices in that order, so changing these lines changes what it finds.
    RlVertexRingInsert(triangle, corners[0]);
    RlVertexRingInsert(triangle, corners[2]);
    RlVertexRingInsert(triangle, corners[1]);
    void *polygon = LiPolygonCreate(triangle);
    LtReference *ring = nullptr;
    // Appending to a null ring gives the new node as the ring, so no special case is needed for
    // the first corner. The order of this ring, not that of the vertex ring, sets the polygon's
    // winding.
    for (void *v : corners)
        ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
    RlModelSetLink(triangle, polygon, LI_PROP_POLY_VREFS, ring);
    // Only this link makes the polygon reachable from the primitive; the line before it makes the
    // corners reachable from the polygon.
    RlModelSetLink(triangle, triangle->record, LI_PROP_PRIM_POLYS, polygon);
    return triangle;
}

TEST_F(Procedurals, APolygonalMemberIsCopiedWithPlacedVertices)
{
    std::vector<void *> corners;
    LtPrimitive triangle = Keep(Triangle(corners));
    // Confirms the helper's result first, so that a wrongly built triangle is not mistaken for a
    // wrong expansion.
    ASSERT_EQ(PolygonCorners(triangle, RlModelFirst(triangle, LI_PROP_PRIM_POLYS)), corners);

    LtTransform move = LiTransformCreate();
    const LtFloat by[3] = {10, 20, 30};
    ASSERT_EQ(LiTransformTranslate(move, by), 0u);
    LtReference *members = RingOf({triangle});
    LtPrimitive instance = Keep(LiPrimitiveCreateInstance(members));
    LiPrimitiveReferenceDestroy(members, 0);
    ASSERT_EQ(RlPrimitiveTransformSet(instance, move), 0u);
    LiTransformDestroy(move);

    LtReference *out = LiPrimitiveExpand(instance, nullptr, 0);
    std::vector<LtPrimitive> items = RingPrimitives(out);
    ASSERT_EQ(items.size(), 1u);
    LtPrimitive placed = items[0];
    ASSERT_NE(placed, triangle);
    // The mask keeps the temporary bit, the transform bit and the type. The expected 0x401 means a
    // temporary polygon without a transform, because the movement has gone into its vertices.
    EXPECT_EQ(LiPrimitiveGetFlags(placed) & (0x400 | 0x200 | 0xF), 0x401u);
    std::vector<std::array<double, 3>> moved;
    void *first = RlModelFirst(placed, LI_PROP_PRIM_VERTS);
    // The vertices form a closed ring, so the walk ends when it meets the first one again. It also
    // gives up after a fourth vertex, which keeps a badly linked ring from looping for ever and
    // still makes the comparison fail.
    for (void *v = first; v;) {
        const double *w = RlModelDoubles(placed, v, LI_PROP_VERT_WORLD);
        moved.push_back({w[0], w[1], w[2]});
        v = RlModelLink(placed, v, LI_PROP_VERT_NEXT);
        if (v == first || moved.size() > 3)
            break;
    }
    EXPECT_EQ(moved, (std::vector<std::array<double, 3>>{{10, 20, 30}, {11, 20, 30}, {10, 21, 30}}));
    // Read both before and after the contraction: the member's second corner stays at x = 1 while
    // the copy's stands at 11.
    EXPECT_EQ(RlModelDoubles(triangle, corners[1], LI_PROP_VERT_WORLD)[0], 1);
    EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
    EXPECT_EQ(RlModelDoubles(triangle, corners[1], LI_PROP_VERT_WORLD)[0], 1);
}

// A polygonal member of an instance under a mirroring transform is turned
// round in its copy only when the geometry module is asked to (control
// 0x20008), so that its front faces the same way as the member's.
TEST_F(Procedurals, AMirroredPolygonalMemberIsTurnedRoundWhenAsked)
{
    std::vector<void *> corners;
    LtPrimitive triangle = Keep(Triangle(corners));
    LtTransform mirror = LiTransformCreate();
    // A negative scale on one axis mirrors: the corner (1, 0, 0) lands on (-1, 0, 0), and the
    // unchanged corner order then runs clockwise.
    ASSERT_EQ(LiTransformScale(mirror, -1, 1, 1), 0u);
    LtReference *members = RingOf({triangle});
    LtPrimitive instance = Keep(LiPrimitiveCreateInstance(members));
    LiPrimitiveReferenceDestroy(members, 0);
    ASSERT_EQ(RlPrimitiveTransformSet(instance, mirror), 0u);
    LiTransformDestroy(mirror);
    // The z component of the placed polygon's winding: +1 counter-clockwise
    // seen from +z, as the member is.
    for (const auto &[reverse, winding] : {std::pair{0, -1.0}, std::pair{1, 1.0}}) {
        RlGeomSettingsGet()->reverseMirrored = reverse;
        LtReference *out = LiPrimitiveExpand(instance, nullptr, 0);
        std::vector<LtPrimitive> items = RingPrimitives(out);
        ASSERT_EQ(items.size(), 1u);
        const std::vector<void *> placed =
            PolygonCorners(items[0], RlModelFirst(items[0], LI_PROP_PRIM_POLYS));
        ASSERT_EQ(placed.size(), 3u);
        // Sums the cross products of successive corners, which gives twice the signed area. The
        // member would give 0 + 1 + 0 = 1; mirrored, the middle term is -1 * 1 = -1, and taking
        // the corners in reverse brings it back to 1.
        double area = 0;
        for (size_t i = 0; i < 3; ++i) {
            const double *a = RlModelDoubles(items[0], placed[i], LI_PROP_VERT_WORLD);
            // The remainder joins the last corner to the first and so closes the outline.
            const double *b = RlModelDoubles(items[0], placed[(i + 1) % 3], LI_PROP_VERT_WORLD);
            area += a[0] * b[1] - a[1] * b[0];
        }
        EXPECT_EQ(area, winding) << "reverse " << reverse;
        EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
    }
    // Puts the setting back to 0, the value of the first pass.
    RlGeomSettingsGet()->reverseMirrored = 0;
}

// Flattening wraps each leaf in an instance of its own, tagged from
// 2000000000 on, placed by the instance's transform and holding the leaf.
TEST_F(Procedurals, FlatteningWrapsLeavesInInstancesTaggedFromTheWalksBase)
{
    LtPrimitive a = Keep(LiPrimitiveCreate(nullptr, 0)), b = Keep(LiPrimitiveCreate(nullptr, 0));
    LtReference *members = RingOf({a, b});
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(members));
    LiPrimitiveReferenceDestroy(members, 0);
    // The leaves now lie two levels down, inside a group inside the instance. Flattening still has
    // to reach them and leave no group in the result.
    members = RingOf({group});
    LtPrimitive instance = Keep(LiPrimitiveCreateInstance(members));
    LiPrimitiveReferenceDestroy(members, 0);
    LtTransform move = LiTransformCreate();
    const LtFloat by[3] = {0, 0, 5};
    ASSERT_EQ(LiTransformTranslate(move, by), 0u);
    ASSERT_EQ(RlPrimitiveTransformSet(instance, move), 0u);
    LiTransformDestroy(move);

    for (int again = 0; again < 2; ++again) {
        // Expanding a second time must give the tags 2000000000 and 2000000001 again, so the
        // numbering starts over with each walk and does not run on.
        LtReference *ring = LiPrimitiveExpand(instance, nullptr, 0x40000);
        std::vector<LtPrimitive> items = RingPrimitives(ring);
        ASSERT_EQ(items.size(), 2u);
        const LtPrimitive leaves[2] = {a, b};
        for (size_t i = 0; i < 2; ++i) {
            LtPrimitive w = items[i];
            EXPECT_EQ(LiPrimitiveGetFlags(w) & 0xF, 10u);
            // This flag marks a wrapper made by flattening; 0x400 beside it lets contraction
            // destroy the wrapper.
            EXPECT_TRUE(LiPrimitiveGetFlags(w) & 0x8000000);
            EXPECT_TRUE(LiPrimitiveGetFlags(w) & 0x400);
            EXPECT_EQ(LiPrimitiveGetTag(w), 2000000000u + i);
            LtData prefs{};
            ASSERT_EQ(LiPrimitiveGetProperty(w, LI_PROP_PRIM_PREFS, &prefs), 0u);
            // Like the material, the member list is stored as a key and has to be resolved to a
            // ring. The wrapper refers to the leaf itself, not to a copy of it.
            auto *inside =
                static_cast<LtReference *>(RlGeomKeyObjectAt(prefs.value.ptr, kRlKeyReferenceRing));
            EXPECT_EQ(RingPrimitives(inside), (std::vector<LtPrimitive>{leaves[i]}));
            LtDouble out[3] = {}, origin[3] = {};
            // Moving the origin shows the translation alone, so z = 5 is the instance's movement.
            ASSERT_EQ(LiTransformDoublePoint(out, origin, RlPrimitiveTransformOf(w)), 0u);
            EXPECT_EQ(out[2], 5);
        }
        EXPECT_EQ(LiPrimitiveReferenceContract(ring), 0u);
    }
    EXPECT_FALSE(LiPrimitiveGetFlags(a) & 0x400);
}

// A group that holds itself (as a damaged document may give) ends its
// expansion at the step limit instead of expanding for ever.
TEST_F(Procedurals, AGroupHoldingItselfExpandsToAnEnd)
{
    LtPrimitive leaf = Keep(LiPrimitiveCreate(nullptr, 0));
    // The group has to exist before a ring can name it, so it is made empty and given its members
    // afterwards through the property.
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(nullptr));
    LtData members = Pointer(RingOf({leaf, group}));
    // This ring is handed over through the property and the test does not destroy it, unlike a
    // ring given to LiPrimitiveCreateGroup or LiPrimitiveCreateInstance, which stays with the
    // caller.
    ASSERT_EQ(LiPrimitiveSetProperty(group, LI_PROP_PRIM_PREFS, &members), 0u);
    // Runs the same cycle under two sets of flags; 0x40000 is the flattening walk, and here too
    // the results are the leaf itself, as the walk starts from a group.
    for (LtNat32 flags : {0x4u, 0x40000u}) {
        LtReference *out = LiPrimitiveExpand(group, nullptr, flags);
        std::vector<LtPrimitive> items = RingPrimitives(out);
        ASSERT_FALSE(items.empty()) << flags;
        // However many rounds the walk makes before it stops, the result may hold at most 1048576
        // entries.
        EXPECT_LE(items.size(), size_t(1) << 20);
        for (LtPrimitive p : items)
            ASSERT_EQ(p, leaf) << flags;
        EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
    }
    members = Pointer(RingOf({group}));
    LtPrimitive instance =
        Keep(LiPrimitiveCreateInstance(reinterpret_cast<LtReference *>(members.value.ptr)));
    LiPrimitiveReferenceDestroy(static_cast<LtReference *>(members.value.ptr), 0);
    // Here the walk starts from an instance, so each result must be a wrapper, even though the
    // group inside goes on holding itself.
    LtReference *out = LiPrimitiveExpand(instance, nullptr, 0x40000);
    std::vector<LtPrimitive> items = RingPrimitives(out);
    ASSERT_FALSE(items.empty());
    for (LtPrimitive w : items)
        EXPECT_TRUE(LiPrimitiveGetFlags(w) & 0x8000000);
    EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
}

// Two groups that hold each other answer their bounds from what else they
// hold instead of asking each other for ever.
TEST_F(Procedurals, GroupsHoldingEachOtherAnswerTheirBounds)
{
    LtPrimitive leaf = Keep(LiPrimitiveCreate(nullptr, 0));
    LtPrimitive a = Keep(LiPrimitiveCreateGroup(nullptr));
    LtPrimitive b = Keep(LiPrimitiveCreateGroup(nullptr));
    LtData members = Pointer(RingOf({leaf, b}));
    ASSERT_EQ(LiPrimitiveSetProperty(a, LI_PROP_PRIM_PREFS, &members), 0u);
    // The first ring already belongs to `a`, so the variable can be used again. With this second
    // ring the cycle is closed: a holds the leaf and b, and b holds a.
    members = Pointer(RingOf({a}));
    ASSERT_EQ(LiPrimitiveSetProperty(b, LI_PROP_PRIM_PREFS, &members), 0u);
    double box[6] = {};
    // Both groups are asked, so the cycle is entered from either side. Only the status is checked,
    // not the box.
    EXPECT_EQ(LiPrimitiveGetBounds(a, box), 0u);
    EXPECT_EQ(LiPrimitiveGetBounds(b, box), 0u);
}

TEST_F(Procedurals, BaseExpansionRefusesGroupsAndKeepsPolygonsAsTheyAre)
{
    LtPrimitive polygon = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(1), 1));
    LtPrimitive plain = Keep(LiPrimitiveCreate(nullptr, 0));
    LtReference *members = RingOf({plain});
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(members));
    LtPrimitive instance = Keep(LiPrimitiveCreateInstance(members));
    LiPrimitiveReferenceDestroy(members, 0);

    LtReference *self = LiPrimitiveExpandBase(polygon, nullptr, 0);
    EXPECT_EQ(RingPrimitives(self), (std::vector<LtPrimitive>{polygon}));
    // Only the node is freed: the ring refers to the kept polygon itself.
    LiPrimitiveReferenceDestroy(self, 0);
    struct Refused
    {
        LtPrimitive primitive;
        // A running total: the refused group records the first message with the number 1178 and
        // the null primitive the second.
        size_t messages;
    } refused[] = {{group, 1}, {nullptr, 2}};
    for (const Refused &r : refused) {
        EXPECT_EQ(LiPrimitiveExpandBase(r.primitive, nullptr, 0), nullptr);
        ASSERT_EQ(RecordedWith(1178).size(), r.messages);
        EXPECT_EQ(RecordedWith(1178).back().status, 0x20000000u);
    }
    // A primitive that needs no expansion stands for itself.
    self = LiPrimitiveExpandBase(plain, nullptr, 0);
    EXPECT_EQ(RingPrimitives(self), (std::vector<LtPrimitive>{plain}));
    LiPrimitiveReferenceDestroy(self, 0);
    // The instance's copies take its tag.
    LtReference *copies = LiPrimitiveExpandBase(instance, nullptr, 0);
    std::vector<LtPrimitive> items = RingPrimitives(copies);
    ASSERT_EQ(items.size(), 1u);
    // An instance gives copies even without a transform, whereas a group without one gives its
    // members.
    EXPECT_NE(items[0], plain);
    EXPECT_EQ(LiPrimitiveGetTag(items[0]), LiPrimitiveGetTag(instance));
    // Contraction, and not a plain destroy with 0, because the ring holds a temporary copy that
    // has to go with it.
    EXPECT_EQ(LiPrimitiveReferenceContract(copies), 0u);

    LtReference *list = RingOf({polygon, group, polygon});
    LtReference *joined = LiPrimitiveListExpandBase(list, nullptr, 0);
    // The group is refused and adds nothing, while the polygon appears twice because it stands
    // twice in the list.
    EXPECT_EQ(RingPrimitives(joined), (std::vector<LtPrimitive>{polygon, polygon}));
    LiPrimitiveReferenceDestroy(joined, 0);
    LiPrimitiveReferenceDestroy(list, 0);
    EXPECT_EQ(LiPrimitiveListExpandBase(nullptr, nullptr, 0), nullptr);
}

// Retained twice, the same copies come back; the first contraction keeps
// them, the second (control 0x2000B on) frees them.
TEST_F(Procedurals, RetainedResultsServeAgainUntilTheirLastUseGoes)
{
    LiProceduralClassSetCallBack(klass_, 2, Fn(Release));
    int data[2] = {};
    LtPrimitive a = nullptr;
    // The movement matters: without it the group would give its members themselves and there would
    // be no copies to retain.
    LtPrimitive group = MovedGroupOfTwo(data, &a);

    LtReference *first = LiPrimitiveExpand(group, nullptr, 0x10);
    LtReference *second = LiPrimitiveExpand(group, nullptr, 0x10);
    // Each request gets a ring of its own, but both rings refer to the same two copies.
    ASSERT_NE(first, second);
    const std::vector<LtPrimitive> copies = RingPrimitives(first);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(RingPrimitives(second), copies);
    EXPECT_NE(copies[0], a);
    // The flag 0x2000 stays up for as long as the group holds retained results.
    EXPECT_TRUE(LiPrimitiveGetFlags(group) & 0x2000);
    for (LtPrimitive c : copies)
        EXPECT_EQ(LiPrimitiveGetFlags(c) & 0x400, 0u) << "retained results are not contracted away";
    // Contracting the handed-out rings frees nodes only.
    EXPECT_EQ(LiPrimitiveReferenceContract(first), 0u);
    EXPECT_EQ(LiPrimitiveReferenceContract(second), 0u);
    EXPECT_EQ(g_calls.release, 0);

    // The two expansions count as two uses. The first call leaves one and releases nothing; the
    // second leaves none and releases both copies.
    EXPECT_EQ(LiPrimitiveContractRetained(group), 0u);
    EXPECT_EQ(g_calls.release, 0);
    EXPECT_TRUE(LiPrimitiveGetFlags(group) & 0x2000);
    EXPECT_EQ(LiPrimitiveContractRetained(group), 0u);
    EXPECT_EQ(g_calls.release, 2);
    EXPECT_FALSE(LiPrimitiveGetFlags(group) & 0x2000);
    // With nothing retained the call still answers 0, as it does for a null primitive.
    EXPECT_EQ(LiPrimitiveContractRetained(group), 0u);
    EXPECT_EQ(LiPrimitiveContractRetained(nullptr), 0u);

    // Retained results still held go with the primitive that holds them.
    LtReference *kept = LiPrimitiveExpand(group, nullptr, 0x10);
    EXPECT_EQ(LiPrimitiveReferenceContract(kept), 0u);
    // Taken off the list first, because the test destroys the group itself and TearDown must not
    // do so again.
    std::erase(made_, group);
    EXPECT_EQ(LiPrimitiveDestroy(group), 0u);
    // Two copies from the first round and two from this one. The two members are still kept, so
    // their release is not in the count.
    EXPECT_EQ(g_calls.release, 4);
}

// With contraction off a primitive's retained results outlive their last
// use. A request that does not retain gets copies of them, made for it
// alone: temporary unless the request keeps what it makes, so its own
// contraction gives them back. And the results a render retained inside
// its execute context go with their primitive when it is destroyed outside
// one.
TEST_F(Procedurals, CopiesOfRetainedResultsAreTemporaryAndEveryMadeResultGoesWithItsPrimitive)
{
    auto contract = [](bool on) {
        // The control takes a boolean value, so the switch is wrapped as 1 or 0 with that type.
        const LtData v = RlDataNat32(on ? 1 : 0, LtTypeBoolean);
        return LiControlSet(LI_CONTROL_CONTRACT_GEOMETRY, &v);
    };
    ASSERT_EQ(contract(false), 0u);
    int data[2] = {};
    LtPrimitive group = MovedGroupOfTwo(data);

    LtReference *kept = LiPrimitiveExpand(group, nullptr, 0x10);
    const std::vector<LtPrimitive> retained = RingPrimitives(kept);
    ASSERT_EQ(retained.size(), 2u);
    struct Case
    {
        const char *name;
        LtNat32 flags;
        bool temporary;
    };
    for (const Case &c : {Case{"plain", 0, true}, Case{"keeping", 0x200, false}}) {
        SCOPED_TRACE(c.name);
        // Taken for each case while the retained copies already exist, so a rise of 2 means two
        // new primitives and not the retained ones handed out again.
        const LtNat32 before = RlPrimitivesInUse();
        LtReference *copies = LiPrimitiveExpand(group, nullptr, c.flags);
        const std::vector<LtPrimitive> items = RingPrimitives(copies);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(RlPrimitivesInUse(), before + 2);
        for (LtPrimitive item : items) {
            // None of the items may be a retained result; otherwise destroying them would take
            // away what the group still holds.
            EXPECT_EQ(std::count(retained.begin(), retained.end(), item), 0);
            EXPECT_EQ((LiPrimitiveGetFlags(item) & 0x400) != 0, c.temporary);
        }
        EXPECT_EQ(LiPrimitiveReferenceContract(copies), 0u);
        if (c.temporary) {
            EXPECT_EQ(RlPrimitivesInUse(), before);
        } else {
            // The flag 0x200 asks for results that are kept, so contraction frees only the ring
            // and the test has to destroy both copies itself.
            EXPECT_EQ(RlPrimitivesInUse(), before + 2);
            for (LtPrimitive item : items)
                EXPECT_EQ(LiPrimitiveDestroy(item), 0u);
        }
    }
    // The last use goes, and the results stay.
    EXPECT_EQ(LiPrimitiveReferenceContract(kept), 0u);
    EXPECT_EQ(LiPrimitiveContractRetained(group), 0u);
    // The only use has just been given back, yet the flag stays up: with contraction off the group
    // goes on holding its results.
    ASSERT_TRUE(LiPrimitiveGetFlags(group) & 0x2000);
    // Made inside an execute context, as a render's expansion marks them.
    for (LtPrimitive r : retained) {
        // Outside an execute context the results carry 0x2000000. Swapping it for 0x4000000 gives
        // them the mark they would have had from inside one.
        ASSERT_TRUE(LiPrimitiveGetFlags(r) & 0x2000000);
        LiPrimitiveSetFlags(r, (LiPrimitiveGetFlags(r) & ~0x2000000u) | 0x4000000u);
    }
    const LtNat32 held = RlPrimitivesInUse();
    std::erase(made_, group);
    EXPECT_EQ(LiPrimitiveDestroy(group), 0u);
    // Three primitives go: the group and its two retained results. The group's members stay for
    // TearDown.
    EXPECT_EQ(RlPrimitivesInUse(), held - 3);
    EXPECT_EQ(contract(true), 0u);
}

// With flag 0x8000 an instance's copy owns an ancestor ring: the instance,
// then the member, the instance its root.
TEST_F(Procedurals, AncestorsNameTheInstanceAndTheMember)
{
    int data = 0;
    LtPrimitive member = Procedural(&data);
    LtReference *members = RingOf({member});
    LtPrimitive instance = Keep(LiPrimitiveCreateInstance(members));
    LiPrimitiveReferenceDestroy(members, 0);
    LtReference *out = LiPrimitiveExpand(instance, nullptr, 0x8000);
    std::vector<LtPrimitive> items = RingPrimitives(out);
    ASSERT_EQ(items.size(), 1u);
    LtPrimitive copy = items[0];
    EXPECT_TRUE(LiPrimitiveGetFlags(copy) & 0x800000);
    // The ring reads from the nearest ancestor outwards: the member the copy was made from, then
    // the instance that holds it.
    EXPECT_EQ(RingPrimitives(LiPrimitiveGetAncestors(copy, 0)), (std::vector<LtPrimitive>{member, instance}));
    // With 1 the caller gets a ring of its own and has to destroy it; the one read with 0 just
    // before is not the caller's to destroy.
    LtReference *own = LiPrimitiveGetAncestors(copy, 1);
    EXPECT_EQ(RingPrimitives(own), (std::vector<LtPrimitive>{member, instance}));
    LiPrimitiveReferenceDestroy(own, 0);
    EXPECT_EQ(LiPrimitiveGetRootParent(copy), instance);
    struct Case
    {
        LtPrimitive candidate, of;
        LtStatus status;
        LtNat32 answer;
    } cases[] = {{instance, copy, 0, 1},
                 {member, copy, 0, 1},
                 {copy, copy, 0, 0},
                 {instance, member, 0x40000012, 7},
                 {nullptr, copy, 0x40000012, 7}};
    for (const Case &c : cases) {
        // Starts at 7, a value the call does not answer with, so the rows that fail show that the
        // answer was left alone. A copy is not its own ancestor, and asking about a primitive
        // without ancestors is an error and not a plain no.
        LtNat32 answer = 7;
        EXPECT_EQ(LiPrimitiveIsAncestor(c.candidate, c.of, &answer), c.status);
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(LiPrimitiveGetAncestors(member, 0), nullptr);
    EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
}

TEST_F(Procedurals, ContractionDestroysOnlyWhatExpansionMade)
{
    LiProceduralClassSetCallBack(klass_, 2, Fn(Release));
    int kept = 0, made = 0;
    LtPrimitive own = Procedural(&kept);
    // Not passed to Keep, because the contraction below destroys it.
    LtPrimitive temporary = LiPrimitiveCreateProcedural(klass_, &made);
    ASSERT_NE(temporary, nullptr);
    // Setting 0x400 by hand makes the primitive look like a result of an expansion, which is all
    // that contraction goes by here.
    LiPrimitiveSetFlags(temporary, LiPrimitiveGetFlags(temporary) | 0x400);
    EXPECT_EQ(LiPrimitiveContract(own), 0u);
    EXPECT_EQ(g_calls.release, 0);
    // The ring goes with the call. `own` stands in it twice and survives both times, so the word
    // of the temporary primitive is the only one released.
    EXPECT_EQ(LiPrimitiveReferenceContract(RingOf({own, temporary, own})), 0u);
    EXPECT_EQ(g_calls.released, (std::vector<void *>{&made}));
    EXPECT_EQ(LiPrimitiveReferenceContract(nullptr), 0u);
}

TEST_F(Procedurals, TagsCountFromOneAfterAResetAndTagMapsKeepThem)
{
    EXPECT_EQ(LiPrimitiveTagReset(), 0u);
    EXPECT_EQ(LiPrimitiveTagGenerate(), 1u);
    EXPECT_EQ(LiPrimitiveTagGenerate(), 2u);
    // A seed of 0 is refused and leaves the count where it was, so the next tag is 3. A seed of
    // 500 makes 500 itself the next tag.
    EXPECT_EQ(LiPrimitiveTagSetSeed(0), 18u);
    EXPECT_EQ(LiPrimitiveTagGenerate(), 3u);
    EXPECT_EQ(LiPrimitiveTagSetSeed(500), 0u);
    EXPECT_EQ(LiPrimitiveTagGenerate(), 500u);

    // Each creation draws a tag, 501 for the owner and 502 for the target, which is why the first
    // new tag in the table below is 503.
    LtPrimitive owner = Keep(LiPrimitiveCreate(nullptr, 0)), target = Keep(LiPrimitiveCreate(nullptr, 0));
    EXPECT_EQ(LiPrimitiveGetTag(owner), 501u);
    EXPECT_EQ(LiPrimitiveSetTag(nullptr, 5), 18u);
    EXPECT_EQ(LiPrimitiveSetTag(target, 0), 18u);
    EXPECT_EQ(LiPrimitiveGetTag(nullptr), 0u);

    struct Step
    {
        LtPrimitive owner;
        LtNat32 map, key;
        LtStatus status;
        LtNat32 tag;
    } steps[] = {
        {owner, kRlTagMapExpand, 7, 0, 503},          {owner, kRlTagMapExpand, 7, 0, 503},
        {owner, kRlTagMapExpand, 8, 0, 504},          {owner, kRlTagMapCopy, 7, 0, 505},
        {nullptr, kRlTagMapExpand, 7, 0x40000002, 0}, {owner, kRlTagMapExpand, 0, 0x40000002, 0},
        {owner, kRlTagMapExpand, 8, 0, 504},
    };
    for (const Step &s : steps) {
        // Set before every step so that a failed update shows as an untouched 99. Key 7 gives 503
        // both times and key 8 gives 504; key 7 in the copy map is separate and gets 505; the last
        // step finds 504 again.
        LiPrimitiveSetTag(target, 99);
        EXPECT_EQ(RlPrimitiveTagMapUpdate(s.owner, target, s.map, s.key), s.status) << s.key;
        EXPECT_EQ(LiPrimitiveGetTag(target), s.status ? 99 : s.tag) << s.key;
    }
    EXPECT_EQ(RlPrimitiveTagMapExpand(owner, nullptr), 0x40000002u);
    // A reset forgets the maps.
    EXPECT_EQ(LiPrimitiveTagReset(), 0u);
    // Key 7 had 503 before the reset. The map no longer knows it, so it takes the first tag of the
    // new count.
    EXPECT_EQ(RlPrimitiveTagMapUpdate(owner, target, kRlTagMapExpand, 7), 0u);
    EXPECT_EQ(LiPrimitiveGetTag(target), 1u);
    // Forgetting numbers an owner's procedural keys afresh.
    EXPECT_EQ(RlPrimitiveTagMapProcedural(owner, target, 3, 0), 0u);
    EXPECT_EQ(LiPrimitiveGetTag(target), 2u);
    EXPECT_EQ(RlPrimitiveTagMapProcedural(owner, target, 3, 0), 0u);
    EXPECT_EQ(LiPrimitiveGetTag(target), 2u);
    // The last argument makes the owner forget its procedural keys first, so key 3 gets the new
    // tag 3 where the two calls before both gave 2.
    EXPECT_EQ(RlPrimitiveTagMapProcedural(owner, target, 3, 1), 0u);
    EXPECT_EQ(LiPrimitiveGetTag(target), 3u);
}

TEST_F(Procedurals, ReferenceRingsJoinRemoveAndExpand)
{
    LtPrimitive a = Keep(LiPrimitiveCreate(nullptr, 0)), b = Keep(LiPrimitiveCreate(nullptr, 0));
    LtReference *ring =
        LiPrimitiveReferenceAppend(LiPrimitiveReferenceCreate(a), LiPrimitiveReferenceCreate(b));
    EXPECT_EQ(RingPrimitives(ring), (std::vector<LtPrimitive>{a, b}));
    // Appending to nothing gives back the ring that was passed, so a list can be built up from
    // null.
    EXPECT_EQ(LiPrimitiveReferenceAppend(nullptr, ring), ring);
    LtReference *removed = nullptr;
    // Takes the first node off and returns what is left of the ring. The caller has to take the
    // new head from the result and owns the removed node.
    ring = LiPrimitiveReferenceRemove(ring, &removed);
    EXPECT_EQ(RingPrimitives(removed), (std::vector<LtPrimitive>{a}));
    EXPECT_EQ(RingPrimitives(ring), (std::vector<LtPrimitive>{b}));
    LiPrimitiveReferenceDestroy(removed, 0);
    // Removing the last node leaves no ring, but the node still comes back through `removed` and
    // has to be destroyed.
    EXPECT_EQ(LiPrimitiveReferenceRemove(ring, &removed), nullptr);
    LiPrimitiveReferenceDestroy(removed, 0);
    EXPECT_EQ(LiPrimitiveReferenceExpand(nullptr, 0), nullptr);

    // A primitive that does not expand stands for itself; a group gives its members.
    LtReference *members = RingOf({a, b});
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(members));
    LiPrimitiveReferenceDestroy(members, 0);
    LtReference *input = RingOf({b, group});
    LtReference *expanded = LiPrimitiveReferenceExpand(input, 0);
    // The group is replaced by its members where it stood. b appears twice, once for itself and
    // once as a member.
    EXPECT_EQ(RingPrimitives(expanded), (std::vector<LtPrimitive>{b, a, b}));
    EXPECT_EQ(LiPrimitiveReferenceContract(expanded), 0u);
    // The expansion made a ring of its own, so the input ring is still there and the caller's to
    // destroy.
    EXPECT_EQ(LiPrimitiveReferenceDestroy(input, 0), 0u);
    EXPECT_EQ(LiPrimitiveReferenceDebug(nullptr), nullptr);
}

} // namespace
