// The "goniometric" light over the real shader database, shading module
// and pro light utilities, lit at single points: hand-written LM-63 files
// (isotropic, and I0 cos(theta) over the lower hemisphere at one-degree
// steps) scaled to 1000 lm, against 1/d^2 and I cos(theta) / d^2 by hand;
// the orientation frame's fallbacks; unlit back faces and points without
// a normal; the shadow-type rule; units out of range; no light before
// prerender and after postrender, also when render threads ready and put
// it away each on its own; a file that fails to load; caller data freed
// once however often the light is prepared and rendered.
#include "../pr_gonimg.h"
#include "../pr_gonlt.h"
#include "../lishpro.h"
#include "LightFixture.h"
#include "LightRenderThread.h"
#include "PrototypeInspect.h"
#include "sh_light.h"
#include "si_tex.h"
#include "liitface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;
// The kit's photometric value of white (lm per radiometric unit).
constexpr double kWhitePhoto = 179;

// Isotropic 1000 cd, cone angles 0 to 180 in steps of 45.
std::string Isotropic()
{
    return "IESNA:LM-63-1995\n"
           "TILT=NONE\n"
           "1 1000 1 5 1 1 2 0.1 0.1 0.1\n"
           "1 1 40\n"
           "0 45 90 135 180\n"
           "0\n"
           "1000 1000 1000 1000 1000\n";
}

// 1000 cos(theta) below the luminaire, 0 above, at one-degree steps.
std::string Cosine()
{
    std::ostringstream out;
    out.precision(17);
    out << "IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 181 1 1 2 0.1 0.1 0.1\n1 1 40\n";
    for (int a = 0; a <= 180; ++a)
        out << a << (a == 180 ? "\n" : " ");
    out << "0\n";
    for (int a = 0; a <= 180; ++a)
        out << (a < 90 ? 1000 * std::cos(a * kPi / 180) : 0.0) << (a == 180 ? "\n" : " ");
    return out.str();
}

class GoniometricLightTest : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"goniometric", rls_goniometric_light});
        return runs;
    }
    void InstallMore() override
    {
        LightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    void SetUp() override
    {
        LightTest::SetUp();
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-gonlt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
    }
    void TearDown() override
    {
        for (LtShader s : rendered)
            LiShaderPostrender(s);
        LightTest::TearDown();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::string Write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(folder + name, std::ios::binary) << bytes;
        return folder + name;
    }
    static LtData Text(const std::string &text)
    {
        LtData d{};
        d.type = LtTypeString;
        d.value.str = const_cast<char *>(text.c_str());
        return d;
    }
    // A goniometric light at location aimed at to, with the file, units
    // 3 and 1000 lm, fall off 5 (1/d^2), prepared and prerendered.
    LtShader Luminaire(const std::string &file, std::array<double, 3> location = {0, 0, 1},
                       std::array<double, 3> to = {0, 0, 0})
    {
        LtShader s = Light("goniometric");
        if (!s)
            return nullptr;
        EXPECT_EQ(Set(s, "file name", Text(file)), 0u);
        EXPECT_EQ(SetWord(s, "intensity units", LtTypeEnum, 3), 0u);
        EXPECT_EQ(SetReal(s, "intensity", 1000), 0u);
        EXPECT_EQ(SetWord(s, "fall off", LtTypeEnum, 5), 0u);
        EXPECT_EQ(Set(s, "location", Triple(LtTypePoint, location[0], location[1], location[2])), 0u);
        EXPECT_EQ(Set(s, "to", Triple(LtTypePoint, to[0], to[1], to[2])), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Render(s), 0u);
        return s;
    }
    // A render prepares its lights before it prerenders them.
    LtStatus Render(LtShader s)
    {
        EXPECT_EQ(LiShaderReset(s), 0u);
        rendered.push_back(s);
        return LiShaderPrerender(s);
    }
    // The light's colour at P with normal N (none for nullptr), 0 unlit.
    double Colour(LtShader s, std::array<double, 3> P, const double *N = kUp)
    {
        _LtLightSample sample{};
        if (!Lit(s, P.data(), N, &sample))
            return 0;
        EXPECT_DOUBLE_EQ(sample.colour[1], sample.colour[0]);
        EXPECT_DOUBLE_EQ(sample.colour[2], sample.colour[0]);
        return sample.colour[0];
    }
    static LtStatus Power(LtShader s, double *colour)
    {
        LtGenericLight l = Record(s);
        LtNat32 mark = 7;
        auto power = reinterpret_cast<LtStatus (*)(LtGenericLight, double *, LtNat32 *)>(l->methods[3]);
        const LtStatus status = power(l, colour, &mark);
        EXPECT_EQ(mark, 0u);
        return status;
    }

    static constexpr double kUp[3] = {0, 0, 1};
    std::string folder;
    std::vector<LtShader> rendered;
};

TEST_F(GoniometricLightTest, IsotropicFileGivesItsLumensAndFallsOffAsTheInverseSquare)
{
    LtShader s = Luminaire(Write("iso.ies", Isotropic()));
    ASSERT_NE(s, nullptr);
    // 1000 lm over 4 pi sr: 1000 / 4 pi cd, 1000 / 4 pi lx at 1 m.
    const double E1 = 1000 / (4 * kPi) / kWhitePhoto;
    EXPECT_NEAR(Colour(s, {0, 0, 0}), E1, 1e-9 * E1);
    EXPECT_NEAR(Colour(s, {0, 0, -1}), E1 / 4, 1e-9 * E1);
    EXPECT_NEAR(Colour(s, {3, 0, 1}, nullptr), E1 / 9, 1e-9 * E1);
    double power[3] = {};
    ASSERT_EQ(Power(s, power), 0u);
    for (double p : power)
        EXPECT_NEAR(p * kWhitePhoto, 1000, 1e-6);
    // The file's own power (1000 cd over the sphere) is written back.
    EXPECT_NEAR(Arg(s, "power from file").value.d, 4 * kPi * 1000, 1e-6);
}

TEST_F(GoniometricLightTest, CosineFileFollowsIntensityTimesCosineOverDistanceSquared)
{
    LtShader s = Luminaire(Write("cos.ies", Cosine()));
    ASSERT_NE(s, nullptr);
    // I0 cos(theta) over the lower hemisphere holds pi I0 lumens.
    const double I0 = 1000 / kPi / kWhitePhoto;
    EXPECT_NEAR(Colour(s, {0, 0, 0}) * kWhitePhoto, 318.31, 0.005 * 318.31);
    // The floor point at 45 degrees: I0 cos 45 at d^2 = 2 (the surface's
    // own cosine is the sample's diffuse term, not its colour).
    const double want = I0 * std::cos(kPi / 4) / 2;
    EXPECT_NEAR(Colour(s, {1, 0, 0}), want, 0.005 * want);
    // Nothing above the luminaire's horizontal plane.
    EXPECT_EQ(Colour(s, {1, 0, 2}, nullptr), 0.0);
}

TEST_F(GoniometricLightTest, OrientationFallsBackForCoincidentPointsAndAnEquatorOnTheAxis)
{
    const struct
    {
        std::array<double, 3> location, to, equator;
        std::array<double, 3> direction, zero, plane0;
    } kCases[] = {
        // "to" at "location": the axis points down, Direction up.
        {{0, 0, 1}, {0, 0, 1}, {1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        // "equator zero" on the axis (0, 0, -1): x and y tie, y is taken.
        {{0, 0, 0}, {0, 0, -2}, {0, 0, 5}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        // An axis along x with "equator zero" on it: y and z tie, z is taken.
        {{1, 2, 3}, {4, 2, 3}, {7, 2, 3}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        // The plain case: aimed down, horizontal 0 towards +y.
        {{0, 0, 2}, {0, 0, 0}, {0, 3, 2}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.to[0] + 10 * c.equator[2]);
        LtShader s = Light("goniometric");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "location", Triple(LtTypePoint, c.location[0], c.location[1], c.location[2])), 0u);
        ASSERT_EQ(Set(s, "to", Triple(LtTypePoint, c.to[0], c.to[1], c.to[2])), 0u);
        ASSERT_EQ(Set(s, "equator zero", Triple(LtTypePoint, c.equator[0], c.equator[1], c.equator[2])), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        const LtData direction = Uniform(s, kRlGonioDirection), plane90 = Uniform(s, kRlGonioPlane90),
                     plane0 = Uniform(s, kRlGonioPlane0);
        double w90 = 0, w0 = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(direction.value.v[i], c.direction[i], 1e-12) << i;
            EXPECT_NEAR(plane90.value.v[i], c.zero[i], 1e-12) << i;
            EXPECT_NEAR(plane0.value.v[i], c.plane0[i], 1e-12) << i;
            w90 -= c.zero[i] * c.location[i];
            w0 -= c.plane0[i] * c.location[i];
        }
        EXPECT_NEAR(plane90.value.v[3], w90, 1e-12);
        EXPECT_NEAR(plane0.value.v[3], w0, 1e-12);
    }
}

TEST_F(GoniometricLightTest, BackFacesAreUnlitAndAPointWithoutANormalTakesTheLightDirection)
{
    LtShader s = Luminaire(Write("iso.ies", Isotropic()));
    ASSERT_NE(s, nullptr);
    const double P[3] = {0, 0, 0}, away[3] = {0, 0, -1}, grazing[3] = {1, 0, 0};
    EXPECT_FALSE(Lit(s, P, away));
    EXPECT_FALSE(Lit(s, P, grazing));
    _LtLightSample sample{};
    const double Q[3] = {0, 0, -3};
    ASSERT_TRUE(Lit(s, Q, nullptr, &sample));
    EXPECT_DOUBLE_EQ(sample.diffuse, 1.0);
    EXPECT_DOUBLE_EQ(sample.distance[0], 4.0);
    EXPECT_DOUBLE_EQ(sample.distance[1], 16.0);
    EXPECT_DOUBLE_EQ(sample.direction[2], 1.0);
    EXPECT_DOUBLE_EQ(Record(s)->state.normal[2], 1.0);
}

TEST_F(GoniometricLightTest, ShadowResolutionZeroAsksForTypeTwoAndCreatesNoMap)
{
    LtShader s = Light("goniometric");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetWord(s, "shadow resolution", LtTypeInt32, 0), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Arg(s, "shadow type").value.n32, 2u);
    EXPECT_EQ(Record(s)->shadowType, 2u);
    LtGenericLight l = Record(s);
    auto create = reinterpret_cast<LtStatus (*)(LtGenericLight)>(l->methods[4]);
    EXPECT_EQ(create(l), 0u);
    EXPECT_EQ(l->shadowMap, nullptr);
    ASSERT_EQ(SetWord(s, "shadow resolution", LtTypeInt32, 256), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Arg(s, "shadow type").value.n32, 1u);
    EXPECT_EQ(Uniform(s, kRlGonioResolution).value.i32, 256);
}

TEST_F(GoniometricLightTest, UnitsOutOfRangeAreReportedAndBecomeZero)
{
    LtShader s = Light("goniometric");
    ASSERT_NE(s, nullptr);
    RecordDiagnostics();
    Store(s, 17, RlDataNat32(7, LtTypeEnum));
    ASSERT_EQ(LiShaderReset(s), 0u);
    const auto warnings = RecordedWith(943);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].status, 0x20000000u);
    EXPECT_EQ(warnings[0].module, 76u);
    ASSERT_EQ(warnings[0].arguments.size(), 2u);
    EXPECT_EQ(warnings[0].arguments[0].value.n32, 7u);
    EXPECT_EQ(Arg(s, "intensity units").value.n32, 0u);
}

TEST_F(GoniometricLightTest, TheLightShinesOnlyBetweenPrerenderAndPostrender)
{
    LtShader s = Light("goniometric");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    double power[3] = {1, 1, 1};
    EXPECT_EQ(Colour(s, {0, 0, 0}), 0.0);
    EXPECT_EQ(Power(s, power), 0x40000002u);
    EXPECT_EQ(power[0], 0.0);
    ASSERT_EQ(Render(s), 0u);
    EXPECT_GT(Colour(s, {0, 0, 0}), 0.0);
    EXPECT_EQ(Power(s, power), 0u);
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    EXPECT_EQ(Colour(s, {0, 0, 0}), 0.0);
}

// Render workers ready and put away the light each on its own thread, all
// on the one instance: the light shines until the last of them has put it
// away, whichever ends first, and a thread readying it again while others
// render keeps the object they render with.
TEST_F(GoniometricLightTest, EveryRenderThreadShinesUntilTheLastPutsTheLightAway)
{
    LtShader s = Luminaire(Write("iso.ies", Isotropic()));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    ASSERT_EQ(Colour(s, {0, 0, 0}), 0.0);
    const double E1 = 1000 / (4 * kPi) / kWhitePhoto;
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first thread ends first" : "the second thread ends first");
        LightRenderThread first(s);
        EXPECT_EQ(first.prerendered(), 0u);
        LightRenderThread second(s);
        EXPECT_EQ(second.prerendered(), 0u);
        EXPECT_NEAR(Colour(s, {0, 0, 0}), E1, 1e-9 * E1);
        (firstEndsFirst ? first : second).End();
        EXPECT_NEAR(Colour(s, {0, 0, 0}), E1, 1e-9 * E1) << "a thread still renders";
        (firstEndsFirst ? second : first).End();
        EXPECT_EQ(first.postrendered(), 0u);
        EXPECT_EQ(second.postrendered(), 0u);
        EXPECT_EQ(Colour(s, {0, 0, 0}), 0.0) << "every thread has put the light away";
    }
    // A thread readying the light again while another renders leaves it
    // lit for that one.
    {
        LightRenderThread first(s);
        LightRenderThread second(s);
        EXPECT_EQ(LiShaderPrerender(s), 0u);
        EXPECT_EQ(LiShaderPostrender(s), 0u);
        EXPECT_NEAR(Colour(s, {0, 0, 0}), E1, 1e-9 * E1);
    }
    EXPECT_EQ(Colour(s, {0, 0, 0}), 0.0);
}

TEST_F(GoniometricLightTest, AFileThatFailsToLoadIsReportedAndTheLightShinesIsotropically)
{
    const std::string broken = Write("broken.ies", "IESNA:LM-63-1995\nTILT=NONE\n1 1000 1\n");
    RecordDiagnostics();
    LtShader s = Luminaire(broken);
    ASSERT_NE(s, nullptr);
    const auto failures = RecordedWith(1018);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].status, 0x20000000u);
    EXPECT_EQ(failures[0].module, 76u);
    const double below = Colour(s, {0, 0, 0}, nullptr), side = Colour(s, {1, 0, 1}, nullptr);
    EXPECT_GT(below, 0.0);
    EXPECT_DOUBLE_EQ(side, below);
}

// Caller data with the default functions; the light frees it once, when
// destroyed, however often it is prepared and rendered.
TEST_F(GoniometricLightTest, CallerDataIsLitThroughItsFunctionsAndFreedOnce)
{
    const double cones[3] = {0, 90, 180}, values[3] = {1000, 1000, 1000};
    RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, 3, cones, values, kRlEmissionTypeC);
    ASSERT_NE(set, nullptr);
    LtShader s = Light("goniometric");
    ASSERT_NE(s, nullptr);
    const auto pointer = [](const void *p) { return RlDataPointer(p); };
    ASSERT_EQ(Set(s, "data", pointer(set)), 0u);
    ASSERT_EQ(Set(s, "emission", pointer(reinterpret_cast<void *>(LiDefaultGonioEmissionFunc))), 0u);
    ASSERT_EQ(Set(s, "normalise", pointer(reinterpret_cast<void *>(LiDefaultGonioNormaliseFunc))), 0u);
    ASSERT_EQ(Set(s, "free", pointer(reinterpret_cast<void *>(LiDefaultGonioFreeFunc))), 0u);
    ASSERT_EQ(SetWord(s, "intensity units", LtTypeEnum, 1), 0u);
    ASSERT_EQ(SetReal(s, "intensity", 500), 0u);
    ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 5), 0u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Render(s), 0u);
        // Peak 500 cd at 2 m: 125 lx.
        EXPECT_NEAR(Colour(s, {0, 0, -1}) * kWhitePhoto, 125, 1e-9);
        ASSERT_EQ(LiShaderPostrender(s), 0u);
    }
    // The set is destroyed with the shader (ASan and the memory module
    // report a second free or a leak).
}

// The caller's sets the counting free below was handed, in order; it
// frees each set the first time only, so a second call shows here rather
// than as a crash.
std::vector<void *> g_freed;
LtStatus CountingFree(void *set)
{
    const bool first = std::find(g_freed.begin(), g_freed.end(), set) == g_freed.end();
    g_freed.push_back(set);
    return first ? LiDefaultGonioFreeFunc(set) : 0;
}

// A copy of a light holding caller data keeps the caller's pointers and
// lights with them; the set is freed once, by whichever of the two goes
// last, however often both were prepared.
TEST_F(GoniometricLightTest, ACopySharesTheCallersSetAndTheLastToGoFreesItOnce)
{
    const struct
    {
        const char *name;
        bool sourceFirst;
    } cases[] = {{"source destroyed first", true}, {"copy destroyed first", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_freed.clear();
        const double cones[3] = {0, 90, 180}, values[3] = {1000, 1000, 1000};
        RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, 3, cones, values, kRlEmissionTypeC);
        ASSERT_NE(set, nullptr);
        LtShader s = Light("goniometric");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "data", RlDataPointer(set)), 0u);
        ASSERT_EQ(Set(s, "free", RlDataPointer(reinterpret_cast<void *>(CountingFree))), 0u);
        ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 5), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        LtShader copy = LiShaderCopy(s);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(LiShaderReset(copy), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        for (LtShader each : {s, copy}) {
            EXPECT_EQ(Arg(each, "data").value.ptr, set);
            EXPECT_EQ(Arg(each, "free").value.ptr, reinterpret_cast<void *>(CountingFree));
        }
        LtShader first = c.sourceFirst ? s : copy, second = c.sourceFirst ? copy : s;
        ASSERT_EQ(LiShaderReset(second), 0u);
        ASSERT_EQ(LiShaderPrerender(second), 0u);
        const double before = Colour(second, {0, 0, -1});
        ASSERT_EQ(LiShaderPostrender(second), 0u);
        EXPECT_GT(before, 0.0);
        EXPECT_EQ(LiShaderDestroy(first), 0u);
        EXPECT_TRUE(g_freed.empty()) << "freed while the other still holds it";
        // The one left still lights with the set as before (the shaders are
        // destroyed here, so they stay off the fixture's rendered list).
        ASSERT_EQ(LiShaderReset(second), 0u);
        ASSERT_EQ(LiShaderPrerender(second), 0u);
        EXPECT_EQ(Colour(second, {0, 0, -1}), before);
        ASSERT_EQ(LiShaderPostrender(second), 0u);
        EXPECT_EQ(LiShaderDestroy(second), 0u);
        EXPECT_EQ(g_freed, std::vector<void *>{set});
    }
}

// The argument table as transcribed from the light's definition: name,
// type, version word and identifier at each position, the histories and
// the uniforms' names, types and flags.
TEST_F(GoniometricLightTest, PrototypeHoldsItsArgumentsHistoriesAndUniformsInOrder)
{
    const struct
    {
        const char *name;
        LtNat32 type, version, id;
    } kArguments[kRlGonioArgumentCount] = {
        {"intensity", LtTypeFloat, 0x06000300, 10017},
        {"colour", LtTypeColour, 0x05060300, 24},
        {"colour temperature", LtTypeFloat, 0x05060300, 25},
        {"location", LtTypePoint, 0x07020300, 26},
        {"to", LtTypePoint, 0x07020300, 27},
        {"equator zero", LtTypePoint, 0x07020300, 28},
        {"fall off", LtTypeEnum, 0x05060300, 29},
        {"shadows", LtTypeBoolean, 0x06000300, 10024},
        {"shadow type", LtTypeEnum, 0x05060300, 31},
        {"shadow transparency", LtTypeBitfield, 0x05060300, 32},
        {"shadow acceleration", LtTypeBitfield, 0x05060300, 33},
        {"shadow resolution", LtTypeInt32, 0x05060300, 34},
        {"shadow quality", LtTypeInt32, 0x06000300, 35},
        {"shadow softness", LtTypeFloat, 0x05060300, 36},
        {"shadow tolerance", LtTypeFloat, 0x06000300, 37},
        {"image", LtTypeGenericPtr, 0x07040300, 10062},
        {"file name", LtTypeString, 0x05060300, 39},
        {"intensity units", LtTypeEnum, 0x05060300, 40},
        {"scattering", LtTypeBoolean, 0x05060300, 41},
        {"forwards", LtTypeBoolean, 0x05060300, 42},
        {"power from file", LtTypeFloat, 0x05060300, 43},
        {"data", LtTypeGenericPtr, 0x05060300, 44},
        {"emission", LtTypeGenericPtr, 0x05060300, 45},
        {"normalise", LtTypeGenericPtr, 0x05060300, 46},
        {"free", LtTypeGenericPtr, 0x05060300, 47},
        {"shadow tolerance", LtTypeFloat, 0x05060300, 54},
        {"location", LtTypePoint, 0x05060300, 48},
        {"to", LtTypePoint, 0x05060300, 49},
        {"equator zero", LtTypePoint, 0x05060300, 50},
        {"intensity", LtTypeFloat, 0x05060300, 51},
        {"shadows", LtTypeBoolean, 0x05060300, 52},
        {"shadow quality", LtTypeInt32, 0x05060300, 53},
    };
    LtShaderPrototype p = Prototype("goniometric", kRlStLightClass);
    ASSERT_NE(p, nullptr);
    const std::vector<RlParameter *> arguments = Definitions(PrototypeParameters(p));
    ASSERT_EQ(arguments.size(), std::size(kArguments));
    for (size_t i = 0; i < arguments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(Enquire(arguments[i], 2).value.str, kArguments[i].name);
        EXPECT_EQ(Enquire(arguments[i], 1).value.n32, kArguments[i].type);
        EXPECT_EQ(Enquire(arguments[i], 6).value.n32, kArguments[i].version);
        EXPECT_EQ(Enquire(arguments[i], 7).value.n32, kArguments[i].id);
        // The three current points carry 0x81, the light's other own
        // arguments 1; the dictionary's (0, 7, 15) keep its flags.
        if (i != 0 && i != 7 && i != 15) {
            EXPECT_EQ(Enquire(arguments[i], 0).value.n32 & 0xFF, i >= 3 && i <= 5 ? 0x81u : 0x1u);
        }
    }
    const std::vector<std::vector<size_t>> kHistories = {{0, 29}, {3, 26},  {4, 27}, {5, 28},
                                                         {7, 30}, {12, 31}, {14, 25}};
    const std::vector<RlParameter *> histories = Definitions(PrototypeHistories(p));
    ASSERT_EQ(histories.size(), kHistories.size());
    for (size_t h = 0; h < histories.size(); ++h) {
        std::vector<size_t> positions;
        for (RlParameter *q : Definitions(reinterpret_cast<RlCollection *>(histories[h])))
            for (size_t i = 0; i < arguments.size(); ++i)
                if (arguments[i] == q)
                    positions.push_back(i);
        EXPECT_EQ(positions, kHistories[h]) << h;
    }
    const struct
    {
        const char *name;
        LtNat32 type, flags;
    } kUniforms[] = {{"Unnamed", LtTypeColour, 0x100},       {"Unnamed", LtTypeInt32, 0x100},
                     {"Unnamed", LtTypeGenericPtr, 0x100},   {"Unnamed", LtTypeGenericPtr, 0x100},
                     {"Colour", LtTypeColour, 0x300},        {"Position", LtTypePoint, 0x300},
                     {"GonioMap", LtTypeGenericPtr, 0xB00},  {"Param", kRlStTypeHPoint, 0x300},
                     {"Plane0_180", kRlStTypeHPoint, 0x300}, {"Plane90_270", kRlStTypeHPoint, 0x300},
                     {"Direction", LtTypeVector, 0x300}};
    const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
    ASSERT_EQ(uniforms.size(), std::size(kUniforms));
    for (size_t i = 0; i < uniforms.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(Enquire(uniforms[i], 2).value.str, kUniforms[i].name);
        EXPECT_EQ(Enquire(uniforms[i], 1).value.n32, kUniforms[i].type);
        EXPECT_EQ(Enquire(uniforms[i], 0).value.n32 & 0xFFFF, kUniforms[i].flags);
    }
}

// A power request without a light record: black, status 16.
TEST_F(GoniometricLightTest, PowerWithoutARecordIsBlackWithStatusSixteen)
{
    LtShader s = Light("goniometric");
    ASSERT_NE(s, nullptr);
    auto power = reinterpret_cast<LtStatus (*)(LtGenericLight, double *, LtNat32 *)>(Record(s)->methods[3]);
    double colour[3] = {1, 1, 1};
    LtNat32 mark = 7;
    EXPECT_EQ(power(nullptr, colour, &mark), 16u);
    EXPECT_EQ(colour[0], 0.0);
    EXPECT_EQ(colour[2], 0.0);
}

} // namespace

TEST_F(GoniometricLightTest, AnImageLightsAsItsFileAndGivesTheGpuItsMap)
{
    LtShader file = Luminaire(Write("iso.ies", Isotropic()));
    ASSERT_NE(file, nullptr);
    // The same distribution as an image: one plane, 1000 at 0 to 180 by 45.
    const double cones[] = {0, 45, 90, 135, 180}, values[] = {1000, 1000, 1000, 1000, 1000};
    RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, 5, cones, values, kRlEmissionTypeC);
    ASSERT_NE(set, nullptr);
    LtImage image = nullptr;
    ASSERT_EQ(LiEmissionSetToImage(set, &image), 0u);
    ASSERT_EQ(LiEmissionSetDestroy(set), 0u);
    LtShader s = Light("goniometric");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "image", RlDataPointer(image)), 0u);
    ASSERT_EQ(SetWord(s, "intensity units", LtTypeEnum, 3), 0u);
    ASSERT_EQ(SetReal(s, "intensity", 1000), 0u);
    ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 5), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ASSERT_EQ(Render(s), 0u);
    for (const std::array<double, 3> &P : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0.5, -2, -1}}) {
        const double expected = Colour(file, P);
        ASSERT_GT(expected, 0.0);
        EXPECT_NEAR(Colour(s, P), expected, 1e-9 * expected) << P[0] << " " << P[1];
    }
    EXPECT_NEAR(Arg(s, "power from file").value.d, Arg(file, "power from file").value.d, 1e-9);
    // The GPU's map: five cone angles of one plane, every value above 1.
    auto *info = static_cast<RlTextureInfo *>(Uniform(s, kRlGonioMapInfo).value.ptr);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->data, nullptr);
    EXPECT_EQ(info->width, 5u);
    EXPECT_EQ(info->height, 1u);
    EXPECT_EQ(info->format, 3u);
    EXPECT_EQ(info->kind, 4u);
    for (LtNat32 k = 0; k < 5; ++k)
        EXPECT_EQ(static_cast<unsigned char *>(info->data)[k], 255) << k;
    EXPECT_EQ(Uniform(s, kRlGonioParam).value.v[0], 5.0);
    EXPECT_EQ(Uniform(s, kRlGonioParam).value.v[1], 1.0);
    // A second prepare with another image replaces the map: 0.5 is 127,
    // 1.3 is 255, a negative value 0.
    const double second[] = {0.5, 1.3, 0, -2, 0.25};
    RlEmissionSet *other = LiEmissionSetCreate(1, nullptr, 5, cones, second, kRlEmissionTypeC);
    ASSERT_NE(other, nullptr);
    LtImage image2 = nullptr;
    ASSERT_EQ(LiEmissionSetToImage(other, &image2), 0u);
    ASSERT_EQ(LiEmissionSetDestroy(other), 0u);
    ASSERT_EQ(Set(s, "image", RlDataPointer(image2)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ASSERT_NE(info->data, nullptr);
    const std::vector<int> bytes(static_cast<unsigned char *>(info->data),
                                 static_cast<unsigned char *>(info->data) + 5);
    EXPECT_EQ(bytes, (std::vector<int>{127, 255, 0, 0, 63}));
    // Without a source the map is empty.
    ASSERT_EQ(Set(s, "image", RlDataPointer(nullptr)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(info->data, nullptr);
    EXPECT_EQ(info->width, 0u);
    EXPECT_EQ(Uniform(s, kRlGonioParam).value.v[0], 0.0);
    // The caller's images are never the light's to destroy.
    EXPECT_EQ(LiImageDestroy(image), 0u);
    EXPECT_EQ(LiImageDestroy(image2), 0u);
}
