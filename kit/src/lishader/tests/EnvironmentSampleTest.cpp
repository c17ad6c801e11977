// Environment look-ups: faces whose texels hold their own column, row and
// face number (floats), so a sample tells the face and texel position it
// read. The cube face against OpenGL's cube-map selection for random
// directions, the face table's positions, fixed cubes hit from inside and
// missed from outside, footprint levels and areas, and the sphere,
// latitude-longitude and angular maps.
#include "TextureFiles.h"
#include "ShadingFixture.h"
#include "liview.h"
#include "sh_pipe.h"
#include "si_aaobj.h"
#include "si_aautl.h"
#include "si_env.h"
#include "si_tex.h"

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

LI_EXPORT void LiEnvironmentSample(double *colour, RlEnvironmentMap *map, const double *position,
                                   const double *direction, double footprint);
LI_EXPORT void LiSampleGlobalEnvironment(double *colour, const double *direction, double footprint);
LI_EXPORT void LiAAEnvironmentSample(double *colour, RlEnvironmentMap *map, double scale);

namespace
{

constexpr LtNat32 kPyramidFlags = 0xF7E, kTableFlags = 0xF7F;
constexpr LtNat32 kEdge = 16;

// A float image whose texel (x, y) is (x, y, tag).
LtImage Ramp(LtNat32 width, LtNat32 height, float tag)
{
    LtImage image = TestImageCreate(width, height, 96);
    image->kind = kLiImageKindHDRI;
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 x = 0; x < width; ++x) {
            const float texel[3] = {float(x), float(y), tag};
            std::memcpy(&TestImageByte(image, x, y), texel, sizeof texel);
        }
    return image;
}

// OpenGL's cube-map face selection: the major axis, faces in the order +x,
// -x, +y, -y, +z, -z.
int OpenGLFace(const double *d)
{
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (ax > ay && ax > az)
        return d[0] > 0 ? 0 : 1;
    if (ay > az)
        return d[1] > 0 ? 2 : 3;
    return d[2] > 0 ? 4 : 5;
}

class EnvironmentSampleTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        // The sphere map reads the current view's OpenGL model matrix: an
        // OpenGL view of the view module whose model matrix is the
        // identity, so eye and world directions agree.
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        defaultView = LiViewGet();
        view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(LiViewSetOpenGLMatrices(view, identity, identity), 0u);
        ASSERT_EQ(LiViewSet(view), 0u);
    }
    void TearDown() override
    {
        for (RlEnvironmentMap *m : maps)
            LiEnvironmentDestroy(m);
        for (LtImage i : images)
            LiImageDestroy(i);
        if (defaultView)
            LiViewSet(defaultView);
        LiViewDestroy(view);
        ShadingTest::TearDown();
    }
    LtView view = nullptr, defaultView = nullptr;
    void Flags(LtNat32 flags)
    {
        const LtData value = RlDataNat32(flags, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x5001C, &value), 0u);
    }
    RlEnvironmentMap *Cube(bool fixed = false, double size = 1)
    {
        std::vector<LtImage> faces;
        for (int f = 0; f < 6; ++f)
            faces.push_back(Keep(Ramp(kEdge, kEdge, float(f))));
        const double centre[3] = {0, 0, 0};
        RlEnvironmentMap *m = fixed ? LiEnvironmentCreateFixedCube(faces.data(), centre, size)
                                    : LiEnvironmentCreateCube(faces.data());
        EXPECT_NE(m, nullptr);
        if (m)
            maps.push_back(m);
        return m;
    }
    RlEnvironmentMap *Single(LtInt32 layout, LtNat32 width, LtNat32 height)
    {
        LtImage image = Keep(Ramp(width, height, 9));
        RlEnvironmentMap *m = LiEnvironmentCreate(&image, layout);
        EXPECT_NE(m, nullptr);
        if (m)
            maps.push_back(m);
        return m;
    }
    LtImage Keep(LtImage image)
    {
        images.push_back(image);
        return image;
    }
    std::array<double, 3> Sample(RlEnvironmentMap *m, const double *position, std::array<double, 3> d,
                                 double footprint = 0)
    {
        std::array<double, 3> c{-1, -1, -1};
        LiEnvironmentSample(c.data(), m, position, d.data(), footprint);
        return c;
    }
    std::vector<RlEnvironmentMap *> maps;
    std::vector<LtImage> images;
    const double origin[3] = {0, 0, 0};
};

TEST_F(EnvironmentSampleTest, TheCubeFaceIsOpenGLsAndThePositionTheFaceTables)
{
    Flags(kPyramidFlags);
    RlEnvironmentMap *m = Cube();
    ASSERT_NE(m, nullptr);
    // The finest level is read at (u, v) × (edge - 2) texels.
    std::mt19937 random(11);
    std::normal_distribution<double> axis;
    const double span = kEdge - 2;
    for (int n = 0; n < 10000; ++n) {
        const std::array<double, 3> d{axis(random), axis(random), axis(random)};
        const auto c = Sample(m, origin, d);
        const int face = OpenGLFace(d.data());
        ASSERT_EQ(int(c[2]), face) << d[0] << " " << d[1] << " " << d[2];
        const double x = d[0], y = d[1], z = d[2];
        const double uv[6][2] = {
            {0.5 - 0.5 * y / x, 0.5 - 0.5 * z / x}, {0.5 - 0.5 * y / x, 0.5 + 0.5 * z / x},
            {0.5 + 0.5 * x / y, 0.5 - 0.5 * z / y}, {0.5 + 0.5 * x / y, 0.5 + 0.5 * z / y},
            {0.5 - 0.5 * y / z, 0.5 + 0.5 * x / z}, {0.5 + 0.5 * y / z, 0.5 + 0.5 * x / z}};
        ASSERT_NEAR(c[0], uv[face][0] * span, 1e-4);
        ASSERT_NEAR(c[1], uv[face][1] * span, 1e-4);
    }
    // The edge cases: axes, a tie of x and y, and no direction.
    struct Case
    {
        std::array<double, 3> d;
        int face;
    } cases[] = {{{1, 0, 0}, 0}, {{0, 0, -1}, 5}, {{0, 0, 1}, 4}, {{1, 1, 0.5}, 0}, {{-1, 1, 0}, 1}};
    for (const Case &k : cases)
        EXPECT_EQ(Sample(m, origin, k.d)[2], k.face) << k.d[0] << " " << k.d[1] << " " << k.d[2];
    // An axis meets its face at (0.5, 0.5).
    for (const std::array<double, 3> &d : {std::array<double, 3>{1, 0, 0}, {0, 0, -1}}) {
        const auto c = Sample(m, origin, d);
        EXPECT_NEAR(c[0], 0.5 * span, 1e-12);
        EXPECT_NEAR(c[1], 0.5 * span, 1e-12);
    }
    EXPECT_EQ(Sample(m, origin, {0, 0, 0}), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(Sample(nullptr, origin, {1, 0, 0}), (std::array<double, 3>{0, 0, 0}))
        << "no map, no global map";
}

TEST_F(EnvironmentSampleTest, AFixedCubeIsHitFromInsideAndMissedFromOutside)
{
    Flags(kPyramidFlags);
    RlEnvironmentMap *m = Cube(true, 2);
    ASSERT_NE(m, nullptr);
    const double span = kEdge - 2;
    // From the centre along +y: face 2 at (0.5, 0.5).
    const auto c = Sample(m, origin, {0, 1, 0});
    EXPECT_EQ(c[2], 2);
    EXPECT_NEAR(c[0], 0.5 * span, 1e-9);
    EXPECT_NEAR(c[1], 0.5 * span, 1e-9);
    // Off centre the hit moves on the face: a point at x = 0.5 (a quarter
    // of the cube) looking along +y meets face 2 at u = 0.5 + 0.25.
    const double aside[3] = {0.5, 0, 0};
    EXPECT_NEAR(Sample(m, aside, {0, 1, 0})[0], 0.75 * span, 1e-9);
    // Outside the cube looking away from it: black.
    const double outside[3] = {0, 5, 0};
    EXPECT_EQ(Sample(m, outside, {0, 1, 0}), (std::array<double, 3>{0, 0, 0}));
}

TEST_F(EnvironmentSampleTest, TheFootprintChoosesTheLevelOrTheArea)
{
    Flags(kPyramidFlags);
    RlEnvironmentMap *pyramid = Cube();
    ASSERT_NE(pyramid, nullptr);
    // A quarter turn or more reads level 0, one texel: the face's mean.
    for (double b : {M_PI / 2, 3.0}) {
        const auto c = Sample(pyramid, origin, {1, 0, 0}, b);
        EXPECT_NEAR(c[0], 7.5, 1e-9) << b;
        EXPECT_NEAR(c[1], 7.5, 1e-9) << b;
        EXPECT_EQ(c[2], 0) << b;
    }
    // At or below one texel's angle, the finest level; the same answer on
    // a second run at that footprint.
    const double texel = (M_PI / 2) / kEdge;
    EXPECT_NEAR(Sample(pyramid, origin, {1, 0, 0}, texel)[0], 7, 1e-9);
    const double between = Sample(pyramid, origin, {1, 0, 0}, 3 * texel)[0];
    EXPECT_EQ(Sample(pyramid, origin, {1, 0, 0}, 3 * texel)[0], between);
    Flags(kTableFlags);
    RlEnvironmentMap *table = Cube();
    ASSERT_NE(table, nullptr);
    // The area of half a texel round (u, v): texels 7 and 8 in halves.
    auto c = Sample(table, origin, {1, 0, 0}, 0);
    EXPECT_NEAR(c[0], 7.5, 1e-9);
    EXPECT_NEAR(c[1], 7.5, 1e-9);
    // A footprint of π covers [u - 1, u + 1]: the whole face.
    c = Sample(table, origin, {1, 0, 0}, M_PI);
    EXPECT_NEAR(c[0], 7.5, 1e-9);
    EXPECT_EQ(c[2], 0);
}

TEST_F(EnvironmentSampleTest, LatitudeLongitudeAngularAndSphereMapsReadTheirPositions)
{
    Flags(kPyramidFlags);
    const LtNat32 w = 33, h = 17;
    RlEnvironmentMap *latLong = Single(kRlEnvironmentLatLong, w, h);
    ASSERT_NE(latLong, nullptr);
    // Along +x: u = 1 - π / 2π = 0.5, v = 1 - (π/2) / π = 0.5.
    auto c = Sample(latLong, origin, {1, 0, 0});
    EXPECT_NEAR(c[0], 0.5 * (w - 1), 1e-9);
    EXPECT_NEAR(c[1], 0.5 * (h - 1), 1e-9);
    // Straight up: v = 0.
    EXPECT_NEAR(Sample(latLong, origin, {0, 0, 1})[1], 0, 1e-9);
    // Angular and sphere maps are square textures of a power of two.
    const LtNat32 e = 32;
    RlEnvironmentMap *angular = Single(kRlEnvironmentAngular, e, e);
    ASSERT_NE(angular, nullptr);
    c = Sample(angular, origin, {1, 0, 0});
    EXPECT_NEAR(c[0], 0.5 * (e - 1), 1e-9);
    EXPECT_NEAR(c[1], 0.5 * (e - 1), 1e-9);
    // Along +y, a quarter turn off the axis: u = 0.5 - (π/2)/(2π) = 0.25
    // (the map's 1/2π is 0.159154943, nine places).
    EXPECT_NEAR(Sample(angular, origin, {0, 1, 0})[0], 0.25 * (e - 1), 1e-7);
    // A sphere map, the model matrix the identity: the eye looks along -z
    // at a point 3 ahead. A normal across the line of sight reflects
    // straight on, R = (0, 0, -1): s = t = 0. A normal facing the eye
    // reflects back, R = (0, 0, 1): s = t = 0.5, read at (0.5, -0.5).
    RlEnvironmentMap *sphere = Single(kRlEnvironmentSphere, e, e);
    ASSERT_NE(sphere, nullptr);
    const double ahead[3] = {0, 0, -3};
    const double s0 = globals->s, t0 = globals->t;
    globals->N[0] = 1, globals->N[1] = 0, globals->N[2] = 0;
    c = Sample(sphere, ahead, {0, 0, -1});
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);
    globals->N[0] = 0, globals->N[1] = 0, globals->N[2] = 1;
    c = Sample(sphere, ahead, {0, 0, -1});
    EXPECT_EQ(c[0], e / 2);
    EXPECT_EQ(c[1], e / 2);
    EXPECT_EQ(globals->s, s0) << "the globals' coordinates are put back";
    EXPECT_EQ(globals->t, t0);
}

TEST_F(EnvironmentSampleTest, AnAntiAliasedCubeLookUpWithoutAContextIsBlack)
{
    Flags(kPyramidFlags | 0x80);
    RlEnvironmentMap *m = Cube();
    ASSERT_NE(m, nullptr);
    globals->N[0] = 0, globals->N[1] = 0, globals->N[2] = 1;
    globals->I[0] = 1, globals->I[1] = 0, globals->I[2] = -1;
    double c[3] = {-1, -1, -1};
    LiAAEnvironmentSample(c, m, 1);
    EXPECT_EQ(c[0], 0);
    // Without the mode bit the curvature gives the footprint: the
    // reflected direction (1, 0, 1) reads a face.
    Flags(kPyramidFlags);
    LiAAEnvironmentSample(c, m, 1);
    EXPECT_GE(c[2], 0);
    EXPECT_TRUE(c[2] == 0 || c[2] == 4) << c[2];
}

// What the context's corner list saw of the footprint record's flag, and
// the two neighbouring samples it answers: positions beside the origin
// with normals tilted apart in x.
LtInt32 g_flagDuringCall = -1;
double g_neighbourPoints[2][3] = {{0.01, 0, 0}, {-0.01, 0, 0}};
double g_neighbourNormals[2][3] = {{0.05, 0, 1}, {-0.05, 0, 1}};

LtStatus NeighbourCorners(LiAAContext *context, LtInt32 *count, double **points, double **normals)
{
    g_flagDuringCall = static_cast<RlAAFootprint *>(context->privateData)->twoCornersOnly;
    *count = 2;
    *points = &g_neighbourPoints[0][0];
    *normals = &g_neighbourNormals[0][0];
    return 0;
}

// The anti-aliased cube look-up asks for the two neighbouring samples
// with the footprint record's two-corner flag set, and gives the flag its
// old value back afterwards.
TEST_F(EnvironmentSampleTest, TheAntiAliasedCubeLookUpAsksForTwoCornersOnly)
{
    Flags(kPyramidFlags | 0x80);
    RlEnvironmentMap *m = Cube();
    ASSERT_NE(m, nullptr);
    RlAAState *state = static_cast<RlAAState *>(RlShadingContextGet()->aaState);
    ASSERT_NE(state, nullptr);
    RlAAFootprint record{};
    LiAAContext *context = LiAAContextCreate();
    ASSERT_NE(context, nullptr);
    context->samplerType = kRlAAScreenSampler;
    context->privateData = &record;
    context->sppCoordsPwN = NeighbourCorners;
    LiAAContext *kept = state->contexts[kRlAAKindBaking];
    const LtInt32 keptKind = state->activeKind;
    state->contexts[kRlAAKindBaking] = context;
    state->activeKind = kRlAAKindBaking;
    globals->N[0] = 0, globals->N[1] = 0, globals->N[2] = 1;
    globals->I[0] = 1, globals->I[1] = 0, globals->I[2] = -0.5;
    for (LtInt32 before : {0, 1}) {
        record.twoCornersOnly = before;
        g_flagDuringCall = -1;
        double c[3] = {-1, -1, -1};
        LiAAEnvironmentSample(c, m, 1);
        EXPECT_EQ(g_flagDuringCall, 1) << before;
        EXPECT_EQ(record.twoCornersOnly, before);
        // The reflected direction (1, 0, 0.5) reads face +x, away from its
        // first texel (black would be (0, 0, 0)).
        EXPECT_EQ(c[2], 0);
        EXPECT_GT(c[0], 1) << "not black";
    }
    state->contexts[kRlAAKindBaking] = kept;
    state->activeKind = keptKind;
    context->privateData = nullptr;
    LiAAContextDestroy(context);
}

} // namespace
