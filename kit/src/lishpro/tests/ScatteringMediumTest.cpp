// The "scattering medium" foreground over the real shader database and
// shading state: its phase functions (hand values, and their integrals over
// the sphere, 4 pi for Rayleigh and Henyey-Greenstein, 8 pi for hazy Mie,
// as scipy's quad gives them), the medium record prepare fills, the
// density shaders it refuses, and the eye ray's extinction and ambient
// glow (Beer-Lambert through the segment, the box it is clipped to, the
// depth limit), with an extinction never below 0 for bright colours, and
// a real light's scattered light along the segment the ray keeps.
#include "LightFixture.h"
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "si_rint.h"
#include "st_cnstr.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{

using Colour = std::array<double, 3>;

class ScatteringMediumTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"scattering medium", rls_scattering_medium_foregroun});
        return runs;
    }
    LtShader Medium() { return Made(0x50006, "scattering medium"); }
    static void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void SetColour(LtShader s, const Colour &c)
    {
        LtData d{};
        d.type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = c[i];
        ASSERT_EQ(LiShaderSetArg(s, "medium colour", &d), 0u);
    }
    static LtData Slot(LtShader s, LtNat32 kind, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), kind, index, &out), 0u) << index;
        return out;
    }
    static LtLightMedium MediumRecord(LtShader s)
    {
        return static_cast<LtLightMedium>(Slot(s, 2, 0).value.ptr);
    }
    static void CallEntry(LtShader s, LtNat32 entry)
    {
        LtData e{};
        ASSERT_EQ(LiShaderGetEntry(s, entry, &e), 0u) << entry;
        ASSERT_NE(e.value.func, nullptr) << entry;
        ASSERT_EQ(reinterpret_cast<RlStDataFunc>(e.value.func)(RlShaderGetDataFast(s)), 0u) << entry;
    }
    // Prepare and the before-render entry, as a render runs them.
    static void Ready(LtShader s)
    {
        ASSERT_EQ(LiShaderReset(s), 0u);
        CallEntry(s, 11);
    }
    // The colour of a surface seen along the ray from eye in direction at
    // distance length.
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
    // The integral of P over the sphere: 2 pi times Simpson's rule over
    // the cosine.
    static double OverSphere(LtNat32 model, double e)
    {
        constexpr int n = 200000;
        const double h = 2.0 / n;
        double sum = RlMediumPhase(model, -1, e) + RlMediumPhase(model, 1, e);
        for (int i = 1; i < n; ++i)
            sum += (i % 2 ? 4 : 2) * RlMediumPhase(model, -1 + i * h, e);
        return 2 * M_PI * sum * h / 3;
    }
};

} // namespace

TEST_F(ScatteringMediumTest, PhaseFunctions)
{
    // (model, c, e, P): 0.75 (1 + c^2), 1 + 9 ((1 + c) / 2)^8,
    // 1 + 50 ((1 + c) / 2)^32, (1 - e^2) / (1 + e^2 - 2 e c)^1.5.
    const std::array<double, 4> cases[] = {
        {1, 0, 0, 0.75},
        {1, 1, 0, 1.5},
        {1, -0.5, 0, 0.9375},
        {2, 1, 0, 10},
        {2, 0, 0, 1.03515625},
        {2, -1, 0, 1},
        {3, 1, 0, 51},
        {3, 0, 0, 1 + 50 * std::pow(0.5, 32)},
        {4, 0.3, 0, 1},
        {4, -0.7, 0, 1},
        {4, 1, 0.5, 6},
        {4, -1, 0.5, 0.75 / 3.375},
        {4, 0, 0.5, 0.75 / std::pow(1.25, 1.5)},
        {0, 0.4, 0, 1},
    };
    for (const auto &[model, c, e, P] : cases)
        EXPECT_NEAR(RlMediumPhase(static_cast<LtNat32>(model), c, e), P, 1e-12)
            << model << " " << c << " " << e;
    // scipy.integrate.quad over the sphere.
    EXPECT_NEAR(OverSphere(1, 0), 4 * M_PI, 1e-9);
    EXPECT_NEAR(OverSphere(2, 0), 8 * M_PI, 1e-9);
    for (double e = -0.9; e < 0.95; e += 0.3)
        EXPECT_NEAR(OverSphere(4, e), 4 * M_PI, 1e-6) << e;
    // The functions scale the colour by P at the directions' cosine; model
    // 0 has none.
    EXPECT_EQ(RlMediumPhaseFunction(0), nullptr);
    EXPECT_EQ(RlMediumPhaseFunction(7), nullptr);
    const double d1[3] = {0, 0, 1}, d2[3] = {0, 0.6, 0.8}, in[3] = {1, 2, 4};
    double out[3], e = 0.5;
    ASSERT_EQ(RlMediumPhaseRayleigh(nullptr, nullptr, d1, d2, in, out), 0u);
    EXPECT_NEAR(out[2], 4 * 0.75 * (1 + 0.64), 1e-12);
    ASSERT_EQ(RlMediumPhaseHenyeyGreenstein(&e, nullptr, d1, d2, in, out), 0u);
    EXPECT_NEAR(out[1], 2 * 0.75 / std::pow(1.25 - 0.8, 1.5), 1e-12);
    ASSERT_EQ(RlMediumPhaseMieMurky(nullptr, nullptr, d1, d2, in, out), 0u);
    EXPECT_NEAR(out[0], 1 + 50 * std::pow(0.9, 32), 1e-12);
}

TEST_F(ScatteringMediumTest, PrepareFillsTheMediumRecord)
{
    LtShader s = Medium();
    ASSERT_NE(s, nullptr);
    // A new instance has its record and no density shader.
    ASSERT_NE(MediumRecord(s), nullptr);
    EXPECT_EQ(Slot(s, 1, 13).value.ptr, nullptr);
    SetReal(s, "medium density", 0.25);
    SetReal(s, "medium attenuation", 0.125);
    SetColour(s, {0.5, 0.75, 1});
    const LtData off = RlDataNat32(0, LtTypeBoolean), hg = RlDataNat32(4, LtTypeEnum);
    ASSERT_EQ(LiShaderSetArg(s, "medium shadows", &off), 0u);
    ASSERT_EQ(LiShaderSetArg(s, "scattering model", &hg), 0u);
    SetReal(s, "eccentricity", -0.25);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const LtLightMedium m = MediumRecord(s);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->density, 0.25);
    EXPECT_EQ(m->extinction, 0.125);
    EXPECT_EQ(m->reserved, 3);
    EXPECT_EQ(m->castShadows, 0);
    EXPECT_EQ(m->colour[0], 0.5);
    EXPECT_EQ(m->colour[1], 0.75);
    EXPECT_EQ(m->colour[2], 1);
    EXPECT_EQ(m->scatterFunction, reinterpret_cast<LtFunc>(RlMediumPhaseHenyeyGreenstein));
    ASSERT_NE(m->scatterData, nullptr);
    EXPECT_EQ(*static_cast<const double *>(m->scatterData), -0.25);
    EXPECT_EQ(m->densityFunction, nullptr);
    EXPECT_EQ(m->densityData, nullptr);
    EXPECT_NE(RlStFlagSet(RlShaderGetDataFast(s), 4) & 4, 0u);
    // Rayleigh has no parameter; isotropic no function.
    const LtData rayleigh = RlDataNat32(1, LtTypeEnum), isotropic = RlDataNat32(0, LtTypeEnum);
    ASSERT_EQ(LiShaderSetArg(s, "scattering model", &rayleigh), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(m->scatterFunction, reinterpret_cast<LtFunc>(RlMediumPhaseRayleigh));
    EXPECT_EQ(m->scatterData, nullptr);
    ASSERT_EQ(LiShaderSetArg(s, "scattering model", &isotropic), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(m->scatterFunction, nullptr);
}

TEST_F(ScatteringMediumTest, DensityShadersItRefuses)
{
    // A reflectance (stored past the newer definition's class check) gives
    // 1126 with its name; a colour shader working on 2D texture
    // coordinates (the plain colour) 1127. Neither becomes the density.
    struct Case
    {
        LtNat32 shaderClass;
        const char *name;
        LtNat32 message;
    };
    for (const Case &c : {Case{0x50002, "matte", 1126u}, Case{0x50001, "plain", 1127u}}) {
        LtShader density = Made(c.shaderClass, c.name);
        if (!density) {
            ADD_FAILURE() << "no shader " << c.name;
            continue;
        }
        LtShader s = Medium();
        ASSERT_NE(s, nullptr);
        LtData v{};
        v.type = LtTypeShader;
        v.value.ptr = density;
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 13, &v), 0u);
        Recorded().clear();
        ASSERT_EQ(LiShaderReset(s), 0u);
        const auto found = RecordedWith(c.message);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].status, 0x20000012u);
        EXPECT_EQ(found[0].module, 76u);
        ASSERT_EQ(found[0].arguments.size(), 1u);
        EXPECT_STREQ(found[0].arguments[0].value.str, c.name);
        EXPECT_EQ(MediumRecord(s)->densityData, nullptr) << c.name;
        EXPECT_EQ(MediumRecord(s)->densityFunction, nullptr) << c.name;
    }
}

TEST_F(ScatteringMediumTest, TheEyeRayIsDimmedAndGlows)
{
    // Beer-Lambert through the segment: T = exp(-L sigma), sigma = (2 -
    // colour) a; the glow ambient (1 - T) / sigma x colour, or ambient x
    // colour where sigma is 0. The scene unit makes a = attenuation.
    struct Case
    {
        const char *name;
        double attenuation, ambient, maxDepth;
        Colour colour, surface;
        double length;
        Colour out;
    };
    const double e1 = std::exp(-1.0), eHalf = std::exp(-0.5);
    const Case cases[] = {
        {"no attenuation", 0, 0.25, 1000, {1, 0.5, 0}, {0.2, 0.4, 0.8}, 2, {0.45, 0.525, 0.8}},
        {"white, L 2", 0.5, 0, 1000, {1, 1, 1}, {0.2, 0.4, 0.8}, 2, {0.2 * e1, 0.4 * e1, 0.8 * e1}},
        {"white glow",
         0.5,
         0.3,
         1000,
         {1, 1, 1},
         {0, 0, 0},
         2,
         {0.3 * (1 - e1) / 0.5, 0.3 * (1 - e1) / 0.5, 0.3 * (1 - e1) / 0.5}},
        {"colour 2 and 0",
         0.5,
         0.1,
         1000,
         {2, 0, 1},
         {1, 1, 1},
         2,
         {1 + 0.1 * 2, std::exp(-2.0), e1 + 0.1 * (1 - e1) / 0.5}},
        {"colour 5 absorbs nothing", 0.5, 0, 1000, {5, 1, 1}, {0.5, 0.5, 0.5}, 2, {0.5, 0.5 * e1, 0.5 * e1}},
        {"max depth shortens", 0.5, 0, 1, {1, 1, 1}, {1, 1, 1}, 2, {eHalf, eHalf, eHalf}},
    };
    for (const Case &c : cases) {
        LtShader s = Medium();
        ASSERT_NE(s, nullptr);
        SetReal(s, "medium attenuation", c.attenuation);
        SetReal(s, "medium ambient", c.ambient);
        SetReal(s, "max depth", c.maxDepth);
        // Stored past the suggested range as a C caller may.
        LtData colour{};
        colour.type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            colour.value.v[i] = c.colour[i];
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 1, &colour), 0u);
        Ready(s);
        const Colour got = Shade(s, c.surface, {0, 0, 0}, {0, 0, 1}, c.length);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.out[i], 1e-12) << c.name << " channel " << i;
    }
    // sigma itself, kept at 0 or above.
    double sigma[3];
    const double bright[3] = {5, 2, 0.5};
    RlScatteringMediumExtinction(bright, 0.5, sigma);
    EXPECT_EQ(sigma[0], 0);
    EXPECT_EQ(sigma[1], 0);
    EXPECT_EQ(sigma[2], 0.75);
}

TEST_F(ScatteringMediumTest, TheSegmentIsClippedToTheBox)
{
    LtShader s = Medium();
    ASSERT_NE(s, nullptr);
    SetReal(s, "medium attenuation", 0.5);
    SetReal(s, "medium ambient", 0.2);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(s, "bounds on", &on), 0u);
    LtData box{};
    box.type = 44;
    const double bounds[6] = {-1, 1, -1, 1, -1, 1};
    std::copy(bounds, bounds + 6, box.value.v);
    ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 12, &box), 0u);
    Ready(s);
    // (eye, length) -> the length inside the box.
    struct Case
    {
        const char *name;
        Colour eye;
        double length, inside;
    };
    for (const Case &c : {Case{"from outside", {0, 0, -3}, 10, 2}, Case{"from inside", {0, 0, 0}, 10, 1},
                          Case{"ending inside", {0, 0, -3}, 2.5, 0.5}}) {
        const double T = std::exp(-0.5 * c.inside), glow = 0.2 * (1 - T) / 0.5;
        const Colour got = Shade(s, {1, 1, 1}, c.eye, {0, 0, 1}, c.length);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], T + glow, 1e-12) << c.name << " channel " << i;
    }
    // A ray that misses the box leaves the colour as it was.
    EXPECT_EQ(Shade(s, {0.3, 0.2, 0.1}, {5, 5, -3}, {0, 0, 1}, 10), (Colour{0.3, 0.2, 0.1}));
}

TEST_F(ScatteringMediumTest, TheLightListLivesFromPrerenderToPostrender)
{
    LtShader s = Medium();
    ASSERT_NE(s, nullptr);
    Ready(s);
    EXPECT_EQ(Slot(s, 2, 2).value.n32, 1u);
    CallEntry(s, 13);
    EXPECT_EQ(Slot(s, 2, 2).value.n32, 0u);
    EXPECT_EQ(Slot(s, 2, 1).value.ptr, nullptr);
    // A prepare between the two empties the list.
    Ready(s);
    ASSERT_EQ(LiShaderReset(s), 0u);
    CallEntry(s, 4);
    EXPECT_EQ(Slot(s, 2, 2).value.n32, 0u);
    EXPECT_EQ(Slot(s, 2, 1).value.ptr, nullptr);
}

namespace
{

class ScatteringMediumLightTest : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"scattering medium", rls_scattering_medium_foregroun});
        return runs;
    }
    static void Entry(LtShader s, LtNat32 entry)
    {
        LtData e{};
        ASSERT_EQ(LiShaderGetEntry(s, entry, &e), 0u) << entry;
        ASSERT_NE(e.value.func, nullptr) << entry;
        ASSERT_EQ(reinterpret_cast<RlStDataFunc>(e.value.func)(RlShaderGetDataFast(s)), 0u) << entry;
    }
    static Colour Shade(LtShader s, const double *eye, const double *direction, double length)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        for (int i = 0; i < 3; ++i)
            g->Co[i] = 0, g->E[i] = eye[i], g->unitI[i] = direction[i];
        g->modI = length;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {NAN, NAN, NAN};
        reinterpret_cast<RlStEvaluateFunc>(pair[0])(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
};

} // namespace

TEST_F(ScatteringMediumLightTest, LightsAddWhatTheyScatterAlongTheSegment)
{
    LtShader point = Light("point");
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, 0, 2, 5)), 0u);
    ASSERT_EQ(LiShaderReset(point), 0u);
    LtGenericLight record = Record(point);
    ASSERT_NE(record, nullptr);
    // The point light as one that illuminates rays: the kit gives it the
    // generic ray methods.
    record->flags |= kRlLightUsesRayData;
    ASSERT_EQ(LiLightGenericLightInitialise(record), 0u);
    RlGenericReference *list = LiGenericReferenceCreate(point);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    LtNat32 flags = 0;
    ASSERT_EQ(LiLightShadingBegin(0, &flags), 0u);
    LtShader s = Made(0x50006, "scattering medium");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "medium density", 0.2), 0u);
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(s, "medium shadows", &off), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const auto medium = static_cast<LtLightMedium>(Uniform(s, 0).value.ptr);
    ASSERT_NE(medium, nullptr);
    // (eye, length, box on) -> the segment the light integrates over.
    struct Case
    {
        const char *name;
        bool box;
        double start, length;
    };
    const double eye[3] = {0, 0, 0}, along[3] = {0, 0, 1};
    for (const Case &c : {Case{"whole ray", false, 0, 10}, Case{"clipped to z 2 to 4", true, 2, 2}}) {
        const LtData on = RlDataNat32(c.box, LtTypeBoolean);
        ASSERT_EQ(LiShaderSetArg(s, "bounds on", &on), 0u);
        LtData box{};
        box.type = 44;
        const double bounds[6] = {-1, 1, -1, 1, 2, 4};
        std::copy(bounds, bounds + 6, box.value.v);
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 12, &box), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        Entry(s, 11);
        ASSERT_NE(Uniform(s, 1).value.ptr, nullptr) << c.name;
        const Colour got = Shade(s, eye, along, 10);
        Entry(s, 13);
        EXPECT_EQ(RlLightRayDataGet(record), nullptr) << c.name;
        // The light's own integral over the same segment, from fresh ray
        // data as the before-render entry makes it.
        ASSERT_EQ(LiLightRayDataCreate(record, medium, 0.1, 1.0, 0.1), 0u);
        const double start[3] = {0, 0, c.start};
        double wanted[3] = {0, 0, 0};
        ASSERT_EQ(LiLightIlluminateRay(record, start, along, 0, c.length, medium, 0.1, 1.0, 0.1, wanted), 0u);
        LiLightRayDataDestroy(record);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(got[i], 0) << c.name << " channel " << i;
            EXPECT_NEAR(got[i], wanted[i], 1e-9 * wanted[i]) << c.name << " channel " << i;
        }
    }
    LiLightShadingEnd();
}
