// Override shaders of eye rays at shading method 3: a colour override
// wraps the material's colour stage and shades the material through its
// inner callback with the anti-aliasing contexts off; the global set
// stands in only for shaders whose two evaluation entries are one
// function; an all-class override answers its evaluation count, or the
// pipeline runs when it evaluated nothing.
#include "ShadingFixture.h"
#include "si_aautl.h"
#include "si_contx.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// What an override saw when it was called. The overrides below push one record per call, and the
// tests read the records back after shading.
struct OverrideCall
{
    void *data;
    LtShader own;
    // DoublingOverride copies this from the anti-aliasing state. CountingOverride stores a plain
    // 0, so its records say nothing about the contexts.
    LtInt32 contextsOn;
};
// The overrides are plain functions reached through entry tables, with no access to the fixture,
// so they report through this static list. It outlives a single test, hence the clearing in SetUp.
std::vector<OverrideCall> &Calls()
{
    static std::vector<OverrideCall> calls;
    return calls;
}
// How often the next CountingOverride call evaluates the material. A test sets it before shading,
// and SetUp puts it back to 0.
int &InnerRuns()
{
    static int runs = 0;
    return runs;
}

typedef LtStatus (*InnerFunc)(LtShadeContext);

// Shades the material at a point of its own and doubles the answer.
LtStatus DoublingOverride(void *data, RlShaderGlobals *g, LtShader own, InnerFunc inner)
{
    // Read before the inner callback runs, so the record holds the switch as the override finds
    // it: 0 is expected, although SetUp turned it on.
    auto *aa = static_cast<RlAAState *>(RlShadingContextGet()->aaState);
    Calls().push_back({data, own, aa->contextsOn});
    // The material is shaded into a separate context, so its answer arrives in sc->Co and g->Co
    // receives only the doubled copy. The test also checks that the normal in the globals survives
    // this.
    LtShadeContext sc = LiShadeContextCreate();
    if (!sc)
        return 0x20000006;
    const LtStatus status = inner(sc);
    // Has to come before the destroy call, since the colour is read out of sc.
    for (int i = 0; i < 3; ++i)
        g->Co[i] = 2 * sc->Co[i];
    LiShadeContextDestroy(sc);
    return status;
}

// Evaluates the material InnerRuns() times.
LtStatus CountingOverride(void *data, RlShaderGlobals *, LtShader own, InnerFunc inner)
{
    Calls().push_back({data, own, 0});
    // With InnerRuns() at 0 the body is skipped and nothing is evaluated, which is the case where
    // the pipeline has to run instead.
    for (int i = 0; i < InnerRuns(); ++i) {
        LtShadeContext sc = LiShadeContextCreate();
        inner(sc);
        LiShadeContextDestroy(sc);
    }
    // Returns 0 even after three evaluations, so the 3 that the test expects from RlShadePoint is
    // not this return value but a count kept by the caller.
    return 0;
}

// Logs a text and writes a colour of its own, and gives "split colour" a second evaluation
// function that differs from its first.
LtStatus SecondEntry(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("second entry");
    g->Co[0] = g->Co[1] = g->Co[2] = 0.125;
    return 0;
}

class OverrideShaderTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        // Holds the address of privateWord. The tests compare the pointer that reaches the
        // override with this address; the integer's value plays no part.
        LtData word = RlDataPointer(&privateWord);
        ASSERT_EQ(
            FakeShaderConstruct({.shaderClass = kRlColourClass,
                                 .name = "doubling",
                                 .arguments = {{"shader private data", word}},
                                 .entries = {{3, reinterpret_cast<LtFunc>(DoublingOverride)}, {4, reset}}}),
            0u);
        ASSERT_EQ(
            FakeShaderConstruct({.shaderClass = kRlAllClass,
                                 .name = "counting",
                                 .entries = {{3, reinterpret_cast<LtFunc>(CountingOverride)}, {4, reset}}}),
            0u);
        // Codes 2 and 3 are the two evaluation entries. Here they hold different functions, which
        // is what keeps the global override from wrapping this shader.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "split colour",
                                       .entries = {{2, reinterpret_cast<LtFunc>(LogColour)},
                                                   {3, reinterpret_cast<LtFunc>(SecondEntry)},
                                                   {4, reset}}}),
                  0u);
        material = LiMaterialCreate();
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "logged colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, "logged reflectance"), 0u);
        aa = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(aa, nullptr);
        // Starts switched on, so that a 0 seen inside the override must come from the override
        // stage, and the return to 1 afterwards can be checked.
        aa->contextsOn = 1;
        context->imageShadingFlags = 3;
        context->entryLevel = 3;
        // Marks the sample as an eye ray. The first test changes it to 0 to show that other rays
        // are not wrapped.
        globals->sample_type = 5;
        Calls().clear();
        InnerRuns() = 0;
    }
    void TearDown() override
    {
        // The global set belongs to no material, so destroying the material would leave it in
        // force for later tests.
        RlGlobalOverrideSet(kRlColourClass, nullptr);
        aa->contextsOn = 0;
        globals->sample_type = 0;
        globals->allEntry = nullptr;
        LiMaterialDestroy(material);
        ShadingTest::TearDown();
    }
    LtMaterial material = nullptr;
    RlAAState *aa = nullptr;
    int privateWord = 0;
};

} // namespace

TEST_F(OverrideShaderTest, AColourOverrideShadesTheMaterialThroughItsInnerCallback)
{
    LtShader doubling = Made(kRlColourClass, "doubling");
    ASSERT_EQ(RlMaterialOverrideSet(material, kRlColourClass, doubling), 0u);
    ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
    EXPECT_EQ(globals->stageEntry[kRlStageColour], reinterpret_cast<LtFunc>(RlOverrideColourStage));
    EXPECT_EQ(globals->stageData[kRlStageColour], &privateWord);
    // A unit vector (0.36 + 0.64 = 1) off the axes, so that a normal overwritten by the inner
    // shading would show.
    double normal[3] = {0, 0.6, 0.8};
    globals->N = globals->storageN;
    std::memcpy(globals->N, normal, sizeof normal);
    ShadingLog().clear();
    ASSERT_EQ(LiPipelineExecuteColour(globals), 0u);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].data, &privateWord);
    // The override is handed the shader it wraps, not itself.
    EXPECT_EQ(Calls()[0].own, LiMaterialGetShader(material, kRlColourClass));
    EXPECT_EQ(Calls()[0].contextsOn, 0);
    EXPECT_EQ(aa->contextsOn, 1);
    // A single entry: the inner callback ran the colour shader once and no reflectance.
    EXPECT_EQ(ShadingLog(), (std::vector<std::string>{"colour"}));
    for (int i = 0; i < 3; ++i) {
        // Exact comparison holds because doubling a binary floating-point number does not round:
        // 0.5 gives exactly 1.
        EXPECT_EQ(globals->Co[i], 2 * Script().colour[i]);
        EXPECT_EQ(globals->N[i], normal[i]);
    }
    // Other rays keep the material's own second entry.
    globals->sample_type = 0;
    // Entries are chosen when the stages are loaded, so the new sample type has no effect until
    // this call.
    ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
    EXPECT_EQ(globals->stageEntry[kRlStageColour],
              RlShaderGetEvaluationPair(LiMaterialGetShader(material, kRlColourClass))[1]);
}

TEST_F(OverrideShaderTest, TheGlobalSetStandsInOnlyForShadersWithOneEvaluationFunction)
{
    LtShader doubling = Made(kRlColourClass, "doubling");
    ASSERT_EQ(RlGlobalOverrideSet(kRlColourClass, doubling), 0u);
    struct Case
    {
        const char *colour;
        bool wrapped;
    } const cases[] = {{"logged colour", true}, {"split colour", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colour);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, c.colour), 0u);
        ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
        LtFunc expected = c.wrapped ? reinterpret_cast<LtFunc>(RlOverrideColourStage)
                                    : reinterpret_cast<LtFunc>(SecondEntry);
        EXPECT_EQ(globals->stageEntry[kRlStageColour], expected);
    }
    // A material's own set takes the place of the global one.
    ASSERT_EQ(
        RlMaterialOverrideSet(material, kRlReflectanceClass, Made(kRlReflectanceClass, "logged reflectance")),
        0u);
    // The loop left "split colour" on the material, and the global set never wraps that one. Only
    // with "logged colour" back does an unwrapped stage prove that the global set was displaced.
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "logged colour"), 0u);
    ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
    // The material's set names only a reflectance override, yet the global colour override no
    // longer applies: the sets are not merged class by class.
    EXPECT_EQ(globals->stageEntry[kRlStageColour],
              RlShaderGetEvaluationPair(LiMaterialGetShader(material, kRlColourClass))[1]);
    EXPECT_EQ(globals->stageEntry[kRlStageReflectance], reinterpret_cast<LtFunc>(RlOverrideReflectanceStage));
}

TEST_F(OverrideShaderTest, AnAllClassOverrideAnswersItsCountOrLetsThePipelineRun)
{
    ASSERT_EQ(RlMaterialOverrideSet(material, kRlAllClass, Made(kRlAllClass, "counting")), 0u);
    ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
    EXPECT_EQ(globals->allEntry, reinterpret_cast<LtFunc>(RlOverrideAllStage));
    // Three runs log 3 colours and 3 reflectances, 6 in all. One run and no run both log 2, so
    // only the answer, 1 or 0, tells an evaluation by the override from the pipeline's own run.
    const struct
    {
        int runs;
        LtStatus answer;
        size_t logged;
    } cases[] = {{3, 3, 6}, {1, 1, 2}, {0, 0, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.runs);
        InnerRuns() = c.runs;
        ShadingLog().clear();
        Calls().clear();
        EXPECT_EQ(RlShadePoint(globals), c.answer);
        ASSERT_EQ(Calls().size(), 1u);
        // An all-class override replaces no single stage shader, so it gets null here.
        EXPECT_EQ(Calls()[0].own, nullptr);
        // Each evaluation (or the pipeline run in their place) shades the
        // colour and the reflectance once.
        EXPECT_EQ(ShadingLog().size(), c.logged);
    }
    // Not at method 2.
    context->imageShadingFlags = 2;
    // Loading at method 2 must also remove the all-class entry that the earlier load put into the
    // globals.
    ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
    EXPECT_EQ(globals->allEntry, nullptr);
}
