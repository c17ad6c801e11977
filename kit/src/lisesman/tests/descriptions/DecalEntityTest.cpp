// Decal entities over the real session manager, shader database, shading
// module and the classic library's "decal" reflectance, with the lite
// library's "wrapped square" selector and the kit's shader descriptions,
// beside the test shader index: parts linked by their
// kind, the render material's one or two "decal" shaders and their
// arguments, the selector a texture space's index number chooses, chains
// of decals and their splicing, refused cycles, variables, copies, the
// preview, and both stored forms with damaged inputs.
#include <gtest/gtest.h>

#include "../../../lirlaio/tests/CallerStore.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "LcTagIntShader.h"
#include "ShaderCount.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liitface.h"
#include "lishclas.h"
#include "lishlite.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"
#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_shdes.h"
#include "sn_bind.h"
#include "sn_decal.h"
#include "sn_stlay.h"
#include "sn_thumb.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <string>
#include <vector>

namespace
{

// Numbers under which the fixture adds "z plane" and "auto axis" to the fake shader index. The
// first is also the default of Space, which then sets no index variable.
constexpr LtNat32 kPlanarIndex = 1300, kAutoAxisIndex = 71;
// Expected for a value of the wrong type, a link that closes a cycle, or an entity of a kind that
// has no field. Bit 0x2 is part of it, so `2 | kRefused` in the last test equals kRefused itself.
constexpr LtStatus kRefused = 0x20000012;

// Gives the same 256 words on each run: seeds[0] is 0xDECA0000, and seeds[1] is 0x7D0179B9 because
// the unsigned sum wraps.
void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    // The loop writes 256 words whatever the caller passes, so the buffer must hold at least that
    // many.
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0xDECA0000u + i * 0x9E3779B9u;
}

// Starts the whole library for one test and ends it again, with counts of live entities, shaders
// and materials compared across the test. Whatever a test makes must therefore be handed to Keep,
// linked under something kept, or destroyed in the test.
class Decals : public ::testing::Test
{
protected:
    // The order counts: modules are installed between initialise and start, the registrations
    // follow the start, and the counts are taken last.
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        FakeShaderIndexAddDefaults();
        // These entries must agree with the numbers the tests give to Space: the outer selector is
        // chosen by the number, and the selector test uses 1209, 71 and 1300.
        FakeShaderIndex()[kPlanarIndex] = {0x50005, "z plane"};
        FakeShaderIndex()[kAutoAxisIndex] = {0x50005, "auto axis"};
        FakeShaderIndex()[1209] = {0x50005, "st layout"};
        FakeShaderIndex()[2147] = {0x50003, "wrapped square"};
        // The shading module holds the materials the decals render
        // through; without it installed they have none to build.
        std::vector<LtEntryFunc> entries = {LiEntryMemory,
                                            LiEntryShaderDatabase,
                                            LiEntryCrypto,
                                            LiEntryRLAIO,
                                            LiEntryObject,
                                            LiEntryIOManager,
                                            LiEntryDriver,
                                            LiEntryDriverJPG,
                                            LiEntryView,
                                            LiEntryGeometry,
                                            LiEntryTransforms,
                                            LiEntryPolygons,
                                            FakeNeighbourModulesEntry,
                                            LiEntryVirtualMachine};
        // The shading group goes in as one block, before the session manager, which stays last in
        // both variants of the list.
        if (WithShadingModule())
            entries.insert(entries.end(), {LiEntryShader, LiEntrySuperLiteShaders, LiEntryInterfaces,
                                           LiEntryLiteShaders, LiEntryClassicShaders});
        entries.push_back(LiEntrySessionManager);
        // The position in the list is printed on failure, since the entries are bare function
        // pointers without names.
        for (size_t i = 0; i < entries.size(); ++i)
            ASSERT_EQ(LiInstallModule(entries[i]), 0u) << i;
        ASSERT_EQ(LiSystemStart(), 0u);
        // What the manager's opening registers: the layout a texture space
        // of index 1209 makes.
        if (WithShadingModule()) {
            ASSERT_EQ(RlStLayoutShaderRegister(), 0u);
        }
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        // The cast to LtFunc hides the signature from the compiler, so FixedSeeds has to keep the
        // parameters that this call-back is called with.
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        // Taken after start and registration, so that what those steps leave alive is not held
        // against the test. The preview test raises both numbers itself for a scene that outlives
        // it.
        m_shaders = KitShadersLive();
        m_entities = RlEntityLiveCount();
    }
    // Read from SetUp and not from a constructor, because a virtual call reaches the derived
    // override only once the object is fully built.
    virtual bool WithShadingModule() const { return true; }
    // GoogleTest runs this even after a fatal failure in SetUp. The counts are read while the
    // library is still up, before the terminate call.
    void TearDown() override
    {
        // Newest first, so the references in the cycle test go before the decal they were made
        // for.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RlEntityDestroy(*it, 0x40000000);
        EXPECT_EQ(RlEntityLiveCount(), m_entities) << "every entity given back";
        EXPECT_EQ(RlDecalRecordCount(), 0u);
        EXPECT_EQ(KitShadersLive(), m_shaders) << "every shader and material given back";
        if (g_rlRegistry)
            LiSystemTerminate();
        FakeShaderIndexClear();
    }
    // Entities made free-standing; a test keeps the ones it links nowhere.
    LtEntity Material(const char *name) { return LiEntityCreateMaterial(name, nullptr); }
    LtEntity Selector(const char *name)
    {
        // The shader is left to the entity and not destroyed here, unlike the one in Space.
        LtShader s = LiShaderCreate(0x50003, "wrapped square");
        LtEntity e = RlShaderEntityCreate(name, s);
        EXPECT_NE(e, nullptr);
        return e;
    }
    // Begins with "z plane" in each case and sets another index through variable 0xD08001
    // afterwards. The default sets nothing and relies on kPlanarIndex being the number that SetUp
    // gave to "z plane".
    LtEntity Space(const char *name, LtNat32 index = kPlanarIndex)
    {
        LtShader planar = LiShaderCreate(0x50005, "z plane");
        LtEntity e = LiEntityCreateTextureSpace(name, planar);
        // The texture space does not take this shader over, so the caller gives it back at once.
        LiShaderDestroy(planar);
        EXPECT_NE(e, nullptr);
        if (e && index != kPlanarIndex) {
            EXPECT_EQ(Set(e, 0xD08001, RlDataNat32(index, LtTypeNat32)), 0u);
        }
        return e;
    }
    // For entities without a parent. A part linked into a decal is destroyed with that decal, so
    // keeping it as well would have TearDown destroy it twice.
    LtEntity Keep(LtEntity e)
    {
        EXPECT_NE(e, nullptr);
        made.push_back(e);
        return e;
    }
    // The cast is unchecked: the entity must be a decal. Dump asks for type 15 before it calls
    // this.
    static RlDecalRecord *Of(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<RlDecalRecord *>(data);
    }
    // Serves material entities and decals alike; for a decal, variable 0x42 is the render
    // material. Null when the entity answers with an error.
    static LtMaterial MaterialOf(LtEntity e)
    {
        LtData d{};
        return LiEntityGetVariable(e, 0x42, &d) == 0 ? static_cast<LtMaterial>(d.value.ptr) : nullptr;
    }
    // Accepts a null shader and gives null back, so lookups can be nested, as in the outer
    // shader's inner shader's argument. A null result does not tell a missing argument from an
    // empty one.
    static LtShader Arg(LtShader s, const char *name)
    {
        LtData d{};
        return s && LiShaderGetArg(s, name, &d) == 0 ? static_cast<LtShader>(d.value.ptr) : nullptr;
    }
    // A failed lookup gives -99, which lies outside the values compared here (-1, 0 and 1), so it
    // cannot pass for a real one.
    static double RealArg(LtShader s, const char *name)
    {
        LtData d{};
        return s && LiShaderGetArg(s, name, &d) == 0 ? d.value.d : -99;
    }
    // The name of a shader's prototype, as the database tells it.
    static std::string ShaderName(LtShader shader)
    {
        // A null shader, a failed enquiry or a null name ends in an empty string, so the
        // comparison with "decal" fails cleanly instead of reading through null.
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0 || !name)
            return {};
        return name;
    }
    // An empty field shows as "-", which keeps four words in the text that Parts makes.
    static std::string Name(LtEntity e) { return e ? RlEntityGetName(e) : "-"; }
    // The index runs from 0 to 3 in the order used by Parts and is not checked.
    static LtEntity PartOf(LtEntity decal, int i)
    {
        RlDecalRecord *r = Of(decal);
        const LtEntity parts[4] = {r->base, r->decal, r->selector, r->textureSpace};
        return parts[i];
    }
    // The parts by field: base, decal material, selector, texture space.
    static std::string Parts(LtEntity decal)
    {
        // A decal with base "wall", decal material "lower" and nothing else gives "wall lower -
        // -".
        RlDecalRecord *r = Of(decal);
        return Name(r->base) + " " + Name(r->decal) + " " + Name(r->selector) + " " + Name(r->textureSpace);
    }
    // Taking the value by reference lets a test pass a temporary, whose address is good until the
    // call returns.
    static LtStatus Set(LtEntity e, LtNat32 code, const LtData &value)
    {
        return LiEntitySetVariable(e, code, &value);
    }
    // Variable 0x41 of a decal is its outer "decal" shader. The data starts zeroed, so after a
    // failed read the test is marked failed and the caller gets null.
    static LtShader Reflectance(LtEntity decal)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(decal, 0x41, &d), 0u);
        return static_cast<LtShader>(d.value.ptr);
    }
    std::vector<LtEntity> made;
    int m_shaders = 0;
    LtNat32 m_entities = 0;
};

// Two materials look alike to the constructor, so their order alone decides which becomes base and
// which decal material.
TEST_F(Decals, CreationPutsTheFirstMaterialIntoTheBaseAndTheSecondIntoTheDecalMaterial)
{
    LtEntity d = Keep(
        LiEntityCreateDecal("label", Material("glass"), Material("paper"), Selector("sel"), Space("space")));
    EXPECT_EQ(LiEntityIsType(d, 15), 1);
    EXPECT_EQ(Parts(d), "glass paper sel space");
    // The parts are the decal's children, in field order.
    std::vector<std::string> children;
    // The call returns the number of children and hands over a list that the caller must destroy;
    // that frees the list and leaves the entities in place.
    LtEntityRef list = nullptr;
    EXPECT_EQ(LiEntityGetChildren(d, nullptr, 0, &list), 4);
    for (LtEntityRef c = list; c; c = c->next) {
        children.push_back(Name(c->entity));
        EXPECT_EQ(RlEntityGetParent(c->entity), d);
    }
    LiEntityRefDestroy(list);
    EXPECT_EQ(children, (std::vector<std::string>{"glass", "paper", "sel", "space"}));
}

// The shading module's functions are linked, but the module was never
// installed: the class makes no material template and no decal.
class DecalsWithoutShading : public Decals
{
protected:
    bool WithShadingModule() const override { return false; }
};

// Both the internal and the public constructor are tried, and the record count shows that neither
// left a half-made record behind.
TEST_F(DecalsWithoutShading, NoDecalIsMadeAndNoMaterialIsLeft)
{
    // Checks the precondition first: if the module were up, the null results below would prove
    // nothing.
    EXPECT_EQ(LiModuleIsInitialised(5, 0), 0x10000082u);
    EXPECT_EQ(RlDecalEntityCreate("label", nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(LiEntityCreateDecal("label", nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(RlDecalRecordCount(), 0u);
}

// A refused part stays with its caller. The same two entities are offered to several calls and are
// still there for TearDown to destroy. Four nulls are no wrong kind and make an empty decal.
TEST_F(Decals, ThePublicConstructorRefusesAPartOfTheWrongKind)
{
    LtEntity space = Keep(Space("space"));
    LtEntity glass = Keep(Material("glass"));
    EXPECT_EQ(LiEntityCreateDecal("d", space, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(LiEntityCreateDecal("d", nullptr, nullptr, glass, nullptr), nullptr);
    EXPECT_EQ(LiEntityCreateDecal("d", nullptr, nullptr, nullptr, glass), nullptr);
    EXPECT_EQ(RlDecalRecordCount(), 0u);
    LtEntity empty = Keep(LiEntityCreateDecal("empty", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(Parts(empty), "- - - -");
}

// The kind of the entity picks the field, more strongly than the variable used: a selector set
// through 0xF08003 lands in the selector field, and a material set through 0xF08005 in the base. A
// material linked without a variable takes the base if that is empty, then the decal material;
// with both filled it replaces the base. Only 0xF08004 puts a material into the decal field while
// the base is empty.
TEST_F(Decals, ALinkedEntityGoesToTheFieldOfItsKind)
{
    struct Case
    {
        const char *start; // parts set first: "b" base, "bd" base and decal material
        const char *link;  // "mat", "sel", "space", "dir"
        LtNat32 variable;  // 0: LiEntitySetEntity
        LtStatus status;
        const char *parts;
    } cases[] = {
        {"", "mat", 0, 0, "new - - -"},        {"b", "mat", 0, 0, "base new - -"},
        {"bd", "mat", 0, 0, "new decal - -"},  {"", "mat", 0xF08004, 0, "- new - -"},
        {"", "mat", 0xF08005, 0, "new - - -"}, {"b", "sel", 0xF08003, 0, "base - new -"},
        {"", "space", 0, 0, "- - - new"},      {"", "dir", 0, kRefused, "- - - -"},
    };
    for (const Case &c : cases) {
        LtEntity d = LiEntityCreateDecal("d", nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(d, nullptr);
        LtEntity base = nullptr;
        if (c.start[0]) {
            base = Material("base");
            ASSERT_EQ(Set(d, 0xF08003, RlDataPointer(base)), 0u);
        }
        // The second character is read only when the first is not the terminator, because "" has
        // no second one.
        if (c.start[0] && c.start[1]) {
            ASSERT_EQ(Set(d, 0xF08004, RlDataPointer(Material("decal"))), 0u);
        }
        const std::string kind = c.link;
        LtEntity e = kind == "mat"     ? Material("new")
                     : kind == "sel"   ? Selector("new")
                     : kind == "space" ? Space("new")
                                       : LiEntityCreateDirectory("new", nullptr);
        // LiEntitySetEntity names no field at all, so these cases test the choice by kind alone.
        const LtStatus status =
            c.variable ? Set(d, c.variable, RlDataPointer(e)) : LiEntitySetEntity(d, e, nullptr, 0x20000);
        EXPECT_EQ(status, c.status) << c.start << " " << c.link;
        EXPECT_EQ(Parts(d), c.parts) << c.start << " " << c.link;
        if (std::string(c.start) == "bd" && !c.variable) {
            EXPECT_TRUE(RlEntityIsDestroyed(base)) << "the replaced base is released";
        }
        // After a refusal the entity still belongs to the test; after a success it is a part of d
        // and goes with it.
        if (c.status)
            LiEntityDestroy(e);
        LiEntityDestroy(d);
    }
}

// Setting null does more than unlink: the part itself is destroyed. With null there is no kind to
// go by, so here the variable does pick the field, and 0xF08005 empties the selector.
TEST_F(Decals, ANullPartDestroysTheEntityInThatField)
{
    LtEntity sel = Selector("sel");
    LtEntity d = Keep(LiEntityCreateDecal("d", Material("glass"), nullptr, sel, nullptr));
    EXPECT_EQ(Set(d, 0xF08005, RlDataPointer(nullptr)), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(sel));
    EXPECT_EQ(Parts(d), "glass - - -");
    EXPECT_EQ(Set(d, 0xF08006, RlDataPointer(nullptr)), 0u) << "an empty field stays empty";
}

TEST_F(Decals, VariablesCheckTheirTypeAndAProbeChangesNothing)
{
    LtEntity d = Keep(LiEntityCreateDecal("d", nullptr, nullptr, nullptr, nullptr));
    // One decal goes through the whole table, so the check of its flags afterwards covers each
    // row. 0xF1C007 is 0xF0C007 with 0x10000 added, which makes it a probe: it answers 0 even for
    // the value type that the plain code refuses.
    const struct
    {
        LtNat32 code;
        LtData value;
        LtStatus status;
    } cases[] = {
        {0xF0C007, RlDataNat32(1, LtTypeNat32), kRefused},
        {0xF08003, RlDataNat32(1, LtTypeBitfield), kRefused},
        {0x8040, RlDataNat32(1, LtTypeBitfield), kRefused},
        {0xF00002, RlDataPointer(nullptr), kRefused},
        {0xF00001, RlDataPointer(nullptr), kRefused},
        {0xF08009, RlDataPointer(nullptr), 2},
        {0xF1C007, RlDataNat32(1, LtTypeNat32), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Set(d, c.code, c.value), c.status) << std::hex << c.code;
    EXPECT_EQ(Of(d)->flags, 0u) << "the probe stored nothing";
    // The class's own bits are neither taken nor shown.
    EXPECT_EQ(Set(d, 0xF0C007, RlDataNat32(0x30005, LtTypeBitfield)), 0u);
    // 0x30005 loses 0x30000 and leaves 0x5. Of the bits dropped, 0x20000 turns up again as one
    // that the update sets itself for a single layer.
    EXPECT_EQ(Of(d)->flags, 0x5u);
    LtData got{};
    EXPECT_EQ(LiEntityGetVariable(d, 0xF0C007, &got), 0u);
    EXPECT_EQ(got.value.n32, 0x5u);
    EXPECT_EQ(LiEntityGetVariable(d, 0xF08007, &got), 2u);
}

class DecalUpdate : public Decals
{
protected:
    // A decal of two materials, a selector and a texture space, updated.
    LtEntity Build(LtNat32 flags, LtNat32 spaceIndex = kPlanarIndex)
    {
        LtEntity d = Keep(LiEntityCreateDecal("label", Material("glass"), Material("paper"), Selector("sel"),
                                              Space("space", spaceIndex)));
        // The flags go in before the update, since bit 0x1 decides whether one "decal" shader is
        // built or two.
        EXPECT_EQ(Set(d, 0xF0C007, RlDataNat32(flags, LtTypeBitfield)), 0u);
        LiEntityUpdate(d, 0);
        return d;
    }
    static LtShader Shader(LtMaterial m, LtNat32 c) { return LiMaterialGetShader(m, c); }
    // Like Reflectance, but for selectors and texture spaces and without an expectation: an entity
    // that has no such shader gives null.
    static LtShader PartShader(LtEntity e)
    {
        LtData d{};
        return LiEntityGetVariable(e, 0x41, &d) == 0 ? static_cast<LtShader>(d.value.ptr) : nullptr;
    }
};

// The outer shader takes the inner one as its "decal reflectance". The inner lays paper over glass
// through the user's selector. The outer carries the texture space and a "wrapped square" selector
// that the update makes, and has glass as its base again.
TEST_F(DecalUpdate, TwoLayersNestTheInnerDecalShaderWithASquareSelector)
{
    LtEntity d = Build(0);
    RlDecalRecord *r = Of(d);
    LtShader outer = Reflectance(d);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(ShaderName(outer), "decal");
    EXPECT_EQ(MaterialOf(d), r->render);
    LtShader inner = Arg(outer, "decal reflectance");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(ShaderName(inner), "decal");
    LtMaterial glass = MaterialOf(r->base), paper = MaterialOf(r->decal);
    const char *kinds[4] = {"colour", "reflectance", "transparency", "displacement"};
    // The names must stand in the order of the shader classes: i = 0 pairs "colour" with 0x50001
    // and i = 3 pairs "displacement" with 0x50004. Should a material have no shader of a kind,
    // both sides must be null.
    for (LtNat32 i = 0; i < 4; ++i) {
        const std::string kind = kinds[i];
        EXPECT_EQ(Arg(inner, ("base " + kind).c_str()), Shader(glass, 0x50001 + i)) << kind;
        EXPECT_EQ(Arg(outer, ("base " + kind).c_str()), Shader(glass, 0x50001 + i)) << kind;
        EXPECT_EQ(Arg(inner, ("decal " + kind).c_str()), Shader(paper, 0x50001 + i)) << kind;
    }
    EXPECT_EQ(Arg(inner, "selector"), PartShader(r->selector));
    EXPECT_EQ(Arg(outer, "decal texture space"), PartShader(r->textureSpace));
    // The texture space belongs to the outer shader alone; the inner one is evaluated beneath it.
    EXPECT_EQ(Arg(inner, "decal texture space"), nullptr);
    LtShader square = Arg(outer, "selector");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(ShaderName(square), "wrapped square");
    EXPECT_DOUBLE_EQ(RealArg(square, "s fuzz"), 0.0);
    EXPECT_DOUBLE_EQ(RealArg(square, "t fuzz"), 0.0);
    // The next update builds both shaders anew and gives the old ones back.
    const int live = KitShadersLive();
    // 0x100 leaves bit 0x1 clear, so the rebuilt material has two layers again and the live counts
    // can be compared directly.
    ASSERT_EQ(Set(d, 0xF0C007, RlDataNat32(0x100, LtTypeBitfield)), 0u);
    LiEntityUpdate(d, 0);
    EXPECT_NE(Reflectance(d), nullptr);
    EXPECT_EQ(KitShadersLive(), live);
}

// With bit 0x1 set there is no inner shader: paper's own reflectance stands where it would be, and
// selector and texture space both sit on the one shader. That reflectance is borrowed, so an
// update that replaces the shader must not destroy it.
TEST_F(DecalUpdate, ASingleLayerDecalHasOneDecalShaderAsItsReflectance)
{
    LtEntity d = Build(0x1);
    RlDecalRecord *r = Of(d);
    LtShader only = Reflectance(d);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(ShaderName(only), "decal");
    LtMaterial paper = MaterialOf(r->decal);
    EXPECT_EQ(Arg(only, "decal reflectance"), Shader(paper, 0x50002)) << "the decal material's own";
    EXPECT_EQ(Arg(only, "decal texture space"), PartShader(r->textureSpace));
    EXPECT_EQ(Arg(only, "selector"), PartShader(r->selector));
    // The caller set 0x1; the update added 0x20000 itself.
    EXPECT_EQ(r->flags, 0x20001u);
    // Updating again does not destroy the decal material's reflectance,
    // which the single shader only names.
    const int live = KitShadersLive();
    // Fetched before the second update, so that the later comparisons show the very same shader
    // surviving and not an equal new one.
    LtShader kept = Shader(paper, 0x50002);
    ASSERT_EQ(Set(d, 0xF0C007, RlDataNat32(0x1, LtTypeBitfield)), 0u);
    LiEntityUpdate(d, 0);
    EXPECT_EQ(Shader(MaterialOf(r->decal), 0x50002), kept);
    EXPECT_EQ(Arg(Reflectance(d), "decal reflectance"), kept);
    EXPECT_EQ(KitShadersLive(), live);
    // Back to two layers: the old single shader is not taken for an inner one.
    ASSERT_EQ(Set(d, 0xF0C007, RlDataNat32(0, LtTypeBitfield)), 0u);
    // The update now meets a "decal reflectance" left by the single layer. Were it destroyed like
    // an old inner shader, paper would lose its reflectance, which the last check of this test
    // rules out.
    LiEntityUpdate(d, 0);
    EXPECT_NE(Arg(Reflectance(d), "decal reflectance"), kept);
    EXPECT_EQ(Shader(MaterialOf(r->decal), 0x50002), kept);
}

// Numbers 1209 and 71 give a selector with t from 0 to 1, and 1300 gives one with t from -1 to 0.
// The upper bound in the check is derived from the lower one, as the range is one unit high in
// both cases.
TEST_F(DecalUpdate, TheTextureSpaceNumberChoosesTheSquareOrTheFlippedSelector)
{
    const struct
    {
        LtNat32 index;
        double tMin;
    } cases[] = {{1209, 0.0}, {kAutoAxisIndex, 0.0}, {kPlanarIndex, -1.0}};
    for (const auto &c : cases) {
        LtEntity d = Build(0, c.index);
        LtShader selector = Arg(Reflectance(d), "selector");
        ASSERT_NE(selector, nullptr) << c.index;
        EXPECT_DOUBLE_EQ(RealArg(selector, "t min"), c.tMin) << c.index;
        EXPECT_DOUBLE_EQ(RealArg(selector, "t max"), c.tMin < 0 ? 0.0 : 1.0) << c.index;
    }
    // Without a texture space the outer shader takes the square selector.
    LtEntity bare = Keep(LiEntityCreateDecal("bare", Material("glass"), Material("paper"), nullptr, nullptr));
    LiEntityUpdate(bare, 0);
    EXPECT_DOUBLE_EQ(RealArg(Arg(Reflectance(bare), "selector"), "t min"), 0.0);
}

// A decal with a base can render by itself, so the one above treats it as a finished material: its
// outer shader becomes the inner reflectance, and its colour comes from its render material.
TEST_F(DecalUpdate, ADecalMaterialThatIsADecalWithABaseGivesItsRenderMaterial)
{
    LtEntity lower = LiEntityCreateDecal("lower", Material("glass"), Material("paper"), nullptr, nullptr);
    LtEntity upper = Keep(LiEntityCreateDecal("upper", Material("wall"), lower, nullptr, nullptr));
    EXPECT_EQ(Parts(upper), "wall lower - -");
    LiEntityUpdate(upper, 0);
    LtShader inner = Arg(Reflectance(upper), "decal reflectance");
    EXPECT_EQ(Arg(inner, "decal reflectance"), Reflectance(lower)) << "the lower decal's outer shader";
    EXPECT_EQ(Arg(inner, "decal colour"), LiMaterialGetShader(Of(lower)->render, 0x50001));
}

// Neither middle nor bottom has a base, so the update of top walks through both to paper. On the
// way it picks up the selector and texture space of middle, because top has none of its own.
TEST_F(DecalUpdate, ADecalMaterialChainWithoutBasesLendsItsSelectorAndSpace)
{
    LtEntity sel = Selector("sel");
    LtEntity space = Space("space");
    LtEntity bottom = LiEntityCreateDecal("bottom", nullptr, nullptr, nullptr, nullptr);
    // Set through 0xF08004 because a material linked without naming that field would go to the
    // empty base.
    ASSERT_EQ(Set(bottom, 0xF08004, RlDataPointer(Material("paper"))), 0u);
    LtEntity middle = LiEntityCreateDecal("middle", nullptr, nullptr, sel, space);
    ASSERT_EQ(Set(middle, 0xF08004, RlDataPointer(bottom)), 0u);
    LtEntity top = Keep(LiEntityCreateDecal("top", Material("wall"), middle, nullptr, nullptr));
    EXPECT_EQ(Parts(middle), "- bottom sel space");
    LiEntityUpdate(top, 0);
    LtShader outer = Reflectance(top), inner = Arg(outer, "decal reflectance");
    EXPECT_EQ(Arg(inner, "decal colour"), LiMaterialGetShader(MaterialOf(Of(bottom)->decal), 0x50001))
        << "the source is the first part that is no decal without base";
    EXPECT_EQ(Arg(inner, "selector"), PartShader(sel));
    EXPECT_EQ(Arg(outer, "decal texture space"), PartShader(space));
}

// The base chain is outer, middle, inner. Taking out middle moves inner up into the base field of
// outer, parent included. Material "b" is kept nowhere, so the count at TearDown shows that it
// went with middle.
TEST_F(Decals, RemovingTheMiddleOfThreeLeavesTheOuterOnTheInner)
{
    LtEntity inner = LiEntityCreateDecal("inner", Material("glass"), Material("a"), nullptr, nullptr);
    LtEntity middle = LiEntityCreateDecal("middle", inner, Material("b"), nullptr, nullptr);
    LtEntity outer = Keep(LiEntityCreateDecal("outer", middle, Material("c"), nullptr, nullptr));
    ASSERT_EQ(Parts(outer), "middle c - -");
    EXPECT_EQ(RlDecalEntityRemove(middle), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(middle));
    EXPECT_EQ(Parts(outer), "inner c - -");
    EXPECT_EQ(RlEntityGetParent(inner), outer);
    EXPECT_EQ(Parts(inner), "glass a - -");
}

// In a directory there is no base field to fill, so the base decal becomes a child of the
// directory instead. The answer is 2 for a decal that cannot be spliced out, and kRefused for an
// entity that is no decal.
TEST_F(Decals, RemovingFromAContainerKeepsTheBaseDecalThere)
{
    LtEntity top = Keep(LiEntityCreateDirectory("top", nullptr));
    LtEntity lower = LiEntityCreateDecal("lower", Material("glass"), nullptr, nullptr, nullptr);
    LtEntity upper = LiEntityCreateDecal("upper", lower, Material("paper"), nullptr, nullptr);
    ASSERT_EQ(LiEntitySetEntity(top, upper, nullptr, 0x20000), 0u);
    EXPECT_EQ(RlDecalEntityRemove(upper), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(upper));
    EXPECT_EQ(RlEntityGetParent(lower), top);
    // A decal whose parts are no decals has nothing to leave behind.
    LtEntity plain = LiEntityCreateDecal("plain", Material("glass"), nullptr, nullptr, nullptr);
    ASSERT_EQ(LiEntitySetEntity(top, plain, nullptr, 0x20000), 0u);
    EXPECT_EQ(RlDecalEntityRemove(plain), 2u);
    LtEntity loose = Keep(LiEntityCreateDecal("loose", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(RlDecalEntityRemove(loose), 2u) << "no parent";
    EXPECT_EQ(RlDecalEntityRemove(top), kRefused) << "no decal";
}

// A decal linked into its own chain would make the update walk it for
// ever: the link that closes the cycle is refused.
TEST_F(Decals, ALinkThatClosesACycleIsRefused)
{
    // The loops run through references, so the check must look at the decal behind a reference.
    // One link closes the loop on upper itself, the others through lower, by variable and by
    // LiEntitySetEntity. The refused references stay with the test, which is why they are kept.
    LtEntity lower = LiEntityCreateDecal("lower", nullptr, nullptr, nullptr, nullptr);
    LtEntity upper = Keep(LiEntityCreateDecal("upper", Material("wall"), lower, nullptr, nullptr));
    LtEntity toSelf = Keep(LiEntityCreateReference("self", upper));
    LtEntity toUpper = Keep(LiEntityCreateReference("up", upper));
    LtEntity toLower = Keep(LiEntityCreateReference("down", lower));
    EXPECT_EQ(Set(upper, 0xF08004, RlDataPointer(toSelf)), kRefused);
    EXPECT_EQ(LiEntitySetEntity(lower, toUpper, nullptr, 0x20000), kRefused);
    EXPECT_EQ(Set(lower, 0xF08003, RlDataPointer(toUpper)), kRefused);
    EXPECT_EQ(Parts(upper), "wall lower - -");
    EXPECT_EQ(Parts(lower), "- - - -");
    // A reference to a decal outside the chain is a part like any other.
    LtEntity other = Keep(LiEntityCreateDecal("other", Material("glass"), nullptr, nullptr, nullptr));
    // Not kept, because once linked it belongs to lower. The decal it refers to is kept
    // separately, as destroying a reference does not destroy its target.
    LtEntity toOther = LiEntityCreateReference("other", other);
    EXPECT_EQ(Set(lower, 0xF08004, RlDataPointer(toOther)), 0u);
    EXPECT_EQ(Parts(lower), "- other - -");
    (void)toLower;
}

// A cycle that reached the record another way (the record set here) ends
// the walk down the decal-material chain.
TEST_F(DecalUpdate, AnUpdateOverACycleEnds)
{
    LtEntity a = Keep(LiEntityCreateDecal("a", nullptr, nullptr, nullptr, nullptr));
    LtEntity toA = Keep(LiEntityCreateReference("to a", a));
    // Written straight into the record, since the setters refuse such a link.
    Of(a)->decal = toA;
    LtNat32 result = 0;
    RlEntityUpdate(a, 0x80000000, &result);
    EXPECT_EQ(result & 0x4, 0x4u);
    LtShader inner = Arg(Reflectance(a), "decal reflectance");
    EXPECT_EQ(Arg(inner, "decal colour"), nullptr) << "no source";
    // Must be undone before TearDown, which destroys toA first and would leave the record pointing
    // at a destroyed entity when its decal follows.
    Of(a)->decal = nullptr;
}

// The source has flags and a render material when it is copied, so the zero and the null in the
// copy are not simply inherited. The part names match, so separate parts are shown by comparing
// pointers and parents.
TEST_F(DecalUpdate, ACopyHasItsOwnPartsButNeitherFlagsNorMaterial)
{
    LtEntity d = Build(0x5);
    LtEntity copy = Keep(LiEntityCreateCopy("copy", d, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Parts(copy), "glass paper sel space");
    for (int i = 0; i < 4; ++i) {
        LtEntity mine = PartOf(copy, i), theirs = PartOf(d, i);
        EXPECT_NE(mine, theirs);
        EXPECT_EQ(RlEntityGetParent(mine), copy);
    }
    EXPECT_EQ(Of(copy)->flags, 0u);
    EXPECT_EQ(Of(copy)->render, nullptr);
}

TEST_F(DecalUpdate, ThePreviewIsRenderedFromACopyOfTheRenderMaterial)
{
    LtEntity d = Keep(LiEntityCreateDecal("d", Material("glass"), Material("paper"), nullptr, nullptr));
    // Added to the action code, 0x10000 makes it a probe, as it does with variables: it answers
    // that the action is possible and leaves the preview null.
    EXPECT_EQ(RlEntityAction(d, 0x8001 | 0x10000, nullptr), 0u);
    EXPECT_EQ(Of(d)->preview, nullptr) << "a probe renders nothing";
    EXPECT_EQ(LiEntityAction(d, 0x8002, nullptr), 2u);
    // The thumbnails' material scene, rendered through the image driver,
    // is kept until the kit terminates.
    const LtNat32 entitiesBefore = RlEntityLiveCount();
    const int shadersBefore = KitShadersLive();
    // The scene is made before the action, so that its own growth can be measured apart from what
    // the preview leaves behind.
    ASSERT_EQ(RlThumbnailsStart(), 0u);
    LtReference *scene = nullptr;
    ASSERT_EQ(RlThumbnailScenePrimitives(3, &scene), 0u);
    // The fixture's baselines move up by exactly what the scene added; otherwise TearDown would
    // report it as leaked.
    m_entities += RlEntityLiveCount() - entitiesBefore;
    m_shaders += KitShadersLive() - shadersBefore;
    const LtNat32 entities = RlEntityLiveCount();
    EXPECT_EQ(LiEntityAction(d, 0x8001, nullptr), 0u);
    EXPECT_NE(Of(d)->preview, nullptr);
    EXPECT_EQ(RlEntityLiveCount(), entities) << "the material entity shown is gone";
    LtData got{};
    EXPECT_EQ(LiEntityGetVariable(d, 0x8040, &got), 0u);
    // The variable hands out the pointer held in the record, not a new picture.
    EXPECT_EQ(got.value.ptr, Of(d)->preview);
}

// The parameter is the version number that picks the stored form, so each test of this suite runs
// once per form.
class DecalStorage : public DecalUpdate, public ::testing::WithParamInterface<LtNat32>
{
protected:
    static void SetVersion(LtNat32 version)
    {
        LtData d = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    // A directory holding a chain: an upper decal on a lower one with a
    // base only, selector, texture space and flags.
    LtEntity Tree()
    {
        LtEntity top = Keep(LiEntityCreateDirectory("top", nullptr));
        LtEntity lower = LiEntityCreateDecal("lower", Material("glass"), nullptr, nullptr, Space("space"));
        LtEntity upper = LiEntityCreateDecal("upper", lower, Material("paper"), Selector("sel"), nullptr);
        // Dump prints this flag in decimal, as 64.
        EXPECT_EQ(Set(upper, 0xF0C007, RlDataNat32(0x40, LtTypeBitfield)), 0u);
        EXPECT_EQ(LiEntitySetEntity(top, upper, nullptr, 0x20000), 0u);
        // Updated before it is written, so the tree carries built shaders while it is stored.
        LiEntityUpdate(upper, 0);
        return top;
    }
    CallerStore Write(LtEntity e)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), 0u);
        // Rewound after writing, so that the bytes can be read from the start.
        store.at = 0;
        return store;
    }
    LtEntity Read(CallerStore &store)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
    // Every decal below the top as its name, flags and parts, depth first.
    static std::string Dump(LtEntity e)
    {
        // A decal is walked by its four fields and not by its child list, so a part that was read
        // into the wrong field shows up in the text. Each part's parent is checked on the way.
        std::string out;
        if (LiEntityIsType(e, 15) == 1) {
            out += Name(e) + " " + std::to_string(Of(e)->flags) + " " + Parts(e) + "\n";
            for (int i = 0; i < 4; ++i)
                if (LtEntity part = PartOf(e, i)) {
                    EXPECT_EQ(RlEntityGetParent(part), e) << Name(part);
                    out += Dump(part);
                }
            return out;
        }
        // Anything but a decal adds no text of its own and is searched for decals among its
        // children.
        LtEntityRef list = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next)
            if (LiEntityIsType(c->entity, 15) == 1)
                out += Dump(c->entity);
        LiEntityRefDestroy(list);
        return out;
    }
};

// Reading must give back names, flags and fields, and writing the result again must give the same
// bytes, so nothing is lost or reordered in either direction.
TEST_P(DecalStorage, BothFormsWriteReadAndCompare)
{
    SetVersion(GetParam());
    LtEntity top = Tree();
    const std::string before = Dump(top);
    EXPECT_EQ(before, "upper 64 lower paper sel -\n"
                      "lower 0 glass - - space\n");
    CallerStore first = Write(top);
    LtEntity back = Keep(Read(first));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Dump(back), before);
    CallerStore second = Write(back);
    EXPECT_TRUE(first.bytes == second.bytes);
    // What was read builds its material again.
    LtEntity upper = RlEntityFindByPath(back, "upper");
    ASSERT_NE(upper, nullptr);
    // The tree read back gets its own update before its reflectance is asked for.
    LiEntityUpdate(upper, 0);
    EXPECT_NE(Reflectance(upper), nullptr);
}

// Covers the parameterised tests of this suite that stand below it too, so a new version number is
// added here once.
INSTANTIATE_TEST_SUITE_P(Forms, DecalStorage, ::testing::Values(0x07000300u, 0x07040300u));

TEST_P(DecalStorage, TruncatedAndDamagedTreesFailAndLeaveNothing)
{
    SetVersion(GetParam());
    LtEntity top = Tree();
    CallerStore store = Write(top);
    // Taken with the original tree still alive, so each round has to come back to exactly these
    // numbers.
    const LtNat32 live = RlEntityLiveCount(), records = RlDecalRecordCount();
    const int shaders = KitShadersLive();
    const LtNat32 descriptions = RlShaderDescLiveCount();
    // The offset is passed in to be printed, which names the one cut or byte that leaked.
    auto same = [&](const char *what, size_t at) {
        ASSERT_EQ(RlEntityLiveCount(), live) << what << at;
        ASSERT_EQ(RlDecalRecordCount(), records) << what << at;
        ASSERT_EQ(KitShadersLive(), shaders) << what << at;
        ASSERT_EQ(RlShaderDescLiveCount(), descriptions) << what << at;
    };
    // Runs from an empty store to one byte short of the whole; each of these prefixes must be
    // refused, not read as a smaller tree.
    for (size_t limit = 0; limit < store.bytes.size(); ++limit) {
        CallerStore cut = store;
        cut.bytes.resize(limit);
        ASSERT_EQ(Read(cut), nullptr) << "cut at " << limit;
        same("cut at ", limit);
    }
    for (size_t at = 0; at < store.bytes.size(); ++at) {
        CallerStore damaged = store;
        // The mask is not zero, so the byte really changes, and it changes in a fresh copy, one
        // byte per round.
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity e = Read(damaged)) {
            // A changed byte may still leave a readable tree, so null is not demanded here. What
            // is read has to stand an update and then be destroyed without remainder.
            LiEntityUpdate(e, 0);
            LiEntityDestroy(e);
        }
        same("damaged at ", at);
    }
}

// The element's end-read as the archive's reader calls it, on a frame made
// here with the values its children would have handed up.
TEST_F(Decals, TheElementEndReadFillsFourPartsAndRefusesOneNamedTwice)
{
    LcTagIntBase *tag = RlArchiveTagFind(0x170022);
    ASSERT_NE(tag, nullptr);
    const struct
    {
        int parts;
        bool twice;
        LtStatus out;
        const char *fields;
    } cases[] = {{2, false, 0, "p0 p1 - -"}, {5, false, 0, "p0 p1 p2 p3"}, {2, true, 2 | kRefused, ""}};
    for (const auto &c : cases) {
        LcElementFrame frame;
        frame.tag = tag;
        frame.values = new LcValueRing;
        std::vector<LtEntity> given;
        for (int i = 0; i < c.parts; ++i) {
            given.push_back(Material(("p" + std::to_string(i)).c_str()));
            RlArchiveValue value;
            value.code = 0x17000A;
            // The value carries the entity's node, not the entity handle.
            value.value = RlEntityNodeOf(c.twice ? given.front() : given.back());
            frame.values->Append(value);
        }
        EXPECT_EQ(tag->ReadEnd(&frame, 0), c.out) << c.parts << c.twice;
        auto *r = static_cast<RlDecalRecord *>(frame.resultValue);
        // A record must come back exactly when the status is 0, never along with an error.
        ASSERT_EQ(r != nullptr, c.out == 0);
        if (r) {
            EXPECT_EQ(Name(r->base) + " " + Name(r->decal) + " " + Name(r->selector) + " " +
                          Name(r->textureSpace),
                      c.fields);
            if (c.parts > 4) {
                EXPECT_TRUE(RlEntityIsDestroyed(given[4])) << "a fifth part has no place";
            }
            // The record is given back through its own tag, under the tag's code, and the parts it
            // holds go with it.
            RlArchiveValue value;
            value.code = 0x170022;
            value.value = r;
            tag->ValueFree(&value);
        } else {
            // The part kept was freed with the record; the one named twice
            // was left alone.
            EXPECT_TRUE(RlEntityIsDestroyed(given[0]));
        }
        // Destroys what neither the end-read nor the record took along, such as p1 in the row with
        // the repeated part.
        for (LtEntity e : given)
            if (!RlEntityIsDestroyed(e))
                LiEntityDestroy(e);
        // The records still point at nodes whose entities are gone by now. They are blanked first,
        // so that deleting the ring finds nothing to act on.
        for (LcValueRing::Node *n = frame.values->Head(); n; n = n->next)
            n->record = RlArchiveValue{};
        delete frame.values;
        EXPECT_EQ(RlDecalRecordCount(), 0u);
    }
}

} // namespace
