// Emission sets: creation checks, pre-processing onto the regular grid,
// folding of partial plane ranges, the default emission look-up and the
// flux integral, and copies through the test light.
#include "ProTestKit.h"

#include <cmath>
#include <vector>

namespace
{

// Angle arrays are in degrees while the steps come out in radians, so the 90-degree grid below is
// expected to have a step of kPi / 2.
constexpr double kPi = 3.14159265358979323846;

using EmissionSet = ProTestKit;

TEST_F(EmissionSet, OnePlaneUniformSetIntegratesToFourPi)
{
    const double cones[] = {0, 90, 180};
    const double values[] = {1, 1, 1};
    RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, 3, cones, values, kRlEmissionTypeC);
    ASSERT_NE(set, nullptr);
    double peak = 0, flux = 0;
    // The peak is the largest intensity and the flux is the intensity integrated over the sphere:
    // 2 pi times the integral of sine, which is 2. A trapezoid rule over value times sine on these
    // three angles would give only about 9.87, so the 1e-12 tolerance demands that the sine be
    // integrated properly within each interval.
    ASSERT_EQ(LiDefaultGonioNormaliseFunc(set, &peak, &flux), 0u);
    EXPECT_EQ(set->coneCount, 3u);
    EXPECT_DOUBLE_EQ(set->coneStep, kPi / 2);
    EXPECT_DOUBLE_EQ(peak, 1);
    EXPECT_NEAR(flux, 4 * kPi, 1e-12);
    // The normalise step pre-processed it, saying so before and after.
    EXPECT_EQ(RecordedWith(1015).size(), 1u);
    EXPECT_EQ(RecordedWith(1016).size(), 1u);
    EXPECT_EQ(LiEmissionSetDestroy(set), 0u);
}

TEST_F(EmissionSet, FineStepGridReachesOneEightyAndIsZeroOutsideTheData)
{
    // Twenty uneven angles whose smallest gap, 2.5 degrees, sets the grid: 180 / 2.5 + 1 = 73 cone
    // angles.
    std::vector<double> cones = {0, 2.5, 5};
    for (double a = 10; a <= 90; a += 5)
        cones.push_back(a);
    std::vector<double> values(cones.size(), 7);
    RlEmissionSet *set =
        LiEmissionSetCreate(1, nullptr, LtNat32(cones.size()), cones.data(), values.data(), 0);
    ASSERT_NE(set, nullptr);
    // Pre-processing works in place: the counts and arrays read from the set below are already
    // those of the grid.
    ASSERT_EQ(LiEmissionSetPreProcess(set), 0u);
    ASSERT_EQ(set->coneCount, 73u);
    EXPECT_DOUBLE_EQ(set->cones[72], 180);
    // The data ends at 90 degrees, which is grid index 36 and still reads 7; the next angle, 92.5,
    // must read 0 and not repeat the last value. The 0.001 margin absorbs rounding in the grid
    // angles.
    for (LtNat32 c = 0; c < 73; ++c)
        EXPECT_EQ(set->values[c], set->cones[c] > 90.001 ? 0 : 7) << set->cones[c];
    LiEmissionSetDestroy(set);
}

TEST_F(EmissionSet, CreationRefusesBadAnglesWithItsDiagnostic)
{
    const double values[6] = {};
    struct Case
    {
        LtNat32 planes;
        std::vector<double> planeAngles;
        std::vector<double> cones;
        LtNat32 flags;
        LtNat32 message;
    };
    // Angles must rise strictly, so a repeated 10 is refused just as falling planes are. Two cone
    // angles give 1013 and a single one 1176. The -5 and 95 rows do rise, so only the range of
    // their type can refuse them: type C does not go below 0, type B not above 90.
    const Case cases[] = {
        {1, {}, {0, 10, 10}, 0, 1014},
        {1, {}, {0, 10}, 0, 1013},
        {1, {}, {0}, 0, 1176},
        {1, {}, {-5, 0, 10}, kRlEmissionTypeC, 1014},
        {1, {}, {-90, 0, 95}, kRlEmissionTypeB, 1014},
        {2, {10, 5}, {0, 10, 20}, 0, 1014},
    };
    for (const Case &c : cases) {
        // Message 1014 recurs in several rows, so without clearing, the count of one per row would
        // add up.
        Recorded().clear();
        EXPECT_EQ(LiEmissionSetCreate(c.planes, c.planeAngles.data(), LtNat32(c.cones.size()), c.cones.data(),
                                      values, c.flags),
                  nullptr);
        EXPECT_EQ(RecordedWith(c.message).size(), 1u) << c.message;
    }
}

TEST_F(EmissionSet, ResamplingARegularSetKeepsItsAnglesAndValues)
{
    std::vector<double> cones, values;
    // The values grow as a square, so a grid shifted by one angle or a doubled step would show up
    // in the values as well as in the angles.
    for (int i = 0; i <= 36; ++i) {
        cones.push_back(5.0 * i);
        values.push_back(100 + i * i);
    }
    RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, 37, cones.data(), values.data(), 0);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(LiEmissionSetPreProcess(set), 0u);
    ASSERT_EQ(set->coneCount, 37u);
    for (int i = 0; i <= 36; ++i) {
        EXPECT_DOUBLE_EQ(set->cones[i], cones[i]);
        EXPECT_DOUBLE_EQ(set->values[i], values[i]);
    }
    LiEmissionSetDestroy(set);
}

// Quadrant data (planes 0 to 90): plane 300 folds to 360 - 300 = 60.
TEST_F(EmissionSet, QuadrantDataFoldsPlaneThreeHundredToSixty)
{
    const double planes[] = {0, 30, 60, 90};
    const double cones[] = {0, 90, 180};
    // One row of three per plane, constant along the cone angle, so the result depends on the
    // folded plane alone.
    const double values[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    RlEmissionSet *set = LiEmissionSetCreate(4, planes, 3, cones, values, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_DOUBLE_EQ(RlEmissionSetInterpolate(*set, 300, 45), 3);
    EXPECT_DOUBLE_EQ(RlEmissionSetInterpolate(*set, 60, 45), 3);
    // Plane 45 lies midway between plane 30, which holds 2, and plane 60, which holds 3.
    EXPECT_DOUBLE_EQ(RlEmissionSetInterpolate(*set, 135, 45), 2.5); // 180 - 135 = 45
    LiEmissionSetDestroy(set);
}

// A type B set over planes -90 to 90 emits nothing behind: every frame
// direction whose type B plane angle lies between 90 and 270.
TEST_F(EmissionSet, TypeBSetIsDarkBehind)
{
    const double planes[] = {-90, 0, 90};
    const double cones[] = {-90, 0, 90};
    const double values[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
    RlEmissionSet *set = LiEmissionSetCreate(3, planes, 3, cones, values, kRlEmissionTypeB);
    ASSERT_NE(set, nullptr);
    for (double plane = 0; plane < 360; plane += 15)
        for (double cone = 5; cone < 180; cone += 10) {
            const double d = 0.017453292519943295;
            // The type B plane angle turns about the x axis, so only y and z are needed. Plane 90
            // with cone 85 gives h = 85, in front; cone 95 gives h = 95, behind.
            const double y = std::sin(cone * d) * std::sin(plane * d), z = std::cos(cone * d);
            double h = std::atan2(y, z) / d;
            // atan2 answers from -180 to 180; the shift brings plane 270 with cone 85 from -85 to
            // 275, which counts as in front.
            if (h < 0)
                h += 360;
            const double got = RlEmissionSetInterpolate(*set, plane, cone);
            // Directions within 0.01 degree of the edges at 90 and 270 are left unchecked, since
            // rounding could put them on either side of the jump from 5 to 0.
            if (h > 90.01 && h < 269.99) {
                EXPECT_EQ(got, 0) << plane << " " << cone;
            } else if (h < 89.99 || h > 270.01) {
                EXPECT_NEAR(got, 5, 1e-9) << plane << " " << cone;
            }
        }
    LiEmissionSetDestroy(set);
}

// A copied pre-processed set keeps its steps, so the test light's copy
// reads the same intensities as the original.
TEST_F(EmissionSet, CopiedLightReadsTheSameIntensities)
{
    const double planes[] = {0, 90, 180, 270, 360};
    const double cones[] = {0, 45, 90, 135, 180};
    std::vector<double> values;
    for (int p = 0; p < 5; ++p)
        for (int c = 0; c < 5; ++c)
            values.push_back(10 + p * (4 - p) + c);
    // The term p * (4 - p) gives 0, 3, 4, 3, 0, so planes 0 and 360, which are the same direction,
    // hold equal rows.
    RlEmissionSet *set = LiEmissionSetCreate(5, planes, 5, cones, values.data(), 0);
    ASSERT_NE(set, nullptr);
    // Creation takes no power, so it is set on the finished set; the copy has to carry it along.
    set->power = 1234;
    TestGonioLight light;
    light.set = set;
    // This must run before the copy is taken, because it is what fills in the steps that the copy
    // is checked for.
    ASSERT_EQ(LiDefaultGonioNormaliseFunc(set, &light.peak, &light.flux), 0u);
    TestGonioLight copy = light.CopyLight();
    ASSERT_NE(copy.set, nullptr);
    EXPECT_EQ(copy.set->power, 1234);
    EXPECT_EQ(copy.set->coneStep, set->coneStep);
    // The angles are in radians here, stop just short of 2 pi and pi, and mostly fall between grid
    // angles, so interpolation is compared too. Equality is exact because both lights hold the
    // same numbers.
    for (double p = 0.05; p < 6.2; p += 0.37)
        for (double c = 0.02; c < 3.1; c += 0.29)
            EXPECT_EQ(copy.Intensity(p, c), light.Intensity(p, c));
    // Both lights are freed, which only works because the copy holds a set of its own.
    EXPECT_EQ(copy.Free(), 0u);
    EXPECT_EQ(light.Free(), 0u);
    // Null is answered according to the return type: the status 0x40000012, a null set, or an
    // intensity of 0.
    EXPECT_EQ(LiEmissionSetDestroy(nullptr), 0x40000012u);
    EXPECT_EQ(LiEmissionSetCopy(nullptr), nullptr);
    EXPECT_EQ(LiDefaultGonioNormaliseFunc(nullptr, nullptr, nullptr), 0x40000012u);
    EXPECT_EQ(LiDefaultGonioEmissionFunc(nullptr, 0, 0), 0);
}

} // namespace

TEST_F(EmissionSet, AStepTooFineForAnyGridIsRefusedBeforeItIsCounted)
{
    // 1e-30 degrees would make a grid of 1.8e32 cone angles: the count is
    // refused before it is converted to a whole number.
    const double cones[] = {0, 1e-30, 180}, values[] = {1, 2, 3};
    RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, 3, cones, values, kRlEmissionTypeC);
    // Creation accepts the tiny gap, since the angles rise and stay in range; only pre-processing
    // has to refuse it.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(LiEmissionSetPreProcess(set), 0x40000006u);
    EXPECT_EQ(RecordedWith(1017).size(), 1u);
    // A refused set stays as it was created, unmarked and with its three angles, so it can still
    // be destroyed normally.
    EXPECT_EQ(set->flags & kRlEmissionPreProcessed, 0u);
    EXPECT_EQ(set->coneCount, 3u);
    LiEmissionSetDestroy(set);
}
