// The pattern object and its two wood kinds: kind switching and argument
// checks, the ring profile's breakpoints and mean, the ring average, the
// wooden floor's joints and planks, resets, and images that come out the
// same twice and from eight threads at once.
#include "TextureFiles.h"
#include "PatternArgs.h"
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_noise.h"
#include "si_pattn.h"
#include "si_txs2d.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using patterntest::Enum;
using patterntest::Real;
using patterntest::Triple;

// Creates a pattern, sets its numbered arguments, resets it and samples colours at the point held
// in the shader globals. Arguments are only stored when set; a successful LiPatternReset makes
// them count, and changing the kind discards them, so the order is kind, arguments, reset, sample.
// Kind 1 is solid wood sampled at P, and kind 2 is a floor sampled at (s, t) through a 2D texture
// space that needs its own reset first. Image turns many samples into a vector, which the tests
// compare exactly across resets, copies and threads.
class WoodPatternTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        ASSERT_EQ(RlNoiseInitialise(), 0u);
        pattern = LiPatternCreate();
        ASSERT_NE(pattern, nullptr);
        globals = LiShaderGetGlobals();
        ASSERT_NE(globals, nullptr);
        // Image writes the sample position through P, so P must point at real storage; the
        // globals' own is used. The worker threads do the same with theirs.
        globals->P = globals->storageP;
    }
    void TearDown() override
    {
        // The pattern goes before the space because Floor handed it the space's pointer. Noise is
        // ended after both.
        EXPECT_EQ(LiPatternDestroy(pattern), 0u);
        if (space)
            LiTextureSpace2DDestroy(space);
        EXPECT_EQ(RlNoiseTerminate(), 0u);
        ShadingTest::TearDown();
    }
    // Taking the value by copy lets callers pass a temporary such as Real(0.5), whose address
    // could not be taken directly.
    LtStatus Set(LtNat32 argument, LtData value) { return LiPatternSetArg(pattern, argument, &value); }
    double GetReal(LtNat32 argument)
    {
        // Reads the double member without looking at the type, so it suits real arguments only.
        LtData v{};
        EXPECT_EQ(LiPatternGetArg(pattern, argument, &v), 0u);
        return v.value.d;
    }
    // A wooden floor over staggered planks 0.5 long and 0.1 wide, joints
    // 0.01 wide.
    void Floor()
    {
        space = LiTextureSpace2DCreate();
        ASSERT_NE(space, nullptr);
        // Argument 11 is the scale: with 2 the space sees half of s and t, so a plank 0.5 long
        // covers 1.0 in s and one 0.1 wide covers 0.2 in t. The test points further down are
        // chosen with this halving in mind.
        const std::pair<LtNat32, LtData> tiles[] = {{1, Enum(3)},        {2, Real(0.5)}, {3, Real(0.1)},
                                                    {4, RlDataNat32(1)}, {5, Real(0.5)}, {6, Real(0.01)},
                                                    {11, Real(2)}};
        for (const auto &[argument, value] : tiles)
            ASSERT_EQ(LiTextureSpace2DSetArg(space, argument, &value), 0u) << argument;
        ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
        // The kind comes before the space, since a new kind starts from its defaults and would
        // drop a space given earlier.
        ASSERT_EQ(Set(1, Enum(2)), 0u);
        ASSERT_EQ(Set(16, RlDataPointer(space)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
    }
    // Point samples over a size x size grid, solid wood at P on a slanted
    // plane or the floor at (s, t).
    std::vector<double> Image(int size, RlShaderGlobals *g)
    {
        // One failed sample gives back an empty vector, not a partial image. Callers check for
        // that first, because two empty images would compare equal.
        std::vector<double> pixels;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Pixel centres, so u and v stay strictly between 0 and 1: at size 16 they run
                // from 0.03125 to 0.96875.
                const double u = (x + 0.5) / size, v = (y + 0.5) / size;
                // Both run up to 2, which Floor's scale halves to 1: the image shows two plank
                // lengths and ten plank widths, enough to include joints of both directions.
                g->s = 2 * u;
                g->t = 2 * v;
                g->P[0] = 0.3 * u;
                g->P[1] = 0.1 * u + 0.05 * v - 0.02;
                g->P[2] = 0.07 * v - 0.035;
                double colour[3] = {-1, -1, -1};
                if (LiPatternSamplePoint(pattern, colour) != 0)
                    return {};
                pixels.insert(pixels.end(), colour, colour + 3);
            }
        return pixels;
    }
    LiPattern *pattern = nullptr;
    LiTextureSpace2D *space = nullptr;
    RlShaderGlobals *globals = nullptr;
};

TEST_F(WoodPatternTest, FuzzWidthsAndRingFractionPlaceTheProfilesBreakpoints)
{
    // The profile is 0 up to e0, climbs to 1 at e1, stays there until l0 and then falls towards
    // the ring's end. The stored values are what arguments 8 and 9 read back after the reset,
    // which may have narrowed them.
    struct Case
    {
        double fuzzIn, fuzzOut, fraction;
        double e0, e1, l0, storedIn, storedOut;
    };
    // In the first row the rise starts at 1 - 0.5 - (0.3 + 0.1) / 2 = 0.3, ends 0.3 later at 0.6,
    // and the fall starts at 1 - 0.1 = 0.9. By the same sum the second row would start at -0.1,
    // before the ring. In the third, h = 0.4, so the widths shrink by 0.2 / 0.8 to 0.1.
    const Case cases[] = {
        {0.3, 0.1, 0.5, 0.3, 0.6, 0.9, 0.3, 0.1},
        // The fuzz would overrun the ring: both become (1 - F) / 2.
        {0.3, 0.1, 0.9, 0.05, 0.1, 0.95, 0.05, 0.05},
        // The fuzz is wider than the ring fraction: scaled by F / 2h.
        {0.4, 0.4, 0.2, 0.7, 0.8, 0.9, 0.1, 0.1},
    };
    for (const Case &c : cases) {
        // All three are set again for each row, because the previous reset may have overwritten
        // the two fuzz widths.
        ASSERT_EQ(Set(8, Real(c.fuzzIn)), 0u);
        ASSERT_EQ(Set(9, Real(c.fuzzOut)), 0u);
        ASSERT_EQ(Set(7, Real(c.fraction)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        EXPECT_NEAR(GetReal(8), c.storedIn, 1e-15);
        EXPECT_NEAR(GetReal(9), c.storedOut, 1e-15);
        // A tiny step is enough on the flat sides, where the value must be exactly 0 or 1. The
        // sloping sides use 1e-4, so that the change is still visible in a double where a slope
        // starts gently.
        const double eps = 1e-9;
        EXPECT_EQ(RlPatternRingProfile(pattern, c.e0 - eps), 0) << c.fraction;
        EXPECT_GT(RlPatternRingProfile(pattern, c.e0 + 1e-4), 0) << c.fraction;
        EXPECT_LT(RlPatternRingProfile(pattern, c.e1 - 1e-4), 1) << c.fraction;
        EXPECT_EQ(RlPatternRingProfile(pattern, c.e1 + eps), 1) << c.fraction;
        EXPECT_EQ(RlPatternRingProfile(pattern, c.l0 - eps), 1) << c.fraction;
        EXPECT_LT(RlPatternRingProfile(pattern, c.l0 + 1e-4), 1) << c.fraction;
        // The mean over one ring is the ring fraction (midpoint rule).
        const int steps = 2000000;
        // This checks the placement as a whole: in the first row the flat top gives 0.3 and the
        // two slopes half their widths, 0.15 and 0.05, which makes 0.5.
        double sum = 0;
        for (int i = 0; i < steps; ++i)
            sum += RlPatternRingProfile(pattern, (i + 0.5) / steps);
        EXPECT_NEAR(sum / steps, c.fraction, 1e-9) << c.fraction;
    }
}

TEST_F(WoodPatternTest, TheRingAverageOfWideRangesIsTheFractionExactly)
{
    ASSERT_EQ(Set(7, Real(0.35)), 0u);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    struct Case
    {
        double lo, hi;
    };
    // The ranges are at least three rings long, and most neither start nor end on a whole ring.
    // The comparison is exact, so a sum that merely comes close to 0.35 would fail.
    const Case wide[] = {{0, 3}, {-7.3, 12.9}, {0.25, 1e6}, {5.5, 8.6}};
    for (const Case &c : wide)
        EXPECT_EQ(RlPatternRingAverage(pattern, c.lo, c.hi), 0.35) << c.lo << ' ' << c.hi;
    // A tiny range is the profile at its phase.
    for (double x : {0.1, 0.33, 0.5, 0.75, 0.97})
        EXPECT_NEAR(RlPatternRingAverage(pattern, 4 + x, 4 + x + 1e-4), RlPatternRingProfile(pattern, x),
                    1e-12)
            << x;
    // Between the two, every average is a blend factor.
    for (double m = 0.002; m < 3; m += 0.013) {
        // The length grows from 0.002 to just under 3 in small steps, so the range passes from a
        // near point to almost the wide case, and a bad value at any changeover would show.
        const double a = RlPatternRingAverage(pattern, 0.4, 0.4 + m);
        EXPECT_TRUE(a >= 0 && a <= 1) << m << ' ' << a;
    }
}

TEST_F(WoodPatternTest, ArgumentsAreCheckedAndARefusalKeepsTheField)
{
    struct Case
    {
        LtNat32 argument;
        LtData good, bad;
    };
    // The bad values cover a wrong type (a vector for a point, an enum for a real), a vector that
    // is too short, numbers that are not finite, and values out of range. Argument 17 appears
    // twice to try both ends of its range.
    const Case cases[] = {
        {3, Triple(LtTypePoint, 1, 2, 3), Triple(LtTypeVector, 4, 5, 6)},
        {4, Triple(LtTypeVector, 0, 0, 2), Triple(LtTypeVector, 0, 0.0005, 0)},
        {5, Triple(LtTypeColour, 0.5, 0.4, 0.3), Triple(LtTypeColour, NAN, 0, 0)},
        {7, Real(0.25), Real(-0.1)},
        {8, Real(0.2), Real(-1)},
        {10, Real(0.4), Real(INFINITY)},
        {12, Real(0.1), Real(-0.1)},
        {14, Real(0.5), Real(1e-7)},
        {17, Real(0.3), Real(1.5)},
        {17, Real(0.3), Real(-0.5)},
        {11, Real(2), Enum(2)},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(LiPatternSetArg(pattern, c.argument, &c.good), 0u) << c.argument;
        EXPECT_EQ(LiPatternSetArg(pattern, c.argument, &c.bad), 2u) << c.argument;
        LtData now{};
        ASSERT_EQ(LiPatternGetArg(pattern, c.argument, &now), 0u);
        EXPECT_EQ(now.type, c.good.type);
        // A real fills one component and the other types here three, so only those are compared.
        for (int i = 0; i < (c.good.type == LtTypeFloat ? 1 : 3); ++i)
            EXPECT_EQ(now.value.v[i], c.good.value.v[i]) << c.argument;
    }
    // A spacing at or below 10^-6 stores 10^-6 and still answers 2.
    EXPECT_EQ(Set(2, Real(1e-9)), 2u);
    EXPECT_EQ(GetReal(2), 1e-6);
    // A number that names no argument is refused with the same status as a bad value.
    EXPECT_EQ(Set(99, Real(1)), 2u);
    LtData any{};
    EXPECT_EQ(LiPatternGetArg(pattern, 16, &any), 2u) << "the texture space is settable only";
    EXPECT_EQ(LiPatternGetArg(pattern, 18, &any), 2u);
}

TEST_F(WoodPatternTest, KindChangesKeepOrDiscardTheArguments)
{
    // 0.25 differs from the default of 0.5, so reading it back later tells whether the arguments
    // were kept or started anew.
    ASSERT_EQ(Set(7, Real(0.25)), 0u);
    EXPECT_EQ(Set(1, Enum(1)), 0u);
    EXPECT_EQ(GetReal(7), 0.25) << "setting the current kind keeps every argument";
    for (LtInt32 bad : {0, 6, -1})
        EXPECT_EQ(Set(1, Enum(bad)), 2u) << bad;
    // The number would be a valid kind, but it arrives as a real; the type is checked as well.
    EXPECT_EQ(Set(1, Real(2)), 2u);
    ASSERT_EQ(Set(1, Enum(2)), 0u);
    EXPECT_EQ(GetReal(7), 0.5) << "a new kind starts from its defaults";
    LtData kind{};
    ASSERT_EQ(LiPatternGetArg(pattern, 1, &kind), 0u);
    EXPECT_EQ(kind.type, LtTypeEnum);
    EXPECT_EQ(kind.value.i32, 2);
    // A floor without a texture space cannot reset.
    EXPECT_EQ(LiPatternReset(pattern), 2u);
}

TEST_F(WoodPatternTest, AFailedResetKeepsTheLastImageAndArgumentsWaitForReset)
{
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    const std::vector<double> before = Image(16, globals);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(Set(5, Triple(LtTypeColour, 0, 0, 1)), 0u);
    ASSERT_EQ(Set(7, Real(1.5)), 0u) << "taken when set, refused at reset";
    EXPECT_EQ(Image(16, globals), before) << "arguments took effect before reset";
    EXPECT_EQ(LiPatternReset(pattern), 2u);
    // The blue colour set above was valid, yet it does not show either: a refused reset applies
    // none of the waiting arguments. Once the fraction is valid again, the next reset brings the
    // colour in.
    EXPECT_EQ(Image(16, globals), before);
    ASSERT_EQ(Set(7, Real(0.5)), 0u);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    EXPECT_NE(Image(16, globals), before);
}

TEST_F(WoodPatternTest, TheFloorsJointBandGivesTheJointColour)
{
    Floor();
    ASSERT_EQ(Set(15, Triple(LtTypeColour, 0.05, 0.05, 0)), 0u);
    // Scale 2: the space sees (s, t) / 2. Joints: ja = 0.01, jc = 0.05.
    struct Case
    {
        double s, t;
        bool joint;
    };
    // ja and jc are half the joint width as a share of the plank's length and width: 0.005 / 0.5
    // and 0.005 / 0.1. So t = 0.198 becomes 0.099, which is 0.001 or 0.01 of the width from the
    // edge at 0.1, inside jc. s = 0.48 becomes 0.24, which is 0.02 of the length from the
    // staggered end at 0.25, outside ja.
    const Case cases[] = {{0.3, 0.1, false},  {0.3, 0.002, true}, {0.3, 0.198, true}, {0.5, 0.1, true},
                          {0.48, 0.1, false}, {0.3, 0.3, false},  {1.004, 0.3, true}};
    for (const Case &c : cases) {
        globals->s = c.s;
        globals->t = c.t;
        double colour[3];
        ASSERT_EQ(LiPatternSamplePoint(pattern, colour), 0u);
        if (c.joint) {
            EXPECT_EQ(colour[0], 0.05) << c.s << ' ' << c.t;
            EXPECT_EQ(colour[1], 0.05);
            EXPECT_EQ(colour[2], 0);
        } else {
            EXPECT_GT(colour[0], 0.3) << c.s << ' ' << c.t;
        }
        // Without a footprint, area sampling is point sampling.
        double area[3];
        // The comparison is by bytes, so area sampling has to give the very same doubles and not
        // just close ones.
        ASSERT_EQ(LiPatternSampleArea(pattern, area), 0u);
        EXPECT_EQ(std::memcmp(area, colour, sizeof area), 0);
    }
}

TEST_F(WoodPatternTest, ACopyDrawsTheSameAndOutlivesItsOriginal)
{
    Floor();
    const std::vector<double> image = Image(24, globals);
    ASSERT_FALSE(image.empty());
    LiPattern *copy = LiPatternCopy(pattern);
    ASSERT_NE(copy, nullptr);
    // The original goes before the copy is first sampled, so a copy that still leaned on the
    // original's memory could not pass. The copy then takes its place in `pattern`, and TearDown
    // frees it. It draws without a reset of its own.
    ASSERT_EQ(LiPatternDestroy(pattern), 0u);
    pattern = copy;
    EXPECT_EQ(Image(24, globals), image);
    LtData kind{};
    ASSERT_EQ(LiPatternGetArg(pattern, 1, &kind), 0u);
    EXPECT_EQ(kind.value.i32, 2);
    EXPECT_EQ(LiPatternCopy(nullptr), nullptr);
    double colour[3];
    EXPECT_EQ(LiPatternSamplePoint(nullptr, colour), 2u);
    EXPECT_EQ(LiPatternReset(nullptr), 2u);
}

TEST_F(WoodPatternTest, HostileArgumentsNeverBreakResetOrSampling)
{
    // Values a damaged document could carry, of every type the arguments
    // take; whatever is taken, a reset either succeeds or refuses and
    // sampling then answers a status and, on success, finite colours.
    const double reals[] = {NAN, INFINITY, -INFINITY, -1, 0, 1e-300, 5e-7, 0.5, 1, 3, 1e300, -1e300};
    const LtNat32 types[] = {LtTypeFloat, LtTypeEnum, LtTypeNat32, LtTypeColour, LtTypeVector, LtTypePoint};
    // The fixed seed makes each run try the same values, so a failing round can be repeated.
    std::mt19937_64 random(1234);
    space = LiTextureSpace2DCreate();
    ASSERT_NE(space, nullptr);
    auto value = [&]() {
        LtData d{};
        d.type = types[random() % std::size(types)];
        if (d.type == LtTypeEnum || d.type == LtTypeNat32) {
            // The smallest int is written as a difference because 2147483648 does not fit an int
            // before the minus sign is applied.
            const int32_t ints[] = {-2147483647 - 1, -7, -1, 0, 1, 2, 3, 4, 5, 6, 7, 2147483647};
            d.value.i32 = ints[random() % std::size(ints)];
        } else
            for (double &v : d.value.v)
                v = reals[random() % std::size(reals)];
        return d;
    };
    for (int round = 0; round < 400; ++round) {
        for (int k = 0; k < 6; ++k) {
            const LtData v = value();
            // The statuses of these random sets are ignored on purpose: refusing a value is as
            // good as taking it, and what counts is how reset and sampling behave afterwards.
            LiTextureSpace2DSetArg(space, 1 + random() % 12, &v);
            const LtData w = value();
            LiPatternSetArg(pattern, 1 + random() % 18, &w);
        }
        // The space stays a tile space so the floor can use it; the kinds
        // of other families (the random kind switches reach them) take no
        // space and meet the same values.
        const LtData tiles = Enum(1 + static_cast<LtInt32>(random() % 4));
        ASSERT_EQ(LiTextureSpace2DSetArg(space, 1, &tiles), 0u);
        LtData kind{};
        ASSERT_EQ(LiPatternGetArg(pattern, 1, &kind), 0u);
        // A random kind switch may have dropped the space, so the two wood kinds are given it
        // again before the reset.
        if (kind.value.i32 <= 2) {
            ASSERT_EQ(Set(16, RlDataPointer(space)), 0u);
        }
        const LtStatus spaceReset = LiTextureSpace2DReset(space);
        EXPECT_TRUE(spaceReset == 0 || spaceReset == 0x20000012u) << spaceReset;
        const LtStatus reset = LiPatternReset(pattern);
        EXPECT_TRUE(reset == 0 || reset == 2) << reset;
        for (int i = 0; i < 4; ++i) {
            globals->s = reals[random() % std::size(reals)];
            globals->t = reals[random() % std::size(reals)];
            for (int c = 0; c < 3; ++c)
                globals->P[c] = reals[random() % std::size(reals)];
            double colour[3] = {0, 0, 0};
            // Sampled even when the reset was refused, since drawing must hold up in that state
            // too.
            const LtStatus status = LiPatternSamplePoint(pattern, colour);
            // The transform gets pointers to s and t, so it works on copies and the shared globals
            // keep their values.
            double s = globals->s, t = globals->t;
            LtInt32 r = -1;
            if (LiTextureSpace2DTransform(space, nullptr, &s, &t, &r, nullptr, nullptr, nullptr, nullptr) ==
                0) {
                EXPECT_TRUE(r >= 0 && r < 1000) << r;
            }
            LiTextureSpace2DFilter(space);
            // Finite colours are required only when each coordinate is finite and below 1e9 in
            // size; for wilder points the call just has to return.
            if (status == 0 && std::isfinite(globals->s) && std::isfinite(globals->t) &&
                std::fabs(globals->s) < 1e9 && std::fabs(globals->t) < 1e9 && std::isfinite(globals->P[0]) &&
                std::isfinite(globals->P[1]) && std::isfinite(globals->P[2]) &&
                std::fabs(globals->P[0]) < 1e9 && std::fabs(globals->P[1]) < 1e9 &&
                std::fabs(globals->P[2]) < 1e9) {
                // Colours stay finite for finite, moderate inputs.
                for (double c : colour)
                    EXPECT_TRUE(std::isfinite(c)) << round << ' ' << c;
            }
        }
    }
}

TEST_F(WoodPatternTest, PlanksTooSmallForTheLogAreRefused)
{
    space = LiTextureSpace2DCreate();
    ASSERT_NE(space, nullptr);
    // The same 1e-6 is tried under two layouts. Layout 1 works out its own plank width, so the
    // floor accepts it; layout 3 takes the width as given, and the floor refuses it. The space's
    // own reset succeeds both times, so the refusal is the pattern's.
    const LtData tiny = Real(1e-6);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 3, &tiny), 0u);
    ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    ASSERT_EQ(Set(1, Enum(2)), 0u);
    ASSERT_EQ(Set(16, RlDataPointer(space)), 0u);
    EXPECT_EQ(LiPatternReset(pattern), 0u) << "layout 1 makes the width W / n";
    const LtData three = Enum(3);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 1, &three), 0u);
    ASSERT_EQ(LiTextureSpace2DSetArg(space, 3, &tiny), 0u);
    ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    EXPECT_EQ(LiPatternReset(pattern), 2u);
}

TEST_F(WoodPatternTest, ResettingTheFloorLeavesTheSharedGeneratorAlone)
{
    Floor();
    // The first number after seed 9 is noted, then the generator is seeded again and the floor
    // reset before drawing. Had the reset taken even one number, the second draw would be a
    // different one.
    LiRandomInitialise(9);
    const int32_t first = LiRandomInt32();
    LiRandomInitialise(9);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    EXPECT_EQ(LiRandomInt32(), first);
}

TEST_F(WoodPatternTest, ImagesAreTheSameTwiceAndFromEightThreads)
{
    // Solid wood comes first because the pattern starts as kind 1 and Floor switches it to kind 2.
    for (LtInt32 kind : {1, 2}) {
        if (kind == 2)
            Floor();
        else {
            ASSERT_EQ(Set(11, Real(2)), 0u);
            ASSERT_EQ(LiPatternReset(pattern), 0u);
        }
        const std::vector<double> main = Image(48, globals);
        ASSERT_EQ(main.size(), 48u * 48 * 3);
        // Rings, planks and joints: far from a flat image.
        std::vector<double> reds;
        // The pixels are stored as three values each, so every third one is a red.
        for (size_t i = 0; i < main.size(); i += 3)
            reds.push_back(main[i]);
        std::sort(reds.begin(), reds.end());
        // std::unique only drops equal neighbours, hence the sort. More than 500 of the 2304 reds
        // must differ, so that the equal images below are not equal just for being flat.
        EXPECT_GT(std::unique(reds.begin(), reds.end()) - reds.begin(), 500) << kind;
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        EXPECT_EQ(Image(48, globals), main) << kind;
        std::vector<std::vector<double>> seen(8);
        // Starts at 1, so a thread that never stored its status counts as failed.
        std::vector<LtStatus> copied(8, 1);
        std::mutex contexts;
        // Comes before the first worker starts; the matching LiThreadEnd waits until all have been
        // joined.
        ASSERT_EQ(LiThreadBegin(), 0u);
        std::vector<std::thread> workers;
        for (int k = 0; k < 8; ++k)
            workers.emplace_back([&, k] {
                // Making and freeing thread contexts is serialised here: the
                // light pool's teardown races on a system control when
                // eight threads free their contexts at once. Sampling runs
                // in parallel.
                std::unique_lock<std::mutex> lock(contexts);
                copied[k] = LiContextCopy();
                lock.unlock();
                // The globals come from the thread's own context, so each worker moves its own s,
                // t and P while all of them sample the one shared pattern. If the context could
                // not be copied, its image stays empty.
                if (RlShaderGlobals *g = copied[k] == 0 ? LiShaderGetGlobals() : nullptr) {
                    g->P = g->storageP;
                    seen[k] = Image(48, g);
                }
                lock.lock();
                LiContextDestroy();
            });
        for (std::thread &w : workers)
            w.join();
        ASSERT_EQ(LiThreadEnd(), 0u);
        for (int k = 0; k < 8; ++k) {
            ASSERT_EQ(copied[k], 0u);
            EXPECT_EQ(seen[k], main) << "kind " << kind << " thread " << k;
        }
    }
}

TEST_F(WoodPatternTest, WoodAndFloorImagesWriteAsPng)
{
    char folder[] = "/tmp/woodimageXXXXXX";
    // mkdtemp writes the chosen name over the X's, so `folder` has to be a writable array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (LtInt32 kind : {1, 2}) {
        if (kind == 2)
            Floor();
        // Light grain and calm rings, so the rings show.
        ASSERT_EQ(Set(11, Real(0.5)), 0u);
        ASSERT_EQ(Set(10, Real(0.03)), 0u);
        ASSERT_EQ(Set(12, Real(0.05)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        const int size = 256;
        const std::vector<double> pixels = Image(size, globals);
        ASSERT_EQ(pixels.size(), size_t{size} * size * 3);
        LtImage image = TestImageCreate(size, size, 24);
        ASSERT_NE(image, nullptr);
        double lo = 1, hi = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Values are limited to 0..1 and rounded to the nearest byte, so 0.5 becomes 127.5 and
            // then 128. One running index serves both arrays because a row of 256 pixels is 768
            // bytes, a multiple of four, and needs no padding.
            image->data[i] =
                static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, pixels[i])) * 255));
            lo = std::fmin(lo, pixels[i]);
            hi = std::fmax(hi, pixels[i]);
        }
        // Rings and grain (and the floor's dark joints) spread the colours.
        EXPECT_LT(lo, 0.6) << kind;
        EXPECT_GT(hi, 0.9) << kind;
        const std::string name = std::string(folder) + "/wood" + std::to_string(kind) + ".png";
        EXPECT_EQ(ImagePngWrite(image, name.c_str()), 0u);
        LtImage back = ImagePngRead(name.c_str());
        ASSERT_NE(back, nullptr);
        // PNG loses nothing, so the pixels read back must equal those written.
        EXPECT_EQ(TestImagePixels(back), TestImagePixels(image));
        // TK_KEEP_WOOD_PNG=prefix keeps prefix1.png and prefix2.png to look at.
        if (const char *keep = std::getenv("TK_KEEP_WOOD_PNG"))
            std::filesystem::copy_file(name, std::string(keep) + std::to_string(kind) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        LiImageDestroy(back);
        LiImageDestroy(image);
    }
    std::filesystem::remove_all(folder);
}

// A footprint the way a sampler hands it out: one s-t box and the
// sub-pixel points of the pixel.
struct Footprint
{
    // Two ends in s, two ends in t and two further values that Box leaves at 0.
    double box[6];
    std::vector<double> points;
};
Footprint &CurrentFootprint()
{
    // The two callbacks below are plain functions and cannot reach the fixture, so the footprint
    // is passed to them through this shared object.
    static Footprint footprint;
    return footprint;
}
// Points the caller at the shared box without handing over ownership; a later Box call changes
// what it sees.
LtStatus FootprintBox(LiAAContext *, LtInt32, double, LtInt32, LtInt32 *count, double **boxes)
{
    *count = 1;
    *boxes = CurrentFootprint().box;
    return 0;
}
// Points are stored as x, y, z in a row, so the count is a third of the length.
LtStatus FootprintPoints(LiAAContext *, LtInt32 *count, double **points)
{
    *count = static_cast<LtInt32>(CurrentFootprint().points.size() / 3);
    *points = CurrentFootprint().points.data();
    return 0;
}

// Adds an antialiasing context whose two callbacks return the footprint a test has chosen, so area
// sampling runs with known boxes and points. A test must set the footprint before it samples, as
// the last one stays in place from test to test.
class WoodFootprintTest : public WoodPatternTest
{
protected:
    void SetUp() override
    {
        WoodPatternTest::SetUp();
        RlShadingContext *shading = RlShadingContextGet();
        ASSERT_NE(shading, nullptr);
        // Notes whether the state was absent before RlAAInitialise, because TearDown may end only
        // a state that this fixture started.
        made = shading->aaState == nullptr;
        ASSERT_EQ(RlAAInitialise(), 0u);
        // Only valid after the initialise call above, which makes sure that aaState is there to be
        // cast.
        static_cast<RlAAState *>(shading->aaState)->activeKind = kRlAAKindPatch;
        LiAAContext *context = LiAAContextCreate();
        ASSERT_NE(context, nullptr);
        context->enabled = 1;
        context->decomposedSTArea = FootprintBox;
        context->sppCoordsP = FootprintPoints;
        ASSERT_EQ(LiAAContextSet(context), 0u);
        ASSERT_EQ(LiAAContextGet(), context);
    }
    void TearDown() override
    {
        if (made) {
            EXPECT_EQ(RlAATerminate(), 0u);
        }
        WoodPatternTest::TearDown();
    }
    // Makes a square of side 2 * half centred on (s, t), before the floor's scale is applied, and
    // empties the points left by an earlier test.
    void Box(double s, double t, double half)
    {
        CurrentFootprint() = {{s - half, s + half, t - half, t + half, 0, 0}, {}};
    }
    bool made = false;
};

TEST_F(WoodFootprintTest, FloorFootprintsInJointsPlanksAndAcrossEdges)
{
    Floor();
    const double joint[3] = {0.05, 0.05, 0};
    // Scale 2: (s, t) / 2 in the space, ja = 0.01, jc = 0.05.
    struct Case
    {
        const char *name;
        double s, t, half;
    };
    // Both boxes lie wholly inside a joint. In the space the first covers t from 0.0018 to 0.0022,
    // within 0.005 of the plank's edge at 0, and the second covers s from 0.2498 to 0.2502 around
    // the end at 0.25. No wood may mix in, so the bytes must match.
    const Case joints[] = {{"in a side joint", 0.3, 0.004, 0.0004}, {"in an end joint", 0.5, 0.1, 0.0004}};
    for (const Case &c : joints) {
        Box(c.s, c.t, c.half);
        double colour[3];
        ASSERT_EQ(LiPatternSampleArea(pattern, colour), 0u) << c.name;
        EXPECT_EQ(std::memcmp(colour, joint, sizeof colour), 0) << c.name << ' ' << colour[0];
    }
    // Well inside a plank a small footprint looks like the point.
    globals->s = 0.3;
    globals->t = 0.1;
    double point[3], area[3];
    ASSERT_EQ(LiPatternSamplePoint(pattern, point), 0u);
    // In the space this box reaches only 0.0005 from its centre, far from any joint, so just the
    // grain can vary across it; the tolerance of 0.05 allows for that.
    Box(0.3, 0.1, 0.001);
    ASSERT_EQ(LiPatternSampleArea(pattern, area), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(area[i], point[i], 0.05) << i;
    EXPECT_GT(area[0], 0.3);
    // A wide one over the same centre takes in joints and darkens.
    Box(0.3, 0.1, 0.2);
    // The box set above covers t from -0.05 to 0.15 in the space, so the side joints at 0 and 0.1
    // both fall inside it.
    double wide[3];
    ASSERT_EQ(LiPatternSampleArea(pattern, wide), 0u);
    EXPECT_LT(wide[0], point[0] - 0.01);
    // Footprints over a plank's end blend the two planks and the joint;
    // wide ones tend to the joint share.
    for (double half : {0.01, 0.05, 0.2, 1.0}) {
        // The centre becomes s = 0.245 in the space, right at the edge of the joint around 0.25.
        // Even the smallest box takes in some wood, so none of them may give the pure joint
        // colour.
        Box(0.49, 0.1, half);
        double colour[3];
        ASSERT_EQ(LiPatternSampleArea(pattern, colour), 0u) << half;
        for (double v : colour)
            EXPECT_TRUE(v >= 0 && v <= 1) << half << ' ' << v;
        EXPECT_NE(std::memcmp(colour, joint, sizeof colour), 0) << half;
    }
}

TEST_F(WoodFootprintTest, SolidWoodOverManyRingsIsTheBlendedMeanExactly)
{
    // The two colours a new pattern starts with. The fraction is 0.5 by default, and a range of
    // several rings averages to exactly that, so the expected colour lies halfway between them.
    const double wood[3] = {1.0, 0.96, 0.8}, ring[3] = {0.98, 0.85, 0.53};
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    // Spacing 0.01: these points lie 0 to 6 rings from the axis.
    CurrentFootprint().points = {0.1, 0, 0, 0.1, 0.02, 0, 0.1, 0.04, 0, 0.1, 0.06, 0};
    double colour[3];
    ASSERT_EQ(LiPatternSampleArea(pattern, colour), 0u);
    // Compared exactly, so the expected value is written as a blend from wood towards ring;
    // another order of the same arithmetic could round differently.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(colour[i], wood[i] + 0.5 * (ring[i] - wood[i])) << i;
    // Points close together give the colour at the first of them.
    CurrentFootprint().points = {0.1, 0.0321, 0.001, 0.1, 0.0321, 0.001};
    // The globals are given the first of the footprint's points, so that point sampling looks at
    // the same place. Both points are equal, which makes the range of rings zero.
    globals->P[0] = 0.1;
    globals->P[1] = 0.0321;
    globals->P[2] = 0.001;
    double point[3];
    ASSERT_EQ(LiPatternSamplePoint(pattern, point), 0u);
    ASSERT_EQ(LiPatternSampleArea(pattern, colour), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(colour[i], point[i], 1e-12) << i;
}

} // namespace
