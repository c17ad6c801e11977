// The "light scattering" foreground over a real spot light, the shading
// module and the shader database: its derived values; a ray across a
// scattering spot's beam adding what the march gives on the clipped
// segment; rays that miss, lights that do not scatter, and the surface
// attenuation alone; two instances rendering with their own values; the
// older text form of the model.
#include "../fuzz/FuzzLightScattering.h"
#include "../pr_lsclip.h"
#include "../pr_lsfg.h"
#include "../pr_lsmarch.h"
#include "LightFixture.h"
#include "TkTestFuzzSeeds.h"
#include "lishpro.h"

#include <array>
#include <dirent.h>
#include <string>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using Colour = std::array<double, 3>;

class LightScatteringForegroundTest : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"light scattering", rls_light_scattering_foreground});
        return runs;
    }
    void InstallMore() override
    {
        LightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    void TearDown() override
    {
        for (LtShader s : rendered)
            CallEntry(s, 13);
        LiLightListSet(nullptr);
        if (list)
            LiGenericReferenceDestroy(list, 0);
        LightTest::TearDown();
    }
    // A spot at (0, 0, 10) aimed at the origin, cone angle 90 (k = 1), no
    // fall off, scattering as asked; the light list holds it alone.
    LtShader Spot(bool scattering)
    {
        LtShader s = Light("spot");
        if (!s)
            return nullptr;
        EXPECT_EQ(Set(s, "location", Triple(LtTypePoint, 0, 0, 10)), 0u);
        EXPECT_EQ(Set(s, "to", Triple(LtTypePoint, 0, 0, 0)), 0u);
        EXPECT_EQ(SetReal(s, "cone angle", 90), 0u);
        EXPECT_EQ(SetWord(s, "fall off", LtTypeEnum, 1), 0u);
        EXPECT_EQ(SetWord(s, "scattering", LtTypeBoolean, scattering ? 1 : 0), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        LiLightGenericLightInitialise(Record(s));
        list = LiGenericReferenceCreate(s);
        EXPECT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        return s;
    }
    LtShader Foreground()
    {
        LtShader s = Made(0x50006, "light scattering");
        EXPECT_NE(s, nullptr);
        return s;
    }
    static void CallEntry(LtShader s, LtNat32 entry)
    {
        LtData e{};
        ASSERT_EQ(LiShaderGetEntry(s, entry, &e), 0u) << entry;
        ASSERT_NE(e.value.func, nullptr) << entry;
        ASSERT_EQ(reinterpret_cast<RlStDataFunc>(e.value.func)(RlShaderGetDataFast(s)), 0u) << entry;
    }
    void Ready(LtShader s)
    {
        ASSERT_EQ(LiShaderReset(s), 0u);
        CallEntry(s, 11);
        rendered.push_back(s);
    }
    static Colour Shade(LtShader s, Colour surface, const Colour &eye, const Colour &direction, double length)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        for (int i = 0; i < 3; ++i) {
            g->Co[i] = surface[i];
            g->E[i] = eye[i];
            g->unitI[i] = direction[i];
        }
        g->modI = length;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {NAN, NAN, NAN};
        EXPECT_EQ(reinterpret_cast<RlStEvaluateFunc>(pair[0])(LiShaderGetShaderPrototype(s), g,
                                                              RlShaderGetDataFast(s)),
                  0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    static LtData Slot(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &out), 0u) << index;
        return out;
    }

    RlGenericReference *list = nullptr;
    std::vector<LtShader> rendered;
};

} // namespace

TEST_F(LightScatteringForegroundTest, PrepareLimitsTheDerivedValues)
{
    struct Case
    {
        LtNat32 position, type;
        double value;
        LtNat32 uniform;
        double expected;
    };
    // Values stored past the checks, as a document may hold them.
    const Case cases[] = {
        {2, LtTypeInt32, 1, 1, 3},         // samples
        {2, LtTypeInt32, 20000, 1, 10000}, // samples
        {4, LtTypeInt32, 12, 3, 10},       // AA level
        {3, LtTypeFloat, 150, 2, 1},       // AA threshold
        {3, LtTypeFloat, 20, 2, 0.2},      // AA threshold
        {10, LtTypeFloat, 1, 9, 0.999999}, // eccentricity
        {11, LtTypeInt32, 0, 10, 1},       // noise octaves
        {1, LtTypeFloat, -0.5, 0, 0},      // fog density
        {8, LtTypeFloat, 1.5, 7, 1.5},     // surface attenuation
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.value);
        LtShader s = Foreground();
        ASSERT_NE(s, nullptr);
        LtData v{};
        v.type = c.type;
        if (c.type == LtTypeFloat)
            v.value.d = c.value;
        else
            v.value.i32 = static_cast<LtInt32>(c.value);
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, c.position, &v), 0u);
        // A new maximum depth clears the prepared mark.
        ASSERT_EQ(SetReal(s, "max depth", 999), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        const LtData u = Slot(s, c.uniform);
        EXPECT_NEAR(c.type == LtTypeFloat ? u.value.d : u.value.i32, c.expected, 1e-12);
    }
}

TEST_F(LightScatteringForegroundTest, ARayAcrossTheBeamAddsTheMarchOfItsClippedSegment)
{
    LtShader spot = Spot(true);
    ASSERT_NE(spot, nullptr);
    LtShader s = Foreground();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "fog density", 0.05), 0u);
    ASSERT_EQ(SetWord(s, "AA level", LtTypeInt32, 3), 0u);
    Ready(s);
    EXPECT_EQ(RlLightScatteringBeamCount(RlShaderGetDataFast(s)), 1u);
    const Colour surface = {0.25, 0.5, 0.75}, eye = {-20, 0, 5}, along = {1, 0, 0};
    const Colour lit = Shade(s, surface, eye, along, 100);
    // The same march by hand: the segment inside the cone (x from -5 to 5
    // at height 5) with the derived values.
    RlScatteringMedium m;
    m.samples = 10;
    m.aaLevel = 3;
    m.aaFraction = 0.2;
    m.fogDensity = 0.05;
    m.inverseNoiseScale = 1;
    m.octaves = 2;
    RlScatteringSegment segment(m);
    const RlScatteringBeam beam{{0, 0, 10}, {0, 0, 0}, 1, 1e20};
    RlScatteringRay ray{};
    ray.E[0] = -20, ray.E[2] = 5, ray.D[0] = 1, ray.modI = 100;
    ASSERT_TRUE(RlLightScatteringSegmentOf(beam, ray.E, ray.D, 100, 1000, &ray.tNear, &ray.tFar));
    ray.t0 = 20;
    ray.p2 = 25;
    const auto depth = [](const double p[3], void *) { return 10 - p[2]; };
    double o[3];
    segment.March(ray, spot, depth, nullptr, o);
    ASSERT_GT(o[0], 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(lit[i], surface[i] + o[i], 1e-12) << i;
    // A ray that misses the cone, and one that starts in front of the
    // surface behind the beam, leave the colour.
    EXPECT_EQ(Shade(s, surface, {-20, 0, 12}, along, 100), surface);
    EXPECT_EQ(Shade(s, surface, eye, along, 10), surface);
    EXPECT_GT(RlLightScatteringBufferEntries(RlShaderGetDataFast(s)), 0u);
}

TEST_F(LightScatteringForegroundTest, WithoutScatteringLightsOnlyTheSurfaceIsDimmed)
{
    ASSERT_NE(Spot(false), nullptr);
    LtShader s = Foreground();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "surface attenuation", 1), 0u);
    Ready(s);
    EXPECT_EQ(RlLightScatteringBeamCount(RlShaderGetDataFast(s)), 0u);
    // Fog density 0.01 over 100 with attenuation 1: e^-1.
    const Colour c = Shade(s, {1, 0.5, 0.25}, {-20, 0, 5}, {1, 0, 0}, 100);
    EXPECT_NEAR(c[0], std::exp(-1.0), 1e-12);
    EXPECT_NEAR(c[2], 0.25 * std::exp(-1.0), 1e-12);
}

TEST_F(LightScatteringForegroundTest, TwoInstancesRenderWithTheirOwnValues)
{
    ASSERT_NE(Spot(true), nullptr);
    LtShader thin = Foreground(), thick = Foreground();
    ASSERT_NE(thin, nullptr);
    ASSERT_NE(thick, nullptr);
    ASSERT_EQ(SetReal(thin, "fog density", 0.01), 0u);
    ASSERT_EQ(SetReal(thick, "fog density", 0.02), 0u);
    Ready(thin);
    Ready(thick);
    const Colour black = {0, 0, 0}, eye = {-20, 0, 5}, along = {1, 0, 0};
    const Colour a = Shade(thin, black, eye, along, 100), b = Shade(thick, black, eye, along, 100);
    ASSERT_GT(a[0], 0.0);
    // The scattered light is linear in the density.
    EXPECT_NEAR(b[0], 2 * a[0], 1e-12 * b[0]);
    // After its postrender an instance adds nothing; the other still does.
    CallEntry(thin, 13);
    rendered.erase(rendered.begin());
    EXPECT_EQ(Shade(thin, black, eye, along, 100), black);
    EXPECT_EQ(Shade(thick, black, eye, along, 100), b);
}

// Sixteen render workers shading through one instance at once, as the
// ray tracer's farm does (each with its copy of the kit context and so its
// own shading globals and sample buffer), give every ray the colour one
// thread gives it.
TEST_F(LightScatteringForegroundTest, SixteenWorkersShadeWhatOneThreadShades)
{
    ASSERT_NE(Spot(true), nullptr);
    LtShader s = Foreground();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "fog density", 0.05), 0u);
    ASSERT_EQ(SetReal(s, "noise amplitude", 0.5), 0u);
    ASSERT_EQ(SetWord(s, "AA level", LtTypeInt32, 3), 0u);
    Ready(s);
    const auto shadeAll = [s](int first, std::vector<Colour> *out) {
        for (int k = 0; k < 64; ++k) {
            const int i = (first + k) % 64;
            const double height = 1 + 0.125 * i, x = -20 + 0.25 * (i % 7);
            (*out)[i] = Shade(s, {0.25, 0.5, 0.75}, {x, 0.5 * (i % 3), height}, {1, 0, 0}, 60 + i);
        }
    };
    std::vector<Colour> alone(64);
    shadeAll(0, &alone);
    int lit = 0;
    for (const Colour &c : alone)
        lit += c[0] > 0.25;
    ASSERT_GT(lit, 16);
    std::vector<std::vector<Colour>> together(16, std::vector<Colour>(64));
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> workers;
    for (int w = 0; w < 16; ++w)
        workers.emplace_back([&, w] {
            if (LiContextCopy() != 0)
                return;
            // Each starts at another ray, so the rays meet at once.
            shadeAll(4 * w, &together[w]);
            LiContextDestroy();
        });
    for (std::thread &t : workers)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int w = 0; w < 16; ++w)
        EXPECT_EQ(together[w], alone) << "worker " << w;
}

// The fuzz target's seeds, and each operation after each other, replayed
// through its body: every colour from a finite ray is finite.
TEST_F(LightScatteringForegroundTest, FuzzSeedsAndHostileInputsGiveFiniteColours)
{
    const std::string corpus =
        std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/fuzz/corpus/FuzzLightScattering/";
    std::vector<std::vector<unsigned char>> inputs;
    if (DIR *d = opendir(corpus.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                inputs.push_back(TkTestFileBytes(corpus + e->d_name));
        closedir(d);
    }
    EXPECT_GE(inputs.size(), 7u);
    for (unsigned char first = 0; first < 4; ++first)
        for (unsigned char value = 0; value < 7; ++value)
            inputs.push_back({1,     128, 1, 208, 1,  128, 1,   128, 1,   100, 0,   first, value, value,
                              value, 3,   1, 1,   96, 1,   168, 1,   128, 1,   140, 0,     100});
    for (const auto &input : inputs)
        EXPECT_EQ(FuzzLightScattering(input.data(), input.size()), 0);
}

TEST_F(LightScatteringForegroundTest, TheOlderTextFormOfTheModelConverts)
{
    const struct
    {
        const char *text;
        LtNat32 model;
    } cases[] = {{"isotropic", 0},         {"Rayleigh", 1}, {"Mie hazy", 2}, {"Mie murky", 3},
                 {"Henyey-Greenstein", 4}, {"rayleigh", 0}, {"", 0}};
    LtShader s = Foreground();
    ASSERT_NE(s, nullptr);
    void *data = RlShaderGetDataFast(s);
    // The instance's own text goes back before it is destroyed.
    LtData own{};
    ASSERT_EQ(RlShaderDataGetItem(data, 1, 17, &own), 0u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const LtData four = RlDataNat32(4, LtTypeEnum);
        ASSERT_EQ(RlShaderDataSetItem(data, 1, 0, &four), 0u);
        LtData text{};
        text.type = LtTypeString;
        text.value.str = const_cast<char *>(c.text);
        ASSERT_EQ(RlShaderDataSetItem(data, 1, 17, &text), 0u);
        EXPECT_EQ(RlLightScatteringUpgrade(data), 0u);
        LtData model{};
        ASSERT_EQ(RlShaderDataGetItem(data, 1, 0, &model), 0u);
        EXPECT_EQ(model.value.n32, c.model);
    }
    ASSERT_EQ(RlShaderDataSetItem(data, 1, 17, &own), 0u);
}
