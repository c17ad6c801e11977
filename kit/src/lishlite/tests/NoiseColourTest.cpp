// The solid noise colours: marble's knots and the table its GPU look-up
// reads (of each instance's own colours), the octave weights and
// frequencies worked by hand (scales of 0 included), the wood's axis and
// rings, and every colour against numpy over 10^4 random points with the
// kit's noise values handed to the reference (tests/noise_values.py).
#include "PythonReference.h"
#include "LiteFixture.h"
#include "si_noise.h"
#include "si_splin.h"
#include "si_tex.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

// Makes shaders of class 0x50001 by name, sets their arguments, prepares them, then checks the
// slots the prepare filled or the colours shaded at object-space points. Arguments go in before
// Prepare; slots, knots and tables are read after it. At passes the point through the shared
// globals that Shade then works from. The last test writes one text block per shader, with its
// settings, points and noise values, and compares the script's colours with the shader's own.
constexpr LtNat32 kColour = 0x50001;

class NoiseColourTest : public LiteTest
{
protected:
    // A null comes back to the caller, because gtest's fatal asserts need a function returning
    // void; the tests therefore assert on the result again before using it.
    LtShader Shader(const char *name)
    {
        LtShader s = Made(kColour, name);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    static void Prepare(LtShader s) { EXPECT_EQ(LiShaderReset(s), 0u); }
    // Returns the status instead of asserting on it, so that a test can also expect a refusal, as
    // with a detail of 11.
    static LtStatus SetInt(LtShader s, const char *name, LtInt32 v)
    {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = v;
        return LiShaderSetArg(s, name, &d);
    }
    void SetTriple(LtShader s, const char *name, LtNat32 type, Colour v)
    {
        LtData d{};
        d.type = type;
        std::copy_n(v.data(), 3, d.value.v);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    // The point entry's colour at an object-space position.
    static Colour At(LtShader s, Colour p)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        // P is a pointer, so it is aimed at the globals' own storage before the position is
        // written through it, wherever it pointed before.
        g->P = g->storageP;
        std::copy_n(p.data(), 3, g->P);
        return Shade(s, 0, 0);
    }
    static Colour Triple(const LtData &d) { return {d.value.v[0], d.value.v[1], d.value.v[2]}; }
    static std::array<double, 4> Four(const LtData &d)
    {
        return {d.value.v[0], d.value.v[1], d.value.v[2], d.value.v[3]};
    }
    // The float colours of the table behind a texture-information slot.
    static const float *Table(LtShader s, LtNat32 slot)
    {
        // The data is read as packed floats, three a texel: channel i of texel j is at 3 * j + i,
        // up to index 767. A null slot gives a null table, which the tests assert on before
        // indexing.
        auto *info = static_cast<RlTextureInfo *>(Slot(s, slot).value.ptr);
        if (!info)
            return nullptr;
        EXPECT_EQ(info->width, 256u);
        EXPECT_EQ(info->height, 1u);
        return static_cast<const float *>(info->data);
    }
};

// A tolerance of 0 asks for exact equality, since EXPECT_NEAR passes when the difference is at
// most the tolerance.
void ExpectColour(const Colour &got, const Colour &want, double tolerance = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

} // namespace

TEST_F(NoiseColourTest, MarbleKnotsAndTableFollowItsColours)
{
    LtShader m = Shader("marble");
    ASSERT_NE(m, nullptr);
    Prepare(m);
    // Thirteen knots of three doubles lie end to end, so knot n starts at 3 * n: knot 2 at 6, knot
    // 11 at 33.
    const auto *knots = static_cast<const double *>(Slot(m, 6).value.ptr);
    ASSERT_NE(knots, nullptr);
    // c = 0.8: knot 2 is the vein colour plus 0.8 (0.5, 0.5, 0.6), unclamped.
    ExpectColour({knots[6], knots[7], knots[8]}, {1.175, 1.03, 1.355}, 1e-15);
    ExpectColour({knots[0], knots[1], knots[2]}, {1.0, 0.75, 0.85}, 0);
    ExpectColour({knots[33], knots[34], knots[35]}, {1.0, 0.75, 0.85}, 0);
    EXPECT_EQ(Four(Slot(m, 0)), (std::array<double, 4>{0.8, 0.5, 1.0, 1 / 0.03}));
    // Weights that halve with each octave, kept to three decimals: 8/15, 4/15, 2/15 and 1/15
    // become these four, which still add up to 1. The comparison is exact, so unrounded fractions
    // would fail it.
    EXPECT_EQ(Four(Slot(m, 1)), (std::array<double, 4>{0.533, 0.267, 0.133, 0.067}));
    const float *table = Table(m, 2);
    ASSERT_NE(table, nullptr);
    double half[3];
    ASSERT_EQ(LiSplineColour(half, 0.5, 13, knots), 1);
    for (int i = 0; i < 3; ++i) {
        // Texel 128 is the spline at 128 / 256 = 0.5. The double is narrowed first because the
        // table holds floats, and 0.85 isn't equal to 0.85f.
        EXPECT_EQ(table[3 * 128 + i], static_cast<float>(half[i])) << i;
        EXPECT_EQ(table[i], static_cast<float>(knots[i])) << i;
        EXPECT_EQ(table[3 * 255 + i], static_cast<float>(knots[33 + i])) << i;
    }
}

// Each marble's table shows its own spline: preparing a second marble of
// other colours leaves the first one's table as it was.
TEST_F(NoiseColourTest, TwoMarblesEachHoldTheirOwnTable)
{
    LtShader a = Shader("marble"), b = Shader("marble");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SetColour(b, "ground colour", {0.1, 0.2, 0.3});
    SetColour(b, "vein colour", {0.0, 0.4, 0.1});
    // Both are prepared before either table is read: if they shared one, b's colours would replace
    // a's and the comparison with a's knots would fail.
    Prepare(a);
    Prepare(b);
    for (LtShader s : {a, b}) {
        const auto *knots = static_cast<const double *>(Slot(s, 6).value.ptr);
        const float *table = Table(s, 2);
        ASSERT_NE(knots, nullptr);
        ASSERT_NE(table, nullptr);
        // Inner texels sit at j / 256. The ends are left out because the last texel holds knot 11
        // itself, not the spline at 255 / 256.
        for (int j = 1; j < 255; ++j) {
            double c[3];
            ASSERT_EQ(LiSplineColour(c, j / 256.0, 13, knots), 1);
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(table[3 * j + i], static_cast<float>(c[i])) << j;
        }
    }
    EXPECT_NE(Table(a, 2)[3 * 128], Table(b, 2)[3 * 128]);
    EXPECT_FLOAT_EQ(Table(b, 2)[0], 0.1f);
}

TEST_F(NoiseColourTest, MarbleOfNoDetailShowsTheGroundTimesTheGrain)
{
    LtShader m = Shader("marble");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(SetInt(m, "detail", 0), 0u);
    Prepare(m);
    // With every octave weight at zero the veins drop out, so one noise value is enough to predict
    // the colour below.
    EXPECT_EQ(Four(Slot(m, 1)), (std::array<double, 4>{0, 0, 0, 0}));
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-3, 3);
    for (int i = 0; i < 50; ++i) {
        const Colour p = {any(random), any(random), any(random)};
        const double q[3] = {p[0] / 0.03, p[1] / 0.03, p[2] / 0.03};
        // The grain factor is centred on 1: a noise of 0.5 leaves the ground colour as it is, 0
        // gives 1.25 and 1 gives 0.75.
        const double grain = 1 + (0.5 - LiNoise3(q)) * 0.5;
        ExpectColour(At(m, p), {1.0 * grain, 0.75 * grain, 0.85 * grain});
    }
}

TEST_F(NoiseColourTest, OctaveWeightsAndFrequenciesAsWorkedByHand)
{
    LtShader clouds = Shader("solid clouds");
    ASSERT_NE(clouds, nullptr);
    ASSERT_EQ(SetInt(clouds, "detail", 10), 0u);
    SetReal(clouds, "scale", 0.5);
    Prepare(clouds);
    // The sum 1/2 + 1/4 + ... over n octaves is 1 - 2^-n, and the amplitude is its inverse: 1024 /
    // 1023 for ten octaves, 2 for one.
    EXPECT_DOUBLE_EQ(Slot(clouds, 1).value.d, 1 / (1 - std::ldexp(1.0, -10)));
    EXPECT_DOUBLE_EQ(Slot(clouds, 0).value.d, 20);
    EXPECT_EQ(Four(Slot(clouds, 2)), (std::array<double, 4>{20, Slot(clouds, 1).value.d, 0, 0}));
    ASSERT_EQ(SetInt(clouds, "detail", 1), 0u);
    Prepare(clouds);
    EXPECT_EQ(Slot(clouds, 1).value.d, 2);
    // The detail's limits refuse a value past them.
    EXPECT_NE(SetInt(clouds, "detail", 11), 0u);

    LtShader blue = Shader("blue marble");
    ASSERT_NE(blue, nullptr);
    Prepare(blue);
    EXPECT_EQ(Four(Slot(blue, 2)), (std::array<double, 4>{0.571, 0.286, 0.143, 0}));
    const float *table = Table(blue, 3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0.5f);
    EXPECT_EQ(table[3 * 255 + 2], 0.7f);
}

// A scale of 0 (set past the dictionary's limits, as a document may hold)
// gives large finite frequencies, never a division by zero.
TEST_F(NoiseColourTest, ScaleZeroGivesLargeFiniteFrequencies)
{
    // The frequencies are what 10 / scale (solid clouds) and 1 / scale (the others) come to at a
    // scale of 1e-6. Marble's is in slot 4, as its slot 0 holds four other numbers.
    const struct
    {
        const char *name;
        LtNat32 slot;
        double frequency;
    } cases[] = {
        {"solid clouds", 0, 1e7}, {"simple wood", 0, 1e6}, {"blue marble", 0, 1e6}, {"marble", 4, 1e6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = Shader(c.name);
        ASSERT_NE(s, nullptr);
        LtData zero = RlDataReal(0, LtTypeFloat);
        // Written straight into argument 0, the scale, because LiShaderSetArg applies the limits.
        // It precedes the first prepare, which therefore works from the zero.
        RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, 0, &zero);
        Prepare(s);
        EXPECT_EQ(Slot(s, c.slot).value.d, c.frequency);
        const Colour got = At(s, {0.3, -0.2, 0.7});
        for (double v : got)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(NoiseColourTest, WoodAxisAndRings)
{
    LtShader w = Shader("simple wood");
    ASSERT_NE(w, nullptr);
    const struct
    {
        // The directions have lengths 0.0005, 2 and 5, and each must come out with length 1: (0,
        // 3, 4) / 5 = (0, 0.6, 0.8). The first shows that a very short direction still counts as
        // one.
        Colour direction, axis;
    } axes[] = {{{0, 0, 0.0005}, {0, 0, 1}}, {{2, 0, 0}, {1, 0, 0}}, {{0, 3, 4}, {0, 0.6, 0.8}}};
    for (const auto &a : axes) {
        SetTriple(w, "axis direction", LtTypeVector, a.direction);
        Prepare(w);
        ExpectColour(Triple(Slot(w, 1)), a.axis, 1e-15);
        ExpectColour(Triple(Slot(w, 3)), a.axis, 1e-15);
    }
    // Without noise: on the axis the dark colour, at r f = 0.815 the light
    // one, at r f = 0.4 the ramp's value S(0, 0.8, 0.4) = 0.5.
    SetReal(w, "noise", 0);
    SetReal(w, "scale", 2);
    SetTriple(w, "point on axis", LtTypePoint, {1, 1, 0});
    SetTriple(w, "axis direction", LtTypeVector, {0, 0, 1});
    Prepare(w);
    const Colour light = {1.0, 0.965, 0.8}, dark = {0.98, 0.85, 0.53};
    // Scale 2 makes f = 1/2. This point is 5 along the axis through (1, 1, 0), so r = 0; the next
    // has r = 1.63 and r f = 0.815.
    ExpectColour(At(w, {1, 1, 5}), dark);
    ExpectColour(At(w, {1, 1 + 2 * 0.815, 5}), light);
    // Here r = 0.8 and r f = 0.4, half way up the ramp, hence the mean of the two colours. The z
    // of -3 instead of 5 shows that distance along the axis doesn't matter.
    ExpectColour(At(w, {1 + 0.8, 1, -3}),
                 {(dark[0] + light[0]) / 2, (dark[1] + light[1]) / 2, (dark[2] + light[2]) / 2});
}

namespace
{

struct NoiseCase
{
    const char *name;
    // The order counts: the values go into the header line in this order, and the test picks
    // scale, detail, axis point and grain scale by position, the last with back().
    std::vector<std::pair<const char *, std::vector<double>>> settings;
};

// The reference's answers, three numbers a sample, in order.
std::vector<double> Reference(const std::string &input)
{
    return PythonReference("noise_values.py", input);
}

} // namespace

TEST_F(NoiseColourTest, EveryColourEqualsNumpyOverRandomPoints)
{
    const NoiseCase cases[] = {
        {"solid clouds",
         {{"scale", {0.7}},
          {"background colour", {0.1, 0.2, 0.9}},
          {"clouds colour", {1, 0.9, 0.8}},
          {"detail", {5}}}},
        {"simple wood",
         {{"scale", {0.3}},
          {"light wood colour", {0.9, 0.8, 0.6}},
          {"dark wood colour", {0.4, 0.25, 0.1}},
          {"point on axis", {0.5, -1, 2}},
          {"axis direction", {1, 2, -0.5}},
          {"noise", {0.8}}}},
        {"marble",
         {{"scale", {0.4}},
          {"detail", {6}},
          {"ground colour", {0.9, 0.85, 0.8}},
          {"vein colour", {0.3, 0.2, 0.25}},
          {"vein contrast", {0.6}},
          {"grain", {2.5}},
          {"grain scale", {0.7}}}},
        {"blue marble", {{"scale", {0.25}}, {"detail", {5}}}},
    };
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> any(-4, 4);
    for (const NoiseCase &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = Shader(c.name);
        ASSERT_NE(s, nullptr);
        std::string header = c.name;
        // The header is split at spaces, so the name has to be a single word.
        std::replace(header.begin(), header.end(), ' ', '_');
        for (const auto &[name, value] : c.settings) {
            if (std::string(name) == "detail")
                ASSERT_EQ(SetInt(s, name, static_cast<LtInt32>(value[0])), 0u);
            else if (value.size() == 1)
                SetReal(s, name, value[0]);
            else
                SetTriple(s, name,
                          std::string(name) == "point on axis"    ? LtTypePoint
                          : std::string(name) == "axis direction" ? LtTypeVector
                                                                  : LtTypeColour,
                          {value[0], value[1], value[2]});
            for (double v : value) {
                char text[40];
                // Seventeen significant digits bring a double back exactly from text; fewer would
                // shift the inputs and use up the 1e-12 tolerance.
                std::snprintf(text, sizeof text, " %.17g", v);
                header += text;
            }
        }
        Prepare(s);
        std::ostringstream input;
        input << header << "\n";
        std::vector<Colour> got;
        const double k = c.settings[0].second[0];
        for (int i = 0; i < 10000; ++i) {
            const Colour p = {any(random), any(random), any(random)};
            got.push_back(At(s, p));
            char text[96];
            std::vector<double> values;
            const std::string name = c.name;
            if (name == "solid clouds") {
                // Solid clouds start at frequency 10 / scale and double it per octave, so detail 5
                // puts five noise values on each sample's line.
                double q[3] = {10 / k * p[0], 10 / k * p[1], 10 / k * p[2]};
                for (int o = 0; o < static_cast<int>(c.settings[3].second[0]); ++o) {
                    values.push_back(LiNoise3(q));
                    for (double &v : q)
                        v *= 2;
                }
            } else if (name == "simple wood") {
                const auto &o = c.settings[3].second;
                // The wood's noise is taken relative to the point on the axis, at a fixed
                // frequency of 10 that the scale doesn't change.
                const double q[3] = {10 * (p[0] - o[0]), 10 * (p[1] - o[1]), 10 * (p[2] - o[2])};
                values.push_back(LiNoise3(q));
            } else {
                const double f = 1 / k;
                const double q[3] = {f * p[0], f * p[1], f * p[2]};
                values.push_back(LiTurbulence3(q, static_cast<LtInt32>(c.settings[1].second[0])));
                if (name == "marble") {
                    // The grain frequency multiplies the already scaled position q: with scale 0.4
                    // and grain scale 0.7, p is multiplied by 2.5 and then by about 47.6.
                    const double g = 1 / (0.03 * c.settings.back().second[0]);
                    const double r[3] = {g * q[0], g * q[1], g * q[2]};
                    values.push_back(LiNoise3(r));
                }
            }
            std::snprintf(text, sizeof text, "%.17g %.17g %.17g", p[0], p[1], p[2]);
            input << text;
            for (double v : values) {
                std::snprintf(text, sizeof text, " %.17g", v);
                input << text;
            }
            input << "\n";
        }
        input << "end\n";
        const std::vector<double> want = Reference(input.str());
        // The count is checked first, since the loop indexes want by sample and channel.
        ASSERT_EQ(want.size(), 3 * got.size());
        int wrong = 0;
        for (size_t i = 0; i < got.size() && wrong < 5; ++i)
            for (int j = 0; j < 3; ++j)
                if (!(std::fabs(got[i][j] - want[3 * i + j]) <= 1e-12)) {
                    ADD_FAILURE() << "sample " << i << " channel " << j << ": " << got[i][j] << " vs "
                                  << want[3 * i + j];
                    ++wrong;
                }
    }
}
