// The cubes, chrome and base colours: the cube parity worked by hand, the
// chrome gradient's end knots and its mix, a too-short direction that is
// taken as the default one of unit length (never the red of a look-up off
// the gradient), and the base colour passing Ci on.
#include "LiteFixture.h"

#include <cmath>

namespace
{

constexpr LtNat32 kColour = 0x50001;

class CubesChromeBaseTest : public LiteTest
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
    static RlShaderGlobals *Globals()
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->P = g->storageP;
        g->N = g->storageN;
        return g;
    }
    // The chrome's colour for a unit eye ray and normal.
    static Colour Chrome(LtShader s, const double *eye, const double *normal)
    {
        RlShaderGlobals *g = Globals();
        for (int i = 0; i < 3; ++i)
            g->unitI[i] = eye[i], g->N[i] = normal[i];
        return Shade(s, 0, 0);
    }
};

void ExpectColour(const Colour &got, const Colour &want, double tolerance = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

} // namespace

TEST_F(CubesChromeBaseTest, CubesAlternateInEachAxis)
{
    LtShader c = Shader("cubes");
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(Slot(c, 0).value.d, 1 / 1.00017, 1e-15);
    const struct
    {
        double x, y, z;
        Colour want;
    } cases[] = {
        {0.3, 1.7, -2.2, {0, 0, 0}}, {0.7, 1.7, -2.2, {1, 1, 1}}, {0, 0, 0, {0, 0, 0}},
        {0.7, 0.7, 0.7, {1, 1, 1}},  {0.7, 0.7, 0.3, {0, 0, 0}},  {-0.3, 0.2, 0.2, {1, 1, 1}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y << " " << k.z);
        RlShaderGlobals *g = Globals();
        g->P[0] = k.x, g->P[1] = k.y, g->P[2] = k.z;
        ExpectColour(Shade(c, 0, 0), k.want, 0);
    }
    LtNat32 word0 = 0, word7 = 0;
    ASSERT_EQ(LiShaderGetFlags(c, 0, &word0), 0u);
    ASSERT_EQ(LiShaderGetFlags(c, 7, &word7), 0u);
    EXPECT_EQ(word0, 2u);
    EXPECT_EQ(word7, 0x24u);
}

TEST_F(CubesChromeBaseTest, ChromeRunsFromTheFirstToTheLastKnot)
{
    LtShader c = Shader("chrome");
    ASSERT_NE(c, nullptr);
    SetReal(c, "mix", 0);
    LtData vector{};
    vector.type = LtTypeVector;
    vector.value.v[0] = 0, vector.value.v[1] = 0, vector.value.v[2] = 1;
    ASSERT_EQ(LiShaderSetArg(c, "vector", &vector), 0u);
    ASSERT_EQ(LiShaderReset(c), 0u);
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, across[3] = {1, 0, 0};
    // Looking straight down at a face up: R = (0, 0, 1), parallel to D.
    ExpectColour(Chrome(c, down, up), {0.6, 0.6, 0.65});
    // Grazing along x: R = (1, 0, 0), perpendicular to D.
    ExpectColour(Chrome(c, across, up), {0.25, 0.25, 0.25});
    SetReal(c, "mix", 1);
    ASSERT_EQ(LiShaderReset(c), 0u);
    ExpectColour(Chrome(c, down, up), {1, 1, 1});
    // The GPU table is handed on with the instance.
    EXPECT_NE(Slot(c, 4).value.ptr, nullptr);
}

TEST_F(CubesChromeBaseTest, ATooShortDirectionIsTheDefaultOfUnitLength)
{
    LtShader c = Shader("chrome");
    ASSERT_NE(c, nullptr);
    LtData vector{};
    vector.type = LtTypeVector;
    vector.value.v[2] = 0.0001;
    ASSERT_EQ(LiShaderSetArg(c, "vector", &vector), 0u);
    SetReal(c, "mix", 0);
    ASSERT_EQ(LiShaderReset(c), 0u);
    const double length = std::sqrt(1.25);
    EXPECT_NEAR(Slot(c, 0).value.v[1], 1 / length, 1e-15);
    EXPECT_NEAR(Slot(c, 0).value.v[2], 0.5 / length, 1e-15);
    // A reflection along (0, 1, 0.5) itself: a = 1, the last knot, not red.
    const double n = 1 / length, normal[3] = {0, n, 0.5 * n}, eye[3] = {0, -n, -0.5 * n};
    ExpectColour(Chrome(c, eye, normal), {0.6, 0.6, 0.65}, 1e-9);
}

TEST_F(CubesChromeBaseTest, BasePassesTheIncomingColourOn)
{
    LtShader b = Shader("base");
    ASSERT_NE(b, nullptr);
    double ci[3] = {0.125, 0.5, 0.875};
    RlShaderGlobals *g = Globals();
    g->Ci = ci;
    ExpectColour(Shade(b, 0, 0), {0.125, 0.5, 0.875}, 0);
    LtNat32 word7 = 0;
    ASSERT_EQ(LiShaderGetFlags(b, 7, &word7), 0u);
    EXPECT_EQ(word7 & 0x30, 0x30u);
    // "base" is a colour here and a different prototype in other classes.
    EXPECT_NE(Prototype("base", kColour), nullptr);
    EXPECT_NE(Prototype("base", kColour), Prototype("base", 0x50003));
}
