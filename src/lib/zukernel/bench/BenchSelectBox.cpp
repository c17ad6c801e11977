// A rubber-band box over a plant-like grid of boxes (50 × 50, 71 × 71 and
// 100 × 100: about 2,500, 5,000 and 10,000 parts, the last 120,000
// triangles) seen face on in a 512 × 512 off-screen viewer,
// the box over the middle half of the window (about 2,500 parts wholly
// inside, more touched). BM_SelectBoxContained and BM_SelectBoxTouched run
// the select tool's box selection with the geometry behaviour: the pick,
// the per-item count, the selected level of each item, the reduction to the
// fewest links and the selection change. Beside them the peer a user would
// pick: the viewer's bare box pick of the same box, what the box costs
// before anything is selected. BM_PlainPickBoxContained is that bare pick
// asking for the fragments wholly inside, which tests the primitives of
// those the box's edge crosses; its peer is the bare pick of all touched.
// The contained box selection is also set beside the bare contained pick,
// the same pick it starts with.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "../tests/tool/ToolTestKernel.h"
#include "BenchRatioReporter.h"
#include "box/LcLBox2f.h"
#include "container/LcUPtrVector.h"
#include "driver/LcNvNavigator.h"
#include "fragment/LcOaFragment.h"
#include "light/LcOaLight.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "tool/LcOpSelectTool.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"

namespace
{

constexpr int kSize = 512;

struct Plant
{
    explicit Plant(int grid)
    {
        LcOpKernelTool::Initialise();
        LcOpSelectTool::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        viewer = std::make_unique<LcOpOffscreenKernelToolViewer>();
        if (!viewer->Create(kSize, kSize))
            return;
        kernel = std::make_unique<tooltest::ToolKernel>(viewer.get());
        viewer->Attach(kernel.get());
        LcOpModel *model = modeltest::MakeBoxModel(u"plant", LcLPos3f(0, 0, 0), LcLPos3f(0.8, 0.8, 0.8),
                                                   LcLVec3f(0.3, 0.4, 0.8));
        for (int i = 0; i < grid; ++i)
            for (int j = 0; j < grid; ++j)
                if (i || j)
                    model->GetPartition()->AddChild(new modeltest::BoxGeometry(
                        LcLPos3f(i, j, 0), LcLPos3f(i + 0.8, j + 0.8, 0.8), LcLVec3f(0.3, 0.4, 0.8)));
        kernel->Show({model});
        // Far enough that the whole grid is in view.
        LcNvNavigator *navigator = viewer->GetNavigator();
        LcNvCamera *camera = navigator->BeginEditing()->EditCamera();
        camera->SetPosition(LcLPos3f(grid * 0.5, grid * 0.5, grid * 1.3));
        camera->SetRotation(LcLRotation3f(0, 0, 0, 1));
        navigator->EndEditing(1);
        viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        viewer->DrawPending(50);
        ready = 1;
    }
    ~Plant()
    {
        kernel.reset();
        viewer.reset();
    }

    std::unique_ptr<LcOpOffscreenKernelToolViewer> viewer;
    std::unique_ptr<tooltest::ToolKernel> kernel;
    LcLBox2f box{LcLPos2f(0.25f, 0.25f), LcLPos2f(0.75f, 0.75f)};
    int ready = 0;
};

// One plant per grid size, made once for the run.
std::map<int, Plant *> s_plants;

Plant &GetPlant(int grid)
{
    Plant *&plant = s_plants[grid];
    if (!plant)
        plant = new Plant(grid);
    return *plant;
}

void SelectBox(benchmark::State &state, unsigned modifiers)
{
    Plant &plant = GetPlant((int)state.range(0));
    if (!plant.ready) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LcOpSelectTool::DoSelectBox(plant.kernel.get(), plant.box, modifiers,
                                                             LcOpSelectProps::eGEOMETRY));
    const LcOpSelection *selection = plant.kernel->GetSelection();
    if (!selection || selection->IsNoneSelected())
        state.SkipWithError("the box selected nothing");
    else
        state.counters["items"] = selection->GetNumPaths();
}

void BM_SelectBoxContained(benchmark::State &state)
{
    SelectBox(state, 0);
}
BENCHMARK(BM_SelectBoxContained)->Arg(50)->Arg(71)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectBoxTouched(benchmark::State &state)
{
    SelectBox(state, 1);
}
BENCHMARK(BM_SelectBoxTouched)->Arg(50)->Arg(71)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainPickBox(benchmark::State &state, int contained)
{
    Plant &plant = GetPlant((int)state.range(0));
    if (!plant.ready) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    LcUPtrVector<LcOaFragment> fragments;
    for (auto _ : state)
        benchmark::DoNotOptimize(plant.viewer->PickBoxIntersecting(&fragments, plant.box, contained, 0));
    state.counters["fragments"] = fragments.Size();
}

void BM_PlainPickBox(benchmark::State &state)
{
    PlainPickBox(state, 0);
}
BENCHMARK(BM_PlainPickBox)->Arg(50)->Arg(71)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainPickBoxContained(benchmark::State &state)
{
    PlainPickBox(state, 1);
}
BENCHMARK(BM_PlainPickBoxContained)->Arg(50)->Arg(71)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_ours_width = 36;
    layout.m_peer_width = 40;
    layout.m_unit = "ms";
    int result = BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_SelectBoxContained/50/real_time", "BM_PlainPickBoxContained/50/real_time"},
         {"BM_SelectBoxContained/71/real_time", "BM_PlainPickBoxContained/71/real_time"},
         {"BM_SelectBoxContained/100/real_time", "BM_PlainPickBoxContained/100/real_time"},
         {"BM_SelectBoxContained/100/real_time", "BM_PlainPickBox/100/real_time"},
         {"BM_SelectBoxTouched/100/real_time", "BM_PlainPickBox/100/real_time"},
         {"BM_PlainPickBoxContained/100/real_time", "BM_PlainPickBox/100/real_time"}},
        layout);
    for (auto &entry : s_plants)
        delete entry.second;
    return result;
}
