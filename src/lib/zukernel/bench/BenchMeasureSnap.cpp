// The measure tool's work on every pointer move while it snaps: a pick five
// pixels wide that prefers a corner, the snapped point projected back to
// its pixel and the system pointer read and set. The model is a plant-like
// grid of 100 × 100 boxes (10,000 parts, 120,000 triangles) seen face on in
// a 512 × 512 off-screen viewer; the pointer walks over the corners of the
// middle rows. Beside it the peer a user would pick: the viewer's plain
// one-pixel pick under the same pointer, what hovering costs without
// snapping.

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "../tests/tool/ToolTestKernel.h"
#include "BenchRatioReporter.h"
#include "camera/LcNvCamera.h"
#include "driver/LcNvNavigator.h"
#include "frustum/LcLFrustum3f.h"
#include "light/LcOaLight.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "tool/LcOpMeasureTool.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"

namespace
{

constexpr int kGrid = 100;
constexpr int kSize = 512;

class SnapKernel : public tooltest::ToolKernel
{
public:
    using tooltest::ToolKernel::ToolKernel;
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOpGlobalProps m_props;
};

// A host whose pointer is where it was last put.
class HostMeasureTool : public LcOpMeasureTool
{
public:
    using LcOpMeasureTool::LcOpMeasureTool;
    int SetCursorPos(LcOpKernelViewer *, int x, int y) override
    {
        m_x = x;
        m_y = y;
        return 1;
    }
    int GetCursorPos(LcOpKernelViewer *, int *x, int *y) override
    {
        *x = m_x;
        *y = m_y;
        return 1;
    }
    int m_x = 0;
    int m_y = 0;
};

struct Plant
{
    Plant()
    {
        LcOpKernelTool::Initialise();
        LcOpMeasureTool::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        viewer = std::make_unique<LcOpOffscreenKernelToolViewer>();
        if (!viewer->Create(kSize, kSize))
            return;
        kernel = std::make_unique<SnapKernel>(viewer.get());
        viewer->Attach(kernel.get());
        // Boxes 0.8 wide on a grid of 1, so that each has corners of its own.
        LcOpModel *model = modeltest::MakeBoxModel(u"plant", LcLPos3f(0, 0, 0), LcLPos3f(0.8, 0.8, 0.8),
                                                   LcLVec3f(0.3, 0.4, 0.8));
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                if (i || j)
                    model->GetPartition()->AddChild(new modeltest::BoxGeometry(
                        LcLPos3f(i, j, 0), LcLPos3f(i + 0.8, j + 0.8, 0.8), LcLVec3f(0.3, 0.4, 0.8)));
        kernel->Show({model});
        tool = std::make_unique<HostMeasureTool>(kernel.get());
        kernel->SetTool(LcOpKernelTool::eMEASURE_POINT_TO_POINT, nullptr);
        kernel->m_props.m_measure.m_snap_style = 1;
        // Near enough that a box spans about 20 pixels.
        LcNvNavigator *navigator = viewer->GetNavigator();
        LcNvCamera *camera = navigator->BeginEditing()->EditCamera();
        camera->SetPosition(LcLPos3f(kGrid * 0.5, kGrid * 0.5, 30.0));
        camera->SetRotation(LcLRotation3f(0, 0, 0, 1));
        navigator->EndEditing(1);
        viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        viewer->DrawPending(50);
        // Pixels a few pixels beside the corners of the boxes in the middle.
        LcLFrustum3f frustum;
        viewer->GetAspectMappedCamera().Frustum(&frustum, 0.0);
        for (int i = kGrid / 2 - 4; i < kGrid / 2 + 4; ++i)
            for (int j = kGrid / 2 - 4; j < kGrid / 2 + 4; ++j) {
                const LcLPos3f clip = LcLPos3f(i + 0.8, j + 0.8, 0.8) * frustum.GetMatrix();
                pixels.emplace_back((int)((clip[0] + 1.0) * kSize * 0.5) - 2,
                                    (int)((clip[1] + 1.0) * kSize * 0.5) - 2);
            }
        ready = 1;
    }
    ~Plant()
    {
        tool.reset();
        kernel.reset();
        viewer.reset();
    }

    std::unique_ptr<LcOpOffscreenKernelToolViewer> viewer;
    std::unique_ptr<SnapKernel> kernel;
    std::unique_ptr<HostMeasureTool> tool;
    std::vector<std::pair<int, int>> pixels;
    int ready = 0;
};

Plant *s_plant = nullptr;

Plant &GetPlant()
{
    if (!s_plant)
        s_plant = new Plant;
    return *s_plant;
}

void BM_MeasureSnapMove(benchmark::State &state)
{
    Plant &plant = GetPlant();
    if (!plant.ready) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    size_t k = 0;
    for (auto _ : state) {
        const std::pair<int, int> &p = plant.pixels[k++ % plant.pixels.size()];
        // The hand moves to p; the system pointer stands off it by the
        // offset the last snap left.
        HostMeasureTool &tool = *plant.tool;
        tool.m_x = p.first - tool.GetOffsetX();
        tool.m_y = p.second - tool.GetOffsetY();
        benchmark::DoNotOptimize(tool.MouseMove(plant.viewer.get(), 0, tool.m_x, tool.m_y, 0.0));
    }
    if (plant.tool->GetOffsetX() == 0 && plant.tool->GetOffsetY() == 0)
        state.SkipWithError("the pointer never snapped");
}
BENCHMARK(BM_MeasureSnapMove)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainPickPixel(benchmark::State &state)
{
    Plant &plant = GetPlant();
    if (!plant.ready) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    size_t k = 0;
    LcLPos3f point;
    for (auto _ : state) {
        const std::pair<int, int> &p = plant.pixels[k++ % plant.pixels.size()];
        benchmark::DoNotOptimize(plant.viewer->PickPixel(p.first, p.second, 1.0, 1, &point, 0, 0));
    }
}
BENCHMARK(BM_PlainPickPixel)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    int result = BenchRatioReporter::RunAndPrint(
        argc, argv, {{"BM_MeasureSnapMove/real_time", "BM_PlainPickPixel/real_time"}});
    delete s_plant;
    return result;
}
