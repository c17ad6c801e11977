// The session manager's public wrappers: the shader argument rule, the
// material presets, the shader dispatch with its nested locks, and the
// answers of every wrapper whose lock entry is refused. The materials and
// shading module are the kit's own, over the standard shader set; the
// prototypes the set lacks are the test's.

#include "StoredClassFixture.h"

#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "LightStudioIndex.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "dr_drivr.h"
#include "FakeSessionViews.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "ViewCount.h"
#include "sn_entty.h"
#include "sn_mat.h"
#include "sn_api.h"
#include "sn_fgbg.h"
#include "sn_light.h"
#include "sn_rqueu.h"
#include "sn_store.h"
#include "sn_vars.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <string>

// The shading module's entry; its own header's class numbers are not the
// session manager's material classes this file reads.
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
// References below takes a reference to read the count and needs this call to give it back.
LI_EXPORT LtNat32 LiMaterialDecrementReferenceCount(LtMaterial material);

namespace
{

// Carries a plain number in a shader argument, the way callers pass an index number in place of a
// handle. The result must not be dereferenced.
LtShader AsArgument(uintptr_t value)
{
    return reinterpret_cast<LtShader>(value);
}

// Runs the wrappers over real kit modules with a fake shader index, and fakes for the creators and
// neighbouring modules. Tests push entities they do not destroy themselves into m_made; the
// shaders alive at the end must equal those alive after SetUp, so a test has to settle who owns
// each shader it makes.
class PublicApi : public StoredClassTest
{
protected:
    // The real shading, view, interface and driver modules are listed because the tests make kit
    // shaders, views and primitives and look up a driver by name. FakeNeighbourModulesEntry takes
    // its place among them.
    std::vector<LtEntryFunc> Modules() const override
    {
        return {LiEntryMemory,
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
                LiEntryVirtualMachine,
                LiEntryShader,
                LiEntrySuperLiteShaders,
                LiEntryInterfaces,
                LiEntrySessionManager};
    }
    // The index table is filled before the base SetUp, while the prototypes are defined after it,
    // when the kit's modules are up. The index is installed once the prototypes it names exist,
    // and the shader baseline comes last so that nothing made here counts as a leak.
    void SetUp() override
    {
        Index();
        StoredClassTest::SetUp();
        Prototypes();
        FakeShaderIndexInstall();
        // The material class's default material lives from here on.
        m_liveShaders = KitShadersLive();
    }
    // The prototypes the standard set does not hold (a name it holds is
    // the set's own).
    static void Prototypes()
    {
        {
            // One parameter list serves all the shading prototypes below, so a preset can set
            // whichever factor it likes. The defaults are zero, so a factor such as 0.8 read back
            // from one of these prototypes must have been set by the preset.
            const std::vector<TestShaderParameter> reals = {
                {"ambient factor", LtTypeFloat, RlDataReal(0, LtTypeFloat)},
                {"diffuse factor", LtTypeFloat, RlDataReal(0, LtTypeFloat)},
                {"specular factor", LtTypeFloat, RlDataReal(0, LtTypeFloat)},
                {"mirror factor", LtTypeFloat, RlDataReal(0, LtTypeFloat)},
                {"roughness", LtTypeFloat, RlDataReal(0, LtTypeFloat)},
                {"coverage", LtTypeFloat, RlDataReal(0, LtTypeFloat)},
                {"colour", LtTypeColour, LtData{}},
                {"specular colour", LtTypeColour, LtData{}}};
            TestShaderDefine(0x50001, "plain", 1, reals);
            TestShaderDefine(0x50001, "wood", 1, reals);
            TestShaderDefine(0x50002, "matte", 1, reals);
            TestShaderDefine(0x50002, "plastic", 1, reals);
            TestShaderDefine(0x50002, "mirror", 1, reals);
            TestShaderDefine(0x50002, "shiny", 1, reals);
            TestShaderDefine(0x50002, "constant", 1, reals);
            TestShaderDefine(0x50003, "filter", 1, reals);
            TestShaderDefine(0x50005, "planar", 1, reals);
            TestShaderDefine(0x50006, "haze", 1, reals);
            TestShaderDefine(0x50007, "sky", 1, reals);
            TestShaderDefine(0x50008, "spot", 1, reals);
            // Gives "camera" an interface class through a parameter's default value. It belongs to
            // the views' shader class yet is no kind of view, which
            // ViewWrappersCheckTheirArguments relies on when the view refuses it.
            LtData viewClass{};
            viewClass.type = LtTypeNat32;
            viewClass.value.n32 = 0x8C0006;
            TestShaderDefine(0x8C0001, "camera", 1, {{"interface class", LtTypeNat32, viewClass}});
        }
    }
    // The session's shader index: the prototypes by index number.
    static void Index()
    {
        FakeShaderIndexClasses()[10] = 0x8C0001;
        // The keys are the numbers the tests pass in place of handles. 3999 is the largest value
        // still read as an index number, so the light's row also covers that limit; 888 is taken
        // out again by the preset table test.
        FakeShaderIndex() = {
            {20, {0x50001, "plain"}},   {25, {0x50001, "wood"}},    {27, {0x50002, "constant"}},
            {28, {0x50002, "matte"}},   {31, {0x50002, "shiny"}},   {41, {0x50002, "plastic"}},
            {381, {0x50002, "mirror"}}, {888, {0x50003, "filter"}}, {1209, {0x50005, "planar"}},
            {3998, {0x50007, "sky"}},   {3999, {0x50008, "spot"}},  {600, {0x8C0001, "pinhole view"}},
            {3997, {0x50006, "haze"}}};
        // Light studios describe themselves with the interfaces module's
        // "light studio".
        AddLightStudioToIndex();
    }
    // The shader count is compared after the entities are gone, since they hold shaders, but
    // before the base TearDown, because the baseline was taken with the session already running.
    void TearDown() override
    {
        FakeCreatorReset();
        // Entities the material and shader classes made.
        for (LtEntity e : m_made)
            LiEntityDestroy(e);
        EXPECT_EQ(KitShadersLive(), m_liveShaders);
        StoredClassTest::TearDown();
        FakeShaderIndexClear();
    }
    // Shaders alive at the end of SetUp, those of the default material included.
    int m_liveShaders = 0;
    // Entities that TearDown destroys. One that a test destroys itself must not be in here, or it
    // would be destroyed twice.
    std::vector<LtEntity> m_made;
};

// The depth this thread holds in a code's own lock record.
LtNat32 DepthOf(LtNat32 code)
{
    // Entering the record is the way to read it, and that entry raises the depth by one. With
    // nobody else inside, the reading is 1 and the answer 0.
    RlSessionFuncLock *record = rl_sn_func_begin(code, 0);
    LtNat32 depth = RlSessionFuncLockDepth(record);
    rl_sn_func_end(record);
    return depth - 1;
}

// The kit material a material entity holds, read without preparing the
// entity.
LtMaterial MaterialOf(LtEntity entity)
{
    // Answers null when the entity has no data. The material is borrowed from the entity, so the
    // caller must not destroy it.
    void *data = nullptr;
    return RlEntityGetData(entity, &data) == 0 && data ? static_cast<RlMaterialEntityData *>(data)->material
                                                       : nullptr;
}

// The references a material holds, read by taking one and giving it back.
LtNat32 References(LtMaterial m)
{
    // The increment answers the new count: a material with one holder answers 2, and 2 - 1 gives
    // 1. The decrement puts the count back before the result is returned.
    const LtNat32 taken = LiMaterialIncrementReferenceCount(m);
    LiMaterialDecrementReferenceCount(m);
    return taken - 1;
}

// A missing argument fails the expectation and then reads as 0, since the value is cleared
// beforehand.
double RealArg(LtShader shader, const char *name)
{
    LtData d{};
    EXPECT_EQ(LiShaderGetArg(shader, name, &d), 0u) << name;
    return d.value.d;
}

TEST_F(PublicApi, ShaderArgumentBelow4000IsAnIndexNumber)
{
    // Both edges of the range are tried: 0 is no shader and not an index number, 1 and 3999 are
    // the ends of the range, and from 4000 on the value is taken as a handle.
    struct Case
    {
        uintptr_t value;
        bool index;
    } cases[] = {{0, false}, {1, true}, {3999, true}, {4000, false}, {4001, false}};
    for (const Case &c : cases)
        EXPECT_EQ(RlSessionShaderArgumentIsIndex(AsArgument(c.value)), c.index) << c.value;

    // Index 3999 makes a shader of the index's prototype, which the light
    // takes over; a handle is handed on as it is and taken over too.
    const int before = KitShadersLive();
    // One more shader is alive afterwards: the one made for index 3999, which now belongs to the
    // light. No handle to it comes back, so it can only go with the light.
    LtEntity light = LiEntityCreateLight("from index", AsArgument(3999));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(LiEntityIsType(light, 7), 1);
    EXPECT_EQ(KitShadersLive(), before + 1);
    LtData index{};
    // The light answers the index number of its shader, so 3999 comes back after the trip through
    // the prototype.
    EXPECT_EQ(LiEntityGetVariable(light, 0x708004, &index), 0u);
    EXPECT_EQ(index.value.n32, 3999u);

    LtShader spot = LiShaderCreate(0x50008, "spot");
    LtEntity held = LiEntityCreateLight("from handle", spot);
    ASSERT_NE(held, nullptr);
    void *data = nullptr;
    ASSERT_EQ(RlEntityGetData(held, &data), 0u);
    // The light holds the very handle it was given and not a copy. That is why spot is not
    // destroyed here: destroying the light does it, and the count at the end shows it.
    EXPECT_EQ(RlLightEntityGetShader(static_cast<RlLightRecord *>(data)), spot);
    EXPECT_EQ(LiEntityDestroy(held), 0u);
    EXPECT_EQ(LiEntityDestroy(light), 0u);
    EXPECT_EQ(KitShadersLive(), before);
}

// A foreground keeps a copy of its shader: one made from an index number
// is destroyed by the constructor, a handle stays with the caller, who
// destroys it; the copy goes with the entity.
TEST_F(PublicApi, AForegroundKeepsACopyAndLeavesTheCallersShader)
{
    // Baseline for the copy counts. By index, the constructor makes a shader, copies it and
    // destroys the first, leaving 1; the handle case then adds the caller's shader and its copy,
    // which gives 3.
    const int before = KitShadersLive();
    LtEntity byIndex = LiEntityCreateForeground("by index", AsArgument(3997));
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(KitShadersLive(), before + 1) << "only the entity's copy is alive";
    EXPECT_EQ(LiEntityIsType(byIndex, 18), 1);

    LtShader haze = LiShaderCreate(0x50006, "haze");
    LtEntity byHandle = LiEntityCreateForeground("by handle", haze);
    ASSERT_NE(byHandle, nullptr);
    EXPECT_EQ(KitShadersLive(), before + 3) << "the caller's handle and the copy";
    // The caller's shader may go before the entity does, because the entity works on its copy.
    EXPECT_EQ(LiShaderDestroy(haze), 0u);
    EXPECT_EQ(LiEntityDestroy(byHandle), 0u);
    EXPECT_EQ(LiEntityDestroy(byIndex), 0u);
    EXPECT_EQ(KitShadersLive(), before);
    // A refused handle stays the caller's too.
    LtShader spot = LiShaderCreate(0x50008, "spot");
    EXPECT_EQ(LiEntityCreateForeground("wrong class", spot), nullptr);
    EXPECT_EQ(LiShaderDestroy(spot), 0u);
    EXPECT_EQ(KitShadersLive(), before);
}

// A shader entity made from an index number holds the shader made for it.
TEST_F(PublicApi, AShaderEntityFromAnIndexKeepsTheShaderMadeForIt)
{
    const int before = KitShadersLive();
    // Index 28 is "matte" of class 0x50002. The shader made for it passes to the entity without a
    // copy, so one is alive and not two.
    LtEntity matte = LiEntityCreateShader("matte by index", AsArgument(28));
    ASSERT_NE(matte, nullptr);
    EXPECT_EQ(LiEntityIsType(matte, 4), 1);
    EXPECT_EQ(KitShadersLive(), before + 1) << "the entity's shader is alive";
    EXPECT_EQ(LiEntityDestroy(matte), 0u);
    EXPECT_EQ(KitShadersLive(), before) << "and goes with the entity";
    // Index 3998 is a background's shader, and LiEntityCreateShader takes index numbers for the
    // material classes alone. The shader count must not move, whether or not a shader was made on
    // the way to the refusal.
    EXPECT_EQ(LiEntityCreateShader("sky by index", AsArgument(3998)), nullptr);
    EXPECT_EQ(KitShadersLive(), before) << "a refused index leaves nothing";
}

// Asks the argument rule directly, with a wanted class per row. 0x5000B stands for any of the
// material classes here: it accepts the 0x50001 handle and index 28 of class 0x50002, and refuses
// the background class 0x50007 in both forms.
TEST_F(PublicApi, ShaderRuleRefusesWrongClasses)
{
    LtShader sky = LiShaderCreate(0x50007, "sky");
    LtShader plain = LiShaderCreate(0x50001, "plain");
    struct Case
    {
        const char *what;
        LtShader argument;
        LtNat32 wanted;
        bool accepted;
    } cases[] = {
        {"handle of the wanted class", sky, 0x50007, true},
        {"handle of another class", sky, 0x50008, false},
        {"material handle for any material", plain, 0x5000B, true},
        {"background handle for any material", sky, 0x5000B, false},
        {"material index for any material", AsArgument(28), 0x5000B, true},
        {"background index for any material", AsArgument(3998), 0x5000B, false},
        {"unknown index", AsArgument(77), 0x50002, false},
        {"none", nullptr, 0x50007, false},
    };
    for (const Case &c : cases) {
        // Starts as true so that a refusal or a plain handle has to clear it; a call that left the
        // flag alone would fail the check below.
        bool made = true;
        LtShader got = RlSessionShaderFromArgument(c.argument, c.wanted, 0, &made);
        EXPECT_EQ(got != nullptr, c.accepted) << c.what;
        EXPECT_EQ(made, c.accepted && RlSessionShaderArgumentIsIndex(c.argument)) << c.what;
        // The caller owns a shader made from an index number and must destroy it. A handle comes
        // back as the caller's own and is destroyed once, after the loop.
        if (made) {
            // An index read for any material keeps the index's own class.
            EXPECT_EQ(ShaderPrototypeClass(got), 0x50002u) << c.what;
            LiShaderDestroy(got);
        }
    }
    LiShaderDestroy(sky);
    LiShaderDestroy(plain);
}

// Gives LiEntityCreateShader one shader of each kind and checks which entity class comes out. A
// background passes two lock records, 0x17030D for the dispatch and 0x170314 for the background
// wrapper inside it, and both depths must be 0 again afterwards.
TEST_F(PublicApi, ShaderDispatchNestsAndReleasesBothLocks)
{
    LtShader sky = LiShaderCreate(0x50007, "sky");
    LtEntity background = LiEntityCreateShader("backdrop", sky);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(LiEntityIsType(background, 19), 1);
    // Backdrop is the one record from here on. The foreground made in the loop adds its own and
    // takes it away when destroyed, so the count is 1 again after the loop.
    EXPECT_EQ(RlForegroundBackgroundRecordCount(), 1u);
    EXPECT_EQ(DepthOf(0x17030D), 0u);
    EXPECT_EQ(DepthOf(0x170314), 0u);

    // Each row pairs a shader class with the entity class it is sent to: 0x50006 to a foreground
    // (18), 0x50008 to a light (7), 0x50002 to a shader entity (4).
    struct Case
    {
        const char *prototype;
        LtNat32 shaderClass;
        LtNat32 entityClass;
    } cases[] = {{"haze", 0x50006, 18}, {"spot", 0x50008, 7}, {"matte", 0x50002, 4}};
    for (const Case &c : cases) {
        LtShader shader = LiShaderCreate(c.shaderClass, c.prototype);
        LtEntity entity = LiEntityCreateShader(c.prototype, shader);
        ASSERT_NE(entity, nullptr) << c.prototype;
        EXPECT_EQ(LiEntityIsType(entity, c.entityClass), 1) << c.prototype;
        // A shader entity owns the shader it was given; a light keeps its
        // shader and gives it back with itself; a foreground holds a copy.
        if (c.entityClass == 4) {
            // Left for TearDown, which destroys the shader with its entity; destroying the shader
            // here as well would release it twice.
            m_made.push_back(entity);
        } else if (c.entityClass == 7) {
            EXPECT_EQ(LiEntityDestroy(entity), 0u);
        } else {
            EXPECT_EQ(LiEntityDestroy(entity), 0u);
            LiShaderDestroy(shader);
        }
    }
    // Index numbers are taken only for the material classes.
    EXPECT_EQ(LiEntityCreateShader("sky by index", AsArgument(3998)), nullptr);
    // The refused index number must not have left a record behind either.
    EXPECT_EQ(RlForegroundBackgroundRecordCount(), 1u);
    LtShader planar = LiShaderCreate(0x50005, "planar");
    LtEntity space = LiEntityCreateShader("space", planar);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(LiEntityIsType(space, 13), 1);
    EXPECT_EQ(DepthOf(0x17030C), 0u);
    // The shader goes before its entity here, which works because a texture space holds its own
    // copy.
    LiShaderDestroy(planar);
    EXPECT_EQ(LiEntityDestroy(space), 0u);
    // A shader that is neither a material, a specialised class nor an
    // interface makes nothing.
    TestShaderDefine(0x50009, "odd", 1, {});
    // Class 0x50009 has no entity class to be sent to. The refusal leaves the shader with the
    // caller, who destroys it.
    LtShader odd = LiShaderCreate(0x50009, "odd");
    EXPECT_EQ(LiEntityCreateShader("odd", odd), nullptr);
    LiShaderDestroy(odd);
    // The entity is destroyed before the shader it was made from, which stays with the caller.
    EXPECT_EQ(LiEntityDestroy(background), 0u);
    LiShaderDestroy(sky);
}

// A small number in the material argument picks a preset, here 3. Without a name the entity is
// called by the byte 1 followed by "902", and the rest of the test reads the preset's shaders back
// from the material.
TEST_F(PublicApi, MaterialPresetNamedByItsMessage)
{
    LtEntity entity = LiEntityCreateMaterial(nullptr, reinterpret_cast<LtMaterial>(3));
    ASSERT_NE(entity, nullptr);
    // The literal is split because a hex escape takes in all the hex digits that follow: written
    // as one piece, 902 would become part of the escape.
    EXPECT_STREQ(RlEntityGetName(entity), "\x01"
                                          "902");
    m_made.push_back(entity);
    LtMaterial m = MaterialOf(entity);
    ASSERT_NE(m, nullptr);
    // The entity's reference is the only one left.
    EXPECT_EQ(References(m), 1u);
    LtShader colour = LiMaterialGetShader(m, 0x50001);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(ShaderPrototypeName(colour), "plain");
    LtData white{};
    ASSERT_EQ(LiShaderGetArg(colour, "colour", &white), 0u);
    EXPECT_EQ(white.value.v[0], 1.0);
    EXPECT_EQ(white.value.v[2], 1.0);
    LtShader reflectance = LiMaterialGetShader(m, 0x50002);
    ASSERT_NE(reflectance, nullptr);
    EXPECT_EQ(ShaderPrototypeName(reflectance), "mirror");
    // The increment answers the new count, so 2 means the material was the one holder. The
    // decrement below must follow, or the shader would outlive its material.
    EXPECT_EQ(LiShaderIncrementReferenceCount(reflectance), 2u) << "one reference";
    LiShaderDecrementReferenceCount(reflectance);
    // Compared exactly. 0.1 has no exact float value, so this would fail if the factor were
    // rounded to single precision on its way through the shader.
    EXPECT_EQ(RealArg(reflectance, "ambient factor"), 0.1);
    EXPECT_EQ(RealArg(reflectance, "mirror factor"), 0.8);
    EXPECT_EQ(RealArg(reflectance, "roughness"), 0.0625);

    // A given name is kept.
    LtEntity named = LiEntityCreateMaterial("Glass", reinterpret_cast<LtMaterial>(4));
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(RlEntityGetName(named), "Glass");
    m_made.push_back(named);
    LtMaterial glass = MaterialOf(named);
    EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(glass, 0x50002)), "matte");
    EXPECT_EQ(RealArg(LiMaterialGetShader(glass, 0x50003), "coverage"), 0.5);
}

// Covers the presets 1, 2, 5, 6 and 7; 3 and 4 have the test above. Here the name is an empty
// string where that test passes null.
TEST_F(PublicApi, MaterialPresetTable)
{
    struct Case
    {
        LtNat32 preset;
        const char *colour;
        const char *reflectance;
        const char *space;
    } cases[] = {{1, "plain", "matte", nullptr},
                 {2, "plain", "plastic", nullptr},
                 {5, "plain", "shiny", nullptr},
                 // The wood preset names no reflectance: the material keeps
                 // the one every new kit material starts with.
                 {6, "wood", "matte", "planar"},
                 {7, "plain", "constant", nullptr}};
    // Borrowed materials in the order of the table, so made[1] is preset 2, the plastic one. They
    // stay alive through the entities in m_made.
    std::vector<LtMaterial> made;
    for (const Case &c : cases) {
        LtEntity e = LiEntityCreateMaterial("", reinterpret_cast<LtMaterial>(uintptr_t(c.preset)));
        ASSERT_NE(e, nullptr) << c.preset;
        m_made.push_back(e);
        LtMaterial m = MaterialOf(e);
        made.push_back(m);
        EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(m, 0x50001)), c.colour) << c.preset;
        LtShader r = LiMaterialGetShader(m, 0x50002);
        // A missing reflectance reads as an empty string on both sides, so a null expectation in
        // the table would compare like a name.
        EXPECT_EQ(r ? ShaderPrototypeName(r) : std::string(), c.reflectance ? c.reflectance : "") << c.preset;
        EXPECT_EQ(LiMaterialGetTextureSpace(m) ? ShaderPrototypeName(LiMaterialGetTextureSpace(m))
                                               : std::string(),
                  c.space ? c.space : "")
            << c.preset;
    }
    LtShader plastic = LiMaterialGetShader(made[1], 0x50002);
    EXPECT_EQ(RealArg(plastic, "diffuse factor"), 0.85);
    LtData specular{};
    ASSERT_EQ(LiShaderGetArg(plastic, "specular colour", &specular), 0u);
    EXPECT_EQ(specular.value.v[1], 1.0);

    // A shader the index lacks: the half-built material goes, no entity.
    FakeShaderIndexRemove(888);
    // Taken just before the failing call. An unchanged count shows that no entity is left behind
    // when the preset cannot be finished.
    const LtNat32 live = RlEntityLiveCount();
    EXPECT_EQ(LiEntityCreateMaterial(nullptr, reinterpret_cast<LtMaterial>(4)), nullptr);
    EXPECT_EQ(RlEntityLiveCount(), live);
    // Five materials, each with a shader of each of its four classes, and
    // the wood's texture space are all that is left.
    EXPECT_EQ(KitShadersLive(), m_liveShaders + 5 * 5 + 1);

    // A material handle goes to the body as it is.
    LtMaterial own = LiMaterialCreate();
    // The value is an ordinary handle and not a preset number, so the entity must hold this very
    // material. Destroying own afterwards gives up the caller's reference, and the pointer stays
    // usable because the entity still has one.
    LtEntity owner = LiEntityCreateMaterial("own", own);
    ASSERT_NE(owner, nullptr);
    m_made.push_back(owner);
    EXPECT_EQ(MaterialOf(owner), own);
    LiMaterialDestroy(own);
    // The entity keeps its own reference.
    EXPECT_EQ(References(own), 1u);
}

// Asks the small enquiry calls about null, then the index lookup and the list cells. Type 0 is
// special: it is answered with 1 even for no entity, while type 3 gives 0.
TEST_F(PublicApi, EnquiriesOfNone)
{
    EXPECT_EQ(LiShaderGetIndex(nullptr), 0u);
    EXPECT_EQ(LiEntityIsType(nullptr, 0), 1);
    EXPECT_EQ(LiEntityIsType(nullptr, 3), 0);
    // The low 16 bits of 0x10000 are 0, which names no shader, and the wanted class does not help.
    EXPECT_EQ(LiShaderCreateByIndex(0x50002, 0x10000), nullptr);
    // 0x10000 | 41 is 0x10029; the low 16 bits give 41, "plastic" in the index. Class 0 leaves the
    // class to the index entry.
    LtShader made = LiShaderCreateByIndex(0, 0x10000 | 41);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ShaderPrototypeName(made), "plastic");
    EXPECT_EQ(LiShaderGetIndex(made), 41u);
    LiShaderDestroy(made);

    // Cells on the stack with made-up entity addresses. The getters read the cells without
    // following the entities, and the setters must refuse null and leave both words as they were.
    _LtEntityRef second{reinterpret_cast<LtEntity>(uintptr_t(0x20)), nullptr};
    _LtEntityRef first{reinterpret_cast<LtEntity>(uintptr_t(0x10)), &second};
    EXPECT_EQ(LiEntityRefGetEntity(&first), first.entity);
    EXPECT_EQ(LiEntityRefGetNext(&first), &second);
    EXPECT_EQ(LiEntityRefSetEntity(&first, nullptr), 0x20000012u);
    EXPECT_EQ(LiEntityRefSetNext(&first, nullptr), 0x20000012u);
    EXPECT_EQ(first.entity, reinterpret_cast<LtEntity>(uintptr_t(0x10)));
    EXPECT_EQ(first.next, &second);
}

// Every wrapper entered while its own record refuses nesting: the refusal
// value, and no body run.
TEST_F(PublicApi, RefusedEntryRunsNoBody)
{
    LtShader sky = LiShaderCreate(0x50007, "sky");
    // A real entity is needed because the refused calls include destroying, saving and reading the
    // type of one.
    LtEntity leaf = LiEntityCreate("leaf", FakeTestClassRegister(), FakeData(1));
    ASSERT_NE(leaf, nullptr);
    // A wrapper that answers a handle refuses with null, and one that answers a status refuses
    // with 0x40000082. The rows with another answer, such as 1, 5 or -1, spell it out themselves.
    const uintptr_t none = 0, refused = 0x40000082;
    // A ring of one cell that points at itself, which gives the plug-in and primitive rows an
    // address to pass. The line below passes it off as a primitive; that works because a refused
    // call does not reach a body that would read it.
    LtPrimitiveCell cell{&cell, &cell};
    auto *primitive = reinterpret_cast<_LtPrimitive *>(&cell);
    // code is the lock record to block, which need not be the wrapper's outermost one: the nested
    // row blocks 0x170314, so LiEntityCreateShader gets through its own lock and is refused in the
    // background wrapper inside.
    struct Case
    {
        const char *what;
        LtNat32 code;
        std::function<uintptr_t()> call;
        uintptr_t answer;
    } cases[] = {
        {"LiEntityCreateShader", 0x17030D, [&] { return uintptr_t(LiEntityCreateShader("x", sky)); }, none},
        {"LiEntityCreateShader nested", 0x170314, [&] { return uintptr_t(LiEntityCreateShader("x", sky)); },
         none},
        {"LiEntityCreateBackground", 0x170314, [&] { return uintptr_t(LiEntityCreateBackground("x", sky)); },
         none},
        {"LiEntityCreateForeground", 0x170313,
         [&] { return uintptr_t(LiEntityCreateForeground("x", AsArgument(3998))); }, none},
        {"LiEntityCreateLight", 0x170305,
         [&] { return uintptr_t(LiEntityCreateLight("x", AsArgument(3999))); }, none},
        {"LiEntityCreateMaterial", 0x170301,
         [&] { return uintptr_t(LiEntityCreateMaterial("x", reinterpret_cast<LtMaterial>(3))); }, none},
        {"LiEntityCreateLightStudio", 0x170304, [&] { return uintptr_t(LiEntityCreateLightStudio("x")); },
         none},
        {"LiEntityCreateTextureSpace", 0x17030C,
         [&] { return uintptr_t(LiEntityCreateTextureSpace("x", AsArgument(1209))); }, none},
        {"LiEntityCreateScenery", 0x170307, [&] { return uintptr_t(LiEntityCreateScenery("x", nullptr)); },
         none},
        {"LiEntityCreateScheme", 0x170316,
         [&] { return uintptr_t(LiEntityCreateScheme("x", nullptr, nullptr)); }, none},
        {"LiEntityCreatePlugIn", 0x170319,
         [&] { return uintptr_t(LiEntityCreatePlugIn("x", &cell, nullptr)); }, none},
        {"LiEntityCreateArchive", 0x170302,
         [&] { return uintptr_t(LiEntityCreateArchive("x", "x.rla", nullptr)); }, none},
        {"LiEntityCreatePrimitive", 0x17030E,
         [&] { return uintptr_t(LiEntityCreatePrimitive("x", 1, &cell)); }, none},
        {"LiSessionCreateDevice", 0,
         [&] { return uintptr_t(LiSessionCreateDevice(nullptr, nullptr, nullptr, nullptr, nullptr)); },
         refused},
        {"LiSessionDestroyDevice", 0,
         [&] { return uintptr_t(LiSessionDestroyDevice(nullptr, nullptr, nullptr, nullptr)); }, refused},
        {"LiEntityRefPrepend", 0x170605, [&] { return uintptr_t(LiEntityRefPrepend(nullptr, leaf)); }, none},
        {"LiEntityMaskGetFlags", 0x170609, [&] { return uintptr_t(LiEntityMaskGetFlags(nullptr, nullptr)); },
         uintptr_t(-1)},
        {"LiPrimitiveSetEntity", 0x17060A,
         [&] { return uintptr_t(LiPrimitiveSetEntity(primitive, 0, leaf)); }, refused},
        {"LiPrimitiveGetEntity", 0x17060B, [&] { return uintptr_t(LiPrimitiveGetEntity(primitive, 8)); },
         none},
        {"LiGStringCreate", 0x170802, [&] { return uintptr_t(LiGStringCreate("text")); }, none},
        {"LiGStringDestroy", 0x170803, [&] { return uintptr_t(LiGStringDestroy(nullptr)); }, refused},
        {"LiApplicationModifyPath", 0x170902,
         [&] { return uintptr_t(LiApplicationModifyPath(nullptr, "/tmp", 0, nullptr)); }, refused},
        {"LiEntityCreateScene", 0x170306, [&] { return uintptr_t(LiEntityCreateScene("x")); }, none},
        {"LiShaderCreateByIndex", 0x170502, [&] { return uintptr_t(LiShaderCreateByIndex(0, 41)); }, none},
        {"LiShaderGetIndex", 0x170505, [&] { return uintptr_t(LiShaderGetIndex(sky)); }, 0},
        {"LiEntityCreate", 0x170201,
         [&] { return uintptr_t(LiEntityCreate("x", FakeTestClassRegister(), nullptr)); }, none},
        {"LiEntityDestroy", 0x170204, [&] { return uintptr_t(LiEntityDestroy(leaf)); }, refused},
        {"LiEntityIsLeaf", 0x170207, [&] { return uintptr_t(LiEntityIsLeaf(leaf)); }, 1},
        {"LiEntityIsType", 0x170208, [&] { return uintptr_t(LiEntityIsType(leaf, 0)); }, 0},
        {"LiEntityDebug", 0x170214, [&] { return uintptr_t(LiEntityDebug(leaf, 0)); }, refused},
        {"LiSessionGet", 0x170105, [&] { return uintptr_t(LiSessionGet()); }, none},
        {"LiSessionLookup", 0x170102, [&] { return uintptr_t(LiSessionLookup("Untitled 1")); }, none},
        {"LiEntityCreateSession", 0x17030B, [&] { return uintptr_t(LiEntityCreateSession("x", nullptr)); },
         none},
        {"LiEntitySave", 0x170210, [&] { return uintptr_t(LiEntitySave(leaf, "never")); }, refused},
        {"LiEntityRestore", 0x170212, [&] { return uintptr_t(LiEntityRestore("never")); }, none},
        {"LiSessionSet", 0x170104, [&] { return uintptr_t(LiSessionSet(nullptr)); }, refused},
        {"LiSessionNotify", 0x170106,
         [&] { return uintptr_t(LiSessionNotify(nullptr, 1, 1, nullptr, 0, nullptr)); }, 5},
    };
    _LtDriver *driver = LiDriverFindFromName("lidrvnul");
    ASSERT_NE(driver, nullptr);
    LtShader camera = LiShaderCreate(0x8C0001, "camera");
    // A second table because these calls capture the driver and the camera, which are made after
    // the first one. Both tables run through the same loop.
    const std::vector<Case> views = {
        {"LiEntityCreateSessionView", 0x17030A,
         [&] {
             return uintptr_t(
                 LiEntityCreateSessionView("x", reinterpret_cast<LtEntity>(1), driver, nullptr, nullptr));
         },
         none},
        {"LiSessionViewSetSession", 0x170401,
         [&] { return uintptr_t(LiSessionViewSetSession(leaf, nullptr)); }, refused},
        {"LiEntityCreateView", 0x170318, [&] { return uintptr_t(LiEntityCreateView("x", camera)); }, none},
        {"LiRenderQueueAction", 0x170906, [&] { return uintptr_t(LiRenderQueueAction(0, nullptr)); },
         refused},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), views.begin(), views.end());
    FakeRenderQueueReset();
    for (const Case &c : all) {
        // The calls of all fake creators added up. The sum is taken before and after, so a body
        // that reached any of them would show.
        int bodies = 0;
        for (const auto &[number, count] : FakeCreatorCalls().calls)
            bodies += count;
        int shaders = KitShadersLive();
        // Holds the record on this thread, so the wrapper's own entry is a nested one. With flag
        // 0x8 cleared below, the record refuses nesting and the wrapper must answer without
        // running its body.
        RlSessionFuncLock *held = rl_sn_func_begin(c.code, 0);
        ASSERT_NE(held, nullptr) << c.what;
        held->flags &= ~LtNat32(0x8);
        uintptr_t answer = c.call();
        // The flag goes back before the record is left, since later calls use the same record; the
        // two device rows, for example, share code 0.
        held->flags |= 0x8;
        rl_sn_func_end(held);
        EXPECT_EQ(answer, c.answer) << c.what;
        int after = 0;
        for (const auto &[number, count] : FakeCreatorCalls().calls)
            after += count;
        EXPECT_EQ(after, bodies) << c.what;
        EXPECT_EQ(KitShadersLive(), shaders) << c.what;
        // The refused entry must not have raised the depth, and the test's own hold has ended, so
        // nothing is left in the record.
        EXPECT_EQ(DepthOf(c.code), 0u) << c.what;
    }
    // The LiRenderQueueAction row passes action 0, which enables the queue when it runs, so a
    // queue that is still off shows it did not.
    EXPECT_EQ(RlRenderQueueIsEnabled(), 0) << "no render-queue action ran";
    // The leaf answers 1 to the question that was answered 0 while refused. It also has to be
    // alive still, after the refused LiEntityDestroy.
    EXPECT_EQ(LiEntityIsType(leaf, 0), 1);
    EXPECT_EQ(LiEntityDestroy(leaf), 0u);
    LiShaderDestroy(camera);
    LiShaderDestroy(sky);
}

// The session-view and view wrappers' checks: a session argument that is
// no session, a selector that names no driver, a first argument that is no
// view, a shader of another interface class or one the view refuses.
TEST_F(PublicApi, ViewWrappersCheckTheirArguments)
{
    _LtDriver *driver = LiDriverFindFromName("lidrvnul");
    ASSERT_NE(driver, nullptr);
    LtEntity leaf = LiEntityCreate("leaf", FakeTestClassRegister(), FakeData(1));
    ASSERT_NE(leaf, nullptr);
    // The value 1 in a session argument is a marker and not a handle: the view then follows the
    // current session.
    LtEntity follows = reinterpret_cast<LtEntity>(1);
    EXPECT_EQ(LiEntityCreateSessionView("x", leaf, driver, nullptr, nullptr), nullptr);
    EXPECT_EQ(LiEntityCreateSessionView("x", follows, reinterpret_cast<void *>(3), nullptr, nullptr), nullptr)
        << "row 3 names a driver that is not installed";
    LtEntity view = LiEntityCreateSessionView("x", follows, driver, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    // First a valid second argument with something that is no view, then a view with something
    // that is no session. Both answer 0x20000012, and the marker is accepted after them.
    EXPECT_EQ(LiSessionViewSetSession(leaf, nullptr), 0x20000012u);
    EXPECT_EQ(LiSessionViewSetSession(view, leaf), 0x20000012u);
    EXPECT_EQ(LiSessionViewSetSession(view, follows), 0u);
    // Without a current session, none lets the view follow.
    EXPECT_EQ(LiSessionViewSetSession(view, nullptr), 0u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    // Index entry and handle name the same prototype here, "pinhole view", which is a view kind;
    // "camera" below has the same shader class and is refused.
    LtShader camera = LiShaderCreate(0x8C0001, "pinhole view");
    ASSERT_NE(camera, nullptr);
    LtShader sky = LiShaderCreate(0x50007, "sky");
    EXPECT_EQ(LiEntityCreateView("x", sky), nullptr);
    // An interface of the views' class that names no view kind: the view
    // module refuses it, and so does the entity.
    LtShader stranger = LiShaderCreate(0x8C0001, "camera");
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(LiEntityCreateView("x", stranger), nullptr);
    // The refused shader is still the caller's to destroy. An accepted one is not, which is why no
    // such call follows for camera.
    LiShaderDestroy(stranger);
    LtEntity configuration = LiEntityCreateView("cam", camera);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(LiEntityGetType(configuration, nullptr), 23u);
    LtData held{};
    // Hands out the entity's view; held is borrowed and goes with the configuration entity.
    ASSERT_EQ(LiEntityGetVariable(configuration, 0x1700008, &held), 0u);
    ASSERT_NE(held.value.ptr, nullptr);
    EXPECT_EQ(LiViewGetInterface(static_cast<LtView>(held.value.ptr)), camera)
        << "the view keeps the shader handed";
    EXPECT_EQ(LiEntityDestroy(configuration), 0u);
    // A shader made from an index number belongs to the view as well; the
    // fixture's count of live shaders shows nothing is left or freed twice.
    configuration = LiEntityCreateView("by index", reinterpret_cast<LtShader>(uintptr_t{600}));
    ASSERT_NE(configuration, nullptr);
    ASSERT_EQ(LiEntityGetVariable(configuration, 0x1700008, &held), 0u);
    // The test has no handle to compare with, since the wrapper made the shader from index 600, so
    // it can only check that there is one.
    ASSERT_NE(LiViewGetInterface(static_cast<LtView>(held.value.ptr)), nullptr);
    EXPECT_EQ(LiEntityDestroy(configuration), 0u);
    // The render queue's actions reach the queue: enabling, shutting down
    // (once), an edit lock with its options read from the value, unknown
    // actions.
    LtData options = RlDataNat32(1, LtTypeInt32);
    // The rows are one sequence, each starting from the state the last one left. The edit lock,
    // action 2, fails while the queue is off and succeeds after action 0 turns it on; a second
    // shutdown in a row is refused. The last row leaves the queue off.
    struct Action
    {
        LtNat32 action;
        LtData *value;
        LtStatus status;
        int enabled;
    } const actions[] = {{0, nullptr, 0, 1},          {7, nullptr, 0x20000012, 1},  {1, nullptr, 0, 0},
                         {1, nullptr, 0x20000012, 0}, {2, &options, 0x20000012, 0}, {0, nullptr, 0, 1},
                         {2, &options, 0, 1},         {3, nullptr, 0, 1},           {1, nullptr, 0, 0}};
    for (const Action &a : actions) {
        EXPECT_EQ(LiRenderQueueAction(a.action, a.value), a.status) << a.action;
        EXPECT_EQ(RlRenderQueueIsEnabled(), a.enabled) << a.action;
    }
    LiShaderDestroy(sky);
    EXPECT_EQ(LiEntityDestroy(leaf), 0u);
}

// The lock record for LiEntityAction is chosen by the call's code and the action number together,
// so blocking one action must leave the others of the same call free.
TEST_F(PublicApi, ActionLocksPerActionNumber)
{
    LtEntity leaf = LiEntityCreate("leaf", FakeTestClassRegister(), FakeData(1));
    ASSERT_NE(leaf, nullptr);
    // Action 0x8003's record refuses nesting; action 0x8004 of the same
    // call still runs.
    RlSessionFuncLock *held = rl_sn_func_begin(0x17020F, 0x8003);
    ASSERT_NE(held, nullptr);
    held->flags &= ~LtNat32(0x8);
    // The action's arguments: a variable code and the value to set.
    LtData arguments[2] = {};
    arguments[0].type = LtTypeNat32;
    arguments[0].value.n32 = 0x10042;
    arguments[1].type = LtTypeDouble;
    arguments[1].value.d = 0.5;
    EXPECT_EQ(LiEntityAction(leaf, 0x8003, arguments), 0x40000082u);
    // What action 0x8004 answers for these arguments does not matter here, as long as it is not
    // the lock's refusal.
    EXPECT_NE(LiEntityAction(leaf, 0x8004, arguments), 0x40000082u);
    held->flags |= 0x8;
    rl_sn_func_end(held);
    EXPECT_EQ(LiEntityDestroy(leaf), 0u);
}

// Goes through list cells, copied strings and entities bound to a primitive, including the null
// arguments of each. The three parts share only the entities made at the top.
TEST_F(PublicApi, ListCellsStringsAndPrimitives)
{
    LtEntity a = LiEntityCreate("a", FakeTestClassRegister(), FakeData(1));
    LtEntity scene = LiEntityCreateScene("s");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LiEntityRefPrepend(nullptr, nullptr), nullptr);
    // Each call puts its cell in front, so adding a and then scene gives the list scene, a. The
    // head changes with each call and has to be stored again.
    LtEntityRef list = LiEntityRefPrepend(nullptr, a);
    list = LiEntityRefPrepend(list, scene);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LiEntityRefGetEntity(list), scene);
    EXPECT_EQ(LiEntityRefGetEntity(LiEntityRefGetNext(list)), a);
    EXPECT_EQ(LiEntityRefGetNext(LiEntityRefGetNext(list)), nullptr);
    // Frees the cells and leaves the entities, which are destroyed at the end of the test.
    EXPECT_EQ(LiEntityRefDestroy(list), 0u);

    EXPECT_EQ(LiGStringCreate(nullptr), nullptr);
    // The text has letters outside ASCII, so the copy must keep their bytes unchanged.
    char *copy = LiGStringCreate("Grüße");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Grüße");
    EXPECT_EQ(LiGStringDestroy(copy), 0u);
    EXPECT_EQ(LiGStringDestroy(nullptr), 0x20000012u);

    LtMaterial kitMaterial = LiMaterialCreate();
    LtEntity material = LiEntityCreateMaterial("m", kitMaterial);
    LtShader planar = LiShaderCreate(0x50005, "planar");
    LtEntity space = LiEntityCreateTextureSpace("t", planar);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(space, nullptr);
    LtPrimitive primitive = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The rows run in order on one primitive. Class 0 takes the class from the entity, so it fails
    // without one; the refused third row must leave the material bound by the second in place.
    struct Case
    {
        const char *what;
        _LtPrimitive *primitive;
        LtNat32 entityClass;
        LtEntity entity;
        LtStatus status;
    } cases[] = {
        {"no primitive", nullptr, 3, material, 0x20000012},
        {"entity of the class", primitive, 3, material, 0},
        {"entity of another class", primitive, 3, scene, 0x20000012},
        {"class 0 without an entity", primitive, 0, nullptr, 0x20000012},
        {"class 0 with an entity", primitive, 0, space, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiPrimitiveSetEntity(c.primitive, c.entityClass, c.entity), c.status) << c.what;
    EXPECT_EQ(LiPrimitiveGetEntity(primitive, 3), material);
    // The texture space was bound with class 0 and is found under 13, its own class.
    EXPECT_EQ(LiPrimitiveGetEntity(primitive, 13), space);
    EXPECT_EQ(LiPrimitiveGetEntity(primitive, 0), nullptr);
    EXPECT_EQ(LiPrimitiveGetEntity(nullptr, 3), nullptr);
    // With a class the entity may be none: the binding goes.
    EXPECT_EQ(LiPrimitiveSetEntity(primitive, 3, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetEntity(primitive, 3), nullptr);
    // The primitive goes first, while the texture space still bound to it is alive.
    LiPrimitiveDestroy(primitive);
    EXPECT_EQ(LiEntityDestroy(material), 0u);
    EXPECT_EQ(LiEntityDestroy(space), 0u);
    LiShaderDestroy(planar);
    // The entity has already given up its reference; this is the caller's own.
    LiMaterialDestroy(kitMaterial);
    EXPECT_EQ(LiEntityDestroy(a), 0u);
    EXPECT_EQ(LiEntityDestroy(scene), 0u);
}

// The argument checks of the entity-tree calls: a missing argument answers
// the failure value and runs no body.
TEST_F(PublicApi, MissingArgumentsAnswerTheFailureValue)
{
    LtEntity leaf = LiEntityCreate("leaf", FakeTestClassRegister(), FakeData(1));
    ASSERT_NE(leaf, nullptr);
    const uintptr_t none = 0, bad = 0x20000012;
    LtData value{};
    // An arbitrary address that is not null, so that the clearing of the list can be seen. It must
    // not be followed.
    LtEntityRef list = reinterpret_cast<LtEntityRef>(uintptr_t(8));
    // The answers differ by call: no entity counts as a leaf (1), a failed listing is -1, and an
    // update of nothing is no error (0), while the other status calls answer 0x20000012. Empty
    // strings are treated like missing ones.
    struct Case
    {
        const char *what;
        std::function<uintptr_t()> call;
        uintptr_t answer;
    } cases[] = {
        {"LiEntityCreate", [&] { return uintptr_t(LiEntityCreate("x", nullptr, nullptr)); }, none},
        {"LiEntityCopy", [&] { return uintptr_t(LiEntityCopy(nullptr, "x")); }, none},
        {"LiEntityLink", [&] { return uintptr_t(LiEntityLink(nullptr, "x")); }, none},
        {"LiEntityCreateCopy", [&] { return uintptr_t(LiEntityCreateCopy("x", nullptr, 0)); }, none},
        {"LiEntityAssign", [&] { return uintptr_t(LiEntityAssign(nullptr, nullptr, 0)); }, bad},
        {"LiEntityDestroy", [&] { return uintptr_t(LiEntityDestroy(nullptr)); }, bad},
        {"LiEntityIsLeaf", [&] { return uintptr_t(LiEntityIsLeaf(nullptr)); }, 1},
        {"LiEntityGetType", [&] { return uintptr_t(LiEntityGetType(nullptr, nullptr)); }, none},
        {"LiEntitySetEntity", [&] { return uintptr_t(LiEntitySetEntity(leaf, nullptr, nullptr, 0)); }, bad},
        {"LiEntityGetChildren", [&] { return uintptr_t(LiEntityGetChildren(nullptr, nullptr, 0, &list)); },
         uintptr_t(-1)},
        {"LiEntityUpdate", [&] { return uintptr_t(LiEntityUpdate(nullptr, 0)); }, 0},
        {"LiEntityPurge", [&] { return uintptr_t(LiEntityPurge(nullptr, 0)); }, bad},
        {"LiEntitySetVariable without a code",
         [&] { return uintptr_t(LiEntitySetVariable(leaf, 0, &value)); }, bad},
        {"LiEntitySetVariable without a value",
         [&] { return uintptr_t(LiEntitySetVariable(leaf, 0x42, nullptr)); }, bad},
        {"LiEntityRestore", [&] { return uintptr_t(LiEntityRestore("")); }, none},
        {"LiSessionLookup", [&] { return uintptr_t(LiSessionLookup("")); }, none},
        {"LiEntityClassCreate", [&] { return uintptr_t(LiEntityClassCreate("")); }, none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.call(), c.answer) << c.what;
    // The out list is cleared before the check.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(LiEntityDestroy(leaf), 0u);
}

// Gives LiEntityCreatePrimitive well-formed and broken lists. Type 3 expects a closed ring, type 4
// a chain of entities that ends in null, and type 1 a small number in place of a list.
TEST_F(PublicApi, PrimitiveListChecks)
{
    // c0 -> c1 -> c2 -> c0 through the first word, each with a second word;
    // a whole ring goes to the entity, which owns it from then on.
    auto wholeRing = [] {
        LtReference *ring = nullptr;
        for (int i = 0; i < 3; ++i)
            ring = LiPrimitiveReferenceAppend(
                ring, LiPrimitiveReferenceCreate(
                          TestMeshCreate({{0, 0, double(i)}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})));
        // The cast relies on LtReference and LtPrimitiveCell having the same layout, two words
        // with the next cell first.
        return reinterpret_cast<LtPrimitiveCell *>(ring);
    };
    int payload = 0;
    LtPrimitiveCell gap[3];
    // The cells run 0, 1, 2 and back to 0, a proper ring, but cell 1 has no second word. The fault
    // sits past the first cell, so a check of the head alone would miss it.
    for (int i = 0; i < 3; ++i)
        gap[i] = {&gap[(i + 1) % 3], i == 1 ? nullptr : &payload};
    // Cell 0 leads to cell 1, whose next is null: a chain where type 3 needs a ring.
    LtPrimitiveCell open[2] = {{&open[1], &payload}, {nullptr, &payload}};
    // A loop that never comes back to the first cell.
    LtPrimitiveCell lasso[3] = {{&lasso[1], &payload}, {&lasso[2], &payload}, {&lasso[1], &payload}};
    // Type 4 reads the words the other way round, entity first and next cell second. Cell 0 is
    // complete and leads to cell 1, which has no entity.
    LtPrimitiveCell brokenChain[2] = {{&payload, &brokenChain[1]}, {nullptr, nullptr}};
    // A group's list of primitive entities goes to the group too.
    auto chain = [] {
        LtEntityRef list = LiEntityRefPrepend(
            nullptr, LiEntityCreatePrimitive("b", 1, reinterpret_cast<LtPrimitiveCell *>(2)));
        list =
            LiEntityRefPrepend(list, LiEntityCreatePrimitive("a", 1, reinterpret_cast<LtPrimitiveCell *>(4)));
        return reinterpret_cast<LtPrimitiveCell *>(list);
    };
    // Turns a small number into a cell pointer. For type 1, 3 is accepted and 253 is out of range.
    auto marker = [](uintptr_t n) { return reinterpret_cast<LtPrimitiveCell *>(n); };
    // The cells come from a function because an accepted list belongs to the entity: a ring or
    // chain should be built just when its row runs, and not for a row that is never reached.
    struct Case
    {
        const char *what;
        LtNat32 type;
        std::function<LtPrimitiveCell *()> cells;
        bool made;
    } cases[] = {
        {"type 0", 0, [&] { return marker(3); }, false},
        {"whole ring", 3, wholeRing, true},
        {"ring cell without a second word", 3, [&] { return gap; }, false},
        {"ring that ends", 3, [&] { return open; }, false},
        {"ring that loops elsewhere", 3, [&] { return lasso; }, false},
        {"type 4 without a list", 4, [] { return nullptr; }, true},
        {"type 4 chain", 4, chain, true},
        {"type 4 cell without a first word", 4, [&] { return brokenChain; }, false},
        {"type 1 without a list", 1, [] { return nullptr; }, false},
        {"type 1 marker", 1, [&] { return marker(3); }, true},
        {"type 1 marker out of range", 1, [&] { return marker(253); }, false},
    };
    for (const Case &c : cases) {
        LtEntity entity = LiEntityCreatePrimitive("p", c.type, c.cells());
        EXPECT_EQ(entity != nullptr, c.made) << c.what;
        // Destroying the entity also releases the ring or chain it took over, so the test frees
        // neither.
        if (entity) {
            EXPECT_EQ(LiEntityIsType(entity, 10), 1) << c.what;
            EXPECT_EQ(LiEntityDestroy(entity), 0u) << c.what;
        }
    }
}

// Tries each constructor with arguments it should take and others it should refuse. Shaders passed
// by handle stay with the test throughout, so planar can serve both a texture space and a refused
// background.
TEST_F(PublicApi, ConstructorArgumentChecks)
{
    // Its address serves twice: as a plug-in, which may be any address that is not null, and as an
    // archive root that is no entity.
    int plugIn = 0;
    // Handed over to the archive in the second row, so the test does not destroy it itself.
    LtEntity archiveRoot = RlEntityCreateWithModes("library", nullptr, nullptr, 0);
    LtShader planar = LiShaderCreate(0x50005, "planar");
    LtShader sky = LiShaderCreate(0x50007, "sky");
    // entityClass 0 means the call must make nothing; any other number is the class the new entity
    // has to answer to.
    struct Case
    {
        const char *what;
        std::function<LtEntity()> call;
        LtNat32 entityClass;
    } cases[] = {
        {"archive of a file that holds no tree", [&] { return LiEntityCreateArchive("", "a.rla", nullptr); },
         0},
        {"archive around a root", [&] { return LiEntityCreateArchive(nullptr, nullptr, archiveRoot); }, 5},
        {"archive around what is no entity", [&] { return LiEntityCreateArchive(nullptr, nullptr, &plugIn); },
         0},
        {"archive with neither", [&] { return LiEntityCreateArchive("a", "", nullptr); }, 0},
        {"plug-in", [&] { return LiEntityCreatePlugIn("p", &plugIn, nullptr); }, 24},
        {"plug-in without one", [&] { return LiEntityCreatePlugIn("p", nullptr, nullptr); }, 0},
        {"texture space by handle", [&] { return LiEntityCreateTextureSpace("t", planar); }, 13},
        {"texture space by index", [&] { return LiEntityCreateTextureSpace("t", AsArgument(1209)); }, 13},
        {"texture space of a background", [&] { return LiEntityCreateTextureSpace("t", sky); }, 0},
        {"background of a texture space", [&] { return LiEntityCreateBackground("b", planar); }, 0},
        {"foreground by index", [&] { return LiEntityCreateForeground("f", AsArgument(28)); }, 0},
        {"scenery", [&] { return LiEntityCreateScenery("s", nullptr); }, 9},
        {"scheme", [&] { return LiEntityCreateScheme("s", nullptr, nullptr); }, 21},
        {"light studio", [&] { return LiEntityCreateLightStudio("l"); }, 6},
        {"scene", [&] { return LiEntityCreateScene("s"); }, 8},
    };
    for (const Case &c : cases) {
        LtEntity entity = c.call();
        if (c.entityClass) {
            ASSERT_NE(entity, nullptr) << c.what;
            EXPECT_EQ(LiEntityIsType(entity, c.entityClass), 1) << c.what;
            // Light studios are made by their own class, texture spaces
            // hold their own copy of the shader, and an archive takes its
            // root with it.
            EXPECT_EQ(LiEntityDestroy(entity), 0u) << c.what;
        } else {
            EXPECT_EQ(entity, nullptr) << c.what;
        }
    }
    // Shaders made from index numbers were given back.
    LiShaderDestroy(planar);
    // The count below is compared within the test too, so a shader left by an index row is
    // reported here and not first in TearDown.
    LiShaderDestroy(sky);
    EXPECT_EQ(KitShadersLive(), m_liveShaders);
}

TEST_F(PublicApi, DeviceAndTextDefaults)
{
    // Creating a device accepts null for all arguments, while destroying one with nulls is
    // refused. Both pass the lock record of code 0, and the depth read below shows that each left
    // it, on success and on failure.
    EXPECT_EQ(LiSessionCreateDevice(nullptr, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(LiSessionDestroyDevice(nullptr, nullptr, nullptr, nullptr), 0x20000012u);
    EXPECT_EQ(DepthOf(0), 0u);

    // Standard input from a file of one line: the line, then 0 at the end
    // with the buffer as the read left it.
    char folder[] = "/tmp/kitapiXXXXXX";
    // mkdtemp writes the chosen name over the X characters, so folder has to be a writable array
    // and not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/input";
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("first line\nsecond\n", f);
    std::fclose(f);
    // From here on the process's standard input is this file, which stays open; that is why the
    // path can be removed at the end of the test.
    ASSERT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
    // Eight bytes hold seven characters and the closing zero. The first line has 11 with its
    // newline, so it comes in two reads of 7 and 4; "second" with its newline is 7 and just fits
    // in one.
    char buffer[8];
    EXPECT_EQ(LiSessionTextInput(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "first l");
    EXPECT_EQ(LiSessionTextInput(buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "ine\n");
    EXPECT_EQ(LiSessionTextInput(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "second\n");
    EXPECT_EQ(LiSessionTextInput(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "second\n");
    std::remove(path.c_str());
    rmdir(folder);
}

// Checks that a query code answers the address of the public wrapper itself. These codes are a
// numbering apart from the lock codes: 0x170401 is LiSessionTextInput here, but as a lock code it
// belongs to LiSessionViewSetSession.
TEST_F(PublicApi, CallBackQueryHandsOutTheWrappers)
{
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    } cases[] = {
        {0x170450, reinterpret_cast<LtFunc>(LiEntityCreateShader)},
        {0x170451, reinterpret_cast<LtFunc>(LiEntityCreateMaterial)},
        {0x17043C, reinterpret_cast<LtFunc>(LiShaderGetIndex)},
        {0x17041B, reinterpret_cast<LtFunc>(LiEntitySave)},
        {0x17045E, reinterpret_cast<LtFunc>(LiEntityCreatePlugIn)},
        {0x170401, reinterpret_cast<LtFunc>(LiSessionTextInput)},
        {0x170453, reinterpret_cast<LtFunc>(LiSessionViewSetSession)},
        {0x170454, reinterpret_cast<LtFunc>(LiEntityCreateSessionView)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiCallBackGet(c.code), c.function) << std::hex << c.code;
}

} // namespace
