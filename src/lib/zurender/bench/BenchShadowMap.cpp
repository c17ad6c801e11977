// One 2048 × 2048 shadow map of a spot light over the synthetic plant at
// three doubling sizes, made as the custom render makes it (the partition
// drawn through an off-screen viewer with the light's camera, the near
// distance fitted to the nearest caster), beside the peer a user would
// compare it with: one picture of the same plant drawn by an off-screen
// viewer of the same size; and a frame of the plant drawn through the
// shadow passes beside the same frame without shadows. Milliseconds, with
// the ratio printed.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"
#include "TkPlantBuilder.h"

#include "attribute/LcOaTransform.h"
#include "custom/ZurenderCustomRender.h"
#include "custom/ZurenderCustomShadowMaps.h"
#include "driver/LcNvNavigator.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "lishaddb.h"
#include "og_peers.h"
#include "offscreen/LcOmDIBViewer.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcOwResource.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace
{

constexpr int kMapSize = 2048;

LtData Triple(const LcLPos3f &p)
{
    LtData d{};
    d.type = LtTypePoint;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = p[i];
    return d;
}

// The plant of about triangles triangles under a kernel, seen by an
// off-screen viewer with full lighting, one spot light with shadows above
// its middle asking for a 2048 map, and the custom render.
struct Plant
{
    explicit Plant(std::uint64_t triangles)
    {
        TkPlantBuilder builder;
        m_partition = builder.Build(triangles);
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        m_kernel.SetRootPartition(m_partition);
        if (!m_viewer.Create(128, 128))
            return;
        const LcLBox3f box = m_partition->GetBoundingBox();
        const LcLPos3f centre = box.GetCenter();
        const double extent = (box.GetMax() - box.GetMin()).Length();
        LcNvNavigator *nav = m_viewer.GetNavigator();
        LcNvViewPoint vp = nav->GetViewPoint();
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(centre[0], centre[1], centre[2] + extent));
        camera.SetHeightField(1.0);
        camera.SetNear(0.1);
        camera.SetFar(10.0 * extent);
        vp.SetCamera(camera);
        vp.SetLighting(LcNvViewPoint::eLIGHTING_FULL);
        vp.SetRenderStyle(LcNvViewPoint::eSHADED);
        nav->SetViewPoint(vp);
        m_viewer.SetPartition(m_partition);
        m_kernel.SetViewer(&m_viewer);

        _LtShader *spot = LiShaderCreate(0x50008, "spot");
        const LtData location = Triple(LcLPos3f(centre[0] + 0.2 * extent, centre[1], centre[2] + extent));
        const LtData to = Triple(centre), cone = RlDataReal(90, LtTypeFloat);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        LtData resolution{};
        resolution.type = LtTypeInt32;
        resolution.value.i32 = kMapSize;
        LiShaderSetArg(spot, "location", &location);
        LiShaderSetArg(spot, "to", &to);
        LiShaderSetArg(spot, "cone angle", &cone);
        LiShaderSetArg(spot, "shadows", &on);
        LiShaderSetArg(spot, "shadow resolution", &resolution);
        LcUWideStringBuffer name;
        name.SetFromUTF8String("Spot");
        LcOwLightsElement::DeltaAddLight(&m_kernel, name.GetString(), spot);

        m_render = std::make_unique<ZurenderCustomRender>(&m_kernel);
        m_render->SetHardwareShading(2);
        m_viewer.SetCustomRender(m_render.get());
        m_render->SetRegenerationRequest([] {});
        m_viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        m_viewer.DrawPending(4);
        m_ready = 1;
    }
    ~Plant()
    {
        m_viewer.SetCustomRender(nullptr);
        m_render.reset();
        m_kernel.SetViewer(nullptr);
        m_kernel.SetRootPartition(nullptr);
        m_viewer.SetPartition(nullptr);
        m_partition->Unref();
    }
    // Makes the light's map anew; 1 when the kit holds it.
    int MakeMap()
    {
        m_render->InvalidateShadowMaps();
        m_render->UpdateLightsGuarded(1);
        const auto &items = m_render->GetLightItems();
        return !items.empty() && items[0]->m_shadow_state == ZurenderCustomRender::eSHADOW_VALID &&
               LiOpenGLShadowMapIsValid(items[0]->m_shader);
    }

    LcOaPartition *m_partition = nullptr;
    LcOpKernel m_kernel;
    LcOaOffscreenViewer m_viewer;
    std::unique_ptr<ZurenderCustomRender> m_render;
    int m_ready = 0;
};

std::map<std::uint64_t, std::unique_ptr<Plant>> s_plants;

Plant *PlantOf(std::uint64_t triangles)
{
    std::unique_ptr<Plant> &plant = s_plants[triangles];
    if (!plant)
        plant = std::make_unique<Plant>(triangles);
    return plant->m_ready ? plant.get() : nullptr;
}

void BM_ShadowMap2048(benchmark::State &state)
{
    Plant *plant = PlantOf(std::uint64_t(state.range(0)));
    if (!plant) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    for (auto _ : state)
        if (!plant->MakeMap()) {
            state.SkipWithError("no shadow map made");
            break;
        }
}
BENCHMARK(BM_ShadowMap2048)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_ViewerPicture2048(benchmark::State &state)
{
    Plant *plant = PlantOf(std::uint64_t(state.range(0)));
    if (!plant) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    LcOmDIBViewer picture(kMapSize, kMapSize, nullptr, nullptr);
    picture.SetPartition(plant->m_partition);
    picture.SetView(plant->m_viewer.GetNavigator());
    if (!picture.BeginImage()) {
        state.SkipWithError(picture.GetErrorText());
        return;
    }
    for (auto _ : state)
        picture.GLRender(static_cast<LcOpProgress *>(nullptr));
    picture.EndImage();
    picture.SetPartition(nullptr);
}
BENCHMARK(BM_ViewerPicture2048)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

// One frame of the plant in the 128 × 128 viewer with the light's map made,
// drawn through the shadow passes (hardware shading 2), beside the same
// frame without shadows (hardware shading 1, one pass per material).
void Frames(benchmark::State &state, int level)
{
    Plant *plant = PlantOf(std::uint64_t(state.range(0)));
    if (!plant) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    if (!plant->MakeMap()) {
        state.SkipWithError("no shadow map made");
        return;
    }
    plant->m_render->SetHardwareShading(level);
    plant->m_viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
    plant->m_viewer.DrawPending(1);
    for (auto _ : state) {
        plant->m_viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        plant->m_viewer.DrawPending(1);
    }
    plant->m_render->SetHardwareShading(2);
}

void BM_FrameShadowPasses(benchmark::State &state)
{
    Frames(state, 2);
}
BENCHMARK(BM_FrameShadowPasses)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_FrameWithoutShadows(benchmark::State &state)
{
    Frames(state, 1);
}
BENCHMARK(BM_FrameWithoutShadows)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    LcUWideStringBuffer plugins;
    plugins.SetFromUTF8String((base + "/plugins").c_str());
    LcOpDB::LoadPlugins(plugins.GetString(), 0);
    // The software rasteriser counts as accelerated, so that it makes maps.
    LcUSysRegistry::SetBoolean("OpenGL", "Treat Software As Accelerated", 1, 1);
    LcOpKernel::Initialise();
    LcOaPartition::Initialise();
    LcOaTransform::Initialise();
    LcOaLight::Initialise();
    LcOwLightsElement::Initialise();
    LcOwPrimitiveFlagsElement::Initialise();
    LcOwUtil::Initialise();
    ZurenderCustomShadowMaps::Initialise();
    LcOaViewer::Initialise();
    LcOmDIBViewer::Initialise();
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    layout.m_ours_width = 30;
    layout.m_peer_width = 34;
    const int result =
        BenchRatioReporter::RunAndPrint(argc, argv,
                                        {{"BM_ShadowMap2048/100000", "BM_ViewerPicture2048/100000"},
                                         {"BM_ShadowMap2048/200000", "BM_ViewerPicture2048/200000"},
                                         {"BM_ShadowMap2048/400000", "BM_ViewerPicture2048/400000"},
                                         {"BM_FrameShadowPasses/100000", "BM_FrameWithoutShadows/100000"},
                                         {"BM_FrameShadowPasses/200000", "BM_FrameWithoutShadows/200000"},
                                         {"BM_FrameShadowPasses/400000", "BM_FrameWithoutShadows/400000"}},
                                        layout);
    s_plants.clear();
    LcOmDIBViewer::Terminate();
    LcOaViewer::Terminate();
    ZurenderCustomShadowMaps::Terminate();
    LcOwUtil::Terminate();
    LcOwPrimitiveFlagsElement::Terminate();
    LcOwLightsElement::Terminate();
    LcOaLight::Terminate();
    LcOaTransform::Terminate();
    LcOaPartition::Terminate();
    LcOpKernel::Terminate();
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
