// Light fall-off laws and their inverses, fall-off applied to a light's
// samples, and the pixel saturation level with its controls.
#include "ImageShadingFixture.h"

#include <cmath>

namespace
{

// The answer when the laws have no finite value to give: a distance or level of zero or less under
// laws 4 and 5, for instance, or an inverse asked without a law.
constexpr double kFar = 1e20;

// Taking the value by copy gives temporaries such as RlDataReal(4) an address that LiControlSet
// can read. Its status goes back unchanged, so a case can expect a refusal too.
LtStatus SetShading(LtNat32 code, LtData value)
{
    return LiControlSet(code, &value);
}

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r;
    d.value.v[1] = g;
    d.value.v[2] = b;
    return d;
}

} // namespace

// The rows give law 2 as 1 / (1 + d), law 3 as 1 / (1 + q), law 4 as 1 / d and law 5 as 1 / q;
// other modes answer 1. With d = 3 and q = 9, law 2 answers 0.25 and law 3 answers 0.1. Since q is
// passed apart from d, the row with d = 2 and q = 0 shows that law 5 looks at q alone.
TEST(LightFallOff, LawsAnswerTheirValuesAndDegenerateDistancesAnswerFar)
{
    struct
    {
        LtNat32 mode;
        double d, q, expected;
    } const cases[] = {
        {2, 3, 9, 0.25}, {3, 3, 9, 0.1},  {4, 4, 16, 0.25}, {5, 4, 16, 0.0625}, {2, 0, 0, 1},
        {3, 0, 0, 1},    {4, 0, 0, kFar}, {4, -1, 1, kFar}, {5, 2, 0, kFar},    {5, 0, -4, kFar},
        {1, 3, 9, 1},    {7, 3, 9, 1},    {0, 3, 9, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.d << " " << c.q);
        EXPECT_DOUBLE_EQ(LiLightFallOff(c.mode, nullptr, c.d, c.q), c.expected);
    }
}

// Each law is solved for d: level 0.25 under law 2 gives 1 / 0.25 - 1 = 3, and level 0.0625 under
// law 5 gives 1 / sqrt(0.0625) = 4.
TEST(LightFallOff, InversesAnswerTheDistanceAndFarWithoutALaw)
{
    struct
    {
        LtNat32 mode;
        double level, expected;
    } const cases[] = {
        {2, 0.25, 3}, {3, 0.1, 3},   {4, 0.25, 4},   {5, 0.0625, 4}, {2, 1, 0},
        {2, 0, kFar}, {4, -1, kFar}, {1, 0.5, kFar}, {7, 0.5, kFar}, {5, 0, kFar},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.level);
        // Doubles near 1e20 lie thousands apart, so for the far rows this tolerance demands exact
        // equality.
        EXPECT_NEAR(LiLightInverseFallOff(c.mode, nullptr, c.level), c.expected, 1e-12);
    }
}

// The tolerance grows with d, so the small and the large distances are held to the same relative
// precision.
TEST(LightFallOff, InverseOfTheFallOffGivesTheDistanceBack)
{
    for (LtNat32 mode : {2u, 3u, 4u, 5u})
        for (double d : {0.1, 0.5, 1.0, 2.5, 10.0, 37.0}) {
            SCOPED_TRACE(testing::Message() << mode << " " << d);
            const double level = LiLightFallOff(mode, nullptr, d, d * d);
            EXPECT_NEAR(LiLightInverseFallOff(mode, nullptr, level), d, 1e-12 * d);
            // Factor 1 and no cut-off, which make the extended laws equal the plain ones.
            const double k[2] = {1, 0};
            EXPECT_NEAR(LiLightExtendedInverseFallOff(mode, k, LiLightExtendedFallOff(mode, k, d, d * d)), d,
                        1e-12 * d);
        }
}

// The factor k multiplies the distance term: law 2 with k = 2 and d = 3 answers 1 / (1 + 6) = 1/7.
// A distance beyond a positive r answers 0 whatever the mode, even for mode 9, which has no law.
// An r of zero or less means no cut-off.
TEST(LightFallOff, ExtendedLawsScaleByKAndCutOffBeyondR)
{
    struct
    {
        LtNat32 mode;
        double k, r, d, q, expected;
    } const cases[] = {
        {2, 2, 0, 3, 9, 1.0 / 7},
        {3, 0.5, 0, 2, 4, 1.0 / 3},
        // The factor scales only the laws with a constant term.
        {4, 2, 0, 4, 16, 0.25},
        {5, 2, 0, 4, 16, 0.0625},
        {2, 1, 10, 12, 144, 0},
        {9, 1, 10, 12, 144, 0},
        // At the cut-off itself light still arrives.
        {2, 1, 10, 10, 100, 1.0 / 11},
        {4, 1, 0, 0, 0, kFar},
        {5, 1, -1, 2, 0, kFar},
        {9, 1, 0, 3, 9, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " k " << c.k << " r " << c.r << " d " << c.d);
        const double parameters[2] = {c.k, c.r};
        EXPECT_DOUBLE_EQ(LiLightExtendedFallOff(c.mode, parameters, c.d, c.q), c.expected);
    }
    // Without parameters the answer is 1, not the 1/13 that law 2 would give at distance 12.
    EXPECT_EQ(LiLightExtendedFallOff(2, nullptr, 12, 144), 1.0);
}

// Law 2 with k = 0.5 and level 0.1 gives (10 - 1) / 0.5 = 18, which a cut-off of 20 leaves alone
// and one of 4 reduces to 4. A level of zero or less is decided before the cut-off: level -1 with
// r = 5 still answers far.
TEST(LightFallOff, ExtendedInversesDivideByKAndStopAtTheCutOff)
{
    struct
    {
        LtNat32 mode;
        double k, r, level, expected;
    } const cases[] = {
        {3, 2, 0, 0.5, 0.5},
        {2, 2, 0, 0.25, 1.5},
        {2, 0.5, 4, 0.1, 4},
        {2, 0.5, 20, 0.1, 18},
        {4, 2, 0, 0.2, 5},
        {5, 1, 0, 0.25, 2},
        {5, 1, 1.5, 0.25, 1.5},
        {2, 1, 0, 0, kFar},
        {2, 1, 5, -1, kFar},
        // No law: far, and so the cut-off when there is one.
        {8, 1, 0, 0.5, kFar},
        {8, 1, 5, 0.5, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " k " << c.k << " r " << c.r << " x " << c.level);
        const double parameters[2] = {c.k, c.r};
        EXPECT_NEAR(LiLightExtendedInverseFallOff(c.mode, parameters, c.level), c.expected, 1e-12);
    }
    // Null parameters answer far, although plain law 2 would give 1 for this level.
    EXPECT_EQ(LiLightExtendedInverseFallOff(2, nullptr, 0.5), kFar);
}

TEST_F(ImageShadingTest, SamplesOfALightAreScaledByItsFallOff)
{
    struct
    {
        LtNat32 type;
        double expected;
    } const cases[] = {{1, 1.0}, {2, 1.0 / 3}, {3, 0.2}, {4, 0.5}, {5, 0.25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        LtGenericLight l = LiLightGenericLightCreate(4, 0);
        ASSERT_NE(l, nullptr);
        l->thirdType = 1;
        l->fallOffType = c.type;
        // Static members of a local class convert to plain function pointers, as the method table
        // needs, but they cannot use the test's local variables.
        struct Maker
        {
            static LtStatus Prepare(void *, RlLightSampleState **out)
            {
                // The state is static because its address is handed out and must outlive the call;
                // it is reset for every light.
                static RlLightSampleState state{};
                state = RlLightSampleState{};
                *out = &state;
                return 0;
            }
            static LtStatus Next(void *, RlLightSampleState *, LtLightSample *sample, LtNat32 *more)
            {
                *sample = LiLightSampleCreate();
                // A colour of 1 makes the sampled colour equal the fall-off factor itself.
                // Distance 2 and its square 4 then give 1/3 for type 2, 1/5 for type 3 and 1/4 for
                // type 5.
                for (double &component : (*sample)->colour)
                    component = 1;
                (*sample)->distance[0] = 2;
                (*sample)->distance[1] = 4;
                *more = 0;
                return 0;
            }
        };
        ASSERT_EQ(LiLightSetMethod(l, 0, reinterpret_cast<LtFunc>(Maker::Prepare)), 0u);
        ASSERT_EQ(LiLightSetMethod(l, 2, reinterpret_cast<LtFunc>(Maker::Next)), 0u);
        ASSERT_EQ(LiLightGenericLightInitialise(l), 0u);
        const double point[3] = {0, 0, 0};
        LtLightSample ring = nullptr;
        // Only methods 0 and 2 are set here; method 19 is fetched after initialising and draws its
        // sample through them.
        auto sample = reinterpret_cast<RlLightSampleFunc>(LiLightGetMethod(l, 19));
        ASSERT_EQ(sample(l, 0, 0, 0, point, nullptr, &ring), 0u);
        ASSERT_NE(ring, nullptr);
        for (double component : ring->colour)
            EXPECT_DOUBLE_EQ(component, c.expected);
        LiLightSampleDestroy(ring);
        LiLightGenericLightDestroy(l);
    }
}

TEST_F(ImageShadingTest, SaturationControlsStoreAndAnswerTheirValues)
{
    // The first reads come before any set, so they pin the defaults: the flag on and the colour
    // white.
    LtData value{};
    ASSERT_EQ(LiControlGet(0x50019, &value), 0u);
    EXPECT_EQ(value.value.i32, 1);
    ASSERT_EQ(LiControlGet(0x5001A, &value), 0u);
    EXPECT_EQ(value.type, static_cast<LtNat32>(LtTypeColour));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(value.value.v[i], 1.0);
    ASSERT_EQ(SetShading(0x50019, RlDataNat32(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(SetShading(0x5001A, Colour(2, 3, 4)), 0u);
    ASSERT_EQ(LiControlGet(0x50019, &value), 0u);
    EXPECT_EQ(value.value.i32, 0);
    ASSERT_EQ(LiControlGet(0x5001A, &value), 0u);
    EXPECT_EQ(value.value.v[0], 2.0);
    EXPECT_EQ(value.value.v[1], 3.0);
    EXPECT_EQ(value.value.v[2], 4.0);
    // A colour that is not a number is refused and changes nothing.
    EXPECT_EQ(SetShading(0x5001A, Colour(1, NAN, 1)), 0x20000012u);
    // The middle component is the one that was not a number, so it would show a partial store.
    ASSERT_EQ(LiControlGet(0x5001A, &value), 0u);
    EXPECT_EQ(value.value.v[1], 3.0);
}

// Sources are tried in order: the fixed colour when 0x50019 is off, then the tones, the clamp
// ceiling, and last the foreground and background, which add up to 0.5 + 0.75 = 1.25 when both are
// set. The scaled form divides by 256 before the inverse tones run, so the first tone row gives 4
// / 256 - 0.75 = -0.734375 and not 3.25 / 256.
TEST_F(ImageShadingTest, SaturationComesFromTheFirstSourceThatApplies)
{
    LtShader bg = Made(kRlBackgroundClass, "test background");
    LtShader fg = Made(kRlForegroundClass, "test foreground");
    LtShader a = Made(kRlToneClass, "tone A"), b = Made(kRlToneClass, "tone B");
    ASSERT_EQ(SetShading(0x5000F, RlDataReal(0.5)), 0u);
    ASSERT_EQ(SetShading(0x50010, RlDataReal(0.75)), 0u);
    struct
    {
        const char *what;
        bool automatic, clamp, tones, background, foreground;
        double value, scaled;
    } const cases[] = {
        {"fixed colour", false, true, true, true, true, 2, 2.0 / 256},
        // Tone A adds 0.25 and tone B 0.5; their inverses take them off
        // the clamp ceiling 4 (or off 1 without clamping).
        {"inverse tones of the ceiling", true, true, true, false, false, 3.25, 4.0 / 256 - 0.75},
        {"inverse tones of 1", true, false, true, false, false, 0.25, 1.0 / 256 - 0.75},
        {"clamp ceiling", true, true, false, true, true, 4, 4.0 / 256},
        {"foreground over background", true, false, false, true, true, 1.25, 1.25 / 256},
        {"foreground alone", true, false, false, false, true, 0.75, 0.75 / 256},
        {"background alone", true, false, false, true, false, 0.5, 0.5 / 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetShading(0x50019, RlDataNat32(c.automatic, LtTypeBoolean)), 0u);
        // The fixed colour and the ceiling are set in every row, so the rows that switch them off
        // prove they are ignored.
        ASSERT_EQ(SetShading(0x5001A, Colour(2, 2, 2)), 0u);
        ASSERT_EQ(SetShading(0x50008, RlDataNat32(c.clamp, LtTypeBoolean)), 0u);
        ASSERT_EQ(SetShading(0x5000E, RlDataReal(4)), 0u);
        ASSERT_EQ(LiToneListSet(c.tones ? ToneList({a, b}) : nullptr), 0u);
        ASSERT_EQ(LiBackgroundSet(c.background ? bg : nullptr), 0u);
        ASSERT_EQ(LiForegroundSet(c.foreground ? fg : nullptr), 0u);
        RecordDiagnostics();
        // No row expects -1, so an output left unwritten fails.
        double value[3] = {-1, -1, -1}, scaled[3] = {-1, -1, -1};
        EXPECT_EQ(LiPixelSaturationValue(value), 0u);
        EXPECT_EQ(RlPixelSaturationScaled(scaled), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(value[i], c.value) << i;
            EXPECT_DOUBLE_EQ(scaled[i], c.scaled) << i;
        }
        EXPECT_TRUE(Recorded().empty());
    }
    LiBackgroundSet(nullptr);
    LiForegroundSet(nullptr);
}

// With clamping off and no tones, background or foreground, the call reports 0x20000002 yet still
// fills in a usable white. The diagnostic it posts carries a different status, 0x20000000.
TEST_F(ImageShadingTest, SaturationWithNoSourceFallsBackAndSaysSo)
{
    ASSERT_EQ(SetShading(0x50008, RlDataNat32(0, LtTypeBoolean)), 0u);
    RecordDiagnostics();
    double value[3] = {}, scaled[3] = {};
    EXPECT_EQ(LiPixelSaturationValue(value), 0x20000002u);
    for (double v : value)
        EXPECT_EQ(v, 1.0);
    auto posted = RecordedWith(1155);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000000u);
    EXPECT_EQ(posted[0].module, 5u);

    EXPECT_EQ(RlPixelSaturationScaled(scaled), 0x20000002u);
    // This is 1/256, which a double holds exactly, so plain equality is enough.
    for (double v : scaled)
        EXPECT_EQ(v, 0.00390625);
    posted = RecordedWith(100);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000000u);
    EXPECT_EQ(posted[0].module, 5u);
    ASSERT_EQ(posted[0].arguments.size(), 2u);
    EXPECT_STREQ(posted[0].arguments[0].value.str, "sh_falof.cpp");
    // Only the sign is checked, so the number itself may change without breaking the test.
    EXPECT_GT(posted[0].arguments[1].value.i32, 0);
}
