// The mixed and clouds backgrounds: blends of two plain backgrounds by
// ratios in and past their limits (stored back clamped), the black of an
// unused mix, a mixed background that holds itself (directly or through
// another) refused at prepare and painting black instead of recursing,
// and the clouds' octaves, amplitude and colour order worked by hand from
// the kit's noise.
#include "LiteFixture.h"
#include "si_noise.h"

#include <cmath>

namespace
{

constexpr LtNat32 kBackground = 0x50007;

class MixedCloudsBackgroundTest : public LiteTest
{
protected:
    // The standard set's plain background as the blended ones.
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LiteRuns();
        runs.push_back({"plain", rls_plain_background});
        return runs;
    }
    LtShader Background(const char *name)
    {
        LtShader s = Made(kBackground, name);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    LtShader Plain(Colour c)
    {
        LtShader s = Background("plain");
        SetColour(s, "colour", c);
        return s;
    }
    static void SetShader(LtShader s, const char *name, LtShader value)
    {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = value;
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void Store(LtShader s, LtNat32 index, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, index, &d);
    }
    static void StoreInt(LtShader s, LtNat32 index, LtInt32 v)
    {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = v;
        RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, index, &d);
    }
    // Entry 2 at image position (x, y); the background colour it wrote.
    static Colour Run(LtShader s, double x = 0, double y = 0)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->xi = x;
        g->yi = y;
        g->Cb[0] = g->Cb[1] = g->Cb[2] = -7;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {};
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Cb[0], g->Cb[1], g->Cb[2]};
    }
    static void ExpectColour(const Colour &got, const Colour &want, double tolerance = 1e-15)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], tolerance) << i;
    }
};

} // namespace

TEST_F(MixedCloudsBackgroundTest, MixedBlendsByItsClampedRatio)
{
    const Colour base{1, 0.5, 0}, mixed{0, 0.25, 1}, black{0, 0, 0};
    const struct
    {
        const char *what;
        double ratio, stored;
        bool hasBase, hasMixed;
        Colour want;
    } cases[] = {
        {"a quarter", 0.25, 0.25, true, true, {0.75, 0.4375, 0.25}},
        {"1.7 stores 1: only the mixed", 1.7, 1, true, true, mixed},
        {"-0.2 stores 0: only the base", -0.2, 0, true, true, base},
        {"not a number stores 0", NAN, 0, true, true, base},
        {"ratio 0 without a base is black", 0, 0, false, true, black},
        {"ratio 1 without a mixed is black", 1, 1, true, false, black},
        {"neither shader is black", 0.5, 0.5, false, false, black},
        {"half of the base alone", 0.5, 0.5, true, false, {0.5, 0.25, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Background("mixed");
        ASSERT_NE(s, nullptr);
        if (c.hasBase)
            SetShader(s, "base shader", Plain(base));
        if (c.hasMixed)
            SetShader(s, "mixed shader", Plain(mixed));
        Store(s, 2, c.ratio);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Argument(s, 2), c.stored);
        EXPECT_EQ(Slot(s, 0).value.d, 1 - c.stored);
        EXPECT_EQ(Slot(s, 1).value.d, c.stored);
        ExpectColour(Run(s), c.want);
    }
}

TEST_F(MixedCloudsBackgroundTest, AMixedBackgroundThatHoldsItselfIsRefusedAndPaintsBlack)
{
    const struct
    {
        const char *what;
        int depth;
        const char *argument;
    } cases[] = {
        {"its own base", 1, "base shader"},
        {"its own mixed", 1, "mixed shader"},
        {"through a second mixed", 2, "mixed shader"},
        {"through two more", 3, "base shader"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<LtShader> chain;
        for (int i = 0; i < k.depth; ++i)
            chain.push_back(Background("mixed"));
        for (int i = 0; i < k.depth; ++i)
            SetShader(chain[i], k.argument, chain[(i + 1) % k.depth]);
        EXPECT_EQ(LiShaderReset(chain[0]), 0x20000012u);
        ExpectColour(Run(chain[0]), {0, 0, 0});
        for (LtShader s : chain)
            SetShader(s, k.argument, nullptr);
    }
    // A cycle made after a good prepare: the evaluation meets itself
    // again and paints black there instead of recursing.
    LtShader outer = Background("mixed"), inner = Background("mixed");
    SetShader(inner, "base shader", Plain({0, 1, 0}));
    SetShader(outer, "mixed shader", inner);
    Store(outer, 2, 1);
    Store(inner, 2, 0);
    ASSERT_EQ(LiShaderReset(outer), 0u);
    ExpectColour(Run(outer), {0, 1, 0});
    SetShader(inner, "mixed shader", outer);
    Store(inner, 2, 0.5);
    RlShaderDataClearPrepared(RlShaderGetDataFast(inner));
    EXPECT_EQ(LiShaderReset(inner), 0x20000012u);
    // The outer still holds the inner in use from its own prepare; the
    // inner, refused, paints black.
    ExpectColour(Run(outer), {0, 0, 0});
    SetShader(inner, "mixed shader", nullptr);
}

TEST_F(MixedCloudsBackgroundTest, CloudsSumOctavesFromTheCloudsColourTowardsTheSky)
{
    const Colour sky{0, 0, 1}, clouds{1, 0.9, 0.8};
    const struct
    {
        LtInt32 detail, octaves;
        double amplitude;
        double scale;
    } cases[] = {
        {1, 1, 2, 1},
        {2, 2, 1 / 0.75, 0.5},
        {10, 10, 1 / (1 - std::pow(0.5, 10)), 2},
        // Past the limits as a document may hold them.
        {0, 1, 2, 1},
        {40, 10, 1 / (1 - std::pow(0.5, 10)), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("detail " + std::to_string(c.detail));
        LtShader s = Background("clouds");
        ASSERT_NE(s, nullptr);
        SetColour(s, "background colour", sky);
        SetColour(s, "clouds colour", clouds);
        SetReal(s, "scale", c.scale);
        StoreInt(s, 3, c.detail);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Slot(s, 0).value.d, 10 / c.scale);
        EXPECT_NEAR(Slot(s, 1).value.d, c.amplitude, 1e-15);
        EXPECT_EQ(Slot(s, 2).value.i32, c.octaves);
        for (const auto &[x, y] : {std::pair{0.3, 0.7}, {0.91, 0.05}, {-0.4, 2.5}}) {
            double T = 0, px = 10 / c.scale * x, py = 10 / c.scale * y, b = c.amplitude;
            for (int i = 0; i < c.octaves; ++i, px *= 2, py *= 2, b *= 0.5)
                T += std::fabs(0.5 - LiNoise2(px, py)) * b;
            Colour want;
            for (int i = 0; i < 3; ++i)
                want[i] = clouds[i] + T * (sky[i] - clouds[i]);
            ExpectColour(Run(s, x, y), want, 1e-14);
        }
    }
    // One colour for both: that colour wherever the noise is.
    LtShader s = Background("clouds");
    ASSERT_NE(s, nullptr);
    SetColour(s, "clouds colour", clouds);
    SetColour(s, "background colour", clouds);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ExpectColour(Run(s, 0.123, 4.56), clouds, 1e-15);
    // Scale 0 stored: the frequency 1e5, no division by zero.
    Store(s, 0, 0);
    RlShaderDataClearPrepared(RlShaderGetDataFast(s));
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 0).value.d, 100000);
}
