// Noise and turbulence of the three families: against an independent numpy
// model that draws its own tables from its own model of the kit generator,
// and the properties the families promise (periods, the lattice value of
// gradient noise, octave limits), with the family and impulse controls.
#include "ShadingFixture.h"
#include "si_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace
{

// Brackets each test with building and freeing the noise tables, and reaches the family and
// impulse settings through control calls that take a code and a typed LtData. A noise value comes
// by three routes that the tests compare: slot functions such as LiNoise3, which follow the
// installed family; a family's own functions, called directly; and rows written by the reference
// script. Family and impulse count are state shared by later calls, so a slot result means
// something only once the family, and for sparse noise the count, is known.
class NoiseTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, so the noise tables are made and
        // freed while it still stands.
        ShadingTest::SetUp();
        ASSERT_EQ(RlNoiseInitialise(), 0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(RlNoiseTerminate(), 0u);
        ShadingTest::TearDown();
    }
    static LtStatus SetFamily(LtNat32 family)
    {
        LtData value = RlDataNat32(family, LtTypeEnum);
        // The status is handed back unchecked because refused values pass through here too: family
        // 3 returns 0x20000012.
        return RlNoiseTypeSet(0x50009, &value);
    }
    static LtStatus SetImpulses(LtNat32 impulses)
    {
        LtData value = RlDataNat32(impulses);
        return RlSparseConvSetImpulses(0x5000A, &value);
    }
    static LtNat32 Family()
    {
        LtData value{};
        // EXPECT is needed here, since a fatal ASSERT returns without a value and cannot stand in
        // a function that returns one.
        EXPECT_EQ(RlNoiseTypeGet(0x50009, &value), 0u);
        EXPECT_EQ(value.type, LtTypeEnum);
        return value.value.n32;
    }
};

// Noise 1D, 2D, 3D and turbulence 1D, 2D, 3D through the slots.
double Evaluate(int kind, const double *p, LtInt32 octaves)
{
    // Kinds 1 to 3 are the noise dimension and ignore octaves; 4 to 6 are turbulence of dimension
    // kind - 3, so 5 is 2D. The default also takes a number out of range, so callers check kind
    // first.
    switch (kind) {
    case 1:
        return LiNoise1(p[0]);
    case 2:
        return LiNoise2(p[0], p[1]);
    case 3:
        return LiNoise3(p);
    case 4:
        return LiTurbulence1(p[0], octaves);
    case 5:
        return LiTurbulence2(p[0], p[1], octaves);
    default:
        return LiTurbulence3(p, octaves);
    }
}

TEST_F(NoiseTest, EveryFamilyAgreesWithAnIndependentModel)
{
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array.
    char folder[] = "/tmp/noisereferenceXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The folder goes however the test ends.
    struct Remove
    {
        const char *path;
        // A failed ASSERT returns from the test body, which still runs this destructor. The object
        // is made only after mkdtemp has succeeded, so path names a real folder.
        ~Remove() { std::filesystem::remove_all(path); }
    } remove{folder};
    const std::string out = std::string(folder) + "/noise.txt";
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishader/tests/noise_reference.py " + out + " 10000";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    int family = 0, kind = 0, octaves = 0;
    LtNat32 impulses = 0;
    double p[3] = {}, expected = 0;
    // Kinds count from 1, so column 0 stays unused and six kinds need seven columns.
    int counts[3][7] = {};
    int negative = 0, nonZero = 0;
    // Reading stops at the end of the file and just as quietly at the first field that does not
    // parse; the counts after the loop catch output that is cut short.
    while (answers >> family >> kind >> octaves >> impulses >> p[0] >> p[1] >> p[2] >> expected) {
        // Must precede the increment below, which uses both numbers as array indices.
        ASSERT_TRUE(family >= 0 && family <= 2 && kind >= 1 && kind <= 6);
        ASSERT_EQ(SetFamily(static_cast<LtNat32>(family)), 0u);
        ASSERT_EQ(SetImpulses(impulses), 0u);
        const double got = Evaluate(kind, p, octaves);
        ASSERT_NEAR(got, expected, 1e-12)
            << "family " << family << " kind " << kind << " octaves " << octaves << " impulses " << impulses
            << " at " << p[0] << ' ' << p[1] << ' ' << p[2];
        ++counts[family][kind];
        negative += p[0] < 0 || p[1] < 0 || p[2] < 0;
        nonZero += expected != 0;
    }
    for (int f = 0; f < 3; ++f)
        for (int k = 1; k <= 6; ++k)
            EXPECT_GE(counts[f][k], 10000) << f << ' ' << k;
    // Agreement would prove little if the rows held no negative coordinates or only zero answers,
    // so both must have occurred.
    EXPECT_GT(negative, 0);
    EXPECT_GT(nonZero, 0);
}

TEST_F(NoiseTest, GradientNoiseIsPointSixTimesPointEightFiveAtLatticePoints)
{
    // Gradient noise proper vanishes at whole coordinates, which leaves the constant 0.6 * 0.85 =
    // 0.51. The points include both signs and the edges of the 256 period.
    const double lattice[][3] = {{0, 0, 0}, {1, 2, 3}, {-7, 5, -300}, {255, 256, -256}, {1000, -1, 17}};
    for (const auto &p : lattice) {
        EXPECT_DOUBLE_EQ(LiNoise3Perlin(p), 0.51) << p[0] << ' ' << p[1] << ' ' << p[2];
        EXPECT_DOUBLE_EQ(LiNoise1Perlin(p[0]), 0.51);
        EXPECT_DOUBLE_EQ(LiNoise2Perlin(p[0], p[1]), 0.51);
    }
    // Between lattice points it varies.
    const double inside[3] = {0.3, 0.7, 0.1};
    EXPECT_NE(LiNoise3Perlin(inside), 0.51);
}

TEST_F(NoiseTest, PeriodsAreTwoHundredFiftySixAndFiveHundredTwelve)
{
    // Points whose coordinates are exact in binary, so shifting by a period
    // leaves the same fractions.
    const double points[][3] = {{0.25, 0.5, 0.75}, {-3.125, 7.5, -0.375}, {100.0625, -50.5, 3.875}};
    struct
    {
        const char *name;
        RlNoise3Func noise;
        double period;
    } const families[] = {{"classic", LiNoise3Classic, 512}, {"gradient", LiNoise3Perlin, 256}};
    for (const auto &f : families)
        for (const auto &p : points)
            for (int axis = 0; axis < 3; ++axis) {
                double shifted[3] = {p[0], p[1], p[2]};
                shifted[axis] += f.period;
                EXPECT_EQ(f.noise(shifted), f.noise(p)) << f.name << " axis " << axis;
                // Half a period is not a period.
                shifted[axis] -= f.period / 2;
                // Taking half back from the full shift leaves, for the first point's x, 0.25 + 256
                // = 256.25 in the classic family and 0.25 + 128 = 128.25 in the gradient one.
                EXPECT_NE(f.noise(shifted), f.noise(p)) << f.name << " axis " << axis;
            }
    // A negative coordinate is brought one period up: -1 and 511 agree.
    EXPECT_EQ(LiNoise1Classic(-1.0), LiNoise1Classic(511.0));
    // Fractions are lifted the same way: -0.5 + 512 = 511.5, and in 2D -1.25 + 512 = 510.75.
    EXPECT_EQ(LiNoise1Classic(-0.5), LiNoise1Classic(511.5));
    EXPECT_EQ(LiNoise2Classic(-1.25, 3.5), LiNoise2Classic(510.75, 3.5));
}

TEST_F(NoiseTest, OctaveCountsAboveNineAndBelowZeroActAsTen)
{
    const double p[3] = {1.37, -2.71, 0.577};
    struct
    {
        const char *name;
        RlTurbulence3Func turbulence;
    } const families[] = {{"classic", LiTurbulence3Classic},
                          {"gradient", LiTurbulence3Perlin},
                          {"sparse", LiTurbulence3SparseConv}};
    for (const auto &f : families) {
        SCOPED_TRACE(f.name);
        const double ten = f.turbulence(p, 10);
        EXPECT_EQ(f.turbulence(p, 15), ten);
        EXPECT_EQ(f.turbulence(p, -1), ten);
        // Zero is a valid count, not one out of range: no octaves are summed.
        EXPECT_EQ(f.turbulence(p, 0), 0.0);
        // Shows that the tenth octave adds something; without this, a limit of nine would pass the
        // equalities above.
        EXPECT_NE(f.turbulence(p, 9), ten);
        EXPECT_GT(ten, 0.0);
    }
    // One octave is the absolute noise itself.
    EXPECT_EQ(LiTurbulence3Perlin(p, 1), std::fabs(LiNoise3Perlin(p)));
    EXPECT_EQ(LiTurbulence1Classic(p[0], 1), std::fabs(LiNoise1Classic(p[0])));
}

TEST_F(NoiseTest, TheFamilyControlInstallsItsSixFunctions)
{
    EXPECT_EQ(Family(), 1u);
    const double p[3] = {0.3, 1.7, -2.2};
    EXPECT_EQ(LiNoise3(p), LiNoise3Perlin(p));
    struct
    {
        LtNat32 family;
        RlNoise1Func n1;
        RlNoise2Func n2;
        RlNoise3Func n3;
        RlTurbulence1Func t1;
        RlTurbulence2Func t2;
        RlTurbulence3Func t3;
    } const cases[] = {
        {0, LiNoise1Classic, LiNoise2Classic, LiNoise3Classic, LiTurbulence1Classic, LiTurbulence2Classic,
         LiTurbulence3Classic},
        {2, LiNoise1SparseConv, LiNoise2SparseConv, LiNoise3SparseConv, LiTurbulence1SparseConv,
         LiTurbulence2SparseConv, LiTurbulence3SparseConv},
        {1, LiNoise1Perlin, LiNoise2Perlin, LiNoise3Perlin, LiTurbulence1Perlin, LiTurbulence2Perlin,
         LiTurbulence3Perlin},
    };
    // Family 1 is the starting one, so its row comes last, where it has to replace family 2 to
    // pass.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.family);
        ASSERT_EQ(SetFamily(k.family), 0u);
        EXPECT_EQ(Family(), k.family);
        // Slots 0 to 2 hold noise and 3 to 5 turbulence, each by rising dimension, as untyped
        // LtFunc pointers; hence the casts.
        EXPECT_EQ(context->noise[0], reinterpret_cast<LtFunc>(k.n1));
        EXPECT_EQ(context->noise[1], reinterpret_cast<LtFunc>(k.n2));
        EXPECT_EQ(context->noise[2], reinterpret_cast<LtFunc>(k.n3));
        EXPECT_EQ(context->noise[3], reinterpret_cast<LtFunc>(k.t1));
        EXPECT_EQ(context->noise[4], reinterpret_cast<LtFunc>(k.t2));
        EXPECT_EQ(context->noise[5], reinterpret_cast<LtFunc>(k.t3));
        EXPECT_EQ(LiTurbulence2(p[0], p[1], 4), k.t2(p[0], p[1], 4));
    }
    // An unknown family is refused and changes nothing.
    ASSERT_EQ(SetFamily(0), 0u);
    // 3 is the first value past the range. Family 0 is in force here, so a refusal that fell back
    // to the starting family 1 would show.
    for (LtNat32 bad : {3u, 0xFFFFFFFFu, 100u}) {
        EXPECT_EQ(SetFamily(bad), 0x20000012u) << bad;
        EXPECT_EQ(Family(), 0u);
        EXPECT_EQ(context->noise[2], reinterpret_cast<LtFunc>(LiNoise3Classic));
    }
    // A plug-in's own function in one slot serves that call alone.
    auto half = [](double) { return 0.5; };
    // The unary plus turns the captureless lambda into a plain function pointer, which the cast
    // needs.
    ASSERT_EQ(LiCallBackSet(0x50009, reinterpret_cast<LtFunc>(+half)), 0u);
    EXPECT_EQ(LiNoise1(12.0), 0.5);
    EXPECT_EQ(LiNoise3(p), LiNoise3Classic(p));
}

TEST_F(NoiseTest, TheImpulseCountGoesUpToOneThousand)
{
    struct
    {
        LtNat32 impulses;
        LtStatus status;
        LtNat32 kept;
    } const cases[] = {
        {0, 0, 0}, {1000, 0, 1000}, {1001, 0x20000012, 1000}, {0xFFFFFFFF, 0x20000012, 1000}, {7, 0, 7}};
    // The rows share state and must run in order: 1001 is refused and leaves the 1000 set by the
    // row before.
    for (const auto &k : cases) {
        EXPECT_EQ(SetImpulses(k.impulses), k.status) << k.impulses;
        LtData value{};
        ASSERT_EQ(RlSparseConvGetImpulses(0x5000A, &value), 0u);
        EXPECT_EQ(value.type, LtTypeNat32);
        EXPECT_EQ(value.value.n32, k.kept);
    }
    const double p[3] = {0.4, 0.6, 0.2};
    ASSERT_EQ(SetImpulses(0), 0u);
    EXPECT_EQ(LiNoise3SparseConv(p), 0.0);
    ASSERT_EQ(SetImpulses(1000), 0u);
    EXPECT_GT(LiNoise3SparseConv(p), 0.0);
    // Each control answers for its own code only.
    LtData one = RlDataNat32(1);
    // The value 1 is valid for both controls, so only the code can cause these refusals.
    EXPECT_EQ(RlSparseConvSetImpulses(0x50009, &one), 0x20000012u);
    EXPECT_EQ(RlNoiseTypeSet(0x5000A, &one), 0x20000012u);
}

TEST_F(NoiseTest, TablesAreTheSameAfterEveryInitialise)
{
    const double points[][3] = {{0.3, 1.7, -2.2}, {-40.5, 3.25, 9.75}};
    double before[3][2];
    // Called directly, these do not depend on which family is installed.
    RlNoise3Func families[3] = {LiNoise3Classic, LiNoise3Perlin, LiNoise3SparseConv};
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 2; ++i)
            before[f][i] = families[f](points[i]);
    ASSERT_EQ(RlNoiseTerminate(), 0u);
    // With the tables gone the noise answers zero.
    EXPECT_EQ(LiNoise3Perlin(points[0]), 0.0);
    // Other users of the generator draw in between.
    LiRandomInitialise(12345);
    for (int i = 0; i < 1000; ++i)
        LiRandomFloat();
    // The generator now has another seed and position, so equal values below mean the tables do
    // not depend on the state it was left in.
    ASSERT_EQ(RlNoiseInitialise(), 0u);
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(families[f](points[i]), before[f][i]) << f << ' ' << i;
}

TEST_F(NoiseTest, CoordinatesWithoutALatticeCellGiveZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One bad axis is enough, whichever it is. 1e300 is finite but far beyond any integer type, so
    // it has no cell index either.
    const double bad[][3] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}, {1e300, 1, 1}};
    for (const auto &p : bad)
        for (RlNoise3Func f : {LiNoise3Classic, LiNoise3Perlin, LiNoise3SparseConv}) {
            EXPECT_EQ(f(p), 0.0);
            EXPECT_EQ(LiTurbulence3Classic(p, 8), 0.0);
        }
}

} // namespace
