// The wrapped brick bonds: the GPU uniforms and texture extents worked by
// hand for the bonds (the shift-free bond 5, bond 6's exchange of height
// and depth, a bond outside the six leaving the extents), the random
// lookup against glibc's own drand48 (srand48(23), lrand48() / 2^31), and
// the CPU colour handed over to the kit's brick-bond generator with the
// arguments as set.
#include "LiteFixture.h"
#include "si_pattn.h"
#include "si_tex.h"

#include <cmath>
#include <cstdlib>

namespace
{

class BrickBondsTest : public LiteTest
{
protected:
    LtShader Bonds()
    {
        LtShader s = Made(0x50001, "wrapped brick bonds");
        EXPECT_NE(s, nullptr);
        return s;
    }
    static std::array<double, 4> Four(const LtData &d)
    {
        return {d.value.v[0], d.value.v[1], d.value.v[2], d.value.v[3]};
    }
    static LtStatus SetBond(LtShader s, LtNat32 bond)
    {
        const LtData d = RlDataNat32(bond, LtTypeEnum);
        return LiShaderSetArg(s, "bond", &d);
    }
};

void ExpectFour(const std::array<double, 4> &got, const std::array<double, 4> &want, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

} // namespace

TEST_F(BrickBondsTest, DefaultUniformsAndExtents)
{
    LtShader s = Bonds();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // A = 1.1, B = 0.6, C = 0.8, g = 0.025, h = 0.075.
    ExpectFour(Four(Slot(s, 1)), {1, 1 / 1.1, 0.5 / 0.6, 0.05}, 1e-15);
    ExpectFour(Four(Slot(s, 2)), {10, 0.0227, 0.0682, 0.9318}, 5e-5);
    ExpectFour(Four(Slot(s, 2)), {10, 0.025 / 1.1, 0.075 / 1.1, 1.025 / 1.1}, 1e-15);
    ExpectFour(Four(Slot(s, 3)), {1.075 / 1.1, 0.025 / 0.6, 0.075 / 0.6, 0.525 / 0.6}, 1e-15);
    ExpectFour(Four(Slot(s, 4)), {0.575 / 0.6, 0.5, 1.1, 1 / 0.8}, 1e-15);
    ExpectFour(Four(Slot(s, 5)), {0.5, 0.775 / 0.8, 0.725 / 0.8, 0.075 / 0.8}, 1e-15);
    ExpectFour(Four(Slot(s, 6)), {0.025 / 0.8, 1 / 1.9, 1.1 / 1.9, 1.9}, 1e-15);
    EXPECT_NEAR(Argument(s, 14), 2.2, 1e-15);
    EXPECT_NEAR(Argument(s, 15), 1.2, 1e-15);
    const LtData side = Slot(s, 8);
    EXPECT_EQ((Colour{side.value.v[0], side.value.v[1], side.value.v[2]}), (Colour{0.9, 0.4, 0.1}));
}

TEST_F(BrickBondsTest, EachBondsShiftAndExtents)
{
    LtShader s = Bonds();
    ASSERT_NE(s, nullptr);
    const struct
    {
        LtNat32 bond;
        double shift, maxS, maxT, perCourses;
    } cases[] = {
        {1, 0.5, 2.2, 1.2, 0.5 / 0.6},
        {2, 0.5, 5.5, 3.0, 0.5 / 0.6},
        {3, 0.5, 1.9, 1.2, 0.5 / 0.6},
        {4, 0.5, 3.3, 1.2, 0.5 / 0.6},
        {5, 0.0, 2.2, 1.2, 0.5 / 0.6},
        // Courses Dp + M = 0.8 high, headers H + M = 0.6 long.
        {6, 0.5, 1.7, 3.2, 0.5 / 0.8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bond);
        ASSERT_EQ(SetBond(s, c.bond), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Four(Slot(s, 4))[1], c.shift);
        EXPECT_NEAR(Argument(s, 14), c.maxS, 1e-15);
        EXPECT_NEAR(Argument(s, 15), c.maxT, 1e-15);
        EXPECT_NEAR(Four(Slot(s, 1))[2], c.perCourses, 1e-15);
    }
    EXPECT_NEAR(Four(Slot(s, 4))[3], 1 / 0.6, 1e-15);
    // Outside the six (refused through the checks; stored as a document
    // may hold it): the extents stay, the generator keeps bond 6.
    EXPECT_NE(SetBond(s, 7), 0u);
    const LtData seven = RlDataNat32(7, LtTypeEnum);
    RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, 12, &seven);
    SetReal(s, "brick width", 2.0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NEAR(Argument(s, 14), 1.7, 1e-15);
    EXPECT_NEAR(Argument(s, 15), 3.2, 1e-15);
    EXPECT_EQ(Four(Slot(s, 1))[0], 6);
    // A rough scale below 0.0001: the noise frequency 100000.
    SetReal(s, "rough scale", 0.00005);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Four(Slot(s, 2))[0], 100000);
}

TEST_F(BrickBondsTest, TheRandomLookupIsTheCLibrarysSeed23Draws)
{
    LtShader s = Bonds();
    ASSERT_NE(s, nullptr);
    auto *info = static_cast<RlTextureInfo *>(Slot(s, 12).value.ptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 32u);
    EXPECT_EQ(info->height, 1u);
    const auto *table = static_cast<const float *>(info->data);
    ASSERT_EQ(table, RlBrickBondsRandomTable());
    srand48(23);
    for (int i = 0; i < 128; ++i) {
        const float f = static_cast<float>(static_cast<double>(lrand48()) / 2147483648.0);
        const float want = static_cast<float>(std::round(static_cast<double>(f) * 1e5) / 1e5);
        ASSERT_EQ(table[i], want) << i;
        ASSERT_GE(table[i], 0.00565f);
        ASSERT_LE(table[i], 0.99227f);
    }
    EXPECT_EQ(table[0], 0.19928f);
    EXPECT_EQ(table[1], 0.95548f);
    EXPECT_EQ(table[2], 0.08062f);
    EXPECT_EQ(table[3], 0.57744f);
    EXPECT_EQ(table[4], 0.30558f);
}

// The CPU colour is the kit's brick-bond generator's for the arguments as
// set, point and area alike.
TEST_F(BrickBondsTest, TheCpuColourIsTheGeneratorsForTheArguments)
{
    LtShader s = Bonds();
    ASSERT_NE(s, nullptr);
    SetReal(s, "scale", 0.8);
    SetReal(s, "brick width", 1.4);
    SetReal(s, "mortar size", 0.2);
    SetReal(s, "fuzz", 0.3);
    SetColour(s, "mortar colour", {0.1, 0.6, 0.2});
    ASSERT_EQ(SetBond(s, 3), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    LiPattern *own = LiPatternCreate();
    ASSERT_NE(own, nullptr);
    auto set = [own](LtNat32 key, LtData v) { LiPatternSetArg(own, key, &v); };
    set(1, RlDataNat32(5, LtTypeEnum));
    set(55, RlDataNat32(3, LtTypeEnum));
    set(43, RlLtReal(0.8));
    set(44, RlLtReal(1.4));
    set(47, RlLtReal(0.2));
    set(56, RlLtReal(0.3));
    set(52, RlLtColour(0.1, 0.6, 0.2));
    ASSERT_EQ(LiPatternReset(own), 0u);
    NoFootprint();
    int mortar = 0;
    for (double ss = -2.05; ss < 2; ss += 0.173)
        for (double tt = -1.03; tt < 1; tt += 0.117) {
            const Colour got = Shade(s, ss, tt);
            double want[3];
            ASSERT_EQ(LiPatternSamplePoint(own, want), 0u);
            ASSERT_EQ(got, (Colour{want[0], want[1], want[2]})) << ss << " " << tt;
            mortar += got == Colour{0.1, 0.6, 0.2};
        }
    EXPECT_GT(mortar, 0);
    LiPatternDestroy(own);
}
