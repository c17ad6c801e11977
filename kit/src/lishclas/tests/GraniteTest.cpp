// The "granite" colour over the real shader database and the kit's granite
// pattern: its declaration, the type range the database enforces, samples
// equal to a granite pattern given the same values by hand (deterministic,
// finite, within the minerals' range), and a copy that outlives its source.
#include "SuperLiteFixture.h"
#include "cl_granite.h"
#include "si_pattn.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

class GraniteTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"granite", rls_granite_colour});
        return runs;
    }
    // Samples the instance's evaluate entry along a line of points with a
    // tilted normal, the colours summed per point.
    static std::vector<double> Samples(LtShader s, int count)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->P = g->storageP;
        g->N = g->storageN;
        std::vector<double> out;
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        for (int i = 0; i < count; ++i) {
            Place(g, i);
            EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
            for (double c : g->Co)
                out.push_back(c);
        }
        return out;
    }
    static void Place(RlShaderGlobals *g, int i)
    {
        g->P[0] = 0.013 * i;
        g->P[1] = 0.7 - 0.009 * i;
        g->P[2] = 0.002 * i * i;
        g->N[0] = 0;
        g->N[1] = 0.6;
        g->N[2] = 0.8;
    }
};

} // namespace

TEST_F(GraniteTest, IsDeclaredWithItsArgumentsAndTheTypeRange)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    LtShaderPrototype p = Prototype("granite", 0x50001);
    ASSERT_NE(p, nullptr);
    LtData params{};
    ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, nullptr, &params), 0u);
    const std::vector<RlParameter *> current = Definitions(static_cast<RlCollection *>(params.value.ptr));
    ASSERT_EQ(current.size(), 14u);
    EXPECT_EQ(current[0], Dictionary(10001));
    EXPECT_STREQ(Enquire(current[13], 2).value.str, "random seed");
    EXPECT_EQ(Enquire(current[13], 5).value.i32, 29);
    // The 5.6 interface keeps its own "scale" (id 24) and "random seed".
    const LtData old = RlDataNat32(0x5060300, LtTypeEnum);
    ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, &old, &params), 0u);
    bool oldScale = false;
    for (RlParameter *q : Definitions(static_cast<RlCollection *>(params.value.ptr)))
        oldScale |= std::string(Enquire(q, 2).value.str) == "scale" && Enquire(q, 7).value.n32 == 24;
    EXPECT_TRUE(oldScale);
    LtShader s = Made(0x50001, "granite");
    ASSERT_NE(s, nullptr);
    struct Case
    {
        const char *name;
        LtData value;
        LtStatus status;
    };
    const Case cases[] = {
        {"type", RlDataNat32(4, LtTypeEnum), 0}, {"type", RlDataNat32(5, LtTypeEnum), 18},
        {"fragment size", Real(0.0005), 18},     {"fragment size", Real(1), 0},
        {"fragment softness", Real(2.5), 18},    {"cracks", Real(-0.1), 18},
        {"colour noise scale", Real(1e-7), 18},  {"colour noise scale", Real(1e6), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiShaderSetArg(s, c.name, &c.value), c.status) << c.name;
}

TEST_F(GraniteTest, SamplesAreThePatternsDeterministicFiniteAndWithinTheMinerals)
{
    LtShader s = Made(0x50001, "granite");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // The defaults are the pattern's own: a pattern only switched to
    // granite gives the same colours.
    LiPattern *reference = LiPatternCreate();
    const LtData granite = RlDataNat32(3, LtTypeEnum);
    ASSERT_EQ(LiPatternSetArg(reference, 1, &granite), 0u);
    ASSERT_EQ(LiPatternReset(reference), 0u);
    const std::vector<double> got = Samples(s, 200);
    RlShaderGlobals *g = LiShaderGetGlobals();
    for (int i = 0; i < 200; ++i) {
        Place(g, i);
        double expected[3];
        ASSERT_EQ(LiPatternSamplePoint(reference, expected), 0u);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(got[3 * i + k], expected[k]) << i << " " << k;
    }
    // The same points give the same colours again, all finite and within
    // the darkest and lightest mineral widened by the colour noise.
    EXPECT_EQ(Samples(s, 200), got);
    double lowest = 1, highest = 0;
    for (double c : got) {
        ASSERT_TRUE(std::isfinite(c));
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(highest, 0.78 * 1.5);
    EXPECT_GT(highest - lowest, 0.1);
    // Another seed gives other colours from the same points; copying and
    // destroying the source leaves the copy's pattern sampling.
    const LtData seed = [] {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = 7;
        return d;
    }();
    ASSERT_EQ(LiShaderSetArg(s, "random seed", &seed), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const std::vector<double> seven = Samples(s, 200);
    EXPECT_NE(seven, got);
    LtShader copy = LiShaderCopy(s);
    ASSERT_NE(copy, nullptr);
    LiShaderDestroy(s);
    made.erase(std::find(made.begin(), made.end(), s));
    ASSERT_EQ(LiShaderReset(copy), 0u);
    EXPECT_EQ(Samples(copy, 200), seven);
    LiShaderDestroy(copy);
    LiPatternDestroy(reference);
}
