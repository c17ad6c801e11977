// Shadow maps: the technique a context's capabilities give, the maps drawn
// for each light kind (sizes, the light view's clipping, when a map goes
// stale), the frame's shadow passes, a box on a floor under a distant
// light whose shadow agrees with POV-Ray's, and a caster drawn by an
// OpenGL procedural class that shadows the floor as the same square drawn
// as a kit polygon does.
#include "LightMaterialShaders.h"
#include "PrimitiveDrawFixture.h"
#include "RoadScene.h"
#include "TkTestRunProgram.h"
#include "og_shmap.h"
#include "si_light.h"
#include "si_slist.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The type defaults to a point but can be given, so one helper serves for other three-coordinate
// arguments too. The caller must keep the result in a named variable, as LiShaderSetArg takes its
// address.
LtData Triple(double x, double y, double z, LtNat32 type = LtTypePoint)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

TEST(ShadowTechnique, ComesFromTheCapabilityBitsAndTheRequest)
{
    struct Case
    {
        LtNat32 bits, requested, technique;
    };
    // Read as a table, bit 0x1 offers technique 3, bit 0x2 technique 4 and bit 0x4 technique 5,
    // which wins over whatever was requested. Requests 1 and 2 state a preference and fall back:
    // bits 0x1 with request 2 still give 3. Request 3 accepts technique 3 alone, so bits 0x2 with
    // request 3 give 0, meaning no technique.
    const Case cases[] = {
        {0x3, 1, 3}, {0x3, 2, 4}, {0x3, 3, 3}, {0x3, 4, 4}, {0x3, 5, 4}, {0x1, 1, 3},
        {0x1, 2, 3}, {0x1, 3, 3}, {0x2, 1, 4}, {0x2, 3, 0}, {0x2, 5, 4}, {0x0, 1, 0},
        {0x0, 2, 0}, {0x4, 1, 5}, {0x4, 3, 5}, {0x7, 2, 5},
    };
    for (const Case &c : cases) {
        RlOpenGLContext record{};
        record.shadowCapabilities = c.bits;
        EXPECT_EQ(RlOpenGLShadowTechnique(c.requested, &record), c.technique)
            << "bits " << c.bits << " requested " << c.requested;
    }
    // Without a context record there are no capabilities to read, so the answer is 0 even for a
    // request that has a fallback.
    EXPECT_EQ(RlOpenGLShadowTechnique(2, nullptr), 0u);
}

// Base fixture for the tests here. It starts the kit's OpenGL side with a selected context, and
// keeps each light, light ring and primitive ring made by its helpers so that TearDown can release
// them in dependency order. A test may therefore leave early through an ASSERT without leaking
// them.
class ShadowMapTest : public PrimitiveDrawTest
{
protected:
    int Width() const override { return 320; }
    int Height() const override { return 240; }
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        // A skip or fatal failure in the base leaves its SetUp but not this one, so it has to be
        // asked for here. Returning now keeps m_started false, and TearDown then does not
        // terminate an OpenGL side that was never started.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The fake driver's pbuffer record is shared by the tests, and some check absolute counts
        // of creates and destroys, so it is reset both here and in TearDown.
        FakeOGLDrvPbuffersReset();
        // The standard distant, spot and point lights (the "eye" light is
        // the kit's test one).
        for (auto construct : {rls_distant_light, rls_spot_light, rls_point_light})
            ASSERT_EQ(construct(), 0u);
        // The lights and materials of the light tests where the kit has
        // none ("sun" among them), and a white matte material.
        ASSERT_EQ(lmtest::LightMaterialShadersConstruct(), 0u);
        m_material = LiMaterialCreate();
        ASSERT_NE(m_material, nullptr);
        for (auto [shaderClass, name] :
             {std::pair<LtNat32, const char *>{0x50001, "test colour"}, {0x50002, "matte"}})
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m_material, shaderClass, name), 0u) << name;
        // A short name for the base fixture's state; the two settings below are the values that
        // NoTechniqueLeavesTheMapInvalid expects to find again after a failed map.
        s = state_;
        s->lightingMode = 2;
        s->materialDetail = 5;
        ASSERT_EQ(LiOpenGLInitialise(), 0u);
        m_started = true;
        // Selecting the context fills s->current, which FakeCapabilities writes through.
        ASSERT_EQ(RlOpenGLContextCurrentSelect(), 0u);
        ASSERT_NE(s->current, nullptr);
    }
    void TearDown() override
    {
        // The lists are detached from the kit before OpenGL is terminated and before their rings
        // are destroyed below, so the kit holds no reference to a ring that is gone. The light
        // rings go before the lights they refer to.
        if (m_started) {
            LiLightListSet(nullptr);
            LiPrimitiveListSet(nullptr);
            LiBoundsReset();
            EXPECT_EQ(LiOpenGLTerminate(), 0u);
        }
        for (LtShaderReference *ring : m_lightLists)
            LiShaderReferenceDestroy(ring, 0);
        for (LtShader light : m_lights)
            LiShaderDestroy(light);
        for (LtReference *ring : m_lists)
            LiPrimitiveReferenceDestroy(ring, 0);
        if (m_view)
            LiViewDestroy(m_view);
        if (m_material)
            LiMaterialDestroy(m_material);
        FakeOGLDrvPbuffersReset();
        PrimitiveDrawTest::TearDown();
    }

    // A light of a standard prototype with "shadows" on.
    LtShader Light(const char *name)
    {
        LtShader light = LiShaderCreate(0x50008, name);
        EXPECT_NE(light, nullptr) << name;
        // The checks here are EXPECT because an ASSERT returns void and cannot be used in a
        // function with a result; the null test does the early return by hand.
        if (!light)
            return nullptr;
        // Recorded before any argument is set, so the light is destroyed in TearDown whatever
        // happens next.
        m_lights.push_back(light);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        LiShaderSetArg(light, "shadows", &on);
        return light;
    }
    LtShader Distant(double x, double y, double z, LtInt32 resolution = 256)
    {
        // Only the direction from the location to the origin matters for a parallel light: (2, 5,
        // 3) shines along (-2, -5, -3). The resolution is a request, which the map size may round
        // or limit.
        LtShader light = Light("distant");
        const LtData from = Triple(x, y, z), to = Triple(0, 0, 0), r = Int(resolution);
        EXPECT_EQ(LiShaderSetArg(light, "location", &from), 0u);
        EXPECT_EQ(LiShaderSetArg(light, "to", &to), 0u);
        EXPECT_EQ(LiShaderSetArg(light, "shadow resolution", &r), 0u);
        return light;
    }
    LtShaderReference *LightList(const std::vector<LtShader> &lights)
    {
        // Appending to a null ring starts it, so an empty vector yields a null ring. The order of
        // the lights is kept.
        LtShaderReference *ring = nullptr;
        for (LtShader l : lights)
            ring = LiShaderReferenceAppend(ring, LiShaderReferenceCreate(l));
        m_lightLists.push_back(ring);
        return ring;
    }
    LtReference *List(std::vector<LtPrimitive> members)
    {
        LtReference *ring = LiPrimitiveListCreate(LtNat32(members.size()), members.data());
        EXPECT_NE(ring, nullptr);
        m_lists.push_back(ring);
        return ring;
    }
    // The road's box and floor.
    LtReference *BoxOnFloor()
    {
        LtPrimitive box = Keep(RoadPrimitive(RoadBox())), floor = Keep(RoadPrimitive(RoadFloor()));
        for (LtPrimitive p : {box, floor})
            EXPECT_EQ(LiPrimitiveSetMaterial(p, m_material), 0u);
        return List({box, floor});
    }
    // A box seen by a spot at the origin looking down -z whose automatic
    // clipping is exactly near 0.5 and far 200 (the kit's margin is a
    // thousandth of the depth either side).
    LtReference *DeepBox()
    {
        // Traced through: depth is 199.1018 and first is 0.5 + 0.1991 = 0.6991, so the box runs
        // from 0.6991 to 199.8009 in front of the light. Taking the margin of 0.1991 off the front
        // and adding it at the back gives 0.5 and 200.
        const double depth = 199.5 / 1.002, first = 0.5 + depth * 0.001;
        RoadMesh box = RoadBox();
        for (size_t i = 0; i < box.positions.size(); i += 3) {
            // Moves the point x = -1.2, y = 0.5 of the road's box onto the spot's axis and doubles
            // the box's width and height.
            box.positions[i] = (box.positions[i] + 1.2) * 2;
            box.positions[i + 1] = (box.positions[i + 1] - 0.5) * 2;
            // Stretches a z range of -0.5 to 0.5 over the whole depth: 0.5 lands on -first and
            // -0.5 on -(first + depth).
            box.positions[i + 2] = -(first + depth / 2) + box.positions[i + 2] * depth;
        }
        return List({Keep(RoadPrimitive(box))});
    }
    LtShader SpotDownZ(LtInt32 resolution = 256)
    {
        // With the light at the origin looking down -z, the distance from the light along its axis
        // is simply -z, which is what DeepBox's figures rely on.
        LtShader spot = Light("spot");
        const LtData from = Triple(0, 0, 0), to = Triple(0, 0, -1), r = Int(resolution);
        LiShaderSetArg(spot, "location", &from);
        LiShaderSetArg(spot, "to", &to);
        LiShaderSetArg(spot, "shadow resolution", &r);
        return spot;
    }
    RlOpenGLShadowMap *Map(LtShader light)
    {
        // Null means either that the light has no OpenGL record or that the record has no shadow
        // map. The record holds the map, so the pointer must be fetched again after a call that
        // may drop it, such as a frame drawn with the light's "shadows" off.
        RlOpenGLLight *r = RlOpenGLLightRecordGet(light);
        return r ? r->shadow : nullptr;
    }
    static GLint TextureSize(GLuint texture)
    {
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glBindTexture(GL_TEXTURE_2D, 0);
        // A texture that is not square gives -1, so a single comparison with the expected size
        // checks both dimensions.
        return width == height ? width : -1;
    }
    void FakeCapabilities(LtNat32 bits)
    {
        // Overwrites the capability bits of the current context, which must be selected first. The
        // override stays until the next call, so a loop that mixes faked and real bits depends on
        // the order of its cases.
        ASSERT_EQ(RlOpenGLContextCurrentSelect(), 0u);
        s->current->shadowCapabilities = bits;
    }

    RlOpenGLState *s = nullptr;
    bool m_started = false;
    std::vector<LtShader> m_lights;
    std::vector<LtShaderReference *> m_lightLists;
    std::vector<LtReference *> m_lists;
    LtView m_view = nullptr;
    LtMaterial m_material = nullptr;
};

TEST_F(ShadowMapTest, MapSizeFollowsTheResolutionThePbufferAndTheTarget)
{
    struct Case
    {
        const char *what;
        bool pbuffers;
        LtInt32 targetWidth, targetHeight;
        LtInt32 resolution;
        LtStatus status;
        GLint size; // 0: no valid map
    };
    // The size is a power of two: 0 stands for 256, 300 goes up to 512, and 8000 is held at 4096.
    // When the map is drawn in the target it must also fit there: 256 does not fit a height of
    // 200, so the map becomes 128, while 64 fits and is kept.
    const Case cases[] = {
        {"resolution 0 in a pbuffer", true, 0, 0, 0, 0, 256},
        {"resolution 300 in a pbuffer", true, 0, 0, 300, 0, 512},
        {"beyond the largest map", true, 0, 0, 8000, 0, 4096},
        {"in the target, its height the limit", false, 320, 200, 0, 0, 128},
        {"in the target, the resolution the limit", false, 320, 240, 64, 0, 64},
        {"no target size known", false, 0, 0, 256, 2, 0},
    };
    LtReference *scene = BoxOnFloor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeOGLDrvPbuffers().available = c.pbuffers;
        FakeOGLDrvPbuffers().targetWidth = c.targetWidth;
        FakeOGLDrvPbuffers().targetHeight = c.targetHeight;
        // Each case takes a new light, because a light that already has a valid map would not be
        // drawn again.
        LtShader light = Distant(2, 5, 3, c.resolution);
        EXPECT_EQ(LiOpenGLShadowMapCreate(light, scene), c.status);
        RlOpenGLShadowMap *m = Map(light);
        // The shadow record exists even where drawing failed with status 2; it just has no
        // texture. That differs from the light kinds without maps, for which Map gives null.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(LiOpenGLShadowMapIsValid(light), c.size ? 1 : 0);
        EXPECT_EQ(LiOpenGLShadowMapIsAvailable(light), c.size ? 1 : 0);
        if (c.size) {
            EXPECT_EQ(m->technique, 5);
            EXPECT_EQ(m->size, c.size);
            EXPECT_EQ(TextureSize(m->texture), c.size);
            // A pbuffer handle counts from 0, so a negative value is what says the map was drawn
            // in the target.
            EXPECT_EQ(m->pbuffer >= 0, c.pbuffers);
        } else {
            EXPECT_EQ(m->texture, 0u);
        }
        // Checked for the failing case as well: on each way out the map drawing must close the
        // image it opened and balance the driver's begin.
        EXPECT_FALSE(s->imageOpen);
        EXPECT_FALSE(FakeOGLDrv().begun);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ShadowMapTest, OnlyDistantSpotAndSunLightsGetMaps)
{
    LtReference *scene = BoxOnFloor();
    // These kinds are turned down with status 256 before any shadow record is made, so there is
    // nothing to invalidate or free for them.
    for (const char *name : {"point", "eye"}) {
        SCOPED_TRACE(name);
        LtShader light = Light(name);
        EXPECT_EQ(LiOpenGLShadowMapCreate(light, scene), 256u);
        EXPECT_EQ(Map(light), nullptr);
        EXPECT_EQ(LiOpenGLShadowMapIsValid(light), 0);
    }
    // A spot straight above the floor, looking along -y.
    LtShader spot = Light("spot");
    const LtData from = Triple(0, 6, 0), to = Triple(0, 0, 0);
    LiShaderSetArg(spot, "location", &from);
    LiShaderSetArg(spot, "to", &to);
    EXPECT_EQ(LiOpenGLShadowMapCreate(spot, scene), 0u);
    EXPECT_EQ(LiOpenGLShadowMapIsValid(spot), 1);
    // A sun's map looks along its "Direction" (0, 0, -2): a parallel view
    // down the z axis, whose up vector is then y. Depth depends on z alone,
    // the map's s on x alone and t on y alone; q is 1.
    LtShader sun = Light("sun");
    EXPECT_EQ(LiOpenGLShadowMapCreate(sun, scene), 0u);
    EXPECT_EQ(LiOpenGLShadowMapIsValid(sun), 1);
    ASSERT_NE(Map(sun), nullptr);
    EXPECT_EQ(Map(sun)->size, 256);
    const double *m = Map(sun)->lightMatrix;
    // Only the upper left 3 by 3 part is looked at. The entries outside it, apart from m[15], are
    // not checked, since the view's offset may make them differ from 0.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column) {
                EXPECT_NEAR(m[row * 4 + column], 0, 1e-9) << row << " " << column;
            }
    // The sign of a scale depends on which way the light view's axes point, so only its size is
    // tested; the bound of 0.01 rules out an axis flattened to nothing.
    EXPECT_GT(std::fabs(m[0]), 0.01);
    EXPECT_GT(std::fabs(m[5]), 0.01);
    EXPECT_GT(std::fabs(m[10]), 0.01);
    EXPECT_NEAR(m[15], 1, 1e-9);
    EXPECT_EQ(LiOpenGLShadowMapCreate(nullptr, scene), 2u);
    // Maps are drawn outside any open image: they open their own.
    ASSERT_EQ(LiOpenGLImageBegin(), 0u);
    // Status 18 tells an open image apart from the missing argument, which gives 2.
    EXPECT_EQ(LiOpenGLShadowMapCreate(Distant(2, 5, 3), scene), 18u);
    EXPECT_EQ(LiOpenGLImageEnd(), 0u);
    // The spot already has a valid map, yet the missing scene is still reported.
    EXPECT_EQ(LiOpenGLShadowMapCreate(spot, nullptr), 2u);
    EXPECT_EQ(LiOpenGLLightListShadowMapCreate(nullptr, scene), 2u);
    // The two maps are the spot's and the sun's; none of the refused calls above may raise the
    // count.
    EXPECT_EQ(s->shadowMapsMade, 2u);
}

TEST_F(ShadowMapTest, NoTechniqueLeavesTheMapInvalid)
{
    FakeCapabilities(0);
    LtShader light = Distant(2, 5, 3);
    // The status is the same 256 as for an unsupported light kind. The checks after it cover the
    // failing way out: the lighting mode and material detail set in SetUp must be restored even
    // though nothing was drawn.
    EXPECT_EQ(LiOpenGLShadowMapCreate(light, BoxOnFloor()), 256u);
    EXPECT_EQ(LiOpenGLShadowMapIsValid(light), 0);
    EXPECT_EQ(s->shadowMapsMade, 0u);
    // The overridden settings are back.
    EXPECT_EQ(s->lightingMode, 2u);
    EXPECT_EQ(s->materialDetail, 5u);
    EXPECT_FALSE(s->noSwap);
    EXPECT_FALSE(s->imageOpen);
}

// The near and far distances the light was drawn with, read back from the
// projection the drawing left in the pbuffer.
void DrawnClipping(double *nearDistance, double *farDistance)
{
    // OpenGL stores the perspective matrix by columns, with p[10] = -(f + n) / (f - n) and p[14] =
    // -2fn / (f - n). Subtracting or adding 1 leaves -2f or -2n over (f - n), so the divisions
    // give n and f. For 20 and 200, p[10] is -1.2222 and p[14] is -44.444: -44.444 / -2.2222 = 20
    // and -44.444 / -0.2222 = 200. This holds for a spot's perspective view, not for a parallel
    // one.
    const double *p = FakeOGLDrvPbuffers().drawnProjection;
    *nearDistance = p[14] / (p[10] - 1);
    *farDistance = p[14] / (p[10] + 1);
}

// The hook's signature has no parameter for user data, so the test hands it its values and answer
// through globals.
double g_hookNear = 0, g_hookFar = 0;
LtStatus g_hookAnswer = 0;
LtStatus ClipHook(LtShader, LtView, double *nearDistance, double *farDistance)
{
    *nearDistance = g_hookNear;
    *farDistance = g_hookFar;
    // The distances are written whatever the answer is, which lets the last case prove that an
    // answer of 1 makes the kit ignore them.
    return g_hookAnswer;
}

TEST_F(ShadowMapTest, SpotNearPlaneComesFromTheFarPlaneOrTheHook)
{
    LtReference *scene = DeepBox();
    struct Case
    {
        const char *what;
        bool hook;
        LtStatus answer;
        double hookNear, hookFar;
        double nearDistance, farDistance;
    };
    // Without a usable hook the near distance is a tenth of the far one, 200 / 10 = 20, and not
    // the 0.5 fitted to the box. A hook that answers 0 replaces both distances, even with a near
    // plane closer than that tenth: 3 against 50.
    const Case cases[] = {
        {"no hook", false, 0, 0, 0, 20, 200},
        {"a hook answering 0", true, 0, 3, 50, 3, 50},
        {"a hook answering 1", true, 1, 3, 50, 20, 200},
    };
    LtData f{};
    // The function that registers callbacks comes back as a generic pointer inside an LtData and
    // must be cast to its real type before it is called.
    ASSERT_EQ(LiEntryOpenGL(12, &f), 0u);
    auto callbacks = reinterpret_cast<LtCallBackFunc>(f.value.func);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The hook is passed by the address of the pointer, and a null pointer registers none.
        // Setting it in each case also removes the hook of the case before.
        LtFunc hook = c.hook ? reinterpret_cast<LtFunc>(ClipHook) : nullptr;
        ASSERT_EQ(callbacks(1, 0x6F0031, &hook), 0u);
        g_hookNear = c.hookNear;
        g_hookFar = c.hookFar;
        g_hookAnswer = c.answer;
        // The distances are read from the last drawing in the pbuffer, so each case needs a light
        // without a map to make sure something is drawn.
        LtShader spot = SpotDownZ();
        ASSERT_EQ(LiOpenGLShadowMapCreate(spot, scene), 0u);
        double n = 0, fa = 0;
        DrawnClipping(&n, &fa);
        // The tolerance grows with the far distance, 2e-4 for 200, because recovering the
        // distances from the matrix divides by a small difference.
        EXPECT_NEAR(n, c.nearDistance, 1e-6 * c.farDistance);
        EXPECT_NEAR(fa, c.farDistance, 1e-6 * c.farDistance);
    }
    // Leaves no hook registered at the end of the test.
    LtFunc none = nullptr;
    callbacks(1, 0x6F0031, &none);
}

TEST_F(ShadowMapTest, PolygonOffsetFollowsTheDepthRangeAndPrecision)
{
    // The spot draws with near 20 and far 200: a depth range of 180.
    struct Case
    {
        LtNat32 bits, technique;
        LtInt32 resolution;
        float factor, units;
    };
    // The factor for techniques 3 and 4 is twice the depth range over the map size, so halving the
    // size doubles it. At size 16 that would be 360 / 16 = 22.5, which is held at 8. The units
    // make up for the depth bits the map does not keep: technique 3 stores 8 of 24 bits and
    // technique 4 stores 16. Technique 5 keeps 1 and 1 even at the size where the others reach the
    // limit.
    const Case cases[] = {
        {0x4, 5, 16, 1, 1},             // the depth-texture technique's own offset
        {0x1, 3, 256, 1.40625f, 65536}, // 2 x 180 / 256, 2^(24 - 8)
        {0x1, 3, 128, 2.8125f, 65536},  // 2 x 180 / 128
        {0x1, 3, 16, 8, 65536},         // at most 8
        {0x2, 4, 256, 1.40625f, 256},   // 2^(24 - 16)
    };
    LtReference *scene = DeepBox();
    for (const Case &c : cases) {
        SCOPED_TRACE("technique " + std::to_string(c.technique) + " size " + std::to_string(c.resolution));
        // The bits must be set before the map is created, as that is when the technique is chosen.
        FakeCapabilities(c.bits);
        LtShader spot = SpotDownZ(c.resolution);
        ASSERT_EQ(LiOpenGLShadowMapCreate(spot, scene), 0u);
        ASSERT_NE(Map(spot), nullptr);
        EXPECT_EQ(Map(spot)->technique, LtInt32(c.technique));
        GLint depthBits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        // The units in the table are worked out for 24 depth bits; with another depth they would
        // not apply, so the test stops here.
        ASSERT_EQ(depthBits, 24);
        const float factor = FakeOGLDrvPbuffers().drawnOffsetFactor;
        const float units = FakeOGLDrvPbuffers().drawnOffsetUnits;
        EXPECT_FLOAT_EQ(factor, c.factor);
        EXPECT_FLOAT_EQ(units, c.units);
    }
}

// The depth texture's texels as 16-bit values, and the same light's maps
// of the ramp techniques read back: technique 4 keeps the low byte as
// luminance and the high byte as alpha, technique 3 the high byte alone.
TEST_F(ShadowMapTest, MapTexelsHoldTheDepthInEachTechniquesLayout)
{
    LtReference *scene = BoxOnFloor();
    LtShader light = Distant(2, 5, 3, 64);
    // Must equal the resolution given to the light, since the read-back buffers are sized from it;
    // remake checks that the map really has this size.
    const int n = 64;
    // Reads the light's current map. It looks the texture up on each call because remake may have
    // replaced it, and a pack alignment of 1 leaves no padding between rows, so texel i starts at
    // byte i * bytes.
    auto texels = [&](GLenum format, GLenum type, size_t bytes) {
        std::vector<uint8_t> out(size_t(n) * n * bytes);
        glBindTexture(GL_TEXTURE_2D, Map(light)->texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, type, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    };
    // Draws the same light again with another technique. A valid map would be kept despite the
    // changed bits, so it is invalidated first; on the first call there is no map yet and nothing
    // to invalidate.
    auto remake = [&](LtNat32 bits) {
        FakeCapabilities(bits);
        if (Map(light)) {
            EXPECT_EQ(LiOpenGLGeneralInvalidate(light, 3, 4), 0u);
        }
        EXPECT_EQ(LiOpenGLShadowMapCreate(light, scene), 0u);
        EXPECT_EQ(Map(light)->size, n);
    };
    remake(RL_OPENGL_SHADOW_DEPTH_TEXTURE);
    const std::vector<uint8_t> depthBytes = texels(GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2);
    std::vector<int> depth(size_t(n) * n);
    // The low byte comes first, as on a little-endian machine: the bytes 0x34, 0x12 give 0x1234.
    for (size_t i = 0; i < depth.size(); ++i)
        depth[i] = depthBytes[2 * i] | depthBytes[2 * i + 1] << 8;
    remake(RL_OPENGL_SHADOW_REGISTER_COMBINER);
    const std::vector<uint8_t> pairs = texels(GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2);
    remake(RL_OPENGL_SHADOW_DUAL_TEXTURE);
    const std::vector<uint8_t> bytes = texels(GL_LUMINANCE, GL_UNSIGNED_BYTE, 1);
    size_t covered = 0;
    for (size_t i = 0; i < depth.size(); ++i) {
        // The largest value is the far depth, left where nothing was drawn. The polygon offset
        // plays no part there, so those texels are not compared.
        if (depth[i] == 0xFFFF)
            continue;
        ++covered;
        // Technique 4 draws 2^-16 further off (its polygon offset's units).
        const int pair = pairs[2 * i] | pairs[2 * i + 1] << 8;
        // The tolerance is 3 steps of 16 bits, of which the offset noted above takes one.
        ASSERT_NEAR(pair, depth[i], 3) << "texel " << i;
        // One step of the high byte is 256 steps of the full value, so this comparison is much
        // coarser than the one before it.
        ASSERT_NEAR(int(bytes[i]), depth[i] >> 8, 2) << "texel " << i;
    }
    // The scene covers the parallel view.
    EXPECT_GT(covered, depth.size() / 4);
}

TEST_F(ShadowMapTest, MapGoesStaleWhenTheLightMovesOrChanges)
{
    struct Case
    {
        const char *light;
        const char *argument;
        double change; // added to x, or to the cone angle or resolution
        int valid;
    };
    // The pairs bracket the tolerance for a change: a point moved by 0.0001 keeps the map and by
    // 0.01 does not, and a cone angle may change by 1e-5 but not by 1. A new resolution makes the
    // map stale although the light's view stays the same.
    const Case cases[] = {
        {"distant", "location", 0.01, 0}, {"distant", "location", 0.0001, 1},
        {"distant", "to", 0.01, 0},       {"distant", "to", 0.0001, 1},
        {"spot", "location", 0.01, 0},    {"spot", "cone angle", 1, 0},
        {"spot", "cone angle", 1e-5, 1},  {"distant", "shadow resolution", 256, 0},
    };
    LtReference *scene = BoxOnFloor();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.light) + " " + c.argument + " " + std::to_string(c.change));
        LtShader light = Light(c.light);
        const LtData from = Triple(1, 6, 2), to = Triple(0, 0, 0);
        LiShaderSetArg(light, "location", &from);
        LiShaderSetArg(light, "to", &to);
        ASSERT_EQ(LiOpenGLShadowMapCreate(light, scene), 0u);
        ASSERT_EQ(LiOpenGLShadowMapIsValid(light), 1);
        // Counts are compared with this value and not with fixed numbers, as the cases before have
        // already drawn maps.
        const LtNat32 made = s->shadowMapsMade;
        LtData value{};
        ASSERT_EQ(LiShaderGetArg(light, c.argument, &value), 0u);
        // The type of the argument read back says which member of the value to change: the
        // resolution is an integer, the location and target are points, and the cone angle is a
        // double.
        if (value.type == LtTypeInt32)
            value.value.i32 += static_cast<LtInt32>(c.change);
        else if (value.type == LtTypePoint)
            value.value.v[0] += c.change;
        else
            value.value.d += c.change;
        ASSERT_EQ(LiShaderSetArg(light, c.argument, &value), 0u);
        EXPECT_EQ(LiOpenGLShadowMapIsValid(light), c.valid);
        // A valid map is not redrawn until the light is invalidated.
        EXPECT_EQ(LiOpenGLShadowMapCreate(light, scene), 0u);
        // This runs for the stale cases too. A changed light is reported as not valid, but
        // creating its map again does not redraw it; that takes the invalidation below.
        EXPECT_EQ(s->shadowMapsMade, made);
        EXPECT_EQ(LiOpenGLGeneralInvalidate(light, 3, 4), 0u);
        EXPECT_EQ(LiOpenGLShadowMapCreate(light, scene), 0u);
        EXPECT_EQ(s->shadowMapsMade, made + 1);
        EXPECT_EQ(LiOpenGLShadowMapIsValid(light), 1);
    }
}

TEST_F(ShadowMapTest, LostPbufferIsDestroyedAndTheMapRedrawn)
{
    LtShader light = Distant(2, 5, 3);
    LtReference *scene = BoxOnFloor();
    ASSERT_EQ(LiOpenGLShadowMapCreate(light, scene), 0u);
    RlOpenGLShadowMap *m = Map(light);
    ASSERT_NE(m, nullptr);
    // Copied because the map's own handle becomes -1 once the loss is noticed, and the old handle
    // is still needed to ask the driver about it.
    const LtInt32 pbuffer = m->pbuffer;
    ASSERT_GE(pbuffer, 0);
    ASSERT_TRUE(FakeOGLDrvPbufferLose(pbuffer));
    // This query does more than answer: it is the kit call that finds the pbuffer lost, destroys
    // it and clears the handle. The checks below depend on it having run.
    EXPECT_EQ(LiOpenGLShadowMapIsValid(light), 0);
    EXPECT_EQ(m->pbuffer, -1);
    EXPECT_EQ(FakeOGLDrvPbuffers().destroys, 1);
    EXPECT_EQ(RlOGLDrvPbufferIsValid(pbuffer), 0);
    // Unlike a light that was changed, a lost pbuffer needs no invalidation: the next create draws
    // the map again with a second pbuffer, in the same shadow record that m points to.
    EXPECT_EQ(LiOpenGLShadowMapCreate(light, scene), 0u);
    EXPECT_GE(m->pbuffer, 0);
    EXPECT_EQ(LiOpenGLShadowMapIsValid(light), 1);
    EXPECT_EQ(FakeOGLDrvPbuffers().creates, 2);
}

TEST_F(ShadowMapTest, OpenGLErrorsOfThePbufferDrawingAreReportedWithTheirText)
{
    LtShader light = Distant(2, 5, 3);
    LtReference *scene = BoxOnFloor();
    FakeOGLDrvPbuffers().errorInDrawing = true;
    // Drops the diagnostics recorded during setup, so that the count below is of this drawing
    // alone.
    Recorded().clear();
    const LtStatus status = LiOpenGLShadowMapCreate(light, scene);
    // Only this bit of the returned status is tested, while the recorded diagnostic must carry
    // exactly this value.
    EXPECT_EQ(status & 0x20000000u, 0x20000000u) << std::hex << status;
    const std::vector<RecordedDiagnostic> found = RecordedWith(939);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].module, 111u);
    EXPECT_EQ(found[0].status, 0x20000000u);
    ASSERT_EQ(found[0].arguments.size(), 1u);
    ASSERT_EQ(found[0].arguments[0].type, LtTypeString);
    EXPECT_STREQ(found[0].arguments[0].value.str,
                 reinterpret_cast<const char *>(gluErrorString(GL_INVALID_ENUM)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the error was taken";
    // The pbuffer stays; the next drawing without the error is clean.
    RlOpenGLShadowMap *m = Map(light);
    ASSERT_NE(m, nullptr);
    ASSERT_GE(m->pbuffer, 0);
    EXPECT_EQ(RlOGLDrvPbufferIsValid(m->pbuffer), 1);
    FakeOGLDrvPbuffers().errorInDrawing = false;
    Recorded().clear();
    const LtNat32 made = s->shadowMapsMade;
    // Needed so that the next create really draws; otherwise the map could be kept and the missing
    // diagnostic would prove nothing.
    ASSERT_EQ(LiOpenGLGeneralInvalidate(light, 3, 4), 0u);
    EXPECT_EQ(LiOpenGLShadowMapCreate(light, scene), 0u);
    EXPECT_EQ(s->shadowMapsMade, made + 1) << "drawn again";
    EXPECT_TRUE(RecordedWith(939).empty());
    EXPECT_EQ(LiOpenGLShadowMapIsValid(light), 1);
}

TEST_F(ShadowMapTest, PassCountFollowsTheTechniqueAndTheShadowedLights)
{
    struct Case
    {
        LtNat32 bits, requested;
        LtNat32 technique;
        int lights, unshadowed;
        LtStatus passes;
    };
    // With n shadowed lights, techniques 3 and 5 take n + 2 passes and technique 4 takes 2n + 2.
    // Four lights give 6 and 10; with one of four unshadowed technique 4 takes 2 x 3 + 2 = 8, and
    // with one of three unshadowed technique 5 takes 2 + 2 = 4.
    const Case cases[] = {
        {0x3, 2, 4, 4, 0, 10}, {0x3, 1, 3, 4, 0, 6}, {0x4, 2, 5, 4, 0, 6},
        {0x3, 2, 4, 4, 1, 8},  {0x4, 2, 5, 3, 1, 4},
    };
    LtReference *scene = BoxOnFloor();
    const LtData shadowMode = RlDataNat32(1, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0x6F001A, &shadowMode), 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE("technique " + std::to_string(c.technique) + " lights " + std::to_string(c.lights) +
                     " unshadowed " + std::to_string(c.unshadowed));
        // Both the bits and the request are set before the maps are made, and the technique
        // expected follows from the two together, as in the first test.
        FakeCapabilities(c.bits);
        const LtData requested = RlDataNat32(c.requested, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x6F001B, &requested), 0u);
        std::vector<LtShader> lights;
        for (int i = 0; i < c.lights; ++i)
            lights.push_back(Distant(1 + i, 5, 2 - i));
        LtShaderReference *ring = LightList(lights);
        ASSERT_EQ(LiOpenGLLightListShadowMapCreate(ring, scene), 0u);
        // The map's texture and the lookup texture of the technique.
        static const GLint kMapFormat[6] = {0, 0, 0, GL_INTENSITY8, GL_LUMINANCE8_ALPHA8, 0};
        for (LtShader l : lights) {
            ASSERT_NE(Map(l), nullptr);
            EXPECT_EQ(Map(l)->technique, LtInt32(c.technique));
            // The table is indexed by technique, and a 0 entry means that the format is not
            // compared, as for technique 5, whose map is a depth texture.
            if (kMapFormat[c.technique]) {
                GLint format = 0;
                glBindTexture(GL_TEXTURE_2D, Map(l)->texture);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
                glBindTexture(GL_TEXTURE_2D, 0);
                EXPECT_EQ(format, kMapFormat[c.technique]);
            }
        }
        // Switched off only after the maps were made, so the frame meets a light that still has a
        // map it must no longer use.
        const LtData off = RlDataNat32(0, LtTypeBoolean);
        for (int i = 0; i < c.unshadowed; ++i)
            LiShaderSetArg(lights[size_t(i)], "shadows", &off);

        // The order matters: the image is opened, the light list is set, and only then are the
        // passes counted, since the count comes from the lights in the list.
        ASSERT_EQ(LiOpenGLImageBegin(), 0u);
        ASSERT_EQ(LiOpenGLLightListSet(ring), 0u);
        const LtStatus passes = LiOpenGLSceneGetNumPasses();
        EXPECT_EQ(passes, c.passes);
        // The lookup texture must match the technique of this case, not one left by the case
        // before.
        EXPECT_EQ(s->shadowLookup.textureKind, c.technique);
        if (c.technique == 5) {
            EXPECT_EQ(s->shadowLookup.texture, 0u);
        } else {
            // Technique 3 looks up one byte of depth, so a row of 256 entries is enough. Technique
            // 4 has a low and a high byte and needs a square of 256 by 256. OpenGL reports a
            // height of 1 for a one-dimensional texture.
            const GLenum target = c.technique == 3 ? GL_TEXTURE_1D : GL_TEXTURE_2D;
            GLint width = 0, height = 0, format = 0;
            glBindTexture(target, s->shadowLookup.texture);
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glBindTexture(target, 0);
            EXPECT_EQ(width, 256);
            EXPECT_EQ(height, c.technique == 3 ? 1 : 256);
            EXPECT_EQ(format, kMapFormat[c.technique]);
        }
        // Passes are begun and ended in order, each pair with the same index.
        for (LtStatus i = 0; i < passes; ++i) {
            EXPECT_EQ(LiOpenGLSceneBeginPass(i), 0u) << "pass " << i;
            EXPECT_EQ(LiOpenGLSceneEndPass(i), 0u) << "pass " << i;
        }
        // A light whose "shadows" went off lost its map.
        for (int i = 0; i < c.lights; ++i)
            EXPECT_EQ(Map(lights[size_t(i)]) == nullptr, i < c.unshadowed) << "light " << i;
        EXPECT_EQ(LiOpenGLImageEnd(), 0u);
    }
}

TEST_F(ShadowMapTest, ProgrammableShadingOrShadowModeZeroBuildNoPasses)
{
    LtShader light = Distant(2, 5, 3);
    LtShaderReference *ring = LightList({light});
    ASSERT_EQ(LiOpenGLLightListShadowMapCreate(ring, BoxOnFloor()), 0u);
    ASSERT_EQ(LiOpenGLImageBegin(), 0u);
    ASSERT_EQ(LiOpenGLLightListSet(ring), 0u);
    // The shadow mode control has not been set yet, so the frame has a single pass although the
    // light already has a map.
    EXPECT_EQ(LiOpenGLSceneGetNumPasses(), 1u);
    EXPECT_EQ(LiOpenGLImageEnd(), 0u);
    const LtData shadowMode = RlDataNat32(1, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0x6F001A, &shadowMode), 0u);
    ASSERT_EQ(LiOpenGLImageBegin(), 0u);
    ASSERT_EQ(LiOpenGLLightListSet(ring), 0u);
    // One shadowed light gives 1 + 2 passes. The map made before the mode was switched on is used
    // as it is.
    EXPECT_EQ(LiOpenGLSceneGetNumPasses(), 3u);
    EXPECT_EQ(LiOpenGLImageEnd(), 0u);
}

// --- The shadow of a box on a floor, against POV-Ray ----------------------------

constexpr double kLight[3] = {3, 2, -1.5};
// A camera looking down on the box from the front right, so that the box's
// shadow covers a good part of the floor seen.
RoadCamera ShadowCamera()
{
    // Both POV-Ray and the kit draw with this camera, which is what allows the two pictures to be
    // compared pixel by pixel.
    RoadCamera c;
    c.from[0] = 1.5, c.from[1] = 4, c.from[2] = 4;
    c.to[0] = -1.8, c.to[1] = 0, c.to[2] = 0.5;
    c.angle = 50;
    return c;
}

// The floor pixels (top row first) POV-Ray sees and, of those, the ones in
// shadow: the box red and unlit, the floor white and lit only by a parallel
// light, the background blue.
bool PovShadow(int width, int height, std::vector<bool> *floor, std::vector<bool> *shadow, std::string *why)
{
    char folder[] = "/tmp/shm106shadow.XXXXXX";
    if (!mkdtemp(folder))
        return false;
    const std::string scene = std::string(folder) + "/scene.pov", image = std::string(folder) + "/scene.ppm";
    {
        std::ofstream out(scene);
        // The keyword parallel makes the rays parallel, and the factor of 1000 only moves the
        // light further out along its own direction, so the shadow is that of the kit's distant
        // light. With no ambient part, the floor is black where the light does not reach it.
        out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb <0,0,1> }\n"
            << RoadCameraToPov(ShadowCamera()) << "light_source { <" << kLight[0] << "," << kLight[1] << ","
            << kLight[2] << "> * 1000 color rgb 1 parallel point_at <0,0,0> }\n"
            << RoadMeshToPov(RoadBox(), "texture { pigment { rgb <1,0,0> } finish { ambient 1 diffuse 0 } }")
            << RoadMeshToPov(RoadFloor(), "texture { pigment { rgb 1 } finish { ambient 0 diffuse 1 } }");
    }
    // The picture is written as a PPM without a display window or text output. Antialiasing is off
    // so that a pixel has the colour of a single surface; blended edges would upset the sorting by
    // colour below.
    const int status =
        TkTestRunProgram({"povray", "+I" + scene, "+O" + image, "+FP", "+W" + std::to_string(width),
                          "+H" + std::to_string(height), "-D", "-V", "-A", "-GA"},
                         why);
    // The whole picture is read into memory before the files are removed, and the removal does not
    // depend on the result. If POV-Ray wrote nothing, the string is empty and the size check below
    // fails.
    std::ifstream in(image, std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(scene.c_str());
    unlink(image.c_str());
    rmdir(folder);
    if (const char *keep = std::getenv("TK_KEEP_SHADOW_PICTURES"))
        std::ofstream(std::string(keep) + "-povray.ppm", std::ios::binary) << ppm;
    const size_t start = RoadPpmPixelStart(ppm);
    // Also guards the pixel loop, which indexes up to width * height * 3 bytes past the header.
    if (status != 0 || ppm.size() < start + size_t(width) * height * 3)
        return false;
    floor->assign(size_t(width) * height, false);
    shadow->assign(size_t(width) * height, false);
    for (size_t i = 0; i < floor->size(); ++i) {
        // A plain char may be signed, in which case a full 255 would read as -1 and fail the tests
        // against 200.
        const auto r = static_cast<unsigned char>(ppm[start + 3 * i]);
        const auto g = static_cast<unsigned char>(ppm[start + 3 * i + 1]);
        const auto b = static_cast<unsigned char>(ppm[start + 3 * i + 2]);
        // What is neither clearly red nor clearly blue counts as floor: (255, 0, 0) is box, (0, 0,
        // 255) is sky, and a black (0, 0, 0) is floor and, with red below 40, in shadow.
        const bool box = r > 200 && g < 50 && b<50, sky = b> 200 && r < 50 && g < 50;
        (*floor)[i] = !box && !sky;
        (*shadow)[i] = (*floor)[i] && r < 40;
    }
    return true;
}

// Adds the drawing of a whole frame through LiOpenGLRender, read back in the same layout as
// POV-Ray's picture, and optional saving of the pictures.
class ShadowPictureTest : public ShadowMapTest
{
protected:
    // The frame LiOpenGLRender draws with shadow mode 2 (every light's map
    // first): RGB, top row first.
    std::vector<uint8_t> Render(LtShader light, LtReference *scene)
    {
        // The view is made on first use and kept for later frames of the test; the fixture's
        // TearDown destroys it.
        if (!m_view) {
            m_view = RoadViewCreate(ShadowCamera());
            EXPECT_NE(m_view, nullptr);
        }
        EXPECT_EQ(LiViewSet(m_view), 0u);
        EXPECT_EQ(LiPrimitiveListSet(scene), 0u);
        EXPECT_EQ(LiLightListSet(LightList({light})), 0u);
        const LtData mode = RlDataNat32(2, LtTypeEnum);
        EXPECT_EQ(LiControlSet(0x6F001A, &mode), 0u);
        EXPECT_EQ(LiOpenGLRender(), 0u);
        // Waits until the drawing is complete before the pixels are read.
        glFinish();
        const std::vector<uint8_t> rgba = m_gl.ReadPixels();
        std::vector<uint8_t> rgb(size_t(Width()) * Height() * 3);
        // OpenGL gives the bottom row first and four bytes a pixel. Row y is therefore taken from
        // row Height() - 1 - y, so the top row comes from row 239, and the alpha byte is dropped.
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                for (int k = 0; k < 3; ++k)
                    rgb[3 * (size_t(y) * Width() + x) + k] =
                        rgba[4 * (size_t(Height() - 1 - y) * Width() + x) + k];
        return rgb;
    }
    // This overload would hide the fixture's Keep for primitives, which is why the using
    // declaration below brings that one back. It writes a file only if the environment variable
    // gives a path prefix.
    void Keep(const std::string &name, const std::vector<uint8_t> &rgb)
    {
        if (const char *keep = std::getenv("TK_KEEP_SHADOW_PICTURES")) {
            std::ofstream out(std::string(keep) + "-" + name + ".ppm", std::ios::binary);
            out << "P6\n" << Width() << " " << Height() << "\n255\n";
            out.write(reinterpret_cast<const char *>(rgb.data()), std::streamsize(rgb.size()));
        }
    }
    using ShadowMapTest::Keep;
};

TEST_F(ShadowPictureTest, BoxShadowOnTheFloorAgreesWithPovRay)
{
    std::vector<bool> floor, pov;
    std::string why;
    if (!PovShadow(Width(), Height(), &floor, &pov, &why))
        FAIL() << "povray cannot be run here: " << why;
    size_t floorPixels = 0, povShadow = 0;
    for (size_t i = 0; i < floor.size(); ++i) {
        // A bool adds as 0 or 1, so these sums count pixels.
        floorPixels += floor[i];
        povShadow += pov[i];
    }
    // Of the 76800 pixels enough must show floor and shadow; a camera or light that left hardly
    // any would make the comparison below pass without meaning.
    ASSERT_GT(floorPixels, 20000u);
    ASSERT_GT(povShadow, 1500u);

    struct Case
    {
        const char *what;
        LtNat32 bits; // faked capability bits, 0: the context's own
        bool pbuffers;
        LtNat32 technique;
        LtNat32 lightingOption = 0; // 2: every light lit per vertex
    };
    const Case cases[] = {
        {"depth texture in a pbuffer", 0, true, 5},
        {"depth texture in the target", 0, false, 5},
        {"depth texture, the light lit per vertex", 0, true, 5, 2},
        {"dual texture in a pbuffer", RL_OPENGL_SHADOW_DUAL_TEXTURE, true, 3},
    };
    LtReference *scene = BoxOnFloor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing puts the context's own bits back within the test, so the case with faked bits
        // has to come after those that use the real ones.
        if (c.bits)
            FakeCapabilities(c.bits);
        // The target's size matters for the case without pbuffers, where the map is drawn in the
        // target and has to fit its height instead of reaching the 2048 asked for.
        FakeOGLDrvPbuffers().available = c.pbuffers;
        FakeOGLDrvPbuffers().targetWidth = Width();
        FakeOGLDrvPbuffers().targetHeight = Height();
        const LtData option = RlDataNat32(c.lightingOption, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x6F0013, &option), 0u);
        // A new light in each case, so that its map is drawn with the case's technique and place.
        LtShader light = Distant(kLight[0], kLight[1], kLight[2], 2048);
        const std::vector<uint8_t> rgb = Render(light, scene);
        Keep(std::string("technique") + std::to_string(c.technique) + (c.pbuffers ? "-pbuffer" : "-target"),
             rgb);
        ASSERT_NE(Map(light), nullptr);
        EXPECT_EQ(Map(light)->technique, LtInt32(c.technique));
        size_t differ = 0, kitShadow = 0;
        for (size_t i = 0; i < floor.size(); ++i) {
            // The box and the sky are left out: only the floor's brightness tells whether the
            // shadow falls there.
            if (!floor[i])
                continue;
            // The limit of 40 is the one used for POV-Ray's picture, so both sides call the same
            // brightness a shadow.
            const bool dark = rgb[3 * i] < 40 && rgb[3 * i + 1] < 40 && rgb[3 * i + 2] < 40;
            kitShadow += dark;
            differ += dark != pov[i];
        }
        // Needed beside the limit on differing pixels: if the floor filled the picture, 2 percent
        // would be 1536 pixels, and a small shadow could be missing altogether without exceeding
        // that.
        EXPECT_GT(kitShadow, povShadow / 2);
        EXPECT_LE(double(differ), 0.02 * double(floorPixels)) << differ << " of " << floorPixels;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    const LtData option = RlDataNat32(0, LtTypeEnum);
    EXPECT_EQ(LiControlSet(0x6F0013, &option), 0u);
}

// --- A caster drawn by an OpenGL procedural class ------------------------------

// A square at y = 1 over x in [-2.2, -1.2], z in [0, 1], with a face each
// way (the shadow maps are drawn from the faces turned away from the
// light); and what a procedural class draws for it.
constexpr double kCaster[4][3] = {{-2.2, 1, 1}, {-1.2, 1, 1}, {-1.2, 1, 0}, {-2.2, 1, 0}};

// The four corners are stored whatever the indices use, so a mesh of one triangle has the same
// bounds as the whole square. The counts give the corners of each face and must add up to the
// number of indices.
RoadMesh CasterMesh(std::vector<LtNat32> counts, std::vector<LtNat32> indices)
{
    RoadMesh m{"caster", {}, {}, std::move(counts), std::move(indices)};
    for (const auto &corner : kCaster) {
        m.positions.insert(m.positions.end(), corner, corner + 3);
        m.normals.insert(m.normals.end(), {0, 1, 0});
    }
    return m;
}

// Counts the calls of DrawCaster, to show that the class is really used for both the map and the
// frame.
int g_casterDraws = 0;

LtStatus DrawCaster(LtPrimitive, void *, LtNat32, RlOpenGLProcRenContext *)
{
    ++g_casterDraws;
    glBegin(GL_TRIANGLES);
    glNormal3d(0, 1, 0);
    // Four triangles: 0 1 2 and 0 2 3 wind counterclockwise seen from above and cover the square,
    // and 3 2 0 and 2 1 0 are the same two reversed, facing down. Without the reversed pair there
    // would be no face turned away from the light above.
    for (int i : {0, 1, 2, 0, 2, 3, 3, 2, 0, 2, 1, 0})
        glVertex3dv(kCaster[i]);
    glEnd();
    return 0;
}

// The materials module draws the viewer's own geometry into the shadow
// maps through a procedural class: a caster drawn so shadows the floor
// exactly as the same square drawn as a kit polygon. The class's primitive
// has the square's corners (so its bounds, which the light's view is fitted
// to, are the square's) but only one triangle of its own: drawn as
// polygons it would cast half the shadow.
TEST_F(ShadowPictureTest, AProceduralClassCastsTheShadowOfWhatItDraws)
{
    LtPrimitive floor = Keep(RoadPrimitive(RoadFloor()));
    // Two faces of four corners, the second with the order reversed, so the square faces both up
    // and down, as in DrawCaster.
    LtPrimitive square = Keep(RoadPrimitive(CasterMesh({4, 4}, {0, 1, 2, 3, 3, 2, 1, 0})));
    LtPrimitive drawn = Keep(RoadPrimitive(CasterMesh({3, 3}, {0, 1, 2, 2, 1, 0})));
    for (LtPrimitive p : {floor, square, drawn})
        ASSERT_EQ(LiPrimitiveSetMaterial(p, m_material), 0u);
    LtOpenGLProceduralClass *procedural = LiOpenGLProceduralClassCreate();
    ASSERT_NE(procedural, nullptr);
    ASSERT_EQ(LiOpenGLProceduralClassSetCallback(procedural, 0, reinterpret_cast<LtFunc>(DrawCaster)), 0u);
    // From here on the primitive is drawn by DrawCaster and its own two triangles are not used.
    ASSERT_EQ(LiOpenGLPrimitiveSetProceduralClass(drawn, procedural, nullptr), 0u);
    FakeOGLDrvPbuffers().available = true;
    // A light of its own and the scene's bounds taken again for each frame:
    // a map is fitted to the scene it was first drawn for.
    auto frame = [&](std::vector<LtPrimitive> members) {
        LiBoundsReset();
        return Render(Distant(kLight[0], kLight[1], kLight[2], 2048), List(std::move(members)));
    };
    // Only the floor is compared (where the square itself shows, the two
    // are lit differently): the pixels the floor alone lights that the
    // square alone leaves black.
    const std::vector<uint8_t> floorAlone = frame({floor}), squareAlone = frame({square});
    const std::vector<uint8_t> kit = frame({square, floor});
    // Set to 0 just before the one frame that uses the class, so the count below is of that frame.
    g_casterDraws = 0;
    const std::vector<uint8_t> byClass = frame({drawn, floor});
    EXPECT_GE(g_casterDraws, 2) << "the shadow map pass and the frame";
    Keep("kit-caster", kit);
    Keep("class-caster", byClass);
    // Exactly 0 in all three channels, stricter than the limit of 40 that counts a pixel as
    // shadowed. The index is that of the pixel's first byte, hence the steps of 3 in the loop.
    auto black = [](const std::vector<uint8_t> &rgb, size_t i) {
        return !rgb[i] && !rgb[i + 1] && !rgb[i + 2];
    };
    size_t floorPixels = 0, shadowed = 0, differ = 0;
    for (size_t i = 0; i < kit.size(); i += 3) {
        if (black(floorAlone, i) || !black(squareAlone, i))
            continue;
        ++floorPixels;
        shadowed += kit[i] < 40 && kit[i + 1] < 40 && kit[i + 2] < 40;
        // Equality to the last bit is asked for here, with no tolerance: light, bounds and square
        // are the same in both frames, so the two maps should not differ.
        differ += kit[i] != byClass[i] || kit[i + 1] != byClass[i + 1] || kit[i + 2] != byClass[i + 2];
    }
    // Without this, two frames with no shadow at all would also agree.
    EXPECT_GT(shadowed, 500u) << "the square shadows the floor";
    EXPECT_EQ(differ, 0u) << "of " << floorPixels << " floor pixels";
    // The scene list is released first, then the primitive lets go of the class, and only then is
    // the class destroyed, so that nothing still refers to it when the fixture cleans up.
    LiPrimitiveListSet(nullptr);
    EXPECT_EQ(LiOpenGLPrimitiveSetProceduralClass(drawn, nullptr, nullptr), 0u);
    EXPECT_EQ(LiOpenGLProceduralClassDestroy(procedural), 0u);
}

} // namespace
