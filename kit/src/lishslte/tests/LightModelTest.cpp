// What the lights make of their arguments and how they light points:
// intensity units, the shadow-type rule, colour temperature, photometric
// colours, fall-off, the spot's cone, the distant direction and the
// ambient colour; each against the value the light law gives by hand, the
// black-body colour against the published chromaticity of CIE illuminant
// A, and the spot's beam solid angle against scipy's quadrature.
#include "LightFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace
{

using LightModelTest = LightTest;

// Solid angle of the whole sphere. Lumens on a point light are divided by it, and the power of the
// point and eye lights is their colour times it.
constexpr double kFourPi = 12.566370614359172;

// The photometric conversion of x for a colour inside [0, 1].
void Photometric(const double *c, double x, double *out)
{
    const double luminance = 47.1 * c[0] + 117.2 * c[1] + 14.7 * c[2];
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] * x / luminance;
}

// The tolerance is absolute and applies to each component. A mismatch is reported with its index
// and the test goes on, so one run shows all three.
void ExpectColour(const LtData &got, const double *want, double tolerance, const char *what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got.value.v[i], want[i], tolerance) << what << " " << i;
}

// Spot uniform 4, point uniform 1, distant uniform 2: the light colour.
LtNat32 ColourUniform(const std::string &light)
{
    // Other names fall through to 0, the index at which the ambient light keeps its colour. On a
    // spot, uniform 0 is the axis instead, so a wrong name here reads another quantity.
    return light == "spot" ? 4 : light == "point" ? 1 : light == "distant" ? 2 : 0;
}

// An unknown unit must not make the reset fail. The reset puts 0 in the argument, reports the
// change once and lights with the plain product of intensity and colour.
TEST_F(LightModelTest, UnknownUnitsPrepareAsKitUnitsAfterOneWarning)
{
    // Index of "intensity units" in each list, and the value outside its set.
    const struct
    {
        const char *light;
        // Value 1, candela, is in the set of the spot and the point but outside that of the
        // distant light, which is why the distant light appears twice.
        LtNat32 index, units;
    } kCases[] = {{"spot", 17, 7}, {"point", 13, 7}, {"distant", 12, 1}, {"distant", 12, 7}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.light) + " " + std::to_string(c.units));
        LtShader s = Light(c.light);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SetReal(s, "intensity", 2), 0u);
        ASSERT_EQ(Set(s, "colour", Triple(LtTypeColour, 0.5, 0.25, 1)), 0u);
        // Recording starts after the valid arguments are set and before the bad one is stored, so
        // the single warning counted below belongs to this case.
        RecordDiagnostics();
        // Written by list index instead of through Set by name, so the value outside the set is
        // still there when the reset looks at it.
        Store(s, c.index, RlDataNat32(c.units, LtTypeEnum));
        ASSERT_EQ(LiShaderReset(s), 0u);
        const auto warnings = RecordedWith(943);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].status, 0x20000000u);
        EXPECT_EQ(warnings[0].module, 73u);
        // The text that goes with the warning is the name of the light.
        EXPECT_EQ(Texts(943), c.light);
        EXPECT_EQ(Arg(s, "intensity units").value.n32, 0u);
        // Intensity 2 times (0.5, 0.25, 1), with no photometric scaling.
        const double want[3] = {1, 0.5, 2};
        ExpectColour(Uniform(s, ColourUniform(c.light)), want, 1e-12, "colour");
        // Prepared again, the value is 0 and nothing is reported.
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(RecordedWith(943).size(), 1u);
    }
}

// The resolution decides the type on each reset: 0 gives type 2 and a positive value gives type 1.
// The test leaves "shadow type" itself unset, so the adjustment is the reset's work.
TEST_F(LightModelTest, ShadowResolutionZeroAsksForRayTracedShadows)
{
    for (const char *light : {"spot", "point", "distant"}) {
        SCOPED_TRACE(light);
        LtShader s = Light(light);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Record(s)->shadowType, 1u);
        const struct
        {
            // The steps run in order on one shader. The second 0 checks that a type already turned
            // to 2 stays there, 256 checks the way back to 1, and 512 that 1 is then kept.
            LtInt32 resolution;
            LtNat32 type;
        } kSteps[] = {{0, 2}, {0, 2}, {256, 1}, {512, 1}};
        for (const auto &step : kSteps) {
            LtData r{};
            r.type = LtTypeInt32;
            r.value.i32 = step.resolution;
            ASSERT_EQ(Set(s, "shadow resolution", r), 0u);
            ASSERT_EQ(LiShaderReset(s), 0u);
            EXPECT_EQ(Record(s)->shadowType, step.type) << step.resolution;
            // The distant light's argument keeps the adjusted type.
            if (std::string(light) == "distant") {
                EXPECT_EQ(Arg(s, "shadow type").value.n32, step.type) << step.resolution;
            }
        }
    }
}

// Sets each shared argument to a value other than zero, resets, and reads the light's record, then
// switches two of them off to see that their bits are cleared and not merely added to.
TEST_F(LightModelTest, RecordFieldsFromTheArguments)
{
    for (const char *light : {"spot", "point", "distant"}) {
        SCOPED_TRACE(light);
        LtShader s = Light(light);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SetWord(s, "shadows", LtTypeBoolean, 1), 0u);
        ASSERT_EQ(SetWord(s, "shadow type", LtTypeEnum, 2), 0u);
        ASSERT_EQ(SetWord(s, "shadow transparency", LtTypeBitfield, 3), 0u);
        ASSERT_EQ(SetWord(s, "shadow acceleration", LtTypeBitfield, 0x12), 0u);
        ASSERT_EQ(SetWord(s, "scattering", LtTypeBoolean, 1), 0u);
        // The distant light is left out for "fall off" and "forwards"; its record is expected to
        // show fall-off type 1 and no forwards bit.
        const bool positioned = std::string(light) != "distant";
        if (positioned) {
            ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 3), 0u);
            ASSERT_EQ(SetWord(s, "forwards", LtTypeBoolean, 1), 0u);
        }
        ASSERT_EQ(LiShaderReset(s), 0u);
        // The pointer is fetched once and read again after the second reset, so a reset has to
        // update the record in place.
        LtGenericLight l = Record(s);
        EXPECT_EQ(l->castsShadows, 1u);
        EXPECT_EQ(l->shadowType, 2u);
        // The field names differ from the argument names: "shadow transparency" arrives in
        // shadowFlagsSource and "shadow acceleration" in lightFlags.
        EXPECT_EQ(l->shadowFlagsSource, 3u);
        EXPECT_EQ(l->lightFlags, 0x12u);
        // Scattering is 0x1 and forwards 0x4; the positioned lights also carry 0x2, which no
        // argument here controls. That makes 0x1 + 0x2 + 0x4 = 0x7, against 0x1 for the distant
        // light.
        EXPECT_EQ(l->flags, positioned ? 0x7u : 0x1u);
        EXPECT_EQ(l->fallOffType, positioned ? 3u : 1u);
        // Off again: the scattering and forwards bits go, bit 1 stays.
        ASSERT_EQ(SetWord(s, "scattering", LtTypeBoolean, 0), 0u);
        if (positioned) {
            ASSERT_EQ(SetWord(s, "forwards", LtTypeBoolean, 0), 0u);
        }
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(l->flags, positioned ? 0x2u : 0x0u);
    }
}

// Runs one point light through temperatures and units at intensity 3. The temperature acts from
// 150 upwards and on colours inside [0, 1]; the photometric units turn a colour outside that range
// to black, while kit units keep it.
TEST_F(LightModelTest, ColourTemperatureAndUnits)
{
    const double pale[3] = {0.5, 0.8, 1.0};
    double body[3];
    // The black-body colour on white. The table multiplies it by colour and intensity, so this
    // test also relies on the temperature acting as a plain factor per component.
    RlStLightTemperature(std::array<double, 3>{1, 1, 1}.data(), 4000, body);
    double photometric[3], lumen[3], kilo[3];
    Photometric(pale, 3, photometric);
    // A point light spreads its lumens over the whole sphere, so 3 lumens count as 3 / (4 pi)
    // candela. Kilolumens go the same way with 3000.
    Photometric(pale, 3 / kFourPi, lumen);
    Photometric(pale, 3000 / kFourPi, kilo);
    const struct
    {
        const char *what;
        // The rows for units use 0, which is below 150 and so leaves the colour as given.
        double temperature;
        LtNat32 units;
        double colour[3];
        double want[3];
    } kCases[] = {
        {"below 150 keeps the colour", 100, 0, {0.5, 0.8, 1.0}, {1.5, 2.4, 3.0}},
        {"149.9 keeps it too", 149.9, 0, {0.5, 0.8, 1.0}, {1.5, 2.4, 3.0}},
        {"black body times the colour",
         4000,
         0,
         {0.5, 0.8, 1.0},
         {1.5 * body[0], 2.4 * body[1], 3 * body[2]}},
        {"a colour outside [0, 1] ignores the temperature", 4000, 0, {2, 1, 1}, {6, 3, 3}},
        {"candela", 0, 1, {0.5, 0.8, 1.0}, {photometric[0], photometric[1], photometric[2]}},
        {"kilocandela",
         0,
         2,
         {0.5, 0.8, 1.0},
         {1000 * photometric[0], 1000 * photometric[1], 1000 * photometric[2]}},
        {"lumen over 4 pi", 0, 3, {0.5, 0.8, 1.0}, {lumen[0], lumen[1], lumen[2]}},
        {"kilolumen over 4 pi", 0, 4, {0.5, 0.8, 1.0}, {kilo[0], kilo[1], kilo[2]}},
        {"(2, 1, 1) in candela is black", 0, 1, {2, 1, 1}, {0, 0, 0}},
        {"(2, 1, 1) in kit units", 0, 0, {2, 1, 1}, {6, 3, 3}},
        {"a black colour in candela is black", 0, 1, {0, 0, 0}, {0, 0, 0}},
    };
    LtShader s = Light("point");
    ASSERT_NE(s, nullptr);
    // The same shader serves all the rows, so each row sets all four arguments. Leaving one out
    // would let the temperature or units of the row before leak into the next.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetReal(s, "intensity", 3), 0u);
        ASSERT_EQ(SetReal(s, "colour temperature", c.temperature), 0u);
        ASSERT_EQ(SetWord(s, "intensity units", LtTypeEnum, c.units), 0u);
        ASSERT_EQ(Set(s, "colour", Triple(LtTypeColour, c.colour[0], c.colour[1], c.colour[2])), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        ExpectColour(Uniform(s, 1), c.want, 1e-12, c.what);
    }
    // The black-body colour changes with the temperature.
    double hot[3];
    RlStLightTemperature(std::array<double, 3>{1, 1, 1}.data(), 9000, hot);
    // A hotter body is bluer, so the ratio of blue to red must rise from 4000 to 9000.
    EXPECT_GT(hot[2] / hot[0], body[2] / body[0]);
}

// The rule on its own: statuses and the colours that never become inf or
// NaN (a black colour and a zero solid angle divide by nothing).
TEST_F(LightModelTest, ColourLawStatusesAndDivisions)
{
    const double white[3] = {1, 1, 1}, black[3] = {0, 0, 0}, bright[3] = {2, 1, 1};
    // Calls the rule directly, without a shader, so that its status and its output can be checked
    // together. A black result is not in itself an error: a black colour, a solid angle of zero or
    // less, or a negative intensity in candela gives 0 with status 0.
    const struct
    {
        const char *what;
        const double *colour;
        double intensity, solidAngle;
        LtNat32 units;
        bool distant;
        // 18 is 0x12, the same low bits as in 0x20000012. A bright colour over a zero solid angle
        // returns 18 while white over it returns 0, so the colour's range is reported even where
        // the solid angle alone would give black.
        LtStatus status;
        // True when all three components must be exactly 0; otherwise they need only be finite.
        // With kit units 1e300 is still representable and is kept, while 2 * 1e308 overflows and
        // the whole colour becomes black, including the components that would fit.
        bool black;
    } kCases[] = {
        {"black in candela", black, 10, kFourPi, 1, false, 0, true},
        {"black in lux", black, 10, 1, 5, true, 0, true},
        {"lumen over a zero solid angle", white, 10, 0, 3, false, 0, true},
        {"kilolumen over a zero solid angle", white, 10, 0, 4, false, 0, true},
        {"lumen over a negative solid angle", white, 10, -1, 3, false, 0, true},
        {"lumen over a NaN solid angle", white, 10, std::nan(""), 3, false, 0, true},
        {"zero solid angle, bright colour", bright, 10, 0, 3, false, 18, true},
        {"bright colour in candela", bright, 10, kFourPi, 1, false, 18, true},
        {"negative intensity in candela", white, -10, kFourPi, 1, false, 0, true},
        {"lux on a point light", white, 10, kFourPi, 5, false, 0x20000012, true},
        {"candela on a distant light", white, 10, 1, 1, true, 0x20000012, true},
        {"units 7", white, 10, kFourPi, 7, false, 0x20000012, true},
        {"huge kit units", white, 1e300, kFourPi, 0, false, 0, false},
        {"overflowing product", bright, 1e308, kFourPi, 0, false, 0x20000012, true},
        {"foot-candles", white, 1, 1, 8, true, 0, false},
    };
    for (const auto &c : kCases) {
        // Starts at -1 so that a component the rule leaves unwritten fails the check for 0 in the
        // black cases.
        double out[3] = {-1, -1, -1};
        // The third argument is the temperature; 0 keeps the black-body factor out of these cases.
        EXPECT_EQ(RlStLightColour(c.colour, c.intensity, 0, c.solidAngle, c.units, c.distant, out), c.status)
            << c.what;
        for (double v : out) {
            EXPECT_TRUE(std::isfinite(v)) << c.what;
            if (c.black) {
                EXPECT_EQ(v, 0.0) << c.what;
            }
        }
    }
    double footCandles[3], lux[3];
    RlStLightColour(white, 1, 0, 1, 8, true, footCandles);
    // One foot-candle is 10.76391042 lux, so unit 8 at intensity 1 and unit 5 at that intensity
    // must give the same colour.
    RlStLightColour(white, 10.76391042, 0, 1, 5, true, lux);
    EXPECT_NEAR(footCandles[0], lux[0], 1e-15);
}

// A spot whose cone is 0 in lumen units: black, and no point lit.
TEST_F(LightModelTest, SpotInLumensWithAClosedConeIsBlack)
{
    LtShader s = Light("spot");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "cone angle", 0), 0u);
    ASSERT_EQ(SetReal(s, "intensity", 100), 0u);
    ASSERT_EQ(SetWord(s, "intensity units", LtTypeEnum, 3), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // A closed cone has solid angle 0, so 100 lumens would be divided by nothing. The reset still
    // succeeds and the colour is exactly 0, not inf or NaN.
    const LtData colour = Uniform(s, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(colour.value.v[i], 0.0);
    // The origin lies on the axis of the default spot, so it is dark because of the closed cone
    // and not because it is off to the side.
    const double P[3] = {0, 0, 0};
    EXPECT_FALSE(Lit(s, P, nullptr));
}

// Takes the light's RGB back to XYZ and compares x and y. Chromaticity is a ratio, so the
// brightness of the light cancels out and does not have to be known.
TEST_F(LightModelTest, IlluminantAAt2856Kelvin)
{
    LtShader s = Light("point");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "colour temperature", 2856), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const LtData rgb = Uniform(s, 1);
    // Back to XYZ through the inverse of the light's RGB matrix.
    const double m[3][3] = {{2.739, -1.145, -0.424}, {-1.119, 2.029, 0.033}, {0.138, -0.333, 1.105}};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cyclic indices build the cofactor with its sign already in it, and taking rows
            // from j and columns from i transposes it, as an inverse needs. For i = 0, j = 1 this
            // gives m[2][1] * m[0][2] - m[2][2] * m[0][1], which needs no extra minus.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inv[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    double xyz[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            xyz[i] += inv[i][j] * rgb.value.v[j];
    const double sum = xyz[0] + xyz[1] + xyz[2];
    // The published values have five decimals; the tolerance leaves room for the three-decimal
    // matrix.
    EXPECT_NEAR(xyz[0] / sum, 0.44757, 5e-4);
    EXPECT_NEAR(xyz[1] / sum, 0.40745, 5e-4);
}

TEST_F(LightModelTest, FallOffFourAtDistanceZero)
{
    LtShader s = Light("point");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 4), 0u);
    // The light keeps its default place at the origin, so the first point coincides with it and
    // the second is 4 away.
    const double at[3] = {0, 0, 0}, away[3] = {0, 0, -4};
    _LtLightSample sample{};
    ASSERT_TRUE(Lit(s, at, nullptr, &sample));
    // Kind 4 is 1 / distance, which has no value at 0. The factor is held at 1e20 and the
    // direction is zero, so the sample stays finite; at distance 4 the same law gives 0.25.
    EXPECT_EQ(sample.colour[0], 1e20);
    EXPECT_EQ(sample.distance[0], 0.0);
    for (double d : sample.direction)
        EXPECT_EQ(d, 0.0);
    ASSERT_TRUE(Lit(s, away, nullptr, &sample));
    EXPECT_DOUBLE_EQ(sample.colour[0], 0.25);
    // The fall-off kinds at distance 2.
    const double two[3] = {0, 2, 0};
    const struct
    {
        LtNat32 kind;
        // At distance 2 the factors are 1, 1 / (1 + 2), 1 / (1 + 4), 1 / 2 and 1 / 4.
        double factor;
    } kKinds[] = {{1, 1}, {2, 1.0 / 3}, {3, 0.2}, {4, 0.5}, {5, 0.25}};
    for (const auto &k : kKinds) {
        ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, k.kind), 0u);
        ASSERT_TRUE(Lit(s, two, nullptr, &sample)) << k.kind;
        EXPECT_DOUBLE_EQ(sample.colour[1], k.factor) << k.kind;
        double att[4];
        // The test does not reset the shader itself, so the uniform is read after Lit, by which
        // time it holds the coefficients of the new kind.
        const LtData uniform = Uniform(s, 3);
        RlStLightAttenuation(static_cast<LtInt32>(k.kind), att);
        // The attenuation is one over a polynomial in the distance, with constant, linear and
        // square terms; at distance 2 these are weighted 1, 2 and 4. It has to agree with the
        // factor found by lighting the point.
        EXPECT_DOUBLE_EQ(1 / (att[0] + att[1] * 2 + att[2] * 4), k.factor) << k.kind;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(uniform.value.v[i], att[i]) << k.kind;
    }
}

TEST_F(LightModelTest, PointLightFacingAndDistances)
{
    LtShader s = Light("point");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "location", Triple(LtTypePoint, 1, 2, 3)), 0u);
    // The point is straight below the light at distance 3, so the direction to the light is +z and
    // the cosine is the z component of the normal: 0.8 for the slanted one. The sideways normal
    // has cosine 0, which counts as not lit here, unlike with the eye light.
    const double P[3] = {1, 2, 0}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, side[3] = {1, 0, 0},
                 slant[3] = {0, 0.6, 0.8};
    _LtLightSample sample{};
    ASSERT_TRUE(Lit(s, P, up, &sample));
    EXPECT_DOUBLE_EQ(sample.diffuse, 1);
    EXPECT_DOUBLE_EQ(sample.distance[0], 3);
    // The second distance is the square of the first.
    EXPECT_DOUBLE_EQ(sample.distance[1], 9);
    EXPECT_DOUBLE_EQ(sample.direction[2], 1);
    EXPECT_FALSE(Lit(s, P, down));
    EXPECT_FALSE(Lit(s, P, side));
    ASSERT_TRUE(Lit(s, P, slant, &sample));
    EXPECT_DOUBLE_EQ(sample.diffuse, 0.8);
    ASSERT_TRUE(Lit(s, P, nullptr, &sample));
    // Without a normal there is no cosine to take, and the diffuse term is 1.
    EXPECT_EQ(sample.diffuse, 1);
    // With no normal the light writes its direction as the normal.
    EXPECT_DOUBLE_EQ(Record(s)->state.normal[2], 1);
    // Points at no finite distance are not lit: their distance would make
    // the fall-off not a number.
    ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 5), 0u);
    // The third point has finite coordinates, but the square of 1e200 exceeds the range of a
    // double, so its distance is infinite too.
    const double kNan = std::nan(""), kInf = INFINITY;
    for (const auto &far : {std::array<double, 3>{kNan, 0, 0}, std::array<double, 3>{0, kInf, 0},
                            std::array<double, 3>{1e200, 1e200, 0}})
        EXPECT_FALSE(Lit(s, far.data(), nullptr)) << far[0] << " " << far[1];
    ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 1), 0u);
    // Power: 4 pi times the light colour.
    double power[3];
    // Preset to 7 so that the 0 expected below must have been written by the query. The distant
    // light gives 1 instead, its power being per area.
    LtNat32 mark = 7;
    ASSERT_EQ(LiLightEvaluatePower(s, power, &mark), 0u);
    EXPECT_DOUBLE_EQ(power[0], kFourPi);
    EXPECT_EQ(mark, 0u);
}

// Checks which points the cone admits and with what factor. The cone angle is the full angle in
// degrees, so the limit is half of it off the axis, and the limit itself is outside.
TEST_F(LightModelTest, SpotCone)
{
    LtShader s = Light("spot");
    ASSERT_NE(s, nullptr);
    // From (0, 0, 1) down the z axis.
    const double N[3] = {0, 0, 1};
    const struct
    {
        const char *what;
        // For cone 90 the half-angle is 45 degrees: from height 1, y = 0.999 is just inside and y
        // = 1 is on the edge and dark. For cone 179 it is 89.5 degrees, and x = 57.28996 is the
        // tangent of 89 degrees, so that point is still lit.
        double cone, delta, beam;
        double P[3];
        bool lit;
        double factor;
    } kCases[] = {
        {"on the axis", 60, 5, 2, {0, 0, 0}, true, 1},
        {"inside, beam cos^2", 60, 0, 2, {0, 0.5, 0}, true, 0.8},
        {"inside, beam cos^0", 60, 0, 0, {0, 0.5, 0}, true, 1},
        {"just inside the edge", 90, 0, 0, {0, 0.999, 0}, true, 1},
        {"exactly on the outer edge", 90, 0, 0, {0, 1, 0}, false, 0},
        {"outside", 60, 5, 2, {0, 1, 0}, false, 0},
        {"behind the light", 179, 5, 2, {0, 0, 2}, false, 0},
        {"level with the light", 179, 5, 2, {5, 0, 1}, false, 0},
        {"cone 179 lights at 89 degrees", 179, 0, 0, {57.28996, 0, 0}, true, 1},
        {"cone 0 lights nothing, even on the axis", 0, 0, 0, {0, 0, 0}, false, 0},
        {"NaN cone lights nothing", std::nan(""), 0, 0, {0, 0, 0}, false, 0},
    };
    _LtLightSample sample{};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        // Stored by index, as with the unknown units, so that the NaN cone reaches the light as it
        // is.
        Store(s, 5, RlDataReal(c.cone, LtTypeFloat));
        ASSERT_EQ(SetReal(s, "cone delta angle", c.delta), 0u);
        ASSERT_EQ(SetReal(s, "beam distribution", c.beam), 0u);
        ASSERT_EQ(Lit(s, c.P, nullptr, &sample), c.lit);
        if (c.lit) {
            const double d = std::sqrt(c.P[0] * c.P[0] + c.P[1] * c.P[1] + (1 - c.P[2]) * (1 - c.P[2]));
            const double cosine = (1 - c.P[2]) / d;
            // The factor 0.8 marks the row with beam exponent 2, where the value is computed
            // afresh: y = 0.5 gives a squared distance of 1.25, so cos^2 = 1 / 1.25 = 0.8.
            EXPECT_NEAR(sample.colour[0], c.factor == 0.8 ? std::pow(cosine, 2) : c.factor, 1e-12);
            EXPECT_DOUBLE_EQ(sample.distance[0], d);
        }
    }
    (void)N;
    // The half-angle of cone 179 is 89.5 degrees; location = to points the
    // axis along +z.
    Store(s, 5, RlDataReal(179, LtTypeFloat));
    // The target is now the light's own default place, so the two give no direction and the axis
    // must fall back to +z.
    ASSERT_EQ(Set(s, "to", Triple(LtTypePoint, 0, 0, 1)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_DOUBLE_EQ(Uniform(s, 1).value.d, std::cos(89.5 * 0.017453292519943295));
    const LtData axis = Uniform(s, 0);
    EXPECT_EQ(axis.value.v[0], 0.0);
    EXPECT_EQ(axis.value.v[1], 0.0);
    EXPECT_EQ(axis.value.v[2], 1.0);
    // The outcome is the reverse of the table above, where the points below the light were lit.
    const double above[3] = {0, 0, 3}, below[3] = {0, 0, -3};
    EXPECT_TRUE(Lit(s, above, nullptr));
    EXPECT_FALSE(Lit(s, below, nullptr));
    // A surface facing away is not lit by a spot.
    const double P[3] = {0, 0, 3}, away[3] = {0, 0, 1}, towards[3] = {0, 0, -1};
    EXPECT_FALSE(Lit(s, P, away));
    EXPECT_TRUE(Lit(s, P, towards));
}

// The penumbra lies inside the cone: with cone 60 and delta 10 the light is full up to 20 degrees,
// fades from 20 to 30 and is gone from there on.
TEST_F(LightModelTest, SpotPenumbraRunsTheSmoothStep)
{
    LtShader s = Light("spot");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "cone angle", 60), 0u);
    ASSERT_EQ(SetReal(s, "cone delta angle", 10), 0u);
    ASSERT_EQ(SetReal(s, "beam distribution", 0), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double co = std::cos(30 * 0.017453292519943295), ci = std::cos(20 * 0.017453292519943295);
    EXPECT_DOUBLE_EQ(Uniform(s, 1).value.d, co);
    EXPECT_DOUBLE_EQ(Uniform(s, 2).value.d, ci);
    // The same two cosines are kept a second time together with the beam exponent, so this uniform
    // must agree with uniforms 1 and 2.
    const LtData params = Uniform(s, 8);
    EXPECT_DOUBLE_EQ(params.value.v[0], co);
    EXPECT_DOUBLE_EQ(params.value.v[1], ci);
    EXPECT_EQ(params.value.v[2], 0.0);
    for (double degrees : {5.0, 21.0, 25.0, 29.0}) {
        const double t = degrees * 0.017453292519943295;
        // A point at distance 2 from the light at (0, 0, 1), turned by t away from the downward
        // axis.
        const double P[3] = {std::sin(t) * 2, 0, 1 - std::cos(t) * 2};
        _LtLightSample sample{};
        ASSERT_TRUE(Lit(s, P, nullptr, &sample)) << degrees;
        const double c = std::cos(t);
        double want = 1;
        if (c < ci) {
            // The step runs over the cosine, not the angle, and two parabolas meet at u = 0.5 with
            // value 0.5. At 25 degrees u is about 0.547, which gives 0.589; at 29 degrees it is
            // about 0.117, which gives 0.027. The angle 5 lies in the full beam and skips this.
            const double u = (c - co) / (ci - co);
            want = u <= 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
        }
        EXPECT_NEAR(sample.colour[0], want, 1e-12) << degrees;
    }
    // A penumbra wider than the half-angle makes the inner cosine 1.
    ASSERT_EQ(SetReal(s, "cone delta angle", 40), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Uniform(s, 2).value.d, 1.0);
}

// At light colour 1 the power equals the beam's solid angle, so the power query shows that angle
// directly. The first loop gathers the powers; a Python script then works out the same cases, and
// the last loop compares them.
TEST_F(LightModelTest, SpotSolidAngleAgainstQuadrature)
{
    LtShader s = Light("spot");
    ASSERT_NE(s, nullptr);
    struct Case
    {
        double cone, delta, beam;
        // Filled in by the first loop and compared once the answers are back.
        double power = 0;
    };
    std::vector<Case> cases = {{10, 0, 0}, {60, 0, 0},  {120, 0, 0}, {179, 0, 0},    {60, 0, 2},
                               {60, 5, 2}, {60, 20, 0}, {90, 30, 1}, {179, 89.5, 5}, {30, 15, 3.5}};
    for (Case &c : cases) {
        ASSERT_EQ(SetReal(s, "cone angle", c.cone), 0u);
        ASSERT_EQ(SetReal(s, "cone delta angle", c.delta), 0u);
        ASSERT_EQ(SetReal(s, "beam distribution", c.beam), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        double power[3];
        LtNat32 mark = 7;
        ASSERT_EQ(LiLightEvaluatePower(s, power, &mark), 0u);
        EXPECT_EQ(mark, 0u);
        c.power = power[0];
        // With a hard edge and no beam exponent the solid angle is that of a plain cone, 2 pi (1 -
        // cos h). Cone 60 gives about 0.8418.
        if (c.delta == 0 && c.beam == 0) {
            const double h = c.cone / 2 * 0.017453292519943295;
            EXPECT_NEAR(c.power, 2 * M_PI * (1 - std::cos(h)), 1e-12) << c.cone;
        }
    }
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char folder[] = "/tmp/light105-spotXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string script = std::string(folder) + "/quad.py";
    {
        // The block closes the stream, so the script is complete on disk before Python is started.
        std::ofstream py(script);
        // Prints two numbers for each case: the integral from adaptive quadrature, and the
        // trapezoid sum added to the closed form for the full beam. The quadrature is told where
        // the penumbra begins, as the integrand changes its form there. The sum divides the
        // penumbra into 20 equal angles, 0.25 degrees each for a delta of 5.
        py << "import sys, math\n"
              "from scipy.integrate import quad\n"
              "for line in sys.stdin:\n"
              "    cone, delta, n = map(float, line.split())\n"
              "    h = min(max(cone, 0), 179) / 2\n"
              "    d = min(delta, h)\n"
              "    co, ci = math.cos(math.radians(h)), math.cos(math.radians(h - d))\n"
              "    def S(x):\n"
              "        if x <= co: return 0.0\n"
              "        if x >= ci: return 1.0\n"
              "        t = (x - co) / (ci - co)\n"
              "        return 2*t*t if t <= 0.5 else 1 - 2*(1-t)**2\n"
              "    f = lambda th: S(math.cos(th)) * math.cos(th)**n * math.sin(th)\n"
              "    v, _ = quad(f, 0, math.radians(h), points=[math.radians(h - d)], limit=200, "
              "epsabs=1e-13)\n"
              "    ti, to = math.acos(ci), math.acos(co)\n"
              "    st = (to - ti) * 0.05\n"
              "    g = lambda th: S(math.cos(th)) * math.cos(th)**n * math.sin(th)\n"
              "    trap = 2*math.pi*(1 - ci**(n+1))/(n+1)\n"
              "    if ci > co:\n"
              "        trap += math.pi * st * sum((ci**n*math.sin(ti) if k == 1 else g(ti+(k-1)*st)) + "
              "g(ti+k*st)"
              " for k in range(1, 21))\n"
              "    print(repr(2 * math.pi * v), repr(trap))\n";
    }
    const std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    {
        std::ofstream file(in);
        // Seventeen significant digits bring a double back unchanged, so Python works on the same
        // numbers as the light.
        file.precision(17);
        for (const Case &c : cases)
            file << c.cone << ' ' << c.delta << ' ' << c.beam << '\n';
    }
    // Needs python3 in /usr/bin with scipy installed; a failing script stops the test here.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " < " + in + " > " + out).c_str()), 0);
    // The penumbra term is the 20-step trapezoid rule, whose error grows
    // with the square of the step: within 1e-3 of the integral for
    // penumbras up to 30 degrees, 3.2e-3 (0.33 %) below it when the whole
    // 89.5-degree half-cone is penumbra with n = 5. The rule itself is
    // checked exactly against the same sum in Python.
    constexpr double kQuadrature = 1e-3, kWholeConePenumbra = 3.5e-3;
    std::ifstream answers(out);
    for (const Case &c : cases) {
        double integral = 0, trapezoid = 0;
        // The answers are paired with the cases by order alone, so the script must print one line
        // for each line it reads. A missing line stops the test.
        ASSERT_TRUE(answers >> integral >> trapezoid);
        EXPECT_NEAR(c.power, trapezoid, 1e-12) << c.cone << " " << c.delta << " " << c.beam;
        EXPECT_NEAR(c.power, integral, c.delta < 45 ? kQuadrature : kWholeConePenumbra)
            << c.cone << " " << c.delta << " " << c.beam;
    }
    // The files go first because rmdir removes a folder only when it is empty.
    std::remove(script.c_str());
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}

TEST_F(LightModelTest, DistantDirection)
{
    LtShader s = Light("distant");
    ASSERT_NE(s, nullptr);
    const struct
    {
        const char *what;
        // The direction to the light is location minus to, and the light travels the opposite way.
        // From (10, 0, 0) to the origin, a surface with normal (1, 0, 0) faces it fully. When the
        // two points coincide the travel is along +z, so a normal of -z is the one lit.
        double location[3], to[3], N[3];
        bool lit;
        double cosine;
    } kCases[] = {
        {"default: travelling down", {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, true, 1},
        {"slanted normal", {0, 0, 1}, {0, 0, 0}, {0, 0.6, 0.8}, true, 0.8},
        {"facing along the travel", {0, 0, 1}, {0, 0, 0}, {0, 0, -1}, false, 0},
        {"edge-on", {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, false, 0},
        {"location = to travels along +z", {2, 2, 2}, {2, 2, 2}, {0, 0, -1}, true, 1},
        {"location = to, up-facing not lit", {2, 2, 2}, {2, 2, 2}, {0, 0, 1}, false, 0},
        {"sideways", {10, 0, 0}, {0, 0, 0}, {1, 0, 0}, true, 1},
    };
    _LtLightSample sample{};
    // An arbitrary point away from the axes: the expected cosines come from the direction and the
    // normal, whatever the place.
    const double P[3] = {0.3, -4, 7};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Set(s, "location", Triple(LtTypePoint, c.location[0], c.location[1], c.location[2])), 0u);
        ASSERT_EQ(Set(s, "to", Triple(LtTypePoint, c.to[0], c.to[1], c.to[2])), 0u);
        ASSERT_EQ(Lit(s, P, c.N, &sample), c.lit);
        if (c.lit) {
            EXPECT_DOUBLE_EQ(sample.diffuse, c.cosine);
            // A distant light has no real distance; 1e20 stands in its place and does not dim the
            // colour.
            EXPECT_EQ(sample.distance[0], 1e20);
            EXPECT_EQ(sample.colour[0], 1.0);
        }
    }
    // Power is the light colour itself, per area.
    double power[3];
    LtNat32 mark = 0;
    ASSERT_EQ(LiLightEvaluatePower(s, power, &mark), 0u);
    EXPECT_EQ(power[0], 1.0);
    EXPECT_EQ(mark, 1u);
    // A temperature of 50000 or more is kept as 50000.
    Store(s, 13, RlDataReal(90000, LtTypeFloat));
    ASSERT_EQ(LiShaderReset(s), 0u);
    // The limit is written back into the argument, as with the unknown units, and is not just
    // applied to the colour.
    EXPECT_EQ(Arg(s, "colour temperature").value.d, 50000.0);
}

TEST_F(LightModelTest, EyeLight)
{
    LtShader s = Light("eye");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "intensity", 2), 0u);
    ASSERT_EQ(Set(s, "colour", Triple(LtTypeColour, 0.5, 1, 0.25)), 0u);
    // This light takes its place from E in the shader globals, so the eye must be set before a
    // point is lit.
    RlShaderGlobals *g = LiShaderGetGlobals();
    ASSERT_NE(g, nullptr);
    g->E[0] = 0;
    g->E[1] = 0;
    g->E[2] = 5;
    // With the eye at z = 5, P is 4 away, and the near point is 0.0005 away, inside the limit of
    // 0.001.
    const double P[3] = {0, 0, 1}, up[3] = {0, 0, 1}, edge[3] = {1, 0, 0}, away[3] = {0, 0, -1},
                 near[3] = {0, 0, 4.9995};
    _LtLightSample sample{};
    ASSERT_TRUE(Lit(s, P, up, &sample));
    EXPECT_EQ(sample.colour[0], 1.0);
    EXPECT_EQ(sample.colour[1], 2.0);
    EXPECT_EQ(sample.colour[2], 0.5);
    EXPECT_DOUBLE_EQ(sample.distance[0], 4);
    EXPECT_DOUBLE_EQ(sample.diffuse, 1);
    // Edge-on is lit with a zero cosine; facing away is not.
    ASSERT_TRUE(Lit(s, P, edge, &sample));
    EXPECT_EQ(sample.diffuse, 0.0);
    EXPECT_FALSE(Lit(s, P, away));
    // Closer than 0.001 to the eye: not lit; nor at no finite distance.
    EXPECT_FALSE(Lit(s, near, nullptr));
    const double nowhere[3] = {std::nan(""), 0, 0}, infinite[3] = {0, -INFINITY, 0};
    EXPECT_FALSE(Lit(s, nowhere, nullptr));
    EXPECT_FALSE(Lit(s, infinite, nullptr));
    // The pre-render entry keeps the eye of the render: a later change of
    // the globals' eye does not move the light until the post-render.
    LtGenericLight l = Record(s);
    ASSERT_EQ(LiShaderAliasPrerender(s, l), 0u);
    g->E[2] = -5;
    LtLightSample samples = nullptr;
    // Samples the shader directly between the pre-render and post-render calls, so that the eye
    // kept by the pre-render is the one in use.
    ASSERT_EQ(LiLightIlluminatePoint(s, 0, nullptr, nullptr, P, up, 0, 1, 0, &samples), 0u);
    ASSERT_NE(samples, nullptr);
    // Still measured from z = 5; the changed eye at z = -5 would give 6.
    EXPECT_DOUBLE_EQ(samples->distance[0], 4);
    ASSERT_EQ(LiShaderAliasPostrender(s, l), 0u);
    EXPECT_EQ(l->lightContext, nullptr);
    // With the kept eye gone, the light now sits at z = -5, below P, and the upward normal faces
    // away from it.
    EXPECT_FALSE(Lit(s, P, up));
    double power[3];
    LtNat32 mark = 7;
    ASSERT_EQ(LiLightEvaluatePower(s, power, &mark), 0u);
    // The colour is (1, 2, 0.5), so the green power is 2 times 4 pi.
    EXPECT_DOUBLE_EQ(power[1], 2 * kFourPi);
    EXPECT_EQ(mark, 0u);
}

// The ambient light produces no sample for a point. Its colour is held in its record and reaches
// shading through the ambient sum in the globals.
TEST_F(LightModelTest, AmbientLight)
{
    LtShader s = Light("ambient");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double want[3] = {0.1, 0.1, 0.1};
    ExpectColour(Uniform(s, 0), want, 1e-15, "ambient");
    LtGenericLight l = Record(s);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(l->ambientColour[i], 0.1);
    // No sample, ever.
    LiLightGenericLightInitialise(l);
    const double P[3] = {0, 0, 0}, N[3] = {0, 0, 1};
    // Starts as null, so a null afterwards shows that no sample was handed out.
    LtLightSample samples = nullptr;
    LiLightIlluminatePoint(s, 0, nullptr, nullptr, P, N, 0, 1, 0, &samples);
    EXPECT_EQ(samples, nullptr);
    // In the light list, shading a thread sums it into the ambient colour.
    RlGenericReference *list = LiGenericReferenceCreate(s);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    LtNat32 flags = 0;
    ASSERT_EQ(LiLightShadingInitialise(0, &flags), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(g->ambient[i], 0.1);
    EXPECT_EQ(LiLightShadingTerminate(), 0u);
    // The list is taken out of use before its references are destroyed, so the lights are not left
    // with a list that is gone.
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    LiGenericReferenceDestroy(list, nullptr);
}

// Power queries without a light record.
TEST_F(LightModelTest, PowerWithoutARecord)
{
    for (const char *light : {"spot", "point", "eye", "distant"}) {
        LtShader s = Light(light);
        ASSERT_NE(s, nullptr);
        // Method 3 is the power query. It is fetched from the light's record and cast, so
        // RlLightPowerFunc must match the real signature.
        auto power = reinterpret_cast<RlLightPowerFunc>(LiLightGetMethod(Record(s), 3));
        ASSERT_NE(power, nullptr);
        double colour[3] = {5, 5, 5};
        LtNat32 mark = 9;
        // A null record gives status 16, yet both outputs are still written: the colour goes from
        // 5 to 0, and the mark takes the value that kind of light normally gives, 1 for the
        // distant light and 0 for the others.
        EXPECT_EQ(power(nullptr, colour, &mark), 16u) << light;
        EXPECT_EQ(colour[0], 0.0) << light;
        EXPECT_EQ(mark, std::string(light) == "distant" ? 1u : 0u) << light;
    }
}

} // namespace
