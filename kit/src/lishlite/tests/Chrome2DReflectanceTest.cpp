// The chrome 2D and base reflectances: the shared environment against a
// table drawn from glibc's own drand48 (srand48(0), lrand48() / 2^31) and
// filled bilinearly with wrap, its float copy for the GPU, the texel a
// reflected direction looks up, the lit colour against the kit's terms,
// the table's life over several instances, the shared generator left to
// its users, and the base reflectance's product.
#include "LiteFixture.h"
#include "sh_rayrq.h"
#include "si_tex.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace
{

constexpr LtNat32 kReflectance = 0x50002;

class Chrome2DReflectanceTest : public LiteTest
{
protected:
    LtShader Chrome()
    {
        LtShader s = Made(kReflectance, "chrome 2D");
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Entry 2 with surface colour S, for the reflected direction r (eye
    // ray (r.x, r.y, -r.z) about the normal +z).
    static Colour Shade(LtShader s, Colour surface, Colour r)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->N[0] = g->N[1] = 0, g->N[2] = 1;
        g->unitI[0] = r[0], g->unitI[1] = r[1], g->unitI[2] = -r[2];
        std::copy_n(surface.data(), 3, g->Co);
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {};
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    static void Store(LtShader s, LtNat32 index, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, index, &d);
    }
};

constexpr double kPalette[10][3] = {{0.25, 0.25, 0.25}, {0.9, 0.9, 0.9},   {0.4, 0.4, 0.5}, {0.9, 0.9, 1.0},
                                    {0.5, 0.6, 0.6},    {0.5, 0.5, 0.6},   {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0},
                                    {0.5, 0.5, 0.7},    {0.15, 0.15, 0.26}};

// The environment from the C library's generator: coarse texels every ten
// rows and columns, bilinear between them with the table wrapping round.
std::vector<double> Oracle()
{
    srand48(0);
    double coarse[20][20][3];
    for (auto &row : coarse)
        for (auto &texel : row) {
            const double r = static_cast<double>(lrand48()) / 2147483648.0;
            std::copy_n(kPalette[static_cast<int>(std::floor(9 * r + 0.5))], 3, texel);
        }
    std::vector<double> table(200 * 200 * 3);
    for (int row = 0; row < 200; ++row)
        for (int column = 0; column < 200; ++column) {
            const int R = row / 10, C = column / 10;
            const double a = (row % 10) / 10.0, b = (column % 10) / 10.0;
            for (int c = 0; c < 3; ++c)
                table[(row * 200 + column) * 3 + c] =
                    (1 - a) * ((1 - b) * coarse[R][C][c] + b * coarse[R][(C + 1) % 20][c]) +
                    a * ((1 - b) * coarse[(R + 1) % 20][C][c] + b * coarse[(R + 1) % 20][(C + 1) % 20][c]);
        }
    return table;
}

} // namespace

TEST_F(Chrome2DReflectanceTest, TheEnvironmentEqualsTheCLibrarysDraws)
{
    LtShader s = Chrome();
    ASSERT_NE(s, nullptr);
    const std::vector<double> want = Oracle();
    auto *info = static_cast<RlTextureInfo *>(Slot(s, 4).value.ptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 200u);
    EXPECT_EQ(info->height, 200u);
    const auto *floats = static_cast<const float *>(info->data);
    ASSERT_NE(floats, nullptr);
    for (int row = 0; row < 200; ++row)
        for (int column = 0; column < 200; ++column)
            for (int c = 0; c < 3; ++c) {
                const double w = want[(row * 200 + column) * 3 + c];
                const double got = RlChromeTableTexel(row, column, c);
                if (row % 10 == 0 && column % 10 == 0)
                    ASSERT_EQ(got, w) << row << " " << column;
                else
                    ASSERT_NEAR(got, w, 1e-15) << row << " " << column;
                ASSERT_EQ(floats[(row * 200 + column) * 3 + c], static_cast<float>(got));
            }
}

TEST_F(Chrome2DReflectanceTest, AReflectedDirectionLooksUpItsTexel)
{
    LtShader s = Chrome();
    ASSERT_NE(s, nullptr);
    for (LtNat32 i : {0u, 1u, 2u})
        Store(s, i, 0);
    Store(s, 3, 1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double h = std::sqrt(0.5);
    // Columns: azimuth + pi/2 (y > 0) or + 3 pi/2 (y < 0) at 200 / pi per
    // radian, modulo 200; rows: polar angle at 100 / pi per radian.
    const struct
    {
        Colour r;
        int row, column;
    } cases[] = {
        {{0, 0, 1}, 0, 0},    {{0, 1, 0}, 50, 0},     {{0, -1, 0}, 50, 0},      {{-h, h, 0}, 50, 50},
        {{h, -h, 0}, 50, 50}, {{0, 0, -1}, 100, 0},   {{1, 0, 0}, 50, 0},       {{h, h, 0}, 50, 150},
        {{0, h, h}, 25, 0},   {{-h, -h, 0}, 50, 150}, {{0.6, 0.8, 0}, 50, 159},
    };
    for (const auto &c : cases) {
        const Colour got = Shade(s, {0.3, 0.6, 0.9}, c.r);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], RlChromeTableTexel(c.row, c.column, i), 1e-15)
                << c.r[0] << " " << c.r[1] << " " << c.r[2];
    }
}

TEST_F(Chrome2DReflectanceTest, TheLitColourIsTheKitsTerms)
{
    LtShader s = Chrome();
    ASSERT_NE(s, nullptr);
    SetReal(s, "ambient factor", 0.2);
    SetReal(s, "diffuse factor", 0.7);
    SetReal(s, "specular factor", 0.4);
    SetReal(s, "chrome factor", 0);
    SetReal(s, "roughness", 0.25);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Argument(s, 5), 0.7); // "reflectance kd"
    EXPECT_EQ(Slot(s, 2).value.d, 4);
    EXPECT_EQ(Slot(s, 5).value.d, 4);
    const Colour surface = {0.3, 0.6, 0.9};
    const Colour got = Shade(s, surface, {0, 0, 1});
    double a[3], d[3], sp[3];
    LiAmbientTerm(a);
    LiDiffuseTerm(d);
    LiSpecularTerm(sp, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], (0.2 * a[i] + 0.7 * d[i]) * surface[i] + 0.4 * sp[i], 1e-15) << i;
    // A roughness below 0.0001, as a document may hold it: e = 1e4.
    Store(s, 4, 0.00005);
    SetReal(s, "chrome factor", 0.3);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2).value.d, 1e4);
}

// The environment lives while any instance holds it and is built the same
// again after the last one has gone; a user of the kit's generator sees
// its sequence run on across an instance's creation.
TEST_F(Chrome2DReflectanceTest, TheTableLivesWithItsInstancesAndLeavesTheGenerator)
{
    EXPECT_EQ(RlChromeTableTexel(0, 0, 0), -1);
    LiRandomInitialise(77);
    const double first = LiRandomDouble(), second = LiRandomDouble();
    LiRandomInitialise(77);
    EXPECT_EQ(LiRandomDouble(), first);
    LtShader a = LiShaderCreate(kReflectance, "chrome 2D");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LiRandomDouble(), second);
    LtShader b = LiShaderCreate(kReflectance, "chrome 2D");
    ASSERT_NE(b, nullptr);
    const double texel = RlChromeTableTexel(13, 177, 1);
    EXPECT_GE(texel, 0.15);
    EXPECT_EQ(LiShaderDestroy(a), 0u);
    EXPECT_EQ(RlChromeTableTexel(13, 177, 1), texel);
    EXPECT_EQ(LiShaderDestroy(b), 0u);
    EXPECT_EQ(RlChromeTableTexel(13, 177, 1), -1);
    LtShader c = Chrome();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(RlChromeTableTexel(13, 177, 1), texel);
}

TEST_F(Chrome2DReflectanceTest, BaseMultipliesByTheIncidentColour)
{
    LtShader s = Made(kReflectance, "base");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->Ci = g->storageCi;
    g->Ci[0] = 1, g->Ci[1] = 0.5, g->Ci[2] = 0;
    g->Co[0] = g->Co[1] = g->Co[2] = 0.5;
    LtFunc *pair = RlShaderGetEvaluationPair(s);
    ASSERT_NE(pair, nullptr);
    for (int entry = 0; entry < 2; ++entry) {
        g->Co[0] = g->Co[1] = g->Co[2] = 0.5;
        reinterpret_cast<RlStEvaluateFunc>(pair[entry])(LiShaderGetShaderPrototype(s), g,
                                                        RlShaderGetDataFast(s));
        EXPECT_EQ((Colour{g->Co[0], g->Co[1], g->Co[2]}), (Colour{0.5, 0.25, 0}));
    }
}
