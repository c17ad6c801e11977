// Material comparison: prepared copies, changed shaders and their bits,
// the values beyond the shaders, null materials, the tolerance of numeric
// arguments and the modes that are refused.
#include "FakeRayTracer.h"
#include "ShadingFixture.h"
#include "sh_rclas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// What one call of LiMaterialCompare gave back: its status and the type and 32-bit value it left
// in the output data. Keeping the three together lets a table row hold a whole expected answer.
struct Answer
{
    LtStatus status;
    LtNat32 type;
    LtNat32 value;
};

Answer Compare(LtMaterial a, LtMaterial b, LtNat32 mode)
{
    // The type starts as 0xFFFF and the value as zero, so a call that leaves the output untouched
    // is not mistaken for one that wrote LtTypeEnum or LtTypeBitfield.
    LtData out{};
    out.type = 0xFFFF;
    LtStatus status = LiMaterialCompare(a, b, mode, &out);
    return {status, out.type, out.value.n32};
}

LtData FloatArg(double value)
{
    return RlDataReal(value, LtTypeFloat);
}

} // namespace

// Gives each test two materials that begin alike: second is a copy of first, and both have been
// reset. A test then changes one side, or makes further copies of first, and compares.
class MaterialCompareTest : public ShadingTest
{
protected:
    // The order matters: the prototypes must exist before a material can take a shader by name,
    // and the copy is made before either material is reset, so both go through the same
    // preparation.
    void SetUp() override
    {
        ShadingTest::SetUp();
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                       .name = "flat space",
                                       .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                  0u);
        // A reflectance shader with a visible argument, which comparison
        // looks at.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                       .name = "shiny",
                                       .arguments = {{"specular_power", FloatArg(10)}},
                                       .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                  0u);
        first = LiMaterialCreate();
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(first, kRlReflectanceClass, "shiny"), 0u);
        second = LiMaterialCopy(first);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(LiMaterialReset(first), 0u);
        ASSERT_EQ(LiMaterialReset(second), 0u);
    }
    void TearDown() override
    {
        LiMaterialDestroy(first);
        LiMaterialDestroy(second);
        ShadingTest::TearDown();
    }
    LtMaterial first = nullptr, second = nullptr;
};

TEST_F(MaterialCompareTest, PreparedCopiesAreTheSameAndAChangedColourArgumentSetsTheColourBit)
{
    // All three modes give the plain answer, 0x50000 for the same and 0x50001 for different. As a
    // mode 0x50000 is a question and as a value it is an answer; the two uses are separate.
    for (LtNat32 mode : {0u, 0x50000u, 0x50005u}) {
        SCOPED_TRACE(mode);
        const Answer a = Compare(first, second, mode);
        EXPECT_EQ(a.status, 0u);
        EXPECT_EQ(a.type, static_cast<LtNat32>(LtTypeEnum));
        EXPECT_EQ(a.value, 0x50000u);
    }
    // This mode answers with one bit for each kind of shader that differs, so alike materials give
    // 0 here where the plain modes give 0x50000.
    Answer mask = Compare(first, second, 0x50087);
    EXPECT_EQ(mask.status, 0u);
    EXPECT_EQ(mask.type, static_cast<LtNat32>(LtTypeBitfield));
    EXPECT_EQ(mask.value, 0u);

    LtData red{};
    red.type = LtTypeColour;
    red.value.v[0] = 1;
    // Only the second material's shader is changed. If the copy shared its colour shader with
    // first, the argument would change on both sides and the mask would stay 0.
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(second, kRlColourClass), "colour", &red), 0u);
    mask = Compare(first, second, 0x50087);
    EXPECT_EQ(mask.status, 0u);
    EXPECT_EQ(mask.type, static_cast<LtNat32>(LtTypeBitfield));
    EXPECT_EQ(mask.value, 0x04u);
    const Answer changed = Compare(first, second, 0x50000);
    EXPECT_EQ(changed.status, 0u);
    EXPECT_EQ(changed.type, static_cast<LtNat32>(LtTypeEnum));
    EXPECT_EQ(changed.value, 0x50001u);
}

TEST_F(MaterialCompareTest, EachChangedShaderSetsItsOwnBit)
{
    LtShader space = Made(kRlTextureSpaceClass, "flat space");
    ASSERT_NE(space, nullptr);
    // Each row changes one thing on a fresh copy of first and names the bit it must set. The last
    // row keeps the shader and changes only its argument, from the prototype's 10 to 12, and still
    // expects the reflectance bit.
    struct
    {
        const char *what;
        std::function<LtStatus(LtMaterial)> change;
        LtNat32 mask;
    } const cases[] = {
        {"transparency",
         [](LtMaterial m) {
             return LiMaterialSetShaderByPrototype(m, kRlTransparencyClass, "logged transparency");
         },
         0x01},
        {"displacement",
         [](LtMaterial m) { return LiMaterialSetShaderByPrototype(m, kRlDisplacementClass, "bumpy"); }, 0x02},
        {"colour",
         [](LtMaterial m) { return LiMaterialSetShaderByPrototype(m, kRlColourClass, "logged colour"); },
         0x04},
        {"texture space", [space](LtMaterial m) { return LiMaterialSetTextureSpace(m, space); }, 0x08},
        {"reflectance",
         [](LtMaterial m) {
             return LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "logged reflectance");
         },
         0x10},
        {"reflectance argument",
         [](LtMaterial m) {
             LtData kd = FloatArg(12);
             return LiShaderSetArg(LiMaterialGetShader(m, kRlReflectanceClass), "specular_power", &kd);
         },
         0x10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each row keeps the changes from adding up; with one shared copy the
        // second row would give 0x03 and not 0x02.
        LtMaterial changed = LiMaterialCopy(first);
        ASSERT_NE(changed, nullptr);
        ASSERT_EQ(c.change(changed), 0u);
        EXPECT_EQ(Compare(first, changed, 0x50087).value, c.mask);
        // The mask does not depend on which side changed.
        EXPECT_EQ(Compare(changed, first, 0x50087).value, c.mask);
        // The direct call must give the same mask as mode 0x50087. Starting from 0xFFFF shows that
        // the call wrote the result, since no row expects that value.
        LtNat32 mask = 0xFFFF;
        EXPECT_EQ(RlMaterialShaderDifferences(first, changed, &mask), 0u);
        EXPECT_EQ(mask, c.mask);
        LiMaterialDestroy(changed);
    }
    // Two changes give both bits.
    ASSERT_EQ(LiMaterialSetShaderByPrototype(second, kRlColourClass, "logged colour"), 0u);
    // The bits are combined by or: 0x04 for the colour and 0x02 for the displacement make 0x06.
    ASSERT_EQ(LiMaterialSetShaderByPrototype(second, kRlDisplacementClass, "bumpy"), 0u);
    EXPECT_EQ(Compare(first, second, 0x50087).value, 0x06u);
}

TEST_F(MaterialCompareTest, AVisibleArgumentOfTheReflectanceShaderDecidesItsBit)
{
    // In each row the mask and the plain answer must agree: 0 goes with 0x50000 and 0x10 with
    // 0x50001. The last row shows that a gap of 0.001 at 10 is already a difference for a shader
    // argument.
    struct
    {
        double firstPower, secondPower;
        LtNat32 answer, mask;
    } const cases[] = {
        {10, 10, 0x50000, 0},
        {12, 10, 0x50001, 0x10},
        {10, 10.001, 0x50001, 0x10},
    };
    LtShader a = LiMaterialGetShader(first, kRlReflectanceClass),
             b = LiMaterialGetShader(second, kRlReflectanceClass);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.secondPower);
        LtData ka = FloatArg(c.firstPower), kb = FloatArg(c.secondPower);
        // Both sides are set in every row, so no row depends on the values left by the one before.
        // The arguments change in place, which is why the two shader pointers can be fetched once
        // before the loop.
        ASSERT_EQ(LiShaderSetArg(a, "specular_power", &ka), 0u);
        ASSERT_EQ(LiShaderSetArg(b, "specular_power", &kb), 0u);
        EXPECT_EQ(Compare(first, second, 0x50087).value, c.mask);
        EXPECT_EQ(Compare(first, second, 0x50000).value, c.answer);
    }
}

TEST_F(MaterialCompareTest, ValuesBeyondTheShadersDecideTheAnswer)
{
    LtShader colour = Made(kRlColourClass, "plain");
    // The changes are relative to what the copy holds: flags are flipped and reals are shifted, so
    // a row makes its difference whatever the starting value is. The fields are written directly
    // on the material.
    struct
    {
        const char *what;
        std::function<void(LtMaterial)> change;
        LtNat32 answer;
    } const cases[] = {
        {"a flag", [](LtMaterial m) { m->needsRayTracing ^= 1; }, 0x50001},
        {"the first flag", [](LtMaterial m) { m->transparent ^= 1; }, 0x50001},
        {"average colour within the tolerance", [](LtMaterial m) { m->averageColour[1] += 0.00005; },
         0x50000},
        // Each component within the tolerance, their distance beyond it.
        {"average colour beyond it",
         [](LtMaterial m) {
             // Each component moves by 0.00007, so the distance is 0.00007 times the root of 3,
             // about 0.00012. A check of each component alone would accept this row, as the row
             // before is accepted with 0.00005 on one component.
             for (double &c : m->averageColour)
                 c += 0.00007;
         },
         0x50001},
        {"specular transmission within", [](LtMaterial m) { m->specularTransmission += 0.00009; }, 0x50000},
        {"specular transmission beyond", [](LtMaterial m) { m->specularTransmission += 0.0002; }, 0x50001},
        {"diffuse reflectance beyond", [](LtMaterial m) { m->diffuseReflectance -= 0.0002; }, 0x50001},
        {"third real beyond", [](LtMaterial m) { m->thirdReal += 0.001; }, 0x50001},
        {"an override on one side",
         [colour](LtMaterial m) { ASSERT_EQ(RlMaterialOverrideSet(m, kRlColourClass, colour), 0u); },
         0x50001},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtMaterial changed = LiMaterialCopy(first);
        ASSERT_NE(changed, nullptr);
        // The copy is reset before the change, as first was in SetUp, so both sides are prepared
        // alike and the change made next is the difference under test.
        ASSERT_EQ(LiMaterialReset(changed), 0u);
        c.change(changed);
        // The plain mode sees these values and the mask does not, so a mask of 0 does not mean
        // that the materials are the same.
        const Answer a = Compare(first, changed, 0x50000);
        EXPECT_EQ(a.status, 0u);
        EXPECT_EQ(a.value, c.answer);
        // None of these is a shader difference.
        EXPECT_EQ(Compare(first, changed, 0x50087).value, 0u);
        LiMaterialDestroy(changed);
    }
    // Overrides on both sides compare by their shaders.
    LtShader other = Made(kRlColourClass, "plain");
    // The two overrides are separate instances of one prototype. They count as the same until an
    // argument of one changes, so the comparison looks at what the shaders hold and not at their
    // addresses.
    ASSERT_EQ(RlMaterialOverrideSet(first, kRlColourClass, colour), 0u);
    ASSERT_EQ(RlMaterialOverrideSet(second, kRlColourClass, other), 0u);
    EXPECT_EQ(Compare(first, second, 0x50000).value, 0x50000u);
    LtData red{};
    red.type = LtTypeColour;
    red.value.v[0] = 1;
    ASSERT_EQ(LiShaderSetArg(other, "colour", &red), 0u);
    EXPECT_EQ(Compare(first, second, 0x50000).value, 0x50001u);
    // The overrides are set to null here, before TearDown destroys the materials that carried
    // them.
    RlMaterialOverrideSet(first, kRlColourClass, nullptr);
    RlMaterialOverrideSet(second, kRlColourClass, nullptr);
}

TEST_F(MaterialCompareTest, NullMaterialsAndRefusedModes)
{
    // A missing material differs from a present one in every shader: 31 is 0x01, 0x02, 0x04, 0x08
    // and 0x10 together. Two missing ones are the same. A refused mode gives status 0x40000012 and
    // still writes the output, as a generic pointer with value 0; 0x50001 is refused as a mode
    // although it is a valid answer.
    struct
    {
        const char *what;
        LtMaterial a, b;
        LtNat32 mode;
        Answer expected;
    } const cases[] = {
        {"null with null", nullptr, nullptr, 0x50000, {0, LtTypeEnum, 0x50000}},
        {"material with null", first, nullptr, 0x50000, {0, LtTypeEnum, 0x50001}},
        {"null with material", nullptr, second, 0x50005, {0, LtTypeEnum, 0x50001}},
        {"mask of null with null", nullptr, nullptr, 0x50087, {0, LtTypeBitfield, 0}},
        {"mask of material with null", first, nullptr, 0x50087, {0, LtTypeBitfield, 31}},
        {"a mode below the served ones", first, second, 0x50001, {0x40000012, LtTypeGenericPtr, 0}},
        {"a mode above them", first, second, 0x50090, {0x40000012, LtTypeGenericPtr, 0}},
        {"an unrelated mode", nullptr, nullptr, 7, {0x40000012, LtTypeGenericPtr, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = Compare(c.a, c.b, c.mode);
        EXPECT_EQ(a.status, c.expected.status);
        EXPECT_EQ(a.type, c.expected.type);
        EXPECT_EQ(a.value, c.expected.value);
    }
    // Compare always passes an output, so a null one needs a direct call. It has a status of its
    // own, 0x20000012, apart from the 0x40000012 of a refused mode.
    EXPECT_EQ(LiMaterialCompare(first, second, 0x50000, nullptr), 0x20000012u);
    EXPECT_EQ(RlMaterialShaderDifferences(first, second, nullptr), 0x20000012u);
}

TEST_F(MaterialCompareTest, ReflectanceModesOfANullMaterialAnswerTheEmptyList)
{
    // An empty list is not a null pointer: it is an array whose first entry is already the end
    // mark 0x50000. A caller can walk it without a special case.
    for (LtNat32 mode = 0x50088; mode <= 0x5008F; ++mode) {
        SCOPED_TRACE(mode);
        LtData out{};
        EXPECT_EQ(LiMaterialCompare(first, nullptr, mode, &out), 0u);
        EXPECT_EQ(out.type, 16u);
        ASSERT_NE(out.value.ptr, nullptr);
        EXPECT_EQ(static_cast<const LtNat32 *>(out.value.ptr)[0], 0x50000u);
    }
}

TEST_F(MaterialCompareTest, ReflectanceModesAreRefusedWhileAnImageIsSetUp)
{
    // Comparing reflectance swaps callbacks that render threads read.
    context->imageInitialised = 1;
    LtData out{};
    // With the flags clear this same call, with a null second material, succeeds with the empty
    // list. The refusal therefore takes precedence over the null answer, and it is an enum of
    // 0x50005 rather than a list.
    EXPECT_EQ(LiMaterialCompare(first, nullptr, 0x50088, &out), 0x20000012u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeEnum));
    EXPECT_EQ(out.value.n32, 0x50005u);
    context->imageInitialised = 0;
    // The image flag has been cleared, so this shows that the thread flag is enough for a refusal
    // on its own.
    context->threadInitialised = 1;
    EXPECT_EQ(LiMaterialCompare(first, second, 0x5008F, &out), 0x20000012u);
    context->threadInitialised = 0;
    // The other modes swap nothing and are answered as ever.
    context->imageInitialised = 1;
    EXPECT_EQ(Compare(first, second, 0x50000).value, 0x50000u);
    context->imageInitialised = 0;
}

namespace
{

// What a scripted reflectance shader asks for: terms by class id (with one
// exponent for the specular and Phong terms) and rays by kind and
// direction. It notes the sample it ran on and the colours it got back.
struct TermScript
{
    // Ids understood by ScriptedReflectance: 0 diffuse, 1 specular, 5 Phong and 11 shadow. The ray
    // kinds below are numbered separately: 0 plain, 1 reflected, 2 refracted and 3 the alpha
    // continuation. Both sets of numbers come back in the answer lists.
    std::vector<LtNat32> classes;
    double exponent = 10;
    std::vector<std::pair<LtInt32, std::array<double, 3>>> rays;
    // Seen by the last run.
    double s = -1, t = -1, unitI[3] = {}, normal[3] = {};
    // Stays -1 until the shader runs; a run begins by setting it to 0, so "never ran" and "got
    // only black" can be told apart.
    double brightest = -1;
};

// The shader functions are given nothing that belongs to the test, so they reach their scripts
// through this static array. It outlives a single test, which is why SetUp clears it.
std::array<TermScript, 3> &Scripts()
{
    static std::array<TermScript, 3> scripts;
    return scripts;
}

// Each N makes a separate function with its own address, tied to its own script, so three
// prototypes can behave differently. A run notes the sample, asks for the terms in script order
// and then for the rays, and keeps the largest colour component it was given.
template <int N>
LtStatus ScriptedReflectance(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    TermScript &script = Scripts()[N];
    script.s = g->s;
    script.t = g->t;
    std::copy(g->unitI, g->unitI + 3, script.unitI);
    std::copy(g->N, g->N + 3, script.normal);
    script.brightest = 0;
    double out[3] = {};
    auto note = [&] { script.brightest = std::max({script.brightest, out[0], out[1], out[2]}); };
    for (LtNat32 id : script.classes) {
        // The colour is filled with 7 before each request, so a term that writes nothing leaves 7
        // in the record. A brightest value of 0 then proves that black was really written. An id
        // without a case also shows up as 7.
        std::fill(out, out + 3, 7.0);
        switch (id) {
        case 0:
            LiDiffuseTerm(out);
            break;
        case 1:
            LiSpecularTerm(out, script.exponent);
            break;
        case 5:
            LiPhongTerm(out, script.exponent);
            break;
        case 11:
            LiShadowTerm(out, 1, 0.5, 2);
            break;
        }
        note();
    }
    const double origin[3] = {0, 0, 0};
    for (const auto &[kind, direction] : script.rays) {
        // The same fill as for the terms, so a ray call that does not write its colour is noticed
        // too.
        std::fill(out, out + 3, 7.0);
        switch (kind) {
        case 0:
            LiRayTrace(out, origin, direction.data(), 0.5);
            break;
        case 1:
            LiRayTraceReflected(out, origin, direction.data(), 0.5);
            break;
        case 2:
            LiRayTraceRefracted(out, origin, direction.data(), 0.5);
            break;
        case 3:
            // Partly see-through, so the continuation is traced.
            std::fill(g->To, g->To + 3, 0.5);
            g->alpha = 0.5;
            LiRayTraceAlpha(out, origin, direction.data());
            break;
        }
        note();
    }
    return 0;
}

std::vector<std::string> &RayEvents()
{
    static std::vector<std::string> events;
    return events;
}

LtStatus NoteRayEvent(RlShadingContext *, LtNat32 event, void *)
{
    RayEvents().push_back(std::to_string(event));
    return 0;
}

// Copies the ids up to the end mark 0x50000. An answer of another type, or a null pointer, also
// gives an empty list, so the caller has to check the type to tell these from a real empty list.
std::vector<LtNat32> ListOf(const LtData &answer)
{
    std::vector<LtNat32> list;
    if (answer.type != 16 || !answer.value.ptr)
        return list;
    for (const auto *n = static_cast<const LtNat32 *>(answer.value.ptr); *n != 0x50000; ++n)
        list.push_back(*n);
    return list;
}

// Three materials whose reflectance shaders follow the scripts, with a fake tracer and an event
// handler that record any ray getting through.
class ReflectanceCompareTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        // Scripts, events and tracer are all static state, so each is cleared here or the records
        // of an earlier test would be counted in this one.
        Scripts() = {};
        RayEvents().clear();
        FakeRayTracer() = FakeTracer{};
        ASSERT_EQ(LiCallBackSet(0x50008, reinterpret_cast<LtFunc>(FakeRayTrace)), 0u);
        const LtFunc entries[] = {reinterpret_cast<LtFunc>(ScriptedReflectance<0>),
                                  reinterpret_cast<LtFunc>(ScriptedReflectance<1>),
                                  reinterpret_cast<LtFunc>(ScriptedReflectance<2>)};
        const char *names[] = {"scripted 0", "scripted 1", "scripted 2"};
        // Methods 2 and 3 get the same function, so the script runs the same way whichever of them
        // the comparison calls.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                           .name = names[i],
                                           .entries = {{2, entries[i]},
                                                       {3, entries[i]},
                                                       {4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                      0u);
            materials[i] = LiMaterialCreate();
            ASSERT_NE(materials[i], nullptr);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(materials[i], kRlReflectanceClass, names[i]), 0u);
        }
        handler = LiEventHandlerCreate();
        for (LtNat32 e : {14u, 15u, 16u, 17u})
            ASSERT_EQ(LiEventHandlerCallBackSet(handler, e, NoteRayEvent), 0u);
        ASSERT_EQ(LiEventHandlerRegister(handler), 0u);
    }
    void TearDown() override
    {
        LiEventHandlerDestroy(handler);
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        ShadingTest::TearDown();
    }
    // Compares two of the materials by index and returns the list. The output must have the list
    // type 16 even when a failing status is expected.
    std::vector<LtNat32> List(int a, int b, LtNat32 mode, LtStatus expected = 0)
    {
        LtData out{};
        EXPECT_EQ(LiMaterialCompare(materials[a], materials[b], mode, &out), expected) << std::hex << mode;
        EXPECT_EQ(out.type, 16u) << std::hex << mode;
        return ListOf(out);
    }
    LtMaterial materials[3] = {};
    RlEventHandler *handler = nullptr;
};

using Numbers = std::vector<LtNat32>;

} // namespace

TEST_F(ReflectanceCompareTest, EachModeListsTheTermsAndRaysThatDiffer)
{
    // 0: diffuse, specular 10 and shadow, a reflected ray up and an alpha
    // continuation; 1: specular 10.001 and Phong, a reflected ray tilted
    // by 0.001 and a refracted ray; 2: as 0 with exponent 10.00005 and the
    // reflected ray tilted by 0.00001.
    Scripts()[0] = {.classes = {0, 1, 11}, .exponent = 10, .rays = {{1, {0, 0, 1}}, {3, {0, 0, -1}}}};
    Scripts()[1] = {.classes = {1, 5}, .exponent = 10.001, .rays = {{1, {0.001, 0, 1}}, {2, {0, 0, -1}}}};
    // Against script 0 the exponent is off by 0.00005 and the ray by 0.00001, which must count as
    // alike; script 1 is off by 0.001 in both, which must not.
    Scripts()[2] = {
        .classes = {0, 1, 11}, .exponent = 10.00005, .rays = {{1, {0.00001, 0, 1}}, {3, {0, 0, -1}}}};
    // differing is the answer for materials 0 and 1, alike for 0 and 2. The terms are {0, 1, 11}
    // against {1, 5}: 0x50088 lists those only in the second (5), 0x50089 those only in the first
    // (0, 11), 0x5008A those in both but unequal (1), and 0x5008B the last two together. 0x5008C
    // to 0x5008F do the same for rays {1, 3} against {1, 2}.
    struct Case
    {
        LtNat32 mode;
        Numbers differing, alike;
    } const cases[] = {
        {0x50088, {5}, {}}, {0x50089, {0, 11}, {}}, {0x5008A, {1}, {}}, {0x5008B, {0, 1, 11}, {}},
        {0x5008C, {2}, {}}, {0x5008D, {3}, {}},     {0x5008E, {1}, {}}, {0x5008F, {1, 3}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode);
        EXPECT_EQ(List(0, 1, c.mode), c.differing);
        EXPECT_EQ(List(0, 2, c.mode), c.alike);
        EXPECT_EQ(List(0, 0, c.mode), Numbers{});
    }
    // Reversed, the one-sided lists swap.
    EXPECT_EQ(List(1, 0, 0x50088), (Numbers{0, 11}));
    EXPECT_EQ(List(1, 0, 0x5008C), Numbers{3});
    // Now ray 2 is only in the first material and ray 1 is in both with different directions, so
    // the joined list is {1, 2} where it was {1, 3}.
    EXPECT_EQ(List(1, 0, 0x5008F), (Numbers{1, 2}));
}

TEST_F(ReflectanceCompareTest, TheShadersRunOnTheFixedSampleAndNothingIsTracedOrLit)
{
    Scripts()[0] = {.classes = {0, 1}, .rays = {{0, {0, 0, 1}}, {1, {0, 0, 1}}, {2, {0, 0, -1}}}};
    Scripts()[1] = Scripts()[0];
    RlShaderGlobals *g = LiShaderGetGlobals();
    // A value unlike the fixed sample's 0.173, so the check after the comparison can tell a
    // restored global from one left over.
    g->s = 0.5;
    void *const term = context->reflectanceTerm;
    const LtFunc tracer = context->rayTraceCallback;
    EXPECT_EQ(List(0, 1, 0x50088), Numbers{});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The record starts at -1, so these values also prove that both shaders ran. The incoming
        // direction slopes down at 45 degrees to a normal along z.
        EXPECT_DOUBLE_EQ(Scripts()[i].s, 0.173);
        EXPECT_DOUBLE_EQ(Scripts()[i].t, 0.317);
        EXPECT_DOUBLE_EQ(Scripts()[i].unitI[0], 0.707106781);
        EXPECT_DOUBLE_EQ(Scripts()[i].unitI[2], -0.707106781);
        EXPECT_DOUBLE_EQ(Scripts()[i].normal[2], 1.0);
        // Every term and ray answered black.
        EXPECT_EQ(Scripts()[i].brightest, 0.0);
    }
    // The tracer was not called, the ray events were silent, and the
    // globals and both callbacks are back.
    EXPECT_TRUE(FakeRayTracer().calls.empty());
    EXPECT_TRUE(RayEvents().empty());
    EXPECT_EQ(g->s, 0.5);
    EXPECT_EQ(context->reflectanceTerm, term);
    EXPECT_EQ(context->rayTraceCallback, tracer);
    double out[3] = {};
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // An ordinary ray after the comparison reaches the tracer and raises events 16 and 17. Without
    // this, the empty records above could simply mean that the tracer or handler was never
    // connected.
    EXPECT_EQ(LiRayTraceReflected(out, origin, up, 1), 0u);
    EXPECT_EQ(FakeRayTracer().calls.size(), 1u);
    EXPECT_EQ(RayEvents(), (std::vector<std::string>{"16", "17"}));
}

TEST_F(ReflectanceCompareTest, AFailingClassComparisonEndsTheListWithItsStatus)
{
    // The specular class's compare method fails: the list stops before it.
    Scripts()[0] = {.classes = {0, 1, 5}, .exponent = 10, .rays = {}};
    Scripts()[1] = {.classes = {0, 1, 5}, .exponent = 20, .rays = {}};
    RlReflectanceClass *specular = LiReflectanceClassFindById(1);
    ASSERT_NE(specular, nullptr);
    // The test writes into the class record the library looks up, so the method is kept here and
    // put back before the second comparison, which needs it.
    const LtFunc compare = specular->methods[5];
    // The plus sign turns the lambda into a plain function pointer, which reinterpret_cast needs;
    // it does not convert a lambda by itself.
    specular->methods[5] = reinterpret_cast<LtFunc>(
        +[](RlReflectanceClass *, void *, void *, LtNat32 *) { return LtStatus(0x40000012); });
    // Diffuse is alike and so not listed, specular fails, and Phong is never reached although its
    // exponents, 10 and 20, differ. With the method restored the same call lists both 1 and 5.
    EXPECT_EQ(List(0, 1, 0x5008A, 0x40000012), Numbers{});
    specular->methods[5] = compare;
    EXPECT_EQ(List(0, 1, 0x5008A), (Numbers{1, 5}));
}
