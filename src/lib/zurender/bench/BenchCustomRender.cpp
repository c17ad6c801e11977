// Frames of a headless review viewer over a grid of boxes (12 triangles
// each, on one plane), drawn with the module's custom render, every box
// with one of 50 plain materials, beside the same frames drawn by the
// viewer alone, at 1,000, 2,000 and 4,000 boxes, in milliseconds a frame,
// with the ratios printed.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"

#include "lishaddb.h"
#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"

#include "custom/ZurenderCustomRender.h"
#include "driver/LcNvNavigator.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwVistrelElement.h"
#include "geomnode/LcOaGeometry.h"
#include "kernel/LcOpKernel.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"
#include "attribute/LcOaTransform.h"
#include "attribute/LcOaMaterial.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaOffscreenViewer.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace
{

constexpr int kMaterials = 50, kSize = 512;

// A box of side s at (x, y, 0), with its normals.
class BoxNode : public LcOaGeometry
{
public:
    BoxNode(double x, double y, double s) : m_x(x), m_y(y), m_h(0.5 * s) {}

    void Generate() override
    {
        Begin(1, 36);
        const double h = m_h;
        auto corner = [&](int i) {
            return LcLPos3f(m_x + ((i & 1) ? h : -h), m_y + ((i & 2) ? h : -h), (i & 4) ? h : -h);
        };
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                             {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
        for (int f = 0; f < 6; ++f)
            for (int k : {0, 1, 2, 0, 2, 3}) {
                Normal(LcLUnitVec3f(normals[f][0], normals[f][1], normals[f][2]));
                TriangleVertex(corner(quads[f][k]));
            }
        End();
    }

private:
    double m_x, m_y, m_h;
};

// A grid of boxes in a review kernel with an off-screen viewer over it, the
// boxes' materials assigned through the module's element.
class Grid
{
public:
    explicit Grid(int boxes)
    {
        m_partition = new LcOaPartition;
        m_partition->Ref();
        int side = 1;
        while (side * side < boxes)
            ++side;
        std::vector<LcOaNode *> nodes;
        for (int i = 0; i < boxes; ++i) {
            nodes.push_back(new BoxNode(i % side - 0.5 * side, i / side - 0.5 * side, 0.6));
            m_partition->AddChild(nodes.back());
        }
        m_ok = m_partition->Update(LcOaPartition::eUPDATE_ALL) == 1;
        m_viewer = std::make_unique<LcOaOffscreenViewer>();
        m_ok = m_ok && m_viewer->Create(kSize, kSize);
        if (!m_ok)
            return;
        m_kernel = std::make_unique<LcOpKernel>(m_viewer.get());
        m_kernel->SetRootPartition(m_partition);
        m_viewer->SetPartition(m_partition);
        m_viewer->SetPolicy(LcOcRenderTraversal::ePOLICY_NEVER);
        LcNvNavigator *nav = m_viewer->GetNavigator();
        LcNvViewPoint vp = nav->GetViewPoint();
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(0.0, 0.0, 1.2 * side));
        camera.SetHeightField(0.8);
        camera.SetAspectRatio(1.0);
        camera.SetNear(0.1);
        camera.SetFar(10.0 * side);
        vp.SetCamera(camera);
        vp.SetLighting(LcNvViewPoint::eLIGHTING_HEADLIGHT);
        vp.SetRenderStyle(LcNvViewPoint::eTEXTURED);
        nav->SetViewPoint(vp);
        for (int m = 0; m < kMaterials; ++m) {
            LcOaVistrelMaterial description;
            auto *colour = new LcOaShader;
            colour->SetName("plain");
            colour->AddColorArg("colour", (m % 5) / 4.0, (m / 5 % 5) / 4.0, (m / 25) / 2.0);
            description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
            _LtMaterial *material = LcOwUtil::MakeMaterial(description);
            const std::string name = "M" + std::to_string(m);
            _LtEntity *entity = material ? LiEntityCreateMaterial(name.c_str(), material) : nullptr;
            if (material)
                LiMaterialDestroy(material);
            if (entity) {
                LcOwVistrelElement::DeltaAddMaterial(m_kernel.get(), entity);
                LiEntityDestroy(entity);
            }
        }
        for (int i = 0; i < boxes; ++i)
            LcOwVistrelElement::DeltaAddMapping(m_kernel.get(),
                                                ("M" + std::to_string(i % kMaterials)).c_str(),
                                                nodes[(size_t)i]->GetFirstInstance());
    }
    ~Grid()
    {
        if (m_viewer)
            m_viewer->SetCustomRender(nullptr);
        m_render.reset();
        m_kernel.reset();
        m_viewer.reset();
        m_partition->Unref();
    }

    void Module(int on)
    {
        if (on && !m_render)
            m_render = std::make_unique<ZurenderCustomRender>(m_kernel.get());
        m_viewer->SetCustomRender(on ? m_render.get() : nullptr);
    }
    void Frame()
    {
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        m_viewer->DrawPending(1);
    }

    bool m_ok = false;
    LcOaPartition *m_partition = nullptr;
    std::unique_ptr<LcOaOffscreenViewer> m_viewer;
    std::unique_ptr<LcOpKernel> m_kernel;
    std::unique_ptr<ZurenderCustomRender> m_render;
};

std::map<int, std::unique_ptr<Grid>> s_grids;

Grid *GetGrid(int boxes)
{
    auto &grid = s_grids[boxes];
    if (!grid)
        grid = std::make_unique<Grid>(boxes);
    return grid->m_ok ? grid.get() : nullptr;
}

void Frames(benchmark::State &state, int module)
{
    Grid *grid = GetGrid((int)state.range(0));
    if (!grid) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    grid->Module(module);
    grid->Frame(); // the first frame makes the materials
    for (auto _ : state)
        grid->Frame();
    grid->Module(0);
}

void BM_FrameWithModule(benchmark::State &state)
{
    Frames(state, 1);
}
BENCHMARK(BM_FrameWithModule)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_FrameViewerAlone(benchmark::State &state)
{
    Frames(state, 0);
}
BENCHMARK(BM_FrameViewerAlone)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    LcUWideStringBuffer plugins;
    plugins.SetFromUTF8String((base + "/plugins").c_str());
    LcOpDB::LoadPlugins(plugins.GetString(), 0);
    LcUTime::Initialise();
    LcOaViewer::Initialise();
    LcOaTransform::Initialise();
    LcOaMaterial::Initialise();
    LcOaPartition::Initialise();
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    LcOwLightsElement::Initialise();
    LcOwPrimitiveFlagsElement::Initialise();
    LcOwUtil::Initialise();
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    layout.m_ours_width = 28;
    layout.m_peer_width = 28;
    const int result =
        BenchRatioReporter::RunAndPrint(argc, argv,
                                        {{"BM_FrameWithModule/1000", "BM_FrameViewerAlone/1000"},
                                         {"BM_FrameWithModule/2000", "BM_FrameViewerAlone/2000"},
                                         {"BM_FrameWithModule/4000", "BM_FrameViewerAlone/4000"}},
                                        layout);
    s_grids.clear();
    LcOwUtil::Terminate();
    LcOwPrimitiveFlagsElement::Terminate();
    LcOwLightsElement::Terminate();
    LcOwVistrelElement::Terminate();
    LcOpKernel::Terminate();
    LcOaPartition::Terminate();
    LcOaMaterial::Terminate();
    LcOaTransform::Terminate();
    LcOaViewer::Terminate();
    LcUTime::Terminate();
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
