// A drag move over the 3D view: the view drop zone's tracking (a pick of
// radius 5 at the pointer, the item resolved, the selection written when it
// changed) over the synthetic plant at three doubling sizes, beside the
// viewer's own PickPixel at the same points, which is what a user's click
// costs. The pointer walks a grid of points across the view so that the
// item under it changes (the share of points with an item under them is
// printed as "hits"). Microseconds, with the ratio printed.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"
#include "TkPlantBuilder.h"

#include "attribute/LcOaTransform.h"
#include "driver/LcNvNavigator.h"
#include "kernel/LcOpKernel.h"
#include "panels/ZurenderViewDropZone.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "selection/LcOpSelection.h"
#include "session/ZurenderStateFacade.h"
#include "string/LcUWideStringBuffer.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace
{

constexpr int kSize = 256;
constexpr int kGrid = 8;

// The plant of about triangles triangles under a kernel whose viewer is an
// off-screen one looking down on it, drawn once, and the view's zone.
struct Plant
{
    explicit Plant(std::uint64_t triangles)
    {
        TkPlantBuilder builder;
        m_partition = builder.Build(triangles);
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        m_kernel.SetRootPartition(m_partition);
        if (!m_viewer.Create(kSize, kSize))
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
        nav->SetViewPoint(vp);
        m_viewer.SetPartition(m_partition);
        m_kernel.SetViewer(&m_viewer);
        Draw();
        m_facade.m_state = &m_kernel;
        m_zone = new ZurenderViewDropZone(&m_facade);
        m_ready = 1;
    }
    ~Plant()
    {
        if (m_zone)
            m_zone->Release();
        m_kernel.SetViewer(nullptr);
        m_kernel.SetRootPartition(nullptr);
        m_viewer.SetPartition(nullptr);
        m_partition->Unref();
    }
    // Draws the plant, its viewer's context current: picks read what the
    // last frame drew.
    void Draw()
    {
        m_viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        m_viewer.DrawPending(4);
    }
    // The i-th point of a grid over the view's middle (window pixels,
    // origin top left).
    static QPoint Point(int i)
    {
        const int k = i % (kGrid * kGrid);
        return QPoint(kSize / 8 + (k % kGrid) * kSize * 3 / (4 * kGrid),
                      kSize / 8 + (k / kGrid) * kSize * 3 / (4 * kGrid));
    }

    LcOaPartition *m_partition = nullptr;
    LcOpKernel m_kernel;
    LcOaOffscreenViewer m_viewer;
    ZurenderStateFacade m_facade;
    ZurenderViewDropZone *m_zone = nullptr;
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

void BM_DropZoneTrack(benchmark::State &state)
{
    Plant *plant = PlantOf(std::uint64_t(state.range(0)));
    if (!plant) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    plant->Draw();
    // The drag entered: the user's selection is saved.
    plant->m_zone->SaveSelection();
    int i = 0, hits = 0;
    for (auto _ : state) {
        const QPoint p = Plant::Point(i++);
        hits += plant->m_zone->TrackTarget(p.x(), p.y());
    }
    plant->m_zone->RestoreSelection(1);
    state.counters["hits"] = double(hits) / double(i ? i : 1);
}
BENCHMARK(BM_DropZoneTrack)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMicrosecond);

void BM_ViewerPickPixel(benchmark::State &state)
{
    Plant *plant = PlantOf(std::uint64_t(state.range(0)));
    if (!plant) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    plant->Draw();
    int i = 0, hits = 0;
    for (auto _ : state) {
        const QPoint p = Plant::Point(i++);
        LcLPos3f point;
        hits += plant->m_viewer.PickPixel(p.x(), kSize - p.y() - 1, ZurenderViewDropZone::kPickRadius, 1,
                                          &point, ZurenderViewDropZone::kPickBits,
                                          ZurenderViewDropZone::kPickProperties) != nullptr;
    }
    state.counters["hits"] = double(hits) / double(i ? i : 1);
}
BENCHMARK(BM_ViewerPickPixel)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    LcUWideStringBuffer plugins;
    plugins.SetFromUTF8String((base + "/plugins").c_str());
    LcOpDB::LoadPlugins(plugins.GetString(), 0);
    LcOpKernel::Initialise();
    LcOaPartition::Initialise();
    LcOaTransform::Initialise();
    LcOaViewer::Initialise();
    BenchRatioReporter::Layout layout;
    layout.m_unit = "us";
    layout.m_ours_width = 30;
    layout.m_peer_width = 30;
    const int result =
        BenchRatioReporter::RunAndPrint(argc, argv,
                                        {{"BM_DropZoneTrack/100000", "BM_ViewerPickPixel/100000"},
                                         {"BM_DropZoneTrack/200000", "BM_ViewerPickPixel/200000"},
                                         {"BM_DropZoneTrack/400000", "BM_ViewerPickPixel/400000"}},
                                        layout);
    s_plants.clear();
    LcOaViewer::Terminate();
    LcOaTransform::Terminate();
    LcOaPartition::Terminate();
    LcOpKernel::Terminate();
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
