// Environment cubes rendered from the scene over stand-ins of the view and
// the renderers: face sizes, the six cameras, the faces' texels as the
// renderer delivered them, the fixed cube's size from the clipping
// distances, and the view, shader globals, output control and scan-line
// callback put back on every path, a failed render included.
#include "FakeCubeRenderer.h"
#include "ShadingFixture.h"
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
    }
    // What every path leaves behind.
    void ExpectRestored()
    {
        const FakeCubeRendererRecord &r = FakeCubeRenderer();
        EXPECT_EQ(r.pushDepth, 0);
        EXPECT_EQ(r.output, 7);
        EXPECT_EQ(r.scanline, nullptr);
        EXPECT_EQ(LiShaderGetGlobals()->s, 0.25);
        for (void *word : context->environmentCubeState)
            EXPECT_EQ(word, nullptr);
    }
};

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
        FakeCubeRenderer().pushed.autoClippings = 0;
        FakeCubeRenderer().pushed.aspect = 0.5;
        FakeCubeRenderer().farByFace = {3, 9, 4, 2, 5, 1};
        RlEnvironmentMap *m = LiEnvironmentRenderCube(c.requested, position);
        ASSERT_NE(m, nullptr);
        ExpectRestored();
        const FakeCubeRendererRecord &r = FakeCubeRenderer();
        EXPECT_EQ(r.pushed.width, c.size);
        EXPECT_EQ(r.pushed.height, c.size);
        EXPECT_EQ(r.pushed.aspect, 1.0);
        ASSERT_EQ(r.cameras.size(), 6u);
        EXPECT_EQ(r.pushed.autoClippings, 6);
        for (int f = 0; f < 6; ++f) {
            const FakeCubeCamera &camera = r.cameras[f];
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(camera.eye[i], position[i]);
                EXPECT_EQ(camera.at[i], position[i] + kDirections[f][i]);
                EXPECT_EQ(camera.up[i], kUp[f][i]);
            }
            EXPECT_EQ(camera.projection, 2u);
            EXPECT_EQ(camera.fieldOfView, 90.0);
        }
        EXPECT_EQ(m->type, kRlEnvironmentCube);
        EXPECT_EQ(m->resolution, LtInt32(c.size));
        EXPECT_EQ(m->fixed, 1);
        EXPECT_EQ(m->cubeSize, 18.0);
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
    // Size 1 faces: a fixed cube of size 1 for a far distance of 0.5.
    LiEnvironmentDestroy(m);
    FakeCubeRenderer().farByFace = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    m = LiEnvironmentRenderCube(1, position);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->cubeSize, 1.0);
    LiEnvironmentDestroy(m);
    EXPECT_EQ(LiEnvironmentRenderCube(4, nullptr), nullptr);
}

} // namespace
