// Lens flares of the scene's lights through the shipped library: the
// "render lights" post-process runs the Lights pass over the kit's real
// view and a real point light, and the "lens flares" after it draw a flare
// where the light lands on the screen, over a black buffer of the view's
// size. The Lights pass lights each light from the eye facing the view
// direction: a light in view is found whether it stands above or below
// the eye (lit facing a fixed "up", a light below the eye was lost), a
// light behind the eye is not; with a parallel view (projection kind 1)
// the light is lit from the eye ray's origin at its pixel.
#include "TracedGlassScene.h"
#include "limemman.h"
#include "lishpost.h"
#include "liscrbuf.h"
#include "si_slist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

constexpr LtNat32 kW = 160, kH = 120, kLightClass = 0x50008;

class LensFlareHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPostprocess), 0u);
        camera_.width = kW;
        camera_.height = kH;
        kit_ = std::make_unique<TracedGlassKit>(camera_, false, false);
        ASSERT_TRUE(kit_->ok);
    }
    void TearDown() override
    {
        kit_.reset();
        LiSystemTerminate();
    }

    // The pixels the flare of a point light at `at` lights over a black
    // buffer.
    size_t FlaredPixels(const double *at)
    {
        LtShader light = LiShaderCreate(kLightClass, "point");
        EXPECT_NE(light, nullptr);
        if (!light)
            return 0;
        LtData place{};
        place.type = LtTypePoint;
        for (int k = 0; k < 3; ++k)
            place.value.v[k] = at[k];
        EXPECT_EQ(LiShaderSetArg(light, "location", &place), 0u);
        LtShaderReference *lights = LiShaderListCreate(1, &light);
        EXPECT_EQ(LiLightListSet(lights), 0u);
        LtScreenBuffer b = LiScreenBufferCreate();
        LtNat32 size[2] = {kW, kH};
        LtData pair{};
        pair.type = 13; // a pointer to two LtNat32
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
        EXPECT_EQ(LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR), 0u);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        EXPECT_EQ(LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on), 0u);
        std::vector<double> row(3 * size_t{kW}, 0.0);
        for (LtNat32 y = 0; y < kH; ++y)
            EXPECT_EQ(LiScreenBufferSetScanRGBFloat(b, y, row.data()), 0u);
        LtShader shaders[2] = {LiShaderCreate(kLiPostprocessClass, "render lights"),
                               LiShaderCreate(kLiPostprocessClass, "lens flares")};
        EXPECT_NE(shaders[0], nullptr);
        EXPECT_NE(shaders[1], nullptr);
        LtShaderReference *list = LiShaderListCreate(2, shaders);
        EXPECT_EQ(LiPostprocessListSet(list), 0u);
        EXPECT_EQ(LiScreenBufferSet(b), 0u);
        EXPECT_EQ(LiExecute(0x440002) & 2, 0u);
        size_t lit = 0;
        for (LtNat32 y = 0; y < kH; ++y) {
            EXPECT_EQ(LiScreenBufferGetScanRGBFloat(b, y, row.data()), 0u);
            for (double v : row)
                lit += v > 0.01;
        }
        LiPostprocessListSet(nullptr);
        LiScreenBufferSet(nullptr);
        LiLightListSet(nullptr);
        LiShaderReferenceDestroy(list, 1);
        LiShaderReferenceDestroy(lights, 1);
        LiScreenBufferDestroy(b);
        return lit;
    }

    RoadCamera camera_;
    std::unique_ptr<TracedGlassKit> kit_;
};

} // namespace

TEST_F(LensFlareHostTest, ALightInViewFlaresAboveOrBelowTheEyeAndOneBehindItDoesNot)
{
    // The eye stands at (0, 2, 6) looking at (0, 0.5, 0).
    struct Case
    {
        const char *what;
        double at[3];
        bool flares;
    };
    const Case cases[] = {{"below the eye, in view", {0, 0.5, 0}, true},
                          {"level with the eye, in view", {0.5, 1.5, 0}, true},
                          {"behind the eye", {0, 2, 12}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t lit = FlaredPixels(c.at);
        if (c.flares) {
            EXPECT_GT(lit, 30u);
        } else {
            EXPECT_EQ(lit, 0u);
        }
    }
}

TEST_F(LensFlareHostTest, AParallelViewFlaresALightInView)
{
    ASSERT_EQ(LiViewSetPinhole(kit_->view, camera_.from, camera_.to, camera_.up, 1, 8.0), 0u);
    const double at[3] = {0, 0.5, 0};
    EXPECT_GT(FlaredPixels(at), 30u);
}
