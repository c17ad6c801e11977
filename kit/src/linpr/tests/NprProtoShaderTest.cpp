// The NPR module's layering, image and procedural colour shaders one
// shading point at a time: their registration and defaults, "two shaders"
// running its foregrounds in order, the two backgrounds, the marble
// against its turbulence and spline and the wood's rings against hand
// values and a numpy FFT of a row.
#include "NprShaderFixture.h"
#include "PythonOracle.h"
#include "liscrbuf.h"
#include "np_proto.h"
#include "si_noise.h"

#include <cmath>
#include <sstream>

namespace
{

constexpr LtNat32 kColour = 0x50001, kReflectance = 0x50002, kForeground = 0x50006, kBackground = 0x50007;

// The marble's knots as the shader's table gives them.
constexpr double kMarble[13][3] = {
    {0.5, 0.5, 0.7}, {0.5, 0.5, 0.7}, {0.4, 0.4, 0.6},  {0.4, 0.4, 0.6},  {0.4, 0.4, 0.6},
    {0.5, 0.5, 0.7}, {0.5, 0.5, 0.7}, {0.3, 0.3, 0.52}, {0.3, 0.3, 0.52}, {0.2, 0.2, 0.4},
    {0.2, 0.2, 0.4}, {0.5, 0.5, 0.7}, {0.2, 0.2, 0.4},
};

// The Hermite curve through knots 1 to 11 in Hermite form: the tangent at
// a knot is the difference of its neighbours.
void MarbleSpline(double t, double *out)
{
    // The ten segments between knots 1 and 11 share t from 0 to 1. For t = 0.25, k is 2.5, so i is
    // 2, f is 0.5 and the point lies halfway between knots 3 and 4.
    const double k = 10 * t;
    // At t = 1, k is 10 and i + 3 would be 13, one past the table. Capping i at 9 makes f 1
    // instead, which lands exactly on knot 11.
    const int i = std::min(9, int(k));
    const double f = k - i, f2 = f * f, f3 = f2 * f;
    for (int c = 0; c < 3; ++c) {
        const double p1 = kMarble[i + 1][c], p2 = kMarble[i + 2][c];
        // The differences are not halved as in a Catmull-Rom curve. Knots 0 and 12 serve only for
        // the tangents at the two ends.
        const double m1 = p2 - kMarble[i][c], m2 = kMarble[i + 3][c] - p1;
        out[c] =
            (2 * f3 - 3 * f2 + 1) * p1 + (f3 - 2 * f2 + f) * m1 + (-2 * f3 + 3 * f2) * p2 + (f3 - f2) * m2;
    }
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class NprProtoShaderTest : public NprShaderTest
{};

TEST_F(NprProtoShaderTest, EachShaderIsRegisteredWithItsClassFlagsAndDefaults)
{
    struct Row
    {
        LtNat32 shaderClass;
        const char *name;
        // Indexed by the word number passed to LiShaderGetFlags. Word 4 gives only its low byte
        // here.
        LtNat32 flags[6];
        // Lists hold either one value, compared as a real, or three, compared as a triple. The
        // loop below reads three values for any size but one.
        std::vector<std::pair<const char *, std::vector<double>>> defaults;
    };
    const Row rows[] = {
        {kForeground, "two shaders", {0, 0, 4, 0x440023, 0x10, 0}, {}},
        {kBackground, "npr image", {1, 0, 3, 0x440023, 0, 0}, {}},
        {kBackground, "buffered image", {1, 0, 3, 0x440023, 0, 0}, {}},
        {kColour, "npr blue marble", {2, 0, 4, 0x440023, 0, 1}, {{"scale", {1}}}},
        {kColour,
         "npr simple wood",
         {2, 0, 4, 0x440023, 0, 1},
         {{"scale", {1}},
          {"light wood colour", {1, 0.965, 0.8}},
          {"dark wood colour", {0.98, 0.85, 0.53}},
          {"point on axis", {0, 0, 0}},
          {"axis direction", {1, 0, 0}},
          {"noise", {0.5}}}},
        {kReflectance,
         "technical",
         {3, 0, 4, 0x440023, 0, 1},
         {{"cool colour", {0, 0, 0.45}},
          {"warm colour", {0.35, 0.35, 0}},
          {"cool factor", {0.25}},
          {"warm factor", {0.5}},
          {"diffuse factor", {0.75}},
          {"specular factor", {0.5}},
          {"exponent", {10}}}},
        {kForeground,
         "npr atmospheric",
         {3, 0, 4, 0x440023, 0, 0},
         {{"fog half distance", {1000}},
          {"fog min half distance", {100}},
          {"fog max distance", {10000}},
          {"fog vertical variation", {0.5}},
          {"fog noise", {0.1}},
          {"fog noise scale", {1}},
          {"fog colour", {1, 1, 1}},
          {"fog amount", {1}},
          {"snow near scale", {0.1}},
          {"snow far scale", {0.02}},
          {"snow flake size", {0.4}},
          {"snow flake density", {0.4}},
          {"snow noise amplitude", {0.2}},
          {"snow noise scale", {0.03}},
          {"snow flake colour", {1, 1, 1}},
          {"snow amount", {1}}}},
    };
    for (const Row &r : rows) {
        LtShader s = Make(r.shaderClass, r.name);
        ASSERT_NE(s, nullptr) << r.name;
        for (LtNat32 word = 0; word < 6; ++word) {
            LtNat32 flags = 0;
            ASSERT_EQ(LiShaderGetFlags(s, word, &flags), 0u) << r.name << " word " << word;
            // The upper bits of word 4 are masked off, so a change there does not fail the test;
            // the other five words must match in full.
            EXPECT_EQ(word == 4 ? flags & 0xFF : flags, r.flags[word]) << r.name << " word " << word;
        }
        for (const auto &[name, value] : r.defaults) {
            LtData v{};
            ASSERT_EQ(LiShaderGetArg(s, name, &v), 0u) << r.name << ": " << name;
            // The length of the expected list picks the member of the value union that is read, so
            // it must agree with the argument's type.
            if (value.size() == 1) {
                EXPECT_DOUBLE_EQ(v.value.d, value[0]) << r.name << ": " << name;
            } else {
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_DOUBLE_EQ(v.value.v[k], value[k]) << r.name << ": " << name << " " << k;
            }
        }
    }
    // The marble's detail is a whole number.
    LtData detail{};
    // Checked apart from the table because the table reads single values through the real member,
    // where an integer 3 would not compare as 3.
    ASSERT_EQ(LiShaderGetArg(Make(kColour, "npr blue marble"), "detail", &detail), 0u);
    EXPECT_EQ(detail.type, LtNat32(LtTypeInt32));
    EXPECT_EQ(detail.value.i32, 3);
}

TEST_F(NprProtoShaderTest, TwoShadersRunsItsForegroundsInOrderAndOnlyThoseSet)
{
    // Two fogs of the atmosphere at their half distance (no variation, no
    // noise, no snow): each keeps e^-1 of the colour and adds the rest of
    // its fog colour, so the order shows in the result.
    auto fog = [&](std::initializer_list<double> colour) {
        // The half distance is left at its default of 1000, which the modI set below matches; that
        // ratio of 1 gives the factor e^-1.
        LtShader f = Make(kForeground, "npr atmospheric");
        Real(f, "fog vertical variation", 0);
        Real(f, "fog noise", 0);
        Real(f, "snow amount", 0);
        Triple(f, "fog colour", colour);
        return f;
    };
    LtShader red = fog({1, 0, 0}), blue = fog({0, 0, 1});
    const double q = std::exp(-1.0), start[3] = {0.5, 0.5, 0.5};
    // Expected result of one fog. From grey 0.5, red gives about (0.816, 0.184, 0.184) and blue
    // after it (0.300, 0.068, 0.700). Blue first would swap the red and blue channels, so a wrong
    // order cannot pass.
    auto after = [&](const double *co, const double *f, double *out) {
        for (int k = 0; k < 3; ++k)
            out[k] = f[k] + q * (co[k] - f[k]);
    };
    const double r[3] = {1, 0, 0}, b[3] = {0, 0, 1};
    double redThenBlue[3], onlyBlue[3], onlyRed[3];
    after(start, r, onlyRed);
    after(onlyRed, b, redThenBlue);
    after(start, b, onlyBlue);
    struct Row
    {
        const char *what;
        LtShader first, second;
        const double *expected;
    } rows[] = {
        {"both", red, blue, redThenBlue},
        {"only shader 2", nullptr, blue, onlyBlue},
        {"only shader 1", red, nullptr, onlyRed},
        {"neither", nullptr, nullptr, start},
    };
    for (const Row &row : rows) {
        // A new layering for each row, so that a slot left out is truly unset and does not keep
        // the shader of the row before.
        LtShader two = Make(kForeground, "two shaders");
        if (row.first)
            Pointer(two, "shader 1", row.first, LtTypeShader);
        if (row.second)
            Pointer(two, "shader 2", row.second, LtTypeShader);
        ASSERT_EQ(LiShaderReset(two), 0u);
        // Evaluation changes Co in place, so the starting grey has to be set again for each row.
        SetCo({0.5, 0.5, 0.5});
        Globals()->modI = 1000;
        Evaluate(two);
        ExpectCo(row.expected, 1e-12, row.what);
        Destroy(two);
    }
    // The sub-shaders are the caller's: both still work.
    SetCo({0.5, 0.5, 0.5});
    // The modI of 1000 set in the loop still holds here, which is why the expected colour is again
    // one blue fog at e^-1.
    Evaluate(blue);
    ExpectCo(onlyBlue, 1e-12, "blue after its layering went");
}

TEST_F(NprProtoShaderTest, TwoShadersHoldingThemselvesRunEachOnlyOnce)
{
    // A layering that holds itself, or two that hold each other, ran
    // without end; each instance now runs once within its own run, so the
    // fog inside is applied once.
    LtShader fog = Make(kForeground, "npr atmospheric");
    Real(fog, "fog vertical variation", 0);
    Real(fog, "fog noise", 0);
    Real(fog, "snow amount", 0);
    // Black fog only multiplies the colour by e^-1, so the result counts the runs: one gives about
    // 0.184, two would give 0.068.
    Triple(fog, "fog colour", {0, 0, 0});
    LtShader a = Make(kForeground, "two shaders"), b = Make(kForeground, "two shaders");
    // The run of a skips itself in its first slot and enters b. There a is still running and is
    // skipped again, and the second slot reaches the fog, the only shader that changes the colour.
    Pointer(a, "shader 1", a, LtTypeShader);
    Pointer(a, "shader 2", b, LtTypeShader);
    Pointer(b, "shader 1", a, LtTypeShader);
    Pointer(b, "shader 2", fog, LtTypeShader);
    // Resetting a layering also prepares the shaders it holds, so this call has to come to an end
    // on the cycle just as the evaluation does.
    ASSERT_EQ(LiShaderReset(a), 0u);
    SetCo({0.5, 0.5, 0.5});
    Globals()->modI = 1000;
    Evaluate(a);
    const double once[3] = {0.5 * std::exp(-1.0), 0.5 * std::exp(-1.0), 0.5 * std::exp(-1.0)};
    ExpectCo(once, 1e-12, "the fog once");
}

TEST_F(NprProtoShaderTest, ResettingTwoShadersPreparesItsForegrounds)
{
    LtShader snow = Make(kForeground, "npr atmospheric"), two = Make(kForeground, "two shaders");
    // Only the second slot is filled, so preparation must not stop at an empty first one.
    Pointer(two, "shader 2", snow, LtTypeShader);
    ASSERT_EQ(LiShaderReset(two), 0u);
    // The snow shader itself is never reset directly; its uniform 0 can only hold 1 / 0.1 = 10 if
    // resetting the layering reached it.
    EXPECT_DOUBLE_EQ(Item(snow, kRlStUniform, 0).value.d, 10.0) << "1 / snow near scale";
    Real(snow, "snow near scale", 0.5);
    // The second reset must compute the uniform again from the changed argument, 1 / 0.5 = 2,
    // rather than keep the first result.
    ASSERT_EQ(LiShaderReset(two), 0u);
    EXPECT_DOUBLE_EQ(Item(snow, kRlStUniform, 0).value.d, 2.0);
}

TEST_F(NprProtoShaderTest, ImageBackgroundShowsItsNprBackgroundAtThePixel)
{
    LtImage image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    image->width = 4;
    image->height = 1;
    ASSERT_EQ(LiImageSetDepth(image, 8), 0u);
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    const unsigned char bytes[4] = {0, 255, 0, 255};
    std::memcpy(image->data, bytes, 4);
    const double fill[3] = {0.25, 0.5, 0.75};
    // Four image pixels go into a background two wide, so each of its pixels covers one 0 and one
    // 255. The fill colour is what lookups outside it should return.
    RlNPRBackground *background = LiNPRBackgroundCreate(image, 2, 1, 0x4003, fill);
    // The image goes before the first evaluation, so the colours read below must come from the
    // background alone.
    LiImageDestroy(image);
    ASSERT_NE(background, nullptr);
    LtShader s = Make(kBackground, "npr image");
    RlShaderGlobals *g = Globals();
    auto at = [&](LtInt32 x, LtInt32 y) {
        // 9 is a value neither the image nor the fill can produce, so an evaluation that writes
        // nothing is told apart from one that writes black.
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 9;
        g->xp = x, g->yp = y;
        Evaluate(s);
        return std::vector<double>(g->Cb, g->Cb + 3);
    };
    EXPECT_EQ(at(1, 0), std::vector<double>(3, 9.0)) << "no background: Cb untouched";
    Pointer(s, "background", background);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // The mean of the bytes 0 and 255 on a scale of 0 to 1. Pixel 1 covers the last two bytes.
    const double grey = 0.5 * 255 / 255.0;
    for (double v : at(1, 0))
        EXPECT_NEAR(v, grey, 1e-12);
    // The background is two pixels wide, so x = 2 is the first column past it. The fill must come
    // through unchanged, hence the exact comparison.
    EXPECT_EQ(at(2, 0), std::vector<double>(fill, fill + 3)) << "outside: the background's fill";
    // The shader is destroyed before the background its argument points to, so it never holds a
    // dangling pointer.
    Destroy(s);
    LiNPRBackgroundDestroy(background);
}

TEST_F(NprProtoShaderTest, BufferedImageShowsTheColourPlaneOfItsBuffer)
{
    LtScreenBuffer buffer = LiScreenBufferCreate();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(LiScreenBufferAllocateData(buffer, 1), 0u);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 0.1, colour.value.v[1] = 0.2, colour.value.v[2] = 0.3;
    ASSERT_EQ(LiScreenBufferSetPixel(buffer, 1, 3, 2, &colour), 0u);
    LtShader s = Make(kBackground, "buffered image");
    RlShaderGlobals *g = Globals();
    auto at = [&](LtInt32 x, LtInt32 y) {
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 9;
        g->xp = x, g->yp = y;
        Evaluate(s);
        return std::vector<double>(g->Cb, g->Cb + 3);
    };
    const std::vector<double> untouched(3, 9.0);
    EXPECT_EQ(at(3, 2), untouched) << "no buffer";
    // No LiShaderReset call follows, so the next evaluation has to find the buffer from the
    // argument as it stands.
    Pointer(s, "buffer", buffer);
    const std::vector<double> got = at(3, 2);
    // The tolerance is wider than the 1e-12 used for computed colours and leaves room for a buffer
    // that stores less than double precision.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], colour.value.v[k], 1e-6) << k;
    // A pixel outside the buffer is not asked for: no refusal is posted.
    Recorded().clear();
    EXPECT_EQ(at(int(W) + 5, 2), untouched) << "a pixel outside the buffer";
    // Rows run from 0 to H - 1, so H is the first one outside and tests the exact limit.
    EXPECT_EQ(at(3, int(H)), untouched) << "a row below the buffer";
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(at(-1, 2), untouched) << "a negative pixel";
    // A buffer destroyed under the shader is no buffer any more.
    ASSERT_EQ(LiScreenBufferDestroy(buffer), 0u);
    EXPECT_EQ(at(3, 2), untouched) << "a destroyed buffer";
}

TEST_F(NprProtoShaderTest, MarbleFollowsItsTurbulenceThroughTheVeinSpline)
{
    LtShader s = Make(kColour, "npr blue marble");
    const struct
    {
        // The inverse keeps the sign of the scale, as -2 gives -0.5, and stops at 10000: 0.00005
        // would otherwise give 20000, and 0 would divide by zero.
        double scale, inverse;
    } scales[] = {{1, 1}, {4, 0.25}, {-2, -0.5}, {0, 10000}, {0.00005, 10000}};
    for (const auto &c : scales) {
        Real(s, "scale", c.scale);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_DOUBLE_EQ(Item(s, kRlStUniform, 0).value.d, c.inverse) << c.scale;
    }
    Real(s, "scale", 0.5);
    Word(s, "detail", 4);
    ASSERT_EQ(LiShaderReset(s), 0u);
    int below = 0, above = 0, within = 0;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            // The factors give 1600 points off the whole units, and the product i * j spreads z
            // from 0 to about 19.8, so the turbulence takes many values.
            const double Pw[3] = {0.037 * i - 0.6, 0.041 * j + 0.2, 0.013 * i * j};
            // A scale of 0.5 has the inverse 2, by which the shader multiplies the point before
            // taking the turbulence.
            const double P[3] = {2 * Pw[0], 2 * Pw[1], 2 * Pw[2]};
            // Turbulence from 0.375 to 0.625 is the vein band, stretched by 4 to the spline's 0 to
            // 1. A turbulence of 0.5 gives b = 0.125 and t = 0.5, which is knot 6, (0.5, 0.5,
            // 0.7).
            const double b = LiTurbulence3(P, 4) - 0.375;
            double expected[3];
            if (b < 0) {
                ++below;
                // Knot 0 equals knot 1, where the spline starts, so the colour does not jump at
                // the lower edge of the band.
                std::copy(kMarble[0], kMarble[0] + 3, expected);
            } else if (4 * b > 1) {
                ++above;
                // Knot 11 is where the spline ends at t = 1, so the upper edge is continuous too.
                std::copy(kMarble[11], kMarble[11] + 3, expected);
            } else {
                ++within;
                MarbleSpline(4 * b, expected);
            }
            SetPw({Pw[0], Pw[1], Pw[2]});
            SetCo({9, 9, 9});
            Evaluate(s);
            ExpectCo(expected, 1e-9, "turbulence " + std::to_string(b + 0.375));
        }
    // Without these counts a branch that no grid point reached would pass untested.
    EXPECT_GT(below, 0);
    EXPECT_GT(within, 0);
    EXPECT_GT(above, 0) << "no point was above the vein band; the table does not reach it";
}

TEST_F(NprProtoShaderTest, WoodRingsAgainstHandValues)
{
    // Without noise a point's ring value is its distance from the axis
    // over "scale"; the light wood spans 0.8 to 0.83 of a ring.
    LtShader s = Make(kColour, "npr simple wood");
    Real(s, "noise", 0);
    Real(s, "scale", 2);
    Triple(s, "light wood colour", {1, 1, 1});
    Triple(s, "dark wood colour", {0, 0.5, 0});
    ASSERT_EQ(LiShaderReset(s), 0u);
    const struct
    {
        // m is the ring value and w the share of light wood. It rises from 0 to 1 up to m = 0.8,
        // stays there to 0.83 and falls to 0 at 0.9, so 0.4 and 0.865, the middles of the two
        // slopes, both give 0.5.
        double m, w;
    } rows[] = {
        {0.0, 0.0},   {0.2, Smooth(0, 0.8, 0.2)},
        {0.4, 0.5},   {0.8, 1.0},
        {0.815, 1.0}, {0.83, 1.0},
        {0.865, 0.5}, {0.9, 0.0},
        {0.95, 0.0},  {0.999, 0.0},
        {1.4, 0.5}, // the next ring
    };
    for (const auto &r : rows) {
        // Along y at x = 7 from the default x axis: the radius is 2 m.
        SetPw({7, 0, 2 * r.m});
        Evaluate(s);
        // The dark colour plus w times the step to the light one. Only green starts at 0.5, so
        // mixing up the two colours or the channels shows.
        const double expected[3] = {r.w, 0.5 + 0.5 * r.w, r.w};
        ExpectCo(expected, 1e-12, "m " + std::to_string(r.m));
    }
    // An axis through (1, 2, 3): the radius is measured from it.
    Triple(s, "point on axis", {1, 2, 3}, LtTypePoint);
    // The direction is five units long on purpose: the radius must not depend on its length.
    Triple(s, "axis direction", {0, 5, 0}, LtTypeVector);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // The offset of 40 runs along the axis and does not count. The radius is the root of 0.48² +
    // 0.64², 0.8, and over the scale of 2 that is 0.4.
    SetPw({1 + 0.48, 40, 3 + 0.64}); // radius 0.8, m 0.4
    Evaluate(s);
    const double half[3] = {0.5, 0.75, 0.5};
    ExpectCo(half, 1e-9, "an axis off the origin");
    // A vanishing axis is the z axis: the radius of (0.8, 0, 5) is 0.8.
    Triple(s, "point on axis", {0, 0, 0}, LtTypePoint);
    Triple(s, "axis direction", {0, 0, 0}, LtTypeVector);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double z[3] = {0, 0, 1};
    // Uniform 1 holds the axis the shader really uses, so the replacement for the zero vector is
    // read from there.
    LtData axis = Item(s, kRlStUniform, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(axis.value.v[k], z[k]) << k;
    // About the earlier default x axis the radius would be 5 and m 0.5, giving another colour, so
    // this point tells the two axes apart.
    SetPw({0.8, 0, 5});
    Evaluate(s);
    ExpectCo(half, 1e-12, "the z axis");
}

TEST_F(NprProtoShaderTest, WoodOnItsAxisTakesItsRingFromTheNoiseAlone)
{
    LtShader s = Make(kColour, "npr simple wood");
    Triple(s, "light wood colour", {1, 1, 1});
    Triple(s, "dark wood colour", {0, 0, 0});
    Real(s, "noise", 0.7);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // All points lie on the default x axis, where the radius is 0, so any change of colour between
    // them comes from the noise term.
    for (double x : {0.13, 0.57, 1.91, -2.3}) {
        SetPw({x, 0, 0});
        Evaluate(s);
        const double tenD[3] = {10 * x, 0, 0};
        // fmod keeps the sign of its first operand, so a noise of -0.3 stays -0.3; adding 1 moves
        // it to 0.7, inside the ring.
        double m = std::fmod(LiNoise3(tenD) * 0.7, 1.0);
        if (m < 0)
            m += 1;
        // The product joins the rising and falling slopes. For m = 0.865 the first factor is 1 and
        // the second 1 - 0.5, giving 0.5.
        const double w = Smooth(0, 0.8, m) * (1 - Smooth(0.83, 0.9, m));
        const double expected[3] = {w, w, w};
        ExpectCo(expected, 1e-12, "x " + std::to_string(x));
    }
}

TEST_F(NprProtoShaderTest, WoodRepeatsWithItsScaleAlongARow)
{
    // A row of 512 points at 0.01 apart across the rings of scale 0.32:
    // numpy's FFT of the row finds its strongest period 0.32.
    LtShader s = Make(kColour, "npr simple wood");
    Real(s, "noise", 0);
    Real(s, "scale", 0.32);
    ASSERT_EQ(LiShaderReset(s), 0u);
    std::ostringstream request;
    // The request is a single line: the word, the sample spacing, then the samples.
    request << "period 0.01";
    for (int i = 0; i < 512; ++i) {
        // The radius from the default x axis grows by 0.01 a step, so a ring takes 32 samples. The
        // row of 5.12 holds exactly 16 rings, which puts the period on a whole FFT bin.
        SetPw({0, 0.01 * i, 0});
        Evaluate(s);
        // Blue differs most between the default woods, 0.8 against 0.53, and so gives the
        // strongest signal of the three channels.
        request << " " << Globals()->Co[2];
    }
    request << "\n";
    const auto lines = RunPythonOracle("../../linpr/tests/np_reference.py", request.str());
    // Stops the test before lines[0] is read when the script gave no answer.
    ASSERT_EQ(lines.size(), 1u) << "python3 with numpy";
    // The neighbouring bins of a 512-point transform, 5.12 / 15 = 0.341 and 5.12 / 17 = 0.301, lie
    // about 6% away, so 2% accepts only the right one.
    EXPECT_NEAR(std::stod(lines[0]), 0.32, 0.32 * 0.02);
}
