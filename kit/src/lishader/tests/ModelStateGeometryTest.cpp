// The geometry class of the model state over a real scene: one object per
// render primitive keyed by its tag, holding a copy of the primitive (a
// polygon without its rings or positions) on the material the materials
// class copied for that tag, and a copy of its texture space; compares by
// the shading state's primitive comparison; the memory estimate; a store
// stopped by the interrupt check.
#include "LightFixture.h"
#include "ModelStateFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "sh_compr.h"
#include "si_mscb.h"
#include "si_msgeo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

// The transforms module is not linked here: the program's stand-in of the
// transform getter reads the test's placings, and this setter files a
// copy's transform there under the copy's own tag (and takes it out for
// none), so a copy answers the transform its source had.
extern "C" _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive);
extern "C" LtNat32 __real_LiPrimitiveGetTag(_LtPrimitive *primitive) __attribute__((weak));
extern "C" LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, _LtTransform *transform)
{
    if (!transform) {
        TestPrimitivePlacings().erase(primitive);
        return 0;
    }
    const LtNat32 tag = __real_LiPrimitiveGetTag ? __real_LiPrimitiveGetTag(primitive) : 0;
    TestPrimitivePlacings()[primitive] = {tag, transform};
    return 0;
}

namespace
{

LtStatus InterruptNow(void)
{
    return 1;
}

// The references a shader has.
LtNat32 References(LtShader shader)
{
    LiShaderIncrementReferenceCount(shader);
    return LiShaderDecrementReferenceCount(shader);
}

class ModelStateGeometryTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        TestRenderList() = nullptr;
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                       .name = "grid space",
                                       .arguments = {{"spacing", RlDataReal(1, LtTypeFloat)}},
                                       .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                  0u);
        space = LiShaderCreate(kRlTextureSpaceClass, "grid space");
        ASSERT_NE(space, nullptr);
        ASSERT_EQ(LiShaderSetId(space, 30), 0u);
        red = Material(70, 1);
        blue = Material(80, 0);
    }
    void TearDown() override
    {
        for (LtModelState s : states)
            LiModelStateDestroy(s);
        states.clear();
        TestRenderList() = nullptr;
        RlShadingContextGet()->driverInterruptPoll = nullptr;
        scene.clear();
        for (LtPrimitive p : meshes) {
            TestPrimitivePlacings().erase(p);
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        }
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        LiShaderDestroy(space);
        ShadingTest::TearDown();
    }
    // A material of id with a "plain" colour shader of this red.
    LtMaterial Material(LtNat32 id, double r)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        materials.push_back(m);
        LtShader colour = LiShaderCreate(kRlColourClass, "plain");
        LtData c{};
        c.type = LtTypeColour;
        c.value.v[0] = r;
        EXPECT_EQ(LiShaderSetArg(colour, "colour", &c), 0u);
        EXPECT_EQ(LiMaterialSetShader(m, colour), 0u);
        LiShaderDestroy(colour);
        EXPECT_EQ(LiMaterialSetId(m, id), 0u);
        return m;
    }
    // A polygon primitive (kind 1) with one triangle, its vertices and
    // their positions, filed under tag, on material.
    LtPrimitive Triangle(LtNat32 tag, LtMaterial material)
    {
        const LtNat32 ids[] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT,  LI_PROP_PRIM_VERTS,
                               LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS, LI_PROP_POLY_NEXT};
        LtContents contents = LiContentsMatch(6, ids);
        EXPECT_NE(contents, nullptr);
        LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON) : nullptr;
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        meshes.push_back(p);
        TestPrimitivePlacings()[p] = {tag, nullptr};
        LtReference *ring = nullptr;
        const std::array<std::array<double, 3>, 3> corners = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
        for (const auto &corner : corners) {
            void *v = LiVertexCreate(p);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            LtData position = RlDataPointer(const_cast<double *>(corner.data()));
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        EXPECT_EQ(LiPrimitiveSetMaterial(p, material), 0u);
        return p;
    }
    // The render list: the test primitives, then the triangles.
    void Scene()
    {
        std::vector<_LtPrimitive *> all;
        for (const TestPrimitive &p : scene)
            all.push_back(p.Primitive());
        all.insert(all.end(), meshes.begin(), meshes.end());
        ring.assign(all.size(), {});
        for (size_t i = 0; i < all.size(); ++i)
            ring[i] = {&ring[(i + 1) % ring.size()], all[i]};
        TestRenderList() = ring.empty() ? nullptr : &ring.back();
    }
    // Tag 1 on red, tag 2 on blue with the texture space, tag 3 a triangle
    // on red.
    void SmallScene()
    {
        scene = {{1, nullptr, red}, {2, nullptr, blue, space}};
        Triangle(3, red);
        Scene();
    }
    LtModelState Stored()
    {
        LtModelState s = LiModelStateCreate();
        EXPECT_NE(s, nullptr);
        states.push_back(s);
        EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
        EXPECT_EQ(s->status, kRlModelStateStored);
        return s;
    }
    static LtModelStateObject Object(LtModelState s, LtNat32 classId, LtNat32 tag)
    {
        return LiModelStateClassGetObject(LiModelStateGetClass(s, classId), tag);
    }
    static RlPrimitiveShadingItem *Item(LtModelState s, LtNat32 tag)
    {
        LtModelStateObject o = Object(s, kRlClassGeometry, tag);
        return o ? static_cast<RlPrimitiveShadingItem *>(o->item) : nullptr;
    }
    static std::vector<LtNat32> Keys(LtModelStateClass c)
    {
        std::vector<LtNat32> keys;
        LtModelStateObject first = LiModelStateClassGetFirstObject(c);
        for (LtModelStateObject o = first; o && keys.size() < 16;) {
            keys.push_back(o->id);
            o = LiModelStateClassGetNextObject(c, o);
            if (o == first)
                break;
        }
        return keys;
    }
    static LtData Compare(LtModelState a, LtModelState b, LtNat32 objectId, LtNat32 request,
                          LtStatus *status = nullptr)
    {
        LtData selector = RlDataNat32(request, LtTypeEnum), answer{};
        const LtStatus s = LiModelStateCompare(a, b, kRlClassGeometry, objectId, &selector, &answer);
        if (status)
            *status = s;
        return answer;
    }
    static LtNat32 Properties(LtPrimitive p, std::vector<LtNat32> *ids)
    {
        LtNat32 count = 0;
        const LtNat32 *list = nullptr;
        const LtStatus status = LiPropertiesMatch(LiPrimitiveGetContents(p), &count, &list);
        ids->assign(list, list + count);
        return status;
    }
    std::vector<LtModelState> states;
    std::vector<LtMaterial> materials;
    std::vector<TestPrimitive> scene;
    std::vector<LtPrimitive> meshes;
    std::vector<RlGenericReference> ring;
    LtShader space = nullptr;
    LtMaterial red = nullptr, blue = nullptr;
};

TEST_F(ModelStateGeometryTest, EachPrimitiveIsACopyKeyedByItsTagOnTheMaterialsSnapshot)
{
    SmallScene();
    const LtNat32 spaceReferences = References(space), redReferences = red->references;
    LtModelState state = Stored();
    EXPECT_EQ(Keys(LiModelStateGetClass(state, kRlClassGeometry)), (std::vector<LtNat32>{1, 2, 3}));
    const _LtPrimitive *sources[] = {scene[0].Primitive(), scene[1].Primitive(), meshes[0]};
    for (LtNat32 tag = 1; tag <= 3; ++tag) {
        SCOPED_TRACE(tag);
        RlPrimitiveShadingItem *item = Item(state, tag);
        ASSERT_NE(item, nullptr);
        _LtPrimitive *copy = item->primitive;
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, sources[tag - 1]);
        EXPECT_EQ(LiPrimitiveGetTag(copy), tag);
        EXPECT_EQ(LiPrimitiveGetFlags(copy) & 0xF, LI_PRIM_TYPE_POLYGON);
        // The copy is on the materials class's copy for its tag, not on the
        // live material.
        auto *snapshot = static_cast<LtMaterial>(RlModelStateLookup(Object(state, kRlClassMaterials, tag)));
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(LiPrimitiveGetMaterial(copy), snapshot);
        EXPECT_EQ(LiMaterialGetId(snapshot), tag == 2 ? 80u : 70u);
        EXPECT_NE(snapshot, tag == 2 ? blue : red);
        // Its ancestors name the source.
        LtNat32 isAncestor = 0;
        EXPECT_EQ(LiPrimitiveIsAncestor(const_cast<_LtPrimitive *>(sources[tag - 1]), copy, &isAncestor), 0u);
        EXPECT_EQ(isAncestor, 1u);
        // The enquiry answers the copy.
        LtData value{};
        ASSERT_EQ(LiModelStateEnquire(state, kRlClassGeometry, tag, nullptr, &value), 0u);
        EXPECT_EQ(value.type, (LtNat32)LtTypeGenericPtr);
        EXPECT_EQ(value.value.ptr, copy);
    }
    // Only the second has a texture space: a copy with the shader's id, on
    // which its primitive copy is.
    EXPECT_EQ(Item(state, 1)->shader, nullptr);
    EXPECT_EQ(Item(state, 3)->shader, nullptr);
    LtShader spaceCopy = Item(state, 2)->shader;
    ASSERT_NE(spaceCopy, nullptr);
    EXPECT_NE(spaceCopy, space);
    EXPECT_EQ(LiShaderGetId(spaceCopy), 30u);
    EXPECT_EQ(LiPrimitiveGetTextureSpace(Item(state, 2)->primitive), spaceCopy);
    // The snapshot holds no reference of the live texture space or
    // material.
    EXPECT_EQ(References(space), spaceReferences);
    EXPECT_EQ(red->references, redReferences);

    // The triangle's copy keeps none of its rings, positions or texture
    // space; the source keeps all of them.
    std::vector<LtNat32> copied, source;
    ASSERT_EQ(Properties(Item(state, 3)->primitive, &copied), 0u);
    ASSERT_EQ(Properties(meshes[0], &source), 0u);
    for (LtNat32 id : {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_VERT_WORLD, LI_PROP_PRIM_TEXSPACE}) {
        EXPECT_EQ(std::count(copied.begin(), copied.end(), id), 0) << id;
    }
    for (LtNat32 id : {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_VERT_WORLD})
        EXPECT_EQ(std::count(source.begin(), source.end(), id), 1) << id;
    EXPECT_NE(RlModelFirst(meshes[0], LI_PROP_PRIM_POLYS), nullptr);
    EXPECT_EQ(RlModelFirst(Item(state, 3)->primitive, LI_PROP_PRIM_POLYS), nullptr);

    // Destroying the state gives back what the copies held.
    LiModelStateDestroy(state);
    states.clear();
    EXPECT_EQ(References(space), spaceReferences);
    EXPECT_EQ(red->references, redReferences);
}

// The copy's ancestors are its source, then the source's own ancestors
// (nearest first, the root last); the ring names the live primitives and
// does not hold them, so a state outlives the primitives it copied.
TEST_F(ModelStateGeometryTest, ACopyNamesItsSourceAndTheSourcesAncestors)
{
    TestPrimitive root{9, nullptr};
    scene = {{1, nullptr, red}};
    ASSERT_EQ(
        RlPrimitiveSetSourceReference(scene[0].Primitive(), LiGenericReferenceCreate(root.Primitive()), 1),
        0u);
    Scene();
    LtModelState kept = Stored();
    _LtPrimitive *copy = Item(kept, 1)->primitive;
    auto *ring = reinterpret_cast<RlGenericReference *>(LiPrimitiveGetAncestors(copy, 0));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(RingMembers(ring), (std::vector<void *>{scene[0].Primitive(), root.Primitive()}));
    EXPECT_EQ(LiPrimitiveGetRootParent(copy), root.Primitive());
    // The scene goes; the kept state still compares and is destroyed
    // without reading the primitives it named.
    scene.clear();
    Scene();
    LtModelState empty = Stored();
    EXPECT_EQ(Compare(kept, empty, 1, 0x50000).value.n32, 0x50001u);
    EXPECT_EQ(Compare(kept, empty, 0, 0x50000).value.n32, 0x50001u);
    EXPECT_EQ(LiModelStateDestroy(kept), 0u);
    states.erase(states.begin());
}

// A render list whose only node names no primitive (as when the scene is
// empty) stores no geometry object and succeeds.
TEST_F(ModelStateGeometryTest, AnEmptyRenderListStoresNoObject)
{
    LtModelState state = Stored();
    EXPECT_EQ(LiModelStateClassGetFirstObject(LiModelStateGetClass(state, kRlClassGeometry)), nullptr);
    LtModelState again = Stored();
    LtData same{};
    EXPECT_EQ(LiModelStateCompare(state, again, 0, 0, nullptr, &same), 0u);
    EXPECT_EQ(same.value.n32, 0x50000u);
}

TEST_F(ModelStateGeometryTest, CompareAnswersSameUntilAPrimitiveItsMaterialOrTextureSpaceChanges)
{
    SmallScene();
    LtModelState before = Stored(), same = Stored();
    // Tag 1 moves (gains a transform).
    _LtTransform *placed = reinterpret_cast<_LtTransform *>(&placed);
    TestPrimitivePlacings()[scene[0].Primitive()].transform = placed;
    LtModelState moved = Stored();
    TestPrimitivePlacings()[scene[0].Primitive()].transform = nullptr;
    // The triangle (tag 3) goes on blue.
    ASSERT_EQ(LiPrimitiveSetMaterial(meshes[0], blue), 0u);
    LtModelState recoloured = Stored();
    ASSERT_EQ(LiPrimitiveSetMaterial(meshes[0], red), 0u);
    // The texture space of tag 2 widens.
    LtData wider = RlDataReal(2, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(space, "spacing", &wider), 0u);
    LtModelState respaced = Stored();
    // The moved copy answers its source's transform.
    EXPECT_EQ(LiPrimitiveGetTransform(Item(moved, 1)->primitive), placed);
    EXPECT_EQ(LiPrimitiveGetTransform(Item(before, 1)->primitive), nullptr);

    struct Case
    {
        const char *what;
        LtModelState second;
        // Answers for tags 1, 2, 3 under 0x50000, and the masks under
        // 0x50090.
        std::array<LtNat32, 3> answers, masks;
    } const cases[] = {
        {"nothing changed", same, {0x50000, 0x50000, 0x50000}, {0, 0, 0}},
        {"tag 1 moved", moved, {0x50001, 0x50000, 0x50000}, {0x4, 0, 0}},
        {"tag 3 on another material", recoloured, {0x50000, 0x50000, 0x50001}, {0, 0, 0x1}},
        {"the texture space of tag 2 changed", respaced, {0x50000, 0x50001, 0x50000}, {0, 0x2, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (LtNat32 tag = 1; tag <= 3; ++tag) {
            for (LtNat32 request : {0u, 0x50000u, 0x50005u, 0x50004u}) {
                LtStatus status = 1;
                const LtData answer = Compare(before, c.second, tag, request, &status);
                EXPECT_EQ(status, 0u) << tag << " " << request;
                EXPECT_EQ(answer.type, (LtNat32)LtTypeEnum) << tag << " " << request;
                EXPECT_EQ(answer.value.n32, c.answers[tag - 1]) << tag << " " << request;
            }
            LtStatus status = 1;
            const LtData mask = Compare(before, c.second, tag, 0x50090, &status);
            EXPECT_EQ(status, 0u) << tag;
            EXPECT_EQ(mask.type, (LtNat32)LtTypeBitfield) << tag;
            EXPECT_EQ(mask.value.n32, c.masks[tag - 1]) << tag;
        }
        // The class compares as its first difference.
        const bool changed = c.second != same;
        EXPECT_EQ(Compare(before, c.second, 0, 0x50000).value.n32, changed ? 0x50001u : 0x50000u);
    }
}

TEST_F(ModelStateGeometryTest, APrimitiveOnOneSideOnlyComparesChanged)
{
    SmallScene();
    LtModelState three = Stored();
    scene.pop_back();
    Scene();
    LtModelState two = Stored();
    EXPECT_EQ(Item(two, 2), nullptr);
    struct Case
    {
        const char *what;
        LtModelState first, second;
        LtNat32 request, type, value;
    } const cases[] = {
        {"missing from the second", three, two, 0x50000, LtTypeEnum, 0x50001},
        {"missing from the first", two, three, 0x50000, LtTypeEnum, 0x50001},
        {"missing from the second, every difference", three, two, 0x50090, LtTypeBitfield, 31},
        {"missing from both", two, two, 0x50000, LtTypeEnum, 0x50000},
        {"missing from both, every difference", two, two, 0x50090, LtTypeBitfield, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtStatus status = 1;
        const LtData answer = Compare(c.first, c.second, 2, c.request, &status);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(answer.type, c.type);
        EXPECT_EQ(answer.value.n32, c.value);
    }
    // The class's membership differs, and the changed list names the
    // object the second lacks.
    EXPECT_EQ(Compare(three, two, 0, 0x50004).value.n32, 0x50001u);
    const LtData lacking = Compare(three, two, 0, 0x50002);
    ASSERT_EQ(lacking.type, (LtNat32)LtTypeGenericPtr);
    const std::vector<void *> listed = RingMembers(static_cast<RlGenericReference *>(lacking.value.ptr));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], Object(three, kRlClassGeometry, 2));
}

// 88 for a state, 92 for each of its ten classes, 4 for each object record
// plus its class's object size: the view (the view module's view size),
// foreground and background (32 each); then per primitive a materials
// object (4 + 360, its material copy without texture space, overrides or
// lights adding nothing), a geometry object (4 + 8 + 44 for the primitive
// copy, 32 more with a texture-space copy) and, with a texture space, a
// texture-spaces object (4 + 32).
TEST_F(ModelStateGeometryTest, TheMemoryEstimateCountsEachCopyAndItsTextureSpace)
{
    const LtNat32 kFresh = 88 + 10 * 92 + 4 + LiViewSize() + 36 + 36;
    constexpr LtNat32 kPlain = 364 + 56, kWithSpace = 364 + 56 + 32 + 36;
    struct Case
    {
        const char *what;
        std::vector<TestPrimitive> primitives;
        LtNat32 bytes;
    };
    const std::vector<Case> cases = {
        {"no primitive", {}, kFresh},
        {"one without a texture space", {{1, nullptr, red}}, kFresh + kPlain},
        {"one with a texture space", {{1, nullptr, red, space}}, kFresh + kWithSpace},
        {"both", {{1, nullptr, red}, {2, nullptr, blue, space}}, kFresh + kPlain + kWithSpace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scene = c.primitives;
        Scene();
        LtModelState state = Stored();
        EXPECT_EQ(LiModelStateMemory(state), c.bytes);
    }
    LtModelState both = states.back();
    EXPECT_EQ(RlModelStateItemMemory(Object(both, kRlClassGeometry, 1)), 0u);
    EXPECT_EQ(RlModelStateItemMemory(Object(both, kRlClassGeometry, 2)), 32u);
}

TEST_F(ModelStateGeometryTest, AnInterruptedStoreFailsTheClassAndNamesIt)
{
    SmallScene();
    RecordDiagnostics();
    RlShadingContextGet()->driverInterruptPoll = reinterpret_cast<LtFunc>(InterruptNow);
    LtModelState s = LiModelStateCreate();
    ASSERT_NE(s, nullptr);
    states.push_back(s);
    // A selective store of the geometry class alone (selection bit 0x20).
    LtData select = RlDataNat32(0x20, LtTypeEnum);
    EXPECT_EQ(LiModelStateStore(s, 0x50001, &select), 0x40u);
    RlShadingContextGet()->driverInterruptPoll = nullptr;
    EXPECT_EQ(s->status, kRlModelStateStoreFailed);
    LtModelStateClass held = LiModelStateGetClass(s, kRlClassGeometry);
    EXPECT_EQ(held->status, kRlModelStateStoreFailed);
    // The object made before the interrupt stays.
    EXPECT_EQ(Keys(held), (std::vector<LtNat32>{1}));
    auto posted = RecordedWith(1167);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000000u);
    ASSERT_EQ(posted[0].arguments.size(), 1u);
    EXPECT_STREQ(posted[0].arguments[0].value.str, "GEOMETRY");
    // A failed state cannot be compared.
    LtModelState stored = Stored();
    LtData answer{};
    EXPECT_EQ(LiModelStateCompare(stored, s, kRlClassGeometry, 1, nullptr, &answer), 0x40000012u);
    EXPECT_EQ(answer.type, (LtNat32)LtTypeGenericPtr);

    // The next store purges what was left and fills the class.
    EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
    EXPECT_EQ(held->status, kRlModelStateStored);
    EXPECT_EQ(Keys(held), (std::vector<LtNat32>{1, 2, 3}));
    EXPECT_EQ(Compare(stored, s, 0, 0x50000).value.n32, 0x50000u);
}

} // namespace
