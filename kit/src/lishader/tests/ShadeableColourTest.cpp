// Shader-valued arguments evaluated to a colour by class, once or every
// time, with the globals put back; and the scan-line renderer's question
// whether a primitive's material is shaded per sample.
#include "ScenePrimitivesFixture.h"
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_meta.h"

#include <vector>

namespace
{

// Registers fake shaders whose run leaves known numbers in the shader globals, then checks what
// the evaluation calls copy out and what they put back. A run counter tells an evaluation that ran
// the writer from one that skipped it, and the fixture zeroes it before each test. The scan-line
// test instead builds materials around shaders with chosen flag words, nests some of them through
// shader arguments, and asks for the sampling answer under different control bits. The fixture
// keeps the materials it makes and destroys them after the primitives that use them.
int &Runs()
{
    static int runs = 0;
    return runs;
}

// Writes a result of its own class where the evaluation reads it, and
// scribbles over the other places, which the restore must undo.
LtStatus WriteResult(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ++Runs();
    // Each place has its own step, so component 0 names the source: 0.1 for Co, 0.2 for To, 0.3
    // for N, 0.4 for Cb. No value written here equals the 0.5 that SetUp stores, so a missed
    // restore shows.
    for (int i = 0; i < 3; ++i) {
        g->Co[i] = 0.1 * (i + 1);
        g->To[i] = 0.2 * (i + 1);
        g->N[i] = 0.3 * (i + 1);
        g->Cb[i] = 0.4 * (i + 1);
    }
    return 0;
}

class ShadeableColourTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        Runs() = 0;
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        const LtFunc write = reinterpret_cast<LtFunc>(WriteResult);
        // Entries 2 and 3 both write, so either one gives the result; the lazy test's count of 1
        // shows that one evaluation does not run both.
        auto entries = [&](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        for (LtNat32 shaderClass : {kRlColourClass, kRlTransparencyClass, kRlDisplacementClass, 0x50007u})
            ASSERT_EQ(FakeShaderConstruct(
                          {.shaderClass = shaderClass, .name = "writer", .entries = entries(write)}),
                      0u);
        // Flag word 4: "sampled" asks for per-sample shading, "layered"
        // holds shader arguments and does not.
        LtData noShader{};
        noShader.type = LtTypeShader;
        FakeShaderDefinition sampled{
            .shaderClass = kRlColourClass, .name = "sampled", .entries = {{4, reset}}};
        sampled.defaultFlags[4] = 0x1;
        ASSERT_EQ(FakeShaderConstruct(sampled), 0u);
        FakeShaderDefinition layered{
            .shaderClass = kRlColourClass, .name = "layered", .entries = {{4, reset}}};
        // The argument names must match those Layered sets.
        layered.arguments = {{"layer", noShader}, {"under", noShader}};
        layered.defaultFlags[4] = 0x10;
        ASSERT_EQ(FakeShaderConstruct(layered), 0u);
        for (int i = 0; i < 3; ++i)
            globals->Co[i] = globals->To[i] = globals->N[i] = globals->Cb[i] = 0.5;
    }
    void TearDown() override
    {
        // The primitives go first because they refer to the materials destroyed next.
        scene.Clear();
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        ShadingTest::TearDown();
    }
    // A failed assertion here returns from this helper only, so the calling test carries on with
    // the earlier modes.
    void Modes(LtNat32 flags)
    {
        const LtData value = RlDataNat32(flags, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x5001C, &value), 0u);
    }
    // Either argument may be null, which sets a shader argument that holds no shader. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    LtShader Layered(LtShader layer, LtShader under)
    {
        LtShader s = Made(kRlColourClass, "layered");
        for (auto [argument, value] : {std::pair{"layer", layer}, std::pair{"under", under}}) {
            LtData v{};
            v.type = LtTypeShader;
            v.value.ptr = value;
            EXPECT_EQ(LiShaderSetArg(s, argument, &v), 0u);
        }
        return s;
    }
    // The material is recorded for TearDown, so the newest primitive's material is
    // materials.back(). A null colour leaves the material's shader as created.
    LtPrimitive WithColour(LtShader colour)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (colour) {
            EXPECT_EQ(LiMaterialSetShader(m, colour), 0u);
        }
        materials.push_back(m);
        return scene.Primitive(LI_PRIM_TYPE_POLYGON, m);
    }
    std::vector<LtMaterial> materials;
    ScenePrimitives scene;
};

TEST_F(ShadeableColourTest, TheColourTakenDependsOnTheShadersClass)
{
    struct Case
    {
        LtNat32 shaderClass;
        double first;
    } cases[] = {
        {kRlColourClass, 0.1}, {kRlTransparencyClass, 0.2}, {kRlDisplacementClass, 0.3}, {0x50007, 0.4}};
    for (const Case &c : cases) {
        LtShader s = Made(c.shaderClass, "writer");
        ASSERT_NE(s, nullptr);
        double colour[3] = {-1, -1, -1};
        // 77 is a marker: reading 0 afterwards proves that the call wrote the status.
        LtStatus status = 77;
        EXPECT_EQ(LiShaderEvaluateShadeableColour(colour, s, &status), 0u);
        EXPECT_EQ(status, 0u);
        EXPECT_DOUBLE_EQ(colour[0], c.first) << std::hex << c.shaderClass;
        EXPECT_DOUBLE_EQ(colour[2], 3 * c.first) << std::hex << c.shaderClass;
        // The globals are as they were.
        EXPECT_EQ(globals->Co[0], 0.5);
        EXPECT_EQ(globals->To[1], 0.5);
        EXPECT_EQ(globals->N[2], 0.5);
        EXPECT_EQ(globals->Cb[0], 0.5);
    }
}

TEST_F(ShadeableColourTest, ANullShaderOrAFailedRunLeavesTheColour)
{
    double colour[3] = {-1, -1, -1};
    LtStatus status = 77;
    // With no shader the call answers the status it found, here still 77, and writes neither
    // output.
    EXPECT_EQ(LiShaderEvaluateShadeableColour(colour, nullptr, &status), 77u);
    EXPECT_EQ(status, 77u);
    EXPECT_EQ(colour[0], -1);
    // A vertex shader does not run as a shadeable (the execution answers
    // 256): the colour stays, the status still becomes 0.
    LtShader vertex = Made(kRlVertexClass, "logged vertex");
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(LiShaderEvaluateShadeableColour(colour, vertex, &status), 0u);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(colour[0], -1);
    EXPECT_EQ(globals->Co[0], 0.5);
    EXPECT_EQ(Runs(), 0);
}

TEST_F(ShadeableColourTest, TheLazyFormRunsOnceAndNotifies)
{
    // Static because a lambda that converts to a plain function pointer cannot capture a local; it
    // is cleared again below since it outlives one run of the test.
    static LtNat32 *notified = nullptr;
    notified = nullptr;
    auto notify = [](LtNat32 *word) { notified = word; };
    LtShader s = Made(kRlColourClass, "writer");
    // The call clears the variable it is given, and that null word is what makes the second call
    // do nothing.
    LtShader word = s;
    LtNat32 flag = 0;
    double colour[3] = {-1, -1, -1};
    EXPECT_EQ(LiShaderLazyEvaluateShadeableColour(colour, &word, notify, &flag), colour);
    EXPECT_EQ(word, nullptr);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(notified, &flag);
    EXPECT_DOUBLE_EQ(colour[1], 0.2);
    // Overwritten so that a second evaluation would show as 0.2 again.
    colour[1] = -1;
    EXPECT_EQ(LiShaderLazyEvaluateShadeableColour(colour, &word, notify, &flag), colour);
    EXPECT_EQ(colour[1], -1);
    EXPECT_EQ(Runs(), 1);
    // A failed run clears the word too.
    word = Made(kRlVertexClass, "logged vertex");
    EXPECT_EQ(LiShaderLazyEvaluateShadeableColour(colour, &word, nullptr, nullptr), colour);
    EXPECT_EQ(word, nullptr);
}

TEST_F(ShadeableColourTest, ScanSamplingFollowsTheModesAndTheShadersThatAskForIt)
{
    LtShader sampled = Made(kRlColourClass, "sampled");
    LtShader plain = Made(kRlColourClass, "writer");
    LtPrimitive asks = WithColour(sampled);
    // The asking shader sits two levels down, beside a null layer, so the search has to follow
    // shader arguments and pass over an empty one.
    LtPrimitive nested = WithColour(Layered(plain, Layered(nullptr, sampled)));
    LtPrimitive quiet = WithColour(Layered(plain, plain));
    struct Case
    {
        LtNat32 modes;
        LtPrimitive primitive;
        LtNat32 answer;
    } cases[] = {
        {0x0, asks, 0},    {0x1, asks, 0},   {0x2, asks, 1},   {0x8, asks, 1},   {0x20, asks, 1},
        {0x20, nested, 1}, {0x1, nested, 0}, {0x20, quiet, 0}, {0x2A, quiet, 0},
    };
    for (const Case &c : cases) {
        Modes(c.modes);
        EXPECT_EQ(LiScanSampleMethod(c.primitive), c.answer) << std::hex << c.modes;
    }
    // A material that needs ray tracing is sampled whatever the modes.
    Modes(0);
    // This is quiet's material only because quiet was made last; another WithColour call after it
    // would move the flag to the wrong primitive.
    materials.back()->needsRayTracing = 1;
    EXPECT_EQ(LiScanSampleMethod(quiet), 1u);
    materials.back()->needsRayTracing = 0;
    EXPECT_EQ(LiScanSampleMethod(nullptr), 0u);
}

} // namespace
