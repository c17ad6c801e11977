// 2D texture spaces: tile layouts, affine maps and replicated rows against
// an independent numpy model (texture_space_oracle.py), argument checks,
// resets, copies and the tile filter's joint coverage.
#include "ShadingFixture.h"
#include "PythonOracle.h"
#include "lixform.h"
#include "sh_pipe.h"
#include "si_tex.h"
#include "si_thred.h"
#include "si_txs2d.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

// SetUp and TearDown bracket a test with this pair: the module is initialised before the fixture's
// space is created and terminated only after that space has been destroyed.
LtStatus RlTransformModuleInitialise();
LtStatus RlTransformModuleTerminate();

namespace
{

// One query per input line, one answer per output line in the same order. Callers match them by
// index, so they assert that the counts agree before reading an answer.
std::vector<std::string> Oracle(const std::string &input)
{
    return RunPythonOracle("texture_space_oracle.py", input);
}

// Reads until the stream ends or a token is not a number, so an empty line gives an empty vector
// and a word cuts the rest of the line off.
std::vector<double> Numbers(const std::string &line)
{
    std::istringstream in(line);
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

// A real goes in as LtTypeFloat and is read back through value.d, which is the member GetReal
// uses.
LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}
LtData Enum(LtInt32 v)
{
    return RlDataNat32(static_cast<LtNat32>(v), LtTypeEnum);
}
// The value passes through an unsigned type, so Count(-3) carries the bit pattern of -3 rather
// than a negative number. The argument test relies on that pattern being refused.
LtData Count(LtInt32 v)
{
    return RlDataNat32(static_cast<LtNat32>(v));
}

class TextureSpace2DTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first because it is the last to go in TearDown. The module
        // must be running before a space can be created in it.
        ShadingTest::SetUp();
        ASSERT_EQ(RlTransformModuleInitialise(), 0u);
        space = LiTextureSpace2DCreate();
        ASSERT_NE(space, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(LiTextureSpace2DDestroy(space), 0u);
        RlTransformModuleTerminate();
        ShadingTest::TearDown();
    }
    // Takes the value by copy so that a temporary such as Real(0.7) can be handed on by address.
    // The status is returned, not asserted, because some tests expect a refusal.
    LtStatus Set(LtNat32 argument, LtData value) { return LiTextureSpace2DSetArg(space, argument, &value); }
    // Reads value.d without looking at the type, so it suits real arguments only; kinds, counts
    // and codes are fetched directly and read as i32. The data starts zeroed, so a failed get does
    // not return an uninitialised number.
    double GetReal(LtNat32 argument)
    {
        LtData v{};
        EXPECT_EQ(LiTextureSpace2DGetArg(space, argument, &v), 0u);
        return v.value.d;
    }
    // Arguments 1 to 5 are the layout, plank length W, plank width H, count n and row offset O.
    // The closing reset is part of the job: without it the transform would go on using the values
    // of the previous reset. A test that changes another argument afterwards has to reset again.
    void Tiles(LtInt32 layout, double W, double H, LtInt32 n, double O)
    {
        ASSERT_EQ(Set(1, Enum(layout)), 0u);
        ASSERT_EQ(Set(2, Real(W)), 0u);
        ASSERT_EQ(Set(3, Real(H)), 0u);
        ASSERT_EQ(Set(4, Count(n)), 0u);
        ASSERT_EQ(Set(5, Real(O)), 0u);
        ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    }
    // Kind 5 with the matrix's 2D part a00 a01 / a10 a11 / a30 a31 (and
    // the given third-row and third-column entries, which the map drops).
    void Affine(const double *a, double z = 3)
    {
        // The six numbers land in rows 0, 1 and 3, with the translation a[4], a[5] in the last
        // row. The other entries, such as 0.5, -0.25 and 7, are deliberately not zero, so a map
        // that read them would disagree with the model.
        const double m[16] = {a[0], a[1], 0.5, 0, a[2], a[3], -0.25, 0, 0.1, 0.2, z, 0, a[4], a[5], 7, 1};
        LtTransform transform = LiTransformDefine(m);
        ASSERT_NE(transform, nullptr);
        ASSERT_EQ(Set(1, Enum(5)), 0u);
        ASSERT_EQ(Set(12, RlDataPointer(transform)), 0u);
        // The handle is given up before the reset, so the space has to keep the transform alive by
        // itself once argument 12 is set.
        LiTransformDestroy(transform);
        ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    }
    // Owned by the fixture. Further spaces and copies made inside a test are destroyed by that
    // test.
    LiTextureSpace2D *space = nullptr;
};

TEST_F(TextureSpace2DTest, StaggeredCoursesPlaceTheTwoDocumentedPoints)
{
    Tiles(3, 1, 0.25, 1, 0.5);
    struct Case
    {
        double s, t, sIn, tIn, originS, originT;
    };
    // Worked by hand for planks 1 x 0.25 with offset 0.5. At t = 0.1 the point is in row 0, whose
    // planks start at half units: s is 1.2 - 0.5 = 0.7 and t is 0.1 / 0.25 = 0.4. At t = 0.3 it is
    // in row 1, whose planks start at whole units: s is 1.2 - 1 = 0.2 and t is 0.05 / 0.25 = 0.2.
    const Case cases[] = {{1.2, 0.1, 0.7, 0.4, 0.5, 0}, {1.2, 0.3, 0.2, 0.2, 1, 0.25}};
    for (const Case &c : cases) {
        double s = c.s, t = c.t;
        // Starts outside the valid range 0 to 999, so a call that left it unwritten would fail the
        // range check below.
        LtInt32 random = -1;
        LiTextureSpace2DSample state{};
        ASSERT_EQ(
            LiTextureSpace2DTransform(space, &state, &s, &t, &random, nullptr, nullptr, nullptr, nullptr),
            0u);
        EXPECT_NEAR(s, c.sIn, 1e-12) << c.s << ' ' << c.t;
        EXPECT_NEAR(t, c.tIn, 1e-12) << c.s << ' ' << c.t;
        EXPECT_EQ(state.orientation, 1);
        EXPECT_NEAR(state.origin[0], c.originS, 1e-12);
        EXPECT_NEAR(state.origin[1], c.originT, 1e-12);
        EXPECT_EQ(state.random, random);
        EXPECT_TRUE(random >= 0 && random < 1000);
    }
}

TEST_F(TextureSpace2DTest, EveryTileLayoutAgreesWithTheModel)
{
    struct Layout
    {
        LtInt32 layout;
        double W, H;
        LtInt32 n;
        double O;
    };
    // Layout 2 both ways round (R = nH above and below W).
    const Layout layouts[] = {{1, 0.4, 0.1, 4, 0.5},  {2, 0.4, 0.1, 2, 0.5}, {2, 0.3, 0.2, 3, 0.5},
                              {3, 0.5, 0.12, 3, 0.3}, {4, 0.6, 0.1, 2, 0.5}, {1, 1.0, 0.3, 3, 0}};
    // A fixed seed repeats the same points on each run, so the point index in a failure message
    // can be looked up again.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-25, 25);
    for (const Layout &l : layouts) {
        Tiles(l.layout, l.W, l.H, l.n, l.O);
        std::ostringstream input;
        // Seventeen significant digits carry a double through text unchanged. With fewer, the
        // model would get a slightly different point, and one close to a joint could fall into the
        // neighbouring plank.
        input.precision(17);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 1000; ++i) {
            // The language leaves open which of the two draws happens first. That does no harm,
            // because the stored pair feeds both the model and the transform.
            points.emplace_back(coordinate(random), coordinate(random));
            input << "tile " << l.layout << ' ' << l.W << ' ' << l.H << ' ' << l.n << ' ' << l.O << ' '
                  << points.back().first << ' ' << points.back().second << '\n';
        }
        // All 1000 points of a layout go over in one batch, which keeps it to one model run per
        // layout.
        const std::vector<std::string> answers = Oracle(input.str());
        ASSERT_EQ(answers.size(), points.size());
        int flipped = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const std::vector<double> want = Numbers(answers[i]);
            // The six answers are s and t inside the plank, the orientation, the plank's origin in
            // s and t, and the random value.
            ASSERT_EQ(want.size(), 6u);
            // The transform overwrites its coordinates, derivatives and vectors in place, so they
            // are set up afresh for each point.
            double s = points[i].first, t = points[i].second, ds = 0.1, dt = 0.2;
            double d1[3] = {1, 2, 3}, d2[3] = {4, 5, 6};
            LtInt32 value = -1;
            LiTextureSpace2DSample state{};
            ASSERT_EQ(LiTextureSpace2DTransform(space, &state, &s, &t, &value, &ds, &dt, d1, d2), 0u);
            const std::string where = "layout " + std::to_string(l.layout) + " point " + std::to_string(i);
            EXPECT_NEAR(s, want[0], 1e-9) << where;
            EXPECT_NEAR(t, want[1], 1e-9) << where;
            EXPECT_EQ(state.orientation, static_cast<LtInt32>(want[2])) << where;
            EXPECT_NEAR(state.origin[0], want[3], 1e-9) << where;
            EXPECT_NEAR(state.origin[1], want[4], 1e-9) << where;
            EXPECT_EQ(value, static_cast<LtInt32>(want[5])) << where;
            // The derivatives are scaled to tile units and the vectors
            // swapped when the plank runs along t.
            const double H = l.layout == 1 ? l.W / l.n : l.H;
            EXPECT_NEAR(ds, 0.1 / l.W, 1e-15);
            EXPECT_NEAR(dt, 0.2 / H, 1e-15);
            // The first components are 1 and 4, so this one value tells whether the two vectors
            // were exchanged.
            EXPECT_EQ(d1[0], state.orientation ? 1 : 4) << where;
            flipped += state.orientation == 0;
        }
        // Guards against a sample that never exercises the swap: among 1000 points at least one
        // must lie on a turned plank. The staggered rows of layout 3 are exempt.
        if (l.layout != 3) {
            EXPECT_GT(flipped, 0) << "layout " << l.layout << " never turned a plank";
        }
    }
}

TEST_F(TextureSpace2DTest, ArgumentsAreCheckedWhenSetAndARefusalKeepsTheOldValue)
{
    struct Case
    {
        LtNat32 argument;
        LtData good, bad;
    };
    // The bad values cover zero, negative, NaN, infinite and very small numbers, enum values out
    // of range, and the wrong data type, such as a real for the count or an enum for the length.
    // Each is tried right after a good value for the same argument, so that there is a known value
    // to keep.
    const Case cases[] = {
        {2, Real(0.7), Real(0)},    {2, Real(0.7), Real(-1)},        {2, Real(0.7), Real(NAN)},
        {3, Real(0.2), Real(-0.1)}, {4, Count(6), Count(0)},         {4, Count(6), Count(-3)},
        {4, Count(6), Real(2)},     {5, Real(0.25), Real(INFINITY)}, {6, Real(0.01), Real(-0.01)},
        {11, Real(2), Real(1e-7)},  {2, Real(0.7), Enum(3)},         {16, Real(4), Real(1e-7)},
        {16, Real(4), Real(-5e-7)}, {14, Enum(2), Enum(3)},          {15, Real(0.5), Real(NAN)},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(LiTextureSpace2DSetArg(space, c.argument, &c.good), 0u) << c.argument;
        EXPECT_EQ(LiTextureSpace2DSetArg(space, c.argument, &c.bad), 16u) << c.argument;
        LtData now{};
        ASSERT_EQ(LiTextureSpace2DGetArg(space, c.argument, &now), 0u);
        // The value is a union, so it is compared through the member that matches the type it was
        // set with.
        if (c.good.type == LtTypeFloat) {
            EXPECT_DOUBLE_EQ(now.value.d, c.good.value.d) << c.argument;
        } else {
            EXPECT_EQ(now.value.i32, c.good.value.i32) << c.argument;
        }
    }
    // Read-only results and unknown numbers are refused; kinds outside 1-6
    // answer 2.
    EXPECT_EQ(Set(7, Real(0.5)), 16u);
    EXPECT_EQ(Set(10, Enum(1)), 16u);
    EXPECT_EQ(Set(99, Real(1)), 16u);
    // Kind 0 is what a new space reports, yet it cannot be set. A refused kind answers 2, where
    // the other arguments answer 16.
    EXPECT_EQ(Set(1, Enum(0)), 2u);
    EXPECT_EQ(Set(1, Enum(7)), 2u);
    EXPECT_EQ(Set(1, Real(3)), 2u);
    LtData kind{};
    ASSERT_EQ(LiTextureSpace2DGetArg(space, 1, &kind), 0u);
    // Still the initial 0, since none of the three attempts above may have changed it.
    EXPECT_EQ(kind.value.i32, 0);
    // An unknown number answers 2 when read, but 16 when set.
    EXPECT_EQ(LiTextureSpace2DGetArg(space, 99, &kind), 2u);
    EXPECT_EQ(LiTextureSpace2DReset(nullptr), 2u);
}

TEST_F(TextureSpace2DTest, DerivedValuesChangeOnlyAtReset)
{
    Tiles(1, 0.8, 0.1, 4, 0.5);
    // Layout 1 replaces the width by W / n at reset.
    EXPECT_DOUBLE_EQ(GetReal(3), 0.2);
    // Set without a reset on purpose. The next transform must still divide by the old length,
    // giving 1 / 0.8 = 1.25; after the reset it gives 1 / 1.6 = 0.625, and the derived width grows
    // from 0.2 to 1.6 / 4 = 0.4.
    ASSERT_EQ(Set(2, Real(1.6)), 0u);
    double s = 0.1, t = 0.1, ds = 1, dt = 1;
    ASSERT_EQ(LiTextureSpace2DTransform(space, nullptr, &s, &t, nullptr, &ds, &dt, nullptr, nullptr), 0u);
    EXPECT_DOUBLE_EQ(ds, 1 / 0.8) << "the new length took effect before reset";
    ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    // The previous call replaced these values in place, so they need their starting values again.
    ds = 1;
    s = t = 0.1;
    ASSERT_EQ(LiTextureSpace2DTransform(space, nullptr, &s, &t, nullptr, &ds, &dt, nullptr, nullptr), 0u);
    EXPECT_DOUBLE_EQ(ds, 1 / 1.6);
    EXPECT_DOUBLE_EQ(GetReal(3), 0.4);
    // A fresh space must be reset before it maps anything.
    LiTextureSpace2D *fresh = LiTextureSpace2DCreate();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(LiTextureSpace2DTransform(fresh, nullptr, &s, &t, nullptr, nullptr, nullptr, nullptr, nullptr),
              0x20000012u);
    // A space with no kind chosen can still be reset; only mapping before the first reset is an
    // error.
    EXPECT_EQ(LiTextureSpace2DReset(fresh), 0u);
    LiTextureSpace2DDestroy(fresh);
}

TEST_F(TextureSpace2DTest, HugeCoordinatesStayInsideTheRandomTable)
{
    for (LtInt32 layout = 1; layout <= 4; ++layout) {
        // The count is the largest a signed 32-bit integer holds, which drives n-based products
        // and quotients to their extremes together with the coordinates below.
        Tiles(layout, 0.4, 0.1, 2147483647, 0.5);
        // Converting NaN or an oversized double to an integer is undefined in C++, so the table
        // index has to be brought into range before any such cast. Even the finite 4e15 matters:
        // divided by a width of 0.1 it is 4e16, where neighbouring doubles are 8 apart and a row
        // number has no exact neighbour.
        const double points[][2] = {
            {1e300, -1e300}, {-1e18, 3}, {NAN, 1}, {INFINITY, -INFINITY}, {4e15, 4e15}};
        for (const auto &p : points) {
            double s = p[0], t = p[1];
            LtInt32 random = -1;
            ASSERT_EQ(LiTextureSpace2DTransform(space, nullptr, &s, &t, &random, nullptr, nullptr, nullptr,
                                                nullptr),
                      0u);
            // Only the random value is checked, as the mapped coordinates have no useful expected
            // value for such input.
            EXPECT_TRUE(random >= 0 && random < 1000) << layout << ' ' << p[0] << ' ' << p[1];
        }
    }
}

TEST_F(TextureSpace2DTest, TheRandomTableLeavesTheSharedGeneratorAlone)
{
    // Seeding twice with the same number makes the sequence start over. If creating or resetting a
    // space drew from the shared generator, the draw after it would no longer equal the first one.
    LiRandomInitialise(77);
    const int32_t first = LiRandomInt32();
    LiRandomInitialise(77);
    LiTextureSpace2D *other = LiTextureSpace2DCreate();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(LiTextureSpace2DReset(other), 0u);
    EXPECT_EQ(LiRandomInt32(), first);
    LiTextureSpace2DDestroy(other);
}

TEST_F(TextureSpace2DTest, AffineMapsAgreeWithTheModel)
{
    struct Map
    {
        const char *name;
        double a[6];
        // True when a01 or a10 is not zero. It selects which derivative result is expected, not
        // how the point itself is mapped.
        bool general;
    };
    const Map maps[] = {{"scale", {2, 0, 0, 0.5, 0.25, -3}, false},
                        {"shear", {1, 0, 0.75, 1, 0, 0}, true},
                        {"rotation", {0.6, 0.8, -0.8, 0.6, 1.5, 2.5}, true},
                        {"mirror", {-1, 0, 0, 3, 0.1, 0.2}, false}};
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(-50, 50);
    for (const Map &m : maps) {
        Affine(m.a);
        std::ostringstream input;
        input.precision(17);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 1000; ++i) {
            points.emplace_back(coordinate(random), coordinate(random));
            input << "affine";
            // Sent in the order a00 a01 a10 a11 a30 a31, the same order that Affine reads.
            for (double v : m.a)
                input << ' ' << v;
            input << ' ' << points.back().first << ' ' << points.back().second << '\n';
        }
        const std::vector<std::string> answers = Oracle(input.str());
        ASSERT_EQ(answers.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const std::vector<double> want = Numbers(answers[i]);
            double s = points[i].first, t = points[i].second, ds = 1, dt = 1;
            LtInt32 value = -1;
            ASSERT_EQ(LiTextureSpace2DTransform(space, nullptr, &s, &t, &value, &ds, &dt, nullptr, nullptr),
                      0u);
            EXPECT_NEAR(s, want[0], 1e-12) << m.name << ' ' << i;
            EXPECT_NEAR(t, want[1], 1e-12) << m.name << ' ' << i;
            // An affine map has no planks to number, so it must overwrite the -1 with 0 rather
            // than leave it.
            EXPECT_EQ(value, 0);
            // The axis-aligned form divides the derivatives by the scales;
            // the general one without vectors zeroes them.
            EXPECT_DOUBLE_EQ(ds, m.general ? 0 : 1 / m.a[0]) << m.name;
            EXPECT_DOUBLE_EQ(dt, m.general ? 0 : 1 / m.a[3]) << m.name;
        }
    }
}

TEST_F(TextureSpace2DTest, TheGeneralMapCarriesTheDerivativeVectorsAndCachesTheCarry)
{
    const double a[6] = {1, 0.5, 0.3, 2, 1, 1};
    Affine(a);
    // Three situations: perpendicular unit vectors, an oblique pair, and a perpendicular pair of
    // unequal lengths.
    const double vectors[][6] = {{1, 0, 0, 0, 1, 0}, {0.3, -0.2, 0.9, 0.1, 0.8, -0.4}, {2, 1, 0, -1, 2, 0.5}};
    std::ostringstream input;
    input.precision(17);
    for (const auto &v : vectors) {
        input << "carry";
        for (double x : a)
            input << ' ' << x;
        for (double x : v)
            input << ' ' << x;
        // These two numbers are the ds and dt that the transform is given below, so both places
        // have to change together. The point is not sent, as the carried vectors of a linear map
        // do not depend on it.
        input << " 0.5 2\n";
    }
    const std::vector<std::string> answers = Oracle(input.str());
    ASSERT_EQ(answers.size(), 3u);
    // Each case twice: the second time C comes from the thread's cache.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < 3; ++k) {
            // Eight answers per case: three components of each carried vector, then ds and dt.
            const std::vector<double> want = Numbers(answers[k]);
            double d1[3] = {vectors[k][0], vectors[k][1], vectors[k][2]};
            double d2[3] = {vectors[k][3], vectors[k][4], vectors[k][5]};
            double s = 0.5, t = 0.25, ds = 0.5, dt = 2;
            ASSERT_EQ(LiTextureSpace2DTransform(space, nullptr, &s, &t, nullptr, &ds, &dt, d1, d2), 0u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(d1[i], want[i], 1e-12) << k << ' ' << pass;
                EXPECT_NEAR(d2[i], want[3 + i], 1e-12) << k << ' ' << pass;
            }
            EXPECT_NEAR(ds, want[6], 1e-12);
            EXPECT_NEAR(dt, want[7], 1e-12);
        }
}

TEST_F(TextureSpace2DTest, AMirroredMapFlipsTheOrientationOnEverySample)
{
    RlShaderGlobals *globals = LiShaderGetGlobals();
    ASSERT_NE(globals, nullptr);
    struct Case
    {
        double a[6];
        bool flips;
    };
    // The sign of the determinant decides. It is -1 for the first map and 0.25 - 1 = -0.75 for the
    // second, which has no negative entry at all; the third has 6 and must leave the orientation
    // alone.
    const Case cases[] = {
        {{-1, 0, 0, 1, 0, 0}, true}, {{0.5, 1, 1, 0.5, 0, 0}, true}, {{2, 0, 0, 3, 0, 0}, false}};
    for (const Case &c : cases) {
        Affine(c.a);
        // Three flips leave the value at 1, so without this the next case would start from the
        // wrong side.
        globals->textureOrientation[0] = 0;
        for (int i = 1; i <= 3; ++i) {
            double s = 0.3, t = 0.4;
            ASSERT_EQ(LiTextureSpace2DTransform(space, nullptr, &s, &t, nullptr, nullptr, nullptr, nullptr,
                                                nullptr),
                      0u);
            // A flip toggles the stored orientation rather than setting it, so samples 1, 2 and 3
            // read 1, 0, 1.
            EXPECT_EQ(globals->textureOrientation[0], c.flips ? i % 2 : 0) << c.a[0] << ' ' << i;
        }
    }
}

TEST_F(TextureSpace2DTest, ASingularTwoDimensionalPartIsRefusedAtReset)
{
    // Invertible as a 4 x 4 matrix, singular in its 2D part.
    const double m[16] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    LtTransform transform = LiTransformDefine(m);
    ASSERT_NE(transform, nullptr);
    ASSERT_EQ(Set(1, Enum(5)), 0u);
    ASSERT_EQ(Set(12, RlDataPointer(transform)), 0u);
    EXPECT_EQ(LiTextureSpace2DReset(space), 10u);
    LiTransformDestroy(transform);
    // No transform at all is the identity.
    LiTextureSpace2D *plain = LiTextureSpace2DCreate();
    LtData five = Enum(5);
    ASSERT_EQ(LiTextureSpace2DSetArg(plain, 1, &five), 0u);
    ASSERT_EQ(LiTextureSpace2DReset(plain), 0u);
    double s = 0.3, t = -0.7;
    ASSERT_EQ(LiTextureSpace2DTransform(plain, nullptr, &s, &t, nullptr, nullptr, nullptr, nullptr, nullptr),
              0u);
    // Compared exactly, because the identity must not introduce any rounding.
    EXPECT_EQ(s, 0.3);
    EXPECT_EQ(t, -0.7);
    LiTextureSpace2DDestroy(plain);
}

TEST_F(TextureSpace2DTest, ReplicatedRowsInsetAndShiftAndACopyWorks)
{
    std::vector<unsigned char> pixels(64 * 256 * 3, 128);
    RlTexture *texture = RlTextureBuild(0, 0, pixels.data(), 0, 3, 64, 256, 0, nullptr);
    ASSERT_NE(texture, nullptr);
    // The model queries and the closing check have 256 written into them, so the height has to
    // survive the build unchanged.
    ASSERT_EQ(texture->height, 256u);
    ASSERT_EQ(Set(1, Enum(6)), 0u);
    EXPECT_EQ(LiTextureSpace2DReset(space), 2u) << "reset without a texture";
    ASSERT_EQ(Set(13, RlDataPointer(texture)), 0u);
    struct Case
    {
        LtInt32 mode;
        double scale, offset;
    };
    // The last case has offset 0 and scale 1. Its query is sent with mode 0 although the space is
    // set to mode 1.
    const Case cases[] = {{1, 0.5, 0.3}, {2, 2, -0.25}, {1, 1, 0}};
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> coordinate(-8, 8);
    for (const Case &c : cases) {
        ASSERT_EQ(Set(14, Enum(c.mode)), 0u);
        ASSERT_EQ(Set(15, Real(c.offset)), 0u);
        ASSERT_EQ(Set(16, Real(c.scale)), 0u);
        ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
        // Copied after the reset and never reset itself, so the copy has to take over the derived
        // values as well as the arguments.
        LiTextureSpace2D *copy = LiTextureSpace2DCopy(space);
        ASSERT_NE(copy, nullptr);
        std::ostringstream input;
        input.precision(17);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 200; ++i) {
            points.emplace_back(coordinate(random), coordinate(random));
            // An offset of 0 turns the rows off.
            input << "replicate " << (c.offset == 0 ? 0 : c.mode) << ' ' << c.scale << ' ' << c.offset
                  << " 256 64 " << points.back().first << ' ' << points.back().second << '\n';
        }
        const std::vector<std::string> answers = Oracle(input.str());
        ASSERT_EQ(answers.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const std::vector<double> want = Numbers(answers[i]);
            for (LiTextureSpace2D *s : {space, copy}) {
                double a = points[i].first, b = points[i].second, ds = 1, dt = 1;
                ASSERT_EQ(LiTextureSpace2DTransform(s, nullptr, &a, &b, nullptr, &ds, &dt, nullptr, nullptr),
                          0u);
                EXPECT_NEAR(a, want[0], 1e-12) << c.mode << ' ' << i;
                EXPECT_NEAR(b, want[1], 1e-12) << c.mode << ' ' << i;
                // Here the derivative is multiplied by the scale, whereas the tile and
                // axis-aligned maps divide.
                EXPECT_DOUBLE_EQ(ds, c.scale);
            }
        }
        LiTextureSpace2DDestroy(copy);
    }
    // Mode 1 on a 256-high texture: a point at the bottom of a row moves up
    // by 2/256.
    ASSERT_EQ(Set(14, Enum(1)), 0u);
    ASSERT_EQ(Set(15, Real(0.5)), 0u);
    ASSERT_EQ(Set(16, Real(1)), 0u);
    ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    // The point is at the very bottom of row 3. Its s moves by the offset times the row, 0.5 x 3 =
    // 1.5, giving 1.75, and its t is inset to 3.0078125.
    double s = 0.25, t = 3;
    ASSERT_EQ(LiTextureSpace2DTransform(space, nullptr, &s, &t, nullptr, nullptr, nullptr, nullptr, nullptr),
              0u);
    EXPECT_DOUBLE_EQ(t, 3 + 2.0 / 256);
    EXPECT_DOUBLE_EQ(s, 0.25 + 1.5);
    RlTextureRelease(texture, 0);
}

TEST_F(TextureSpace2DTest, ACopyKeepsItsFamilyAndItsOwnSlot)
{
    const double a[6] = {1, 0.5, 0.3, 2, 1, 1};
    Affine(a);
    LiTextureSpace2D *copy = LiTextureSpace2DCopy(space);
    ASSERT_NE(copy, nullptr);
    LtData transform{};
    ASSERT_EQ(LiTextureSpace2DGetArg(copy, 12, &transform), 0u);
    ASSERT_NE(transform.value.ptr, nullptr);
    double m[16];
    ASSERT_EQ(LiTransformGetMatrix(static_cast<LtTransform>(transform.value.ptr), m), 0u);
    // Entry 4 is a10, the third of the six numbers, so the copy holds the same matrix.
    EXPECT_EQ(m[4], 0.3);
    // Reading argument 12 hands the caller a handle of its own to destroy. The copy goes on to map
    // points after this.
    LiTransformDestroy(static_cast<LtTransform>(transform.value.ptr));
    double s1 = 2, t1 = 3, s2 = 2, t2 = 3;
    ASSERT_EQ(
        LiTextureSpace2DTransform(space, nullptr, &s1, &t1, nullptr, nullptr, nullptr, nullptr, nullptr), 0u);
    ASSERT_EQ(LiTextureSpace2DTransform(copy, nullptr, &s2, &t2, nullptr, nullptr, nullptr, nullptr, nullptr),
              0u);
    // Exact equality holds because both spaces run the same arithmetic on the same matrix.
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(t1, t2);
    // Each affine record holds a slot of the image table of its own.
    const LtNat32 slots = RlShadingContextGet()->imageShaderTable.textureSpaceSlotCount;
    // A lower bound rather than an exact count, since only the space and its copy are known to
    // hold a slot here.
    EXPECT_GE(slots, 2u);
    LiTextureSpace2DDestroy(copy);
}

TEST_F(TextureSpace2DTest, TheFilterWithoutAFootprintMarksTheJointBand)
{
    Tiles(3, 1, 0.25, 1, 0);
    // Tiles has already reset the space without this joint width, hence the second reset.
    ASSERT_EQ(Set(6, Real(0.1)), 0u);
    ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    RlShaderGlobals *globals = LiShaderGetGlobals();
    ASSERT_NE(globals, nullptr);
    // ja = 0.05 along the plank, jc = 0.05 x 4 = 0.2 across it.
    struct Case
    {
        double s, t, coverage;
    };
    // A point is in the joint when it is within 0.05 of a plank end or 0.2 of a side, in tile
    // units. t = 0.02 gives 0.08 and is in it, t = 0.06 gives 0.24 and is clear, and t = 0.24
    // gives 0.96, past 1 - 0.2. The last case is the middle of another plank.
    const Case cases[] = {{0.5, 0.125, 0}, {0.02, 0.125, 1}, {0.97, 0.125, 1}, {0.5, 0.02, 1},
                          {0.5, 0.24, 1},  {0.5, 0.06, 0},   {1.5, 0.375, 0}};
    for (const Case &c : cases) {
        globals->s = c.s;
        globals->t = c.t;
        ASSERT_EQ(LiTextureSpace2DFilter(space), 0u);
        EXPECT_EQ(GetReal(7), c.coverage) << c.s << ' ' << c.t;
        EXPECT_EQ(GetReal(9), 1.0);
        LtData code{};
        ASSERT_EQ(LiTextureSpace2DGetArg(space, 10, &code), 0u);
        EXPECT_EQ(code.value.i32, 0);
    }
    // The other families have no filter.
    ASSERT_EQ(Set(1, Enum(6)), 0u);
    EXPECT_EQ(LiTextureSpace2DFilter(space), 0u);
}

TEST_F(TextureSpace2DTest, ThreadsShareASpaceAndKeepTheirOwnState)
{
    const double a[6] = {1, 0.5, 0.3, 2, 1, 1};
    Affine(a);
    LiTextureSpace2D *tiles = LiTextureSpace2DCreate();
    ASSERT_NE(tiles, nullptr);
    const std::pair<LtNat32, LtData> arguments[] = {{1, Enum(3)},  {2, Real(1)}, {3, Real(0.25)},
                                                    {4, Count(1)}, {5, Real(0)}, {6, Real(0.1)}};
    for (const auto &[argument, value] : arguments)
        ASSERT_EQ(LiTextureSpace2DSetArg(tiles, argument, &value), 0u);
    ASSERT_EQ(LiTextureSpace2DReset(tiles), 0u);
    // Each thread carries its own vectors through the general map and
    // filters its own footprint into its default state.
    auto run = [&](int k, std::vector<double> &out) {
        for (int i = 0; i < 200; ++i) {
            double d1[3] = {1 + 0.01 * k, 0.1 * (i % 7), 0.2}, d2[3] = {-0.3, 1, 0.05 * k};
            double s = 0.01 * i, t = 0.02 * k, ds = 0.5, dt = 0.25;
            if (LiTextureSpace2DTransform(space, nullptr, &s, &t, nullptr, &ds, &dt, d1, d2) != 0)
                return;
            out.insert(out.end(), {s, t, ds, dt, d1[0], d1[1], d1[2], d2[0], d2[1], d2[2]});
            // In the order s low, s high, t low, t high. The width grows with k from 0.1 to 0.8,
            // so a thread reading another's default state would generally see a different
            // coverage.
            const double box[4] = {0.005 * i, 0.005 * i + 0.1 * (k + 1), 0.1, 0.12};
            LtData coverage{};
            if (RlTextureSpace2DFilterBox(tiles, nullptr, box) != 0 ||
                LiTextureSpace2DGetArg(tiles, 7, &coverage) != 0)
                return;
            out.push_back(coverage.value.d);
        }
    };
    // The expected results are computed first, one k after another on the main thread. Both outer
    // vectors are sized in advance, so each worker writes to its own element and needs no lock for
    // it.
    std::vector<std::vector<double>> want(8), seen(8);
    for (int k = 0; k < 8; ++k)
        run(k, want[k]);
    // Starts at 1, a failure, so a worker that never stored its status cannot pass for a success.
    std::vector<LtStatus> copied(8, 1);
    std::mutex contexts;
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> workers;
    for (int k = 0; k < 8; ++k)
        workers.emplace_back([&, k] {
            // Making and freeing thread contexts is serialised here: the
            // light pool's teardown races on a system control when eight
            // threads free their contexts at once. Sampling runs in parallel.
            std::unique_lock<std::mutex> lock(contexts);
            copied[k] = LiContextCopy();
            // Released before sampling. Holding it through run would put the workers back in
            // single file and the test would no longer exercise sharing.
            lock.unlock();
            if (copied[k] == 0)
                run(k, seen[k]);
            lock.lock();
            LiContextDestroy();
        });
    for (std::thread &w : workers)
        w.join();
    // Ends the threaded section only once the workers have been joined.
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(copied[k], 0u);
        // Each of the 200 steps adds ten transformed numbers and one coverage. Without this check,
        // two runs that failed at the same step would compare equal.
        ASSERT_EQ(want[k].size(), 200u * 11);
        EXPECT_EQ(seen[k], want[k]) << "thread " << k;
    }
    LiTextureSpace2DDestroy(tiles);
}

TEST_F(TextureSpace2DTest, TheFilterOverAFootprintWeighsTheJointsAndNamesTheEdge)
{
    // Planks 1 x 0.25, joints 0.1: ja = 0.05 along, jc = 0.2 across.
    Tiles(3, 1, 0.25, 1, 0);
    ASSERT_EQ(Set(6, Real(0.1)), 0u);
    ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
    struct Case
    {
        const char *name;
        double s, t, widthS, widthT;
        double coverage, fraction, scale;
        LtInt32 code;
    };
    // The expected coverages divide by 0.9 of the footprint's width. Over the far end, that is
    // 0.05 of joint out of 0.9 x 0.2 = 0.18. Over the near side, 0.1 / 0.25 = 0.4 in tile units
    // becomes 0.36, with 0.2 of it joint. Only the footprint wider than the plank expects a scale
    // other than 1.
    const Case cases[] = {
        {"inside", 0.5, 0.125, 0.2, 0.05, 0, 0, 1, 0},
        {"over the far end", 0.95, 0.125, 0.2, 0.05, 0.05 / 0.18, 0.13 / 0.36, 1, 1},
        {"wider than the plank", 0.5, 0.125, 2, 0.05, 0.1 * (1 - 0.5 / 1.8) + (0.05 / 1.8) * (0.5 / 1.8),
         1.3 / 3.6, 0.75 / 1.8, 1},
        {"over the near side", 0.5, 0.26, 0.05, 0.1, 0.2 / 0.36, 0.32 / 0.72, 1, 4},
    };
    for (const Case &c : cases) {
        const double box[4] = {c.s - c.widthS / 2, c.s + c.widthS / 2, c.t - c.widthT / 2,
                               c.t + c.widthT / 2};
        LiTextureSpace2DSample state{};
        ASSERT_EQ(RlTextureSpace2DFilterBox(space, &state, box), 0u) << c.name;
        EXPECT_NEAR(state.coverage, c.coverage, 1e-12) << c.name;
        EXPECT_NEAR(state.edgeFraction, c.fraction, 1e-12) << c.name;
        EXPECT_NEAR(state.edgeScale, c.scale, 1e-12) << c.name;
        EXPECT_EQ(state.edgeCode, c.code) << c.name;
        ASSERT_EQ(state.cornerCount, 4);
        // Corners in tile units from the plank's origin.
        EXPECT_NEAR(state.cornerS[1] - state.cornerS[0], c.widthS, 1e-12) << c.name;
        EXPECT_NEAR(state.cornerT[2] - state.cornerT[1], c.widthT / 0.25, 1e-12) << c.name;
        EXPECT_NEAR((state.cornerS[0] + state.cornerS[1]) / 2, state.tileS, 1e-12) << c.name;
    }
    // Into the default state, readable as arguments.
    const double box[4] = {0.85, 1.05, 0.1, 0.15};
    ASSERT_EQ(RlTextureSpace2DFilterBox(space, nullptr, box), 0u);
    EXPECT_NEAR(GetReal(7), 0.05 / 0.18, 1e-12);
    EXPECT_NEAR(GetReal(8), 0.13 / 0.36, 1e-12);
    LtData code{};
    ASSERT_EQ(LiTextureSpace2DGetArg(space, 10, &code), 0u);
    EXPECT_EQ(code.value.i32, 1);
}

} // namespace
