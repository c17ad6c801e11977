// The "sky" light shader over the real shader database, shading module and
// sky utilities: its prototype, the record settings of its prepare (never a
// shadow map), its render data from prerender to postrender, the overcast
// sky's horizontal illuminance against 7 pi Lz / 9, its power, and the
// conversion of older argument values.
#include "KitPointLight.h"
#include "../pr_area.h"
#include "../pr_sky.h"
#include "../pr_skylt.h"
#include "LightFixture.h"
#include "LightPrototypeCheck.h"
#include "WorkerLights.h"
#include "liitface.h"
#include "liphoto.h"
#include "sh_light.h"

#include <array>
#include <cmath>
#include <thread>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;
using SamplesFunc = LtStatus (*)(_LtLightContext *, _LtLightSample **);
using PowerFunc = LtStatus (*)(LtGenericLight, double *, LtNat32 *);

class SkyLightShaderTest : public PrototypeCheckedLightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = PrototypeCheckedLightTest::Runs();
        runs.push_back({"sky", rls_sky_light});
        return runs;
    }
    void InstallMore() override
    {
        PrototypeCheckedLightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    void TearDown() override
    {
        for (LtShader s : rendered)
            LiShaderPostrender(s);
        PrototypeCheckedLightTest::TearDown();
    }
    LtStatus Render(LtShader s)
    {
        EXPECT_EQ(LiShaderReset(s), 0u);
        rendered.push_back(s);
        return LiShaderPrerender(s);
    }
    struct Shading
    {
        LtStatus status = 0;
        double colour[3] = {0, 0, 0}; // the sum of colour x cosine
    };
    static Shading Shade(LtShader s, const double normal[3])
    {
        LtGenericLight l = Record(s);
        LiLightGenericLightInitialise(l);
        _LtLightContext request{};
        request.light = l;
        std::memcpy(request.direction, normal, sizeof request.direction);
        _LtLightSample *list = nullptr;
        Shading out;
        out.status = reinterpret_cast<RlLightPrepareFunc>(l->methods[0])(
            &request, reinterpret_cast<RlLightSampleState **>(&list));
        if (out.status == 0 && !request.words[0])
            out.status = reinterpret_cast<SamplesFunc>(l->methods[2])(&request, &list);
        size_t count = 0;
        for (_LtLightSample *p = list; p && count < 1000000; ++count) {
            for (int i = 0; i < 3; ++i)
                out.colour[i] += p->colour[i] * p->diffuse;
            p = p->visible;
            if (p == list)
                break;
        }
        return out;
    }
    static LtStatus Power(LtShader s, double *colour, LtNat32 *mark)
    {
        return reinterpret_cast<PowerFunc>(Record(s)->methods[3])(Record(s), colour, mark);
    }
    std::vector<LtShader> rendered;
};

TEST_F(SkyLightShaderTest, PrototypeHoldsItsArgumentsAndHistoriesInOrder)
{
    const std::vector<LightArgumentRow> kArguments = {
        {"intensity", LtTypeFloat, 0x06000300, 23},
        {"colour", LtTypeColour, 0x05060300, 24},
        {"colour temperature", LtTypeFloat, 0x05060300, 25},
        {"intensity units", LtTypeEnum, 0x05060300, 26},
        {"min lod", LtTypeFloat, 0x06000300, 27},
        {"max lod", LtTypeFloat, 0x06000300, 28},
        {"error bound", LtTypeFloat, 0x06000300, 29},
        {"noise factor", LtTypeFloat, 0x06000300, 30},
        {"shadows", LtTypeBoolean, 0x06000300, 10024},
        {"shadow transparency", LtTypeBitfield, 0x05060300, 32},
        {"sun altitude", LtTypeFloat, 0x05060300, 33},
        {"sun azimuth", LtTypeFloat, 0x05060300, 34},
        {"type", LtTypeEnum, 0x06000300, 35},
        {"north", LtTypeVector, 0x05060300, 36},
        {"up", LtTypeVector, 0x06000300, 10002},
        {"shadows", LtTypeBoolean, 0x05060300, 42},
        {"intensity", LtTypeFloat, 0x05060300, 38},
        {"min lod", LtTypeFloat, 0x05060300, 39},
        {"type", LtTypeString, 0x05060300, 40},
        {"up", LtTypeVector, 0x05060300, 41},
    };
    LtShaderPrototype p = Prototype("sky", kRlStLightClass);
    ASSERT_NE(p, nullptr);
    const std::vector<RlParameter *> arguments = ExpectLightArguments(p, kArguments);
    ASSERT_EQ(arguments.size(), size_t{kRlSkyLightArgumentCount});
    ExpectLightHistories(p, arguments, {{0, 16}, {4, 17}, {8, 15}, {12, 18}, {14, 19}});
    LtShader s = Light("sky");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Arg(s, "intensity").value.d, 0.0);
    EXPECT_EQ(Arg(s, "intensity units").value.n32, 7u);
    EXPECT_DOUBLE_EQ(Arg(s, "colour temperature").value.d, 6500.0);
    EXPECT_EQ(Record(s)->type, 4u);
    EXPECT_EQ(Record(s)->secondType, 1024u);
}

TEST_F(SkyLightShaderTest, PrepareNeverAsksForAShadowMap)
{
    LtShader s = Light("sky");
    ASSERT_NE(s, nullptr);
    LtGenericLight l = Record(s);
    l->flags = 0x17;
    l->lightFlags = 9;
    ASSERT_EQ(SetWord(s, "shadows", LtTypeBoolean, 1), 0u);
    ASSERT_EQ(SetWord(s, "shadow transparency", LtTypeBitfield, 3), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(l->castsShadows, 1u);
    EXPECT_EQ(l->shadowFlagsSource, 3u);
    EXPECT_EQ(l->shadowType, 2u);
    EXPECT_EQ(l->lightFlags, 0u);
    EXPECT_EQ(l->fallOffType, 1u);
    EXPECT_EQ(l->flags, 0x12u);
}

TEST_F(SkyLightShaderTest, OvercastHorizontalIlluminanceIsSevenNinthsOfPiTimesTheZenith)
{
    LtShader s = Light("sky");
    ASSERT_NE(s, nullptr);
    const double lz = 1000;
    ASSERT_EQ(SetReal(s, "intensity", lz), 0u);
    ASSERT_EQ(SetReal(s, "sun altitude", 30), 0u);
    ASSERT_EQ(SetReal(s, "min lod", 0.6), 0u);
    ASSERT_EQ(SetReal(s, "max lod", 0.6), 0u);
    // Before the render the sky has nothing to give.
    const double up[3] = {0, 0, 1};
    EXPECT_EQ(Shade(s, up).status, 0x40000012u);
    double power[3] = {1, 1, 1};
    LtNat32 mark = 0;
    EXPECT_EQ(Power(s, power, &mark), 0u);
    EXPECT_EQ(mark, 1u);
    EXPECT_EQ(power[0], 0.0);
    ASSERT_EQ(Render(s), 0u);
    ASSERT_NE(RlSkyLightRenderData(Record(s)), nullptr);
    const Shading lit = Shade(s, up);
    ASSERT_EQ(lit.status, 0u);
    const double E = LiPhotoConvertToPhoto(lit.colour), expected = 7 * kPi / 9 * lz;
    EXPECT_NEAR(E, expected, 0.02 * expected);
    // The kit's own point illumination, over the record's state block,
    // gives the same light.
    const double at[3] = {0, 0, 0};
    const KitPointLight kit = KitLightAt(s, at, up);
    ASSERT_EQ(kit.status, 0u);
    EXPECT_NEAR(LiPhotoConvertToPhoto(kit.irradiance), E, 1e-9 * E);
    // A surface facing down sees no sky.
    const double down[3] = {0, 0, -1};
    EXPECT_EQ(KitLightAt(s, at, down).irradiance[0], 0.0);
    const Shading dark = Shade(s, down);
    EXPECT_EQ(dark.colour[0], 0.0);
    EXPECT_EQ(Power(s, power, &mark), 0u);
    EXPECT_GT(power[0], 0.0);
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    EXPECT_EQ(RlSkyLightRenderData(Record(s)), nullptr);
    EXPECT_EQ(Shade(s, up).status, 0x40000012u);
    EXPECT_EQ(reinterpret_cast<PowerFunc>(Record(s)->methods[3])(nullptr, power, &mark), 16u);
}

TEST_F(SkyLightShaderTest, OlderValuesConvertToTheCurrentArguments)
{
    const struct
    {
        const char *type;
        double lod;
        LtNat32 expected;
        LtStatus status;
    } cases[] = {
        {"CIE overcast", 0.3, 1, 0},          {"CIE intermediate", 0.5, 2, 0},   {"CIE clear", 0.2, 3, 0},
        {"IESNA overcast", 0.3, 4, 0},        {"IESNA intermediate", 0.3, 5, 0}, {"IESNA clear", 0.3, 6, 0},
        {"iesna clear", 0.3, 1, 0x20000012u}, {"", 0.3, 1, 0x20000012u}};
    LtShader s = Light("sky");
    ASSERT_NE(s, nullptr);
    void *data = RlShaderGetDataFast(s);
    // The old text is the test's own for the conversion; the instance's
    // own goes back before it is destroyed.
    LtData own{};
    ASSERT_EQ(RlShaderDataGetItem(data, 1, 18, &own), 0u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        LtData text{};
        text.type = LtTypeString;
        text.value.str = const_cast<char *>(c.type);
        ASSERT_EQ(RlShaderDataSetItem(data, 1, 18, &text), 0u);
        const LtData lod = RlDataReal(c.lod, LtTypeFloat);
        ASSERT_EQ(RlShaderDataSetItem(data, 1, 17, &lod), 0u);
        EXPECT_EQ(RlSkyLightUpgrade(data), c.status);
        EXPECT_EQ(Arg(s, "type").value.n32, c.expected);
        EXPECT_DOUBLE_EQ(Arg(s, "min lod").value.d, c.lod);
        EXPECT_DOUBLE_EQ(Arg(s, "max lod").value.d, c.lod);
    }
    ASSERT_EQ(RlShaderDataSetItem(data, 1, 18, &own), 0u);
}

} // namespace

TEST_F(SkyLightShaderTest, SkyPowerIsTheNumericIntegralOfItsRadianceOverTheDome)
{
    // The power the prerender finds, the sum over the dome's root
    // triangles of solid angle times radiance, refined to the error bound,
    // against a midpoint sum of the sky's own radiance over the sky above
    // 1 degree (the dome's lowest vertices), 0.25 degrees a step; for the
    // overcast sky, L = Lz (1 + 2 sin a) / 3, the whole dome's sum also
    // against the closed form 4 pi Lz / 3. Unrefined, the sixteen first
    // triangles ran 2 to 4 % low.
    struct Case
    {
        const char *what;
        LtNat32 type;
        double sunAltitude;
        bool overcast;
    };
    const Case cases[] = {{"CIE overcast", 1, 30, true},
                          {"CIE clear, sun at 30", 3, 30, false},
                          {"IESNA intermediate, sun at 60", 5, 60, false}};
    const double lz = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Light("sky");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SetReal(s, "intensity", c.overcast ? lz : 0), 0u);
        ASSERT_EQ(SetReal(s, "sun altitude", c.sunAltitude), 0u);
        ASSERT_EQ(SetWord(s, "type", LtTypeEnum, c.type), 0u);
        ASSERT_EQ(SetReal(s, "min lod", 0.2), 0u);
        ASSERT_EQ(SetReal(s, "max lod", 1), 0u);
        ASSERT_EQ(SetReal(s, "error bound", 0.001), 0u);
        // Before the render the sky has no power.
        double P[3] = {1, 1, 1}, radiant[3] = {1, 1, 1};
        EXPECT_EQ(LiLightSkyEvaluatePower(Record(s), P), 0u);
        EXPECT_EQ(P[0], 0.0);
        EXPECT_EQ(LiLightAreaSkyEvaluatePower(Record(s), radiant), 0u);
        EXPECT_EQ(radiant[0], 0.0);
        ASSERT_EQ(Render(s), 0u);
        const RlSkyRenderData *sky = RlSkyLightRenderData(Record(s));
        ASSERT_NE(sky, nullptr);
        ASSERT_EQ(LiLightSkyEvaluatePower(Record(s), P), 0u);
        const double step = 0.25, radian = kPi / 180;
        double sum[3] = {0, 0, 0}, above[3] = {0, 0, 0};
        for (double altitude = step / 2; altitude < 90; altitude += step)
            for (double azimuth = step / 2; azimuth < 360; azimuth += step) {
                double L[3];
                ASSERT_EQ(RlSkyRadianceColour(sky, altitude, azimuth, L), 0u);
                const double weight = std::cos(altitude * radian) * step * step * radian * radian;
                for (int i = 0; i < 3; ++i) {
                    sum[i] += L[i] * weight;
                    above[i] += altitude > 1 ? L[i] * weight : 0;
                }
            }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(P[i], above[i], 0.01 * above[i]) << i;
        if (c.overcast) {
            const double expected = 4 * kPi / 3 * lz;
            EXPECT_NEAR(LiPhotoConvertToPhoto(sum), expected, 0.001 * expected);
        }
        // The portal's power: the channels' sum as radiant power with the
        // sky's colour.
        double expected[3];
        ASSERT_EQ(LiPhotoConvertToRadio(P[0] + P[1] + P[2], sky->colourInUse, expected), 0u);
        ASSERT_EQ(LiLightAreaSkyEvaluatePower(Record(s), radiant), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radiant[i], expected[i]);
        ASSERT_EQ(LiShaderPostrender(s), 0u);
        rendered.pop_back();
    }
    double none[3];
    EXPECT_EQ(LiLightAreaSkyEvaluatePower(nullptr, none), 0u);
    EXPECT_EQ(none[0], 0.0);
    EXPECT_EQ(LiLightAreaSkyEvaluatePower(nullptr, nullptr), 0x40000012u);
}

TEST_F(SkyLightShaderTest, RadianceQueryReadiesTheSkyForItselfAndLeavesARendersDataAlone)
{
    // An overcast sky of zenith luminance 1000: L = 1000 (1 + 2 sin a) / 3
    // whatever the azimuth; angles out of range are brought in with their
    // messages.
    LtShader s = Light("sky");
    ASSERT_NE(s, nullptr);
    const double lz = 1000;
    ASSERT_EQ(SetReal(s, "intensity", lz), 0u);
    ASSERT_EQ(SetReal(s, "sun altitude", 40), 0u);
    const struct
    {
        double altitude, azimuth, used;
        size_t altitudeMessages, azimuthMessages;
    } cases[] = {{30, 10, 30, 0, 0}, {90, 360, 90, 0, 0}, {-5, -370, 0, 1, 1}, {95, 725, 90, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.altitude);
        Recorded().clear();
        double L[3] = {-1, -1, -1};
        ASSERT_EQ(LiSkyRadiance(s, c.altitude, c.azimuth, L), 0u);
        const double expected = lz * (1 + 2 * std::sin(c.used * kPi / 180)) / 3;
        EXPECT_NEAR(LiPhotoConvertToPhoto(L), expected, 1e-9 * expected);
        EXPECT_EQ(RecordedWith(1118).size(), c.altitudeMessages);
        EXPECT_EQ(RecordedWith(1119).size(), c.azimuthMessages);
        // The query's own render data is gone after it.
        EXPECT_EQ(RlSkyLightRenderData(Record(s)), nullptr);
    }
    // In a render the query reads the render's data and leaves it.
    ASSERT_EQ(Render(s), 0u);
    const RlSkyRenderData *sky = RlSkyLightRenderData(Record(s));
    ASSERT_NE(sky, nullptr);
    double L[3], direct[3];
    ASSERT_EQ(LiSkyRadiance(s, 20, 200, L), 0u);
    EXPECT_EQ(RlSkyLightRenderData(Record(s)), sky);
    ASSERT_EQ(RlSkyRadianceColour(sky, 20, 200, direct), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(L[i], direct[i]);
    // Refused queries: no shader, no colour, a light that is no sky.
    EXPECT_EQ(LiSkyRadiance(nullptr, 30, 0, L), 0x40000012u);
    EXPECT_EQ(LiSkyRadiance(s, 30, 0, nullptr), 0x40000012u);
    LtShader point = Light("point");
    ASSERT_NE(point, nullptr);
    L[0] = 5;
    EXPECT_EQ(LiSkyRadiance(point, 30, 0, L), 0x40000002u);
    EXPECT_EQ(L[0], 0.0);
}

TEST_F(SkyLightShaderTest, TheRenderDataUtilitiesPrerenderAndRefineThroughTheirExports)
{
    // The utilities a compiled shader calls by code: prerender readies the
    // data and its power as the shader's own build does; refine serves a
    // request through the data of the request's light.
    LtShader s = Light("sky");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "intensity", 1000), 0u);
    ASSERT_EQ(SetReal(s, "error bound", 0.01), 0u);
    ASSERT_EQ(Render(s), 0u);
    const RlSkyRenderData *built = RlSkyLightRenderData(Record(s));
    ASSERT_NE(built, nullptr);
    RlSkyRenderData *data = LiLightSkyRenderDataCreate();
    ASSERT_NE(data, nullptr);
    const LtNat32 codes[] = {kRlSkyArgColour,      kRlSkyArgTemperature, kRlSkyArgIntensity,  kRlSkyArgUnits,
                             kRlSkyArgMinLod,      kRlSkyArgMaxLod,      kRlSkyArgErrorBound, kRlSkyArgNoise,
                             kRlSkyArgSunAltitude, kRlSkyArgType,        kRlSkyArgNorth,      kRlSkyArgUp};
    const char *names[] = {"colour",       "colour temperature",
                           "intensity",    "intensity units",
                           "min lod",      "max lod",
                           "error bound",  "noise factor",
                           "sun altitude", "type",
                           "north",        "up"};
    for (size_t i = 0; i < std::size(codes); ++i) {
        const LtData v = Arg(s, names[i]);
        ASSERT_EQ(LiLightSkyRenderDataSetArg(data, codes[i], &v), 0u) << names[i];
    }
    EXPECT_EQ(LiLightSkyRenderDataPrerender(nullptr, nullptr), 0x40000012u);
    ASSERT_EQ(LiLightSkyRenderDataPrerender(data, Record(s)), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(data->totalPower[i], built->totalPower[i], 1e-12 * built->totalPower[i]);
    EXPECT_EQ(LiLightSkyRenderDataDestroy(data), 0u);

    _LtLightContext request{};
    request.light = Record(s);
    request.direction[0] = 1; // a wall: part of the sky, refined
    _LtLightSample *chain = nullptr;
    LtInt32 changed = -1;
    ASSERT_EQ(LiLightSkyRefineSolution(&request, &chain, nullptr, nullptr, nullptr, &changed, nullptr), 0u);
    EXPECT_EQ(request.words[0], 1u);
    EXPECT_NE(chain, nullptr);
    EXPECT_TRUE(changed == 0 || changed == 1);
    EXPECT_EQ(LiLightSkyRefineSolution(&request, &chain, nullptr, nullptr, nullptr, nullptr, nullptr),
              0x40000012u);
    _LtLightContext none{};
    EXPECT_EQ(LiLightSkyRefineSolution(&none, &chain, nullptr, nullptr, nullptr, &changed, nullptr),
              0x40000012u);
}

TEST_F(SkyLightShaderTest, SixteenWorkersLightThePointsOneThreadLights)
{
    // One clear sky's hemisphere serves every render worker: sixteen
    // workers lighting the same 48 points of several facings get what one
    // thread gets, bit for bit (the tree refines per point, and each
    // worker reads its own copy of a point's samples).
    LtShader s = Light("sky");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetWord(s, "type", LtTypeEnum, 3), 0u);
    ASSERT_EQ(SetReal(s, "sun altitude", 35), 0u);
    ASSERT_EQ(SetReal(s, "min lod", 0.2), 0u);
    ASSERT_EQ(SetReal(s, "max lod", 1.5), 0u);
    ASSERT_EQ(SetReal(s, "error bound", 0.001), 0u);
    ASSERT_EQ(Render(s), 0u);
    LiLightGenericLightInitialise(Record(s));
    const auto alone =
        ExpectSixteenWorkersLightAsOne(Record(s), 48, [](int i, double at[3], double normal[3]) {
            const double a = 0.13 * i, tilt = 0.03 * i;
            at[0] = 0.1 * i, at[1] = at[2] = 0;
            normal[0] = std::sin(tilt) * std::cos(a), normal[1] = std::sin(tilt) * std::sin(a);
            normal[2] = std::cos(tilt);
        });
    for (const WorkerLight &l : alone)
        EXPECT_GT(l[3], 0);
}
