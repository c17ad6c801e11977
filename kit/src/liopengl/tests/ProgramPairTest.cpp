// The program pair of a programmable material: its slot functions taken
// from the material's shaders, a colour baked into a wrapped image when the
// bake options ask (a "wrapped image" keeping its own code), the program
// lights of the light list last set, the flags every program carries, and
// the pair going stale when the lights change; the texts generated from it.
#include "LightMaterialShaders.h"
#include "OpenGLFixture.h"
#include "og_gpupr.h"
#include "si_slist.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

LI_EXPORT LtStatus rls_gl_wrapped_image_colour(void);

namespace
{

// A 2D colour the bake evaluates: (fract s, fract t, 0.5).
LtStatus PatternEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = g->s - std::floor(g->s);
    g->Co[1] = g->t - std::floor(g->t);
    g->Co[2] = 0.5;
    return 0;
}

LtStatus WithCgText(LtNat32 shaderClass, const char *name, const char *text)
{
    LtShaderPrototype p = LiShaderPrototypeFindFromName(shaderClass, name);
    if (!p)
        return 2;
    const LtData value = RlDataPointer(const_cast<char *>(text));
    return LiShaderPrototypeSetEntryCode(p, 3, 2, &value);
}

LtStatus PairShadersConstruct()
{
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    const LtFunc pattern = reinterpret_cast<LtFunc>(PatternEvaluate);
    LtStatus status = lmtest::LightMaterialShadersConstruct();
    status |= rls_gl_wrapped_image_colour();
    status |= lmtest::Construct({.shaderClass = 0x50001,
                                 .name = "test cg colour",
                                 .uniforms = {{"tint", lmtest::Triple({1, 0.5, 0}, LtTypeColour), 0x200}},
                                 .entries = {{4, reset}}});
    FakeShaderDefinition wrapped{
        .shaderClass = 0x50001, .name = "wrapped image", .entries = {{2, pattern}, {3, pattern}, {4, reset}}};
    wrapped.defaultFlags[0] = 1;
    status |= lmtest::Construct(wrapped);
    FakeShaderDefinition baked = wrapped;
    baked.name = "test cg pattern";
    baked.arguments = {{"texture map resolution low", lmtest::Integer(8)},
                       {"texture map resolution high", lmtest::Integer(8)}};
    status |= lmtest::Construct(baked);
    FakeShaderDefinition plastic{.shaderClass = 0x50002, .name = "test cg plastic", .entries = {{4, reset}}};
    plastic.defaultFlags[7] = 0x40000;
    status |= lmtest::Construct(plastic);
    status |= lmtest::Construct({.shaderClass = 0x50008, .name = "goniometric", .entries = {{4, reset}}});
    status |= WithCgText(0x50001, "test cg colour", "  Co = tint;");
    status |= WithCgText(0x50001, "wrapped image", "  Co = float3(1.0, 1.0, 1.0);");
    status |= WithCgText(0x50001, "test cg pattern", "  Co = float3(0.0, 0.0, 1.0);");
    status |= WithCgText(0x50002, "test cg plastic", "  Co = Co * Diffuse;");
    for (const char *light : {"distant", "point", "spot", "goniometric"})
        status |= WithCgText(0x50008, light, "  Diffuse = Diffuse + float3(0.1, 0.1, 0.1);");
    return status;
}

class ProgramPairTest : public OpenGLModuleTest
{
protected:
    void SetUp() override
    {
        OpenGLModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(PairShadersConstruct(), 0u);
    }
    void TearDown() override
    {
        RlOpenGLProgramLightsFree();
        for (LtMaterial m : m_materials)
            LiMaterialDestroy(m);
        if (m_list)
            LiShaderReferenceDestroy(m_list, 0);
        for (LtShader l : m_lights)
            LiShaderDestroy(l);
        OpenGLModuleTest::TearDown();
    }
    LtMaterial Material(const char *colour, const char *reflectance = "test cg plastic")
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        m_materials.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, colour), 0u) << colour;
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, reflectance), 0u) << reflectance;
        return m;
    }
    void Lights(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            LtShader l = LiShaderCreate(0x50008, name);
            ASSERT_NE(l, nullptr) << name;
            m_lights.push_back(l);
            m_list = LiShaderReferenceAppend(m_list, LiShaderReferenceCreate(l));
        }
    }
    std::vector<LtMaterial> m_materials;
    std::vector<LtShader> m_lights;
    LtShaderReference *m_list = nullptr;
};

TEST_F(ProgramPairTest, ThePairTakesTheSlotFunctionsTheProgramLightsAndTheCommonFlags)
{
    ASSERT_NO_FATAL_FAILURE(Lights({"point", "goniometric", "distant"}));
    ASSERT_EQ(RlOpenGLProgramLightsSet(m_list), 0u);
    RlOpenGLProgramPair pair{};
    ASSERT_EQ(RlOpenGLProgramPairBuild(Material("test cg colour"), &pair), 0u);
    const RlOpenGLProgramText &t = *pair.fragment;
    ASSERT_NE(t.colour, nullptr);
    EXPECT_STREQ(t.colour->name, "TestCgColourColour");
    ASSERT_EQ(t.colour->parameterCount, 1u);
    EXPECT_STREQ(t.colour->parameters[0].uniformName, "TestCgColourColour0tint");
    ASSERT_NE(t.reflectance, nullptr);
    EXPECT_STREQ(t.reflectance->name, "TestCgPlasticReflect");
    // The reflectance reads Diffuse: the program lights come in.
    ASSERT_EQ(t.lightCount, 3u);
    EXPECT_EQ(std::string(t.lights[1]->name) + std::to_string(t.lights[1]->instance), "GoniometricLight1");
    EXPECT_EQ(pair.vertex->shadowMatrixCount, 1u);
    const LtNat32 common = kRlGpuPw | kRlGpuN | kRlGpuCo | kRlGpuUnitI | kRlGpuE;
    EXPECT_EQ(t.flags & common, common);
    EXPECT_EQ(RlOpenGLProgramPairIsCurrent(&pair), 1);
    ASSERT_EQ(RlOpenGLProgramGenerate(&pair), 0u);
    const std::string fragment = pair.fragment->buffer;
    EXPECT_NE(fragment.find("\n  GoniometricLight( );\n"), std::string::npos);
    EXPECT_NE(fragment.find("\n  TestCgPlasticReflect( );\n"), std::string::npos);
    // New lights: the pair is stale.
    ASSERT_EQ(RlOpenGLProgramLightsSet(m_list), 0u);
    EXPECT_EQ(RlOpenGLProgramPairIsCurrent(&pair), 0);
    EXPECT_EQ(RlOpenGLProgramPairIsCurrent(nullptr), 0);
    EXPECT_EQ(RlOpenGLProgramPairFree(&pair), 0u);
}

TEST_F(ProgramPairTest, ColourBakingReplacesAShaderByItsWrappedImageButAWrappedImageKeepsItsCode)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    s->textureBakeOptions = 1;
    s->maxTextureSize = 16;
    const struct
    {
        const char *colour, *function;
        bool substituted;
    } cases[] = {{"wrapped image", "WrappedImageColour", false},
                 {"test cg pattern", "GlWrappedImageColour", true},
                 {"test cg colour", "TestCgColourColour", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        RlOpenGLProgramPair pair{};
        ASSERT_EQ(RlOpenGLProgramPairBuild(Material(c.colour), &pair), 0u);
        ASSERT_NE(pair.fragment->colour, nullptr);
        EXPECT_STREQ(pair.fragment->colour->name, c.function);
        EXPECT_EQ(pair.fragment->colourSubstitute != nullptr, c.substituted);
        if (c.substituted) {
            LtData image{};
            ASSERT_EQ(LiShaderGetArg(pair.fragment->colourSubstitute, "shader image ptr", &image), 0u);
            EXPECT_NE(image.value.ptr, nullptr);
        }
        EXPECT_EQ(RlOpenGLProgramPairFree(&pair), 0u);
    }
}

} // namespace
