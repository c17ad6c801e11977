// "wrapped brick" over the real shader database: its declaration, the
// derived slots and extents of its defaults, the fuzz written back, the
// course shift, negative and whole-number coordinates, hard edges at fuzz
// 0, and the filtered entry from the point colour (footprints within the
// fuzz band) to the average colour (footprints of many periods).
#include "LiteFixture.h"

#include <cmath>

namespace
{

constexpr LtNat32 kColour = 0x50001;
const Colour kBrick{1.0, 0.58, 0.19}, kMortar{0.58, 0.58, 0.58};

class BrickTest : public LiteTest
{
protected:
    LtShader Brick()
    {
        LtShader s = Made(kColour, "wrapped brick");
        EXPECT_NE(s, nullptr);
        return s;
    }
};

void ExpectColour(const Colour &got, const Colour &want, double tolerance = 0)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

} // namespace

TEST_F(BrickTest, IsDeclaredWithItsArgumentsHistoriesAndUniforms)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    LtShaderPrototype p = Prototype("wrapped brick", kColour);
    ASSERT_NE(p, nullptr);
    LtData params{};
    ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, nullptr, &params), 0u);
    const std::vector<RlParameter *> current = Definitions(static_cast<RlCollection *>(params.value.ptr));
    // The current interface holds the newest versions and the extents.
    ASSERT_EQ(current.size(), 9u);
    const struct
    {
        const char *name;
        LtNat32 id, flags;
    } want[] = {{"scale", 10001, 0x12},    {"brick width", 25, 0x81},     {"brick height", 26, 0x81},
                {"mortar size", 27, 0x81}, {"brick colour", 28, 0x1},     {"mortar colour", 29, 0x1},
                {"fuzz", 30, 0x1},         {"texture map max s", 3, 0x5}, {"texture map max t", 4, 0x5}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_STREQ(Enquire(current[i], 2).value.str, want[i].name);
        EXPECT_EQ(Enquire(current[i], 7).value.n32, want[i].id);
        EXPECT_EQ(Enquire(current[i], 0).value.n32 & 0xFFF, want[i].flags);
    }
    // The dictionary's "scale" is as new as asked for: shared, not cloned.
    EXPECT_EQ(current[0], Dictionary(10001));
    // The 5.6 interface keeps the old sizes (ids 31 to 33) and scale (24).
    const LtData old = RlDataNat32(kRlVersion56, LtTypeEnum);
    ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, &old, &params), 0u);
    std::vector<LtNat32> ids;
    for (RlParameter *q : Definitions(static_cast<RlCollection *>(params.value.ptr)))
        ids.push_back(Enquire(q, 7).value.n32);
    for (LtNat32 id : {24u, 31u, 32u, 33u})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    for (LtNat32 word = 0; word < 7; ++word) {
        LtNat32 flags = 0xDEAD;
        ASSERT_EQ(LiShaderGetFlags(s, word, &flags), 0u);
        const LtNat32 defaults[] = {1, 0, 3, 0x440023, 0, 0, 0};
        EXPECT_EQ(flags, defaults[word]) << word;
    }
    // Flag word 7 as entry 5 wrote it: Co and the coordinates on the GPU.
    LtNat32 gpu = 0;
    ASSERT_EQ(LiShaderGetFlags(s, 7, &gpu), 0u);
    EXPECT_EQ(gpu, 0x620u);
}

TEST_F(BrickTest, DefaultsGiveTheSlotsAndExtentsWorkedByHand)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double Ps = 1.1, Pt = 0.6, lo = 0.025, hi = 0.075;
    const double want[] = {1 / Ps, 1 / Pt, Ps, Pt, lo / Ps, hi / Ps, (lo + 1) / Ps, (hi + 1) / Ps,
                           (lo + 0.5) / Pt, (hi + 0.5) / Pt, lo / Pt, hi / Pt, 2 * Pt, 0.5 / Pt,
                           // Fmin, Fmax over max(0.05 / 1.1, 0.05 / 0.6).
                           0.5 * 0.05 / Pt, 0.8 * 0.05 / Pt, 1 / (0.3 * 0.05 / Pt), 0.1 / Ps, 0.1 / Pt,
                           0.375 * 0.5 * 0.1 / Ps, 0.375 * 0.5 * 0.1 / Pt};
    for (LtNat32 i = 0; i < std::size(want); ++i)
        EXPECT_NEAR(Slot(s, i).value.d, want[i], 1e-12) << i;
    EXPECT_NEAR(Slot(s, 4).value.d, 0.0227, 5e-5);
    EXPECT_NEAR(Slot(s, 5).value.d, 0.0682, 5e-5);
    EXPECT_NEAR(Slot(s, 6).value.d, 0.9318, 5e-5);
    EXPECT_NEAR(Slot(s, 7).value.d, 0.9773, 5e-5);
    EXPECT_EQ(Slot(s, 21).value.v[1], 0.58);
    EXPECT_NEAR(Slot(s, 23).value.v[1], 1.2, 1e-12);
    EXPECT_NEAR(Slot(s, 25).value.v[2], (lo + 0.5) / Pt, 1e-12);
    EXPECT_NEAR(Argument(s, 7), 1.1, 1e-15);
    EXPECT_NEAR(Argument(s, 8), 1.2, 1e-15);
}

TEST_F(BrickTest, FuzzIsClampedAndWrittenBack)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    for (const auto &[given, stored] : {std::pair{1.5, 1.0}, {-1.0, 0.0}, {0.25, 0.25}}) {
        SetReal(s, "fuzz", given);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Argument(s, 6), stored) << given;
    }
}

TEST_F(BrickTest, TheSecondCourseIsShiftedByHalfABrick)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    SetReal(s, "fuzz", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double Ps = 1.1, Pt = 0.6;
    // v = 0.75 lies in the second course; u = 0.25 is read at 0.75, and u
    // = 0.5 at 1.0 (mortar), while the first course has brick at 0.5.
    const double second = 0.75 * 2 * Pt, first = 0.25 * 2 * Pt;
    const struct
    {
        double u, t;
        Colour want;
    } cases[] = {
        {0.25, second, kBrick}, {0.5, second, kMortar}, {0.5, first, kBrick},
        {0.99, first, kMortar}, {0.01, second, kBrick},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << " " << c.t);
        ExpectColour(Shade(s, c.u * Ps, c.t), c.want);
    }
}

TEST_F(BrickTest, NegativeAndWholeNumberCoordinatesWrapIntoTheSamePattern)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // s = -0.25 lands at u = 0.85 / 1.1, the same colour as s = 0.85.
    const double t = 0.3;
    ExpectColour(Shade(s, -0.25, t), Shade(s, 0.85, t), 1e-15);
    // Whole multiples of the period, positive or negative, are u = 0.
    for (double k : {-1.0, -2.0, -1e9, 1.0, 3.0})
        ExpectColour(Shade(s, k * 1.1, t), Shade(s, 0.0, t), 1e-12);
    // Far coordinates stay within the two colours.
    for (double x : {-1e9, -2.2, -1.0, 1e9}) {
        const Colour c = Shade(s, x, x);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(c[i], std::min(kBrick[i], kMortar[i]) - 1e-15) << x;
            EXPECT_LE(c[i], std::max(kBrick[i], kMortar[i]) + 1e-15) << x;
        }
    }
}

TEST_F(BrickTest, AtFuzzZeroTheLowerEdgeIsMortarAndAnyLargerValueBrick)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    SetReal(s, "fuzz", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double edge = Slot(s, 4).value.d * 1.1, t = 0.3;
    ExpectColour(Shade(s, std::nextafter(edge, 0.0), t), kMortar);
    ExpectColour(Shade(s, std::nextafter(edge, 1.0), t), kBrick);
}

TEST_F(BrickTest, TheFilteredEntryGoesFromThePointColourToTheAverage)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // Far below the fuzz band: the point colour at the centre, bit for bit.
    for (const auto &[sc, tc] : {std::pair{0.05, 0.3}, {0.51, 0.07}, {-3.3, 2.9}}) {
        UseFootprint({sc - 1e-5, sc + 1e-5, tc - 1e-5, tc + 1e-5});
        const Colour filtered = Shade(s, 9, 9, 3);
        EXPECT_EQ(filtered, Shade(s, sc, tc)) << sc << " " << tc;
    }
    // Over many periods: brick + joint share (mortar - brick), the joint
    // share being 1 - (W H) / (Ps Pt).
    const double share = 1 - (1.0 * 0.5) / (1.1 * 0.6);
    UseFootprint({0.3, 0.3 + 40, 0.2, 0.2 + 30});
    const Colour average = Shade(s, 0, 0, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(average[i], kBrick[i] + share * (kMortar[i] - kBrick[i]), 1e-3) << i;
    // Without a footprint the filtered entry is the point entry.
    NoFootprint();
    EXPECT_EQ(Shade(s, 0.4, 0.1, 3), Shade(s, 0.4, 0.1));
}

TEST_F(BrickTest, AResetPreparesOnceUntilAnArgumentChanges)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    // A new instance is not prepared: its slots hold zero values.
    EXPECT_EQ(Slot(s, 2).value.d, 0.0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NEAR(Slot(s, 2).value.d, 1.1, 1e-15);
    // The prepare writes the fuzz back; a value put straight into the
    // instance stays while no argument changes.
    RlStSetReal(RlShaderGetDataFast(s), kRlStUniform, 2, 5.0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2).value.d, 5.0);
    SetReal(s, "brick width", 2.0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NEAR(Slot(s, 2).value.d, 2.1, 1e-15);
}

TEST_F(BrickTest, SizesStoredPastTheLimitsKeepTheFilteredColourBetweenTheTwo)
{
    LtShader s = Brick();
    ASSERT_NE(s, nullptr);
    // A negative height, as a document may hold it: the joint is wider
    // than its course.
    RlStSetReal(RlShaderGetDataFast(s), kRlStArgument, 2, -0.05);
    SetReal(s, "fuzz", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    for (const auto &range :
         {std::array<double, 4>{0.1, 0.6, 0.2, 0.9}, {-3, 4, -2, 5}, {0.3, 0.31, 0.5, 0.52}}) {
        UseFootprint(range);
        const Colour c = Shade(s, 0, 0, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(c[i], std::min(kBrick[i], kMortar[i])) << range[0];
            EXPECT_LE(c[i], std::max(kBrick[i], kMortar[i])) << range[0];
        }
    }
    // A period far below the footprint: the centre's point colour, finite.
    RlStSetReal(RlShaderGetDataFast(s), kRlStArgument, 2, 0.5);
    SetReal(s, "mortar size", 1e-290);
    SetReal(s, "brick width", 1e-290);
    ASSERT_EQ(LiShaderReset(s), 0u);
    UseFootprint({-1e10, 1e10, 0.1, 0.2});
    for (double c : Shade(s, 0, 0, 3))
        EXPECT_TRUE(std::isfinite(c));
}
