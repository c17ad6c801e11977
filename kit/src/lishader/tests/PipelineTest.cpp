// The pipeline: a material's stages loaded per shading method, the full
// stage run's order and its alpha cases, LiShaderExecute by class, and the
// pipeline and vertex controls.
#include "ShadingFixture.h"

namespace
{

using Log = std::vector<std::string>;

} // namespace

class PipelineTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        context->pluginPreShade = LogPreShade;
        context->pluginPostShade = LogPostShade;
        material = LiMaterialCreate();
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "logged colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, "logged reflectance"), 0u);
        ASSERT_EQ(LiMaterialReset(material), 0u);
        ShadingLog().clear();
    }
    void TearDown() override
    {
        LiMaterialDestroy(material);
        ShadingTest::TearDown();
    }
    // Loads the material at a shading method and shades one point through
    // the current pipeline.
    LtStatus Shade(int method)
    {
        context->imageShadingFlags = method;
        context->entryLevel = method == 3 ? 3 : 2;
        LtStatus status = RlMaterialStagesLoad(material, nullptr);
        ShadingLog().clear();
        return status | RlShadePoint(globals);
    }
    LtMaterial material = nullptr;
};

TEST_F(PipelineTest, TheFullRunWithoutTransparencyGoesInStageOrder)
{
    context->foregroundShader = Made(0x50006, "logged foreground");
    context->foregroundScale = 0.5;
    for (int method : {2, 3}) {
        SCOPED_TRACE(method);
        ASSERT_EQ(Shade(method), 0u);
        EXPECT_EQ(ShadingLog(), (Log{"colour", "pre-shade", "reflectance", "post-shade", "foreground"}));
        // The foreground's colour times the foreground scale.
        EXPECT_EQ(globals->Co[0], 0.5);
        EXPECT_EQ(globals->alpha, 1.0);
    }
    // Without a foreground the reflectance's result stands.
    context->foregroundShader = nullptr;
    ASSERT_EQ(Shade(2), 0u);
    EXPECT_EQ(ShadingLog(), (Log{"colour", "pre-shade", "reflectance", "post-shade"}));
    EXPECT_EQ(globals->Co[1], 0.25);
}

// A radiosity solution's mesh copy carries the light its vertices gathered
// in the vertex colour, all of it or, with the direct light taken out, the
// rest. That light reaches the point through the solution's plug-in light,
// inside the reflectance's terms; the pipeline itself keeps the
// reflectance's result whatever the primitive's flags, so that the light
// is not counted a second time.
TEST_F(PipelineTest, AMeshCopysPointKeepsTheReflectancesResult)
{
    double gathered[3] = {0.2, 0.4, 0.6};
    double *const keptColour = globals->Ci;
    const LtNat32 keptFlags = globals->primitiveFlags;
    // The logged colour is 0.5 and the reflectance halves it.
    for (int method : {2, 3})
        for (LtNat32 flags : {0u, 0x80000u, 0x100000u, 0x180000u}) {
            SCOPED_TRACE(::testing::Message() << method << " flags " << std::hex << flags);
            globals->primitiveFlags = flags;
            globals->Ci = gathered;
            ASSERT_EQ(Shade(method), 0u);
            for (int i = 0; i < 3; ++i)
                EXPECT_DOUBLE_EQ(globals->Co[i], 0.25) << i;
        }
    globals->primitiveFlags = keptFlags;
    globals->Ci = keptColour;
}

TEST_F(PipelineTest, AlphaFromTransparencyDecidesWhatShows)
{
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlTransparencyClass, "logged transparency"), 0u);
    ASSERT_EQ(LiMaterialReset(material), 0u);
    // Preparation reads flag word 1 of the transparency shader, which is 0
    // here: at method 2 the stage loads only with the flag set.
    material->transparent = 1;
    context->foregroundShader = Made(0x50006, "logged foreground");
    const struct
    {
        double alpha;
        Log log;
        double colour, opacity;
    } cases[] = {
        // Nothing shows: black whatever the foreground writes.
        {0, {"transparency", "foreground"}, 0, 0},
        {-1, {"transparency", "foreground"}, 0, 0},
        // Partly: the foreground's colour scaled by alpha.
        {0.5, {"transparency", "colour", "pre-shade", "reflectance", "post-shade", "foreground"}, 0.5, 0},
        {1, {"transparency", "colour", "pre-shade", "reflectance", "post-shade", "foreground"}, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alpha);
        Script().alpha = c.alpha;
        ASSERT_EQ(Shade(2), 0u);
        EXPECT_EQ(ShadingLog(), c.log);
        EXPECT_EQ(globals->Co[0], c.colour);
        EXPECT_EQ(globals->Co[2], c.colour);
        EXPECT_EQ(globals->To[0], c.opacity);
    }
    // Without the flag the stage stays empty at method 2.
    material->transparent = 0;
    Script().alpha = 0;
    ASSERT_EQ(Shade(2), 0u);
    EXPECT_EQ(ShadingLog(), (Log{"colour", "pre-shade", "reflectance", "post-shade", "foreground"}));
}

// Under the standard set's "constant" reflectance, which leaves the colour
// as it is, method 1 shades the material's average colour in place of its
// colour shader.
TEST_F(PipelineTest, MethodOneShadesTheAverageColour)
{
    ASSERT_EQ(rls_constant_reflectance(), 0u);
    LtMaterial plain = LiMaterialCreate();
    ASSERT_EQ(LiMaterialSetShaderByPrototype(plain, kRlReflectanceClass, "constant"), 0u);
    plain->averageColour[0] = 0.125;
    plain->averageColour[1] = 0.25;
    plain->averageColour[2] = 0.5;
    context->imageShadingFlags = 1;
    ASSERT_EQ(RlMaterialStagesLoad(plain, nullptr), 0u);
    EXPECT_EQ(globals->stageEntry[kRlStageTransparency], nullptr);
    EXPECT_EQ(globals->stageEntry[kRlStageDisplacement], nullptr);
    EXPECT_EQ(globals->material, plain);
    ASSERT_EQ(RlShadePoint(globals), 0u);
    EXPECT_EQ(globals->Co[0], 0.125);
    EXPECT_EQ(globals->Co[2], 0.5);
    LiMaterialDestroy(plain);
}

TEST_F(PipelineTest, ExecuteAnswersByClass)
{
    LtShader vertex = Made(kRlVertexClass, "logged vertex");
    LtShader colour = Made(kRlColourClass, "logged colour");
    LtShader reflectance = Made(kRlReflectanceClass, "logged reflectance");
    int cleared = 0;
    static int *s_cleared;
    s_cleared = &cleared;
    context->lightGroupsClear = [](RlShaderGlobals *) -> LtStatus {
        ++*s_cleared;
        return 0;
    };
    const struct
    {
        LtShader shader;
        LtStatus status;
        Log log;
        int clears;
    } cases[] = {
        {nullptr, 0, {}, 0},
        {vertex, 256, {}, 0},
        {colour, 0, {"colour"}, 0},
        // The light groups are cleared before and after a reflectance.
        {reflectance, 0, {"reflectance"}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(NameOf(c.shader));
        ShadingLog().clear();
        cleared = 0;
        globals->dPds = nullptr;
        EXPECT_EQ(LiShaderExecute(c.shader), c.status);
        EXPECT_EQ(ShadingLog(), c.log);
        EXPECT_EQ(cleared, c.clears);
        if (c.shader) {
            EXPECT_EQ(globals->dPds, globals->storageDPds);
        }
    }
    context->lightGroupsClear = nullptr;
}

TEST_F(PipelineTest, ThePipelineControlRefusesOtherClasses)
{
    LtData value{};
    ASSERT_EQ(LiControlGet(0x50023, &value), 0u);
    LtShader before = static_cast<LtShader>(value.value.ptr);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(NameOf(before), "default");
    LtShader colour = Made(kRlColourClass, "logged colour");
    LtData wrong{};
    wrong.type = LtTypeShader;
    wrong.value.ptr = colour;
    EXPECT_EQ(LiControlSet(0x50023, &wrong), 0x20000012u);
    ASSERT_EQ(LiControlGet(0x50023, &value), 0u);
    EXPECT_EQ(value.value.ptr, before);
    LtData none{};
    none.type = LtTypeShader;
    EXPECT_EQ(LiControlSet(0x50023, &none), 0x20000012u);
    EXPECT_EQ(LiControlSet(0x50024, &wrong), 0x20000012u);
    // "simple" runs colour and reflectance only, now in the stage too.
    LtShader simple = Made(kRlPipelineClass, "simple");
    ASSERT_NE(simple, nullptr);
    LtData right{};
    right.type = LtTypeShader;
    right.value.ptr = simple;
    ASSERT_EQ(LiControlSet(0x50023, &right), 0u);
    ASSERT_EQ(LiControlGet(0x50023, &value), 0u);
    EXPECT_EQ(value.value.ptr, simple);
    EXPECT_EQ(globals->stageEntry[kRlStagePipeline], RlShaderGetEvaluationPair(simple)[1]);
    ASSERT_EQ(Shade(2), 0u);
    EXPECT_EQ(ShadingLog(), (Log{"colour", "pre-shade", "reflectance", "post-shade"}));
    // A vertex shader of the vertex class is taken.
    LtShader vertex = Made(kRlVertexClass, "logged vertex");
    right.value.ptr = vertex;
    ASSERT_EQ(LiControlSet(0x50024, &right), 0u);
    EXPECT_EQ(context->vertexShader, vertex);
}

TEST_F(PipelineTest, TextureSpaceDerivativesEndInTheTangentPlane)
{
    const struct
    {
        const char *what;
        double dPds[3], dPdt[3], normal[3], ls, lt;
        double wantS[3], wantT[3], wantLs, wantLt;
    } cases[] = {
        {"in the plane already", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2, 3, {1, 0, 0}, {0, 1, 0}, 2, 3},
        {"tilted s projected along the cross product",
         {1, 0, 1},
         {0, 1, 0},
         {0, 0, 1},
         1,
         1,
         {1, 0, 0},
         {0, 1, 0},
         2,
         1},
        // s along the normal: the cross product lies in the plane, s is
        // moved by 0.05 of its length along it first.
        {"s along the normal", {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, 1, 1, {-1, 0, 0}, {0, 1, 0}, 20.05, 1},
        {"zero s stays zero", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, {0, 0, 0}, {0, 1, 0}, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        double s[3] = {c.dPds[0], c.dPds[1], c.dPds[2]}, t[3] = {c.dPdt[0], c.dPdt[1], c.dPdt[2]};
        double ls = c.ls, lt = c.lt;
        ASSERT_EQ(RlTextureSpaceDerivativesFinish(nullptr, nullptr, c.normal, context, s, t, &ls, &lt), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s[i], c.wantS[i], 1e-12) << i;
            EXPECT_NEAR(t[i], c.wantT[i], 1e-12) << i;
        }
        EXPECT_NEAR(ls, c.wantLs, 1e-12);
        EXPECT_NEAR(lt, c.wantLt, 1e-12);
    }
}
