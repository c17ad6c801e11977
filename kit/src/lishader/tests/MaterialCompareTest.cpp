// Material comparison: prepared copies, changed shaders and their bits,
// the values beyond the shaders, null materials, the tolerance of numeric
// arguments and the modes that are refused.
#include "ShadingFixture.h"

#include <functional>

namespace
{

struct Answer
{
    LtStatus status;
    LtNat32 type;
    LtNat32 value;
};

Answer Compare(LtMaterial a, LtMaterial b, LtNat32 mode)
{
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

class MaterialCompareTest : public ShadingTest
{
protected:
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
    for (LtNat32 mode : {0u, 0x50000u, 0x50005u}) {
        SCOPED_TRACE(mode);
        const Answer a = Compare(first, second, mode);
        EXPECT_EQ(a.status, 0u);
        EXPECT_EQ(a.type, static_cast<LtNat32>(LtTypeEnum));
        EXPECT_EQ(a.value, 0x50000u);
    }
    Answer mask = Compare(first, second, 0x50087);
    EXPECT_EQ(mask.status, 0u);
    EXPECT_EQ(mask.type, static_cast<LtNat32>(LtTypeBitfield));
    EXPECT_EQ(mask.value, 0u);

    LtData red{};
    red.type = LtTypeColour;
    red.value.v[0] = 1;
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
        LtMaterial changed = LiMaterialCopy(first);
        ASSERT_NE(changed, nullptr);
        ASSERT_EQ(c.change(changed), 0u);
        EXPECT_EQ(Compare(first, changed, 0x50087).value, c.mask);
        // The mask does not depend on which side changed.
        EXPECT_EQ(Compare(changed, first, 0x50087).value, c.mask);
        LtNat32 mask = 0xFFFF;
        EXPECT_EQ(RlMaterialShaderDifferences(first, changed, &mask), 0u);
        EXPECT_EQ(mask, c.mask);
        LiMaterialDestroy(changed);
    }
    // Two changes give both bits.
    ASSERT_EQ(LiMaterialSetShaderByPrototype(second, kRlColourClass, "logged colour"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(second, kRlDisplacementClass, "bumpy"), 0u);
    EXPECT_EQ(Compare(first, second, 0x50087).value, 0x06u);
}

TEST_F(MaterialCompareTest, AVisibleArgumentOfTheReflectanceShaderDecidesItsBit)
{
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
        ASSERT_EQ(LiShaderSetArg(a, "specular_power", &ka), 0u);
        ASSERT_EQ(LiShaderSetArg(b, "specular_power", &kb), 0u);
        EXPECT_EQ(Compare(first, second, 0x50087).value, c.mask);
        EXPECT_EQ(Compare(first, second, 0x50000).value, c.answer);
    }
}

TEST_F(MaterialCompareTest, ValuesBeyondTheShadersDecideTheAnswer)
{
    LtShader colour = Made(kRlColourClass, "plain");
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
        ASSERT_EQ(LiMaterialReset(changed), 0u);
        c.change(changed);
        const Answer a = Compare(first, changed, 0x50000);
        EXPECT_EQ(a.status, 0u);
        EXPECT_EQ(a.value, c.answer);
        // None of these is a shader difference.
        EXPECT_EQ(Compare(first, changed, 0x50087).value, 0u);
        LiMaterialDestroy(changed);
    }
    // Overrides on both sides compare by their shaders.
    LtShader other = Made(kRlColourClass, "plain");
    ASSERT_EQ(RlMaterialOverrideSet(first, kRlColourClass, colour), 0u);
    ASSERT_EQ(RlMaterialOverrideSet(second, kRlColourClass, other), 0u);
    EXPECT_EQ(Compare(first, second, 0x50000).value, 0x50000u);
    LtData red{};
    red.type = LtTypeColour;
    red.value.v[0] = 1;
    ASSERT_EQ(LiShaderSetArg(other, "colour", &red), 0u);
    EXPECT_EQ(Compare(first, second, 0x50000).value, 0x50001u);
    RlMaterialOverrideSet(first, kRlColourClass, nullptr);
    RlMaterialOverrideSet(second, kRlColourClass, nullptr);
}

TEST_F(MaterialCompareTest, NullMaterialsAndRefusedModes)
{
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
    EXPECT_EQ(LiMaterialCompare(first, second, 0x50000, nullptr), 0x20000012u);
    EXPECT_EQ(RlMaterialShaderDifferences(first, second, nullptr), 0x20000012u);
}

TEST_F(MaterialCompareTest, ReflectanceModesOfANullMaterialAnswerTheEmptyList)
{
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
    EXPECT_EQ(LiMaterialCompare(first, nullptr, 0x50088, &out), 0x20000012u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeEnum));
    EXPECT_EQ(out.value.n32, 0x50005u);
    context->imageInitialised = 0;
    context->threadInitialised = 1;
    EXPECT_EQ(LiMaterialCompare(first, second, 0x5008F, &out), 0x20000012u);
    context->threadInitialised = 0;
    // The other modes swap nothing and are answered as ever.
    context->imageInitialised = 1;
    EXPECT_EQ(Compare(first, second, 0x50000).value, 0x50000u);
    context->imageInitialised = 0;
}
