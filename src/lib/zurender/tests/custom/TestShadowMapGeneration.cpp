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
#include "offscreen/LcOmDIBViewer.h"
#include "og_light.h"
#include "og_peers.h"
#include "og_shmap.h"

#include <GL/gl.h>
#include "progress/LcOpDummyProgress.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
// A transparency above 0 makes it a blended material.
class Grey : public LcOaMaterial
{
public:
    explicit Grey(double transparency = 0.0) : m_transparency(transparency) {}

protected:
    void Execute() const override
    {
        AmbientColor(0.0, 0.0, 0.0);
        DiffuseColor(0.8, 0.8, 0.8);
        SpecularColor(0.0, 0.0, 0.0);
        if (m_transparency > 0.0)
            Transparency(m_transparency);
    }

private:
    double m_transparency;
};

// A spot at (4, 0, 8) aimed at the origin with a wide even beam, asking
// for a map of resolution pixels a side (0: the light's default).
_LtShader *Spot(int resolution)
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
    if (resolution) {
        LtData r{};
        r.type = LtTypeInt32;
        r.value.i32 = resolution;
        LiShaderSetArg(spot, "shadow resolution", &r);
    }
    return spot;
}

int ResolutionArg(_LtShader *shader)
{
    LtData value{};
    if (LiShaderGetArg(shader, "shadow resolution", &value) & 2)
        return -1;
    return value.type == LtTypeInt32 ? value.value.i32 : int(value.value.d);
}

int ShadowsArg(_LtShader *shader)
{
    LtData value{};
    if (LiShaderGetArg(shader, "shadows", &value) & 2)
        return -1;
    return value.type == LtTypeBoolean || value.type == LtTypeNat32 ? int(value.value.n32)
                                                                    : int(value.value.d);
}

struct Scenario
{
    int box_casts = 1;
    // One spot light per entry, asking for that resolution.
    std::vector<int> resolutions = {0};
    // Per generation in order, the image sizes a stand-in driver refuses;
    // none: the real off-screen images.
    std::vector<std::vector<int>> refused;
    // After the maps are made: they go stale, and the light update runs
    // while the viewer navigates and once it has stopped, regeneration not
    // allowed.
    int navigate = 0;
    // The kernel's progress reports the user's cancel from its second
    // question on: during the first light's map.
    int cancel = 0;
    // The picture's floor and box brightnesses follow the lights' part of
    // the text.
    int measure = 0;
    // Above 0, the box's material is blended with that transparency.
    double box_transparency = 0.0;
    int shading_level = 2;
};

// A progress that keeps its sub-operations' texts and reports a cancel
// once it has been asked once.
class CancellingProgress : public LcOpDummyProgress
{
public:
    int BeginSubOp(double, const unsigned short *message) override
    {
        m_texts += (m_texts.empty() ? "" : " | ") + Utf8(message);
        return 1;
    }
    int WasCanceled() override { return m_asked++ > 0; }

    std::string m_texts;
    int m_asked = 0;
};

// A kernel whose progress is a CancellingProgress; its texts outlive it.
class CancellingKernel : public LcOpKernel
{
public:
    std::string m_texts;

protected:
    LcOpProgress *CreateProgress(const unsigned short *) override { return new CancellingProgress; }
    void DestroyProgress(LcOpProgress *progress) override
    {
        m_texts += static_cast<CancellingProgress *>(progress)->m_texts;
        delete progress;
    }
};

// The map's depth under the light's axis, read in the main viewer's
// context, which shares the map's texture; -1 without a map.
double CentreDepth(LcOaOffscreenViewer *viewer, _LtShader *light, int *size)
{
    const RlOpenGLLight *record = RlOpenGLLightRecordGet(light);
    const RlOpenGLShadowMap *map = record ? record->shadow : nullptr;
    *size = map && map->texture ? map->size : 0;
    if (!*size || !viewer->GetOffscreenContext()->MakeCurrent())
        return -1.0;
    std::vector<float> depth(size_t(map->size) * size_t(map->size));
    glBindTexture(GL_TEXTURE_2D, map->texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    viewer->GetOffscreenContext()->DoneCurrent();
    const size_t mid = size_t(map->size / 2);
    return depth[mid * size_t(map->size) + mid];
}

// The mean brightness (0 to 255) of the 5 × 5 pixels around the floor
// point (x, y, 0) as the viewer's camera, at kEye over the origin with a
// height field of 1, sees it.
double FloorBrightness(const ZuglImage &image, double x, double y)
{
    const double half = kEye * std::tan(0.5);
    const int cx = int(std::lround((0.5 + 0.5 * x / half) * kSize));
    const int cy = int(std::lround((0.5 + 0.5 * y / half) * kSize));
    double sum = 0.0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const unsigned char *p = image.GetPixel(cx + i, cy + j);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    return sum / 25.0;
}


// "; floor shadowed S beside B front F box X": the floor's brightness
// behind the box from the light at (-2, 0), beside the shadow at
// (-2, +-3.5) (the mean of both), in front of the box at (2.5, 0), and the
// box's top seen in the middle of the picture.
std::string FloorBrightnesses(const ZuglImage &image)
{
    if (image.GetWidth() != kSize || image.GetHeight() != kSize)
        return "; no picture";
    const double beside = 0.5 * (FloorBrightness(image, -2.0, 3.5) + FloorBrightness(image, -2.0, -3.5));
    char line[160];
    std::snprintf(line, sizeof line, "; floor shadowed %.1f beside %.1f front %.1f box %.1f",
                  FloorBrightness(image, -2.0, 0.0), beside, FloorBrightness(image, 2.5, 0.0),
                  FloorBrightness(image, 0.0, 0.0));
    return line;
}

// Draws the box over the floor with the scenario's lights, the frame
// queueing the maps' regeneration as without a dock bar, runs it as the
// runtime does and draws again. Per light: its item's shadow state and
// shadows, whether the kit holds a valid map, the map's size, the light's
// resolution argument afterwards and the map's centre depth; then the
// sizes the stand-in was asked for and the posts.
std::string DrawScene(const Scenario &scenario)
{
    return RunWithElements([&] {
        LcOwUtil::Initialise();
        ZurenderCustomShadowMaps::Initialise();
        LcOaViewer::Initialise();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcUSysRegistry::SetBoolean("OpenGL", "Treat Software As Accelerated", 1, 1);
        LcUResource::AddStrings(W(U16(TK_BINARY_DIR "/lib")), nullptr, nullptr);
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
            Grey *box_grey = new Grey(scenario.box_transparency);
            box_grey->Ref();
            ZuglAppearance *box_appearance = LcOaMaterial::MakeAppearance({box_grey});
            box_appearance->Ref();
            // The box's fragments are the ones above the floor.
            if (scenario.box_transparency > 0.0)
                for (LcOaFragment *fragment : viewertest::Fragments(partition))
                    if (fragment->CalcShapeBox().GetMin()[2] > 0.5)
                        fragment->UpdateAppearance(box_appearance);
            std::unique_ptr<LcOpKernel> owned =
                scenario.cancel ? std::make_unique<CancellingKernel>() : std::make_unique<LcOpKernel>();
            LcOpKernel &kernel = *owned;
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
                if (!scenario.box_casts)
                    LcOwPrimitiveFlagsElement::SetPathFlags(&kernel, box->GetFirstInstance(),
                                                            LcOwPrimitiveFlagsElement::eSHADOWS_OFF);
                for (size_t i = 0; i < scenario.resolutions.size(); ++i) {
                    const std::u16string name = u"Spot " + std::u16string(1, char16_t(u'A' + i));
                    LcOwLightsElement::DeltaAddLight(&kernel, W(name), Spot(scenario.resolutions[i]));
                }
                // The stand-in driver: a generation starts at its largest
                // size and halves, so a size not below the last asked for
                // begins the next generation.
                std::string tried;
                int generation = -1, last = 0;
                if (!scenario.refused.empty())
                    ZurenderCustomShadowMaps::SetImageStarter([&](LcOmDIBViewer *image, int size) {
                        if (generation < 0 || size >= last)
                            ++generation;
                        last = size;
                        tried += (tried.empty() ? "" : " ") + std::to_string(generation) + ":" +
                                 std::to_string(size);
                        if (size_t(generation) < scenario.refused.size())
                            for (int r : scenario.refused[size_t(generation)])
                                if (r == size)
                                    return 0;
                        image->SetSize(size, size);
                        return image->BeginImage();
                    });
                ComponentPosts posts(ZurenderCustomShadowMaps::GetComponent(), {0, 1});
                {
                    ZurenderCustomRender render(&kernel);
                    render.SetHardwareShading(scenario.shading_level);
                    viewer.SetCustomRender(&render);
                    int queued = 0;
                    render.SetRegenerationRequest([&] { ++queued; });
                    ZuglImage image;
                    viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
                    viewer.DrawPending(20);
                    const int regenerated = queued ? render.UpdateLightsGuarded(1) : -1;
                    viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
                    viewer.DrawPending(20);
                    viewer.ReadPicture(&image);
                    std::string navigation;
                    if (scenario.navigate && !render.GetLightItems().empty()) {
                        _LtShader *copy = render.GetLightItems()[0]->m_shader;
                        render.InvalidateShadowMaps();
                        viewer.GetRenderTraversal()->StartInteractive();
                        const int moving = render.UpdateLightsGuarded(0);
                        const int shadows_moving = ShadowsArg(copy);
                        viewer.GetRenderTraversal()->EndInteractive();
                        const int stopped = render.UpdateLightsGuarded(0);
                        const int state_stopped = render.GetLightItems()[0]->m_shadow_state;
                        const int made = render.UpdateLightsGuarded(1);
                        navigation = "; moving " + std::to_string(moving) + " shadows " +
                                     std::to_string(shadows_moving) + " stopped " + std::to_string(stopped) +
                                     " state " + std::to_string(state_stopped) + " allowed " +
                                     std::to_string(made) + " shadows " + std::to_string(ShadowsArg(copy));
                    }
                    viewer.SetCustomRender(nullptr);
                    text = "queued " + std::to_string(queued) + " regenerated " + std::to_string(regenerated);
                    for (const auto &item : render.GetLightItems()) {
                        int size = 0;
                        const double centre = CentreDepth(&viewer, item->m_shader, &size);
                        char line[200];
                        std::snprintf(line, sizeof line,
                                      "; state %d shadows %d valid %d size %d resolution %d centre %.4f",
                                      item->m_shadow_state, item->m_shadows,
                                      LiOpenGLShadowMapIsValid(item->m_shader), size,
                                      ResolutionArg(item->m_shader), centre);
                        text += line;
                    }
                    text += navigation;
                    KeepOpaquePicture(image, "TK_VIEWER_PNG_DIR",
                                      scenario.box_casts ? "shadow-cast" : "shadow-none");
                    if (scenario.measure)
                        text += FloorBrightnesses(image);
                }
                ZurenderCustomShadowMaps::SetImageStarter(nullptr);
                if (!tried.empty())
                    text += "; tried " + tried;
                for (const std::string &post : posts.texts)
                    text += "; " + post;
                if (scenario.cancel)
                    text += "; progress " + static_cast<CancellingKernel &>(kernel).m_texts;
                kernel.SetViewer(nullptr);
            }
            kernel.SetRootPartition(nullptr);
            partition->Unref();
            appearance->Unref();
            grey->Unref();
            box_appearance->Unref();
            box_grey->Unref();
        }
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
        LcOaViewer::Terminate();
        ZurenderCustomShadowMaps::Terminate();
        LcOwUtil::Terminate();
        return text;
    });
}

// The centre depth at the end of the first light's part of text; -1 when
// the text has none.
double Centre(const std::string &text)
{
    const size_t at = text.find("centre ");
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + 7);
}

} // namespace

// The map made through the viewer holds the box's depth under the light's
// axis, nearer than the floor's; with the box's path flagged not to cast,
// the floor's.
TEST(ShadowMapGenerationTest, TheBoxCastsIntoTheLightsMapUnlessItsPathCastsNone)
{
    double depth[2] = {-1.0, -1.0};
    for (int casts : {1, 0}) {
        Scenario scenario;
        scenario.box_casts = casts;
        const std::string text = DrawScene(scenario);
        SCOPED_TRACE(text);
        if (text == "no off-screen OpenGL")
            GTEST_SKIP() << text;
        const std::string made =
            "queued 1 regenerated 1; state 0 shadows 1 valid 1 size 256 resolution 256 centre ";
        ASSERT_EQ(text.compare(0, made.size(), made), 0);
        depth[casts] = Centre(text);
    }
    EXPECT_GT(depth[1], 0.0);
    EXPECT_LT(depth[0], 1.0);
    EXPECT_LT(depth[1] + 0.1, depth[0]) << "box " << depth[1] << " floor " << depth[0];
}

// A driver refusing 2048 and 1024 gets a map of 512, which the light's copy
// then asks for, so that the kit keeps the map; one refusing every size
// down to 256 posts the error, leaves that light without shadows, and the
// next light is still made.
TEST(ShadowMapGenerationTest, RefusedSizesHalveAndAnUnmadeMapLeavesTheNextLightsToBeMade)
{
    struct Case
    {
        const char *what;
        Scenario scenario;
        const char *expected;
    };
    const Case cases[] = {
        {"2048 and 1024 refused",
         {1, {2048}, {{2048, 1024}}},
         "queued 1 regenerated 1; state 0 shadows 1 valid 1 size 512 resolution 512 centre *; tried 0:2048 "
         "0:1024 "
         "0:512"},
        {"3000 asked for, limited to 2048",
         {1, {3000}, {{}}},
         "queued 1 regenerated 1; state 0 shadows 1 valid 1 size 2048 resolution 2048 centre *; tried "
         "0:2048"},
        {"every size refused for the first light",
         {1, {512, 512}, {{512, 256}, {}}},
         "queued 1 regenerated 1; state 3 shadows 0 valid 0 size 0 resolution 512 centre -1.0000; state 0 "
         "shadows 1 "
         "valid 1 size 512 resolution 512 centre *; tried 0:512 0:256 1:512; 1 ZurenderCustomRender: Can't "
         "create "
         "pbuffer for shadow map"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = DrawScene(c.scenario);
        if (text == "no off-screen OpenGL")
            GTEST_SKIP() << text;
        // The depths are the first test's; here only that there is one.
        for (size_t at = text.find("centre 0."); at != std::string::npos; at = text.find("centre 0.", at))
            text.replace(at + 7, 6, "*");
        EXPECT_EQ(text, c.expected);
    }
}

// While the viewer navigates a stale map is not made: the light is drawn
// without its shadow; once navigation stops the frame asks for the map,
// and the update that may make it turns the shadow on again.
TEST(ShadowMapGenerationTest, NavigationDrawsTheLightWithoutItsShadowUntilTheMapIsMade)
{
    Scenario scenario;
    scenario.navigate = 1;
    std::string text = DrawScene(scenario);
    if (text == "no off-screen OpenGL")
        GTEST_SKIP() << text;
    for (size_t at = text.find("centre 0."); at != std::string::npos; at = text.find("centre 0.", at))
        text.replace(at + 7, 6, "*");
    EXPECT_EQ(text,
              "queued 1 regenerated 1; state 0 shadows 1 valid 1 size 256 resolution 256 centre *; moving 1 "
              "shadows 0 stopped 0 state 3 allowed 1 shadows 1");
}

// Cancelling the progress during the first light's map leaves that light
// and every later one without shadows, the later ones not made at all; the
// progress names each light's map. The first light's map, made before the
// cancel was seen, is dropped by the next frame's shadow passes, since its
// light now has shadows off.
TEST(ShadowMapGenerationTest, ACancelTurnsShadowsOffForTheLightBeingMadeAndEveryLaterOne)
{
    Scenario scenario;
    scenario.resolutions = {256, 256};
    scenario.cancel = 1;
    std::string text = DrawScene(scenario);
    if (text == "no off-screen OpenGL")
        GTEST_SKIP() << text;
    for (size_t at = text.find("centre 0."); at != std::string::npos; at = text.find("centre 0.", at))
        text.replace(at + 7, 6, "*");
    EXPECT_EQ(
        text,
        "queued 1 regenerated 1; state 0 shadows 0 valid 0 size 0 resolution 256 centre -1.0000; state 3 "
        "shadows 0 valid 0 size 0 resolution 256 centre -1.0000; progress Generating the shadow map "
        "of Spot A | Generating the shadow map of Spot B");
}

// The spot's shadow shows in the picture: the floor behind the box from
// the light is over 30 % darker than the floor beside the shadow and in
// front of the box; with the box's path flagged to cast none, the floor
// behind it is as bright as beside it.
TEST(ShadowMapGenerationTest, TheSpotsShadowDarkensTheFloorInThePictureUnlessThePathCastsNone)
{
    for (int casts : {1, 0}) {
        SCOPED_TRACE(casts ? "box casts" : "box casts none");
        Scenario scenario;
        scenario.box_casts = casts;
        scenario.measure = 1;
        const std::string text = DrawScene(scenario);
        SCOPED_TRACE(text);
        if (text == "no off-screen OpenGL")
            GTEST_SKIP() << text;
        double shadowed = -1.0, beside = -1.0, front = -1.0;
        const size_t at = text.find("; floor ");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(std::sscanf(text.c_str() + at, "; floor shadowed %lf beside %lf front %lf", &shadowed,
                              &beside, &front),
                  3);
        EXPECT_GT(beside, 20.0);
        EXPECT_LT(beside, 250.0);
        if (casts) {
            EXPECT_LT(shadowed, 0.7 * beside);
            EXPECT_LT(shadowed, 0.7 * front);
        } else {
            EXPECT_GT(shadowed, 0.9 * beside);
        }
    }
}

// A blended box is drawn once, not through the shadow passes (whose light
// passes would add its light without its blending): where it stands the
// picture is the same with shadows as without.
TEST(ShadowMapGenerationTest, ABlendedFragmentIsDrawnOnceWithShadowsAsWithout)
{
    double box[3] = {-1.0, -1.0, -1.0};
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        Scenario scenario;
        scenario.measure = 1;
        scenario.box_transparency = 0.5;
        scenario.shading_level = level;
        const std::string text = DrawScene(scenario);
        SCOPED_TRACE(text);
        if (text == "no off-screen OpenGL")
            GTEST_SKIP() << text;
        const size_t at = text.find("; floor ");
        ASSERT_NE(at, std::string::npos);
        double shadowed = -1.0, beside = -1.0, front = -1.0;
        ASSERT_EQ(std::sscanf(text.c_str() + at, "; floor shadowed %lf beside %lf front %lf box %lf",
                              &shadowed, &beside, &front, &box[level]),
                  4);
    }
    EXPECT_GT(box[1], 40.0);
    EXPECT_NEAR(box[2], box[1], 4.0);
}
