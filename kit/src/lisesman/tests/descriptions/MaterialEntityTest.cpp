// Material and shader entities: a new material's default shaders and slot
// entities, binding slot entities, the prepared copy that scales only the
// arguments flagged to scale, copies and both stored forms at the stream
// versions whose layouts differ, and damaged stored materials.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "../../lirlaio/tests/CallerStore.h"
#include "FakeEntityCreators.h"
#include "ShadingModules.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "FakeOpenGL.h"
#include "FakeSessionViews.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "LcTagIntShader.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_shdes.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_mat.h"
#include "sn_emask.h"
#include "sn_store.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (int i = 0; i < 256; ++i)
        seeds[i] = static_cast<LtNat32>(i * 2654435761u);
}

// A source that delivers at most `limit` bytes of a store.
struct ShortStore
{
    CallerStore *store;
    size_t limit;
};

LtStatus ShortRead(void *buffer, LtNat32 length, void *handle)
{
    auto *s = static_cast<ShortStore *>(handle);
    if (s->store->at + length > s->limit)
        return 2;
    return StoreRead(buffer, length, s->store);
}

// Argument entries of "plastic" (index 41): roughness scales with the
// material, diffuse factor is marked but exempt (0x40).
constexpr LtNat32 kRoughness = 4101, kDiffuse = 4102;

class MaterialEntities : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        FakeShaderIndexAddDefaults();
        FakeShaderIndex()[107] = {0x50008, "point"};
        FakeShaderIndexFlags()[41] = 0x8;
        FakeShaderIndexArguments()[41] = {{kRoughness, "roughness", 0x8}, {kDiffuse, "diffuse factor", 0x48}};
        // The OpenGL stand-in records the materials the session manager
        // hands the OpenGL renderer.
        std::vector<LtEntryFunc> modules = ShadingModules();
        modules.insert(std::find(modules.begin(), modules.end(), LiEntryGeometry), FakeOpenGLEntry);
        for (LtEntryFunc entry : modules)
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        // The class's start step (the slot names), which opening the
        // manager runs once a shader index is there to load.
        ASSERT_EQ(RlMaterialClassesStart(), 0u);
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        FakeOpenGL() = FakeOpenGLRecord{};
        m_shaders = KitShadersLive();
        m_entities = RlEntityLiveCount();
        m_descriptions = RlShaderDescLiveCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(RlEntityLiveCount(), m_entities);
        EXPECT_EQ(KitShadersLive(), m_shaders);
        EXPECT_EQ(RlShaderDescLiveCount(), m_descriptions);
        if (g_rlRegistry)
            LiSystemTerminate();
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    static LtMaterial MaterialOf(LtEntity e)
    {
        LtData d{};
        return LiEntityGetVariable(e, 0x42, &d) == 0 ? static_cast<LtMaterial>(d.value.ptr) : nullptr;
    }
    static RlMaterialEntityData *Record(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<RlMaterialEntityData *>(data);
    }
    static double Real(LtShader s, const char *name)
    {
        LtData d{};
        return s && LiShaderGetArg(s, name, &d) == 0 ? d.value.d : -1;
    }
    static void SetReal(LtShader s, const char *name, double value)
    {
        LtData d{};
        d.type = LtTypeFloat;
        d.value.d = value;
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u);
    }
    static LtStatus SetScale(LtEntity e, double scale)
    {
        LtData d{};
        d.type = LtTypeDouble;
        d.value.d = scale;
        return LiEntitySetVariable(e, 0x308002, &d);
    }
    static std::vector<std::string> ChildNames(LtEntity e)
    {
        LtEntityRef list = nullptr;
        std::vector<std::string> names;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef r = list; r; r = r->next)
            names.push_back(RlEntityGetName(r->entity) ? RlEntityGetName(r->entity) : "");
        LiEntityRefDestroy(list);
        return names;
    }
    static LtShader Reflectance(LtEntity e) { return LiMaterialGetShader(MaterialOf(e), 0x50002); }
    // The reflectance of the kit material as it stands, without preparing
    // the entity (reading a variable would).
    static LtShader StoredReflectance(LtEntity e)
    {
        return LiMaterialGetShader(Record(e)->material, 0x50002);
    }
    // The shader of a slot entity's description.
    static LtShader SlotShader(LtEntity m, int slot)
    {
        void *data = nullptr;
        RlEntityGetData(Record(m)->slot[slot], &data);
        return data ? RlShaderDescGetShader(static_cast<RlShaderEntityData *>(data)->description) : nullptr;
    }
    static CallerStore Write(LtEntity e)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), 0u);
        store.at = 0;
        return store;
    }
    static LtEntity Read(CallerStore &store)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
    int m_shaders = 0;
    LtNat32 m_entities = 0, m_descriptions = 0;
};

TEST_F(MaterialEntities, NewMaterialHoldsTheDefaultShaders)
{
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    ASSERT_NE(m, nullptr);
    LtMaterial material = MaterialOf(m);
    ASSERT_NE(material, nullptr);
    LtShader colour = LiMaterialGetShader(material, 0x50001);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(ShaderPrototypeName(colour), "plain");
    LtData white{};
    ASSERT_EQ(LiShaderGetArg(colour, "colour", &white), 0u);
    EXPECT_EQ(std::vector<double>(white.value.v, white.value.v + 3), (std::vector<double>{1, 1, 1}));
    LtShader plastic = Reflectance(m);
    ASSERT_NE(plastic, nullptr);
    EXPECT_EQ(ShaderPrototypeName(plastic), "plastic");
    const struct
    {
        const char *name;
        double value;
    } factors[] = {
        {"ambient factor", 1.0}, {"diffuse factor", 0.75}, {"specular factor", 0.5}, {"roughness", 0.01}};
    for (const auto &f : factors)
        EXPECT_EQ(Real(plastic, f.name), f.value) << f.name;
    EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(material, 0x50003)), "none");
    EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(material, 0x50004)), "none");
    // The entity's material is its own copy of the default.
    LtEntity other = LiEntityCreateMaterial("other", nullptr);
    EXPECT_NE(MaterialOf(other), material);
    EXPECT_EQ(LiEntityDestroy(other), 0u);
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

TEST_F(MaterialEntities, ListingChildrenMakesTheNamedSlotEntitiesOnce)
{
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    const LtNat32 before = RlEntityLiveCount();
    // No texture space in the material: four slots.
    EXPECT_EQ(ChildNames(m),
              (std::vector<std::string>{"$Colour", "$Reflectance", "$Transparency", "$Displacement"}));
    EXPECT_EQ(RlEntityLiveCount(), before + 4);
    EXPECT_EQ(ChildNames(m).size(), 4u);
    EXPECT_EQ(RlEntityLiveCount(), before + 4);
    LtData slot{};
    ASSERT_EQ(LiEntityGetVariable(m, 0x300005, &slot), 0u);
    EXPECT_STREQ(RlEntityGetName(static_cast<LtEntity>(slot.value.ptr)), "$Reflectance");
    EXPECT_EQ(RlEntityGetShaderClass(static_cast<LtEntity>(slot.value.ptr)), 0x50002u);
    // Derived slots: nothing explicit yet.
    EXPECT_EQ(Record(m)->flags & 0x1F, 0u);
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

TEST_F(MaterialEntities, ATextureSpaceInTheMaterialGetsAFifthSlotAndGivesBackItsCopy)
{
    // The texture space's description needs its index entry.
    FakeShaderIndex()[1300] = {0x50005, "z plane"};
    FakeShaderIndexInstall();
    const int shaders = KitShadersLive();
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    LtShader planar = LiShaderCreate(0x50005, "z plane");
    ASSERT_NE(planar, nullptr);
    ASSERT_EQ(LiMaterialSetShader(Record(m)->material, planar), 0u);
    LiShaderDestroy(planar);
    const LtNat32 before = RlEntityLiveCount();
    EXPECT_EQ(ChildNames(m), (std::vector<std::string>{"$Colour", "$Reflectance", "$Transparency",
                                                       "$Displacement", "$Texture-space"}));
    EXPECT_EQ(RlEntityLiveCount(), before + 5);
    LtEntity slot = Record(m)->slot[4];
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(RlEntityGetShaderClass(slot), 0x50005u);
    // The texture-space entity holds a duplicate of the shader it is made
    // from: the copy taken for it is given back, so the material's shaders
    // all go with it.
    EXPECT_EQ(LiEntityDestroy(m), 0u);
    EXPECT_EQ(KitShadersLive(), shaders);
}

TEST_F(MaterialEntities, BindingAShaderEntityReplacesItsSlotAndMakesItExplicit)
{
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    ChildNames(m);
    LtEntity old = Record(m)->slot[1];
    LtShader matte = LiShaderCreate(0x50002, "matte");
    // The entity takes the shader.
    LtEntity shader = LiEntityCreateShader("glossy", matte);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(LiEntitySetEntity(m, shader, nullptr, 0x20000), 0u);
    EXPECT_EQ(Record(m)->slot[1], shader);
    EXPECT_TRUE(RlEntityIsDestroyed(old));
    EXPECT_EQ(Record(m)->flags & 0x1F, 0x2u);
    // A light shader has no slot.
    LtShader point = LiShaderCreate(0x50008, "point");
    LtEntity light = RlShaderEntityCreate("light", point);
    ASSERT_NE(light, nullptr);
    EXPECT_NE(LiEntitySetEntity(m, light, nullptr, 0x20000), 0u);
    EXPECT_EQ(LiEntityDestroy(light), 0u);
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

TEST_F(MaterialEntities, ScaleTwoDoublesOnlyFlaggedArgumentsInThePreparedCopy)
{
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    ASSERT_EQ(LiEntityUpdate(m, 0) != 0, true);
    EXPECT_EQ(Real(Reflectance(m), "roughness"), 0.01);
    // Within 1e-5 of 1: a change that scales nothing.
    ASSERT_EQ(SetScale(m, 1.0000001), 0u);
    EXPECT_EQ(Record(m)->flags & kRlMatScaleChanged, kRlMatScaleChanged);
    LiEntityUpdate(m, 0);
    EXPECT_EQ(Real(Reflectance(m), "roughness"), 0.01);
    EXPECT_EQ(Record(m)->flags & kRlMatScaleChanged, 0u);

    FakeOpenGL() = FakeOpenGLRecord{};
    ASSERT_EQ(SetScale(m, 2), 0u);
    LiEntityUpdate(m, 0);
    LtShader prepared = Reflectance(m);
    EXPECT_DOUBLE_EQ(Real(prepared, "roughness"), 0.02);
    EXPECT_EQ(Real(prepared, "diffuse factor"), 0.75);
    // The slot entity's own shader keeps its value.
    EXPECT_EQ(Real(SlotShader(m, 1), "roughness"), 0.01);
    LtData bits{};
    ASSERT_EQ(LiEntityGetVariable(m, 0x308003, &bits), 0u);
    EXPECT_EQ(bits.value.n32, 0x20000u);
    // Two arguments of the entry are marked to scale: the renderer hears
    // of a reflectance index change (material bit 0x2, renderer bit 0x8).
    ASSERT_EQ(FakeOpenGL().materials.size(), 1u);
    EXPECT_EQ(FakeOpenGL().materials[0].first, MaterialOf(m));
    EXPECT_EQ(FakeOpenGL().materials[0].second, 0x8u);
    // Unchanged, the next prepare tells the renderer nothing.
    LiEntityUpdate(m, 0);
    EXPECT_EQ(FakeOpenGL().materials.size(), 1u);

    LtData wrong{};
    wrong.type = LtTypeNat32;
    EXPECT_EQ(LiEntitySetVariable(m, 0x308002, &wrong), 0x20000012u);
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

TEST_F(MaterialEntities, CopyKeepsScaleFlagsAndExplicitSlots)
{
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    ChildNames(m);
    LtShader matte = LiShaderCreate(0x50002, "matte");
    // The entity takes the shader.
    LtEntity shader = LiEntityCreateShader("glossy", matte);
    ASSERT_EQ(LiEntitySetEntity(m, shader, nullptr, 0x20000), 0u);
    ASSERT_EQ(SetScale(m, 3), 0u);
    LtEntity copy = LiEntityCopy(m, "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(MaterialOf(copy), MaterialOf(m));
    EXPECT_EQ(Record(copy)->scale, 3.0);
    EXPECT_EQ(Record(copy)->flags & 0x1F, 0x2u);
    ASSERT_NE(Record(copy)->slot[1], nullptr);
    EXPECT_NE(Record(copy)->slot[1], shader);
    EXPECT_EQ(LiEntityDestroy(copy), 0u);
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

// A material whose reflectance slot has roughness 0.2, scale 2.5, written
// at each layout version of the entity stream and read back: the derived
// slot is folded into the stored kit material.
TEST_F(MaterialEntities, StreamFormsAtEachLayoutVersionReadBack)
{
    const struct
    {
        LtNat32 kit, version;
        bool scale, flags;
    } cases[] = {{0x050003FF, 2, false, false}, {0x050503FF, 5, true, true},  {0x050613FF, 9, true, true},
                 {0x060503FF, 12, true, true},  {0x060623FF, 14, true, true}, {0x07000300, 19, true, true},
                 {0x0703F3FF, 23, true, true}};
    for (const auto &c : cases) {
        SetVersion(c.kit);
        LtEntity m = LiEntityCreateMaterial("m", nullptr);
        ChildNames(m);
        SetReal(SlotShader(m, 1), "roughness", 0.2);
        ASSERT_EQ(SetScale(m, 2.5), 0u);
        Record(m)->flags |= kRlMatScaling;
        CallerStore store = Write(m);
        LtEntity back = Read(store);
        ASSERT_NE(back, nullptr) << std::hex << c.kit;
        EXPECT_EQ(Real(StoredReflectance(back), "roughness"), 0.2) << c.version;
        EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(Record(back)->material, 0x50001)), "plain")
            << c.version;
        EXPECT_EQ(Record(back)->scale, c.scale ? 2.5 : 1.0) << c.version;
        EXPECT_EQ(Record(back)->flags & kRlMatScaling, c.flags ? kRlMatScaling : 0u) << c.version;
        EXPECT_EQ(LiEntityDestroy(back), 0u);
        EXPECT_EQ(LiEntityDestroy(m), 0u);
    }
}

TEST_F(MaterialEntities, ExplicitSlotsTravelAsEntitiesInStreamAndArchive)
{
    for (LtNat32 kit : {0x060503FFu, 0x07000300u, 0x07040300u}) {
        SetVersion(kit);
        LtEntity m = LiEntityCreateMaterial("m", nullptr);
        ChildNames(m);
        LtShader matte = LiShaderCreate(0x50002, "matte");
        SetReal(matte, "diffuse factor", 0.3);
        LtEntity shader = LiEntityCreateShader("glossy", matte);
        ASSERT_EQ(LiEntitySetEntity(m, shader, nullptr, 0x20000), 0u);
        ASSERT_EQ(SetScale(m, 1.5), 0u);
        CallerStore store = Write(m);
        LtEntity back = Read(store);
        ASSERT_NE(back, nullptr) << std::hex << kit;
        EXPECT_EQ(Record(back)->flags & 0x1F, 0x2u) << std::hex << kit;
        LtEntity slot = Record(back)->slot[1];
        ASSERT_NE(slot, nullptr) << std::hex << kit;
        EXPECT_STREQ(RlEntityGetName(slot), "glossy");
        EXPECT_EQ(RlEntityGetShaderClass(slot), 0x50002u);
        EXPECT_EQ(Record(back)->scale, 1.5);
        // The kit material's own shaders came back too.
        EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(MaterialOf(back), 0x50001)), "plain")
            << std::hex << kit;
        EXPECT_EQ(LiEntityDestroy(back), 0u);
        EXPECT_EQ(LiEntityDestroy(m), 0u);
    }
}

// Version 13 streams hold one object per slot, as 14 does, and no material
// object: written in that layout under a declared 13, they read back.
TEST_F(MaterialEntities, VersionThirteenStreamReadsThePerSlotObjects)
{
    ASSERT_EQ(RlEntityWriteVersionApply(0x060623FF), 0u);
    ASSERT_EQ(RlEntityArchiveVersion(), 14u);
    ASSERT_EQ(LiObjectSetVersion(0x170002, 13), 0u);
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    SetReal(StoredReflectance(m), "roughness", 0.4);
    _LtEntityClass *c = RlEntityClassFind(3);
    auto write =
        reinterpret_cast<LtStatus (*)(LtEntity, void *, void *)>(RlEntityClassCallback(c, RlClassWrite));
    auto read =
        reinterpret_cast<LtStatus (*)(LtEntity, void *, void **)>(RlEntityClassCallback(c, RlClassRead));
    auto release =
        reinterpret_cast<LtStatus (*)(LtEntity, void *, LtNat32)>(RlEntityClassCallback(c, RlClassFree));
    RlObjectStream *out = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(out), 0u);
    ASSERT_EQ(write(m, Record(m), out), 0u);
    const size_t objects = RlObjectStreamLength(out);
    ASSERT_EQ(RlObjectStreamWriteEnd(out), 0u);
    std::vector<unsigned char> bytes(RlObjectStreamBuffer(out),
                                     RlObjectStreamBuffer(out) + RlObjectStreamLength(out));
    RlObjectStreamClose(out, true);

    // Whole, and cut short at every length inside the objects: each read
    // fails and leaves nothing behind.
    for (size_t cut = bytes.size(); cut > 0; --cut) {
        RlObjectStream *in = RlObjectStreamCreate(kObjectStreamRead);
        ASSERT_EQ(RlObjectStreamSetMemory(in, bytes.data(), static_cast<LtNat32>(cut), false), 0u);
        if (RlObjectStreamHeader(in) != 0) {
            RlObjectStreamClose(in, false);
            continue;
        }
        ASSERT_EQ(LiDataObjectGetVersion(in, 0x170002), 13u);
        void *data = nullptr;
        LtStatus status = read(nullptr, in, &data);
        RlObjectStreamClose(in, false);
        if (cut >= objects) {
            ASSERT_EQ(status & 2, 0u);
            auto *d = static_cast<RlMaterialEntityData *>(data);
            EXPECT_EQ(Real(LiMaterialGetShader(d->material, 0x50002), "roughness"), 0.4);
            EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(d->material, 0x50001)), "plain");
            EXPECT_EQ(release(nullptr, d, 0), 0u);
        } else {
            EXPECT_EQ(status & 2, 2u) << cut;
            EXPECT_EQ(data, nullptr) << cut;
        }
    }
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

TEST_F(MaterialEntities, TruncatedAndDamagedStoredMaterialsReadAsNothingAndLeakNothing)
{
    for (LtNat32 kit : {0x060503FFu, 0x07000300u, 0x07040300u}) {
        SetVersion(kit);
        LtEntity m = LiEntityCreateMaterial("m", nullptr);
        ChildNames(m);
        CallerStore store = Write(m);
        EXPECT_EQ(LiEntityDestroy(m), 0u);
        for (size_t limit = 0; limit < store.bytes.size(); limit += 1 + limit / 16) {
            store.at = 0;
            ShortStore cut{&store, limit};
            EXPECT_EQ(LiEntityRead(&cut, ShortRead, 0), nullptr) << std::hex << kit << " cut at " << limit;
        }
        // Damaged bytes: whatever is read back goes again without a leak.
        // (The object stream's skip to its end keeps shared shaders it
        // meets there, so only the archive form is damaged here.)
        if (kit != 0x07040300u)
            continue;
        for (size_t at = 0; at < store.bytes.size(); at += 7) {
            CallerStore damaged = store;
            damaged.bytes[at] ^= 0x5A;
            damaged.at = 0;
            if (LtEntity e = LiEntityRead(&damaged, StoreRead, 0))
                LiEntityDestroy(e);
        }
    }
}

TEST_F(MaterialEntities, MaterialElementWithMoreEntitiesThanExplicitSlotsKeepsOnlyAsMany)
{
    SetVersion(0x07040300);
    // Pages stored plain, so that the flags word can be found.
    RlArchiveBinaryOptions options;
    options.pageFlags = 0;
    ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    ChildNames(m);
    for (const char *name : {"plain", "matte"}) {
        LtShader s = LiShaderCreate(std::string(name) == "plain" ? 0x50001 : 0x50002, name);
        LtEntity e = LiEntityCreateShader(name, s);
        ASSERT_EQ(LiEntitySetEntity(m, e, nullptr, 0x20000), 0u);
    }
    // Marker bits that make the stored flags word easy to find.
    Record(m)->flags |= kRlMatScaling | kRlMatWrapped | kRlMatScaleChanged;
    ASSERT_EQ(Record(m)->flags & 0x1F, 0x3u);
    CallerStore store = Write(m);
    const unsigned char word[4] = {0x00, 0x1C, 0x00, 0x03};
    auto at = std::search(store.bytes.begin(), store.bytes.end(), word, word + 4);
    ASSERT_NE(at, store.bytes.end());
    at[3] = 0x01;
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(back)->flags & 0x1F, 0x1u);
    ASSERT_NE(Record(back)->slot[0], nullptr);
    EXPECT_STREQ(RlEntityGetName(Record(back)->slot[0]), "plain");
    EXPECT_EQ(Record(back)->slot[1], nullptr);
    EXPECT_EQ(LiEntityDestroy(back), 0u);
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

// The inheritance action's arguments: a slot entity or none, and the bits
// (0x1 inherit, 0x10000 << slot selects a slot).
std::vector<LtData> InheritArguments(LtEntity slot, LtNat32 bits)
{
    std::vector<LtData> arguments(2);
    arguments[0].type = LtTypeGenericPtr;
    arguments[0].value.ptr = slot;
    arguments[1].type = LtTypeBitfield;
    arguments[1].value.n32 = bits;
    return arguments;
}

TEST_F(MaterialEntities, InheritingSlotsTakeTheDefaultsAndKeepTheirEntitiesWithoutAnAncestor)
{
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    ChildNames(m);
    LtEntity glossy = LiEntityCreateShader("glossy", LiShaderCreate(0x50002, "matte"));
    ASSERT_EQ(LiEntitySetEntity(m, glossy, nullptr, 0x20000), 0u);
    LtEntity slots[kRlMaterialSlots];
    std::copy(Record(m)->slot, Record(m)->slot + kRlMaterialSlots, slots);
    LiEntityUpdate(m, 0);
    ASSERT_EQ(ShaderPrototypeName(StoredReflectance(m)), "matte");

    std::vector<LtData> all = InheritArguments(nullptr, 0x1F0001);
    EXPECT_EQ(LiEntityAction(m, 0x800C | 0x10000, all.data()), 0u) << "asking only";
    EXPECT_EQ(Record(m)->flags & 0x1F00, 0u);
    ASSERT_EQ(LiEntityAction(m, 0x800C, all.data()), 0u);
    EXPECT_EQ(Record(m)->flags & 0x1F00, 0x1F00u);
    // The kit material holds the default material's shaders now.
    EXPECT_EQ(ShaderPrototypeName(StoredReflectance(m)), "plastic");
    // No ancestor material: the update keeps every slot entity, and the
    // prepare copies their shaders back.
    LiEntityUpdate(m, 0);
    EXPECT_EQ(std::vector<LtEntity>(Record(m)->slot, Record(m)->slot + kRlMaterialSlots),
              std::vector<LtEntity>(slots, slots + kRlMaterialSlots));
    EXPECT_EQ(ShaderPrototypeName(StoredReflectance(m)), "matte");
    EXPECT_EQ(Record(m)->flags & 0x1F00, 0x1F00u);

    // A slot entity given selects its own slot only; bit 0x1 clear stops
    // the inheriting.
    std::vector<LtData> one = InheritArguments(slots[2], 0x1F0000);
    EXPECT_EQ(LiEntityAction(m, 0x800C, one.data()), 0u);
    EXPECT_EQ(Record(m)->flags & 0x1F00, 0x1B00u);
    EXPECT_EQ(Record(m)->slot[2], slots[2]);
    // An entity that is in no slot is refused and changes nothing.
    LtEntity stray = LiEntityCreateShader("stray", LiShaderCreate(0x50002, "matte"));
    std::vector<LtData> strayArguments = InheritArguments(stray, 0x10001);
    EXPECT_EQ(LiEntityAction(m, 0x800C, strayArguments.data()), 0x20000012u);
    EXPECT_EQ(Record(m)->flags & 0x1F00, 0x1B00u);
    // Taking an inheriting slot's entity out puts the default shader back.
    ASSERT_EQ(LiEntitySetEntity(nullptr, glossy, nullptr, 0x10000), 0u);
    EXPECT_EQ(Record(m)->slot[1], nullptr);
    EXPECT_EQ(Record(m)->flags & 0x0202, 0u) << "neither explicit nor inheriting";
    EXPECT_EQ(ShaderPrototypeName(StoredReflectance(m)), "plastic");
    EXPECT_EQ(LiEntityDestroy(glossy), 0u);
    EXPECT_EQ(LiEntityDestroy(stray), 0u);
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

TEST_F(MaterialEntities, MergingTakesTheScaleAndTheSlotsTheMaskAllows)
{
    // The source's colour slot holds its own "$Colour"; its reflectance
    // slot a "glossy" one.
    struct Case
    {
        const char *what;
        bool materialsOnly;
        double colour;
        const char *reflectance;
        LtNat32 explicitSlots;
    } cases[] = {
        // Shader entities are outside the mask: the source's replace the
        // destination's of the same name, new ones move in.
        {"mask of materials", true, 0.5, "glossy", 0x3},
        // Within the mask the same-named slots would be merged, which
        // shader entities do not do: the merge stops at the first slot.
        {"no mask", false, 1.0, "$Reflectance", 0x0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtEntity a = LiEntityCreateMaterial("a", nullptr);
        LtEntity b = LiEntityCreateMaterial("b", nullptr);
        ChildNames(a);
        LtShader grey = LiShaderCreate(0x50001, "plain");
        LtData colour{};
        colour.type = LtTypeColour;
        colour.value.v[0] = colour.value.v[1] = colour.value.v[2] = 0.5;
        ASSERT_EQ(LiShaderSetArg(grey, "colour", &colour), 0u);
        LtEntity own = LiEntityCreateShader("own", grey);
        ASSERT_EQ(LiEntitySetEntity(b, own, nullptr, 0x20000), 0u);
        ASSERT_EQ(RlEntityRename(own, b, "$Colour"), 0u);
        ASSERT_STREQ(RlEntityGetName(own), "$Colour");
        LtEntity glossy = LiEntityCreateShader("glossy", LiShaderCreate(0x50002, "matte"));
        ASSERT_EQ(LiEntitySetEntity(b, glossy, nullptr, 0x20000), 0u);
        ASSERT_EQ(SetScale(b, 2.5), 0u);
        ASSERT_EQ(Record(b)->flags & 0x1F, 0x3u);

        _LtEntityMask *mask = c.materialsOnly ? RlEntityMaskForFlag(kRlMaterialClass) : nullptr;
        ASSERT_EQ(LiEntityMerge(a, b, mask, 1), a);
        EXPECT_EQ(Record(a)->scale, 2.5);
        LtData got{};
        ASSERT_EQ(LiShaderGetArg(SlotShader(a, 0), "colour", &got), 0u);
        EXPECT_EQ(got.value.v[0], c.colour);
        EXPECT_STREQ(RlEntityGetName(Record(a)->slot[1]), c.reflectance);
        EXPECT_EQ(Record(a)->flags & 0x1F, c.explicitSlots);
        // A copy of the source was merged: the source is as it was.
        EXPECT_EQ(Record(b)->slot[0], own);
        EXPECT_EQ(Record(b)->slot[1], glossy);
        EXPECT_EQ(Record(b)->flags & kRlMatInternal, 0u);
        EXPECT_EQ(Record(a)->flags & kRlMatInternal, 0u);
        EXPECT_EQ(LiEntityDestroy(b), 0u);
        EXPECT_EQ(LiEntityDestroy(a), 0u);
    }
}

std::vector<std::string> g_traced;

TEST_F(MaterialEntities, DebugListingTracesFlagsAndScaleAndListsTheSlotsAsAsked)
{
    LtEntity m = LiEntityCreateMaterial("m", nullptr);
    ChildNames(m);
    ASSERT_EQ(SetScale(m, 2.5), 0u);
    char flagsLine[32];
    std::snprintf(flagsLine, sizeof flagsLine, "Flags: 0x%08x\n", static_cast<unsigned>(Record(m)->flags));
    RlSessionTraceSetSink([](const char *text) { g_traced.push_back(text); });
    struct Case
    {
        LtNat32 flags;
        // Whether the four slot descriptions are listed, each ending with
        // the count of its argument entities.
        bool slots;
    } cases[] = {{0x200, false}, {0x2000000, true}, {0x1000000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        g_traced.clear();
        ASSERT_EQ(LiEntityDebug(m, c.flags), 0u);
        ASSERT_GE(g_traced.size(), 2u);
        EXPECT_EQ(g_traced[0], flagsLine);
        EXPECT_EQ(g_traced[1], "Scale: 2.5\n");
        const auto listed = std::count_if(g_traced.begin(), g_traced.end(), [](const std::string &line) {
            return line.rfind("N-Children: ", 0) == 0;
        });
        EXPECT_EQ(listed, c.slots ? 4 : 0);
    }
    RlSessionTraceSetSink(nullptr);
    EXPECT_EQ(LiEntityDestroy(m), 0u);
}

} // namespace
