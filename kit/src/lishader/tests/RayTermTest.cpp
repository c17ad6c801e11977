// Ray-trace requests over the stand-in tracer, and the reflectance terms
// over the stand-in light shading: term evaluations, the one-shot integer
// exponents, the shadow answers and the callback's group walk.
#include "FakeRayTracer.h"
#include "ShadingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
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

class RayTermTest : public ShadingTest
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
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        for (const char *name : {"spot", "sun", "point"})
            ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008, .name = name, .entries = {{4, reset}}}),
                      0u);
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
        FakeShadingLightList() = LiGenericReferenceDestroy(FakeShadingLightList(), nullptr);
        LiLightGroupReferenceDestroy(groupList, 1);
        for (LtGenericLight l : records)
            LiLightGenericLightDestroy(l);
        FakeLights().Reset();
        ShadingTest::TearDown();
    }
    static void SetVector(double *v, double x, double y, double z)
    {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    }
    LtShader Light(const char *name, LtNat32 type)
    {
        LtShader s = Made(0x50008, name);
        EXPECT_NE(s, nullptr);
        LtGenericLight l = LiLightGenericLightCreate(type, 8);
        records.push_back(l);
        EXPECT_EQ(RlGenericLightBind(s, l), 0u);
        FakeShadingLightList() =
            LiGenericReferenceAppend(FakeShadingLightList(), LiGenericReferenceCreate(s));
        return s;
    }
    LtLightGroup Group(std::vector<LtShader> lights)
    {
        LtLightGroup group = LiLightGroupCreate();
        EXPECT_NE(group, nullptr);
        RlGenericReference *ring = LiGenericListCreate(static_cast<LtNat32>(lights.size()),
                                                       reinterpret_cast<void **>(lights.data()));
        EXPECT_EQ(LiLightGroupAddLights(group, reinterpret_cast<LtShaderReference *>(ring)), 0u);
        LiGenericReferenceDestroy(ring, nullptr);
        groupList = LiLightGroupReferenceAppend(groupList, LiLightGroupReferenceCreate(group));
        return group;
    }
    // One group of one light whose samples are these.
    LtLightGroup OneGroup(const std::vector<FakeSample> &samples)
    {
        LtLightGroup group = Group({Light("sun", 2)});
        EXPECT_EQ(LiLightGroupListSet(groupList), 0u);
        EXPECT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
        FakeLights().groups[group] = samples;
        return group;
    }

    RlShaderGlobals *g = nullptr;
    RlEventHandler *handler = nullptr;
    LtLightGroupReference *groupList = nullptr;
    std::vector<LtGenericLight> records;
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
    ASSERT_EQ(LiControlGet(0x50016, &value), 0u);
    EXPECT_EQ(value.value.n32, 0u);
    auto *glass = reinterpret_cast<LtMaterial>(0x1000), *water = reinterpret_cast<LtMaterial>(0x2000);
    const double o[3] = {}, d[3] = {0, 0, 1};
    double out[3];
    // Off: the ray goes without bookkeeping.
    g->material = glass;
    g->inside_solid = 0;
    ASSERT_EQ(LiRayTraceRefracted(out, o, d, 1), 0u);
    EXPECT_EQ(FakeRayTracer().calls.back().insideMaterial, nullptr);

    const LtData on = RlDataNat32(1, LtTypeEnum), off = RlDataNat32(0, LtTypeEnum);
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
