// Shadow maps rendered by the advanced renderer's depth pass over the
// standard renderer's scan-line engine: the depths a map keeps, packing of
// cube faces, validation, bad requests, interrupted and failed renders;
// then shadow evaluation from the maps (soft, hard, transparent and
// approximate) against a numpy reference of the occluder.
#include "DepthPass.h"
#include "liiomgr.h"
#include "LightFixture.h"
#include "ModelStateFixture.h"
#include "ge_model.h"
#include "ge_primptr.h"
#include "ligeom.h"
#include "lirenadv.h"
#include "liview.h"
#include "lixform.h"
#include "si_aautl.h"
#include "si_shadw.h"
#include "ss_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

LI_EXPORT LtStatus LiEntryPolygons(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);

namespace
{

constexpr double kDown[3] = {0, 0, -1}, kUpY[3] = {0, 1, 0};
constexpr double kAbove[3] = {0, 0, 10};
constexpr double kSceneBox[6] = {-60, 60, -60, 60, -2, 60};

DepthShape Floor()
{
    return {DepthShape::Plane, {0, 0, 0}, {0, 0, 1}};
}

// A thin plate above the floor, x in -1..1, y in 0..1.5 (not symmetric,
// so a flipped map axis moves its shadow), top at z = 5.01.
DepthShape Plate()
{
    return {DepthShape::Box, {-1, 0, 4.99}, {1, 1.5, 5.01}};
}

// The geometry module's switch 0x2000B as it is now, and the values the
// create-shadow method saw while it ran.
LtNat32 Switch()
{
    LtData value{};
    EXPECT_EQ(LiControlGet(0x2000B, &value), 0u);
    return value.value.n32;
}
void SwitchSet(LtNat32 on)
{
    const LtData value = RlDataNat32(on, LtTypeBoolean);
    EXPECT_EQ(LiControlSet(0x2000B, &value), 0u);
}
std::vector<LtNat32> &SwitchSeen()
{
    static std::vector<LtNat32> seen;
    return seen;
}

class ShadowTest : public LightShadingTest
{
protected:
    void InstallMore() override
    {
        // The transforms place lamps and carry the scene's bounds; the
        // geometry module keeps the geometry state the depth renders select
        // and the primitives of area lights.
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        LightShadingTest::InstallMore();
        // The real renderers render the depth maps: the standard renderer's
        // scan-line engine (module 12, with the polygon module it draws
        // through) and the advanced renderer's depth pass (module 32).
        ASSERT_EQ(LiInstallModule(LiEntryPolygons), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryStandardRenderer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryAdvancedRenderer), 0u);
    }
    void SetUp() override
    {
        LightShadingTest::SetUp();
        DepthPassReset();
        // The scene's box and the shadow bounds, which the view module's
        // automatic clipping of each depth render fits: they hold every
        // shape the tests place.
        ASSERT_NO_FATAL_FAILURE(KeepSceneBox());
        LiShadowBoundsSet(kSceneBox);
        defaultView = LiViewGet();
        view = LiViewCreate();
        ASSERT_EQ(LiViewSet(view), 0u);
    }
    void TearDown() override
    {
        for (LtGenericLight l : records)
            l->shadowMap = nullptr;
        ReleaseLights();
        for (RlShadowMap *m : maps)
            LiLightShadowMapDestroy(m);
        if (defaultView)
            LiViewSet(defaultView);
        LiViewDestroy(view);
        LiShadowBoundsReset();
        LiBoundsReset();
        DepthPassReset();
        LightShadingTest::TearDown();
    }
    // The scene's box as a render keeps it; setting a primitive list or a
    // geometry context drops the kept box, so a test that does either keeps
    // it again.
    static void KeepSceneBox() { ASSERT_EQ(LiBoundsSet(kSceneBox), 0u); }
    RlShadowMap *Spot(LtInt32 resolution, double angle = 90)
    {
        RlShadowMap *m = nullptr;
        EXPECT_EQ(LiLightSpotShadowMapCreate(resolution, kAbove, kDown, kUpY, angle, &m), 0u);
        maps.push_back(m);
        return m;
    }
    RlShadowMap *Omni(LtInt32 resolution, const double *at)
    {
        RlShadowMap *m = nullptr;
        EXPECT_EQ(LiLightOmniShadowMapCreate(resolution, at, &m), 0u);
        maps.push_back(m);
        return m;
    }
    // A light record whose shadow map is m, shading the point p with
    // normal n.
    LtGenericLight LightWith(RlShadowMap *m, const double *p, const double *n)
    {
        LtGenericLight l = LiLightGenericLightCreate(1, 0);
        records.push_back(l);
        l->shadowMap = m;
        for (int i = 0; i < 3; ++i)
            l->state.point[i] = p[i], l->state.normal[i] = n[i];
        return l;
    }
    LtView view = nullptr, defaultView = nullptr;
    std::vector<RlShadowMap *> maps;
};

double Texel(const RlShadowFace &f, LtInt32 column, LtInt32 row)
{
    const LtInt32 width = f.lastColumn - f.firstColumn + 1;
    return f.data[(row - f.firstRow) * width + (column - f.firstColumn)];
}

// The squared distance from (0, 0, 10) to the floor point texel (c, r) of
// a 90-degree spot map looking down with up +y sees: the map's x axis is
// +x and its y axis -y.
double FloorDepth(LtInt32 resolution, LtInt32 c, LtInt32 r)
{
    const double x = 20 * ((c + 0.5) / resolution - 0.5), y = -20 * ((r + 0.5) / resolution - 0.5);
    return 100 + x * x + y * y;
}

TEST_F(ShadowTest, SpotMapOfAPlaneHoldsTheDepthsTheRendererWrote)
{
    DepthPass().scene = {Floor()};
    RlShadowMap *m = Spot(64);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->valid, 1);
    EXPECT_EQ(m->mapType, 1);
    ASSERT_EQ(DepthPass().renders.size(), 1u);
    const DepthRenderSeen &r = DepthPass().renders[0];
    EXPECT_EQ(r.projection, 2u);
    EXPECT_EQ(r.size, 90.0);
    EXPECT_EQ(r.width, 64u);
    EXPECT_EQ(r.height, 64u);
    const RlShadowFace &f = m->faces[0];
    ASSERT_NE(f.data, nullptr);
    EXPECT_EQ(f.firstColumn, 0);
    EXPECT_EQ(f.lastColumn, 63);
    EXPECT_EQ(f.firstRow, 0);
    EXPECT_EQ(f.lastRow, 63);
    for (LtInt32 row = 0; row < 64; row += 7)
        for (LtInt32 c = 0; c < 64; c += 5)
            EXPECT_NEAR(Texel(f, c, row), FloorDepth(64, c, row), 1e-9) << c << "," << row;
    // The spot's axes map a point's offset to texels: 0.5 / tan(45°) = 0.5.
    EXPECT_NEAR(m->axisX[0], 0.5, 1e-12);
    EXPECT_NEAR(m->axisY[1], -0.5, 1e-12);
    // The render left the view, the scan-line callback and the lights as
    // they were.
    EXPECT_EQ(LiViewGet(), view);
    EXPECT_EQ(LiCallBackGet(0xC0001), nullptr);
}

TEST_F(ShadowTest, PackingKeepsOnlyTheRectangleThatHoldsSurfaces)
{
    // A box seen in part of a spot map: the kept rectangle is the box's
    // image and every kept texel reads back the box top's depth.
    DepthPass().scene = {{DepthShape::Box, {1, -3, 0}, {4, -1, 2}}};
    RlShadowMap *m = Spot(40);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->valid, 1);
    const RlShadowFace &f = m->faces[0];
    // The box top at z = 2 seen from 8 above: x in 1..4 spans texels
    // 20 * (0.5 + x / 16), y in -3..-1 rows 20 * (0.5 - y / 16).
    EXPECT_EQ(f.firstColumn, 22);
    EXPECT_EQ(f.lastColumn, 29);
    EXPECT_EQ(f.firstRow, 22);
    EXPECT_EQ(f.lastRow, 27);
    const double x = 8 * 2 * ((25 + 0.5) / 40 - 0.5), y = -8 * 2 * ((24 + 0.5) / 40 - 0.5);
    EXPECT_NEAR(Texel(f, 25, 24), 64 + x * x + y * y, 1e-9);
}

TEST_F(ShadowTest, OmniFacesKeepTheirOwnRectanglesAndAnEmptyFaceNoData)
{
    // A floor 2 below the light: the -z face is covered, +z sees nothing,
    // the four side faces see the floor in their lower half.
    DepthPass().scene = {Floor()};
    const double at[3] = {0, 0, 2};
    RlShadowMap *m = Omni(16, at);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->valid, 1);
    ASSERT_EQ(DepthPass().renders.size(), 6u);
    const double axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const DepthRenderSeen &r = DepthPass().renders[face];
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.at[i] - r.eye[i], axes[face][i]);
        EXPECT_EQ(r.up[face < 4 ? 2 : 0], 1.0);
        EXPECT_EQ(r.size, 90.0);
    }
    struct Case
    {
        int face;
        bool data;
        LtInt32 firstRow, lastRow, firstColumn, lastColumn;
    } const cases[] = {{0, true, 8, 15, 0, 15}, {1, true, 8, 15, 0, 15}, {2, true, 8, 15, 0, 15},
                       {3, true, 8, 15, 0, 15}, {4, false, 0, 0, 0, 0},  {5, true, 0, 15, 0, 15}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.face);
        const RlShadowFace &f = m->faces[k.face];
        EXPECT_EQ(f.data != nullptr, k.data);
        EXPECT_EQ(f.firstRow, k.firstRow);
        EXPECT_EQ(f.lastRow, k.lastRow);
        EXPECT_EQ(f.firstColumn, k.firstColumn);
        EXPECT_EQ(f.lastColumn, k.lastColumn);
    }
    // The centre texel of the -z face looks straight down: depth 4.
    EXPECT_NEAR(Texel(m->faces[5], 8, 8), 4 * (1 + 2 * std::pow(0.5 / 8, 2)), 1e-9);
    // The +x face's row 12, column 8: the ray (1, -1/16, -9/16) meets the
    // floor at t = 32/9.
    const double t = 2 / (9.0 / 16);
    EXPECT_NEAR(Texel(m->faces[0], 8, 12), t * t * (1 + 1 / 256.0 + 81 / 256.0), 1e-9);
}

TEST_F(ShadowTest, RequestsBeyondTheLimitsRenderWithTheLimitsAndValidateAsRequested)
{
    DepthPass().scene = {{DepthShape::Sphere, {0, 0, 0}, {1, 0, 0}}};
    struct Case
    {
        LtInt32 resolution;
        double angle;
        LtNat32 renderedSize;
        double renderedAngle;
    } const cases[] = {{10000, 90, 8192, 90}, {32, 200, 32, 179}, {32, 179, 32, 179}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.resolution);
        DepthPass().renders.clear();
        RlShadowMap *m = Spot(k.resolution, k.angle);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(DepthPass().renders.size(), 1u);
        EXPECT_EQ(DepthPass().renders[0].width, k.renderedSize);
        EXPECT_EQ(DepthPass().renders[0].size, k.renderedAngle);
        EXPECT_EQ(m->resolution, static_cast<LtInt32>(k.renderedSize));
        EXPECT_EQ(m->requestedResolution, k.resolution);
        for (LtInt32 asked : {k.resolution, 0, static_cast<LtInt32>(k.renderedSize)}) {
            m->valid = 1;
            EXPECT_EQ(LiLightSpotShadowMapValidate(m, asked, kAbove, kDown, kUpY, k.angle), 0u);
            EXPECT_EQ(m->valid, asked == k.resolution || asked == 0 ? 1 : 0) << asked;
        }
    }
    // A cone of 0 degrees has no field of view to render: the view module
    // refuses it (18), and the create answers the refusal with no map and
    // no render.
    DepthPass().renders.clear();
    RlShadowMap *narrow = reinterpret_cast<RlShadowMap *>(1);
    EXPECT_EQ(LiLightSpotShadowMapCreate(8, kAbove, kDown, kUpY, 0, &narrow), 18u);
    EXPECT_EQ(narrow, nullptr);
    EXPECT_TRUE(DepthPass().renders.empty());
}

TEST_F(ShadowTest, ValidationComparesEveryStoredParameterExactly)
{
    DepthPass().scene = {Floor()};
    RlShadowMap *m = Spot(16, 60);
    ASSERT_NE(m, nullptr);
    const double elsewhere[3] = {0, 0, 10.000001}, tilted[3] = {0, 0.01, -1}, upX[3] = {1, 0, 0};
    struct Case
    {
        const char *name;
        const double *position, *direction, *up;
        double angle, nearDistance, farDistance;
        LtInt32 valid;
    } const cases[] = {
        {"same", kAbove, kDown, kUpY, 60, 0, 0, 1},       {"position", elsewhere, kDown, kUpY, 60, 0, 0, 0},
        {"direction", kAbove, tilted, kUpY, 60, 0, 0, 0}, {"up", kAbove, kDown, upX, 60, 0, 0, 0},
        {"angle", kAbove, kDown, kUpY, 60.5, 0, 0, 0},    {"near", kAbove, kDown, kUpY, 60, 1, 0, 0},
        {"far", kAbove, kDown, kUpY, 60, 0, 20, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        m->valid = 1;
        EXPECT_EQ(LiLightClippedSpotShadowMapValidate(m, 16, k.position, k.direction, k.up, k.angle,
                                                      k.nearDistance, k.farDistance),
                  0u);
        EXPECT_EQ(m->valid, k.valid);
    }
    // An invalid map stays invalid even when everything matches.
    m->valid = 0;
    LiLightSpotShadowMapValidate(m, 16, kAbove, kDown, kUpY, 60);
    EXPECT_EQ(m->valid, 0);
    // An omni map compares its position; a null map is accepted.
    const double at[3] = {0, 0, 2}, moved[3] = {0, 0, 2.5};
    RlShadowMap *omni = Omni(8, at);
    ASSERT_NE(omni, nullptr);
    EXPECT_EQ(LiLightOmniShadowMapValidate(omni, 8, at), 0u);
    EXPECT_EQ(omni->valid, 1);
    EXPECT_EQ(LiLightOmniShadowMapValidate(omni, 8, moved), 0u);
    EXPECT_EQ(omni->valid, 0);
    EXPECT_EQ(LiLightOmniShadowMapValidate(nullptr, 8, at), 0u);
    EXPECT_EQ(LiLightSpotShadowMapValidate(nullptr, 16, kAbove, kDown, kUpY, 60), 0u);
    EXPECT_EQ(LiLightOrthoShadowMapValidate(nullptr, 16, kAbove, kDown, kUpY), 0u);
    LtInt32 flag = 7;
    EXPECT_EQ(LiLightShadowMapGetValid(nullptr, &flag), 0u);
    EXPECT_EQ(flag, 0);
    // The short orthographic check holds only for maps made to fit the
    // scene (width 1e20).
    const double bounds[6] = {-5, 5, -5, 5, 0, 1};
    LiShadowBoundsSet(bounds);
    for (double width : {1e20, 30.0}) {
        RlShadowMap *o = nullptr;
        ASSERT_EQ(LiLightOrthoShadowMapCreate(16, kAbove, kDown, kUpY, width, &o), 0u);
        maps.push_back(o);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->width, 10.0);
        EXPECT_EQ(LiLightOrthoShadowMapValidate(o, 16, kAbove, kDown, kUpY), 0u);
        EXPECT_EQ(o->valid, width == 1e20 ? 1 : 0) << width;
    }
    LiShadowBoundsReset();
}

TEST_F(ShadowTest, AreaMapsValidateAgainstTheirPrimitiveAndResolution)
{
    int lamp = 0, other = 0;
    struct Case
    {
        const char *name;
        LtInt32 valid, mapType, resolution;
        void *primitive;
        LtInt32 answer;
    } const cases[] = {
        {"same", 1, 4, 16, &lamp, 1},           {"any resolution", 1, 4, 0, &lamp, 1},
        {"resolution", 1, 4, 32, &lamp, 0},     {"primitive", 1, 4, 16, &other, 0},
        {"no primitive", 1, 4, 16, nullptr, 0}, {"already invalid", 0, 4, 16, &lamp, 0},
        {"omni map", 1, 0, 16, &lamp, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        RlShadowMap m{};
        m.valid = k.valid;
        m.mapType = k.mapType;
        m.requestedResolution = 16;
        m.resolution = 16;
        m.areaPrimitive = &lamp;
        EXPECT_EQ(LiLightAreaShadowMapValidate(&m, k.resolution, k.primitive), 0u);
        EXPECT_EQ(m.valid, k.answer);
        EXPECT_EQ(m.areaPrimitive, &lamp) << "the check changes nothing else";
    }
    EXPECT_EQ(LiLightAreaShadowMapValidate(nullptr, 16, &lamp), 0u);
}

TEST_F(ShadowTest, ASceneTheLightDoesNotSeeGivesAnInvalidMapWithoutData)
{
    DepthPass().scene = {{DepthShape::Sphere, {0, 0, 50}, {1, 0, 0}}};
    RlShadowMap *m = Spot(16);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->valid, 0);
    EXPECT_EQ(m->depthData, nullptr);
    for (const RlShadowFace &f : m->faces)
        EXPECT_EQ(f.data, nullptr);
    // Evaluation reads such a map as fully lit.
    const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    double t = -1;
    m->valid = 1;
    EXPECT_EQ(LiLightPointToPointSoftShadow(m, p, kDown, n, 10, &t), 0u);
    EXPECT_EQ(t, 1.0);
}

TEST_F(ShadowTest, BadRequestsAreRefusedWithTheirStatusAndNoMap)
{
    DepthPass().scene = {Floor()};
    const double nan = std::nan("");
    const double nanPoint[3] = {0, nan, 10}, nanDirection[3] = {0, 0, nan};
    const double flat[6] = {3, 3, 0, 0, 1, 1};
    struct Case
    {
        const char *name;
        int kind; // 0 spot, 1 omni, 2 orthographic
        LtInt32 resolution;
        const double *position, *direction;
        LtStatus status;
    } const cases[] = {
        {"no texels", 0, 0, kAbove, kDown, 0x20000012},
        {"negative", 1, -4, kAbove, kDown, 0x20000012},
        {"NaN position", 0, 16, nanPoint, kDown, 0x20000012},
        {"NaN omni position", 1, 16, nanPoint, kDown, 0x20000012},
        {"NaN direction", 2, 16, kAbove, nanDirection, 0x20000012},
        // Six faces of 8192² doubles exceed what one light may take.
        {"huge cube", 1, 8192, kAbove, kDown, 0x20000006},
        // Bounds with no extent across the view leave no width.
        {"no width", 2, 16, kAbove, kDown, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        DepthPass().renders.clear();
        RlShadowMap *m = reinterpret_cast<RlShadowMap *>(0x1);
        LtStatus status = 0;
        if (k.kind == 0)
            status = LiLightSpotShadowMapCreate(k.resolution, k.position, k.direction, kUpY, 45, &m);
        else if (k.kind == 1)
            status = LiLightOmniShadowMapCreate(k.resolution, k.position, &m);
        else {
            LiShadowBoundsSet(flat);
            const double sideways[3] = {1, 0, 0}, upZ[3] = {0, 0, 1};
            status = LiLightOrthoShadowMapCreate(
                k.resolution, k.position, k.direction == kDown ? sideways : k.direction, upZ, 1e20, &m);
            LiShadowBoundsReset();
        }
        EXPECT_EQ(status, k.status);
        EXPECT_EQ(m, nullptr);
        if (k.status == 0x20000012) {
            EXPECT_TRUE(DepthPass().renders.empty());
        }
        EXPECT_EQ(LiViewGet(), view);
        EXPECT_EQ(LiCallBackGet(0xC0001), nullptr);
    }
}

TEST_F(ShadowTest, AnInterruptedOrFailedRenderGivesNoMapAndPutsEverythingBack)
{
    DepthPass().scene = {Floor()};
    const LtFunc before = reinterpret_cast<LtFunc>(+[](void *, const double *) { return LtStatus(0); });
    ASSERT_EQ(LiCallBackSet(0xC0001, before), 0u);
    LtData control = RlDataNat32(0, LtTypeNat32);
    const bool hasControl = LiControlGet(0x1000B, &control) == 0;
    ConstructLights();
    LtShader light = Light("spot", 1);
    struct Case
    {
        size_t interruptAt;
        LtStatus answer, status;
        size_t renders;
    } const cases[] = {{3, 0, 0x40, 3}, {1, 0, 0x40, 1}, {0, 0x20000082, 0x20000082, 1}};
    const double at[3] = {0, 0, 2};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.status);
        DepthPass().renders.clear();
        DepthPass().interruptAt = k.interruptAt;
        DepthPass().answer = k.answer;
        RlShadowMap *m = reinterpret_cast<RlShadowMap *>(0x1);
        EXPECT_EQ(LiLightOmniShadowMapCreate(8, at, &m), k.status);
        EXPECT_EQ(m, nullptr);
        EXPECT_EQ(DepthPass().renders.size(), k.renders);
        EXPECT_EQ(LiViewGet(), view);
        EXPECT_EQ(LiCallBackGet(0xC0001), before);
        EXPECT_EQ(RlLightListCurrent(), LightList());
        if (hasControl) {
            LtData now{};
            ASSERT_EQ(LiControlGet(0x1000B, &now), 0u);
            EXPECT_EQ(now.value.n32, control.value.n32);
        }
    }
    (void)light;
    ReleaseLights();
    LiCallBackSet(0xC0001, nullptr);
}

TEST_F(ShadowTest, DepthRendersGiveTheCallersGeometryContextBack)
{
    // Whether the faces render, the renderer fails or the pass is
    // interrupted, the geometry state's context the caller had is in force
    // again after the create.
    DepthPass().scene = {Floor()};
    LtNat32 original = 0;
    ASSERT_EQ(LiGeometryStateGetContext(nullptr, &original), 0u);
    ASSERT_EQ(LiGeometryStateSetContext(nullptr, 3), 0u);
    ASSERT_NO_FATAL_FAILURE(KeepSceneBox());
    struct Case
    {
        size_t interruptAt;
        LtStatus answer, status;
    } const cases[] = {{0, 0, 0}, {0, 0x20000082, 0x20000082}, {2, 0, 0x40}};
    const double at[3] = {0, 0, 2};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.status);
        DepthPass().renders.clear();
        DepthPass().interruptAt = k.interruptAt;
        DepthPass().answer = k.answer;
        RlShadowMap *m = nullptr;
        EXPECT_EQ(LiLightOmniShadowMapCreate(8, at, &m), k.status);
        if (m)
            maps.push_back(m);
        LtNat32 now = 0;
        ASSERT_EQ(LiGeometryStateGetContext(nullptr, &now), 0u);
        EXPECT_EQ(now, 3u);
    }
    ASSERT_EQ(LiGeometryStateSetContext(nullptr, original), 0u);
}

TEST_F(ShadowTest, BoundsAndScreenAxes)
{
    LiShadowBoundsReset();
    double got[6] = {};
    EXPECT_EQ(LiShadowBoundsGet(got), 2u);
    const double b[6] = {-1, 2, -3, 4, -5, 6};
    LiShadowBoundsSet(b);
    ASSERT_EQ(LiShadowBoundsGet(got), 0u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], b[i]);
    EXPECT_EQ(LiShadowBoundsReset(), nullptr);
    EXPECT_EQ(LiShadowBoundsGet(got), 2u);

    struct UpCase
    {
        double direction[3];
        double up[3];
    } const ups[] = {{{0, 0, -1}, {0, 1, 0}},
                     {{0.0009, -0.0009, 1}, {0, 1, 0}},
                     {{0.001, 0, -1}, {0, 0, 1}},
                     {{1, 0, 0}, {0, 0, 1}}};
    for (const UpCase &k : ups) {
        double up[3];
        EXPECT_EQ(LiLightCalculateUpVector(k.direction, up), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(up[i], k.up[i]) << k.direction[0];
    }
    double x[3], y[3];
    const double d[3] = {0, 0, -2};
    EXPECT_EQ(LiLightCalculateScreen(d, kUpY, x, y), 0u);
    const double wantX[3] = {1, 0, 0}, wantY[3] = {0, -1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(x[i], wantX[i], 1e-15);
        EXPECT_NEAR(y[i], wantY[i], 1e-15);
    }

    struct TypeCase
    {
        LtInt32 wanted, remembered, type;
        LtInt32 newRemembered, newType;
    } const types[] = {{0, 5, 1, 0, 2}, {3, 0, 7, 3, 1}, {3, 2, 7, 3, 7}, {0, 0, 9, 0, 2}};
    for (const TypeCase &k : types) {
        LtInt32 remembered = k.remembered, type = k.type;
        EXPECT_EQ(LiLightCalculateShadowType(k.wanted, &remembered, &type), 0u);
        EXPECT_EQ(remembered, k.newRemembered);
        EXPECT_EQ(type, k.newType);
    }
}

TEST_F(ShadowTest, SamplingSettingsFollowCountAndSoftness)
{
    struct Case
    {
        LtInt32 resolution, count;
        double softness, bias;
        double halfWidth;
        LtInt32 x, y;
        double biasFactor;
    } const cases[] = {
        {256, 2, 1, 0, 1, 2, 2, 1},    {256, 1, 1, 0, 1, 1, 1, 1},          {256, 2, 0.25, 0, 1, 2, 2, 1},
        {1024, 4, 1, 0, 4, 4, 4, 1},   {2048, 1, 1, 0, 8, 1, 1, 1},         {256, 40, 1, 0, 1, 16, 16, 1},
        {256, 16, 1, 0, 1, 16, 16, 1}, {512, 16, 3, 0.25, 6, 16, 16, 0.75}, {512, 4, 3, 0, 6, 4, 4, 1},
        {512, 0, 1, 2, 2, 1, 1, 0},    {512, 9, 1, -1, 2, 9, 9, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.resolution << " " << k.count << " " << k.softness);
        RlShadowMap m{};
        m.resolution = k.resolution;
        EXPECT_EQ(LiLightShadowMapSetSampling(&m, 0.01, k.count, k.softness, k.bias), 0u);
        EXPECT_EQ(m.filterHalfWidth[0], k.halfWidth);
        EXPECT_EQ(m.gridCount[0], k.x);
        EXPECT_EQ(m.gridCount[1], k.y);
        EXPECT_EQ(m.gridStep[0], 2 * k.halfWidth / k.x);
        EXPECT_EQ(m.gridHalfStep[1], k.halfWidth / k.y);
        EXPECT_EQ(m.biasFactor, k.biasFactor);
        EXPECT_EQ(m.biasFactorSquared, k.biasFactor * k.biasFactor);
        EXPECT_EQ(m.softness, k.softness);
        EXPECT_EQ(m.sampleCount, k.count);
    }
    EXPECT_EQ(LiLightShadowMapSetSampling(nullptr, 0, 1, 1, 0), 0u);
}

// A hand-made map of one face: 16 texels a side, every stored depth 4.
struct FlatMap
{
    std::vector<double> depths = std::vector<double>(16 * 16, 4.0);
    RlShadowMap map{};
    FlatMap(LtInt32 count)
    {
        map.valid = 1;
        map.mapType = 1;
        map.resolution = map.requestedResolution = 16;
        map.depthData = depths.data();
        map.faces[0] = {depths.data(), 0, 15, 0, 15};
        LiLightShadowMapSetSampling(&map, 0, count, 1, 0);
    }
};

TEST_F(ShadowTest, TheDepthTestIsStrictAndSamplesOffASpotMapAreLit)
{
    struct Case
    {
        const char *name;
        double u, v, depth;
        LtInt32 count;
        double low, high;
    } const cases[] = {
        {"exactly as deep", 0.5, 0.5, 4.0, 16, 1, 1},
        {"just deeper", 0.5, 0.5, 4.000001, 16, 0, 0},
        {"nearer", 0.5, 0.5, 3.9, 1, 1, 1},
        {"one sample deeper", 0.3, 0.7, 5, 1, 0, 0},
        {"wholly off the map", -0.5, 0.5, 5, 16, 1, 1},
        {"off the far side", 0.5, 1.6, 5, 4, 1, 1},
        // Half the window lies left of the map: those samples are lit.
        {"across the edge", 0.0, 0.5, 5, 16, 0.25, 0.75},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FlatMap flat(k.count);
        const double t = LiLightSampleShadow(k.u, k.v, k.depth, &flat.map, &flat.map.faces[0]);
        EXPECT_GE(t, k.low);
        EXPECT_LE(t, k.high);
    }
}

TEST_F(ShadowTest, OneSampleIsJitteredAndTakesTheNextJitterValue)
{
    RlShadingContext *c = RlShadingContextGet();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->jitterTable, nullptr);
    FlatMap flat(1);
    // Only texel column 7 of row 8 stores a near depth: the one sample at
    // (7.5 + j/2 ... ) hits it or its neighbour by the jitter value.
    for (double &d : flat.depths)
        d = 100;
    flat.depths[8 * 16 + 8] = 1;
    c->jitterIndex = 511;
    const double j = c->jitterTable[511];
    // h = 16/256 = 1/16 texel, one sample at X - h + h + j h.
    const double x = 16 * 0.53;
    const double expectColumn = std::floor(x + j * (1.0 / 16));
    const double t = LiLightSampleShadow(0.53, 0.53, 50, &flat.map, &flat.map.faces[0]);
    EXPECT_EQ(c->jitterIndex, 0) << "the index wraps after entry 511";
    EXPECT_EQ(t, expectColumn == 8 ? 0.0 : 1.0);
}

// Points on the floor under a plate lit by a spot light, classified by
// the numpy reference: 1 lit, 0 shadowed.
std::vector<int> ReferenceLit(const std::vector<std::array<double, 3>> &points)
{
    const std::string in = testing::TempDir() + "shadow_points_" + std::to_string(getpid()) + ".txt";
    const std::string out = in + ".out";
    {
        std::ofstream f(in);
        f << "0 0 10\n-1 0 4.99 1 1.5 5.01\n";
        for (const auto &p : points)
            f << p[0] << " " << p[1] << " " << p[2] << "\n";
    }
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishader/tests/shadow_segments.py < " + in + " > " + out;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<int> lit;
    std::ifstream f(out);
    for (int v; f >> v;)
        lit.push_back(v);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return lit;
}

TEST_F(ShadowTest, HardAndSoftShadowsOfAPlateMatchTheReference)
{
    DepthPass().scene = {Floor(), Plate()};
    RlShadowMap *m = Spot(256);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->valid, 1);
    // Floor points along x through the shadow's edge near x = 2.
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i <= 200; ++i)
        points.push_back({i * 0.02, 1.2, 0});
    const std::vector<int> lit = ReferenceLit(points);
    ASSERT_EQ(lit.size(), points.size());
    // One texel of the map covers 20/256 of the floor.
    const double footprint = 20.0 / 256;
    const double n[3] = {0, 0, 1};
    struct Case
    {
        const char *name;
        LtInt32 count;
        double softness;
        double reach; // how far from the edge the filter may blur
    } const cases[] = {{"hard", 1, 1, footprint}, {"soft", 16, 6, 8 * footprint}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LiLightShadowMapSetSampling(m, 0, k.count, k.softness, 0.02);
        double edge = -1;
        int between = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const double *p = points[i].data();
            double l[3] = {-p[0], -p[1], 10 - p[2]};
            const double d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
            for (double &c : l)
                c /= d;
            _LtLightSample sample{};
            for (int a = 0; a < 3; ++a)
                sample.direction[a] = l[a];
            sample.distance[0] = d;
            LtGenericLight light = LightWith(m, p, n);
            LtNat32 seen = 9;
            ASSERT_EQ(LiLightEvaluateSoftShadow(light, &light->state, &sample, &seen), 0u);
            const double t = sample.shadowFactor;
            EXPECT_EQ(seen, t > 0 ? 1u : 0u);
            EXPECT_GE(t, 0.0);
            EXPECT_LE(t, 1.0);
            // Find the reference's edge: the first lit point.
            const double refEdge = [&] {
                for (size_t j = 0; j < lit.size(); ++j)
                    if (lit[j])
                        return points[j][0];
                return -1.0;
            }();
            if (std::fabs(p[0] - refEdge) > k.reach) {
                EXPECT_EQ(t, lit[i] ? 1.0 : 0.0) << "x " << p[0];
            }
            if (t > 0 && t < 1)
                ++between;
            if (edge < 0 && t >= 0.5)
                edge = p[0];
            if (i == 0) {
                EXPECT_EQ(t, 0.0);
            }
        }
        double refEdge = -1;
        for (size_t j = 0; j < lit.size() && refEdge < 0; ++j)
            if (lit[j])
                refEdge = points[j][0];
        ASSERT_GT(refEdge, 1.9);
        EXPECT_NEAR(edge, refEdge, k.reach);
        if (k.count > 1) {
            EXPECT_GT(between, 2) << "a soft shadow has a penumbra";
        } else {
            EXPECT_LE(between, 0);
        }
    }
}

// An occlusion service of the ray-trace core: the occluded fraction the
// test sets, and the arguments it was given.
struct Occlusion
{
    double fraction = 0;
    double start = -1, distance = 0;
    double direction[3] = {};
};
Occlusion &Occluder()
{
    static Occlusion o;
    return o;
}
double Occluded(const double *, const double *direction, double start, double distance, void *)
{
    Occluder().start = start;
    Occluder().distance = distance;
    for (int i = 0; i < 3; ++i)
        Occluder().direction[i] = direction[i];
    return Occluder().fraction;
}

TEST_F(ShadowTest, HardAndTransparentHardShadowsAskTheRayCore)
{
    RlShadingContext *c = RlShadingContextGet();
    const LtFunc saved = c->rayCoreServices[3];
    c->rayCoreServices[3] = reinterpret_cast<LtFunc>(Occluded);
    const double p[3] = {1, 2, 3}, n[3] = {0, 0, 1};
    LtGenericLight light = LightWith(nullptr, p, n);
    struct Case
    {
        double fraction, transmission;
        LtNat32 lit;
        bool interrupt;
        LtStatus status;
    } const cases[] = {
        {0, 1, 1, false, 0}, {1, 0, 0, false, 0}, {0.25, 0.75, 1, false, 0}, {0.5, 0.5, 1, true, 0x40}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.fraction);
        Occluder().fraction = k.fraction;
        if (c->interruptFlags)
            *c->interruptFlags = k.interrupt ? 0x40 : 0;
        else if (k.interrupt)
            continue;
        for (auto method : {LiLightEvaluateHardShadow, LiLightEvaluateTransparentHardShadow}) {
            _LtLightSample sample{};
            sample.direction[2] = 1;
            sample.distance[0] = 7.5;
            LtNat32 seen = 9;
            EXPECT_EQ(method(light, &light->state, &sample, &seen), k.status);
            EXPECT_EQ(sample.shadowFactor, k.transmission);
            EXPECT_EQ(seen, k.lit);
            EXPECT_EQ(Occluder().start, 0.0);
            EXPECT_EQ(Occluder().distance, 7.5);
            EXPECT_EQ(Occluder().direction[2], 1.0);
        }
        double t = -1;
        EXPECT_EQ(LiLightPointToPointHardShadow(nullptr, p, n, 0, 0, 3, &t), k.status);
        EXPECT_EQ(t, k.transmission);
        EXPECT_EQ(Occluder().start, 0.0);
    }
    // The two words are the start distance's halves, low word first, as the
    // core's shadow query takes it: 0x3FF8000000000000 is 1.5. What is not a
    // distance of at least 0 starts at 0.
    const struct
    {
        LtNat32 first, second;
        double start;
    } starts[] = {{0, 0x3FF80000u, 1.5}, {0, 0xBFF00000u, 0}, {0, 0x7FF80000u, 0}, {0, 0x7FF00000u, 0}};
    Occluder().fraction = 0;
    if (c->interruptFlags)
        *c->interruptFlags = 0;
    for (const auto &k : starts) {
        double t = -1;
        EXPECT_EQ(LiLightPointToPointHardShadow(nullptr, p, n, k.first, k.second, 3, &t), 0u);
        EXPECT_EQ(Occluder().start, k.start) << std::hex << k.second;
    }
    if (c->interruptFlags)
        *c->interruptFlags = 0;
    c->rayCoreServices[3] = saved;
}

TEST_F(ShadowTest, ApproximateShadowsDecideFromTheMapOrAskForTheExactTest)
{
    DepthPass().scene = {Floor(), Plate()};
    RlShadowMap *m = Spot(256);
    ASSERT_NE(m, nullptr);
    LiLightShadowMapSetSampling(m, 0, 4, 1, 0.02);
    const double n[3] = {0, 0, 1};
    struct Case
    {
        double x;
        LtNat32 flags;
        LtInt32 state;
        double low, high;
    } const cases[] = {
        {0, 0, 1, 0, 0},
        {4, 0, 1, 1, 1},
        {0, 1, 2, 0, 0},
        {4, 1, 1, 1, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " flags " << k.flags);
        const double p[3] = {k.x, 1.2, 0};
        double l[3] = {-p[0], -p[1], 10};
        const double d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        for (double &c : l)
            c /= d;
        _LtLightSample sample{};
        for (int a = 0; a < 3; ++a)
            sample.direction[a] = l[a];
        sample.distance[0] = d;
        LtGenericLight light = LightWith(m, p, n);
        light->state.effectiveShadowFlags = k.flags;
        LtInt32 state = 0;
        LtNat32 seen = 9;
        EXPECT_EQ(RlLightApproximateHardShadowState(light, &light->state, &sample, &seen, &state), 0u);
        EXPECT_EQ(state, k.state);
        EXPECT_GE(sample.shadowFactor, k.low);
        EXPECT_LE(sample.shadowFactor, k.high);
    }
    // Near the edge the map cannot decide: state 3 and a value between.
    int undecided = 0;
    for (int i = 0; i <= 40; ++i) {
        const double p[3] = {1.8 + i * 0.01, 1.2, 0};
        double l[3] = {-p[0], -p[1], 10};
        const double d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        for (double &c : l)
            c /= d;
        _LtLightSample sample{};
        for (int a = 0; a < 3; ++a)
            sample.direction[a] = l[a];
        sample.distance[0] = d;
        LtGenericLight light = LightWith(m, p, n);
        LtInt32 state = 0;
        RlLightApproximateHardShadowState(light, &light->state, &sample, nullptr, &state);
        if (state == 3) {
            ++undecided;
            EXPECT_GE(sample.shadowFactor, 0.01);
            EXPECT_LE(sample.shadowFactor, 0.99);
        }
    }
    EXPECT_GT(undecided, 0);
    // Without a map there is nothing to decide.
    const double p[3] = {0, 0, 0};
    LtGenericLight none = LightWith(nullptr, p, n);
    _LtLightSample sample{};
    LtInt32 state = 0;
    EXPECT_EQ(RlLightApproximateHardShadowState(none, &none->state, &sample, nullptr, &state), 0u);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(sample.shadowFactor, 1.0);
}

TEST_F(ShadowTest, TheApproximateDecisionIsKeptForThePointUntilTheNextPoint)
{
    DepthPass().scene = {Floor(), Plate()};
    RlShadowMap *m = Spot(256);
    ASSERT_NE(m, nullptr);
    LiLightShadowMapSetSampling(m, 0, 4, 1, 0.02);
    const double n[3] = {0, 0, 1};
    // Samples towards the light at (0, 0, 10) from a floor point under the
    // plate (shadowed) and from one beside it (lit).
    auto towards = [](const double *p) {
        _LtLightSample sample{};
        double d = 0;
        for (int a = 0; a < 3; ++a) {
            sample.direction[a] = (a == 2 ? 10 : 0) - p[a];
            d += sample.direction[a] * sample.direction[a];
        }
        d = std::sqrt(d);
        for (double &c : sample.direction)
            c /= d;
        sample.distance[0] = d;
        return sample;
    };
    const double under[3] = {0, 1.2, 0}, beside[3] = {4, 1.2, 0};
    LtGenericLight light = LightWith(m, under, n);
    _LtLightSample first = towards(under);
    LtInt32 state = 0;
    ASSERT_EQ(RlLightApproximateHardShadowState(light, &light->state, &first, nullptr, &state), 0u);
    ASSERT_EQ(state, 1);
    ASSERT_EQ(first.shadowFactor, 0.0);
    EXPECT_EQ(light->state.approximateState, 1);
    EXPECT_EQ(light->state.approximateTransmission, 0.0);

    // Another sample of the same point answers the kept decision without
    // looking at the map, even one the map would light.
    for (int a = 0; a < 3; ++a)
        light->state.point[a] = beside[a];
    _LtLightSample second = towards(beside);
    second.shadowFactor = -1;
    state = 0;
    ASSERT_EQ(RlLightApproximateHardShadowState(light, &light->state, &second, nullptr, &state), 0u);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(second.shadowFactor, 0.0);

    // Storing the next point clears the decision: the map decides afresh.
    LtLightSample ring = nullptr;
    RlGenericLightSampleOne(light, 0, 0, 0, beside, n, &ring);
    EXPECT_EQ(light->state.approximateState, 0);
    _LtLightSample third = towards(beside);
    state = 0;
    ASSERT_EQ(RlLightApproximateHardShadowState(light, &light->state, &third, nullptr, &state), 0u);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(third.shadowFactor, 1.0);

    // A map that became invalid is not read, kept decision or not.
    m->valid = 0;
    _LtLightSample fourth = towards(beside);
    fourth.shadowFactor = -1;
    ASSERT_EQ(RlLightApproximateHardShadowState(light, &light->state, &fourth, nullptr, &state), 0u);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(fourth.shadowFactor, 1.0);
    m->valid = 1;
}

// A hand-made cube map of 16-texel faces: face f stores depth depth[f].
struct CubeMap
{
    std::vector<double> depths = std::vector<double>(6 * 16 * 16);
    RlShadowMap map{};
    CubeMap(const double depth[6], LtInt32 type = 0)
    {
        map.valid = 1;
        map.mapType = type;
        map.resolution = map.requestedResolution = 16;
        map.depthData = depths.data();
        for (int f = 0; f < 6; ++f) {
            for (int i = 0; i < 256; ++i)
                depths[f * 256 + i] = depth[f];
            map.faces[f] = {depths.data() + f * 256, 0, 15, 0, 15};
        }
        LiLightShadowMapSetSampling(&map, 0, 16, 8, 0);
    }
};

TEST_F(ShadowTest, CubeWindowsInsideOneFaceTouchNoNeighbour)
{
    // +x holds far depths (lit), every other face near ones (shadowed).
    const double depth[6] = {1e6, 0.5, 0.5, 0.5, 0.5, 0.5};
    CubeMap cube(depth);
    const double light[3] = {0, 0, 0}, n[3] = {-1, 0, 0};
    struct Case
    {
        double y, z;
        double low, high;
    } const cases[] = {{0, 0, 1, 1}, {0.3, -0.2, 1, 1}, {0.95, 0, 0.01, 0.99}, {0, -0.97, 0.01, 0.99}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.y << " " << k.z);
        const double p[3] = {2, 2 * k.y, 2 * k.z};
        double dir[3] = {light[0] - p[0], light[1] - p[1], light[2] - p[2]};
        const double d = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (double &c : dir)
            c /= d;
        double t = -1;
        EXPECT_EQ(LiLightPointToPointSoftShadow(&cube.map, p, dir, n, d, &t), 0u);
        EXPECT_GE(t, k.low);
        EXPECT_LE(t, k.high);
    }
    // The shared map is never changed by cube sampling.
    EXPECT_EQ(cube.map.samplingFlags, 0);
}

TEST_F(ShadowTest, AreaLightsLeaveNearOccludersLitAndNeverAnswerNaN)
{
    // Every face stores an occluder at distance 0.5 from the light's
    // centre (depth 0.25).
    const double depth[6] = {0.25, 0.25, 0.25, 0.25, 0.25, 0.25};
    const double n[3] = {0, 0, 1};
    struct Case
    {
        const char *name;
        double areaSize, normalOffset;
        LtInt32 single;
        double low, high;
    } const cases[] = {
        // R = sqrt(100 / pi) = 5.6: the occluder lies within the light.
        {"occluder inside the light", 100, 0.01, 1, 1, 1},
        // R = sqrt(0.01 / (4 pi)) = 0.028: a small light, a hard shadow.
        {"small light", 0.01, 0.01, 0, 0, 0.2},
        // No normal offset: the penumbra has no width, the plain test.
        {"no offset", 0.01, 0, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        CubeMap cube(depth, 4);
        cube.map.areaSize = k.areaSize;
        cube.map.singlePolygon = k.single;
        LiLightShadowMapSetSampling(&cube.map, k.normalOffset, 4, 1, 0);
        const double p[3] = {0.3, 0.2, -3};
        double dir[3] = {-p[0], -p[1], -p[2]};
        const double d = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (double &c : dir)
            c /= d;
        double t = -1;
        EXPECT_EQ(LiLightPointToPointSoftShadow(&cube.map, p, dir, n, d, &t), 0u);
        EXPECT_FALSE(std::isnan(t));
        EXPECT_GE(t, k.low);
        EXPECT_LE(t, k.high);
    }
}

TEST_F(ShadowTest, OccluderSearchFindsTheNearestRingFirst)
{
    FlatMap flat(1);
    for (double &d : flat.depths)
        d = 100;
    flat.depths[8 * 16 + 11] = 9;  // three texels right of the centre
    flat.depths[8 * 16 + 10] = 30; // two right, but not nearer than the point
    double found = 0;
    struct Case
    {
        double radius, depth;
        LtInt32 answer;
        double found;
    } const cases[] = {
        {0.25, 20, 1, 9}, {0.25, 50, 1, 30}, {0.1, 20, 0, 0}, {0.25, 5, 0, 0}, {0.25, 200, 1, 100}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.radius << " " << k.depth);
        found = 0;
        EXPECT_EQ(LiLightGetShadowDistance(8.5 / 16, 8.5 / 16, k.radius, &flat.map, &flat.map.faces[0],
                                           k.depth, &found),
                  k.answer);
        EXPECT_EQ(found, k.found);
    }
}

TEST_F(ShadowTest, BadInputToEvaluationIsRefusedOrLit)
{
    FlatMap flat(1);
    const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1}, nanPoint[3] = {std::nan(""), 0, 0};
    double t = -1;
    flat.map.mapType = 5;
    EXPECT_EQ(LiLightPointToPointSoftShadow(&flat.map, p, kDown, n, 1, &t), 0x20000012u);
    EXPECT_EQ(t, 1.0);
    flat.map.mapType = 1;
    t = -1;
    EXPECT_EQ(LiLightPointToPointSoftShadow(&flat.map, nanPoint, kDown, n, 1, &t), 0u);
    EXPECT_EQ(t, 1.0);
    t = -1;
    EXPECT_EQ(LiLightPointToPointSoftShadow(&flat.map, p, kDown, n, std::nan(""), &t), 0u);
    EXPECT_EQ(t, 1.0);
    // A light whose map is invalid is lit, with no status.
    flat.map.valid = 0;
    LtGenericLight light = LightWith(&flat.map, p, n);
    _LtLightSample sample{};
    sample.direction[2] = 1;
    sample.distance[0] = 3;
    LtNat32 seen = 0;
    EXPECT_EQ(LiLightEvaluateSoftShadow(light, &light->state, &sample, &seen), 0u);
    EXPECT_EQ(sample.shadowFactor, 1.0);
    EXPECT_EQ(seen, 1u);
    light->shadowMap = nullptr;
}

// A light's create-shadow method: a 32-texel spot map looking down from
// (0, 0, 10), made again only when its map is missing or invalid.
LtStatus CreateSpotShadow(LtGenericLight l)
{
    SwitchSeen().push_back(Switch());
    RlShadowMap *m = nullptr;
    const LtStatus status = LiLightSpotShadowMapCreate(32, kAbove, kDown, kUpY, 60, &m);
    l->shadowMap = m;
    return status;
}
LtStatus DestroySpotShadow(LtGenericLight l)
{
    LiLightShadowMapDestroy(static_cast<RlShadowMap *>(l->shadowMap));
    l->shadowMap = nullptr;
    return 0;
}

TEST_F(ShadowTest, LightListsMakeMissingOrStaleMapsOnly)
{
    ConstructLights();
    LtShader a = Light("spot", 1);
    LtShader b = Light("point", 1);
    LtGenericLight withMethods = LiLightAliasGetLight(a);
    ASSERT_NE(withMethods, nullptr);
    withMethods->methods[4] = reinterpret_cast<LtFunc>(CreateSpotShadow);
    withMethods->methods[6] = reinterpret_cast<LtFunc>(DestroySpotShadow);
    LiLightAliasGetLight(b)->methods[4] = nullptr;
    SwitchSet(1);
    SwitchSeen().clear();
    struct Case
    {
        const char *name;
        std::vector<DepthShape> scene;
        bool invalidate;
        size_t renders;
        LtInt32 valid;
    } const cases[] = {
        {"not seen", {{DepthShape::Sphere, {0, 0, 50}, {1, 0, 0}}}, false, 1, 0},
        {"tried again", {Floor()}, false, 1, 1},
        {"kept", {Floor()}, false, 0, 1},
        {"stale", {Floor()}, true, 1, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        DepthPass().scene = k.scene;
        DepthPass().renders.clear();
        if (k.invalidate)
            LiLightShadowMapSetValid(static_cast<RlShadowMap *>(withMethods->shadowMap), 0);
        ASSERT_NO_FATAL_FAILURE(KeepSceneBox());
        EXPECT_EQ(LiLightListCreateShadows(LightList()), 0u);
        EXPECT_EQ(DepthPass().renders.size(), k.renders);
        ASSERT_NE(withMethods->shadowMap, nullptr);
        EXPECT_EQ(static_cast<RlShadowMap *>(withMethods->shadowMap)->valid, k.valid);
        // The switch is off while maps render and on again after.
        EXPECT_EQ(Switch(), 1u);
    }
    EXPECT_EQ(SwitchSeen(), (std::vector<LtNat32>{0, 0, 0}));
    EXPECT_EQ(LiLightListCreateShadows(nullptr), 0u);
    EXPECT_EQ(LiLightListDestroyShadows(LightList()), nullptr);
    EXPECT_EQ(withMethods->shadowMap, nullptr);
    ReleaseLights();
}

TEST_F(ShadowTest, PicturesOfFacesShowDepthAsHueAndNothingForAnEmptyFace)
{
    if (!LiImageCreate || !RlImageGetPixelBuffer)
        GTEST_SKIP() << "no image module in this kit";
    DepthPass().scene = {Floor()};
    const double at[3] = {0, 0, 2};
    ConstructLights();
    LtShader s = Light("point", 1);
    LtGenericLight l = LiLightAliasGetLight(s);
    RlShadowMap *m = Omni(16, at);
    ASSERT_NE(m, nullptr);
    l->shadowMap = m;
    EXPECT_EQ(LiShadowMapToImage(s, 4), nullptr) << "the +z face sees nothing";
    LtImage image = LiShadowMapToImage(s, 5);
    ASSERT_NE(image, nullptr);
    LtImageFields f{};
    ASSERT_EQ(RlImageGetFields(image, &f), 0u);
    EXPECT_EQ(f.width, 16u);
    EXPECT_EQ(f.height, 16u);
    const auto *p = static_cast<const unsigned char *>(RlImageGetPixelBuffer(image));
    ASSERT_NE(p, nullptr);
    // The four centre texels are nearest (red), the corners farthest
    // (hue 300, magenta; the four corners' depths agree to the render's
    // rounding, so the top left one is within a step of full red).
    for (int i : {7 * 16 + 7, 8 * 16 + 8}) {
        EXPECT_EQ(p[3 * i], 255);
        EXPECT_EQ(p[3 * i + 1], 0);
        EXPECT_EQ(p[3 * i + 2], 0);
    }
    EXPECT_GE(p[0], 254);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    LiImageDestroy(image);
    l->shadowMap = nullptr;
    ReleaseLights();
}

// A transparency stage letting through what the test sets.
struct SeeThrough
{
    double alpha = 1;
    double to[3] = {};
};
SeeThrough &Through()
{
    static SeeThrough t;
    return t;
}
LtStatus SeeThroughStage(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->alpha = Through().alpha;
    for (int i = 0; i < 3; ++i)
        g->To[i] = Through().to[i];
    return 0;
}

TEST_F(ShadowTest, TheShadowMapPipelineKeepsOnlyWhatPassesThrough)
{
    RlShadingContext *c = RlShadingContextGet();
    ASSERT_NE(LiShaderPrototypeFindFromName(kRlPipelineClass, "shadow map"), nullptr);
    ASSERT_NE(c->shadowMapPipelineShader, nullptr);
    // The module's own "shadow map" pipeline shades through this entry.
    const LtShader former = c->pipelineShader;
    ASSERT_EQ(RlPipelineShaderSet(c->shadowMapPipelineShader), 0u);
    EXPECT_EQ(c->pipelineEntry, reinterpret_cast<LtFunc>(RlShadowMapPipelineShade));
    if (former)
        RlPipelineShaderSet(former);
    RlShaderGlobals *g = c->shaderGlobals;
    ASSERT_NE(g, nullptr);
    const LtFunc savedStage = g->stageEntry[kRlStageTransparency];
    double ti[3] = {0.7, 0.7, 0.7};
    double *savedTi = g->Ti;
    struct Case
    {
        bool stage;
        double alpha;
        double to[3];
        double wantTo[3];
        double wantTi;
        double wantAlpha;
    } const cases[] = {
        {false, 0.2, {0.5, 0.5, 0.5}, {0, 0, 0}, 0, 1},
        {true, 0.5, {0.8, 0.6, 0.4}, {0.4, 0.3, 0.2}, 0.7, 0.5},
        {true, 1, {0.8, 0.6, 0.4}, {0.8, 0.6, 0.4}, 0.7, 1},
        {true, 0, {0.8, 0.6, 0.4}, {0.8, 0.6, 0.4}, 0.7, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.stage << " " << k.alpha);
        g->stageEntry[kRlStageTransparency] = k.stage ? reinterpret_cast<LtFunc>(SeeThroughStage) : nullptr;
        Through() = {k.alpha, {k.to[0], k.to[1], k.to[2]}};
        ti[0] = ti[1] = ti[2] = 0.7;
        g->Ti = ti;
        g->alpha = 0.123;
        g->Co[0] = 0.25;
        EXPECT_EQ(RlShadowMapPipelineShade(nullptr, g, nullptr), 0u);
        EXPECT_EQ(g->alpha, k.wantAlpha);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(g->To[i], k.wantTo[i], 1e-15);
            EXPECT_EQ(ti[i], k.wantTi);
        }
        EXPECT_EQ(g->Co[0], 0.25) << "no colour stage runs";
    }
    g->Ti = savedTi;
    g->stageEntry[kRlStageTransparency] = savedStage;
}

TEST_F(ShadowTest, OrthographicMapsShadowStraightDown)
{
    // A box off the centre, so a flipped axis would move its shadow.
    DepthPass().scene = {Floor(), {DepthShape::Box, {0.5, -1, 4}, {2, 3, 5}}};
    const double bounds[6] = {-10, 10, -10, 10, 0, 6};
    LiShadowBoundsSet(bounds);
    RlShadowMap *m = nullptr;
    ASSERT_EQ(LiLightOrthoShadowMapCreate(256, kAbove, kDown, kUpY, 1e20, &m), 0u);
    maps.push_back(m);
    LiShadowBoundsReset();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->valid, 1);
    EXPECT_EQ(m->width, 20.0);
    ASSERT_EQ(DepthPass().renders.size(), 1u);
    EXPECT_EQ(DepthPass().renders[0].projection, 1u);
    EXPECT_EQ(DepthPass().renders[0].size, 20.0);
    LiLightShadowMapSetSampling(m, 0, 1, 1, 0.02);
    // A parallel light: the box's shadow has the box's own outline, sharp
    // to a texel (20/256) either side.
    const double n[3] = {0, 0, 1};
    struct Case
    {
        double x, y;
        double transmission;
    } const cases[] = {{1, 2.5, 0},  {0.6, -0.85, 0}, {1.9, 2.9, 0}, {1, -1.5, 1},
                       {-1, 2.5, 1}, {2.2, 0, 1},     {0.35, 0, 1},  {1, 3.2, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
        const double p[3] = {k.x, k.y, 0};
        const double up[3] = {0, 0, 1};
        double t = -1;
        EXPECT_EQ(LiLightPointToPointSoftShadow(m, p, up, n, 10, &t), 0u);
        EXPECT_EQ(t, k.transmission);
    }
}

} // namespace

// A mesh of the real primitive model with one polygon per corner list, each
// polygon's corners new vertices at the points given.
LtPrimitive AreaLamp(const std::vector<std::vector<std::array<double, 3>>> &polygons)
{
    LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_MESH), LI_PRIM_TYPE_MESH);
    EXPECT_NE(p, nullptr);
    if (!p)
        return nullptr;
    std::vector<void *> made;
    for (const auto &corners : polygons) {
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        LtReference *ring = nullptr;
        for (const auto &at : corners) {
            void *v = LiVertexCreate(p);
            EXPECT_NE(v, nullptr);
            std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), at.data(), sizeof at);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        }
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        // The polygons' ring in the order made.
        EXPECT_EQ(RlPolygonRingInsert(p, polygon, made.empty() ? nullptr : made.back()), 0u);
        made.push_back(polygon);
    }
    for (void *polygon : made)
        LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
    return p;
}

TEST_F(ShadowTest, AreaMapsRenderFromTheMeanOfThePolygonCentresWithTheLampCastingNoShadow)
{
    DepthPass().scene = {Floor()};
    // A triangle (vertex mean (1, 1, 9), area 4.5) and a square (mean
    // (11, 1, 9), area 4) of one mesh: centre (6, 1, 9), area 8.5, and one
    // primitive, so a single-polygon light.
    LtPrimitive lamp =
        AreaLamp({{{0, 0, 9}, {3, 0, 9}, {0, 3, 9}}, {{10, 0, 9}, {12, 0, 9}, {12, 2, 9}, {10, 2, 9}}});
    ASSERT_NE(lamp, nullptr);
    for (LtNat32 casts : {1u, 0u}) {
        SCOPED_TRACE(casts);
        ASSERT_EQ(LiPrimitiveSetShadowCast(lamp, casts), 0u);
        DepthPass().renders.clear();
        RlShadowMap *m = nullptr;
        ASSERT_EQ(LiLightAreaShadowMapCreate(16, lamp, &m), 0u);
        ASSERT_NE(m, nullptr);
        maps.push_back(m);
        EXPECT_EQ(m->mapType, 4);
        EXPECT_EQ(m->valid, 1);
        EXPECT_EQ(m->areaPrimitive, lamp);
        EXPECT_EQ(m->singlePolygon, 1);
        EXPECT_NEAR(m->areaSize, 8.5, 1e-12);
        const double centre[3] = {6, 1, 9};
        ASSERT_EQ(DepthPass().renders.size(), 6u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m->centre[i], centre[i], 1e-12) << i;
            EXPECT_NEAR(m->position[i], centre[i], 1e-12) << i;
            for (const DepthRenderSeen &r : DepthPass().renders)
                EXPECT_NEAR(r.eye[i], centre[i], 1e-12) << i;
        }
        // The floor lies below the centre: only the -z face holds surfaces.
        EXPECT_GT(m->faces[5].lastRow, 0);
        EXPECT_EQ(LiPrimitiveGetShadowCast(lamp), casts) << "the lamp's own switch is put back";
        LiLightAreaShadowMapValidate(m, 16, lamp);
        EXPECT_EQ(m->valid, 1);
    }
    EXPECT_EQ(LiPrimitiveDestroy(lamp), 0u);
}

// With the transforms module, which makes the lamp's placing.
// The shadow tests' kit places lamps through the transforms module.
using PlacedLampShadowTest = ShadowTest;

TEST_F(PlacedLampShadowTest, AreaMapsOfAPlacedLampRenderFromItsPlacedCentre)
{
    DepthPass().scene = {Floor()};
    // The lamp of the test above, its own centre (6, 1, 9), moved by
    // (5, -2, 1) (the translation in the fourth row).
    LtPrimitive lamp =
        AreaLamp({{{0, 0, 9}, {3, 0, 9}, {0, 3, 9}}, {{10, 0, 9}, {12, 0, 9}, {12, 2, 9}, {10, 2, 9}}});
    ASSERT_NE(lamp, nullptr);
    const LtFloat moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -2, 1, 1};
    LtTransform placing = LiTransformDefine(moved);
    ASSERT_NE(placing, nullptr);
    TestPrimitivePlacings()[lamp] = {0, placing};
    RlShadowMap *m = nullptr;
    EXPECT_EQ(LiLightAreaShadowMapCreate(16, lamp, &m), 0u);
    TestPrimitivePlacings().erase(lamp);
    ASSERT_NE(m, nullptr);
    maps.push_back(m);
    const double centre[3] = {11, -1, 10};
    ASSERT_EQ(DepthPass().renders.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->centre[i], centre[i]) << i;
        EXPECT_EQ(m->position[i], centre[i]) << i;
        for (const DepthRenderSeen &r : DepthPass().renders)
            EXPECT_EQ(r.eye[i], centre[i]) << i;
    }
    EXPECT_NEAR(m->areaSize, 8.5, 1e-12);
    EXPECT_EQ(LiPrimitiveDestroy(lamp), 0u);
    LiTransformDestroy(placing);
}

TEST_F(ShadowTest, AreaMapsOfNoLampOrALampWithoutPolygonsAreRefusedWithoutARender)
{
    DepthPass().scene = {Floor()};
    LtPrimitive bare = AreaLamp({});
    ASSERT_NE(bare, nullptr);
    struct Case
    {
        const char *name;
        void *primitive;
        bool out;
    } const cases[] = {{"no primitive", nullptr, true}, {"no polygons", bare, true}, {"no map", bare, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        DepthPass().renders.clear();
        RlShadowMap *m = reinterpret_cast<RlShadowMap *>(0x1);
        EXPECT_EQ(LiLightAreaShadowMapCreate(16, k.primitive, k.out ? &m : nullptr), 0x20000012u);
        if (k.out) {
            EXPECT_EQ(m, nullptr);
        }
        EXPECT_TRUE(DepthPass().renders.empty());
    }
    EXPECT_EQ(LiPrimitiveGetShadowCast(bare), 1u);
    EXPECT_EQ(LiPrimitiveDestroy(bare), 0u);
}

// A create-shadow method that leaves the scene without a list, as a light
// that renders a scene of its own might.
LtStatus CreateShadowDroppingTheScene(LtGenericLight l)
{
    LiPrimitiveListSet(nullptr);
    // Its own scene's box, which the depth render's clipping fits.
    if (LtStatus status = LiBoundsSet(kSceneBox))
        return status;
    return CreateSpotShadow(l);
}

TEST_F(ShadowTest, LightListsMarkTheShadowPiecesOfNotedPrimitivesAndPutTheSceneBack)
{
    ConstructLights();
    LtShader a = Light("spot", 1);
    LtGenericLight l = LiLightAliasGetLight(a);
    ASSERT_NE(l, nullptr);
    l->methods[4] = reinterpret_cast<LtFunc>(CreateShadowDroppingTheScene);
    l->methods[6] = reinterpret_cast<LtFunc>(DestroySpotShadow);
    DepthPass().scene = {Floor()};
    auto make = [](LtNat32 extra) {
        LtPrimitive p =
            LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | extra), 0u);
        return p;
    };
    // Noted: a primitive whose retained pieces are one made for shadows and
    // one not. Kept out (flag 0x2000): one whose piece was made for shadows.
    LtPrimitive made = make(0x4000000), plain = make(0), outMade = make(0x4000000);
    LtPrimitive noted = make(0), keptOut = make(0x2000);
    LtPrimitive notedPieces[] = {made, plain}, keptPieces[] = {outMade};
    RlGenericReference *notedRing = LiGenericListCreate(2, reinterpret_cast<void **>(notedPieces));
    RlGenericReference *keptRing = LiGenericListCreate(1, reinterpret_cast<void **>(keptPieces));
    ASSERT_EQ(RlPrimPropertyObjectSet(noted, LI_PROP_PRIM_RETAINED, notedRing) & 2, 0u);
    ASSERT_EQ(RlPrimPropertyObjectSet(keptOut, LI_PROP_PRIM_RETAINED, keptRing) & 2, 0u);
    LtPrimitive members[] = {noted, keptOut};
    RlGenericReference *scene = LiGenericListCreate(2, reinterpret_cast<void **>(members));
    const LtNat32 before[3] = {LiPrimitiveGetFlags(made), LiPrimitiveGetFlags(plain),
                               LiPrimitiveGetFlags(outMade)};
    struct Case
    {
        const char *name;
        LtNat32 switchOn;
        LtNat32 marked[3];
    } const cases[] = {
        {"switch off: nothing noted", 0, {0, 0, 0}},
        {"switch on: the noted primitive's shadow piece", 1, {0x2000000, 0, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LtPrimitive pieces[3] = {made, plain, outMade};
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(LiPrimitiveSetFlags(pieces[i], before[i]), 0u);
        ASSERT_EQ(LiPrimitiveListSet(reinterpret_cast<LtReference *>(scene)), 0u);
        SwitchSet(k.switchOn);
        if (l->shadowMap)
            LiLightShadowMapSetValid(static_cast<RlShadowMap *>(l->shadowMap), 0);
        ASSERT_NO_FATAL_FAILURE(KeepSceneBox());
        EXPECT_EQ(LiLightListCreateShadows(LightList()), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(LiPrimitiveGetFlags(pieces[i]), before[i] | k.marked[i]) << i;
        EXPECT_EQ(LiPrimitiveListGet(), reinterpret_cast<LtReference *>(scene))
            << "the scene's list is put back";
        EXPECT_EQ(Switch(), k.switchOn);
    }
    EXPECT_EQ(LiLightListDestroyShadows(LightList()), nullptr);
    ReleaseLights();
    LiPrimitiveListSet(nullptr);
    RlPrimPropertyObjectSet(noted, LI_PROP_PRIM_RETAINED, nullptr);
    RlPrimPropertyObjectSet(keptOut, LI_PROP_PRIM_RETAINED, nullptr);
    for (RlGenericReference *ring : {notedRing, keptRing, scene})
        LiGenericReferenceDestroy(ring, nullptr);
    for (LtPrimitive p : {made, plain, outMade, noted, keptOut})
        EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
}

namespace
{

// A ray core for the transparent shadow: the occluded fraction each
// occlusion test answers in turn (0 once the script runs out), the
// occluders the last-hit query hands out in turn, and what each test was
// given.
struct TraceCall
{
    int service;
    double point[3];
    double distance;
};
struct TraceHit
{
    LtPrimitive primitive;
    void *polygon;
    double point[3];
};
struct TraceScript
{
    std::vector<double> fractions;
    std::vector<TraceHit> hits;
    std::vector<TraceCall> calls;
    size_t hitsAsked = 0;
};
TraceScript &Trace()
{
    static TraceScript script;
    return script;
}
double TraceOcclusion(int service, const double *point, double distance)
{
    TraceScript &s = Trace();
    s.calls.push_back({service, {point[0], point[1], point[2]}, distance});
    return s.calls.size() <= s.fractions.size() ? s.fractions[s.calls.size() - 1] : 0.0;
}
double TraceFirst(const double *point, const double *, double, double distance, void *)
{
    return TraceOcclusion(3, point, distance);
}
double TraceNext(const double *point, const double *, double, double distance, void *)
{
    return TraceOcclusion(4, point, distance);
}
LtStatus TraceLastHit(_LtPrimitive **primitive, void **polygon, double *point)
{
    TraceScript &s = Trace();
    if (s.hitsAsked >= s.hits.size())
        return 2;
    const TraceHit &h = s.hits[s.hitsAsked++];
    *primitive = h.primitive;
    *polygon = h.polygon;
    std::memcpy(point, h.point, sizeof h.point);
    return 0;
}

// What the occluder's shaders leave, per primitive: opacity, transmitted
// colour, surface colour and the weight its reflectance writes.
struct OccluderLook
{
    double opacity = 1;
    double transmitted[3] = {};
    double colour[3] = {};
    double weight = 0;
};
std::map<void *, OccluderLook> &Looks()
{
    static std::map<void *, OccluderLook> looks;
    return looks;
}
LtStatus LookTransparency(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    const OccluderLook &k = Looks()[g->prim];
    g->alpha = k.opacity;
    for (int i = 0; i < 3; ++i)
        g->To[i] = k.transmitted[i];
    return 0;
}
LtStatus LookColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    const OccluderLook &k = Looks()[g->prim];
    for (int i = 0; i < 3; ++i)
        g->Co[i] = k.colour[i];
    return 0;
}
LtStatus LookReflectance(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->glob_kt = Looks()[g->prim].weight;
    return 0;
}

} // namespace

// Transparent shadows over a scripted ray core and square occluders of the
// real primitive model, each in a plane z = constant across the ray from
// the origin straight up.
class TransparentShadowTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        auto both = [reset](auto f) {
            const LtFunc e = reinterpret_cast<LtFunc>(f);
            return std::vector<FakeShaderEntry>{{2, e}, {3, e}, {4, reset}};
        };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTransparencyClass,
                                       .name = "look transparency",
                                       .entries = both(LookTransparency)}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct(
                      {.shaderClass = kRlColourClass, .name = "look colour", .entries = both(LookColour)}),
                  0u);
        // A reflectance reporting flag 0x4 of set 1: the weight is the one
        // it leaves in the globals.
        FakeShaderDefinition weighted{
            .shaderClass = kRlReflectanceClass, .name = "look reflectance", .entries = both(LookReflectance)};
        weighted.defaultFlags[1] = 0x4;
        ASSERT_EQ(FakeShaderConstruct(weighted), 0u);
        c = RlShadingContextGet();
        for (int i = 0; i < 3; ++i)
            savedServices[i] = c->rayCoreServices[3 + i];
        ScriptRayCore();
        savedInterrupt = c->interruptFlags;
        c->interruptFlags = &interrupt;
        Trace() = TraceScript{};
        Looks().clear();
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            c->rayCoreServices[3 + i] = savedServices[i];
        c->interruptFlags = savedInterrupt;
        for (LtPrimitive p : occluders)
            LiPrimitiveDestroy(p);
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        ShadowTest::TearDown();
    }
    // The scripted ray core in the shading context's ray-core services
    // (a depth render's image start gathers the kit's own again).
    void ScriptRayCore()
    {
        c->rayCoreServices[3] = reinterpret_cast<LtFunc>(TraceFirst);
        c->rayCoreServices[4] = reinterpret_cast<LtFunc>(TraceNext);
        c->rayCoreServices[5] = reinterpret_cast<LtFunc>(TraceLastHit);
    }
    // A square occluder at height z with the look given; `transparent`
    // sets the material's transparency mark, `reflectance` gives it the
    // weighted reflectance.
    TraceHit Occluder(double z, const OccluderLook &look, bool transparent = true, bool reflectance = false)
    {
        LtPrimitive p = AreaLamp({{{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}}});
        EXPECT_NE(p, nullptr);
        occluders.push_back(p);
        LtMaterial m = LiMaterialCreate();
        materials.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kRlTransparencyClass, "look transparency"), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "look colour"), 0u);
        if (reflectance)
            EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "look reflectance"), 0u);
        else
            EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "matte"), 0u);
        m->transparent = transparent ? 1 : 0;
        m->transmits = 0;
        m->specularTransmission = reflectance ? 0 : look.weight;
        EXPECT_EQ(LiPrimitiveSetMaterial(p, m), 0u);
        Looks()[p] = look;
        void *polygon = RlModelLink(p, p->record, LI_PROP_PRIM_POLYS);
        EXPECT_NE(polygon, nullptr);
        return {p, polygon, {0, 0, z}};
    }
    // Light straight up from the origin over 10 units, of colour
    // (0.5, 1, 2).
    LtStatus Shadow(LtNat32 flags, double *transmission, double *colour)
    {
        const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        colour[0] = 0.5, colour[1] = 1, colour[2] = 2;
        return LiLightPointToPointTransparentHardShadow(flags, nullptr, origin, up, 0, 0, 10, transmission,
                                                        colour);
    }

    RlShadingContext *c = nullptr;
    LtFunc savedServices[3] = {};
    LtStatus *savedInterrupt = nullptr;
    LtStatus interrupt = 0;
    std::vector<LtPrimitive> occluders;
    std::vector<LtMaterial> materials;
};

TEST_F(TransparentShadowTest, WithoutATransparentOccluderTheOcclusionDecides)
{
    const OccluderLook clear{.opacity = 0};
    struct Case
    {
        const char *what;
        double fraction;
        bool transparent;
        double transmission;
        size_t hitsAsked;
    } const cases[] = {
        // Nothing in the way: lit, and no occluder is asked for.
        {"no occluder", 0, true, 1, 0},
        // The occluder's material lets nothing through: the occlusion's
        // answer stands, however clear its shaders would make it.
        {"opaque occluder", 1, false, 0, 1},
        {"partly occluded", 0.25, false, 0.75, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Trace() = TraceScript{};
        Trace().fractions = {k.fraction};
        Trace().hits = {Occluder(5, clear, k.transparent)};
        double t = -1, colour[3];
        EXPECT_EQ(Shadow(0, &t, colour), 0u);
        EXPECT_EQ(t, k.transmission);
        EXPECT_EQ(Trace().hitsAsked, k.hitsAsked);
        ASSERT_EQ(Trace().calls.size(), 1u) << "no continued test";
        EXPECT_EQ(Trace().calls[0].service, 3);
        EXPECT_EQ(Trace().calls[0].distance, 10.0);
        EXPECT_EQ(colour[0], 0.5);
        EXPECT_EQ(colour[1], 1.0);
        EXPECT_EQ(colour[2], 2.0);
    }
}

TEST_F(TransparentShadowTest, ATransparentOccluderFiltersTheLightByItsOpacityAndColours)
{
    // Light colour (0.5, 1, 2); each channel times
    // (1 - A) + v A C + A C T, the transmission
    // (1 - A) + v (Cr + Cg + Cb) / 3 + A (Cr Tr + Cg Tg + Cb Tb) / 3.
    struct Case
    {
        const char *what;
        OccluderLook look;
        bool reflectance;
        double transmission;
        double colour[3];
    } const cases[] = {
        {"half opaque", {.opacity = 0.5, .colour = {0.25, 0.5, 0.75}}, false, 0.5, {0.25, 0.5, 1}},
        // 0 + 0.25 + 0.75 over 3: red passes nothing, green and blue do.
        {"opaque and transmitting",
         {.opacity = 1, .transmitted = {0, 0.5, 1}, .colour = {0.25, 0.5, 0.75}},
         false,
         1.0 / 3,
         {0, 0.25, 1.5}},
        // 0.25 + 0.5 x 1.75 / 3; channels 0.25 + 0.375 C.
        {"weighted by the material",
         {.opacity = 0.75, .colour = {0.25, 0.5, 1}, .weight = 0.5},
         false,
         0.25 + 0.875 / 3,
         {0.171875, 0.4375, 1.25}},
        // The same through a reflectance whose flags say the weight is
        // the globals': the material's own weight is 0 and it carries no
        // transparency mark.
        {"weighted by the reflectance",
         {.opacity = 0.75, .colour = {0.25, 0.5, 1}, .weight = 0.5},
         true,
         0.25 + 0.875 / 3,
         {0.171875, 0.4375, 1.25}},
        // Nothing passes: dark, the colour left alone.
        {"opaque without weight", {.opacity = 1, .colour = {1, 1, 1}}, false, 0, {0.5, 1, 2}},
        // 0.5 + 1 + 0.5 is clamped to 1; the colour is not.
        {"more than all",
         {.opacity = 0.5, .transmitted = {1, 1, 1}, .colour = {1, 1, 1}, .weight = 1},
         false,
         1,
         {0.75, 1.5, 3}},
    };
    for (LtNat32 flags : {0u, 0x2u | 0x4u}) {
        for (const Case &k : cases) {
            SCOPED_TRACE(testing::Message() << k.what << " flags " << flags);
            Trace() = TraceScript{};
            Trace().fractions = {1, 0};
            Trace().hits = {Occluder(5, k.look, !k.reflectance, k.reflectance)};
            double t = -1, colour[3];
            EXPECT_EQ(Shadow(flags, &t, colour), 0u);
            EXPECT_DOUBLE_EQ(t, k.transmission);
            for (int i = 0; i < 3; ++i)
                EXPECT_DOUBLE_EQ(colour[i], k.colour[i]) << i;
        }
    }
}

TEST_F(TransparentShadowTest, StackedOccludersMultiplyOverWhatIsLeftOfTheSegment)
{
    const OccluderLook half{.opacity = 0.5, .colour = {1, 1, 1}};
    const OccluderLook tinted{.opacity = 1, .transmitted = {1, 0.5, 0.25}, .colour = {1, 1, 1}};
    Trace().fractions = {1, 1, 0};
    Trace().hits = {Occluder(5, half), Occluder(7, tinted)};
    double t = -1, colour[3];
    EXPECT_EQ(Shadow(0, &t, colour), 0u);
    // 0.5 x (1 + 0.5 + 0.25) / 3; the colour (0.5, 1, 2) x 0.5 x T.
    EXPECT_DOUBLE_EQ(t, 0.5 * 1.75 / 3);
    EXPECT_DOUBLE_EQ(colour[0], 0.25);
    EXPECT_DOUBLE_EQ(colour[1], 0.25);
    EXPECT_DOUBLE_EQ(colour[2], 0.25);
    // The first test from the point over the whole distance, then the
    // continued tests from each hit over what is left past its plane.
    struct Expected
    {
        int service;
        double z, distance;
    } const expected[] = {{3, 0, 10}, {4, 5, 5}, {4, 7, 3}};
    ASSERT_EQ(Trace().calls.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Trace().calls[i].service, expected[i].service);
        EXPECT_EQ(Trace().calls[i].point[2], expected[i].z);
        EXPECT_EQ(Trace().calls[i].distance, expected[i].distance);
    }
    EXPECT_EQ(Trace().hitsAsked, 2u);

    // Blocked past the first occluder: dark, whatever the first lets
    // through.
    Trace() = TraceScript{};
    Trace().fractions = {1, 1};
    Trace().hits = {Occluder(5, half), Occluder(7, {.opacity = 1})};
    EXPECT_EQ(Shadow(0, &t, colour), 0u);
    EXPECT_EQ(t, 0.0);
}

TEST_F(TransparentShadowTest, ARayCoreThatKeepsAnsweringTheSameSurfaceIsCutOff)
{
    // A continued test that meets the occluder it starts on again and
    // again: the trace stops and the light is taken as stopped.
    Trace().fractions.assign(1000, 1.0);
    const TraceHit same = Occluder(5, {.opacity = 0.5, .colour = {1, 1, 1}});
    Trace().hits.assign(1000, same);
    double t = -1, colour[3];
    EXPECT_EQ(Shadow(0, &t, colour), 0u);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(Trace().calls.size(), 65u);
}

TEST_F(TransparentShadowTest, MethodTenTracesFromTheLightContextAndReportsAnInterrupt)
{
    const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    LtGenericLight light = LightWith(nullptr, p, n);
    RlAAState *aa = static_cast<RlAAState *>(c->aaState);
    for (LtStatus word : {0, 0x40}) {
        SCOPED_TRACE(word);
        interrupt = word;
        Trace() = TraceScript{};
        Trace().fractions = {1, 0};
        Trace().hits = {Occluder(5, {.opacity = 0.5, .colour = {1, 1, 1}})};
        _LtLightSample sample{};
        sample.direction[2] = 1;
        sample.distance[0] = 10;
        sample.colour[0] = 0.5, sample.colour[1] = 1, sample.colour[2] = 2;
        LtNat32 lit = 9;
        EXPECT_EQ(LiLightEvaluateTransparentHardShadow(light, &light->state, &sample, &lit),
                  static_cast<LtStatus>(word));
        EXPECT_EQ(sample.shadowFactor, 0.5);
        EXPECT_EQ(lit, 1u);
        EXPECT_EQ(sample.colour[0], 0.25);
        EXPECT_EQ(sample.colour[2], 1.0);
        ASSERT_EQ(Trace().calls.size(), 2u);
        EXPECT_EQ(Trace().calls[1].distance, 5.0);
        if (aa) {
            EXPECT_EQ(aa->shadowLight, nullptr) << "cleared after the trace";
        }
        // The same through the point-to-point form.
        Trace() = TraceScript{};
        Trace().fractions = {1, 0};
        Trace().hits = {Occluder(5, {.opacity = 0.5, .colour = {1, 1, 1}})};
        double t = -1, colour[3];
        EXPECT_EQ(Shadow(0, &t, colour), static_cast<LtStatus>(word));
        EXPECT_EQ(t, 0.5);
    }
    interrupt = 0;
    double t = -1, colour[3] = {1, 1, 1};
    const double up[3] = {0, 0, 1};
    EXPECT_EQ(LiLightPointToPointTransparentHardShadow(0, nullptr, nullptr, up, 0, 0, 1, &t, colour),
              0x20000012u);
    EXPECT_EQ(LiLightPointToPointTransparentHardShadow(0, nullptr, p, up, 0, 0, 1, &t, nullptr), 0x20000012u);
}

TEST_F(TransparentShadowTest, MethodNineStopsWhereTheMapDecides)
{
    DepthPass().scene = {Floor(), Plate()};
    RlShadowMap *m = Spot(256);
    ASSERT_NE(m, nullptr);
    ScriptRayCore();
    LiLightShadowMapSetSampling(m, 0, 4, 1, 0.02);
    const double n[3] = {0, 0, 1};
    struct Case
    {
        const char *what;
        bool withMap;
        double x;
        LtNat32 flags;
        size_t traced;
        double transmission;
    } const cases[] = {
        // Decided by the map (state 1): lit or dark, no ray.
        {"lit by the map", true, 4, 0, 0, 1},
        {"dark by the map", true, 0, 0, 0, 0},
        // Dark under transparent classification (state 2), or no map
        // (state 3): the ray decides, and here it is clear.
        {"dark but maybe transparent", true, 0, 1, 1, 1},
        {"no map", false, 4, 0, 1, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Trace() = TraceScript{};
        const double p[3] = {k.x, 1.2, 0};
        double l[3] = {-p[0], -p[1], 10};
        const double d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        for (double &v : l)
            v /= d;
        _LtLightSample sample{};
        for (int a = 0; a < 3; ++a)
            sample.direction[a] = l[a];
        sample.distance[0] = d;
        LtGenericLight light = LightWith(k.withMap ? m : nullptr, p, n);
        light->state.effectiveShadowFlags = k.flags;
        LtNat32 lit = 9;
        EXPECT_EQ(LiLightEvaluateTransparentSoftShadow(light, &light->state, &sample, &lit), 0u);
        EXPECT_EQ(Trace().calls.size(), k.traced);
        EXPECT_EQ(sample.shadowFactor, k.transmission);
        EXPECT_EQ(lit, k.transmission > 0 ? 1u : 0u);
    }
}
