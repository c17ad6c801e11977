// An environment cube rendered from the scene by the shading services on
// the kit's own view module and advanced renderer: each face's texels are
// what module 32's anti-aliased pass drew through the camera of that face,
// and the view, the output control and the scan-line callback are put back.
#include "ShadedRendererFixture.h"
#include "si_env.h"
#include "si_tex.h"

namespace
{

// Colours whose bytes are exact.
const std::array<double, 3> kWall{0.8, 0.4, 0.2}, kSky{0.2, 0.6, 1.0};
const unsigned char kWallBytes[3] = {204, 102, 51}, kSkyBytes[3] = {51, 153, 255};

// Asks the renderer to stop once a line of a pass is done.
LtStatus InterruptAfterALine(LtNat32 code, const LtData *value)
{
    LtData word{};
    if ((code & 0xFF) == kRlRenderProgressFraction && value && value->value.d > 0.0 &&
        LiControlGet(0x10007, &word) == 0 && word.value.ptr)
        *static_cast<LtNat32 *>(word.value.ptr) |= kRlRenderInterruptBit;
    return 0;
}

class EnvironmentCubePassTest : public ShadedRendererTest
{
protected:
    // A wall of kWall across the plane x = 5, facing the origin and far
    // wider than any face's view of it, as the primitive list.
    void SetWall()
    {
        const double positions[12] = {5, -40, -40, 5, -40, 40, 5, 40, 40, 5, 40, -40};
        double colours[12];
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k)
                colours[3 * v + k] = kWall[k];
        const LtNat32 counts[1] = {4}, indices[4] = {0, 1, 2, 3};
        const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_COLOUR};
        const double *data[2] = {positions, colours};
        LtPrimitive p = LiPrimitiveCreateMesh(1, nullptr, counts, indices, 2, ids, data);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(LiPrimitiveSetMaterial(p, material_), 0u);
        made_.push_back(p);
        input_ = LiPrimitiveListCreate(1, &p);
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }

    static bool Is(const unsigned char *p, const unsigned char *bytes)
    {
        return p[0] == bytes[0] && p[1] == bytes[1] && p[2] == bytes[2];
    }
};

} // namespace

TEST_F(EnvironmentCubePassTest, EachFaceHoldsWhatTheFullPassDrewThroughItsCamera)
{
    ASSERT_NO_FATAL_FAILURE(SetBackground(kSky));
    ASSERT_NO_FATAL_FAILURE(SetWall());
    // The renderer's output is doubles before and after; the cube's faces
    // take its byte rows.
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    _LtView *before = LiViewGet();
    const double origin[3] = {0, 0, 0};
    constexpr LtNat32 kSize = 8;
    RlEnvironmentMap *m = LiEnvironmentRenderCube(kSize, origin);
    ASSERT_NE(m, nullptr);
    // What the render borrowed is put back.
    EXPECT_EQ(LiViewGet(), before);
    LtData kept{};
    ASSERT_EQ(LiControlGet(kRlStandardOutputFormat, &kept), 0u);
    EXPECT_EQ(kept.value.n32, kRlFormatDoubles);
    EXPECT_EQ(LiCallBackGet(0xC0001), nullptr);
    EXPECT_EQ(m->type, kRlEnvironmentCube);
    EXPECT_EQ(m->resolution, LtInt32(kSize));
    // Looking along +x the wall fills the face; looking along -x only the
    // sky shows; each of the four faces across the axis sees the wall on
    // the half of its view towards +x, whole but for the column along the
    // wall's far edge, which the anti-aliased pass blends with the sky.
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        const RlTexture *t = m->faces[f];
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->size, kSize);
        // The texels as the texture gives them back, whatever its storage.
        LtImage texels = RlTextureMakeImage(m->faces[f], kSize, kSize);
        ASSERT_NE(texels, nullptr);
        int wall = 0, sky = 0;
        for (LtNat32 y = 0; y < kSize; ++y)
            for (LtNat32 x = 0; x < kSize; ++x) {
                const unsigned char *p = texels->data + size_t(y) * texels->stride + 3 * size_t(x);
                wall += Is(p, kWallBytes);
                sky += Is(p, kSkyBytes);
            }
        LiImageDestroy(texels);
        if (f < 2) {
            EXPECT_EQ(f == 0 ? wall : sky, int(kSize * kSize));
        } else {
            EXPECT_EQ(sky, int(kSize * kSize / 2));
            EXPECT_GE(wall, int(kSize * kSize / 2 - kSize));
        }
    }
    LiEnvironmentDestroy(m);
}

TEST_F(EnvironmentCubePassTest, AnInterruptedRenderGivesNoCubeAndPutsEverythingBack)
{
    ASSERT_NO_FATAL_FAILURE(SetBackground(kSky));
    ASSERT_NO_FATAL_FAILURE(SetWall());
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    _LtView *before = LiViewGet();
    const double sBefore = LiShaderGetGlobals()->s;
    const double origin[3] = {0, 0, 0};
    ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(InterruptAfterALine)), 0u);
    LiShaderGetGlobals()->s = 0.25;
    EXPECT_EQ(LiEnvironmentRenderCube(8, origin), nullptr);
    // The view, the shader globals, the output format and the scan-line
    // callback are the caller's again.
    EXPECT_EQ(LiViewGet(), before);
    EXPECT_EQ(LiShaderGetGlobals()->s, 0.25);
    LtData kept{};
    ASSERT_EQ(LiControlGet(kRlStandardOutputFormat, &kept), 0u);
    EXPECT_EQ(kept.value.n32, kRlFormatDoubles);
    EXPECT_EQ(LiCallBackGet(0xC0001), nullptr);
    // Nothing the broken-off render held is left: the next cube renders
    // whole.
    ASSERT_EQ(LiCallBackSet(0x1000C, nullptr), 0u);
    LiShaderGetGlobals()->s = sBefore;
    RlEnvironmentMap *m = LiEnvironmentRenderCube(8, origin);
    ASSERT_NE(m, nullptr);
    LtImage texels = RlTextureMakeImage(m->faces[0], 8, 8);
    ASSERT_NE(texels, nullptr);
    EXPECT_TRUE(Is(texels->data, kWallBytes));
    LiImageDestroy(texels);
    LiEnvironmentDestroy(m);
}
