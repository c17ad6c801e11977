// Primitives: creation with the default contents, the type contents, the
// shading and shadow attributes (on a group only the members change), a kept
// primitive's refused destroy, bounds stored and computed, the material's
// refusal of a missing value, and a contents change that keeps the rings
// and the tag.
#include "ParallelTestView.h"
#include "PrimitiveModelFixture.h"
#include "ge_primptr.h"

#include <cstring>
#include <vector>

// Materials of the test's own that count their references.
struct _LtMaterial
{
    // Signed, so a release too many would show as a negative count instead of wrapping round.
    int references;
};

// Dereferences its argument without a check, so it must be given a real material. The 0 it returns
// is the library's success status.
LI_EXPORT LtStatus LiMaterialIncrementReferenceCount(_LtMaterial *material)
{
    ++material->references;
    return 0;
}

// Nothing is destroyed when the count reaches 0. The number stays readable, so a test can check
// that the last reference has gone.
LI_EXPORT LtStatus LiMaterialDecrementReferenceCount(_LtMaterial *material)
{
    --material->references;
    return 0;
}

namespace
{

using Primitives = PrimitiveModelTest;

// The property read hands back the address of the tag word, not the word itself, hence the
// dereference. A read that leaves the pointer null gives 0, which callers take as having no tag.
LtNat32 Tag(LtPrimitive p)
{
    LtData value{};
    EXPECT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_TAG, &value), 0u);
    return value.value.ptr ? *static_cast<LtNat32 *>(value.value.ptr) : 0;
}

TEST_F(Primitives, CreateWithTheDefaultContents)
{
    LtPrimitive p = Make(nullptr, 1);
    ASSERT_NE(p, nullptr);
    // Creation adds 0x20000 to the flags asked for: the type 1 passed in comes back as 0x20001.
    EXPECT_EQ(LiPrimitiveGetFlags(p), 0x20001u);
    EXPECT_EQ(LiPrimitiveGetContents(p), LiContentsGetDefault());
    const LtNat32 tag = Tag(p);
    EXPECT_NE(tag, 0u);
    LtPrimitive q = Make(nullptr, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(Tag(q), tag) << "each primitive gets a tag of its own";
    // The contents and flags words answer reads though no layout stores them.
    LtData value{};
    ASSERT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_FLAGS, &value), 0u);
    EXPECT_EQ(*static_cast<LtNat32 *>(value.value.ptr), 0x20001u);
    ASSERT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_CONTENTS, &value), 0u);
    // The value points at a word that holds the contents handle, so one dereference gives the
    // handle to compare.
    EXPECT_EQ(*static_cast<LtContents *>(value.value.ptr), LiContentsGetDefault());
    // Without a default contents there is nothing to lay the record out by.
    LtContents d = LiContentsGetDefault();
    // The default contents is shared by the whole module, so the old one is saved first and put
    // back below. The create in between is checked with EXPECT, not ASSERT, so that a failure
    // there still reaches the restoring call.
    ASSERT_EQ(LiContentsSetDefault(nullptr), 0u);
    EXPECT_EQ(LiPrimitiveCreate(nullptr, 1), nullptr);
    ASSERT_EQ(LiContentsSetDefault(d), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(nullptr), 0u);
}

TEST_F(Primitives, TypeContentsHoldTheirTypesProperties)
{
    struct Case
    {
        LtNat32 type;
        // Property ids: a stored one must have an offset of 0 or more in the type's contents, an
        // absent one a negative offset.
        std::vector<LtNat32> stored, absent;
    };
    // The rows are told apart by their absent ids. Type 3, for example, stores everything type 1
    // does and also 267 and 516, which type 1 must lack.
    const Case cases[] = {
        {1, {266, 262, 514, 518, 515, 1027, 1025, 1026}, {267, 516}},
        {2, {266, 518}, {267, 516}},
        {3, {266, 262, 514, 518, 515, 1027, 1025, 1026, 267, 516}, {268}},
        {5, {266, 262, 514, 515, 1027}, {518, 267, 516}},
        {6, {266, 515, 267, 516}, {518}},
        {9, {292}, {266}},
        {10, {292}, {266}},
        {15, {267, 295, 296}, {266}},
    };
    for (const Case &c : cases) {
        LtContents contents = LiPrimTypeGetDefaultContents(c.type);
        ASSERT_NE(contents, nullptr) << c.type;
        // Asking twice must give the same handle, so contents can be compared by pointer.
        EXPECT_EQ(LiPrimTypeGetDefaultContents(c.type), contents) << "kept for the module's life";
        for (LtNat32 id : c.stored)
            EXPECT_GE(LiContentsFindOffset(contents, id), 0) << c.type << " " << id;
        for (LtNat32 id : c.absent)
            EXPECT_LT(LiContentsFindOffset(contents, id), 0) << c.type << " " << id;
        // Every type contents includes the default's members.
        EXPECT_GE(LiContentsFindOffset(contents, LI_PROP_PRIM_TAG), 0) << c.type;
    }
    // These types have no contents of their own and answer null, so a caller must check before
    // using the result. Type 0 is different: it falls back to the module's default contents.
    for (LtNat32 type : {7u, 8u, 11u, 13u, 14u, 16u})
        EXPECT_EQ(LiPrimTypeGetDefaultContents(type), nullptr) << type;
    EXPECT_EQ(LiPrimTypeGetDefaultContents(0), LiContentsGetDefault());
}

// Makes the ring of members of a group.
void SetMembers(LtPrimitive owner, const std::vector<LtPrimitive> &list)
{
    // Append takes the ring so far and returns the ring to go on with, so starting from null lets
    // the first member begin it. With an empty list the link is set to null.
    RlGenericReference *ring = nullptr;
    for (LtPrimitive m : list)
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(m));
    EXPECT_TRUE(RlModelSetLink(owner, owner->record, LI_PROP_PRIM_PREFS, ring));
}

TEST_F(Primitives, AttributesOnAGroupChangeItsMembersOnly)
{
    struct Case
    {
        const char *name;
        LtStatus (*set)(LtPrimitive, LtNat32);
        LtNat32 (*get)(LtPrimitive);
        // The flag mask, the argument that turns the flag on, and what the getter then returns.
        // The two differ in sense by attribute: sidedness 1 sets 0x40, but shadow cast 0 sets
        // 0x4000 and reads back as 0, so that bit means the attribute is off.
        LtNat32 bit, setting, got;
    };
    const Case cases[] = {
        {"sidedness", LiPrimitiveSetSidedness, LiPrimitiveGetSidedness, 0x40, 1, 1},
        {"shadow cast", LiPrimitiveSetShadowCast, LiPrimitiveGetShadowCast, 0x4000, 0, 0},
        {"shadow receive", LiPrimitiveSetShadowReceive, LiPrimitiveGetShadowReceive, 0x8000, 0, 0},
        {"backdrop", LiPrimitiveSetBackDrop, LiPrimitiveGetBackDrop, 0x10000, 1, 1},
    };
    // A group over two primitives and a group holding a third.
    struct
    {
        LtPrimitive group, inner, a, b, c;
    } g{Make(LiPrimTypeGetDefaultContents(9), 9), Make(LiPrimTypeGetDefaultContents(9), 9), Make(nullptr, 1),
        Make(nullptr, 3), Make(nullptr, 5)};
    ASSERT_TRUE(g.group && g.inner && g.a && g.b && g.c);
    // The third primitive is reachable from the outer group only through the inner one, so its
    // flags change only if the setter descends through nested groups.
    SetMembers(g.inner, {g.c});
    SetMembers(g.group, {g.a, g.b, g.inner});
    // Taken before the loop, so a change to a group's own flags by one attribute would also show
    // in the rounds after it.
    const LtNat32 groupFlags = LiPrimitiveGetFlags(g.group), innerFlags = LiPrimitiveGetFlags(g.inner);
    for (const Case &c : cases) {
        ASSERT_EQ(c.set(g.group, c.setting), 0u) << c.name;
        for (LtPrimitive m : {g.a, g.b, g.c}) {
            EXPECT_EQ(LiPrimitiveGetFlags(m) & c.bit, c.bit) << c.name;
            EXPECT_EQ(c.get(m), c.got) << c.name;
        }
        EXPECT_EQ(LiPrimitiveGetFlags(g.group), groupFlags) << c.name << ": the group's own flags stay";
        EXPECT_EQ(LiPrimitiveGetFlags(g.inner), innerFlags) << c.name << ": so do a member group's";
        // The other setting clears the bit again, on a single primitive too.
        ASSERT_EQ(c.set(g.a, !c.setting), 0u) << c.name;
        EXPECT_EQ(LiPrimitiveGetFlags(g.a) & c.bit, 0u) << c.name;
        // Both values are 0 or 1, so negation gives the opposite one. For shadow cast, passing 1
        // clears 0x4000 and the getter then answers 1.
        EXPECT_EQ(c.get(g.a), !c.got) << c.name;
        EXPECT_EQ(c.set(nullptr, 1), 0x40000000u) << c.name;
    }
    // This getter returns the error status in place of a setting when given null, while the shadow
    // cast getter below returns 0, which cannot be told from a real answer.
    EXPECT_EQ(LiPrimitiveGetShadowReceive(nullptr), 0x40000000u);
    EXPECT_EQ(LiPrimitiveGetShadowCast(nullptr), 0u);
    EXPECT_EQ(LiPrimitiveSetFlags(nullptr, 1), 0x40000000u);
}

TEST_F(Primitives, AKeptPrimitiveIsNotDestroyed)
{
    // The 0x1000 flag is what makes the destroy below refuse.
    LtPrimitive p = LiPrimitiveCreate(nullptr, 0x1000);
    ASSERT_NE(p, nullptr);
    // Emptied so that the single record expected below can only come from the refused destroy.
    Recorded().clear();
    EXPECT_EQ(LiPrimitiveDestroy(p), 0x20000012u);
    const auto refused = RecordedWith(483);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 0x20000012u);
    EXPECT_EQ(refused[0].module, 2u);
    ASSERT_EQ(refused[0].arguments.size(), 1u);
    EXPECT_EQ(refused[0].arguments[0].value.ptr, static_cast<void *>(p));
    // The 0x1000 asked for plus the 0x20000 that creation adds, unchanged by the refusal.
    EXPECT_EQ(LiPrimitiveGetFlags(p), 0x21000u) << "the primitive stays";
    // Clearing the flags drops 0x1000, after which the same destroy call succeeds. Without this
    // step the primitive would be left behind.
    ASSERT_EQ(LiPrimitiveSetFlags(p, 0), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
}

TEST_F(Primitives, BoundsAreStoredOrComputedOnEveryRead)
{
    // A polygon's contents store no bounds: each read computes the box.
    LtPrimitive p = Make(LiPrimTypeGetDefaultContents(1), 1);
    ASSERT_NE(p, nullptr);
    std::vector<void *> v = AddVertices(p, {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}});
    double box[6] = {};
    ASSERT_EQ(LiPrimitiveGetBounds(p, box), 0u);
    // The box is ordered as low and high for x, then y, then z. The x values 1, -1 and 4 give -1
    // and 4, the y values 2, 5 and -2 give -2 and 5, and the z values 3, 0 and 1 give 0 and 3.
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{-1, 4, -2, 5, 0, 3}));
    // Written straight into the vertex record, so no setter runs that could mark the bounds as out
    // of date. The lowest z goes from 0 to -7 in the next read.
    RlModelDoubles(p, v[1], LI_PROP_VERT_WORLD)[2] = -7;
    ASSERT_EQ(LiPrimitiveGetBounds(p, box), 0u);
    EXPECT_EQ(box[4], -7.0) << "computed again, not kept";
    // Setting bounds there has no lasting effect.
    const double set[6] = {0, 1, 0, 1, 0, 1};
    // The status is 0 even though nothing is kept, so a caller cannot learn from it whether the
    // contents store bounds.
    EXPECT_EQ(LiPrimitiveSetBounds(p, set), 0u);
    ASSERT_EQ(LiPrimitiveGetBounds(p, box), 0u);
    EXPECT_EQ(box[0], -1.0);

    // A mesh's contents store them: they are what was computed or set.
    LtPrimitive m = Make(LiPrimTypeGetDefaultContents(3), 3);
    ASSERT_NE(m, nullptr);
    AddVertices(m, {{1, 1, 1}, {2, 3, 4}});
    // Resetting the property computes the box from the two vertices and stores it. The read that
    // follows returns that stored box.
    ASSERT_EQ(LiPrimitiveResetProperty(m, LI_PROP_PRIM_BOUNDS), 0u);
    ASSERT_EQ(LiPrimitiveGetBounds(m, box), 0u);
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{1, 2, 1, 3, 1, 4}));
    ASSERT_EQ(LiPrimitiveSetBounds(m, set), 0u);
    ASSERT_EQ(LiPrimitiveGetBounds(m, box), 0u);
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>(set, set + 6)));

    EXPECT_EQ(LiPrimitiveGetBounds(nullptr, box), 16u);
    EXPECT_EQ(LiPrimitiveGetBounds(m, nullptr), 16u);
    EXPECT_EQ(LiPrimitiveSetBounds(nullptr, set), 16u);
    // A primitive without vertices leaves the box as it was.
    LtPrimitive empty = Make(LiPrimTypeGetDefaultContents(1), 1);
    // The nines are a marker: the call succeeds without writing, so whoever calls it must fill the
    // box beforehand if the primitive may have no vertices.
    double untouched[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(RlPrimitiveComputeBounds(empty, untouched), 0u);
    EXPECT_EQ(untouched[0], 9.0);
}

// Primitives bounded on the screen of the test view (ParallelTestView.h) of
// 100 x 100 pixels.
class ScreenBounds : public PrimitiveModelTest
{
protected:
    void InstallModules() override { ASSERT_EQ(LiInstallModule(LiEntryView), 0u); }
    void SetUp() override
    {
        // The base set-up has to come first, since the view is set on the system it brings up.
        PrimitiveModelTest::SetUp();
        SetParallelTestView(100, 100);
    }
};

TEST_F(ScreenBounds, APolylineOfOnePointIsWidenedByItsLineWidth)
{
    struct Case
    {
        LtNat32 type, width;
        // The square root of 2 times 0.7071 is 1, so the growth is width / 10: width 4 gives 0.4
        // and width 1 gives 0.1. Width 0 adds nothing, and type 3 is not widened whatever its
        // width.
        double grow; // the growth on each axis
    };
    // Half the width, diagonally in the image, is width / 2 * 0.7071 pixels
    // in x and in y, each pixel 0.2 units: sqrt 2 * 0.7071 * width / 10.
    const Case cases[] = {{5, 4, 0.4}, {6, 1, 0.1}, {5, 0, 0}, {3, 4, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " width " + std::to_string(c.width));
        const LtNat32 width = LI_PROP_PRIM_LINE_WIDTH;
        // The union adds a place for the line width to the type's contents, which the direct write
        // further down needs. It takes a count and an array of ids, so the single id is passed by
        // address.
        LtPrimitive p = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(c.type), 1, &width), c.type);
        ASSERT_NE(p, nullptr);
        // One point here means three vertices in the same position. Without widening, the low and
        // high of every axis would be equal.
        AddVertices(p, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
        *reinterpret_cast<LtNat32 *>(RlModelPlace(p, p->record, width)) = c.width;
        double box[6];
        ASSERT_EQ(RlPrimitiveComputeBounds(p, box), 0u);
        const double expected[6] = {1 - c.grow, 1 + c.grow, 2 - c.grow, 2 + c.grow, 3 - c.grow, 3 + c.grow};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(box[i], expected[i], 1e-12) << i;
    }
}

TEST_F(Primitives, MaterialsAreCountedSetOnGroupMembersAndAMissingOneIsRefused)
{
    // The property has to be declared before the material can be set or read. The call answers
    // with the id that ends the name.
    ASSERT_EQ(LiPrimitiveDeclareProperty("lishader:material:271", LtTypeGenericPtr, 1), 271u);
    LtPrimitive p = Make(nullptr, 1);
    ASSERT_NE(p, nullptr);
    _LtMaterial material{0}, other{0};
    // A pointer-typed value names the object; the primitive holds a key of
    // its own for it, widening its contents to hold one.
    LtData value = RlDataPointer(&material);
    ASSERT_EQ(LiPrimitiveSetProperty(p, LI_PROP_PRIM_MATERIAL, &value), 0u);
    LtData read{};
    ASSERT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_MATERIAL, &read), 0u);
    // Reading gives the place of a key, not the material. The key is kept as a number so that it
    // can be looked up again once the primitive has let go of it.
    const LtNat32 first = RlGeomKeyAt(read.value.ptr);
    EXPECT_EQ(RlGeomKeyFind(first, kRlKeyGeneric), &material);
    EXPECT_EQ(material.references, 1);
    LtData none = RlDataPointer(nullptr);
    // The refusal comes before the old key is touched, so the lookup through the primitive below
    // still finds the first material.
    EXPECT_EQ(LiPrimitiveSetProperty(p, LI_PROP_PRIM_MATERIAL, &none), 0x40000012u);
    ASSERT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_MATERIAL, &read), 0u);
    EXPECT_EQ(RlGeomKeyObjectAt(read.value.ptr, kRlKeyGeneric), &material) << "the old material stays";
    // Another material replaces the key; the old one goes.
    value = RlDataPointer(&other);
    ASSERT_EQ(LiPrimitiveSetProperty(p, LI_PROP_PRIM_MATERIAL, &value), 0u);
    ASSERT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_MATERIAL, &read), 0u);
    const LtNat32 second = RlGeomKeyAt(read.value.ptr);
    EXPECT_EQ(RlGeomKeyFind(second, kRlKeyGeneric), &other);
    // The first key is dead after the replacement: looking it up answers null instead of the old
    // material. That material's count falls from 1 to 0 while the new one's rises to 1.
    EXPECT_EQ(RlGeomKeyFind(first, kRlKeyGeneric), nullptr);
    EXPECT_EQ(material.references, 0);
    EXPECT_EQ(other.references, 1);
    // A null primitive is accepted here with status 0, unlike the attribute setters, which answer
    // 0x40000000.
    EXPECT_EQ(LiPrimitiveSetProperty(nullptr, LI_PROP_PRIM_MATERIAL, &value), 0u);
    // On a group the members get the material first, then the group.
    LtPrimitive group = Make(LiPrimTypeGetDefaultContents(9), 9), a = Make(nullptr, 1), b = Make(nullptr, 3);
    ASSERT_TRUE(group && a && b);
    SetMembers(group, {a, b});
    value = RlDataPointer(&material);
    ASSERT_EQ(LiPrimitiveSetProperty(group, LI_PROP_PRIM_MATERIAL, &value), 0u);
    // The count was back at 0 after the replacement above, so 3 is one reference each for the two
    // members and the group itself.
    EXPECT_EQ(material.references, 3);
    for (LtPrimitive member : {a, b, group}) {
        ASSERT_EQ(LiPrimitiveGetProperty(member, LI_PROP_PRIM_MATERIAL, &read), 0u);
        EXPECT_EQ(RlGeomKeyObjectAt(read.value.ptr, kRlKeyGeneric), &material);
    }
    // The key goes with the primitive.
    Forget(p);
    // Forget comes first because the fixture would otherwise destroy the same primitive again at
    // the end.
    ASSERT_EQ(LiPrimitiveDestroy(p), 0u);
    EXPECT_EQ(RlGeomKeyFind(second, kRlKeyGeneric), nullptr);
}

TEST_F(Primitives, AContentsChangeKeepsRingsTagAndValues)
{
    LtPrimitive p = Make(LiPrimTypeGetDefaultContents(3), 3);
    ASSERT_NE(p, nullptr);
    // The corners of a unit square, split below into two triangles that share the first and third
    // vertex, so the reference rings name some vertices twice.
    std::vector<void *> v = AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    AddPolygon(p, {v[0], v[1], v[2]});
    AddPolygon(p, {v[0], v[2], v[3]});
    const LtNat32 tag = Tag(p);
    // Taken before the change: the key must still lead to the same primitive afterwards, or links
    // held elsewhere would break.
    const LtNat32 self = p->selfKey;
    const LtNat32 more[] = {LI_PROP_VERT_COLOUR, LI_PROP_POLY_AREA, LI_PROP_PRIM_NVERTS};
    LtContents wider = LiContentsUnion(p->contents, 3, more);
    ASSERT_EQ(LiPrimitiveSetContents(p, wider), 0u);
    EXPECT_EQ(p->contents, wider);
    EXPECT_EQ(Tag(p), tag);
    EXPECT_EQ(RlGeomKeyFind(self, kRlKeyPrimitive), p);
    // The vertices are fetched again because the new layout gives them new records. The pointers
    // in v must not be used from here on.
    const std::vector<void *> ring = Ring(p);
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(RlModelDoubles(p, ring[2], LI_PROP_VERT_WORLD)[1], 1.0);
    EXPECT_EQ(RlModelDoubles(p, ring[2], LI_PROP_VERT_COLOUR)[0], 0.0);
    const std::vector<void *> polygons = PolygonsOf(p);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(Corners(p, polygons[1]), (std::vector<void *>{ring[0], ring[2], ring[3]}))
        << "the reference rings name the moved vertices";
    // New properties start from their initial values.
    EXPECT_DOUBLE_EQ(*RlModelDoubles(p, polygons[0], LI_PROP_POLY_AREA), 0.5);
    // The initial value is computed from the model, not zero: the ring has 4 vertices, just as
    // half the unit square gave the area 0.5 above.
    EXPECT_EQ(*reinterpret_cast<LtNat32 *>(RlModelPlace(p, p->record, LI_PROP_PRIM_NVERTS)), 4u);
    EXPECT_EQ(LiPrimitiveSetContents(p, nullptr), 0x40000000u);
    EXPECT_EQ(LiPrimitiveSetContents(nullptr, wider), 0x40000000u);
    // Neither refused call has changed the contents.
    EXPECT_EQ(p->contents, wider);
}

TEST_F(Primitives, CountsAnswerReadsThoughNotStored)
{
    LtPrimitive p = Make(LiPrimTypeGetDefaultContents(3), 3);
    ASSERT_NE(p, nullptr);
    // The fifth vertex belongs to no polygon, which separates the two counts: the vertex count is
    // 5, while the polygons' corners come to 3 + 3 = 6, shared ones counted once per polygon.
    std::vector<void *> v = AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}});
    AddPolygon(p, {v[0], v[1], v[2]});
    AddPolygon(p, {v[0], v[2], v[3]});
    struct Case
    {
        LtNat32 id, expected;
    };
    // None of these needs a place in the type's contents. The line width has not been set, and
    // reads as 1.
    for (const Case &c : {Case{LI_PROP_PRIM_NVERTS, 5}, Case{LI_PROP_PRIM_NPOLYS, 2},
                          Case{LI_PROP_PRIM_NEDGES, 0}, Case{LI_PROP_PRIM_LINE_WIDTH, 1}}) {
        LtData value{};
        ASSERT_EQ(LiPrimitiveGetProperty(p, c.id, &value), 0u) << c.id;
        EXPECT_EQ(*static_cast<LtNat32 *>(value.value.ptr), c.expected) << c.id;
    }
    EXPECT_EQ(RlPrimitiveCountPolygonVertices(p), 6u);
    EXPECT_EQ(RlPrimitiveGetMarks(p), 0u);
    ASSERT_EQ(RlPrimitiveSetMarks(p, 1), 0u);
    EXPECT_EQ(RlPrimitiveGetMarks(p), 1u);
}

// A primitive's next and parent are links to primitives whichever call
// sets them: each setter's link is handed back by each getter, and a null
// link by none of them.
TEST_F(Primitives, LinksSetThroughAnySetterReadBackThroughAnyGetter)
{
    const LtNat32 links[] = {LI_PROP_PRIM_NEXT, LI_PROP_PRIM_PARENT};
    // The two links are added to the contents so that the record has a place for each.
    LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(3), 2, links);
    ASSERT_NE(contents, nullptr);
    LtPrimitive holder = Make(contents, 3), named = Make(contents, 3);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(named, nullptr);
    struct Setter
    {
        const char *name;
        // The calls report success differently, some by status 0 and some by true, so each wrapper
        // turns its result into true for success.
        bool (*set)(LtPrimitive, LtNat32, void *);
    };
    const Setter setters[] = {
        {"RlModelSetValue",
         [](LtPrimitive p, LtNat32 id, void *q) {
             LtData d{};
             d.type = LtTypeGenericPtr;
             d.value.ptr = q;
             return RlModelSetValue(p, kRlPrim, &p->record, id, &d) == 0;
         }},
        {"LiPrimitiveSetProperty",
         [](LtPrimitive p, LtNat32 id, void *q) {
             LtData d{};
             d.type = LtTypeGenericPtr;
             d.value.ptr = q;
             return LiPrimitiveSetProperty(p, id, &d) == 0;
         }},
        {"RlModelSetLink",
         [](LtPrimitive p, LtNat32 id, void *q) { return RlModelSetLink(p, p->record, id, q); }},
        {"RlPrimPropertyObjectSet",
         [](LtPrimitive p, LtNat32 id, void *q) { return RlPrimPropertyObjectSet(p, id, q) == 0; }},
    };
    struct Getter
    {
        const char *name;
        void *(*get)(LtPrimitive, LtNat32);
    };
    const Getter getters[] = {
        {"RlModelLink", [](LtPrimitive p, LtNat32 id) { return RlModelLink(p, p->record, id); }},
        {"LiPrimitiveGetProperty",
         [](LtPrimitive p, LtNat32 id) -> void * {
             LtData d{};
             if (LiPrimitiveGetProperty(p, id, &d) != 0 || !d.value.ptr)
                 return nullptr;
             // The property read gives the place of a key, which is looked up as the kind of
             // object this property links to. A failed read or a null place has already been
             // answered with null.
             return RlGeomKeyObjectAt(d.value.ptr, RlModelKeyKind(id));
         }},
        {"RlPrimPropertyObject", [](LtPrimitive p, LtNat32 id) { return RlPrimPropertyObject(p, id); }},
    };
    for (LtNat32 id : {LI_PROP_PRIM_NEXT, LI_PROP_PRIM_PARENT})
        for (const Setter &s : setters)
            for (const Getter &g : getters) {
                // The link is set and cleared anew for each of the 2 x 4 x 3 = 24 combinations, so
                // no getter can pass on a value left by an earlier setter.
                ASSERT_TRUE(s.set(holder, id, named)) << s.name << " " << id;
                EXPECT_EQ(g.get(holder, id), named) << s.name << " then " << g.name << ", property " << id;
                ASSERT_TRUE(s.set(holder, id, nullptr)) << s.name << " " << id;
                EXPECT_EQ(g.get(holder, id), nullptr) << s.name << " then " << g.name << ", property " << id;
            }
    // The property getter above looks its key up by this kind, so both links must be registered as
    // links to primitives.
    EXPECT_EQ(RlModelKeyKind(LI_PROP_PRIM_NEXT), LtNat32(kRlKeyPrimitive));
    EXPECT_EQ(RlModelKeyKind(LI_PROP_PRIM_PARENT), LtNat32(kRlKeyPrimitive));
}

} // namespace
