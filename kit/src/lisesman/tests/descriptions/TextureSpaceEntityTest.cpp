// Texture-space entities over the real session manager, shader database,
// shading module and standard shader set ("z plane", "cylindrical", "auto
// axis") and shader descriptions, beside the test shader index: the layout
// made when a value leaves its default and undone when the last one comes
// back, the layout cache, "st layout" texture spaces that keep their own
// values, flags, variables, update, copies and both stored forms with
// damaged inputs.
#include <gtest/gtest.h>

#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "../../../lirlaio/tests/CallerStore.h"
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "TestImage.h"
#include "liview.h"
#include "FakeSessionViews.h"
#include "sn_shdes.h"
#include "LcTagIntShader.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"
#include "sn_stlay.h"
#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_store.h"
#include "sn_texsp.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <string>
#include <vector>

namespace
{

// These numbers are the keys under which SetUp files the prototypes in the test shader index.
// Variable 0x8045 speaks the same numbers: it reads 1300 for an entity made from "z plane", and
// writing 1301 switches the entity to "cylindrical".
constexpr LtNat32 kPlanarIndex = 1300, kCylindricalIndex = 1301, kAutoAxisIndex = 1302;
// The layout prototypes a fixture registers.
constexpr int kStLayout = 1, kConcatenate = 2;

// The "st layout" arguments by shader-index number (the names are the
// index file's; the kit keeps the numbers).
const struct
{
    LtNat32 index;
    const char *name;
} kLayoutArguments[] = {
    {1210, "rotation"},  {1211, "s scale"},       {1212, "t scale"},
    {1213, "s offset"},  {1214, "t offset"},      {1215, "s reflect"},
    {1216, "t reflect"}, {1217, "offset centre"}, {1224, "decal mode"},
};

// Fills the 256 seeds from the position alone and ignores the first argument, so each call gives
// the same table. The sum wraps in unsigned arithmetic: seeds[1] is 0xFD2479B9 and seeds[2] is
// 0x9B5BF372.
void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

class TextureSpaces : public ::testing::Test
{
protected:
    // The order matters here: the index tables are filled before the system starts, the layout
    // prototypes are registered on the running system, and the planar shader comes last because
    // its prototype needs the shader modules. A failed ASSERT leaves SetUp at once, so TearDown
    // has to cope with a half-built kit.
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryDriver, LiEntryDriverJPG, LiEntryView, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntryVirtualMachine,
              LiEntryShader, LiEntrySuperLiteShaders, LiEntryInterfaces, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        for (const auto &a : kLayoutArguments) {
            // The arguments are appended to a table that outlives the fixture, so without the
            // clearing in TearDown they would pile up from test to test.
            FakeShaderIndexArguments()[kRlStLayoutIndex].push_back({a.index, a.name, 0});
        }
        FakeShaderIndex()[kRlStLayoutIndex] = {0x50005, "st layout"};
        FakeShaderIndex()[kPlanarIndex] = {0x50005, "z plane"};
        FakeShaderIndex()[kCylindricalIndex] = {0x50005, "cylindrical"};
        FakeShaderIndex()[kAutoAxisIndex] = {0x50005, "auto axis"};
        ASSERT_EQ(LiSystemStart(), 0u);
        // What the manager's opening registers: the layouts are the
        // session's own.
        if (Layouts() & kStLayout) {
            // Layouts() is virtual and is asked from SetUp, when the object is fully constructed,
            // so a derived fixture's choice is the one that counts. Asked from the base
            // constructor it would give the base's answer.
            ASSERT_EQ(RlStLayoutShaderRegister(), 0u);
        }
        if (Layouts() & kConcatenate) {
            ASSERT_EQ(RlConcatenateShaderRegister(), 0u);
        }
        FakeShaderIndexInstall();
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        planar = LiShaderCreate(0x50005, "z plane");
        ASSERT_NE(planar, nullptr);
    }
    // The layout prototypes the fixture registers.
    virtual int Layouts() const { return kStLayout | kConcatenate; }
    // What other tests left alive is theirs.
    int m_shadersBefore = KitShadersLive();
    // Both counts are taken while the fixture is constructed, ahead of SetUp, and TearDown
    // compares with them instead of with zero. Whatever the kit or a test makes after that point
    // has to be gone again by the end.
    LtNat32 m_descriptionsBefore = RlShaderDescLiveCount();
    void TearDown() override
    {
        // Entities go in the reverse order of their making, while the system still runs. A test
        // that destroys one of them itself must first take it out of the list, or it would be
        // destroyed twice.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RlEntityDestroy(*it, 0x40000000);
        LiShaderDestroy(planar);
        // The registry pointer is null when the system is not up, for instance after SetUp stopped
        // early, and then there is nothing to terminate. The live counts are compared after this
        // step so that shaders held by the modules themselves have been released too.
        if (g_rlRegistry)
            LiSystemTerminate();
        EXPECT_EQ(KitShadersLive(), m_shadersBefore) << "every shader given back";
        EXPECT_EQ(RlShaderDescLiveCount(), m_descriptionsBefore) << "every description given back";
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    // The entity takes a copy of the planar shader, so one shader serves all entities of a test.
    // No update is run: the new record has no render shader yet, and tests that need one call
    // Update first.
    LtEntity Make(const char *name = "t")
    {
        LtEntity e = LiEntityCreateTextureSpace(name, planar);
        EXPECT_NE(e, nullptr);
        made.push_back(e);
        return e;
    }
    // Reaches the record directly and, unlike Get and Render, triggers no update. Checks on what a
    // Set alone has done must therefore go through here.
    static RlTextureSpaceRecord *Of(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<RlTextureSpaceRecord *>(data);
    }
    // Asks for the render shader as a variable, and reading a variable updates the entity. Before
    // the first update this gives a shader where the record's own render field is still null.
    static LtShader Render(LtEntity e)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, 0x43, &d), 0u);
        return static_cast<LtShader>(d.value.ptr);
    }
    static std::string Prototype(LtShader shader) { return shader ? ShaderPrototypeName(shader) : "<none>"; }
    static LtShader Inner(LtShader shader, const char *name)
    {
        LtData d{};
        return LiShaderGetArg(shader, name, &d) == 0 ? static_cast<LtShader>(d.value.ptr) : nullptr;
    }
    static double RealArg(LtShader shader, const char *name)
    {
        LtData d{};
        EXPECT_EQ(LiShaderGetArg(shader, name, &d), 0u) << name;
        return d.value.d;
    }
    static LtStatus Set(LtEntity e, LtNat32 code, const LtData &value)
    {
        return LiEntitySetVariable(e, code, &value);
    }
    // The answer starts zeroed, so a refused read fails the test but still hands back zeros rather
    // than stray memory.
    static LtData Get(LtEntity e, LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, code, &d), 0u) << std::hex << code;
        return d;
    }
    static void Update(LtEntity e) { LiEntityUpdate(e, 0); }
    // The render shader as "<prototype>" or "concatenate(<inner>, <layout>)".
    static std::string Shape(LtEntity e)
    {
        LtShader r = Of(e)->render;
        if (Prototype(r) != "concatenate")
            return Prototype(r);
        return "concatenate(" + Prototype(Inner(r, "3D to 2D")) + ", " + Prototype(Inner(r, "2D to 2D")) +
               ")";
    }
    LtShader planar = nullptr;
    std::vector<LtEntity> made;
};

TEST_F(TextureSpaces, AnEntityHoldsItsOwnShaderAndTheDefaultIsAutoAxis)
{
    // The default shader is borrowed: the test does not destroy it, and the last check shows that
    // an entity created with a null shader renders with a shader of its own, not with this one.
    LtShader fallback = RlTextureSpaceDefaultShader();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(Prototype(fallback), "auto axis");
    LtEntity byDefault = LiEntityCreateTextureSpace("default", nullptr);
    ASSERT_NE(byDefault, nullptr);
    made.push_back(byDefault);
    EXPECT_EQ(LiEntityIsType(byDefault, 13), 1);
    LtEntity e = Make();
    // This has to come before the first Get, because reading a variable would already make the
    // render shader.
    EXPECT_EQ(Of(e)->render, nullptr) << "made by the first update (reading a variable updates)";
    EXPECT_NE(RlShaderDescGetShader(Of(e)->description), planar) << "a copy of the caller's shader";
    EXPECT_EQ(Get(e, 0x47).value.n32, 0x50005u);
    EXPECT_EQ(Get(e, 0xD00004).value.n32, 0x50005u);
    EXPECT_EQ(Get(e, 0x8045).value.n32, kPlanarIndex) << "the index entry of the shader's prototype";
    Update(e);
    Update(byDefault);
    EXPECT_EQ(Render(e), Of(e)->render);
    EXPECT_EQ(Shape(e), "z plane");
    EXPECT_EQ(Shape(byDefault), "auto axis");
    EXPECT_NE(Render(byDefault), fallback);
}

TEST_F(TextureSpaces, ALayoutValueMakesTheConcatenateAndItsDefaultUndoesIt)
{
    LtEntity e = Make();
    Update(e);
    // Kept to show that making and undoing the layout changes the shader in place: the pointer
    // stays the same while its prototype goes from "z plane" to "concatenate" and back.
    LtShader render = Render(e);
    // Values that are their defaults make nothing.
    ASSERT_EQ(Set(e, 0xD0800C, RlDataReal(0.0, LtTypeFloat)), 0u);
    // The offset's default is 0 and 0.00005 lies within the tolerance, so no layout is made for
    // it.
    ASSERT_EQ(Set(e, 0xD0800A, RlDataReal(0.00005, LtTypeFloat)), 0u);
    EXPECT_EQ(Shape(e), "z plane");
    EXPECT_EQ(Get(e, 0xD0800C).value.d, 1.0) << "a scale of 0 is taken for 1";
    EXPECT_EQ(Get(e, 0xD0800D).value.d, 1.0);
    EXPECT_EQ(Get(e, 0xD0800D).type, LtNat32(LtTypeFloat));
    EXPECT_EQ(Get(e, 0xD0800F).type, LtNat32(LtTypeEnum));
    EXPECT_EQ(Get(e, 0xD0800F).value.n32, 0u);

    ASSERT_EQ(Set(e, 0xD0800C, RlDataReal(2.0, LtTypeFloat)), 0u);
    EXPECT_EQ(Shape(e), "concatenate(z plane, st layout)");
    EXPECT_EQ(Render(e), render) << "the render shader keeps its identity";
    EXPECT_EQ(Get(e, 0xD0800C).value.d, 2.0);
    EXPECT_EQ(RealArg(Inner(render, "2D to 2D"), "s scale"), 2.0);
    // The record has one bit for each layout value that is away from its default, and 0x4000000 is
    // the one for 0xD0800C, the "s scale".
    EXPECT_EQ(Of(e)->flags, 0x4000000u);
    // Scale 1 within the tolerance is the default again: the plain shader.
    ASSERT_EQ(Set(e, 0xD0800C, RlDataReal(1.00002, LtTypeFloat)), 0u);
    EXPECT_EQ(Shape(e), "z plane");
    EXPECT_EQ(Render(e), render);
    EXPECT_EQ(Of(e)->flags, 0u);
    EXPECT_EQ(Get(e, 0xD0800C).value.d, 1.0);
    Update(e);
    EXPECT_EQ(Shape(e), "z plane");
}

// Values reset while the layout is active are written into it, defaults
// too; once undone the cache keeps the layout, so the next value brings
// the same layout back, unless another record took the cache since.
TEST_F(TextureSpaces, TheCacheBringsBackTheLastLayoutUnlessAnotherTookIt)
{
    // Each pass starts with two fresh entities. The first lets the cache keep the layout of "a";
    // in the second, "b" makes a layout in between and takes it.
    for (bool taken : {false, true}) {
        LtEntity a = Make("a"), b = Make("b");
        Update(a);
        Update(b);
        ASSERT_EQ(Set(a, 0xD0800C, RlDataReal(2.0, LtTypeFloat)), 0u);
        // This small offset is the marker of the test. Set with no layout active it would be
        // dropped, but here the scale of 2 has already made one, so 0.00005 is written into it and
        // can later tell the old layout from a new one.
        ASSERT_EQ(Set(a, 0xD0800A, RlDataReal(0.00005, LtTypeFloat)), 0u)
            << "the default, kept by the active layout";
        // The offset counts as default in spite of its 0.00005, so resetting the scale leaves no
        // value that needs the layout, and it is undone.
        ASSERT_EQ(Set(a, 0xD0800C, RlDataReal(1.0, LtTypeFloat)), 0u);
        EXPECT_EQ(Shape(a), "z plane");
        if (taken) {
            ASSERT_EQ(Set(b, 0xD0800B, RlDataReal(0.25, LtTypeFloat)), 0u);
            EXPECT_EQ(Shape(b), "concatenate(z plane, st layout)");
        }
        ASSERT_EQ(Set(a, 0xD0800E, RlDataReal(30, LtTypeFloat)), 0u);
        EXPECT_EQ(Shape(a), "concatenate(z plane, st layout)");
        // Rotating "a" needs a layout again. If the cached one comes back, the marker 0.00005
        // comes with it; if "b" has taken it, "a" gets a layout with default values and the offset
        // reads 0.0.
        EXPECT_EQ(Get(a, 0xD0800A).value.d, taken ? 0.0 : 0.00005) << taken;
        EXPECT_EQ(Get(a, 0xD0800E).value.d, 30.0);
        if (taken) {
            EXPECT_EQ(Get(b, 0xD0800B).value.d, 0.25);
        }
    }
}

TEST_F(TextureSpaces, AnStLayoutTextureSpaceKeepsItsValuesItself)
{
    LtEntity e = Make();
    // Writing the index number changes the prototype of the entity's description; the Update after
    // it then makes the render shader from the new one.
    ASSERT_EQ(Set(e, 0x8045, RlDataNat32(kRlStLayoutIndex, LtTypeNat32)), 0u);
    Update(e);
    EXPECT_EQ(Shape(e), "st layout");
    ASSERT_EQ(Set(e, 0xD0800C, RlDataReal(2.0, LtTypeFloat)), 0u);
    ASSERT_EQ(Set(e, 0xD0C003, RlDataNat32(0x1, LtTypeBitfield)), 0u);
    EXPECT_EQ(Get(e, 0xD0800C).value.d, 2.0);
    // The values sit in the description's own shader, as this texture space is itself an "st
    // layout". Looking for a "2D to 2D" inner shader would find none.
    EXPECT_EQ(RealArg(RlShaderDescGetShader(Of(e)->description), "s scale"), 2.0);
    LtData flip{};
    ASSERT_EQ(LiShaderGetArg(RlShaderDescGetShader(Of(e)->description), "s reflect", &flip), 0u);
    EXPECT_EQ(flip.value.n32, 1u);
    Update(e);
    EXPECT_EQ(Shape(e), "st layout") << "never a concatenate";
    // Masked because the flags word also carries the bits given through 0xD0C003, here 0x1; just
    // the bits that mark a layout in use must be clear.
    EXPECT_EQ(Of(e)->flags & kRlTextureSpaceLayoutBits, 0u);
}

TEST_F(TextureSpaces, FlagsSetTheBooleanLayoutArguments)
{
    LtEntity e = Make();
    Update(e);
    // 0x103 is three bits: 0x1 sets "s reflect", 0x2 sets "t reflect", and 0x100 has no layout
    // argument, which is why it alone does not make a layout further down.
    ASSERT_EQ(Set(e, 0xD0C003, RlDataNat32(0x103, LtTypeBitfield)), 0u);
    EXPECT_EQ(Get(e, 0xD0C003).value.n32, 0x103u);
    EXPECT_EQ(Shape(e), "concatenate(z plane, st layout)");
    LtShader layout = Inner(Render(e), "2D to 2D");
    LtData v{};
    ASSERT_EQ(LiShaderGetArg(layout, "t reflect", &v), 0u);
    EXPECT_EQ(v.value.n32, 1u);
    // Cleared through the flag-variable rule: one left, then none.
    ASSERT_EQ(Set(e, 0xD0C003, RlDataNat32(0x80000001u, LtTypeBitfield)), 0u);
    EXPECT_EQ(Get(e, 0xD0C003).value.n32, 0x102u);
    EXPECT_EQ(Shape(e), "concatenate(z plane, st layout)");
    // Without the top bit the value replaces the old one: 0x102 becomes 0x100, "t reflect" falls
    // back to its default and the layout goes.
    ASSERT_EQ(Set(e, 0xD0C003, RlDataNat32(0x100, LtTypeBitfield)), 0u);
    EXPECT_EQ(Shape(e), "z plane");
    EXPECT_EQ(Get(e, 0xD0C003).value.n32, 0x100u) << "other bits are kept as given";
}

TEST_F(TextureSpaces, VariablesCheckTypesAndAskOnlyChangesNothing)
{
    LtEntity e = Make();
    const struct
    {
        LtNat32 code;
        LtData value;
        LtStatus status;
    } cases[] = {
        {0xD0800C, RlDataNat32(2, LtTypeNat32), 0x20000012},
        {0xD0800F, RlDataReal(1, LtTypeFloat), 0x20000012},
        {0xD0C003, RlDataNat32(1, LtTypeNat32), 0x20000012},
        {0x8040, RlDataNat32(1, LtTypeNat32), 0x20000012},
        {0xD08009, RlDataNat32(1, LtTypeNat32), 2},
        {0xD0800C | 0x10000, RlDataReal(2, LtTypeFloat), 0},
        {0xD0C003 | 0x10000, RlDataNat32(1, LtTypeBitfield), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Set(e, c.code, c.value), c.status) << std::hex << c.code;
    // Had either of the ask-only calls stored its value, the scale of 2 or the flag 0x1 would show
    // up here.
    EXPECT_EQ(Of(e)->flags, 0u) << "nothing changed";
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(e, 0xD00009, &out), 2u);
    // The edit state is the description's restore point: saving one marks
    // it saved.
    ASSERT_EQ(Set(e, 0x8046, RlDataNat32(0x100, LtTypeBitfield)), 0u);
    EXPECT_EQ(Get(e, 0xD08002).value.n32, 0x2u);
    EXPECT_EQ(Get(e, 0xD08002).value.n32, RlShaderDescEditState(Of(e)->description));
    // The preview image is taken over; a new one replaces it.
    LtImage first = TestImageCreate(2, 2, 24), second = TestImageCreate(2, 2, 24);
    ASSERT_EQ(Set(e, 0x8040, RlDataPointer(first)), 0u);
    ASSERT_EQ(Set(e, 0x8040, RlDataPointer(second)), 0u);
    EXPECT_EQ(Get(e, 0x8040).value.ptr, second);
}

TEST_F(TextureSpaces, UpdatePreparesTheInnerShaderOfALayout)
{
    LtEntity e = Make();
    // With no update so far there is no plain shader to put into the concatenate, so its "3D to
    // 2D" argument stays empty until Update fills it.
    ASSERT_EQ(Set(e, 0xD0800B, RlDataReal(0.5, LtTypeFloat)), 0u);
    EXPECT_EQ(Shape(e), "concatenate(<none>, st layout)") << "a layout before the first update";
    Update(e);
    EXPECT_EQ(Shape(e), "concatenate(z plane, st layout)");
    // Changing the prototype replaces the inner "3D to 2D" shader at the next Update and leaves
    // the layout beside it alone, so the offset of 0.5 survives.
    ASSERT_EQ(Set(e, 0x8045, RlDataNat32(kCylindricalIndex, LtTypeNat32)), 0u);
    Update(e);
    EXPECT_EQ(Shape(e), "concatenate(cylindrical, st layout)");
    EXPECT_EQ(Get(e, 0xD0800B).value.d, 0.5);
    // No Update follows: the Set itself undoes the layout and puts the prepared inner shader back
    // as the render shader.
    ASSERT_EQ(Set(e, 0xD0800B, RlDataReal(0, LtTypeFloat)), 0u);
    EXPECT_EQ(Shape(e), "cylindrical");
}

TEST_F(TextureSpaces, ACopyOwnsItsLayout)
{
    LtEntity e = Make();
    Update(e);
    ASSERT_EQ(Set(e, 0xD0800C, RlDataReal(2.0, LtTypeFloat)), 0u);
    LtEntity copy = LiEntityCopy(e, "copy");
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    Update(copy);
    EXPECT_EQ(Shape(copy), "concatenate(z plane, st layout)");
    EXPECT_NE(Inner(Render(copy), "2D to 2D"), Inner(Render(e), "2D to 2D"));
    EXPECT_EQ(Get(copy, 0xD0800C).value.d, 2.0);
    // The source is first in the list, as Make put it there before the copy was added. It is taken
    // out because the next line destroys it and TearDown must not do so again.
    made.erase(made.begin());
    ASSERT_EQ(LiEntityDestroy(e), 0u);
    EXPECT_EQ(Get(copy, 0xD0800C).value.d, 2.0) << "the copy outlives its source";
    // One record is left, the copy's, so destroying the source released its own record and did not
    // touch the other.
    EXPECT_EQ(RlTextureSpaceRecordCount(), 1u);
}

// A kit whose session manager never opened has no layout prototypes: a
// value that needs the layout is refused as missing and the entity keeps
// its plain texture space, with nothing made left behind.
class TextureSpacesWithoutLayouts : public TextureSpaces, public ::testing::WithParamInterface<int>
{
protected:
    // The parameter is a mask of the prototypes to register, and the base fixture's SetUp reads it
    // through this override.
    int Layouts() const override { return GetParam(); }
};

TEST_P(TextureSpacesWithoutLayouts, AValueThatNeedsTheMissingLayoutIsRefusedAsMissing)
{
    const struct
    {
        LtNat32 code;
        LtData value;
    } values[] = {{0xD0800C, RlDataReal(2.0, LtTypeFloat)}, {0xD0C003, RlDataNat32(0x1, LtTypeBitfield)}};
    // An entity never updated has no render shader to fall back on, a prepared one has its "z
    // plane"; the refusal must leave both as they were.
    for (bool prepared : {false, true}) {
        for (const auto &v : values) {
            LtEntity e = Make();
            if (prepared)
                Update(e);
            // Counted after Make and Update, since both make shaders of their own; what is
            // measured is the refused Set alone.
            const int shaders = KitShadersLive();
            EXPECT_EQ(Set(e, v.code, v.value), 0x20000012u) << std::hex << v.code << prepared;
            // The shape and the shader count are checked ahead of the two Get calls, because
            // reading a variable updates the entity and would make a render shader for the
            // unprepared one.
            EXPECT_EQ(Shape(e), prepared ? "z plane" : "<none>") << std::hex << v.code << prepared;
            EXPECT_EQ(Of(e)->flags, 0u);
            EXPECT_EQ(KitShadersLive(), shaders) << "nothing made is left";
            EXPECT_EQ(Get(e, 0xD0800C).value.d, 1.0);
            EXPECT_EQ(Get(e, 0xD0C003).value.n32, 0u);
        }
    }
}

// The values are neither prototype, then each one alone: the concatenate and the layout are both
// needed, so having one of them is not enough. Both together is the base fixture's case.
INSTANTIATE_TEST_SUITE_P(Registered, TextureSpacesWithoutLayouts,
                         ::testing::Values(0, kStLayout, kConcatenate));

class TextureSpaceStorage : public TextureSpaces, public ::testing::WithParamInterface<LtNat32>
{
protected:
    // The version to write is a control of the system, not an argument of the write, so it has to
    // be set ahead of the Write it is meant for and stays until it is set again.
    static void SetVersion(LtNat32 version)
    {
        LtData d = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    // Builds a directory with one untouched texture space and one with two layout values and a
    // flag. The directory alone goes on the list of entities to destroy; the children go with it,
    // and the counts in TearDown would show one left over.
    LtEntity Tree()
    {
        LtEntity top = LiEntityCreateDirectory("top", nullptr);
        made.push_back(top);
        LtEntity plain = LiEntityCreateTextureSpace("plain", planar);
        LtEntity laid = LiEntityCreateTextureSpace("laid out", planar);
        EXPECT_EQ(LiEntitySetEntity(top, plain, nullptr, 0x20000), 0u);
        EXPECT_EQ(LiEntitySetEntity(top, laid, nullptr, 0x20000), 0u);
        Update(laid);
        EXPECT_EQ(Set(laid, 0xD0800C, RlDataReal(2.0, LtTypeFloat)), 0u);
        EXPECT_EQ(Set(laid, 0xD0800B, RlDataReal(0.25, LtTypeFloat)), 0u);
        EXPECT_EQ(Set(laid, 0xD0C003, RlDataNat32(0x1, LtTypeBitfield)), 0u);
        return top;
    }
    // The store is rewound before it is handed back, so that its bytes can be read from the start.
    CallerStore Write(LtEntity e)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), 0u);
        store.at = 0;
        return store;
    }
    LtEntity Read(CallerStore &store)
    {
        // Rewound here as well, so one store can be read more than once.
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
    // Each child as name, flags, its description's shader and the layout
    // values that differ from their defaults.
    std::string Dump(LtEntity top)
    {
        std::string out;
        LtEntityRef list = nullptr;
        LiEntityGetChildren(top, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next) {
            RlTextureSpaceRecord *r = Of(c->entity);
            out += std::string(RlEntityGetName(c->entity)) + " flags " + std::to_string(r->flags) + " " +
                   Prototype(RlShaderDescGetShader(r->description));
            for (LtNat32 code : {0xD0800Au, 0xD0800Bu, 0xD0800Cu, 0xD0800Du, 0xD0800Eu})
                out += " " + std::to_string(Get(c->entity, code).value.d);
            out += "\n";
        }
        // The list of children is the caller's to give back; this releases the references, and the
        // entities stay bound to the directory.
        LiEntityRefDestroy(list);
        return out;
    }
};

TEST_P(TextureSpaceStorage, BothFormsWriteReadAndCompare)
{
    SetVersion(GetParam());
    LtEntity top = Tree();
    const std::string before = Dump(top);
    // Each child went in front of those bound before it.
    EXPECT_EQ(before, "laid out flags 100663297 z plane 0.000000 0.250000 2.000000 1.000000 0.000000\n"
                      "plain flags 0 z plane 0.000000 0.000000 1.000000 1.000000 0.000000\n");
    CallerStore first = Write(top);
    LtEntity back = Read(first);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    EXPECT_EQ(Dump(back), before);
    CallerStore second = Write(back);
    // Writing the tree that was read must give the same bytes again, which also covers stored data
    // that Dump does not print.
    EXPECT_TRUE(first.bytes == second.bytes);
    LtEntity laid = RlEntityFindByPath(back, "laid out");
    ASSERT_NE(laid, nullptr);
    Update(laid);
    EXPECT_EQ(Shape(laid), "concatenate(z plane, st layout)");
}

// The preview is written by pointer, so the reader's table of shared
// objects holds it too: the texture space read back keeps one of its own.
TEST_P(TextureSpaceStorage, APreviewComesBackAsTheEntitysOwn)
{
    SetVersion(GetParam());
    LtEntity top = Tree();
    LtEntity plain = RlEntityFindByPath(top, "plain");
    ASSERT_NE(plain, nullptr);
    // The image becomes the entity's and is not destroyed here. Its width and height differ so
    // that swapping them would show.
    const LtData image = RlDataPointer(TestImageCreate(7, 3, 24));
    ASSERT_EQ(LiEntitySetVariable(plain, 0x8040, &image), 0u);
    CallerStore stored = Write(top);
    LtEntity back = Read(stored);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    LtData preview{};
    ASSERT_EQ(LiEntityGetVariable(RlEntityFindByPath(back, "plain"), 0x8040, &preview), 0u);
    ASSERT_NE(preview.value.ptr, nullptr);
    EXPECT_EQ(static_cast<LtImage>(preview.value.ptr)->width, 7u);
    EXPECT_EQ(static_cast<LtImage>(preview.value.ptr)->height, 3u);
}

INSTANTIATE_TEST_SUITE_P(Forms, TextureSpaceStorage, ::testing::Values(0x07000300u, 0x07040300u));

// Not a parameterised test although its fixture is, so GetParam must not be used; the versions
// come from the table. 0x05060300 still brings the layout back, while from 0x05050300 the same
// entity returns with flags 0 and default values.
TEST_F(TextureSpaceStorage, OlderStreamsHoldTheLayoutFromVersionSix)
{
    const struct
    {
        LtNat32 version;
        const char *laidOut;
    } cases[] = {
        {0x05060300, "laid out flags 100663297 z plane 0.000000 0.250000 2.000000 1.000000 0.000000\n"},
        {0x05050300, "laid out flags 0 z plane 0.000000 0.000000 1.000000 1.000000 0.000000\n"},
        {0x05000300, "laid out flags 0 z plane 0.000000 0.000000 1.000000 1.000000 0.000000\n"},
    };
    LtEntity top = Tree();
    for (const auto &c : cases) {
        SetVersion(c.version);
        CallerStore store = Write(top);
        LtEntity back = Read(store);
        ASSERT_NE(back, nullptr) << std::hex << c.version;
        const std::string dump = Dump(back);
        EXPECT_NE(dump.find(c.laidOut), std::string::npos) << std::hex << c.version << "\n" << dump;
        // Destroyed within the pass instead of being kept for TearDown, so the trees of the three
        // versions do not add up.
        LiEntityDestroy(back);
    }
}

TEST_P(TextureSpaceStorage, TruncatedAndDamagedTreesFailAndLeaveNothing)
{
    SetVersion(GetParam());
    LtEntity top = Tree();
    CallerStore store = Write(top);
    // The baselines include the source tree, which stays alive throughout. Each read must return
    // to these numbers, whether it failed or its result was destroyed.
    const LtNat32 live = RlEntityLiveCount(), records = RlTextureSpaceRecordCount();
    const int shaders = KitShadersLive();
    const LtNat32 descriptions = RlShaderDescLiveCount();
    // An ASSERT in here ends just the lambda, not the test: the loops run on, and the label and
    // position tell which input failed.
    auto same = [&](const char *what, size_t at) {
        ASSERT_EQ(RlEntityLiveCount(), live) << what << at;
        ASSERT_EQ(RlTextureSpaceRecordCount(), records) << what << at;
        ASSERT_EQ(KitShadersLive(), shaders) << what << at;
        ASSERT_EQ(RlShaderDescLiveCount(), descriptions) << what << at;
    };
    // Tries each proper prefix, from the empty store to one byte short, and none may give an
    // entity. The cut is made in a copy, so the full store is there for the next pass.
    for (size_t limit = 0; limit < store.bytes.size(); ++limit) {
        CallerStore cut = store;
        cut.bytes.resize(limit);
        ASSERT_EQ(Read(cut), nullptr) << "cut at " << limit;
        same("cut at ", limit);
    }
    for (size_t at = 0; at < store.bytes.size(); ++at) {
        CallerStore damaged = store;
        // XOR with a value other than zero is sure to change the byte. The damage may hit
        // something that still reads, such as a letter of a name, so an entity is allowed here and
        // is destroyed before the counts are compared.
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity e = Read(damaged))
            LiEntityDestroy(e);
        same("damaged at ", at);
    }
}

// The element's end-read as the archive's reader calls it, on a frame made
// here with the values its children would have handed up.
TEST_F(TextureSpaces, TheElementEndReadTakesTheFirstDescription)
{
    LcTagIntBase *tag = RlArchiveTagFind(0x170013);
    ASSERT_NE(tag, nullptr);
    const struct
    {
        int descriptions;
        bool null;
        // No description and a null one both answer 2 and give no record. With two, the first is
        // taken and 0x20000000 is answered, yet there still is a record to free.
        LtStatus out;
    } cases[] = {{0, false, 2}, {1, true, 2}, {1, false, 0}, {2, false, 0x20000000}};
    for (const auto &c : cases) {
        LcElementFrame frame;
        frame.tag = tag;
        frame.values = new LcValueRing;
        std::vector<LtShaderDesc> given;
        for (int i = 0; i < c.descriptions; ++i) {
            RlArchiveValue value;
            value.code = 0x170065;
            if (!c.null) {
                // The description takes over the shader it is given, so it gets a copy; the
                // fixture's planar shader is destroyed in TearDown.
                given.push_back(RlShaderDescCreate(LiShaderCopy(planar), kPlanarIndex));
                value.value = given.back();
            }
            frame.values->Append(value);
        }
        EXPECT_EQ(tag->ReadEnd(&frame, 0), c.out) << c.descriptions << c.null;
        auto *r = static_cast<RlTextureSpaceRecord *>(frame.resultValue);
        EXPECT_EQ(r != nullptr, c.out == 0 || c.out == 0x20000000);
        if (r) {
            EXPECT_EQ(r->description, given.front());
            RlArchiveValue value;
            value.code = 0x170013;
            value.value = r;
            // Freeing the value destroys the record along with the description it took, so the
            // first of the given ones must not be destroyed again below.
            tag->ValueFree(&value);
        }
        // What the element did not take is still the reader's.
        for (size_t i = r ? 1 : 0; i < given.size(); ++i)
            RlShaderDescDestroy(given[i], 0);
        // The nodes still point to descriptions that are gone by now. They are blanked so that the
        // ring is deleted without any such pointer in it.
        for (LcValueRing::Node *n = frame.values->Head(); n; n = n->next)
            n->record = RlArchiveValue{};
        delete frame.values;
        EXPECT_EQ(RlTextureSpaceRecordCount(), 0u);
    }
}

} // namespace
