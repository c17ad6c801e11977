// The sky light's render data: the six sky models against the published
// formulas (computed with numpy in data/make-sky-luminance.py), the
// settings' ranges and warnings, the sky frame, the subdivision levels and
// the direction query's angles, the colour in use from the photometry and the
// radiance it gives.
#include "../pr_sky.h"
#include "ProTestKit.h"
#include "liphoto.h"
#include "../pr_skyhm.h"
#include "sh_light.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

constexpr double kPi = 3.141592653589793;

class SkyLightTest : public ProTestKit
{
protected:
    void SetUp() override
    {
        ProTestKit::SetUp();
        data = LiLightSkyRenderDataCreate();
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(LiLightSkyRenderDataDestroy(data), 0u);
        ProTestKit::TearDown();
    }
    LtStatus SetDouble(LtNat32 code, double v)
    {
        LtData value{};
        value.type = LtTypeFloat;
        value.value.d = v;
        return LiLightSkyRenderDataSetArg(data, code, &value);
    }
    LtStatus SetWord(LtNat32 code, LtNat32 v, LtNat32 type = LtTypeEnum)
    {
        LtData value{};
        value.type = type;
        value.value.n32 = v;
        return LiLightSkyRenderDataSetArg(data, code, &value);
    }
    LtStatus SetVector(LtNat32 code, double x, double y, double z)
    {
        LtData value{};
        value.type = LtTypeVector;
        value.value.v[0] = x, value.value.v[1] = y, value.value.v[2] = z;
        return LiLightSkyRenderDataSetArg(data, code, &value);
    }
    // A sky of the type with the sun at altitude and azimuth, north +y and
    // up +z, its zenith luminance from the model.
    void Sky(LtNat32 type, double altitude, double azimuth)
    {
        ASSERT_EQ(SetWord(kRlSkyArgType, type), 0u);
        ASSERT_EQ(SetDouble(kRlSkyArgSunAltitude, altitude), 0u);
        ASSERT_EQ(SetDouble(kRlSkyArgSunAzimuth, azimuth), 0u);
        ASSERT_EQ(SetVector(kRlSkyArgNorth, 0, 1, 0), 0u);
        ASSERT_EQ(SetVector(kRlSkyArgUp, 0, 0, 1), 0u);
        ASSERT_EQ(RlSkyRenderDataPrepare(data), 0u);
    }

    RlSkyRenderData *data = nullptr;
};

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

TEST_F(SkyLightTest, EachModelMatchesThePublishedFormulasOverSunAltitudesAndDirections)
{
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/tests/data/sky-luminance.txt");
    ASSERT_TRUE(in.good());
    int rows = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        LtNat32 type;
        double sun, sunAzimuth, altitude, azimuth, expected;
        ASSERT_TRUE(fields >> type >> sun >> sunAzimuth >> altitude >> azimuth >> expected);
        ASSERT_NO_FATAL_FAILURE(Sky(type, sun, sunAzimuth));
        const double got = RlSkyLuminance(data, altitude, azimuth);
        EXPECT_NEAR(got, expected, 1e-9 * std::fabs(expected)) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 6 * 6 * 40);
}

TEST_F(SkyLightTest, OvercastSkyIrradianceIsSevenNinthsOfPiTimesTheZenith)
{
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieOvercast, 30, 0));
    // Midpoint rule over altitude and azimuth: dOmega = cos(alt) dalt dphi,
    // and the cosine to up is sin(alt).
    const int n = 400;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double alt = (i + 0.5) * 90.0 / n, a = alt * kPi / 180;
        for (int j = 0; j < 4; ++j)
            sum +=
                RlSkyLuminance(data, alt, j * 90.0) * std::sin(a) * std::cos(a) * (kPi / 2 / n) * (kPi / 2);
    }
    EXPECT_NEAR(sum, 7 * kPi / 9 * data->zenithLuminance, 0.005 * sum);
    EXPECT_NEAR(data->zenithLuminance, (15 * std::pow(0.5, 1.68) + 0.07) * 1000, 1e-9);
}

TEST_F(SkyLightTest, ZenithValuesAndTheClearSkysHighestSun)
{
    // Clear skies have relative luminance 1 at the zenith.
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieClear, 40, 0));
    // (1 - exp(-0.32) is 0.2738510 against the formula's 0.27385.)
    EXPECT_NEAR(RlSkyLuminance(data, 90, 0), data->zenithLuminance, 4e-6 * data->zenithLuminance);
    // A sun at 90 degrees is taken at 89.9 for tan.
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieClear, 90, 0));
    const double a = 89.9 * kPi / 180;
    EXPECT_NEAR(data->zenithLuminance, (4.47 * std::pow(std::tan(a), 1.13) + 0.14) * 1000, 1e-6);
    // The IESNA clear factor follows its table: 0.206 at 45 degrees.
    const struct
    {
        double degrees, factor;
    } factors[] = {{90, 1.034}, {2.5, 0.142}, {45, 0.206}, {50, 0.234}, {0, 0.144}, {87.5, 0.9295}};
    for (const auto &f : factors)
        EXPECT_NEAR(RlSkyIesnaClearFactor(f.degrees * kPi / 180), f.factor, 1e-12) << f.degrees;
    EXPECT_NEAR(RlSkyIesnaIntermediateFactor(47.5 * kPi / 180), (0.272 + 0.292) / 2, 1e-12);
}

TEST_F(SkyLightTest, SettingsAreHeldInRangeWithTheirWarnings)
{
    const struct
    {
        LtNat32 code;
        double given;
        LtNat32 message; // 0: no warning
        double used;
    } cases[] = {
        {kRlSkyArgMinLod, -2, 647, 0},       {kRlSkyArgMinLod, 0.5, 0, 0.5},
        {kRlSkyArgSunAltitude, -5, 644, 0},  {kRlSkyArgSunAltitude, 120, 644, 90},
        {kRlSkyArgSunAltitude, 45, 0, 45},   {kRlSkyArgSunAzimuth, 360, 645, 0},
        {kRlSkyArgSunAzimuth, -1, 645, 0},   {kRlSkyArgSunAzimuth, 359, 0, 359},
        {kRlSkyArgSunAltitude, NAN, 644, 0},
    };
    for (const auto &c : cases) {
        Recorded().clear();
        EXPECT_EQ(SetDouble(c.code, c.given), 0u);
        const double stored = c.code == kRlSkyArgMinLod        ? data->minLod
                              : c.code == kRlSkyArgSunAltitude ? data->sunAltitude * 180 / kPi
                                                               : data->sunAzimuth * 180 / kPi;
        EXPECT_NEAR(stored, c.used, 1e-12) << c.code << " " << c.given;
        if (c.message) {
            ASSERT_EQ(RecordedWith(c.message).size(), 1u) << c.code << " " << c.given;
            const RecordedDiagnostic d = RecordedWith(c.message)[0];
            EXPECT_EQ(d.status, 0x10000000u);
            EXPECT_EQ(d.module, kRlProModule);
            ASSERT_EQ(d.arguments.size(), 2u);
            EXPECT_EQ(d.arguments[1].value.d, c.used);
        } else {
            EXPECT_TRUE(Recorded().empty()) << c.code << " " << c.given;
        }
    }
    Recorded().clear();
    EXPECT_EQ(SetWord(kRlSkyArgType, 7), 0u);
    EXPECT_EQ(data->type, 1u);
    ASSERT_EQ(RecordedWith(646).size(), 1u);
    EXPECT_EQ(RecordedWith(646)[0].arguments[0].value.n32, 7u);

    const struct
    {
        LtNat32 code;
        double given, used;
        const double *field;
    } clamps[] = {
        {kRlSkyArgIntensity, -3, 0, &data->intensity},
        {kRlSkyArgMaxLod, -1, 0, &data->maxLod},
        {kRlSkyArgErrorBound, 0, 0.001, &data->errorBound},
        {kRlSkyArgErrorBound, 0.5, 0.5, &data->errorBound},
        {kRlSkyArgNoise, 1.5, 1, &data->noiseFactor},
        {kRlSkyArgNoise, -1, 0, &data->noiseFactor},
        {kRlSkyArgTemperature, 100, 0, &data->temperature},
        {kRlSkyArgTemperature, 6500, 6500, &data->temperature},
    };
    for (const auto &c : clamps) {
        EXPECT_EQ(SetDouble(c.code, c.given), 0u);
        EXPECT_EQ(*c.field, c.used) << c.code << " " << c.given;
    }
    EXPECT_EQ(SetDouble(kRlSkyArgNoise, 0.00005), 0u);
    EXPECT_EQ(data->noiseOn, 0u);
    EXPECT_EQ(SetDouble(kRlSkyArgNoise, 0.0001), 0u);
    EXPECT_EQ(data->noiseOn, 1u);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 2, colour.value.v[1] = -1, colour.value.v[2] = 0.25;
    EXPECT_EQ(LiLightSkyRenderDataSetArg(data, kRlSkyArgColour, &colour), 0u);
    EXPECT_EQ(data->colour[0], 1.0);
    EXPECT_EQ(data->colour[1], 0.0);
    EXPECT_EQ(data->colour[2], 0.25);
    // Shadow transparency is stored as given, unless bit 0x8 asks for the
    // kit's default shadow flags: without the shading module there are none
    // to read, and the control's failure is answered.
    EXPECT_EQ(SetWord(kRlSkyArgShadowTransparency, 0x3, LtTypeBitfield), 0u);
    EXPECT_EQ(data->shadowTransparency, 0x3u);
    LtData none{};
    const LtStatus control = LiControlGet(0x50007, &none);
    EXPECT_NE(control, 0u);
    EXPECT_EQ(SetWord(kRlSkyArgShadowTransparency, 0x9, LtTypeBitfield), control);
    EXPECT_EQ(data->shadowTransparency, 0u);
    EXPECT_EQ(SetDouble(99, 1), 0u);
    EXPECT_EQ(LiLightSkyRenderDataSetArg(nullptr, 0, &colour), kRlProBadArgument);
    EXPECT_EQ(LiLightSkyRenderDataDestroy(nullptr), 0u);
}

TEST_F(SkyLightTest, LevelsOfDetailAndZenithUnits)
{
    const struct
    {
        double lod;
        LtNat32 level;
    } levels[] = {{0, 0}, {0.2, 1}, {0.6, 3}, {1, 6}, {2, 9}, {1e308, 9}, {NAN, 0}, {-1, 0}};
    for (const auto &l : levels)
        EXPECT_EQ(RlSkyLevelOfLod(l.lod), l.level) << l.lod;

    // Min above max is swapped.
    ASSERT_EQ(SetDouble(kRlSkyArgMinLod, 0.6), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgMaxLod, 0.2), 0u);
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyIesnaOvercast, 20, 0));
    EXPECT_EQ(data->firstLevel, 1u);
    EXPECT_EQ(data->lastLevel, 3u);
    EXPECT_EQ(data->refine, 1u);

    // Intensity 0 takes the model's zenith, whatever the units.
    ASSERT_EQ(SetWord(kRlSkyArgUnits, 5), 0u);
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyIesnaOvercast, 20, 0));
    EXPECT_NEAR(data->zenithLuminance, (21 * std::sin(20 * kPi / 180) + 0.3) * 409, 1e-9);
    // Units 7 take the intensity as the zenith luminance; units 0 the
    // colour's luminous efficacy times the intensity; others are refused.
    ASSERT_EQ(SetDouble(kRlSkyArgIntensity, 1234), 0u);
    EXPECT_EQ(RlSkyRenderDataPrepare(data), kRlProBadArgument);
    ASSERT_EQ(SetWord(kRlSkyArgUnits, 7), 0u);
    ASSERT_EQ(RlSkyRenderDataPrepare(data), 0u);
    EXPECT_EQ(data->zenithLuminance, 1234);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = colour.value.v[1] = colour.value.v[2] = 1;
    ASSERT_EQ(LiLightSkyRenderDataSetArg(data, kRlSkyArgColour, &colour), 0u);
    ASSERT_EQ(SetWord(kRlSkyArgUnits, 0), 0u);
    ASSERT_EQ(RlSkyRenderDataPrepare(data), 0u);
    EXPECT_NEAR(data->zenithLuminance, 179.0 * 1234, 1e-6);
    // A type outside 1 to 6 at preparation is refused.
    data->type = 0;
    EXPECT_EQ(RlSkyRenderDataPrepare(data), kRlProBadArgument);
}

TEST_F(SkyLightTest, TheSkyFrameIsOrthonormalForAnyNorthAndUp)
{
    const struct
    {
        double north[3], up[3];
        double expectUp[3];
    } cases[] = {
        {{0, 1, 0}, {0, 0, 1}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}},     // both missing: the defaults
        {{0, 1, 0}, {0, 0, 2}, {0, 0, 1}},     // normalised
        {{0, 0, 1}, {0, 0, 1}, {-1, 0, 0}},    // north along up, rebuilt
        {{0, 0, -3}, {0, 0, 1}, {1, 0, 0}},    // north against up
        {{1, 1, 0}, {0, 0.2, 1}, {NAN, 0, 0}}, // skewed: up made square to north
    };
    for (const auto &c : cases) {
        std::memcpy(data->north, c.north, sizeof c.north);
        std::memcpy(data->up, c.up, sizeof c.up);
        RlSkyFrameBuild(data);
        const double *n = data->north, *u = data->up, *e = data->east;
        EXPECT_NEAR(Dot(n, n), 1, 1e-12);
        EXPECT_NEAR(Dot(u, u), 1, 1e-12);
        EXPECT_NEAR(Dot(e, e), 1, 1e-12);
        EXPECT_NEAR(Dot(n, u), 0, 1e-12);
        EXPECT_NEAR(Dot(n, e), 0, 1e-12);
        EXPECT_NEAR(Dot(u, e), 0, 1e-12);
        if (!std::isnan(c.expectUp[0])) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(u[i], c.expectUp[i], 1e-12) << i;
        }
    }
    // East is north x up; an azimuth of 90 points east.
    const double north[3] = {0, 1, 0}, up[3] = {0, 0, 1};
    std::memcpy(data->north, north, sizeof north);
    std::memcpy(data->up, up, sizeof up);
    RlSkyFrameBuild(data);
    double d[3];
    RlSkyDirection(data, 90, 90, d);
    EXPECT_NEAR(d[0], 1, 1e-12);
    EXPECT_NEAR(d[1], 0, 1e-12);
    EXPECT_NEAR(d[2], 0, 1e-12);
}

TEST_F(SkyLightTest, DirectionQueryBringsAnglesIntoRange)
{
    const struct
    {
        double altitude, azimuth;
        double useAltitude, useAzimuth;
        bool altitudeMessage, azimuthMessage;
    } cases[] = {
        {45, -370, 45, 350, false, true}, {45, 360, 45, 360, false, false}, {45, 725, 45, 5, false, true},
        {-3, 10, 0, 10, true, false},     {95, 10, 90, 10, true, false},    {45, -720, 45, 0, false, true},
        {NAN, 10, 0, 10, true, false},
    };
    for (const auto &c : cases) {
        Recorded().clear();
        double altitude = c.altitude, azimuth = c.azimuth;
        RlSkyRadianceAngles(&altitude, &azimuth);
        EXPECT_EQ(altitude, c.useAltitude) << c.altitude << " " << c.azimuth;
        EXPECT_EQ(azimuth, c.useAzimuth) << c.altitude << " " << c.azimuth;
        EXPECT_EQ(RecordedWith(1118).size(), c.altitudeMessage ? 1u : 0u) << c.altitude;
        ASSERT_EQ(RecordedWith(1119).size(), c.azimuthMessage ? 1u : 0u) << c.azimuth;
        if (c.azimuthMessage) {
            EXPECT_EQ(RecordedWith(1119)[0].status, 0x20000000u);
            EXPECT_EQ(RecordedWith(1119)[0].arguments[0].value.d, c.useAzimuth);
        }
    }
}

TEST_F(SkyLightTest, HemisphereRootsCoverTheSkyAboveOneDegree)
{
    // L'Huilier's theorem in numpy on the normalised vertices: one root
    // 1.53589505873577, the four 6.14358023494307.
    for (double azimuth : {0.0, 75.0, 300.0}) {
        ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieClear, 30, azimuth));
        double v[5][3];
        RlSkyHemisphereVertices(data, v);
        double total = 0;
        for (int i = 0; i < 4; ++i) {
            const double one = RlSkySolidAngle(v[i], v[(i + 1) % 4], v[4]);
            EXPECT_NEAR(one, 1.53589505873577, 1e-12) << azimuth << " " << i;
            total += one;
            // Every horizon vertex lies 1 degree above the horizon.
            EXPECT_NEAR(Dot(v[i], data->up), 0.01745240643728351, 1e-9);
            EXPECT_NEAR(Dot(v[i], v[i]), 1, 1e-15);
        }
        EXPECT_NEAR(total, 6.14358023494307, 1e-11);
        EXPECT_NEAR(v[4][2], 1, 1e-15);
    }
    // The sun's local direction +y lands on the sun direction.
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieClear, 30, 75));
    const double towardsSun[3] = {0, std::cos(kPi / 6), std::sin(kPi / 6)};
    double world[3];
    RlSkyLocalToWorld(data, towardsSun, world);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(world[i], data->sunDirection[i], 1e-15);
    const struct
    {
        double a[3], b[3], c[3];
        double expected;
    } triangles[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kPi / 2},
        {{1, 0, 0},
         {0.6, 0.8, 0},
         {0.3 / 0.9695359714832659, 0.2 / 0.9695359714832659, 0.9 / 0.9695359714832659},
         0.634930136139142},
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0},  // two corners the same
        {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 0}, // corners on one great circle
    };
    for (const auto &t : triangles)
        EXPECT_NEAR(RlSkySolidAngle(t.a, t.b, t.c), t.expected, 1e-12) << t.expected;
    // An unprepared sky answers no luminance.
    RlSkyRenderData *empty = LiLightSkyRenderDataCreate();
    EXPECT_EQ(RlSkyLuminance(empty, 45, 0), 0);
    LiLightSkyRenderDataDestroy(empty);
}

TEST_F(SkyLightTest, TheColourInUseComesFromThePhotometryAndTheRadianceCarriesTheLuminance)
{
    // Unprepared data has no radiance.
    double colour[3] = {5, 5, 5};
    EXPECT_EQ(RlSkyRadianceColour(data, 30, 10, colour), 0x40000002u);
    EXPECT_EQ(colour[0] + colour[1] + colour[2], 0.0);
    LtData given{};
    given.type = LtTypeColour;
    given.value.v[0] = 1, given.value.v[1] = 0.5, given.value.v[2] = 0.25;
    ASSERT_EQ(LiLightSkyRenderDataSetArg(data, kRlSkyArgColour, &given), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgTemperature, 6500), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgIntensity, 2), 0u);
    ASSERT_EQ(SetWord(kRlSkyArgUnits, 0), 0u);
    // Without the photometry's colours the light's own colour is in use.
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieClear, 30, 0));
    EXPECT_EQ(data->colourInUse, data->colour);
    EXPECT_EQ(data->temperatureColourMade, 0u);
    EXPECT_NEAR(data->zenithLuminance, 2 * (47.1 + 117.2 * 0.5 + 14.7 * 0.25), 1e-9);
    // With them, the colour of 6500 K filtered by the colour, made once
    // however often the data is prepared and given back at destroy.
    ASSERT_EQ(RlPhotoColourInitialise(), 0u);
    ASSERT_EQ(RlSkyRenderDataPrepare(data), 0u);
    ASSERT_EQ(RlSkyRenderDataPrepare(data), 0u);
    EXPECT_EQ(RlPhotoColourHandlesLive(), 1);
    EXPECT_NE(data->colourInUse, data->colour);
    EXPECT_EQ(data->temperatureColourMade, 1u);
    EXPECT_NEAR(data->zenithLuminance, 2 * LiPhotoConvertToPhoto(data->colourInUse), 1e-9);
    // The radiance's luminous value is the sky's luminance, in the colour
    // in use.
    for (double altitude : {0.0, 20.0, 60.0, 90.0}) {
        ASSERT_EQ(RlSkyRadianceColour(data, altitude, 45, colour), 0u);
        const double luminance = RlSkyLuminance(data, altitude, 45);
        EXPECT_NEAR(LiPhotoConvertToPhoto(colour), luminance, 1e-12 * luminance) << altitude;
        EXPECT_NEAR(colour[1] / colour[0], data->colourInUse[1] / data->colourInUse[0], 1e-12);
    }
    EXPECT_EQ(RlSkyColourRelease(data), 0u);
    EXPECT_EQ(RlPhotoColourHandlesLive(), 0);
    EXPECT_EQ(data->colourInUse, data->colour);
    ASSERT_EQ(RlSkyRenderDataPrepare(data), 0u);
    EXPECT_EQ(RlPhotoColourHandlesLive(), 1);
    EXPECT_EQ(LiLightSkyRenderDataDestroy(data), 0u);
    data = nullptr;
    EXPECT_EQ(RlPhotoColourHandlesLive(), 0);
    EXPECT_EQ(RlPhotoColourTerminate(), 0u);
}

namespace
{

// The sky's samples at a point whose surface vector is the given one.
std::vector<_LtLightSample *> SkySamples(RlSkyRenderData *data, const double surface[3], bool *served)
{
    _LtLightContext request{};
    std::memcpy(request.direction, surface, sizeof request.direction);
    _LtLightSample *chain = nullptr;
    EXPECT_EQ(LiLightSkySamplesInitialise(&request, &chain, data), 0u);
    if (!request.words[0]) {
        LtInt32 changed = -1;
        EXPECT_EQ(RlSkyRefineSolution(&request, &chain, data, &changed), 0u);
    }
    *served = request.words[0] != 0;
    std::vector<_LtLightSample *> out;
    for (_LtLightSample *s = chain; s;) {
        out.push_back(s);
        s = s->visible;
        if (s == chain)
            break;
    }
    return out;
}

double LuminousSum(const std::vector<_LtLightSample *> &samples)
{
    double sum = 0;
    for (const _LtLightSample *s : samples)
        sum += LiPhotoConvertToPhoto(s->colour);
    return sum;
}

} // namespace

TEST_F(SkyLightTest, AClearViewGivesTheFirstLevelsTrianglesAndTheirSumIsTheSkysIntegral)
{
    ASSERT_EQ(SetVector(kRlSkyArgColour, 1, 1, 1), 0u);
    // Level 3 at both ends: no refinement.
    ASSERT_EQ(SetDouble(kRlSkyArgMinLod, 0.6), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgMaxLod, 0.6), 0u);
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieOvercast, 30, 0));
    ASSERT_EQ(RlSkyHemisphereBuild(data), 0u);
    const double up[3] = {0, 0, 1};
    bool served = false;
    const std::vector<_LtLightSample *> samples = SkySamples(data, up, &served);
    EXPECT_TRUE(served);
    ASSERT_EQ(samples.size(), 4u * 64u);
    // Overcast: the integral of Lz (1 + 2 sin a)/3 over the sky above 1
    // degree is 2 pi Lz/3 (2 - s - s^2), s the sine of 1 degree.
    const double s = std::sin(kPi / 180), lz = data->zenithLuminance;
    const double integral = 2 * kPi * lz / 3 * (2 - s - s * s);
    EXPECT_NEAR(LuminousSum(samples), integral, 0.005 * integral);
    // The midpoints are shared: a disc of 256 triangles with 32 boundary
    // edges has 400 edges and 145 vertices, each evaluated once, and each
    // centre once.
    RlSkyHemisphereCounts counts = RlSkyHemisphereCount(data);
    EXPECT_EQ(counts.vertices, 145u);
    EXPECT_EQ(counts.evaluations, 145u + 256u);
    // A second point reuses the tree.
    const std::vector<_LtLightSample *> again = SkySamples(data, up, &served);
    EXPECT_EQ(again.size(), 256u);
    EXPECT_EQ(RlSkyHemisphereCount(data).triangles, counts.triangles);
}

TEST_F(SkyLightTest, PointsFacingAwayFromUpGetNoSkyAndASteepOneSomeOfIt)
{
    ASSERT_EQ(SetVector(kRlSkyArgColour, 1, 1, 1), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgMinLod, 0.2), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgMaxLod, 0.2), 0u);
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieClear, 40, 90));
    ASSERT_EQ(RlSkyHemisphereBuild(data), 0u);
    const double down[3] = {0, 0, -1};
    bool served = true;
    EXPECT_TRUE(SkySamples(data, down, &served).empty());
    const double t = 178 * kPi / 180;
    const double steep[3] = {std::sin(t), 0, std::cos(t)};
    const std::vector<_LtLightSample *> some = SkySamples(data, steep, &served);
    EXPECT_FALSE(some.empty());
    EXPECT_LT(some.size(), 16u);
    // Only the triangles near the horizon the surface sees light it.
    for (const _LtLightSample *s : some)
        EXPECT_LT(s->direction[2], 0.5);
    // Without a hemisphere or a request there is nothing to sample.
    _LtLightContext request{};
    _LtLightSample *chain = nullptr;
    EXPECT_EQ(LiLightSkySamplesInitialise(nullptr, &chain, data), kRlProBadArgument);
    RlSkyHemisphereDestroy(data);
    EXPECT_EQ(LiLightSkySamplesInitialise(&request, &chain, data), kRlProBadArgument);
}

TEST_F(SkyLightTest, RefinementSplitsWhereTheSkyVariesUntilTheBoundHolds)
{
    ASSERT_EQ(SetVector(kRlSkyArgColour, 1, 1, 1), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgMinLod, 0), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgMaxLod, 2), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgErrorBound, 0.001), 0u);
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieClear, 35, 120));
    ASSERT_EQ(RlSkyHemisphereBuild(data), 0u);
    // The vertical surface sees half the sky, the sun's side brighter.
    const double side[3] = {1, 0, 0};
    bool served = false;
    const std::vector<_LtLightSample *> samples = SkySamples(data, side, &served);
    EXPECT_TRUE(served);
    EXPECT_GT(samples.size(), 4u);
    // The oracle: a midpoint sum of the luminance over the sky above 1
    // degree, on the side the surface faces.
    double integral = 0;
    const int na = 600, nz = 1200;
    const double a0 = kPi / 180, da = (kPi / 2 - a0) / na, dz = 2 * kPi / nz;
    for (int i = 0; i < na; ++i) {
        const double a = a0 + (i + 0.5) * da;
        for (int j = 0; j < nz; ++j) {
            const double z = (j + 0.5) * dz;
            double d[3];
            RlSkyDirection(data, z / kPi * 180, 90 - a / kPi * 180, d);
            if (d[0] <= 0.008726535498373935)
                continue;
            integral += RlSkyLuminance(data, a / kPi * 180, z / kPi * 180) * std::cos(a) * da * dz;
        }
    }
    EXPECT_NEAR(LuminousSum(samples), integral, 0.01 * integral);
}

TEST_F(SkyLightTest, RefinementStopsAtTheLastLevelWhateverTheErrorLeft)
{
    ASSERT_EQ(SetVector(kRlSkyArgColour, 1, 1, 1), 0u);
    // Levels 0 to 3 and the tightest bound: a wall facing the sun sees part
    // of a clear sky that would split further, but no triangle goes below
    // level 3.
    ASSERT_EQ(SetDouble(kRlSkyArgMinLod, 0), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgMaxLod, 0.6), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgErrorBound, 0), 0u);
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieClear, 10, 0));
    ASSERT_EQ(data->lastLevel, 3u);
    EXPECT_EQ(data->errorBound, 0.001);
    ASSERT_EQ(RlSkyHemisphereBuild(data), 0u);
    const double wall[3] = {0, 1, 0};
    bool served = false;
    const std::vector<_LtLightSample *> samples = SkySamples(data, wall, &served);
    EXPECT_TRUE(served);
    EXPECT_GT(samples.size(), 4u);
    EXPECT_LE(samples.size(), 256u);
    // At most every triangle of levels 0 to 3.
    EXPECT_LE(RlSkyHemisphereCount(data).triangles, 4u + 16u + 64u + 256u);
    // Refining again finds nothing left to split.
    _LtLightContext request{};
    request.direction[1] = 1;
    _LtLightSample *chain = nullptr;
    LtInt32 changed = -1;
    ASSERT_EQ(RlSkyRefineSolution(&request, &chain, data, &changed), 0u);
    EXPECT_EQ(changed, 0);
    EXPECT_LE(RlSkyHemisphereCount(data).triangles, 340u);
    EXPECT_EQ(request.words[0], 1u);
}

TEST_F(SkyLightTest, ThePrerenderPowerIsTheSkysRadianceOverTheHemisphere)
{
    ASSERT_EQ(SetVector(kRlSkyArgColour, 1, 1, 1), 0u);
    // Lods that would ask for level 9 do not reach the preparation's
    // evaluation, which stops by level 3.
    ASSERT_EQ(SetDouble(kRlSkyArgMinLod, 2), 0u);
    ASSERT_EQ(SetDouble(kRlSkyArgMaxLod, 2), 0u);
    ASSERT_NO_FATAL_FAILURE(Sky(kRlSkyCieOvercast, 50, 0));
    ASSERT_EQ(RlSkyPrerenderEvaluate(data), 0u);
    EXPECT_EQ(data->firstLevel, 9u);
    EXPECT_LE(RlSkyHemisphereCount(data).triangles, 4u + 16u + 64u + 256u);
    const double s = std::sin(kPi / 180), lz = data->zenithLuminance;
    const double integral = 2 * kPi * lz / 3 * (2 - s - s * s);
    // The sixteen first triangles, fully visible, are refined while the
    // error asks for it (here with no bound but the test's own 1e-4):
    // to the integral within 0.5 %, where the sixteen alone are 2.8 % low.
    EXPECT_GT(RlSkyHemisphereCount(data).triangles, 4u + 16u);
    EXPECT_NEAR(LiPhotoConvertToPhoto(data->totalPower), integral, 0.005 * integral);
    // The power is white light, as the sky's colour is.
    EXPECT_NEAR(data->totalPower[0], data->totalPower[1], 1e-9 * data->totalPower[1]);
}
