// Shadow maps made through the viewer with the custom render attached,
// headless: a box over a floor under a spot light with shadows, the
// module's lights on and no dock bar, so the frame queues the maps'
// regeneration as the runtime's. The light's map, read back in the main
// viewer's context that shares it, holds the box's depth under the light's
// axis, or the floor's when the box's path is flagged to cast none.
#include "KitTestRun.h"
#include "custom/ZurenderCustomRender.h"
#include "custom/ZurenderCustomShadowMaps.h"
#include "element/ModuleElementsTestRun.h"

#include "../../../zumodel/tests/viewer/ViewerTestSupport.h"

#include "attribute/LcOaMaterial.h"
#include "appearance/ZuglAppearance.h"
#include "attribute/LcOaTransform.h"
#include "driver/LcNvNavigator.h"
#include "lishaddb.h"
#include "og_light.h"
#include "og_peers.h"
#include "og_shmap.h"

#include <GL/gl.h>
#include "registry/LcUSysRegistry.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int kSize = 128;
constexpr double kEye = 12.0;

LtData Triple(double x, double y, double z)
{
    LtData d{};
    d.type = LtTypePoint;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

// A matte light grey, so that the floor and the box are lit by the
// module's lights through a kit material made from it.
class Grey : public LcOaMaterial
{
protected:
    void Execute() const override
    {
        AmbientColor(0.0, 0.0, 0.0);
        DiffuseColor(0.8, 0.8, 0.8);
        SpecularColor(0.0, 0.0, 0.0);
    }
};

// A spot at (4, 0, 8) aimed at the origin with a wide even beam.
_LtShader *Spot()
{
    _LtShader *spot = LiShaderCreate(0x50008, "spot");
    if (!spot)
        return nullptr;
    const LtData location = Triple(4, 0, 8), to = Triple(0, 0, 0), cone = Real(120), beam = Real(0);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    LiShaderSetArg(spot, "location", &location);
    LiShaderSetArg(spot, "to", &to);
    LiShaderSetArg(spot, "cone angle", &cone);
    LiShaderSetArg(spot, "beam distribution", &beam);
    LiShaderSetArg(spot, "shadows", &on);
    return spot;
}

// Draws the scene with the box's path flagged not to cast when asked; the
// grey of the floor in the box's shadow and beside it, and what the light
// item says.
std::string DrawScene(int box_casts)
{
    return RunWithElements([&] {
        LcOwUtil::Initialise();
        ZurenderCustomShadowMaps::Initialise();
        LcOaViewer::Initialise();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcUSysRegistry::SetBoolean("OpenGL", "Treat Software As Accelerated", 1, 1);
        std::string text;
        {
            LcOaPartition *partition = new LcOaPartition;
            partition->Ref();
            partition->AddChild(new viewertest::TileGeometry(0.0, 0.0, 0.0, 12.0, 16, LcLVec3f(1, 1, 1)));
            auto *box = new viewertest::CubeGeometry(LcLPos3f(-1, -1, 1), LcLPos3f(1, 1, 2));
            partition->AddChild(box);
            partition->Update(LcOaPartition::eUPDATE_ALL);
            Grey *grey = new Grey;
            grey->Ref();
            ZuglAppearance *appearance = LcOaMaterial::MakeAppearance({grey});
            appearance->Ref();
            for (LcOaFragment *fragment : viewertest::Fragments(partition))
                fragment->UpdateAppearance(appearance);
            LcOpKernel kernel;
            kernel.SetRootPartition(partition);
            LcOaOffscreenViewer viewer;
            if (!viewer.Create(kSize, kSize)) {
                text = "no off-screen OpenGL";
            } else {
                LcNvNavigator *nav = viewer.GetNavigator();
                LcNvViewPoint vp = nav->GetViewPoint();
                LcNvCamera camera;
                camera.SetPosition(LcLPos3f(0.0, 0.0, kEye));
                camera.SetHeightField(1.0);
                camera.SetAspectRatio(1.0);
                camera.SetNear(0.1);
                camera.SetFar(100.0);
                vp.SetCamera(camera);
                vp.SetLighting(LcNvViewPoint::eLIGHTING_FULL);
                vp.SetRenderStyle(LcNvViewPoint::eSHADED);
                nav->SetViewPoint(vp);
                viewer.SetPartition(partition);
                kernel.SetViewer(&viewer);
                if (!box_casts)
                    LcOwPrimitiveFlagsElement::SetPathFlags(&kernel, box->GetFirstInstance(),
                                                            LcOwPrimitiveFlagsElement::eSHADOWS_OFF);
                LcOwLightsElement::DeltaAddLight(&kernel, W(u"Spot"), Spot());
                {
                    ZurenderCustomRender render(&kernel);
                    render.SetHardwareShading(2);
                    viewer.SetCustomRender(&render);
                    // As the runtime does without a dock bar: a frame that
                    // needs maps made queues their regeneration, which runs
                    // after the frame and asks for another.
                    int queued = 0;
                    render.SetRegenerationRequest([&] { ++queued; });
                    ZuglImage image;
                    viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
                    viewer.DrawPending(20);
                    const int regenerated = queued ? render.UpdateLightsGuarded(1) : -1;
                    viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
                    viewer.DrawPending(20);
                    viewer.ReadPicture(&image);
                    text = "queued " + std::to_string(queued) + " regenerated " +
                           std::to_string(regenerated) + " ";
                    viewer.SetCustomRender(nullptr);
                    const auto &items = render.GetLightItems();
                    char line[200];
                    std::snprintf(line, sizeof line, "items %d state %d shadows %d valid %d; ",
                                  int(items.size()), items.empty() ? -1 : items[0]->m_shadow_state,
                                  items.empty() ? -1 : items[0]->m_shadows,
                                  items.empty() ? -1 : LiOpenGLShadowMapIsValid(items[0]->m_shader));
                    text += line;
                    // The map's depth under the light's axis, read in the main
                    // viewer's context, which shares the map's texture.
                    const RlOpenGLLight *record =
                        items.empty() ? nullptr : RlOpenGLLightRecordGet(items[0]->m_shader);
                    const RlOpenGLShadowMap *map = record ? record->shadow : nullptr;
                    if (map && map->texture && viewer.GetOffscreenContext()->MakeCurrent()) {
                        std::vector<float> depth(size_t(map->size) * size_t(map->size));
                        glBindTexture(GL_TEXTURE_2D, map->texture);
                        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
                        glBindTexture(GL_TEXTURE_2D, 0);
                        const int mid = map->size / 2;
                        std::snprintf(line, sizeof line, "size %d centre %.4f", map->size,
                                      depth[size_t(mid) * size_t(map->size) + size_t(mid)]);
                        text += line;
                        viewer.GetOffscreenContext()->DoneCurrent();
                    } else {
                        text += "no map";
                    }
                    KeepOpaquePicture(image, "TK_VIEWER_PNG_DIR", box_casts ? "shadow-cast" : "shadow-none");
                }
                kernel.SetViewer(nullptr);
            }
            kernel.SetRootPartition(nullptr);
            partition->Unref();
            appearance->Unref();
            grey->Unref();
        }
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
        LcOaViewer::Terminate();
        ZurenderCustomShadowMaps::Terminate();
        LcOwUtil::Terminate();
        return text;
    });
}

} // namespace

// The map made through the viewer holds the box's depth under the light's
// axis, nearer than the floor's; with the box's path flagged not to cast,
// the floor's.
TEST(ShadowMapGenerationTest, TheBoxCastsIntoTheLightsMapUnlessItsPathCastsNone)
{
    const std::string prefix = "queued 1 regenerated 1 items 1 state 0 shadows 1 valid 1; size 256 centre ";
    double depth[2] = {-1.0, -1.0};
    for (int casts : {1, 0}) {
        const std::string text = DrawScene(casts);
        SCOPED_TRACE(text);
        if (text == "no off-screen OpenGL")
            GTEST_SKIP() << text;
        ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0);
        depth[casts] = std::atof(text.c_str() + prefix.size());
    }
    EXPECT_GT(depth[1], 0.0);
    EXPECT_LT(depth[0], 1.0);
    EXPECT_LT(depth[1] + 0.1, depth[0]) << "box " << depth[1] << " floor " << depth[0];
}
