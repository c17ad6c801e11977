// Environment cubes rendered from the scene over the real view module and
// stand-ins of the renderers: face sizes, the six cameras, the faces'
// texels as the renderer delivered them, the fixed cube's size from the
// clipping distances the view module fits to the scene's bounds, and the
// view, view stack, shader globals, output control and scan-line callback
// put back on every path, a failed render included.
#include "FakeCubeRenderer.h"
#include "ShadingFixture.h"
#include "ligeom.h"
#include "liview.h"
#include "si_env.h"
#include "si_tex.h"

#include <cstring>

namespace
{

constexpr double kDirections[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr double kUp[6][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};

class EnvironmentRenderTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(FakeStandardRendererEntry), 0u);
        ASSERT_EQ(LiInstallModule(FakeAdvancedRendererEntry), 0u);
        ShadingTest::InstallMore();
    }
    void SetUp() override
    {
        FakeCubeRenderer() = FakeCubeRendererRecord{};
        ShadingTest::SetUp();
        RecordDiagnostics();
        const LtData flags = RlDataNat32(0xF7E, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x5001C, &flags), 0u);
        const LtData output = RlDataNat32(7, LtTypeInt32);
        ASSERT_EQ(LiControlSet(0xC000F, &output), 0u);
        globals->s = 0.25;
        before = LiViewGet();
        ASSERT_NE(before, nullptr);
    }
    void TearDown() override
    {
        LiBoundsReset();
        ShadingTest::TearDown();
    }
    // What every path leaves behind: the view made current again and
    // nothing left on the view stack.
    void ExpectRestored()
    {
        const FakeCubeRendererRecord &r = FakeCubeRenderer();
        EXPECT_EQ(LiViewGet(), before);
        EXPECT_NE(LiViewPop(), 0u) << "a view was left on the stack";
        EXPECT_EQ(LiViewGet(), before);
        EXPECT_EQ(r.output, 7);
        EXPECT_EQ(r.scanline, nullptr);
        EXPECT_EQ(LiShaderGetGlobals()->s, 0.25);
        for (void *word : context->environmentCubeState)
            EXPECT_EQ(word, nullptr);
    }
    LtView before = nullptr;
};

// The scene's box about the cube's centre (1, -2, 3): the faces' far
// distances are 9, 3, 4, 3, 1 and 3 past the centre along +x, -x, +y, -y,
// +z and -z, each with the view module's margin of a thousandth of the
// box's depth along the face (12, 7 and 4).
constexpr double kBounds[6] = {-2, 10, -5, 2, 0, 4};
constexpr double kFar[6] = {9.012, 3.012, 4.007, 3.007, 1.004, 3.004};

TEST_F(EnvironmentRenderTest, FaceSizesCamerasAndTexels)
{
    struct Case
    {
        LtNat32 requested, size;
    };
    const double position[3] = {1, -2, 3};
    for (const Case &c : {Case{0, 1}, Case{1, 1}, Case{3, 4}, Case{64, 64}, Case{5000, 2048}}) {
        SCOPED_TRACE(c.requested);
        FakeCubeRenderer().cameras.clear();
        ASSERT_EQ(LiBoundsSet(kBounds), 0u);
        // A current view of another resolution and aspect, which the
        // cube's pushed copy does not keep.
        ASSERT_EQ(LiViewSetResolution(before, 320, 200, 0.5), 0u);
        RlEnvironmentMap *m = LiEnvironmentRenderCube(c.requested, position);
        ASSERT_NE(m, nullptr);
        ExpectRestored();
        const FakeCubeRendererRecord &r = FakeCubeRenderer();
        ASSERT_EQ(r.cameras.size(), 6u);
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(f);
            const FakeCubeCamera &camera = r.cameras[f];
            // Each face renders through a pushed copy, not the view the
            // caller made current.
            EXPECT_NE(camera.view, before);
            EXPECT_EQ(camera.width, c.size);
            EXPECT_EQ(camera.height, c.size);
            EXPECT_EQ(camera.aspect, 1.0);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(camera.eye[i], position[i]);
                EXPECT_EQ(camera.at[i], position[i] + kDirections[f][i]);
                EXPECT_EQ(camera.up[i], kUp[f][i]);
            }
            EXPECT_EQ(camera.projection, 2u);
            EXPECT_EQ(camera.fieldOfView, 90.0);
            // The clipping was fitted to the scene's box for this face.
            EXPECT_NEAR(camera.farClip, kFar[f], 1e-12);
        }
        LtNat32 width = 0, height = 0;
        double aspect = 0;
        ASSERT_EQ(LiViewGetResolution(before, &width, &height, &aspect), 0u);
        EXPECT_EQ(width, 320u);
        EXPECT_EQ(height, 200u);
        EXPECT_EQ(aspect, 0.5);
        EXPECT_EQ(m->type, kRlEnvironmentCube);
        EXPECT_EQ(m->resolution, LtInt32(c.size));
        EXPECT_EQ(m->fixed, 1);
        EXPECT_NEAR(m->cubeSize, 2 * 9.012, 1e-12);
        EXPECT_EQ(m->centre[1], -2);
        // Every texel of every face is what the renderer delivered for it
        // (rows of the largest faces sampled).
        for (int f = 0; f < 6; ++f) {
            const RlTexture *t = m->faces[f];
            ASSERT_EQ(t->size, c.size);
            const auto *texels = static_cast<const unsigned char *>(t->baseData);
            const LtNat32 step = c.size > 64 ? 97 : 1;
            for (LtNat32 y = 0; y < c.size; y += step)
                for (LtNat32 x = 0; x < c.size; ++x) {
                    const unsigned char *p = texels + (size_t(y) * c.size + x) * 3;
                    ASSERT_EQ(p[0], 40 * f + 1) << "face " << f << " at " << x << ", " << y;
                    ASSERT_EQ(p[1], y & 0xFF);
                    ASSERT_EQ(p[2], x & 0xFF);
                }
        }
        LiEnvironmentDestroy(m);
    }
}

// A render that fails stops the loop and gives no map; rows past the
// faces are not written anywhere.
TEST_F(EnvironmentRenderTest, FailuresAndOverlongOutput)
{
    const double position[3] = {0, 0, 0};
    FakeCubeRenderer().failAt = 3;
    EXPECT_EQ(LiEnvironmentRenderCube(8, position), nullptr);
    EXPECT_EQ(FakeCubeRenderer().renders, 3);
    ExpectRestored();
    EXPECT_EQ(RecordedWith(533).size(), 1u);

    FakeCubeRenderer() = FakeCubeRendererRecord{};
    FakeCubeRenderer().output = 7;
    FakeCubeRenderer().extraRows = 5;
    RlEnvironmentMap *m = LiEnvironmentRenderCube(4, position);
    ASSERT_NE(m, nullptr);
    ExpectRestored();
    // Face 0's extra rows went into face 1's rows before face 1 was
    // rendered over them; face 5's were dropped.
    const auto *last = static_cast<const unsigned char *>(m->faces[5]->baseData);
    EXPECT_EQ(last[3 * 4 * 4 - 3], 40 * 5 + 1);
    EXPECT_EQ(last[3 * 4 * 4 - 2], 3);
    // Size 1 faces: a fixed cube of size 1 for a farthest distance of 0.5
    // (a box reaching 0.499 from the centre, with its margin of 0.001).
    LiEnvironmentDestroy(m);
    const double box[6] = {-0.499, 0.499, -0.499, 0.499, -0.499, 0.499};
    ASSERT_EQ(LiBoundsSet(box), 0u);
    m = LiEnvironmentRenderCube(1, position);
    ASSERT_NE(m, nullptr);
    ExpectRestored();
    EXPECT_NEAR(m->cubeSize, 1.0, 1e-12);
    LiEnvironmentDestroy(m);
    EXPECT_EQ(LiEnvironmentRenderCube(4, nullptr), nullptr);
}

} // namespace
