// The polka and diagonal colours: spots and their rims against hand work,
// extents that ignore the scale, a cell size of 0 that stays finite, the
// solid spots in P, and the diagonal's stripe across s - t.
#include "LiteFixture.h"

#include <cmath>

namespace
{

constexpr LtNat32 kColour = 0x50001;
const Colour kWhite{1, 1, 1}, kRed{1, 0, 0};

class PolkaDiagonalTest : public LiteTest
{
protected:
    LtShader Shader(const char *name)
    {
        LtShader s = Made(kColour, name);
        EXPECT_NE(s, nullptr) << name;
        if (s) {
            EXPECT_EQ(LiShaderReset(s), 0u) << name;
        }
        return s;
    }
    Colour ShadeP(LtShader s, double x, double y, double z)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->P = g->storageP;
        g->P[0] = x, g->P[1] = y, g->P[2] = z;
        return Shade(s, 0, 0);
    }
};

void ExpectColour(const Colour &got, const Colour &want, double tolerance = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

Colour Mix(Colour a, Colour b, double m)
{
    return {a[0] + m * (b[0] - a[0]), a[1] + m * (b[1] - a[1]), a[2] + m * (b[2] - a[2])};
}

} // namespace

TEST_F(PolkaDiagonalTest, PolkaSpotsAndRimsMatchHandWork)
{
    LtShader p = Shader("wrapped polka");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Slot(p, 0).value.d, 1.0);
    EXPECT_NEAR(Slot(p, 2).value.d, 0.16, 1e-15);
    EXPECT_NEAR(Slot(p, 3).value.d, 0.25, 1e-15);
    // d = 0.45 from the centre: d^2 = 0.2025, r = 0.0425 / 0.09, 2 r^2.
    const double r = 0.0425 / 0.09;
    const struct
    {
        double s, t;
        Colour want;
    } cases[] = {
        {0.5, 0.5, kRed},
        {0, 0, kWhite},
        {0.95, 0.5, Mix(kRed, kWhite, 2 * r * r)},
        {-0.25, 0.5, Mix(kRed, kWhite, 0)},
        {-3.05, 7.5, Mix(kRed, kWhite, 2 * r * r)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.t);
        ExpectColour(Shade(p, c.s, c.t), c.want, 1e-12);
    }
    EXPECT_NEAR(2 * r * r, 0.446, 5e-4);
    // s = -0.25 is u = 0.75.
    ExpectColour(Shade(p, -0.25, 0.3), Shade(p, 0.75, 0.3), 1e-15);
    // The extents are the unscaled separation whatever the scale.
    SetReal(p, "scale", 2.5);
    ASSERT_EQ(LiShaderReset(p), 0u);
    EXPECT_EQ(Argument(p, 6), 1.0);
    EXPECT_EQ(Argument(p, 7), 1.0);
    // Edge softness 0: a hard rim, the spot colour at d^2 = r1 itself.
    SetReal(p, "scale", 1);
    SetReal(p, "edge softness", 0);
    ASSERT_EQ(LiShaderReset(p), 0u);
    ExpectColour(Shade(p, 0.5, 0.9), kRed, 0);
    ExpectColour(Shade(p, 0.5, std::nextafter(0.9, 1.0)), kWhite, 0);
}

TEST_F(PolkaDiagonalTest, ACellSizeOfZeroGivesFiniteColours)
{
    for (const char *name : {"wrapped polka", "solid polka"}) {
        SCOPED_TRACE(name);
        LtShader p = Shader(name);
        ASSERT_NE(p, nullptr);
        SetReal(p, "separation", 0);
        ASSERT_EQ(LiShaderReset(p), 0u);
        EXPECT_NE(Slot(p, 0).value.d, 0.0);
        for (double x : {0.0, 0.3, -0.7, 1e9, -1e9})
            for (double c : ShadeP(p, x, x, x))
                EXPECT_TRUE(std::isfinite(c)) << x;
    }
}

TEST_F(PolkaDiagonalTest, SolidSpotsAreBallsInEachCubicCell)
{
    LtShader p = Shader("solid polka");
    ASSERT_NE(p, nullptr);
    LtNat32 word0 = 0, word7 = 0;
    ASSERT_EQ(LiShaderGetFlags(p, 0, &word0), 0u);
    ASSERT_EQ(LiShaderGetFlags(p, 7, &word7), 0u);
    EXPECT_EQ(word0, 2u);
    EXPECT_EQ(word7, 0x24u);
    ExpectColour(ShadeP(p, 0.5, 0.5, 0.5), kRed, 0);
    ExpectColour(ShadeP(p, 0.5, 0.5, 2.5), kRed, 0);
    // d^2 = 3 * 0.3^2 = 0.27: beyond the rim.
    ExpectColour(ShadeP(p, 0.2, 0.8, -0.2), kWhite, 0);
    // d^2 = 0.2025 along one axis, as the wrapped spot's rim.
    const double r = 0.0425 / 0.09;
    ExpectColour(ShadeP(p, 0.5, 0.05, -0.5), Mix(kRed, kWhite, 2 * r * r));
}

TEST_F(PolkaDiagonalTest, DiagonalStripesRunAlongSMinusT)
{
    LtShader d = Shader("wrapped diagonal");
    ASSERT_NE(d, nullptr);
    const struct
    {
        double s, t;
        Colour want;
    } cases[] = {
        {0.15, 0, kRed},   {0.3, 0.3, kWhite},  {0.05, 0, Mix(kWhite, kRed, 0.5)},
        {0.9, 0.75, kRed}, {0.25, 0.5, kWhite}, {-0.85, -1.0, kRed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.t);
        ExpectColour(Shade(d, c.s, c.t), c.want);
    }
}
