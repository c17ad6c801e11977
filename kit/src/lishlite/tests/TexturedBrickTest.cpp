// The wrapped textured brick: its random table against glibc's own drand48
// (srand48(23), lrand48() / 2^31), the slots and extents worked by hand,
// the fuzz clamped and stored back, the mortar and the unmixed brick colour
// (with the table value and the kit's noise handed in), the filtered
// entry's point value for small footprints, a cleared record before the
// first prepare, and the kit's shared generator left to its users.
#include "LiteFixture.h"
#include "si_noise.h"
#include "si_tex.h"

#include <cmath>
#include <cstdlib>

namespace
{

class TexturedBrickTest : public LiteTest
{
protected:
    LtShader Brick()
    {
        LtShader s = Made(0x50001, "wrapped textured brick");
        EXPECT_NE(s, nullptr);
        return s;
    }
};

} // namespace

TEST_F(TexturedBrickTest, TheTableIsTheCLibrarysSeed23Draws)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    auto *info = static_cast<RlTextureInfo *>(Slot(s, 24).value.ptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 32u);
    const auto *floats = static_cast<const float *>(info->data);
    ASSERT_NE(floats, nullptr);
    srand48(23);
    for (int i = 0; i < 127; ++i) {
        const double want = static_cast<double>(lrand48()) / 2147483648.0;
        ASSERT_EQ(RlTexturedBrickRandomValue(i), want) << i;
        ASSERT_EQ(floats[i], static_cast<float>(want)) << i;
    }
    const double rounded[] = {0.199281, 0.955483, 0.080620, 0.577444};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(RlTexturedBrickRandomValue(i), rounded[i], 5e-7);
    EXPECT_EQ(RlTexturedBrickRandomValue(127), -1);
}

TEST_F(TexturedBrickTest, SlotsExtentsAndFuzzAsWorkedByHand)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // Ps 1.1, Pt 0.6, m 0.1, fuzz 0.5: a 0.025, b 0.075.
    const double want[23] = {1 / 1.1,
                             1 / 0.6,
                             1.1,
                             0.6,
                             0.025 / 1.1,
                             0.075 / 1.1,
                             1.025 / 1.1,
                             1.075 / 1.1,
                             0.525 / 0.6,
                             0.575 / 0.6,
                             0.025 / 0.6,
                             0.075 / 0.6,
                             1.2,
                             0.5 / 0.6,
                             10,
                             0.05,
                             0.25 * 0.1 / 0.6,
                             0.4 * 0.1 / 0.6,
                             1 / (0.15 * 0.1 / 0.6),
                             0.1 / 1.1,
                             0.1 / 0.6,
                             0.375 * 0.5 * 0.1 / 1.1,
                             0.375 * 0.5 * 0.1 / 0.6};
    for (LtNat32 i = 0; i < 23; ++i)
        EXPECT_NEAR(Slot(s, i).value.d, want[i], 1e-12 * std::fabs(want[i]) + 1e-15) << i;
    EXPECT_NEAR(Argument(s, 11), 1.1, 1e-15);
    EXPECT_NEAR(Argument(s, 12), 1.2, 1e-15);
    const struct
    {
        double fuzz, stored;
    } fuzzes[] = {{0, 0}, {1.5, 1}, {-2, 0}, {NAN, 0}};
    for (const auto &f : fuzzes) {
        SCOPED_TRACE(f.fuzz);
        SetReal(s, "fuzz", f.fuzz);
        SetReal(s, "rough amplitude", 1.0);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Argument(s, 10), f.stored);
        if (f.stored == 0) {
            for (LtNat32 i : {16u, 17u, 18u})
                EXPECT_EQ(Slot(s, i).value.d, 0) << i;
        }
    }
    // Scale 0 (past the limits, as a document holds it): cells of 0.0001.
    const LtData zero = RlDataReal(0, LtTypeFloat);
    RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, 0, &zero);
    SetReal(s, "rough scale", 0.00005);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2).value.d, 0.0001);
    EXPECT_EQ(Slot(s, 3).value.d, 0.0001);
    EXPECT_EQ(Slot(s, 14).value.d, 100000);
}

// Without roughness: in a joint the mortar colour exactly, inside a brick
// its colour unmixed: colour 2 + v (colour 1 - colour 2), v the table
// value of the brick's index plus 0.75 (noise - 0.5), clamped.
TEST_F(TexturedBrickTest, MortarAndBrickColours)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    SetReal(s, "rough amplitude", 0);
    SetColour(s, "mortar colour", {0.2, 0.4, 0.6});
    ASSERT_EQ(LiShaderReset(s), 0u);
    NoFootprint();
    const struct
    {
        double s, t;
    } joints[] = {{0, 0.3}, {1.1, 0.3}, {0.5, 0}, {0.5, 0.6}, {-1.1, 0.3}, {0.25, 0.6}};
    for (const auto &j : joints)
        EXPECT_EQ(Shade(s, j.s, j.t), (Colour{0.2, 0.4, 0.6})) << j.s << " " << j.t;
    const struct
    {
        double s, t;
        int index;
        double su;
    } bricks[] = {
        // Lower course of pair 0, cell 0; cell 2; upper course (shifted
        // by half a cell) of pair 0, cell -1 -> 230 - 1; pair -1, cell -1.
        {0.55, 0.3, 0, 0.5},
        {2.75, 0.3, 2, 2.5},
        {0.22, 0.9, 229, 0.2 - 0.5},
        {-0.55, -0.9, (460 * -1 - 1) % 127 + 127, -0.5},
    };
    for (const auto &b : bricks) {
        const double su = b.s / 1.1 - (b.t * (0.5 / 0.6) - std::floor(b.t * (0.5 / 0.6)) >= 0.5 ? 0.5 : 0);
        const double tu = b.t * (0.5 / 0.6);
        const double v = std::clamp(
            RlTexturedBrickRandomValue(b.index % 127) + 0.75 * (LiNoise2(5 * su, 5 * tu) - 0.5), 0.0, 1.0);
        const Colour want = {0.7 + v * (0.5 - 0.7), 0.2 + v * (0.1 - 0.2), 0};
        const Colour got = Shade(s, b.s, b.t);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << b.s << " " << b.t;
    }
}

TEST_F(TexturedBrickTest, SmallFootprintsGiveThePointColour)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double band = Slot(s, 16).value.d;
    ASSERT_GT(band, 0);
    for (double ss : {0.31, -2.7, 5.02})
        for (double tt : {0.1, 0.33, -1.4}) {
            const double w = band / 10;
            NoFootprint();
            const Colour point = Shade(s, ss, tt);
            UseFootprint({ss - w * 0.4, ss + w * 0.4, tt - w * 0.3, tt + w * 0.3});
            EXPECT_EQ(Shade(s, ss, tt, 3), point) << ss << " " << tt;
        }
    // A huge footprint: finite and between the colours' extremes.
    UseFootprint({-1e3, 1e3, -1e3, 1e3});
    for (double c : Shade(s, 0, 0, 3)) {
        EXPECT_GE(c, 0);
        EXPECT_LE(c, 0.7);
    }
}

TEST_F(TexturedBrickTest, ClearedRecordAndTheSharedGenerator)
{
    LiRandomInitialise(41);
    const double first = LiRandomDouble(), second = LiRandomDouble();
    LiRandomInitialise(41);
    EXPECT_EQ(LiRandomDouble(), first);
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LiRandomDouble(), second);
    // Before the first prepare the record holds zeros: the zero mortar.
    NoFootprint();
    EXPECT_EQ(Shade(s, 0.4, 0.2), (Colour{0, 0, 0}));
}
