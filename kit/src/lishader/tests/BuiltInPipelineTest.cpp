// The built-in pipeline and vertex shaders: the prototypes the module
// registers, how much of a surface the "default" pipeline lets show, what
// the pipelines give back whatever the stages did, the "default" vertex
// shader's globals from a vertex, and sixteen render threads shading lit
// points through the "default" pipeline as one thread does.
#include "LightFixture.h"
#include "TestLights.h"
#include "si_spipe.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace
{

// A transparency stage that sets alpha from the script and a fixed To.
LtStatus ScriptedTransparency(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("transparency");
    // The value comes from the case under test and may lie outside 0 to 1 (1.5 and -1 are used),
    // so limiting it is left to the pipeline.
    g->alpha = Script().alpha;
    // Three different values, so that a scale applied to the wrong channel, or to none, shows: at
    // alpha 0.5 they become 0.4, 0.3 and 0.2.
    g->To[0] = 0.8;
    g->To[1] = 0.6;
    g->To[2] = 0.4;
    return 0;
}

// A colour stage that scribbles over what the pipeline frame keeps.
LtStatus ScribblingColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("colour");
    for (int i = 0; i < 3; ++i)
        g->Co[i] = Script().colour[i];
    // The writes through dPds and dPdt come before dPds is cleared below; the other way round,
    // dPds[0] would go through a null pointer. The pipeline thus has both the array contents and
    // the pointer itself to put back.
    g->dPds[0] = 99;
    g->dPdt[1] = 99;
    g->ds = g->dt = 99;
    g->dPds = nullptr;
    return 0;
}

// Maps a point into object space by halving it.
void Halve(double *out, const double *in, void *)
{
    // Each component is read before it is written and depends on no other, so out and in may be
    // the same array.
    for (int i = 0; i < 3; ++i)
        out[i] = in[i] / 2;
}

// A vertex as a primitive lays it out: position, normal, colour, texture
// coordinates, u and v, du and dv, dPdu and dPdv, and two curvatures.
struct Vertex
{
    double position[3];
    double normal[3];
    double colour[3];
    double st[2];
    double uv[2];
    double duv[2];
    // The first three are dPdu and the last three dPdv; the globals are expected to point at
    // elements 0 and 3.
    double derivatives[6];
    double gaussian, maximum;
};

// A reset entry that touches nothing, for the colour shader that the sixteen threads share.
LtStatus Quiet(void *)
{
    return 0;
}

// The colour depends on P alone and only the caller's globals are written, so every thread gets
// the same value for the same point. The sine and cosine are mapped from -1..1 to 0..1: P = (3, 0,
// 0) gives about 0.57 in the first channel and 1 in the second.
LtStatus PointColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = 0.5 + 0.5 * std::sin(g->P[0]);
    g->Co[1] = 0.5 + 0.5 * std::cos(g->P[1]);
    g->Co[2] = 0.75;
    return 0;
}

// Gives each test a material with logging colour and reflectance stages, and logging hooks around
// the reflectance. A test that swaps a shader calls LiMaterialReset again before it shades.
class BuiltInPipelineTest : public LightShadingTest
{
protected:
    void SetUp() override
    {
        LightShadingTest::SetUp();
        context->pluginPreShade = LogPreShade;
        context->pluginPostShade = LogPostShade;
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        // Puts the same function under entries 2 and 3, so a scripted stage behaves alike
        // whichever of the two is called; entry 4 takes the reset.
        auto both = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTransparencyClass,
                                       .name = "scripted transparency",
                                       .entries = both(reinterpret_cast<LtFunc>(ScriptedTransparency))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "scribbling colour",
                                       .entries = both(reinterpret_cast<LtFunc>(ScribblingColour))}),
                  0u);
        material = LiMaterialCreate();
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "logged colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, "logged reflectance"), 0u);
        ASSERT_EQ(LiMaterialReset(material), 0u);
    }
    void TearDown() override
    {
        ReleaseLights();
        LiMaterialDestroy(material);
        ShadingTest::TearDown();
    }
    // Loads the material's stages and shades the one point held in globals. The two statuses are
    // or-ed, so a failure of either gives a nonzero answer, and the point is shaded even if the
    // load failed.
    LtStatus Shade()
    {
        context->imageShadingFlags = 2;
        context->entryLevel = 2;
        LtStatus status = RlMaterialStagesLoad(material, nullptr);
        // Cleared after the load, so that the log holds only what shading the point adds.
        ShadingLog().clear();
        return status | RlShadePoint(globals);
    }
    // A failed lookup is reported with the argument's name but does not stop the test; the value
    // starts zeroed, so the caller's comparison still has something defined to read.
    static LtData Argument(LtShader shader, const char *name)
    {
        LtData value{};
        EXPECT_EQ(LiShaderGetArg(shader, name, &value), 0u) << name;
        return value;
    }
    LtMaterial material = nullptr;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(BuiltInPipelineTest, TheModuleRegistersTheBuiltInsAndMakesDefaultsCurrent)
{
    const struct
    {
        LtNat32 shaderClass;
        const char *name;
        LtNat32 version;
        LtFunc entry;
    } builtIns[] = {
        {kRlPipelineClass, "default", 0x07010300, reinterpret_cast<LtFunc>(RlDefaultPipelineShade)},
        {kRlPipelineClass, "simple", 0x07030300, reinterpret_cast<LtFunc>(RlSimplePipelineShade)},
        {kRlVertexClass, "default", 0x07010300, reinterpret_cast<LtFunc>(RlDefaultVertexShade)},
    };
    for (const auto &b : builtIns) {
        SCOPED_TRACE(b.name);
        // The class is part of the key: "default" names both a pipeline and a vertex shader.
        LtShaderPrototype p = LiShaderPrototypeFindFromName(b.shaderClass, b.name);
        ASSERT_NE(p, nullptr);
        LtData version{};
        ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0003, nullptr, &version), 0u);
        EXPECT_EQ(version.value.n32, b.version);
        LtShader s = Made(b.shaderClass, b.name);
        ASSERT_NE(s, nullptr);
        // Both slots of the pair hold the same function, so these shaders run the same code
        // whichever slot is used.
        EXPECT_EQ(RlShaderGetEvaluationPair(s)[0], b.entry);
        EXPECT_EQ(RlShaderGetEvaluationPair(s)[1], b.entry);
    }
    // The module's current pipeline and vertex shader are the defaults.
    EXPECT_EQ(context->pipelineEntry, reinterpret_cast<LtFunc>(RlDefaultPipelineShade));
    EXPECT_EQ(context->vertexEntry, reinterpret_cast<LtFunc>(RlDefaultVertexShade));
    // A "simple" shader says what it is when it is made.
    LtShader simple = Made(kRlPipelineClass, "simple");
    EXPECT_EQ(Argument(simple, "interface class").value.n32, kRlPipelineClass);
    EXPECT_EQ(Argument(simple, "capabilities").value.n32, 1u);
    // The vertex shader reads texture-space globals, so materials that use
    // it need texture coordinates.
    EXPECT_NE(RlShaderPrototypeTextureDataFlag(Made(kRlVertexClass, "default")), 0u);
}

TEST_F(BuiltInPipelineTest, AlphaDecidesHowMuchOfTheSurfaceAndItsTransmissionShow)
{
    // The foreground runs last and overwrites the colour, so the expected colours come from its
    // 0.8 and the scale 0.5, not from the colour stage: 0.8 × 0.5 = 0.4, then × alpha 0.5 = 0.2.
    context->foregroundShader = Made(0x50006, "logged foreground");
    context->foregroundScale = 0.5;
    Script().foreground[0] = Script().foreground[1] = Script().foreground[2] = 0.8;
    // Transparency comes first because its alpha decides whether the stages from colour to
    // post-shade run at all; at alpha 0 or below they are skipped and only the foreground follows.
    const Log surface = {"transparency", "colour", "pre-shade", "reflectance", "post-shade", "foreground"};
    const struct
    {
        const char *what;
        bool transparency;
        double alpha;
        Log log;
        double colour, to[3];
    } cases[] = {
        // The foreground's 0.8 scaled by 0.5, then the colour and To halved.
        {"alpha 0.5", true, 0.5, surface, 0.2, {0.4, 0.3, 0.2}},
        {"alpha 1", true, 1, surface, 0.4, {0.8, 0.6, 0.4}},
        {"alpha above 1", true, 1.5, surface, 0.4, {0.8, 0.6, 0.4}},
        // Nothing shows, whatever the foreground writes.
        {"alpha 0", true, 0, {"transparency", "foreground"}, 0, {0, 0, 0}},
        {"alpha below 0", true, -1, {"transparency", "foreground"}, 0, {0, 0, 0}},
        {"no transparency",
         false,
         0.5,
         {"colour", "pre-shade", "reflectance", "post-shade", "foreground"},
         0.4,
         {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlTransparencyClass,
                                                 c.transparency ? "scripted transparency" : "none"),
                  0u);
        ASSERT_EQ(LiMaterialReset(material), 0u);
        // Written after LiMaterialReset, so the case's own value is in place when the point is
        // shaded, whatever the reset leaves there.
        material->transparent = c.transparency ? 1 : 0;
        Script().alpha = c.alpha;
        // No case expects 7, so To has to be written each time, even without a transparency stage,
        // where it must come out as 0.
        globals->To[0] = globals->To[1] = globals->To[2] = 7;
        ASSERT_EQ(Shade(), 0u);
        EXPECT_EQ(ShadingLog(), c.log);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(globals->Co[i], c.colour) << i;
            EXPECT_DOUBLE_EQ(globals->To[i], c.to[i]) << i;
        }
        // Only the weight is limited to 0..1; the globals keep the stage's alpha as it was
        // written, so 1.5 and -1 come back unchanged. Without a transparency stage alpha is 1.
        EXPECT_EQ(globals->alpha, c.transparency ? c.alpha : 1.0);
    }
    // "simple" runs no transparency and keeps alpha 1.
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlTransparencyClass, "scripted transparency"), 0u);
    ASSERT_EQ(LiMaterialReset(material), 0u);
    material->transparent = 1;
    ASSERT_EQ(RlPipelineShaderSet(Made(kRlPipelineClass, "simple")), 0u);
    Script().alpha = 0.5;
    ASSERT_EQ(Shade(), 0u);
    EXPECT_EQ(ShadingLog(), (Log{"colour", "pre-shade", "reflectance", "post-shade", "foreground"}));
    EXPECT_EQ(globals->alpha, 1.0);
    EXPECT_EQ(globals->To[0], 0.0);
    EXPECT_DOUBLE_EQ(globals->Co[0], 0.4);
}

TEST_F(BuiltInPipelineTest, ThePipelinesGiveBackTheDerivativesAndForgetTheLights)
{
    // Static, so the address given to TestPointLightMake stays valid after the test body returns,
    // while TearDown releases the lights.
    static const TestPointLight kAbove{{0, 0, 5}, {1, 1, 1}};
    ASSERT_EQ(TestLightsConstruct(), 0u);
    LtGenericLight record = nullptr;
    LtShader light = TestPointLightMake(&kAbove, &record);
    ASSERT_NE(light, nullptr);
    made.push_back(light);
    records.push_back(record);
    lightList = LiGenericReferenceAppend(lightList, LiGenericReferenceCreate(light));
    ASSERT_EQ(LiLightListSet(LightList()), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "scribbling colour"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, "lambert"), 0u);
    ASSERT_EQ(LiMaterialReset(material), 0u);
    // P and N are pointers; they are aimed at the globals' own storage before anything is written
    // through them.
    globals->P = globals->storageP;
    globals->N = globals->storageN;
    for (int i = 0; i < 3; ++i) {
        globals->P[i] = 0;
        globals->N[i] = i == 2 ? 1 : 0;
    }
    for (const char *pipeline : {"default", "simple"}) {
        SCOPED_TRACE(pipeline);
        ASSERT_EQ(RlPipelineShaderSet(Made(kRlPipelineClass, pipeline)), 0u);
        // Saved before shading because the colour stage clears globals->dPds; the checks below
        // need the old pointers both to compare with and to read the arrays through.
        double *dPds = globals->dPds, *dPdt = globals->dPdt;
        // 0.25 and 0.5 are exact in binary and differ from the 99 the colour stage writes, so the
        // checks can ask for exact equality.
        dPds[0] = 0.25;
        dPdt[1] = 0.5;
        globals->ds = 2;
        globals->dt = 3;
        ASSERT_EQ(Shade(), 0u);
        EXPECT_EQ(globals->dPds, dPds);
        EXPECT_EQ(globals->dPdt, dPdt);
        EXPECT_EQ(dPds[0], 0.25);
        EXPECT_EQ(dPdt[1], 0.5);
        EXPECT_EQ(globals->ds, 2.0);
        EXPECT_EQ(globals->dt, 3.0);
        // The reflectance saw the light; the group forgot it afterwards.
        EXPECT_DOUBLE_EQ(globals->Co[0], Script().colour[0]);
        // An empty mask and no samples mean that the next point cannot pick up light worked out
        // for this one.
        EXPECT_EQ(RlLightGroupDefaultGet()->evaluatedMask, 0u);
        EXPECT_EQ(RlLightGroupDefaultGet()->visibleSamples, nullptr);
    }
}

TEST_F(BuiltInPipelineTest, TheVertexShaderFillsTheGlobalsFromTheVertex)
{
    ASSERT_EQ(context->vertexEntry, reinterpret_cast<LtFunc>(RlDefaultVertexShade));
    auto vertexShade = reinterpret_cast<RlVertexStageFunc>(context->vertexEntry);
    const Vertex full{{1, 2, 3},          {0, 0, 1},    {0.1, 0.2, 0.3},
                      {0.25, 0.75},       {0.5, 0.125}, {2, 4},
                      {1, 0, 0, 0, 1, 0}, 0.5,          1.5};
    // Only its address matters: a non-null transform switches the mapping on, and Halve ignores
    // its last argument.
    int transformWord = 0;
    // Pm is the vertex position times scale, and P is Pm after the transform, if one applies.
    // Without texture coordinates s and t are taken from P over scale, with t negated. For "bare,
    // transformed", (1, 2, 3) × 2 gives Pm (2, 4, 6), Halve gives P (1, 2, 3), and so s = 1 / 2 =
    // 0.5 and t = -2 / 2 = -1. The object-space flag leaves the point unhalved although a
    // transform is set.
    const struct
    {
        const char *what;
        bool properties;
        double scale;
        bool transform;
        LtNat32 primitiveFlags;
        LtInt32 reverse;
        double P[3], Pm[3], s, t, N[3];
    } cases[] = {
        {"bare, scale 1", false, 1, false, 0, 0, {1, 2, 3}, {1, 2, 3}, 1, -2, {0, 0.6, 0.8}},
        {"bare, scale 2", false, 2, false, 0, 0, {2, 4, 6}, {2, 4, 6}, 1, -2, {0, 0.6, 0.8}},
        {"bare, transformed", false, 2, true, 0, 0, {1, 2, 3}, {2, 4, 6}, 0.5, -1, {0, 0.6, 0.8}},
        {"object-space primitive", false, 1, true, 0x20000000, 0, {1, 2, 3}, {1, 2, 3}, 1, -2, {0, 0.6, 0.8}},
        {"full", true, 1, false, 0, 0, {1, 2, 3}, {1, 2, 3}, 0.25, 0.75, {0, 0, 1}},
        {"full, reversed", true, 1, false, 0x40, 1, {1, 2, 3}, {1, 2, 3}, 0.25, 0.75, {0, 0, -1}},
        {"full, reversed without the flag",
         true,
         1,
         false,
         0,
         1,
         {1, 2, 3},
         {1, 2, 3},
         0.25,
         0.75,
         {0, 0, 1}},
    };
    // The hook belongs to the context, not to this test, so the old one is kept and put back after
    // the loop.
    LtFunc savedHook = context->transformServices[4];
    context->transformServices[4] = reinterpret_cast<LtFunc>(Halve);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, since the globals end up pointing into the vertex.
        Vertex v = full;
        // A negative offset marks a property as absent. Zero could not, as the position itself
        // lies at offset 0.
        for (LtInt32 &o : globals->vertexOffsets)
            o = -1;
        globals->vertexOffsets[kRlVertexPosition] = offsetof(Vertex, position);
        if (c.properties) {
            globals->vertexOffsets[kRlVertexNormal] = offsetof(Vertex, normal);
            globals->vertexOffsets[kRlVertexColour] = offsetof(Vertex, colour);
            globals->vertexOffsets[kRlVertexTextureCoordinates] = offsetof(Vertex, st);
            globals->vertexOffsets[kRlVertexUV] = offsetof(Vertex, uv);
            globals->vertexOffsets[kRlVertexDuDv] = offsetof(Vertex, duv);
            globals->vertexOffsets[kRlVertexDPduDPdv] = offsetof(Vertex, derivatives);
            globals->vertexOffsets[kRlVertexGaussian] = offsetof(Vertex, gaussian);
            globals->vertexOffsets[kRlVertexMaximum] = offsetof(Vertex, maximum);
        }
        globals->scale = c.scale;
        globals->transform = c.transform ? &transformWord : nullptr;
        globals->primitiveFlags = c.primitiveFlags;
        globals->reverse = c.reverse;
        // Unit length but different from the vertex normal (0, 0, 1), so N shows which of the two
        // it was taken from.
        globals->Ng[0] = 0;
        globals->Ng[1] = 0.6;
        globals->Ng[2] = 0.8;
        // Values no default gives: ds must stay 5 when the vertex has texture coordinates and
        // become 1 when it has none, while kmean must be cleared in every case, as no offset is
        // given for it.
        globals->ds = globals->dt = 5;
        globals->kmean = 9;
        ASSERT_EQ(vertexShade(nullptr, globals, nullptr, &v), 0u);
        for (int i = 0; i < 3; ++i) {
            // Pw is the position as stored in the vertex, before scale and transform.
            EXPECT_EQ(globals->Pw[i], full.position[i]) << i;
            EXPECT_EQ(globals->P[i], c.P[i]) << i;
            EXPECT_EQ(globals->Pm[i], c.Pm[i]) << i;
            EXPECT_EQ(globals->N[i], c.N[i]) << i;
        }
        EXPECT_EQ(globals->s, c.s);
        EXPECT_EQ(globals->t, c.t);
        EXPECT_EQ(globals->dPds, globals->storageDPds);
        EXPECT_EQ(globals->dPdt, globals->storageDPdt);
        EXPECT_EQ(globals->kmean, 0.0);
        if (c.properties) {
            EXPECT_EQ(globals->ds, 5.0);
            EXPECT_EQ(globals->u, 0.5);
            EXPECT_EQ(globals->v, 0.125);
            EXPECT_EQ(globals->du, 2.0);
            EXPECT_EQ(globals->dv, 4.0);
            // The addresses are compared, not the numbers: the derivatives are not copied, so the
            // vertex must outlive any use of dPdu and dPdv.
            EXPECT_EQ(globals->dPdu, reinterpret_cast<double *>(&v.derivatives[0]));
            EXPECT_EQ(globals->dPdv, reinterpret_cast<double *>(&v.derivatives[3]));
            EXPECT_EQ(globals->Ci[1], 0.2);
            EXPECT_EQ(globals->kgauss, 0.5);
            EXPECT_EQ(globals->kmax, 1.5);
        } else {
            EXPECT_EQ(globals->ds, 1.0);
            EXPECT_EQ(globals->dt, 1.0);
            EXPECT_EQ(globals->u, 0.0);
            EXPECT_EQ(globals->du, 1.0);
            EXPECT_EQ(globals->dPdu, context->defaultDerivativeU);
            EXPECT_EQ(globals->dPdv, context->defaultDerivativeV);
            EXPECT_EQ(globals->kgauss, 0.0);
        }
        // Writing N leaves the vertex alone.
        globals->N[2] = 42;
        EXPECT_EQ(v.normal[2], 1.0);
    }
    context->transformServices[4] = savedHook;
    globals->scale = 1;
    globals->transform = nullptr;
    globals->reverse = 0;
    globals->primitiveFlags = 0;
    // No vertex: the globals stay as they are.
    globals->s = 7;
    EXPECT_EQ(vertexShade(nullptr, globals, nullptr, nullptr), 0u);
    EXPECT_EQ(globals->s, 7.0);
}

TEST_F(BuiltInPipelineTest, SixteenThreadsShadeLitPointsAsOne)
{
    constexpr int kThreads = 16, kPoints = 100000;
    // The threads share nothing they write: no logging hooks.
    context->pluginPreShade = context->pluginPostShade = nullptr;
    ASSERT_EQ(TestLightsConstruct(), 0u);
    const LtFunc reset = reinterpret_cast<LtFunc>(Quiet);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "point colour",
                                   .entries = {{2, reinterpret_cast<LtFunc>(PointColour)}, {4, reset}}}),
              0u);
    static const TestPointLight kLights[] = {
        {{0, 0, 5}, {0.6, 0.5, 0.4}}, {{3, -2, 4}, {0.2, 0.3, 0.5}}, {{-4, 1, 2}, {0.3, 0.1, 0.1}}};
    for (const TestPointLight &l : kLights) {
        LtGenericLight record = nullptr;
        LtShader s = TestPointLightMake(&l, &record);
        ASSERT_NE(s, nullptr);
        made.push_back(s);
        records.push_back(record);
        // The append returns the list to go on with, so its result replaces lightList each time.
        lightList = LiGenericReferenceAppend(lightList, LiGenericReferenceCreate(s));
    }
    ASSERT_EQ(LiLightListSet(LightList()), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "point colour"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, "lambert"), 0u);
    // Prepared and loaded before the threads start: they only read it.
    ASSERT_EQ(LiMaterialReset(material), 0u);
    context->imageShadingFlags = 2;
    ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
    // Uses only the globals and the vector it is given, so the same code serves the reference run
    // and each thread.
    auto shadePoints = [](RlShaderGlobals *g, std::vector<double> &out) {
        out.resize(3 * kPoints);
        g->N = g->storageN;
        g->P = g->storageP;
        for (int p = 0; p < kPoints; ++p) {
            // The angle runs from 0 to 9.9999 radians, about 1.6 turns of a circle of radius 3 in
            // the plane z = 0, so the directions to the three lights keep changing from point to
            // point.
            const double a = p * 1e-4;
            g->P[0] = std::cos(a) * 3;
            g->P[1] = std::sin(a) * 3;
            g->P[2] = 0;
            // The normal tilts with the angle and is not normalised: its length runs from 0.8, at
            // angle 0, to 1.
            g->N[0] = std::sin(a) * 0.6;
            g->N[1] = 0;
            g->N[2] = 0.8;
            RlShadePoint(g);
            for (int i = 0; i < 3; ++i)
                out[3 * p + i] = g->Co[i];
        }
    };
    std::vector<double> reference;
    shadePoints(globals, reference);
    // Without this, a scene the lights never reach would give black everywhere and the comparison
    // would pass without testing anything.
    ASSERT_GT(reference[0], 0.0);

    // Called before the first thread starts, and matched by LiThreadEnd only after the last has
    // been joined.
    ASSERT_EQ(LiThreadBegin(), 0u);
    // Sized before the threads start, so no element moves while they run and each thread writes
    // only its own.
    std::vector<std::vector<double>> colours(kThreads);
    LtStatus copies[kThreads] = {}, threadBegins[kThreads] = {};
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before those locals go away.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread copies the context first, then begins light shading, and only then asks
            // for its globals; the two closing calls undo this in reverse order.
            copies[t] = LiContextCopy();
            LtNat32 flags = 0;
            threadBegins[t] = LiLightShadingThreadBegin(&flags);
            // If the copy failed or there are no globals, the thread's vector stays empty and the
            // size check after the join reports it. Statuses are likewise stored here and checked
            // on the main thread.
            if (RlShaderGlobals *g = LiShaderGetGlobals(); copies[t] == 0 && g)
                shadePoints(g, colours[t]);
            LiLightShadingThreadEnd();
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(copies[t], 0u);
        EXPECT_EQ(threadBegins[t], 0u);
        // Must stop the test on a mismatch, since the memcmp below reads reference.size() doubles
        // from both.
        ASSERT_EQ(colours[t].size(), reference.size());
        // Compares bits with no tolerance, so even 0.0 against -0.0 would count as a difference.
        EXPECT_EQ(std::memcmp(colours[t].data(), reference.data(), reference.size() * sizeof(double)), 0);
    }
}
