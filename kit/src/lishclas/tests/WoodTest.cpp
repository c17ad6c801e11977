// The solid wood colours over the real shader database and the kit's
// solid-wood pattern generator: the declaration (arguments, histories,
// uniforms), the preparation's checks with their messages and fallbacks,
// the GPU parameters against hand-computed values, evaluation through the
// generator and a copy that outlives its source.
#include "BadValueWarnings.h"
#include "SuperLiteFixture.h"
#include "cl_wood.h"
#include "si_pattn.h"
#include "st_cnstr.h"
#include "sh_pipe.h"

#include <cmath>
#include <string>

namespace
{

class WoodTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        for (ConstructorRun r :
             {ConstructorRun{"birch", rls_birch_colour}, ConstructorRun{"cherry", rls_cherry_colour},
              ConstructorRun{"maple", rls_maple_colour}, ConstructorRun{"pine", rls_pine_colour},
              ConstructorRun{"oak", rls_oak_colour}, ConstructorRun{"wood", rls_wood_colour}})
            runs.push_back(r);
        return runs;
    }
    static LtData Uniform(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &out), 0u) << index;
        return out;
    }
    static double Param(LtShader s, LtNat32 k, int component)
    {
        return Uniform(s, kRlWoodParam0 + k).value.v[component];
    }
    static void SetReal(LtShader s, const char *name, double value)
    {
        const LtData v = RlDataReal(value, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name << " " << value;
    }
    static void SetTriple(LtShader s, const char *name, LtNat32 type, double x, double y, double z)
    {
        LtData v{};
        v.type = type;
        v.value.v[0] = x, v.value.v[1] = y, v.value.v[2] = z;
        ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
    }
    static size_t Count(LtNat32 message) { return BadValueWarnings(message); }
};

const char *const kMembers[] = {"wood", "oak", "pine", "maple", "cherry", "birch"};

} // namespace

TEST_F(WoodTest, EveryMemberIsDeclaredWithItsArgumentsHistoriesAndUniforms)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    for (const char *name : kMembers) {
        SCOPED_TRACE(name);
        LtShaderPrototype p = Prototype(name, 0x50001);
        ASSERT_NE(p, nullptr);
        LtData params{};
        ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, nullptr, &params), 0u);
        const std::vector<RlParameter *> arguments =
            Definitions(static_cast<RlCollection *>(params.value.ptr));
        ASSERT_EQ(arguments.size(), 13u);
        // The current arguments' names, in slot order.
        const char *const names[] = {"trunk direction", "trunk centre", "scale",           "wood colour",
                                     "ring colour",     "ring fuzz in", "ring fuzz out",   "ring width",
                                     "gnarl",           "grain",        "ring fuzz grain", "grain colour",
                                     "grain scale"};
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_STREQ(Enquire(arguments[i], 2).value.str, names[i]) << i;
        // "trunk centre" is the dictionary's later definition, cloned under
        // 7.2 with its id kept; "trunk direction" is the dictionary's own.
        EXPECT_EQ(Enquire(arguments[1], 7).value.n32, 10073u);
        EXPECT_EQ(Enquire(arguments[1], 6).value.n32, 0x7020300u);
        EXPECT_EQ(arguments[0], Dictionary(10048));
        EXPECT_EQ(Enquire(arguments[2], 7).value.n32, 25u);
        EXPECT_EQ(Enquire(arguments[2], 6).value.n32, 0x7010300u);
    }
    // The member table: "ring fuzz in" is the dictionary's in "wood", a clone
    // (id 28) with its own default in "oak". The earlier versions' arguments:
    // "maple" makes its own "pattern scale" (id 36), "cherry" too (id 37),
    // "wood" takes the dictionary's; birch's 5.6 ring width is 0.2.
    auto at = [&](const char *name, LtNat32 version, const char *argument) -> RlParameter * {
        LtData params{}, asked = RlDataNat32(version, LtTypeEnum);
        const LtData *query = version ? &asked : nullptr;
        EXPECT_EQ(LiShaderPrototypeEnquire(Prototype(name, 0x50001), 0x9B0004, query, &params), 0u);
        for (RlParameter *p : Definitions(static_cast<RlCollection *>(params.value.ptr)))
            if (std::string(Enquire(p, 2).value.str) == argument)
                return p;
        return nullptr;
    };
    EXPECT_EQ(at("wood", 0, "ring fuzz in"), Dictionary(10042));
    ASSERT_NE(at("oak", 0, "ring fuzz in"), nullptr);
    EXPECT_EQ(Enquire(at("oak", 0, "ring fuzz in"), 7).value.n32, 28u);
    EXPECT_EQ(Enquire(at("oak", 0, "ring fuzz in"), 5).value.d, 0.15);
    ASSERT_NE(at("maple", 0x6000300, "pattern scale"), nullptr);
    EXPECT_EQ(Enquire(at("maple", 0x6000300, "pattern scale"), 7).value.n32, 36u);
    EXPECT_EQ(Enquire(at("maple", 0x6000300, "pattern scale"), 5).value.d, 0.035);
    ASSERT_NE(at("cherry", 0x6000300, "pattern scale"), nullptr);
    EXPECT_EQ(Enquire(at("cherry", 0x6000300, "pattern scale"), 7).value.n32, 37u);
    EXPECT_EQ(at("wood", 0x6000300, "pattern scale"), Dictionary(10069));
    ASSERT_NE(at("birch", 0x5060300, "ring width"), nullptr);
    EXPECT_EQ(Enquire(at("birch", 0x5060300, "ring width"), 5).value.d, 0.2);
    EXPECT_EQ(Enquire(at("birch", 0, "ring width"), 5).value.d, 0.4);
}

// The OpenGL renderer adds the run-time libraries a shader's GPU record
// names to its program: every wood names "RLD wood", once.
TEST_F(WoodTest, EveryMembersGpuRecordNamesTheWoodRuntimeLibrary)
{
    for (const char *name : kMembers) {
        SCOPED_TRACE(name);
        LtShaderPrototype p = Prototype(name, 0x50001);
        ASSERT_NE(p, nullptr);
        LtData record{};
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 17, 2, &record), 0u);
        auto *gpu = static_cast<const RlGpuProgram *>(record.value.ptr);
        ASSERT_NE(gpu, nullptr);
        EXPECT_EQ(gpu->program, nullptr);
        ASSERT_EQ(gpu->libraryCount, 1u);
        ASSERT_NE(gpu->libraries, nullptr);
        EXPECT_STREQ(gpu->libraries[0], "RLD wood");
        EXPECT_EQ(gpu->libraries[1], nullptr);
    }
}

TEST_F(WoodTest, PreparationReplacesBadValuesWithTheMembersDefaults)
{
    struct Case
    {
        const char *member;
        double in, out, width;
        LtNat32 message;
        size_t messages;
        double gotIn, gotOut, gotWidth;
    };
    const Case cases[] = {
        // Both fuzz values pass alone, together they fail once.
        {"wood", 0.9, 0.9, 0.5, 1036, 1, 0.3, 0.1, 0.5},
        {"birch", 0.9, 0.9, 0.5, 1036, 1, 0.3, 0.3, 0.2},
        // Birch falls back to 0.2, not its new instance's 0.4.
        {"birch", 0.3, 0.3, 1.5, 1040, 1, 0.3, 0.3, 0.2},
        {"wood", 0.6, 0.2, 0.3, 1036, 0, 0.6, 0.2, 0.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.in << "/" << c.out << "/" << c.width);
        Recorded().clear();
        LtShader s = Made(0x50001, c.member);
        ASSERT_NE(s, nullptr);
        // The valid range is [0, 1]: a width of 1.5 is set with checking off.
        ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
        SetReal(s, "ring fuzz in", c.in);
        SetReal(s, "ring fuzz out", c.out);
        SetReal(s, "ring width", c.width);
        ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Count(c.message), c.messages);
        EXPECT_EQ(Uniform(s, 2).value.d, c.gotIn);
        EXPECT_EQ(Uniform(s, 3).value.d, c.gotOut);
        EXPECT_EQ(Uniform(s, 4).value.d, c.gotWidth);
    }
    // The last case: h = 0.4 > 0.3, so the GPU fuzz is scaled to a mean of
    // 0.15 while the generator keeps 0.6 and 0.2.
    LtShader s = made.back();
    EXPECT_DOUBLE_EQ(Param(s, 0, 2), 0.225);
    EXPECT_DOUBLE_EQ(Param(s, 0, 3), 0.075);
    // The ring profile from those: a = 1 - 0.15 - 0.3.
    EXPECT_DOUBLE_EQ(Param(s, 3, 3), 0.55);
    EXPECT_DOUBLE_EQ(Param(s, 4, 0), 0.775);
    EXPECT_DOUBLE_EQ(Param(s, 3, 2), 0.925);
    EXPECT_DOUBLE_EQ(Param(s, 4, 3), std::min(0.225, 0.075));
}

TEST_F(WoodTest, TrunkScaleGnarlAndGrainGiveTheHandComputedParameters)
{
    LtShader s = Made(0x50001, "wood");
    ASSERT_NE(s, nullptr);
    Recorded().clear();
    SetTriple(s, "trunk direction", LtTypeVector, 0, 0, 0);
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
    SetReal(s, "scale", 0);
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Count(1042), 1u);
    EXPECT_EQ(Count(1043), 1u);
    EXPECT_EQ(Uniform(s, 1).value.v[0], 1.0);
    EXPECT_EQ(Param(s, 2, 0), 1.0);
    EXPECT_EQ(Uniform(s, 9).value.d, 0.01);
    EXPECT_DOUBLE_EQ(Param(s, 3, 0), 100);
    struct Case
    {
        double scale, gnarl, grain;
        double inverse, gnarlParam, visibility;
    };
    const Case cases[] = {
        {0.0002, 20000, 0.5, 5000, 10000, 0.1},
        {0.00005, 0.5, 1, 10000, 0.5, 0.2},
        {1e-6, 3, 5, 10000, 3, 0.4},
        {2, 0, 4, 0.5, 0, 0.35},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.gnarl << " " << c.grain);
        Recorded().clear();
        SetTriple(s, "trunk direction", LtTypeVector, 0, 0, 2);
        SetReal(s, "scale", c.scale);
        SetReal(s, "gnarl", c.gnarl);
        SetReal(s, "grain", c.grain);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_TRUE(Recorded().empty());
        EXPECT_EQ(Param(s, 2, 2), 1.0);
        EXPECT_DOUBLE_EQ(Param(s, 3, 0), c.inverse);
        EXPECT_EQ(Param(s, 1, 0), c.gnarlParam);
        EXPECT_EQ(Uniform(s, 5).value.d, c.gnarl);
        EXPECT_DOUBLE_EQ(Param(s, 6, 0), c.visibility);
        // Grain scale 0.4 times the scale, and its reciprocal.
        EXPECT_DOUBLE_EQ(Param(s, 3, 1), 0.4 * c.scale);
        EXPECT_DOUBLE_EQ(Param(s, 6, 1), std::fabs(0.4 * c.scale) >= 1e-6 ? 1 / (0.4 * c.scale) : 1e6);
    }
    // The mean of wood and ring colour by the ring width, and the colours.
    EXPECT_DOUBLE_EQ(Param(s, 5, 0), 1 + 0.5 * (0.98 - 1));
    EXPECT_DOUBLE_EQ(Param(s, 5, 2), 0.8 + 0.5 * (0.53 - 0.8));
    EXPECT_EQ(Param(s, 8, 1), 0.85);
    EXPECT_EQ(Param(s, 10, 0), 0.15);
    // A grain scale of exactly 1e-6 fails the strict test.
    Recorded().clear();
    SetReal(s, "grain scale", 1e-6);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Count(1038), 1u);
    EXPECT_EQ(Uniform(s, 6).value.d, 0.4);
    // Below a valid range's minimum the database refuses the value.
    const LtData negative = RlDataReal(-1, LtTypeFloat);
    EXPECT_EQ(LiShaderSetArg(s, "gnarl", &negative), 18u);
}

TEST_F(WoodTest, EvaluationIsTheGeneratorsColourAndACopyHasItsOwn)
{
    LtShader s = Made(0x50001, "oak");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // A generator configured by hand with oak's values gives the same
    // colours along a line across the trunk.
    LiPattern *reference = LiPatternCreate();
    ASSERT_NE(reference, nullptr);
    const std::pair<LtNat32, LtData> settings[] = {
        {2, RlDataReal(0.03, LtTypeFloat)}, {7, RlDataReal(0.4, LtTypeFloat)},
        {8, RlDataReal(0.15, LtTypeFloat)}, {9, RlDataReal(0.4, LtTypeFloat)},
        {10, RlDataReal(0.3, LtTypeFloat)}, {11, RlDataReal(0.3, LtTypeFloat)},
        {12, RlDataReal(0.5, LtTypeFloat)}, {14, RlDataReal(0.2, LtTypeFloat)},
    };
    for (const auto &[code, value] : settings)
        ASSERT_EQ(LiPatternSetArg(reference, code, &value), 0u) << code;
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 0.57, colour.value.v[1] = 0.29, colour.value.v[2] = 0.12;
    ASSERT_EQ(LiPatternSetArg(reference, 5, &colour), 0u);
    colour.value.v[0] = 0.3, colour.value.v[1] = 0.18, colour.value.v[2] = 0.06;
    ASSERT_EQ(LiPatternSetArg(reference, 6, &colour), 0u);
    colour.value.v[0] = colour.value.v[1] = colour.value.v[2] = 0;
    ASSERT_EQ(LiPatternSetArg(reference, 13, &colour), 0u);
    ASSERT_EQ(LiPatternReset(reference), 0u);
    LtShader copy = LiShaderCopy(s);
    ASSERT_NE(copy, nullptr);
    LiShaderDestroy(s);
    made.erase(std::find(made.begin(), made.end(), s));
    ASSERT_EQ(LiShaderReset(copy), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->P = g->storageP;
    double lowest = 1, highest = 0;
    for (int i = 0; i < 64; ++i) {
        g->P[0] = 0.1;
        g->P[1] = 0.002 * i;
        g->P[2] = 0.001 * i;
        LtFunc *pair = RlShaderGetEvaluationPair(copy);
        ASSERT_EQ(reinterpret_cast<RlStEvaluateFunc>(pair[0])(LiShaderGetShaderPrototype(copy), g,
                                                              RlShaderGetDataFast(copy)),
                  0u);
        double expected[3];
        ASSERT_EQ(LiPatternSamplePoint(reference, expected), 0u);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(g->Co[k], expected[k]) << i << " " << k;
        lowest = std::min(lowest, g->Co[0]);
        highest = std::max(highest, g->Co[0]);
    }
    // The line crosses rings: the colour moves between ring and wood.
    EXPECT_GT(highest - lowest, 0.05);
    LiShaderDestroy(copy);
    LiPatternDestroy(reference);
}
