// Primitive entities and the entity bindings of kit primitives: the cube
// markers against bounds and face normals computed with numpy, groups that
// expand to their visible children, geometry ids checked by kind, bound
// materials and texture spaces that follow their entities (and go with
// them), shared binding records, and both stored forms with damaged input.
#include "../../lirlaio/tests/CallerStore.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcArchiveOptions.h"
#include "SessionManagerFixture.h"
#include "ligeom.h"
#include "lishader.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_arciv.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_light.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

LtStatus RlPrimitiveEntityRead(LtEntity entity, void *stream, void **data);

namespace
{

// Reals compare within this: the cube's values are exact, the tolerance
// only keeps the checks free of printing and rounding choices.
constexpr double kTolerance = 1e-12;

std::vector<std::pair<LtPrimitive, LtNat32>> &Changes()
{
    static std::vector<std::pair<LtPrimitive, LtNat32>> changes;
    return changes;
}

// The tests' texture-space prototypes, listed in the shader index as a
// texture-space entity's description needs: "planar", and "planar once",
// whose instances are made until a test refuses every later one, so that an
// entity made before cannot have its shader copied for rendering.
constexpr LtNat32 kPlanarIndex = 900, kPlanarOnceIndex = 901;

bool &InstancesRefused()
{
    static bool refused = false;
    return refused;
}

LtStatus PlanarOnceCreate(void *)
{
    return InstancesRefused() ? 2 : 0;
}

LtStatus RecordChange(LtPrimitive primitive, LtNat32 bits)
{
    Changes().emplace_back(primitive, bits);
    return 0;
}

_LtEntityMask *Mask(std::vector<LtNat32> classes)
{
    return RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, static_cast<LtNat32>(classes.size()), classes.data());
}

LtPrimitiveCell *MarkerData(uintptr_t marker)
{
    return reinterpret_cast<LtPrimitiveCell *>(marker);
}

class Primitives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntryVirtualMachine,
              LiEntryShader, LiEntrySuperLiteShaders, LiEntryInterfaces, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        TestShaderDefine(0x50005, "planar", 1, {});
        TestShaderDefine(0x50005, "planar once", 1, {}, {}, {},
                         {{5, reinterpret_cast<LtFunc>(PlanarOnceCreate)}});
        FakeShaderIndex()[kPlanarIndex] = {0x50005, "planar"};
        FakeShaderIndex()[kPlanarOnceIndex] = {0x50005, "planar once"};
        FakeShaderIndexInstall();
        m_primitives = LivePrimitiveCount();
        m_entities = RlEntityLiveCount();
        Changes().clear();
        ASSERT_EQ(RlPrimitiveSetChangeCallback(RecordChange), 0u);
    }
    void TearDown() override
    {
        for (LtEntity e : m_materialEntities)
            if (!RlEntityIsDestroyed(e))
                LiEntityDestroy(e);
        for (LtMaterial m : m_materials)
            LiMaterialDestroy(m);
        for (LtShader s : m_shaders)
            LiShaderDestroy(s);
        EXPECT_EQ(RlEntityLiveCount(), m_entities);
        if (g_rlRegistry)
            LiSystemTerminate();
        FakeShaderIndexClear();
        InstancesRefused() = false;
        EXPECT_EQ(LivePrimitiveCount(), m_primitives) << "every kit primitive made is given back";
    }
    LtEntity Material(const char *name)
    {
        m_materials.push_back(LiMaterialCreate());
        m_materialEntities.push_back(LiEntityCreateMaterial(name, m_materials.back()));
        return m_materialEntities.back();
    }
    // A texture-space entity, destroyed with the fixture.
    LtEntity TextureSpace(const char *name, const char *prototype = "planar")
    {
        m_shaders.push_back(LiShaderCreate(0x50005, prototype));
        m_materialEntities.push_back(LiEntityCreateTextureSpace(name, m_shaders.back()));
        return m_materialEntities.back();
    }
    static LtPrimitive Triangle() { return TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}); }
    static LtPrimitive KitPrimitive(LtEntity e)
    {
        LtData out{};
        EXPECT_EQ(LiEntityGetVariable(e, 0xA00002, &out), 0u);
        return static_cast<LtPrimitive>(out.value.ptr);
    }
    static std::array<double, 6> Bounds(LtEntity e)
    {
        LtData out{};
        std::array<double, 6> b{};
        EXPECT_EQ(LiEntityGetVariable(e, 0xA00009, &out), 0u);
        if (out.value.ptr)
            std::memcpy(b.data(), out.value.ptr, sizeof b);
        return b;
    }
    static void ExpectBounds(const std::array<double, 6> &got, const std::array<double, 6> &want,
                             const std::string &what)
    {
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], kTolerance) << what << " bound " << i;
    }
    // The primitives an instance made by expanding holds.
    static std::vector<LtPrimitive> Members(LtReference *expanded)
    {
        std::vector<LtPrimitive> out;
        LtReference *ring =
            expanded ? TestInstanceMembers(static_cast<LtPrimitive>(expanded->object)) : nullptr;
        // The members run from the node after the ring's handle.
        for (LtReference *n = ring ? ring->next : nullptr; n; n = n->next) {
            out.push_back(static_cast<LtPrimitive>(n->object));
            if (n == ring)
                break;
        }
        return out;
    }
    static void DropExpansion(LtReference *expanded)
    {
        if (expanded)
            LiPrimitiveReferenceDestroy(expanded, 1);
    }
    int m_primitives = 0;
    LtNat32 m_entities = 0;
    std::vector<LtMaterial> m_materials;
    std::vector<LtEntity> m_materialEntities;
    std::vector<LtShader> m_shaders;
};

struct Face
{
    double normal[3], centroid[3];
};

// Expected values from numpy: bounds as min and max of the corners, each
// face's unit normal as the cross product of its first two edges, and its
// centroid as the mean of its corners. Every face is wound the same way
// (its normal points into the cube).
TEST_F(Primitives, MarkersTwoToFourAreTheBottomSidesAndTopOfTheUnitCube)
{
    struct Case
    {
        LtNat32 marker;
        std::array<double, 6> bounds;
        std::vector<Face> faces;
    } cases[] = {
        {2, {-0.5, 0.5, -0.5, 0.5, -0.5, -0.5}, {{{0, 0, 1}, {0, 0, -0.5}}}},
        {3,
         {-0.5, 0.5, -0.5, 0.5, -0.5, 0.5},
         {{{-1, 0, 0}, {0.5, 0, 0}},
          {{0, -1, 0}, {0, 0.5, 0}},
          {{1, 0, 0}, {-0.5, 0, 0}},
          {{0, 1, 0}, {0, -0.5, 0}}}},
        {4, {-0.5, 0.5, -0.5, 0.5, 0.5, 0.5}, {{{0, 0, -1}, {0, 0, 0.5}}}},
    };
    for (const Case &c : cases) {
        const std::string what = "marker " + std::to_string(c.marker);
        LtEntity e = LiEntityCreatePrimitive("marker", 1, MarkerData(c.marker));
        ASSERT_NE(e, nullptr) << what;
        ExpectBounds(Bounds(e), c.bounds, what);
        LtPrimitive p = KitPrimitive(e);
        ASSERT_NE(p, nullptr) << what;
        LtReference *expanded = TestProceduralExpand(p);
        std::vector<LtPrimitive> members = Members(expanded);
        ASSERT_EQ(members.size(), 1u) << what;
        LtPrimitive mesh = members[0];
        const std::vector<void *> polygons = TestPolygons(mesh);
        ASSERT_EQ(polygons.size(), c.faces.size()) << what;
        for (size_t f = 0; f < c.faces.size(); ++f) {
            std::vector<std::array<double, 3>> v;
            for (void *vertex : TestPolygonVertices(mesh, polygons[f]))
                v.push_back(TestPosition(mesh, vertex));
            ASSERT_EQ(v.size(), 4u) << what;
            double a[3], b[3], n[3], centroid[3] = {};
            for (int i = 0; i < 3; ++i) {
                a[i] = v[1][i] - v[0][i];
                b[i] = v[2][i] - v[1][i];
                for (const auto &x : v)
                    centroid[i] += x[i] / 4;
            }
            n[0] = a[1] * b[2] - a[2] * b[1];
            n[1] = a[2] * b[0] - a[0] * b[2];
            n[2] = a[0] * b[1] - a[1] * b[0];
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(n[i] / length, c.faces[f].normal[i], kTolerance) << what << " face " << f;
                EXPECT_NEAR(centroid[i], c.faces[f].centroid[i], kTolerance) << what << " face " << f;
            }
        }
        DropExpansion(expanded);
        EXPECT_EQ(LiEntityDestroy(e), 0u);
    }
}

TEST_F(Primitives, GeometryIdsAreCheckedAgainstTheKind)
{
    LtEntity marker = LiEntityCreatePrimitive("marker", 1, MarkerData(3));
    LtEntity group = LiEntityCreatePrimitive("group", 4, nullptr);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(group, nullptr);
    struct Case
    {
        LtEntity entity;
        LtNat32 id;
        LtStatus status;
        LtNat32 after;
    } cases[] = {
        {marker, 300, 0x20000012, 3},
        {marker, 253, 0x20000012, 3},
        {marker, 0, 0x20000012, 3},
        {marker, 252, 0, 252},
        {marker, 2, 0, 2},
        {group, 5, 0x20000012, 0},
        {group, 252, 0x20000012, 0},
        {group, 300, 0, 300},
        {group, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const LtData id = RlDataNat32(c.id, LtTypeNat32);
        EXPECT_EQ(LiEntitySetVariable(c.entity, 0xA08005, &id), c.status) << c.id;
        LtData out{};
        EXPECT_EQ(LiEntityGetVariable(c.entity, 0xA08005, &out), 0u);
        EXPECT_EQ(out.value.n32, c.after) << c.id;
    }
    // A real where a word belongs is refused by type.
    LtData real{};
    real.type = LtTypeDouble;
    real.value.d = 3;
    EXPECT_EQ(LiEntitySetVariable(marker, 0xA08005, &real), 0x20000012u);
    // Marker numbers at creation follow the same rule.
    for (uintptr_t bad : {uintptr_t(0), uintptr_t(253), uintptr_t(300)})
        EXPECT_EQ(LiEntityCreatePrimitive("bad", 1, MarkerData(bad)), nullptr) << bad;
    // Marker 3 expands to one instance of the four-sided mesh.
    const LtData three = RlDataNat32(3, LtTypeNat32);
    ASSERT_EQ(LiEntitySetVariable(marker, 0xA08005, &three), 0u);
    LtReference *expanded = TestProceduralExpand(KitPrimitive(marker));
    std::vector<LtPrimitive> members = Members(expanded);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(TestPolygons(members[0]).size(), 4u);
    EXPECT_EQ(TestVertices(members[0]).size(), 8u);
    DropExpansion(expanded);
    EXPECT_EQ(LiEntityDestroy(marker), 0u);
    EXPECT_EQ(LiEntityDestroy(group), 0u);
}

// The transform variable goes through the transforms module's calls, which
// the session manager takes from the module at start: the entity keeps a
// copy of its own and hands it to its kit primitive, whether that is made
// before or after the transform is set; clearing it clears the primitive's.
TEST_F(Primitives, ATransformSetOnAnEntityPlacesItsKitPrimitive)
{
    ASSERT_EQ(LiModuleIsInitialised(15, 0), 0u);
    // Opening the manager runs its start step, which binds the calls.
    UseShippedShaderIndex();
    ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    m_entities = RlEntityLiveCount(); // what the opening makes lives until terminate
    const int transformsBefore = FakeTransformsLive();
    for (bool primitiveFirst : {false, true}) {
        const std::string what = primitiveFirst ? "primitive made first" : "transform set first";
        LtEntity e = LiEntityCreatePrimitive("box", 1, MarkerData(3));
        ASSERT_NE(e, nullptr) << what;
        if (primitiveFirst) {
            ASSERT_NE(KitPrimitive(e), nullptr) << what;
        }
        LtTransform t = LiTransformCreate();
        const LtFloat move[3] = {1, -2, 3.5};
        ASSERT_EQ(LiTransformTranslate(t, move), 0u) << what;
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = t;
        ASSERT_EQ(LiEntitySetVariable(e, 0xA08007, &value), 0u) << what;
        LtData held{};
        ASSERT_EQ(LiEntityGetVariable(e, 0xA08007, &held), 0u) << what;
        EXPECT_NE(held.value.ptr, nullptr) << what;
        EXPECT_NE(held.value.ptr, t) << what << ": the entity holds a copy of its own";
        // The caller's transform goes; the entity's and the primitive's stay.
        ASSERT_EQ(LiTransformDestroy(t), 0u) << what;
        LtPrimitive p = KitPrimitive(e);
        ASSERT_NE(p, nullptr) << what;
        LtTransform placed = LiPrimitiveGetTransform(p);
        ASSERT_NE(placed, nullptr) << what;
        const LtFloat origin[3] = {0, 0, 0}, corner[3] = {0.5, 0.5, -0.5};
        const std::array<std::array<LtFloat, 3>, 2> want = {{{1, -2, 3.5}, {1.5, -1.5, 3}}};
        for (int i = 0; i < 2; ++i) {
            LtFloat out[3];
            ASSERT_EQ(LiTransformPoint(out, i ? corner : origin, placed), 0u) << what;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out[k], want[i][k], kTolerance) << what << " point " << i << " axis " << k;
        }
        const LtData none{LtTypeGenericPtr, {}};
        ASSERT_EQ(LiEntitySetVariable(e, 0xA08007, &none), 0u) << what;
        ASSERT_EQ(LiEntityGetVariable(e, 0xA08007, &held), 0u) << what;
        EXPECT_EQ(held.value.ptr, nullptr) << what;
        EXPECT_EQ(LiPrimitiveGetTransform(p), nullptr) << what;
        EXPECT_EQ(LiEntityDestroy(e), 0u) << what;
        EXPECT_EQ(FakeTransformsLive(), transformsBefore) << what << ": every copy is given back";
    }
}

TEST_F(Primitives, AGroupExpandsToItsVisibleChildrenAndUnitesTheirBounds)
{
    // Bottom, top and a wider sphere (marker 8: radius 0.866 about the
    // origin).
    LtEntity bottom = LiEntityCreatePrimitive("bottom", 1, MarkerData(2));
    LtEntity top = LiEntityCreatePrimitive("top", 1, MarkerData(4));
    LtEntity wide = LiEntityCreatePrimitive("wide", 1, MarkerData(8));
    const std::array<double, 6> sphere = Bounds(wide);
    EXPECT_GT(sphere[1], 0.8);
    EXPECT_LT(sphere[0], -0.8);
    LtEntityRef list = LiEntityRefPrepend(nullptr, wide);
    list = LiEntityRefPrepend(list, top);
    list = LiEntityRefPrepend(list, bottom);
    LtEntity group = LiEntityCreatePrimitive("group", 4, reinterpret_cast<LtPrimitiveCell *>(list));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(RlEntityGetParent(wide), group);
    LtData chain{};
    ASSERT_EQ(LiEntityGetVariable(group, 0xA00008, &chain), 0u);
    std::vector<LtEntity> chained;
    for (LtEntity c = RlEntityListFirst(static_cast<RlEntityList *>(chain.value.ptr)); c;
         c = RlEntityListNext(c))
        chained.push_back(c);
    EXPECT_EQ(chained, (std::vector<LtEntity>{bottom, top, wide}));
    const double r = 0.8660254037844386;
    ExpectBounds(Bounds(group), {sphere[0], sphere[1], sphere[2], sphere[3], -r, r}, "all three");
    // Switched off by its flags: action 0x8010 runs first.
    const LtData off = RlDataNat32(0x1, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(wide, 0xA0C001, &off), 0u);
    ExpectBounds(Bounds(group), {-0.5, 0.5, -0.5, 0.5, -0.5, 0.5}, "two visible");
    LtReference *expanded = TestProceduralExpand(KitPrimitive(group));
    const std::vector<LtPrimitive> members = Members(expanded);
    EXPECT_EQ(members, (std::vector<LtPrimitive>{KitPrimitive(bottom), KitPrimitive(top)}));
    DropExpansion(expanded);
    // Switched off too, the group has no visible bounds.
    LtData down = RlDataNat32(0, LtTypeBitfield);
    ASSERT_EQ(LiEntityAction(bottom, 0x8010, &down), 0u);
    ASSERT_EQ(LiEntityAction(top, 0x8010, &down), 0u);
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(group, 0xA00009, &out), 2u);
    EXPECT_EQ(LiEntityDestroy(group), 0u);
}

TEST_F(Primitives, DestroyingABoundMaterialUnbindsItEverywhereWithRoleTablesOn)
{
    LtData mask{};
    mask.type = LtTypeGenericPtr;
    mask.value.ptr = Mask({3, 13, 16});
    ASSERT_EQ(LiControlSet(0x17000B, &mask), 0u);
    LtEntity m = Material("M");
    LtPrimitive p = Triangle(), q = Triangle();
    ASSERT_EQ(LiPrimitiveSetEntity(p, 3, m), 0u);
    ASSERT_EQ(LiPrimitiveSetEntity(q, 3, m), 0u);
    EXPECT_EQ(LiPrimitiveGetMaterial(p), m_materials[0]);
    EXPECT_EQ(LiPrimitiveGetEntity(p, 3), m);
    ASSERT_EQ(Changes().size(), 2u);
    EXPECT_EQ(Changes()[0], std::make_pair(p, LtNat32(0x01)));
    LtReference *ring = RlPrimitiveRoleRing(RlBindMaterial, m);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->next->next, ring) << "P and Q in M's ring";
    Changes().clear();
    EXPECT_EQ(LiEntityDestroy(m), 0u);
    for (LtPrimitive x : {p, q}) {
        EXPECT_EQ(LiPrimitiveGetEntity(x, 3), nullptr);
        // A primitive of no material of its own shades with the default.
        EXPECT_EQ(LiPrimitiveGetMaterial(x), RlMaterialDefault());
        EXPECT_LT(LiContentsFindOffset(LiPrimitiveGetContents(x), 271), 0) << "the material property goes";
    }
    EXPECT_EQ(RlPrimitiveRoleRing(RlBindMaterial, m), nullptr);
    EXPECT_EQ(Changes().size(), 2u);
    LiPrimitiveDestroy(p);
    LiPrimitiveDestroy(q);
}

TEST_F(Primitives, RoleTablesFollowTheTrackingMask)
{
    LtData mask{};
    mask.type = LtTypeGenericPtr;
    struct Case
    {
        _LtEntityMask *mask;
        bool material, space, radiosity;
    } cases[] = {
        {Mask({3}), true, false, false},
        {Mask({13, 16}), false, true, true},
        {kRlMaskNone, false, false, false},
    };
    for (const Case &c : cases) {
        mask.value.ptr = c.mask;
        ASSERT_EQ(LiControlSet(0x17000B, &mask), 0u);
        EXPECT_EQ(RlPrimitiveRoleTableExists(RlBindMaterial), c.material);
        EXPECT_EQ(RlPrimitiveRoleTableExists(RlBindTextureSpace), c.space);
        EXPECT_EQ(RlPrimitiveRoleTableExists(RlBindRadiosity), c.radiosity);
        LtData out{};
        ASSERT_EQ(LiControlGet(0x17000B, &out), 0u);
        EXPECT_EQ(out.value.ptr, c.mask);
    }
}

// An entity that answers for a role but cannot give its kit object: the
// caller learns that nothing was bound.
TEST_F(Primitives, AnEntityThatCannotGiveItsTextureSpaceIsRefusedWithTheHandlersStatus)
{
    LtEntity t = TextureSpace("T", "planar once");
    ASSERT_NE(t, nullptr);
    // Its shader cannot be copied for rendering: the entity's preparation
    // fails and it has no texture space to give.
    InstancesRefused() = true;
    LtPrimitive p = Triangle();
    EXPECT_EQ(RlPrimitiveSetEntityRole(p, 13, t, 1), 0x20000012u);
    EXPECT_EQ(LiPrimitiveSetEntity(p, 13, t), 0x20000012u);
    EXPECT_EQ(RlPrimitiveBindingOf(p), nullptr);
    EXPECT_EQ(LiPrimitiveGetTextureSpace(p), nullptr);
    EXPECT_TRUE(Changes().empty());
    // An entity that answers no role at all.
    LtEntity scene = LiEntityCreateScene("s");
    EXPECT_EQ(RlPrimitiveSetEntityRole(p, 0, scene, 1), 0x20000012u);
    LiPrimitiveDestroy(p);
    EXPECT_EQ(LiEntityDestroy(scene), 0u);
}

TEST_F(Primitives, CopiesShareOneBindingRecord)
{
    LtEntity m = Material("M");
    LtPrimitive p = Triangle();
    ASSERT_EQ(LiPrimitiveSetEntity(p, 3, m), 0u);
    LtPrimitive q = LiPrimitiveCopy(p, LiPrimitiveGetContents(p));
    RlPrimitiveBinding *record = RlPrimitiveBindingOf(p);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(RlPrimitiveBindingOf(q), record);
    EXPECT_EQ(record->shares, 2u);
    // Each primitive holds a key of its own for the shared record; a key
    // goes with its primitive, so none is left naming the freed record.
    auto keyOf = [](LtPrimitive x) {
        LtData d{};
        return LiPrimitiveGetProperty(x, 330, &d) == 0 ? RlGeomKeyAt(d.value.ptr) : 0u;
    };
    const LtNat32 pKey = keyOf(p), qKey = keyOf(q);
    EXPECT_NE(pKey, qKey);
    LiPrimitiveDestroy(p);
    EXPECT_EQ(RlGeomKeyFind(pKey, kRlKeyGeneric), nullptr);
    EXPECT_EQ(RlGeomKeyFind(qKey, kRlKeyGeneric), record);
    EXPECT_EQ(record->shares, 1u);
    EXPECT_EQ(LiPrimitiveGetEntity(q, 3), m);
    LiPrimitiveDestroy(q);
    EXPECT_EQ(RlGeomKeyFind(qKey, kRlKeyGeneric), nullptr);
}

TEST_F(Primitives, UpdatesReportWhatBoundEntitiesChanged)
{
    LtEntity t = TextureSpace("T");
    LtPrimitive p = Triangle();
    ASSERT_EQ(LiPrimitiveSetEntity(p, 13, t), 0u);
    // Once the update has seen the entity's stamp, nothing changed is
    // nothing reported.
    RlPrimitiveUpdateTree(p, kRlEveryClass, 0x1F);
    Changes().clear();
    EXPECT_EQ(RlPrimitiveUpdateTree(p, kRlEveryClass, 0x1F), 0u);
    EXPECT_TRUE(Changes().empty());
    // A change of the entity is reported once, as the texture-space bit.
    ASSERT_EQ(RlEntityMarkChanged(t), 0u);
    EXPECT_EQ(RlPrimitiveUpdateTree(p, Mask({3}), 0x1F), 0u) << "a mask without class 13";
    EXPECT_EQ(RlPrimitiveUpdateTree(p, kRlEveryClass, 0x1F), 0x8000000u);
    EXPECT_EQ(RlPrimitiveUpdateTree(p, kRlEveryClass, 0x1F), 0u);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0], std::make_pair(p, LtNat32(0x02)));
    // A stored path that names no entity reports the texture-space bit
    // every time it is wanted.
    RlPrimitiveBinding *record = RlPrimitiveBindingOf(p);
    ASSERT_NE(record, nullptr);
    record->value[RlBindTextureSpace] = LiGStringCreate("no/such/entity");
    record->state[RlBindTextureSpace] = 0;
    Changes().clear();
    EXPECT_EQ(RlPrimitiveUpdateTree(p, kRlEveryClass, 0x1F), 0x8000000u);
    EXPECT_EQ(RlPrimitiveUpdateTree(p, kRlEveryClass, 0x02), 0x8000000u);
    EXPECT_EQ(RlPrimitiveUpdateTree(p, kRlEveryClass, 0x01), 0u);
    ASSERT_EQ(Changes().size(), 2u);
    EXPECT_EQ(Changes()[0].second, 0x02u);
    EXPECT_EQ(LiPrimitiveGetEntity(p, 13), nullptr);
    LiPrimitiveDestroy(p);
}

// The object-stream form of property 330: a mask word of filled slots and
// one path per slot.
TEST_F(Primitives, AStoredTextureSpaceBindingHoldsItsPathAndResolvesOnFirstLookup)
{
    LtData mask{};
    mask.type = LtTypeGenericPtr;
    mask.value.ptr = Mask({13});
    ASSERT_EQ(LiControlSet(0x17000B, &mask), 0u);
    // Paths are found from the archive root they start with.
    LtEntity folder = LiEntityCreateDirectory("Textures", nullptr);
    LtEntity t = TextureSpace("Grain");
    LtEntity archive = RlArchiveEntityCreate(nullptr, nullptr, folder);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(LiEntitySetEntity(folder, t, nullptr, 0x20000), 0u);
    const std::string path = RlEntityGetPath(t, 0);
    LtPrimitive p = Triangle();
    ASSERT_EQ(LiPrimitiveSetEntity(p, 13, t), 0u);
    // The values go through the IO manager's object calls, here into the
    // tagged archive over a caller store.
    ASSERT_EQ(LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(StoreRead)), 0u);
    ASSERT_EQ(LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
    ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
    LtData archiveOnly = RlDataNat32(3, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0x950001, &archiveOnly), 0u);
    auto write = reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(TestPropertyCallBack(330, 32));
    auto read = reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(TestPropertyCallBack(330, 28));
    ASSERT_NE(write, nullptr);
    ASSERT_NE(read, nullptr);
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    EXPECT_EQ(write(p, &store), 0u);
    ASSERT_EQ(LiObjectClose(&store), 0u);
    const Bytes bytes = store.bytes;

    LtPrimitive q = Triangle();
    store.at = 0;
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    EXPECT_EQ(read(q, &store), 0u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
    RlPrimitiveBinding *record = RlPrimitiveBindingOf(q);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state[RlBindTextureSpace], 0u);
    EXPECT_EQ(static_cast<const char *>(record->value[RlBindTextureSpace]), path);
    EXPECT_EQ(record->value[RlBindMaterial], nullptr);
    EXPECT_EQ(RlPrimitiveRoleRing(RlBindTextureSpace, t)->next->object, p) << "only P so far";
    EXPECT_EQ(LiPrimitiveGetEntity(q, 13), t);
    EXPECT_EQ(record->state[RlBindTextureSpace], 3u);
    LtReference *ring = RlPrimitiveRoleRing(RlBindTextureSpace, t);
    ASSERT_NE(ring, nullptr);
    EXPECT_NE(ring->next, ring) << "Q joined T's ring";

    // Short stores fail and leave no record.
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t(0)}) {
        LtPrimitive x = Triangle();
        CallerStore shorter;
        shorter.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        if (LiObjectOpen(&shorter, 1) == 0) {
            EXPECT_NE(read(x, &shorter) & 2, 0u) << cut;
            LiObjectClose(&shorter);
        }
        EXPECT_EQ(RlPrimitiveBindingOf(x), nullptr) << cut;
        LiPrimitiveDestroy(x);
    }
    LiPrimitiveDestroy(p);
    LiPrimitiveDestroy(q);
    // The archive's root goes with the archive.
    EXPECT_EQ(LiEntityDestroy(archive), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(folder));
}

TEST_F(Primitives, RolesOfAnEntityPrimitiveAreItsChildren)
{
    LtEntity e = LiEntityCreatePrimitive("box", 1, MarkerData(3));
    LtEntity first = Material("first"), second = Material("second");
    // Without flag 0x2 a plain material is not taken directly.
    EXPECT_EQ(LiEntitySetEntity(e, first, nullptr, 0x20001), 0x20000012u);
    const LtData direct = RlDataNat32(0x2, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(e, 0xA0C001, &direct), 0u);
    EXPECT_EQ(LiEntitySetEntity(e, first, nullptr, 0x20001), 0u);
    LtPrimitive p = KitPrimitive(e);
    ASSERT_EQ(LiPrimitiveSetEntity(p, 3, first), 0u);
    EXPECT_EQ(LiPrimitiveGetEntity(p, 3), first);
    EXPECT_EQ(RlEntityGetParent(first), e);
    EXPECT_EQ(LiPrimitiveGetMaterial(p), m_materials[0]);
    EXPECT_EQ(LiPrimitiveGetEntity(p, 10), e);
    // A second material takes the role and the first one goes.
    ASSERT_EQ(LiPrimitiveSetEntity(p, 3, second), 0u);
    EXPECT_EQ(LiPrimitiveGetEntity(p, 3), second);
    EXPECT_TRUE(RlEntityIsDestroyed(first));
    EXPECT_EQ(LiPrimitiveGetMaterial(p), m_materials[1]);
    LtData out{};
    ASSERT_EQ(LiEntityGetVariable(e, 0xA00003, &out), 0u);
    EXPECT_EQ(out.value.ptr, m_materials[1]);
    LtEntityRef children = nullptr;
    EXPECT_EQ(LiEntityGetChildren(e, nullptr, 0, &children), 1);
    LiEntityRefDestroy(children);
    EXPECT_EQ(LiEntityDestroy(e), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(second));
}

// ---- Stored forms -----------------------------------------------------------

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

class PrimitiveStorage : public Primitives, public ::testing::WithParamInterface<LtNat32>
{
protected:
    void SetUp() override
    {
        Primitives::SetUp();
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = GetParam();
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    // A directory holding a switched-off bottom and a top of geometry id 4.
    LtEntity Tree()
    {
        LtEntity top = LiEntityCreateDirectory("top", nullptr);
        LtEntity bottom = LiEntityCreatePrimitive("bottom", 1, MarkerData(2));
        LtEntity lid = LiEntityCreatePrimitive("lid", 1, MarkerData(4));
        const LtData off = RlDataNat32(0x3, LtTypeBitfield);
        EXPECT_EQ(LiEntitySetVariable(bottom, 0xA0C001, &off), 0u);
        EXPECT_EQ(LiEntitySetEntity(top, bottom, nullptr, 0x20000), 0u);
        EXPECT_EQ(LiEntitySetEntity(top, lid, nullptr, 0x20000), 0u);
        return top;
    }
    static std::string Describe(LtEntity top)
    {
        std::string out;
        LtEntityRef children = nullptr;
        LiEntityGetChildren(top, nullptr, 0x1000000, &children);
        for (LtEntityRef c = children; c; c = c->next) {
            LtData flags{}, id{};
            LiEntityGetVariable(c->entity, 0xA0C001, &flags);
            LiEntityGetVariable(c->entity, 0xA08005, &id);
            out += std::string(RlEntityGetName(c->entity)) + " flags " + std::to_string(flags.value.n32) +
                   " id " + std::to_string(id.value.n32) +
                   (RlEntityIsOfType(c->entity, 10) ? " primitive" : "") + "\n";
        }
        LiEntityRefDestroy(children);
        return out;
    }
};

TEST_P(PrimitiveStorage, ATreeOfPrimitivesComesBackAsItWasWritten)
{
    LtEntity top = Tree();
    const std::string before = Describe(top);
    // Each child went in front of the one bound before it.
    EXPECT_EQ(before, "lid flags 0 id 4 primitive\nbottom flags 3 id 2 primitive\n");
    CallerStore store;
    ASSERT_EQ(LiEntityWrite(top, &store, StoreWrite, 0), 0u);
    store.at = 0;
    LtEntity back = LiEntityRead(&store, StoreRead, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Describe(back), before);
    ExpectBounds(Bounds(RlEntityFindByPath(back, "lid")), {-0.5, 0.5, -0.5, 0.5, 0.5, 0.5}, "lid read back");
    // Written again, the tree read back gives the same bytes.
    CallerStore again;
    ASSERT_EQ(LiEntityWrite(back, &again, StoreWrite, 0), 0u);
    EXPECT_EQ(again.bytes, store.bytes);
    EXPECT_EQ(LiEntityDestroy(back), 0u);
    EXPECT_EQ(LiEntityDestroy(top), 0u);
}

TEST_P(PrimitiveStorage, ShortAndDamagedTreesFailAndLeaveNothing)
{
    LtEntity top = Tree();
    CallerStore store;
    ASSERT_EQ(LiEntityWrite(top, &store, StoreWrite, 0), 0u);
    EXPECT_EQ(LiEntityDestroy(top), 0u);
    const LtNat32 live = RlEntityLiveCount();
    const int primitives = LivePrimitiveCount();
    const size_t step = std::max<size_t>(1, store.bytes.size() / 97);
    for (size_t cut = 0; cut < store.bytes.size(); cut += step) {
        CallerStore shorter;
        shorter.bytes.assign(store.bytes.begin(), store.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(LiEntityRead(&shorter, StoreRead, 0), nullptr) << cut;
        EXPECT_EQ(RlEntityLiveCount(), live) << cut;
    }
    EXPECT_EQ(LivePrimitiveCount(), primitives);
}

INSTANTIATE_TEST_SUITE_P(BothForms, PrimitiveStorage, ::testing::Values(0x07040300u, 0x07000300u));

// The class reader itself over hand-made streams: a kind outside 1 to 4, a
// marker number out of range and a cut stream each give their status and
// no record.
TEST_F(Primitives, TheStreamReaderRefusesKindsAndIdsOutOfRange)
{
    auto stream = [](std::vector<LtNat32> words) {
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        for (LtNat32 &word : words)
            EXPECT_EQ(LiDataObjectWrite(2, &word, w), 0u);
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                         RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        return bytes;
    };
    struct Case
    {
        const char *what;
        std::vector<LtNat32> words;
        LtStatus status;
    } cases[] = {
        {"kind 5", {4u << 16, 0}, 0x20000012},
        {"kind 17", {16u << 16, 0}, 0x20000012},
        {"marker 300", {0, 300}, 0x20000012},
        {"marker 252 of an old stream, stored one lower", {0, 252}, 0x20000012},
        {"group with a marker id", {3u << 16, 7}, 0x20000012},
        {"no geometry id", {0}, 2},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> bytes = stream(c.words);
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        ASSERT_EQ(RlObjectStreamHeader(r), 0u);
        void *data = &bytes;
        EXPECT_EQ(RlPrimitiveEntityRead(nullptr, r, &data) & 0xFFFFFFFF, c.status) << c.what;
        EXPECT_EQ(data, nullptr) << c.what;
        RlObjectStreamClose(r, false);
    }
}

} // namespace
