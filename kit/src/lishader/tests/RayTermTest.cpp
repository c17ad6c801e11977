// Ray-trace requests over the stand-in tracer, and the reflectance terms
// over light shading with lights that answer a test's samples: term evaluations, the one-shot integer
// exponents, the shadow answers and the callback's group walk.
#include "FakeRayTracer.h"
#include "LightFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> &EventLog()
{
    static std::vector<std::string> log;
    return log;
}

LtStatus LogEvent(RlShadingContext *, LtNat32 event, void *data)
{
    auto *ray = static_cast<RlRayEventData *>(data);
    EventLog().push_back(std::to_string(event) + (ray && ray->origin ? " ray" : ""));
    return 0;
}

class RayTermTest : public LightShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        FakeRayTracer() = FakeTracer{};
        FakeLights().Reset();
        EventLog().clear();
        ASSERT_EQ(LiCallBackSet(0x50008, reinterpret_cast<LtFunc>(FakeRayTrace)), 0u);
        handler = LiEventHandlerCreate();
        for (LtNat32 e : {14u, 15u, 16u, 17u, 18u, 19u, 25u, 26u})
            ASSERT_EQ(LiEventHandlerCallBackSet(handler, e, LogEvent), 0u);
        ASSERT_EQ(LiEventHandlerRegister(handler), 0u);
        ASSERT_NO_FATAL_FAILURE(ConstructLights());
        g = LiShaderGetGlobals();
        ASSERT_NE(g, nullptr);
        g->N = g->storageN;
        SetVector(g->N, 0, 0, 1);
        SetVector(g->unitI, 0, 0, -1);
    }
    void TearDown() override
    {
        LiEventHandlerDestroy(handler);
        LiLightGroupListSet(nullptr);
        ReleaseLights();
        FakeLights().Reset();
        ShadingTest::TearDown();
    }
    static void SetVector(double *v, double x, double y, double z)
    {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    }
    // The lights of these tests have second type 8 and answer the samples
    // the test gives them.
    LtShader Light(const char *name, LtNat32 type)
    {
        LtShader s = LightShadingTest::Light(name, type, 8);
        EXPECT_EQ(LiLightSetMethod(records.back(), 19, reinterpret_cast<LtFunc>(FakeLightSample)), 0u);
        return s;
    }
    // One group of one light whose samples are these.
    LtLightGroup OneGroup(const std::vector<FakeSample> &samples)
    {
        LtLightGroup group = Group({Light("sun", 2)});
        EXPECT_EQ(LiLightGroupListSet(groupList), 0u);
        EXPECT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
        Give(group, samples);
        return group;
    }

    // The samples the group's lights give at a new point: what the groups
    // evaluated at the last point is forgotten.
    void Give(LtLightGroup group, std::vector<FakeSample> samples)
    {
        FakeLights().groups[group] = std::move(samples);
        RlLightGroupsClearEvaluated(context);
    }

    RlShaderGlobals *g = nullptr;
    RlEventHandler *handler = nullptr;
};

void ExpectColour(const double *got, double r, double gr, double b, double tolerance = 1e-15)
{
    EXPECT_NEAR(got[0], r, tolerance);
    EXPECT_NEAR(got[1], gr, tolerance);
    EXPECT_NEAR(got[2], b, tolerance);
}

} // namespace

TEST_F(RayTermTest, RayRequestsSetTheKindSaveTheGlobalsAndFrameTheTrace)
{
    EXPECT_EQ(LiCallBackGet(0x50008), reinterpret_cast<LtFunc>(FakeRayTrace));
    const struct
    {
        LtStatus (*request)(double *, const double *, const double *, double);
        LtInt32 kind;
        std::vector<std::string> events;
    } cases[] = {
        {LiRayTrace, 0, {"18 ray", "19 ray"}},
        {LiRayTraceReflected, 1, {"16 ray", "17 ray"}},
        {LiRayTraceRefracted, 2, {"14 ray", "15 ray"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        FakeRayTracer().calls.clear();
        FakeRayTracer().status = 0x40 + static_cast<LtStatus>(c.kind);
        EventLog().clear();
        g->sample_type = 5;
        g->alpha = 0.5;
        SetVector(g->Co, 0.1, 0.2, 0.3);
        context->pixelPolygonEnabled = 1;
        const double origin[3] = {1, 2, 3}, direction[3] = {0, 1, 0};
        double out[3] = {};
        EXPECT_EQ(c.request(out, origin, direction, 0.75), 0x40u + c.kind);
        ASSERT_EQ(FakeRayTracer().calls.size(), 1u);
        const FakeTraceCall &call = FakeRayTracer().calls[0];
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_EQ(call.sampleType, c.kind);
        EXPECT_EQ(call.pixelPolygonEnabled, 0);
        EXPECT_TRUE(call.globalsSaved);
        EXPECT_EQ(call.weight, 0.75);
        EXPECT_EQ(call.origin[2], 3.0);
        EXPECT_EQ(call.direction[1], 1.0);
        ExpectColour(out, 0.25, 0.5, 0.75);
        // What the traced surface wrote into the globals is undone.
        EXPECT_EQ(g->sample_type, 5);
        EXPECT_EQ(g->alpha, 0.5);
        ExpectColour(g->Co, 0.1, 0.2, 0.3);
        EXPECT_EQ(g->saved, nullptr);
        EXPECT_EQ(context->pixelPolygonEnabled, 1);
        EXPECT_EQ(EventLog(), c.events);
    }
    double out[3];
    const double p[3] = {};
    EXPECT_EQ(LiRayTrace(nullptr, p, p, 1), 0x20000012u);
    EXPECT_EQ(LiRayTraceReflected(out, nullptr, p, 1), 0x20000012u);
}

TEST_F(RayTermTest, RefractionTrackingEntersAndLeavesMaterials)
{
    LtData value{};
    // Tracking is on by default.
    ASSERT_EQ(LiControlGet(0x50016, &value), 0u);
    EXPECT_EQ(value.value.n32, 1u);
    const LtData on = RlDataNat32(1, LtTypeEnum), off = RlDataNat32(0, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0x50016, &off), 0u);
    auto *glass = reinterpret_cast<LtMaterial>(0x1000), *water = reinterpret_cast<LtMaterial>(0x2000);
    const double o[3] = {}, d[3] = {0, 0, 1};
    double out[3];
    // Off: the ray goes without bookkeeping.
    g->material = glass;
    g->inside_solid = 0;
    ASSERT_EQ(LiRayTraceRefracted(out, o, d, 1), 0u);
    EXPECT_EQ(FakeRayTracer().calls.back().insideMaterial, nullptr);

    ASSERT_EQ(LiControlSet(0x50016, &on), 0u);
    ASSERT_EQ(LiControlGet(0x50016, &value), 0u);
    EXPECT_EQ(value.value.n32, 1u);
    // Outside a solid the ray enters the current material; the old value
    // comes back after the trace.
    ASSERT_EQ(LiRayTraceRefracted(out, o, d, 1), 0u);
    EXPECT_EQ(FakeRayTracer().calls.back().insideMaterial, glass);
    EXPECT_EQ(g->insideMaterial, nullptr);
    // Inside glass that was entered from water: leaving goes back into the
    // nearest earlier state inside another material.
    g->insideMaterial = water;
    ASSERT_EQ(LiShaderPushEnvironment(), 0u);
    g->insideMaterial = glass;
    g->inside_solid = 1;
    ASSERT_EQ(LiRayTraceRefracted(out, o, d, 1), 0u);
    EXPECT_EQ(FakeRayTracer().calls.back().insideMaterial, water);
    EXPECT_EQ(g->insideMaterial, glass);
    ASSERT_EQ(LiShaderPopEnvironment(), 0u);
    // With no earlier state in another material the ray leaves into none.
    g->insideMaterial = glass;
    g->inside_solid = 1;
    ASSERT_EQ(LiRayTraceRefracted(out, o, d, 1), 0u);
    EXPECT_EQ(FakeRayTracer().calls.back().insideMaterial, nullptr);
    // Reflected rays never take part.
    ASSERT_EQ(LiRayTraceReflected(out, o, d, 1), 0u);
    EXPECT_EQ(FakeRayTracer().calls.back().insideMaterial, glass);
    ASSERT_EQ(LiControlSet(0x50016, &off), 0u);
    ASSERT_EQ(LiControlGet(0x50016, &value), 0u);
    EXPECT_EQ(value.value.n32, 0u);
}

TEST_F(RayTermTest, AlphaContinuationWeighsAndBlendsTheTracedColour)
{
    // The tracer answers (0.25, 0.5, 0.75) and leaves alpha 0.4.
    const struct
    {
        const char *name;
        double alpha, To[3], Co[3];
        LtInt32 sampleType;
        bool quiet;
        LtInt32 kind;
        double weight, colour[3], newAlpha;
        std::vector<std::string> events;
    } cases[] = {
        {"opaque alpha, partial opacity colour",
         1,
         {0.5, 0.2, 0.1},
         {0.1, 0.1, 0.1},
         1,
         false,
         3,
         0.5,
         {0.225, 0.2, 0.175},
         0.7,
         {"25 ray", "26 ray"}},
        {"half alpha adds",
         0.5,
         {0.2, 0.2, 0.2},
         {0.1, 0.1, 0.1},
         0,
         false,
         3,
         0.6,
         {0.275, 0.45, 0.625},
         0.64,
         {"25 ray", "26 ray"}},
        {"alpha 0 replaces",
         0,
         {1, 1, 1},
         {0.1, 0.1, 0.1},
         0,
         false,
         3,
         1,
         {0.5, 1, 1.5},
         0.4,
         {"25 ray", "26 ray"}},
        {"weight above 1 is passed as 1",
         -1,
         {0.5, 0.5, 0.5},
         {0, 0, 0},
         0,
         false,
         3,
         1,
         {0.625, 1.25, 1.875},
         -0.5 + 1.5 * 0.4,
         {"25 ray", "26 ray"}},
        {"quiet primitive keeps the ray's kind",
         1,
         {0.5, 0.5, 0.5},
         {0, 0, 0},
         1,
         true,
         1,
         0.5,
         {0.125, 0.25, 0.375},
         0.7,
         {}},
        {"quiet primitive turns an eye ray into kind 3",
         1,
         {0.5, 0.5, 0.5},
         {0, 0, 0},
         5,
         true,
         3,
         0.5,
         {0.125, 0.25, 0.375},
         0.7,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeRayTracer().calls.clear();
        FakeRayTracer().alphaLeft = 0.4;
        EventLog().clear();
        g->alpha = c.alpha;
        for (int i = 0; i < 3; ++i) {
            g->To[i] = c.To[i];
            g->Co[i] = c.Co[i];
        }
        g->sample_type = c.sampleType;
        g->primitiveFlags = c.quiet ? kRlPrimitiveQuietAlpha : 0;
        g->opaqueDepth = 1;
        const double o[3] = {}, d[3] = {0, 0, 1};
        double out[3] = {};
        EXPECT_EQ(LiRayTraceAlpha(out, o, d), 0u);
        ASSERT_EQ(FakeRayTracer().calls.size(), 1u);
        EXPECT_EQ(FakeRayTracer().calls[0].kind, c.kind);
        EXPECT_NEAR(FakeRayTracer().calls[0].weight, c.weight, 1e-15);
        ExpectColour(g->Co, c.colour[0], c.colour[1], c.colour[2]);
        ExpectColour(out, c.colour[0], c.colour[1], c.colour[2]);
        EXPECT_NEAR(g->alpha, c.newAlpha, 1e-15);
        // The traced ray's first-opaque depth is kept; its kind is not.
        EXPECT_EQ(g->opaqueDepth, 42.0);
        EXPECT_EQ(g->sample_type, c.sampleType);
        EXPECT_EQ(EventLog(), c.events);
    }
    // An opaque point traces nothing and answers its colour.
    FakeRayTracer().calls.clear();
    EventLog().clear();
    g->alpha = 1;
    SetVector(g->To, 0, 0, 0);
    SetVector(g->Co, 0.3, 0.2, 0.1);
    const double o[3] = {}, d[3] = {0, 0, 1};
    double out[3] = {};
    EXPECT_EQ(LiRayTraceAlpha(out, o, d), 0u);
    EXPECT_TRUE(FakeRayTracer().calls.empty());
    EXPECT_TRUE(EventLog().empty());
    ExpectColour(out, 0.3, 0.2, 0.1);
}

namespace
{

int termCalls = 0;
LtStatus CountingTerm(RlShadingContext *, RlReflectanceClass *, double *)
{
    ++termCalls;
    return 0;
}

} // namespace

TEST_F(RayTermTest, DiffuseTermOfADistantLightIsCosineTimesItsColour)
{
    LtLightGroup group = OneGroup({});
    for (int degrees = 0; degrees < 90; ++degrees) {
        SCOPED_TRACE(degrees);
        double theta = degrees * M_PI / 180;
        Give(group, {{{1, 0.5, 0.25}, {std::sin(theta), 0, std::cos(theta)}, std::cos(theta)}});
        double out[3] = {9, 9, 9};
        ASSERT_EQ(LiDiffuseTerm(out), 0u);
        ExpectColour(out, std::cos(theta), 0.5 * std::cos(theta), 0.25 * std::cos(theta));
    }
    // A point no light reaches gets black, not what out held.
    Give(group, {});
    double out[3] = {9, 9, 9};
    ASSERT_EQ(LiDiffuseTerm(out), 0u);
    ExpectColour(out, 0, 0, 0);
}

TEST_F(RayTermTest, SpecularPowerServesTheFirstLitSampleOnly)
{
    // N = (0, 0, 1), I = (0, 0, -1): a light at 30 degrees has its half
    // vector at 15 degrees; a light straight below gives N . H = 0.
    const double s30 = 0.5, c30 = std::sqrt(3) / 2, c15 = std::cos(M_PI / 12);
    LtLightGroup group =
        OneGroup({{{5, 5, 5}, {0, 0, -1}, 0}, {{1, 0, 0}, {s30, 0, c30}, 0}, {{0, 1, 0}, {s30, 0, c30}, 0}});
    (void)group;
    g->specular_power = 8;
    double out[3] = {};
    ASSERT_EQ(LiSpecularTerm(out, 20), 0u);
    ExpectColour(out, std::pow(c15, 8), std::pow(c15, 20), 0, 1e-14);
    EXPECT_EQ(g->specular_power, 0);
    ASSERT_EQ(LiSpecularTerm(out, 20), 0u);
    ExpectColour(out, std::pow(c15, 20), std::pow(c15, 20), 0, 1e-14);
    // The same one-shot rule for the Phong term and "phong_power": the
    // mirror direction of I about N is (0, 0, 1), 30 degrees from the light.
    g->phong_power = 3;
    ASSERT_EQ(LiPhongTerm(out, 10), 0u);
    ExpectColour(out, std::pow(c30, 3), std::pow(c30, 10), 0, 1e-14);
    EXPECT_EQ(g->phong_power, 0);
    // The specular term with a normal of its own.
    const double tilted[3] = {s30, 0, c30};
    g->specular_power = 2;
    ASSERT_EQ(LiSpecularTermWithNormal(out, 4, tilted), 0u);
    // H at 15 degrees from z lies 15 degrees from the tilted normal.
    ExpectColour(out, std::pow(c15, 2), std::pow(c15, 4), 0, 1e-14);
    EXPECT_EQ(g->specular_power, 0);
}

TEST_F(RayTermTest, PhongTermFollowsThePublishedLobe)
{
    // The Phong lobe: the cosine of the angle between the light and the
    // view direction mirrored about the normal, to the exponent.
    LtLightGroup group = OneGroup({});
    std::mt19937_64 random(144);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> exponent(1, 64);
    auto unit = [&](double *v) {
        double l = 0;
        do {
            for (int i = 0; i < 3; ++i)
                v[i] = normal(random);
            l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        } while (l < 1e-3);
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
    };
    int lit = 0;
    for (int n = 0; n < 10000; ++n) {
        double N[3], V[3], L[3];
        unit(N);
        unit(V);
        unit(L);
        double e = exponent(random);
        SetVector(g->N, N[0], N[1], N[2]);
        SetVector(g->unitI, -V[0], -V[1], -V[2]);
        Give(group, {{{1, 1, 1}, {L[0], L[1], L[2]}, 0}});
        double nv = N[0] * V[0] + N[1] * V[1] + N[2] * V[2], R[3];
        for (int i = 0; i < 3; ++i)
            R[i] = 2 * nv * N[i] - V[i];
        double cosine = R[0] * L[0] + R[1] * L[1] + R[2] * L[2];
        double expected = cosine > 0 ? std::pow(cosine, e) : 0;
        lit += cosine > 0;
        double out[3] = {};
        ASSERT_EQ(LiPhongTerm(out, e), 0u);
        ASSERT_NEAR(out[0], expected, 1e-12) << n;
        FakeLights().Reset();
        group = FakeLights().groups.emplace(group, std::vector<FakeSample>{}).first->first;
    }
    EXPECT_GT(lit, 3000);
}

TEST_F(RayTermTest, MicroFacetTerm)
{
    const double N[3] = {0, 0, 1};
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    // H at t = 0.9 from N: V on that direction and L opposite it.
    const double v9[3] = {std::sqrt(1 - 0.81), 0, 0.9}, l9[3] = {-v9[0], 0, -0.9};
    const struct
    {
        const double *V, *L;
        double roughness, expected;
    } cases[] = {
        {up, down, 0.005, 1},
        {v9, l9, 0.005, 0},
        {up, down, 0.5, 1 / M_PI},
        {v9, l9, 0.5, 0.9 * 0.0625 / (M_PI * std::pow(-0.75 * 0.81 + 1, 2))},
        // V and L coinciding: H falls back to N.
        {up, up, 0.005, 1},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(LiMicroFacetSchlick(N, c.V, c.L, c.roughness), c.expected, 1e-15);
}

TEST_F(RayTermTest, ShadowTermAnswers)
{
    context->reflectanceTerm = reinterpret_cast<void *>(CountingTerm);
    termCalls = 0;
    double out[3] = {};
    ASSERT_EQ(LiShadowTerm(out, 0, 0, 0x7FF), 0u);
    ExpectColour(out, 1, 1, 1);
    EXPECT_EQ(termCalls, 0);
    ASSERT_EQ(LiShadowTerm(out, 1, 0, 0x7FF), 0u);
    EXPECT_EQ(termCalls, 1);

    LtShader ambient = Light("point", 1), sun = Light("sun", 2);
    LtLightGroup group = Group({ambient, sun});
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
    Give(group, {});
    const struct
    {
        const char *name;
        std::vector<FakeSample> unshadowed, shadowed;
        LtInt32 mode;
        double level;
        LtNat32 mask;
        double expected[3];
    } cases[] = {
        {"no light of the mask, mode 1", {{{1, 1, 1}, {0, 0, 1}, 1}}, {}, 1, 0, 0x4, {0, 0, 0}},
        {"no light of the mask, mode 2", {{{1, 1, 1}, {0, 0, 1}, 1}}, {}, 2, 0, 0x4, {1, 1, 1}},
        {"partly shadowed",
         {{{1, 1, 1}, {0, 0, 1}, 1}},
         {{{0.2, 0.1, 0}, {0, 0, 1}, 1}},
         1,
         0,
         0x2,
         {0.2, 0.1, 0}},
        {"raised to the level",
         {{{1, 1, 1}, {0, 0, 1}, 1}},
         {{{0.2, 0.1, 0}, {0, 0, 1}, 1}},
         1,
         0.5,
         0x2,
         {0.5, 0.25, 0}},
        {"a level below the answer",
         {{{1, 1, 1}, {0, 0, 1}, 1}},
         {{{0.2, 0.1, 0}, {0, 0, 1}, 1}},
         1,
         0.1,
         0x2,
         {0.2, 0.1, 0}},
        {"all in shadow, level", {{{1, 1, 1}, {0, 0, 1}, 1}}, {}, 1, 0.3, 0x2, {0.3, 0.3, 0.3}},
        {"not shadowed",
         {{{0.5, 0.4, 0.3}, {0, 0, 1}, 1}},
         {{{0.5, 0.4, 0.3}, {0, 0, 1}, 1}},
         1,
         0,
         0x2,
         {1, 1, 1}},
        {"two samples summed",
         {{{1, 1, 1}, {0, 0, 1}, 1}, {{1, 1, 0}, {0, 0, 1}, 1}},
         {{{1, 0.5, 0}, {0, 0, 1}, 1}},
         1,
         0,
         0x2,
         {0.5, 0.25, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The type-1 light is never asked, even with its bit in the mask.
        FakeLights().lights[ambient] = {{{{7, 7, 7}, {0, 0, 1}, 1}}, {}};
        FakeLights().lights[sun] = {c.unshadowed, c.shadowed};
        ASSERT_EQ(LiShadowTerm(out, c.mode, c.level, c.mask | 0x1), 0u);
        ExpectColour(out, c.expected[0], c.expected[1], c.expected[2]);
    }
    // An empty light list answers (1, 1, 1).
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    ASSERT_EQ(LiShadowTerm(out, 1, 0, 0x7FF), 0u);
    ExpectColour(out, 1, 1, 1);
    ASSERT_EQ(LiLightListSet(LightList()), 0u);
}

TEST_F(RayTermTest, DiffuseWithANormalFacingAwaySubtracts)
{
    OneGroup({{{1, 0.5, 0.25}, {0, 0, 1}, 1}});
    const double away[3] = {0, 0, -1}, slanted[3] = {0, std::sqrt(0.5), std::sqrt(0.5)};
    double out[3] = {};
    ASSERT_EQ(LiDiffuseTermWithNormal(out, away), 0u);
    ExpectColour(out, -1, -0.5, -0.25);
    ASSERT_EQ(LiDiffuseTermWithNormal(out, slanted), 0u);
    ExpectColour(out, std::sqrt(0.5), 0.5 * std::sqrt(0.5), 0.25 * std::sqrt(0.5));
}

TEST_F(RayTermTest, SeveralGroupsAreSummedUnderTheirColours)
{
    LtLightGroup first = Group({Light("sun", 2)}), second = Group({Light("point", 2)});
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 1;
    colour.value.v[1] = 0.5;
    colour.value.v[2] = 1;
    ASSERT_EQ(LiLightGroupSetArg(second, 1, &colour), 0u);
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
    EXPECT_EQ(context->reflectanceTerm, reinterpret_cast<void *>(RlReflectanceTermGroups));
    Give(first, {{{0.1, 0.2, 0.3}, {0, 0, 1}, 1}});
    Give(second, {{{0.4, 0.4, 0.4}, {0, 0, 1}, 0.5}});
    double out[3] = {9, 9, 9};
    ASSERT_EQ(LiDiffuseTerm(out), 0u);
    ExpectColour(out, 0.1 + 0.2, 0.2 + 0.1, 0.3 + 0.2);
    EXPECT_EQ(FakeLights().illuminations, 2);
}

// A group's intensity scales its lights' terms as its colour does: at 0.5
// the second group's part is half, and at 0.25 with a colour a quarter of
// that colour (the intensity alone was once dropped).
TEST_F(RayTermTest, AGroupsIntensityScalesItsLightsTerms)
{
    LtLightGroup first = Group({Light("sun", 2)}), second = Group({Light("point", 2)});
    const LtData half = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiLightGroupSetArg(second, 0, &half), 0u);
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
    Give(first, {{{0.1, 0.2, 0.3}, {0, 0, 1}, 1}});
    Give(second, {{{0.4, 0.4, 0.4}, {0, 0, 1}, 0.5}});
    double out[3] = {9, 9, 9};
    ASSERT_EQ(LiDiffuseTerm(out), 0u);
    ExpectColour(out, 0.1 + 0.1, 0.2 + 0.1, 0.3 + 0.1);
    const LtData quarter = RlDataReal(0.25, LtTypeFloat);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 1;
    colour.value.v[1] = 0.5;
    colour.value.v[2] = 0;
    ASSERT_EQ(LiLightGroupSetArg(second, 0, &quarter), 0u);
    ASSERT_EQ(LiLightGroupSetArg(second, 1, &colour), 0u);
    Give(first, {{{0.1, 0.2, 0.3}, {0, 0, 1}, 1}});
    Give(second, {{{0.4, 0.4, 0.4}, {0, 0, 1}, 0.5}});
    ASSERT_EQ(LiDiffuseTerm(out), 0u);
    ExpectColour(out, 0.1 + 0.05, 0.2 + 0.025, 0.3);
}

TEST_F(RayTermTest, TranslucentTermLightsTheBackAndRestoresTheNormals)
{
    OneGroup({{{1, 1, 1}, {0, 0, -1}, 0.25}});
    SetVector(g->N, 0, 0.6, 0.8);
    SetVector(g->Ng, 0, 0, 1);
    double out[3] = {};
    ASSERT_EQ(LiTranslucentTerm(out), 0u);
    ExpectColour(out, 0.25, 0.25, 0.25);
    // The light is asked once with the normal turned and once after it is
    // turned back: the group's evaluation is forgotten both times, and the
    // term in between uses the samples of the first.
    EXPECT_EQ(FakeLights().illuminations, 2);
    ASSERT_EQ(FakeLights().normals.size(), 2u);
    EXPECT_EQ(FakeLights().normals[0], (std::vector<double>{-0.0, -0.6, -0.8}));
    EXPECT_EQ(FakeLights().normals[1], (std::vector<double>{0, 0.6, 0.8}));
    ExpectColour(g->N, 0, 0.6, 0.8);
    ExpectColour(g->Ng, 0, 0, 1);
}

TEST_F(RayTermTest, AmbientAndCallersClasses)
{
    SetVector(g->ambient, 0.1, 0.2, 0.3);
    double out[3] = {};
    ASSERT_EQ(LiAmbientTerm(out), 0u);
    ExpectColour(out, 0.1, 0.2, 0.3);
    // A caller's class reaches the callback as it is, its data with it.
    static int marker;
    RlReflectanceClass own{};
    own.id = 20;
    own.data = &marker;
    static RlReflectanceClass *seen = nullptr;
    context->reflectanceTerm =
        reinterpret_cast<void *>(+[](RlShadingContext *, RlReflectanceClass *k, double *) {
            seen = k;
            return LtStatus{0x77};
        });
    EXPECT_EQ(LiGenericReflectanceTerm(&own, out), 0x77u);
    EXPECT_EQ(seen, &own);
    EXPECT_EQ(LiGenericReflectanceTerm(nullptr, out), 0x20000012u);
    // The built-in classes: 0 to 8, 11 and 12; 9 and 10 stay free.
    for (LtNat32 id = 0; id < 13; ++id)
        EXPECT_EQ(RlReflectanceClassGet(id) != nullptr, id != 9 && id != 10) << id;
}

TEST_F(RayTermTest, SpecularAndPhongAgreeWithAnIndependentReimplementation)
{
    LtLightGroup group = OneGroup({});
    char folder[] = "/tmp/termlobesXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    std::mt19937_64 random(1440);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> exponent(0.5, 100);
    struct Case
    {
        double N[3], I[3], L[3], e;
    };
    std::vector<Case> cases(10000);
    auto unit = [&](double *v) {
        double l = 0;
        do {
            for (int i = 0; i < 3; ++i)
                v[i] = normal(random);
            l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        } while (l < 1e-3);
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
    };
    {
        std::ofstream file(in);
        file.precision(17);
        for (Case &c : cases) {
            unit(c.N);
            unit(c.I);
            unit(c.L);
            c.e = exponent(random);
            for (const double *v : {c.N, c.I, c.L})
                file << v[0] << ' ' << v[1] << ' ' << v[2] << ' ';
            file << c.e << '\n';
        }
    }
    std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishader/tests/term_lobes.py < " + in + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    int litSpecular = 0, litPhong = 0;
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case &c = cases[n];
        double specular = 0, phong = 0;
        ASSERT_TRUE(answers >> specular >> phong);
        SetVector(g->N, c.N[0], c.N[1], c.N[2]);
        SetVector(g->unitI, c.I[0], c.I[1], c.I[2]);
        Give(group, {{{1, 1, 1}, {c.L[0], c.L[1], c.L[2]}, 0}});
        double got[3] = {};
        ASSERT_EQ(LiSpecularTerm(got, c.e), 0u);
        ASSERT_NEAR(got[0], specular, 1e-12) << n;
        ASSERT_EQ(LiPhongTerm(got, c.e), 0u);
        ASSERT_NEAR(got[0], phong, 1e-12) << n;
        litSpecular += specular > 0;
        litPhong += phong > 0;
        if (n % 500 == 0)
            FakeLights().Reset(), Give(group, {});
    }
    EXPECT_GT(litSpecular, 3000);
    EXPECT_GT(litPhong, 3000);
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}

TEST_F(RayTermTest, SolidSpecularHalfVectorsInsideAndOutside)
{
    // N = (0, 0, 1), V = (0, 0, 1); each sample's Ln is the negated light
    // direction L.
    LtLightGroup group = OneGroup({});
    const double s = std::sin(0.3), c = std::cos(0.3);
    const struct
    {
        const char *name;
        LtInt32 inside;
        double index, exponent;
        double direction[3];
        double expected;
    } cases[] = {
        // Outside: H = normalize(V - Ln); Ln = (s, 0, -c) gives H at 0.15 rad.
        {"outside", 0, 1.5, 4, {-s, 0, c}, std::pow(std::cos(0.15), 4)},
        // Outside with Ln = V: H has no length and falls back to N.
        {"outside, degenerate", 0, 1.5, 4, {0, 0, -1}, 1},
        // Inside: H = normalize(Ln - index V); Ln . V = 1 passes both
        // critical tests and H = -(0, 0, 0.5) / 0.5 = (0, 0, -1): N . H < 0.
        {"inside, facing away", 1, 1.5, 4, {0, 0, -1}, 0},
        // Inside with Ln . V = cos 0.3 below 1 / index = 1 / 1.04: skipped.
        {"inside, beyond the critical angle", 1, 1.04, 4, {-s, 0, -c}, 0},
        // Inside with index below 1: Ln = (0, 0, -1), V . Ln = -1 < 0.5: skipped.
        {"inside, index below 1", 1, 0.5, 4, {0, 0, 1}, 0},
        // Inside, index 0.5, Ln = V: H = normalize(0.5 V) = N.
        {"inside, index below 1, straight", 1, 0.5, 4, {0, 0, -1}, 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        g->inside_solid = k.inside;
        Give(group, {{{1, 1, 1}, {k.direction[0], k.direction[1], k.direction[2]}, 0}});
        double out[3] = {};
        ASSERT_EQ(LiSpecularSolidTerm(out, k.index, k.exponent), 0u);
        EXPECT_NEAR(out[0], k.expected, 1e-15);
    }
}

TEST_F(RayTermTest, SchlickTermWeighsTheSampleInPlace)
{
    // A light straight above: L = (0, 0, 1), Ln = (0, 0, -1), so H = N and
    // t = 1. Without a Fresnel routine the coefficient is 1.
    LtLightGroup group = OneGroup({});
    const struct
    {
        double roughness, weight;
    } cases[] = {{0.005, 1}, {0.5, 1 / M_PI}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.roughness);
        Give(group, {{{0.4, 0.2, 0.1}, {0, 0, 1}, 0}});
        size_t before = FakeLights().made.size();
        double out[3] = {};
        ASSERT_EQ(LiSpecularDiffuseSchlickTerm(out, 1.5, 0, c.roughness, nullptr, nullptr), 0u);
        ExpectColour(out, 0.4 * c.weight, 0.2 * c.weight, 0.1 * c.weight);
        ASSERT_EQ(FakeLights().made.size(), before + 1);
        const _LtLightSample *sample = FakeLights().made.back();
        ExpectColour(sample->colour, 0.4 * c.weight, 0.2 * c.weight, 0.1 * c.weight);
    }
}

TEST_F(RayTermTest, TermsRefuseMissingArgumentsAndSurviveBadVectors)
{
    EXPECT_EQ(LiDiffuseTerm(nullptr), 0x20000012u);
    EXPECT_EQ(LiShadowTerm(nullptr, 0, 0, 0), 0x20000012u);
    EXPECT_EQ(LiAmbientTerm(nullptr), 0x20000012u);
    EXPECT_EQ(LiTranslucentTerm(nullptr), 0x20000012u);
    EXPECT_EQ(LiMicroFacetSchlick(nullptr, nullptr, nullptr, 0.5), 0.0);
    // A missing normal argument evaluates nothing.
    OneGroup({{{1, 1, 1}, {0, 0, 1}, 1}});
    double out[3] = {9, 9, 9};
    ASSERT_EQ(LiDiffuseTermWithNormal(out, nullptr), 0u);
    ExpectColour(out, 0, 0, 0);
    ASSERT_EQ(LiSpecularTermWithNormal(out, 4, nullptr), 0u);
    ExpectColour(out, 0, 0, 0);
    // Not-a-number directions give not-a-number or nothing, never a crash.
    SetVector(g->N, NAN, 0, 1);
    SetVector(g->unitI, 0, NAN, -1);
    for (auto term :
         {+[](double *o) { return LiSpecularTerm(o, 8); }, +[](double *o) { return LiPhongTerm(o, 8); },
          +[](double *o) { return LiSpecularSolidTerm(o, 1.5, 8); }})
        EXPECT_EQ(term(out), 0u);
}
