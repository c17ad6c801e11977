// The fit of a light's shadow camera to the model: the near distance is
// the distance of the nearest triangle point in the light's frustum,
// never below 0.00001, and far at least 1000 times near; geometry beside or
// behind the light does not count, an orthographic camera and an empty
// model leave the distances alone. The kit's callback does the same with
// the light's view.
#include "KitTestRun.h"
#include "custom/ZurenderCustomShadowFrustumVisitor.h"
#include "custom/ZurenderCustomShadowMaps.h"
#include "texture/TextureTestScene.h"

#include "liview.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include <vector>

namespace
{

using texturetest::BoxCorners;
using texturetest::Identity;

// A light at (0, 0, height) looking down -z with a 0.5 rad cone.
LcNvCamera LightCamera(double height)
{
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(0.0, 0.0, height));
    camera.SetHeightField(0.5);
    camera.SetAspectRatio(1.0);
    camera.SetNear(0.1);
    camera.SetFar(100.0);
    return camera;
}

struct FitCase
{
    const char *what;
    double height;     // the light's z
    double far_before; // the kit's far distance going in
    double near_after, far_after;
};

} // namespace

TEST(ShadowFrustumTest, NearFollowsTheNearestCasterInTheLightsFrustum)
{
    // A floor box (top at z = 0) under the light, a box beside the cone at
    // z up to 2.9, and a box above the light (behind it): only the floor
    // is seen, so near is the light's height above it.
    texturetest::Scene scene;
    scene.Add(BoxCorners(LcLPos3f(0, 0, -0.5), LcLVec3f(5, 5, 0.5), Identity()));
    scene.Add(BoxCorners(LcLPos3f(20, 0, 2.5), LcLVec3f(0.4, 0.4, 0.4), Identity()));
    scene.Add(BoxCorners(LcLPos3f(0, 0, 8), LcLVec3f(1, 1, 1), Identity()));
    ASSERT_EQ(scene.Update(), 1);

    const FitCase cases[] = {
        // The caster touches the light: the least near, far raised to 0.01.
        {"touching", 0.0, 0.005, 0.00001, 0.01},
        // A far larger than 1000 near is kept.
        {"touching, far kept", 0.0, 50.0, 0.00001, 50.0},
        {"three above", 3.0, 100.0, 3.0, 3000.0},
        {"half above", 0.5, 1000.0, 0.5, 1000.0},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.what);
        double near = 0.25, far = c.far_before;
        EXPECT_EQ(ZurenderCustomShadowFrustumVisitor::Fit(LightCamera(c.height), scene.m_partition,
                                                          ZuglContext::eBACKFACE_OFF, &near, &far),
                  ZurenderCustomShadowFrustumVisitor::eFITTED);
        EXPECT_NEAR(near, c.near_after, 1e-6 * c.near_after);
        EXPECT_NEAR(far, c.far_after, 1e-6 * c.far_after);
    }
}

TEST(ShadowFrustumTest, ATriangleCutByTheFrustumCountsOnlyInside)
{
    // A ramp rising towards +x, seen from (0, 0, 5) down -z with a 0.5 rad
    // cone: its highest point inside the cone lies on the cone's edge, not
    // at the ramp's top outside the cone.
    texturetest::Scene scene;
    const std::vector<LcLPos3f> ramp = {LcLPos3f(-10, -10, 0), LcLPos3f(10, -10, 4), LcLPos3f(10, 10, 4),
                                        LcLPos3f(-10, -10, 0), LcLPos3f(10, 10, 4),  LcLPos3f(-10, 10, 0)};
    scene.Add(ramp);
    ASSERT_EQ(scene.Update(), 1);
    double near = 0.1, far = 100.0;
    ASSERT_EQ(ZurenderCustomShadowFrustumVisitor::Fit(LightCamera(5.0), scene.m_partition,
                                                      ZuglContext::eBACKFACE_OFF, &near, &far),
              0);
    // The ramp is z = 0.2 (x + 10). The cone's edge x = t (5 - z) with
    // t = tan(0.25), corner of the square frustum (y = t (5 - z)): solve
    // z = 0.2 (t (5 - z) + 10) for the highest point seen.
    const double t = std::tan(0.25);
    const double z = (0.2 * (5.0 * t + 10.0)) / (1.0 + 0.2 * t);
    EXPECT_NEAR(near, 5.0 - z, 1e-4);
    EXPECT_GT(near, 1.0); // the ramp's top (z = 4) is outside the cone
}

TEST(ShadowFrustumTest, OrthographicAndEmptyModelsKeepTheKitsDistances)
{
    texturetest::Scene scene;
    scene.Add(BoxCorners(LcLPos3f(0, 0, -0.5), LcLVec3f(5, 5, 0.5), Identity()));
    ASSERT_EQ(scene.Update(), 1);
    LcNvCamera ortho = LightCamera(3.0);
    ortho.SetProjection(LcNvCamera::eORTHOGRAPHIC);
    double near = 0.25, far = 7.0;
    EXPECT_EQ(ZurenderCustomShadowFrustumVisitor::Fit(ortho, scene.m_partition, ZuglContext::eBACKFACE_OFF,
                                                      &near, &far),
              ZurenderCustomShadowFrustumVisitor::eFITTED);
    EXPECT_EQ(near, 0.25);
    EXPECT_EQ(far, 7.0);

    texturetest::Scene empty;
    ASSERT_EQ(empty.Update(), 1);
    for (LcOaPartition *partition : {empty.m_partition, static_cast<LcOaPartition *>(nullptr)}) {
        EXPECT_EQ(ZurenderCustomShadowFrustumVisitor::Fit(LightCamera(3.0), partition,
                                                          ZuglContext::eBACKFACE_OFF, &near, &far),
                  ZurenderCustomShadowFrustumVisitor::eNOTHING_TO_FIT);
        EXPECT_EQ(near, 0.25);
        EXPECT_EQ(far, 7.0);
    }
}

TEST(ShadowFrustumTest, BackFacesAreSkippedOnlyWhenTheViewerCullsThem)
{
    // One triangle at z = 1 facing away from a light at z = 3 (wound
    // clockwise seen from above) over a floor at z = 0 facing it: culling
    // all back faces skips the triangle, culling none finds it.
    texturetest::Scene scene;
    scene.Add({LcLPos3f(-10, -10, 0), LcLPos3f(10, -10, 0), LcLPos3f(10, 10, 0), LcLPos3f(-10, -10, 0),
               LcLPos3f(10, 10, 0), LcLPos3f(-10, 10, 0)});
    scene.Add({LcLPos3f(-10, -10, 1), LcLPos3f(10, 10, 1), LcLPos3f(10, -10, 1)});
    ASSERT_EQ(scene.Update(), 1);
    double near = 0.1, far = 100.0;
    ASSERT_EQ(ZurenderCustomShadowFrustumVisitor::Fit(LightCamera(3.0), scene.m_partition,
                                                      ZuglContext::eBACKFACE_OFF, &near, &far),
              0);
    EXPECT_NEAR(near, 2.0, 1e-6);
    ASSERT_EQ(ZurenderCustomShadowFrustumVisitor::Fit(LightCamera(3.0), scene.m_partition,
                                                      ZuglContext::eBACKFACE_ON, &near, &far),
              0);
    EXPECT_NEAR(near, 3.0, 1e-6);
}

// The kit's callback reads the light's view back into a camera and fits it
// to the model of the viewer the map is made for; without that viewer, or
// with a parallel view, the kit keeps its distances.
TEST(ShadowFrustumTest, TheKitsCallbackFitsTheShadowViewersModel)
{
    const std::string answer = RunWithModule([] {
        texturetest::Scene scene;
        scene.Add(BoxCorners(LcLPos3f(0, 0, -0.5), LcLVec3f(5, 5, 0.5), Identity()));
        if (scene.Update() != 1)
            return std::string("no scene");
        LcOaViewer::Initialise();
        std::string text;
        {
            LcOaOffscreenViewer viewer;
            viewer.SetPartition(scene.m_partition);
            LtView view = LiViewCreate();
            LcOwUtil::ConvertView(LightCamera(3.0), 256, 256, view, nullptr);
            auto fit = [&] {
                double near = 0.25, far = 7.0;
                const LtStatus status =
                    ZurenderCustomShadowMaps::FitShadowFrustum(nullptr, view, &near, &far);
                char line[96];
                std::snprintf(line, sizeof line, "%u %.6g %.6g", unsigned(status), near, far);
                return std::string(line);
            };
            text = "none " + fit();
            ZurenderCustomShadowMaps::SetShadowViewer(&viewer);
            text += "; viewer " + fit();
            LcNvCamera parallel = LightCamera(3.0);
            parallel.SetProjection(LcNvCamera::eORTHOGRAPHIC);
            parallel.SetHeightField(4.0);
            LcOwUtil::ConvertView(parallel, 256, 256, view, nullptr);
            text += "; parallel " + fit();
            ZurenderCustomShadowMaps::SetShadowViewer(nullptr);
            LiViewDestroy(view);
            viewer.SetPartition(nullptr);
        }
        LcOaViewer::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "none 2 0.25 7; viewer 0 3 3000; parallel 0 0.25 7");
}
