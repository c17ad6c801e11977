// The render to a file of the synthetic plant at 768 × 576 with the ray
// tracer, as the render-to-file panel writes it (the view rendered through
// the framework's renderer into a JPEG beside its target, then renamed),
// beside what a user would do without it: the same view rendered into an
// image as the bar's render keeps it, written as a PPM and compressed by
// `cjpeg -quality 90`. The plant at three doubling sizes; milliseconds, the
// ratio printed, and the road's wall time (build the session, render to
// the file) printed once for each size.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvwin.h"
#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"

#include "BenchRatioReporter.h"
#include "BenchWidgetLayer.h"
#include "TkPlantBuilder.h"

#include "CWidgets/LfRenderViewToFile.h"
#include "Utils/LcGuiWaitScope.h"
#include "kernel/LcOpKernel.h"
#include "partition/LcOaPartition.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace
{
constexpr int kWidth = 768, kHeight = 576;
constexpr LtNat32 kRayTrace = 0x890001, kViewMethod = 0xB08014, kViewWidth = 0xB08015, kViewHeight = 0xB08016,
                  kRenderAction = 0xB08001, kFullRender = 0x840000;

std::string g_folder;

// The plant of about triangles triangles in a kit session of the module,
// and a session view looking down on it from a corner, drawn by the
// image driver with the ray tracer at 768 × 576.
struct Plant
{
    explicit Plant(std::uint64_t triangles) : m_session(&m_kernel, &m_facade)
    {
        const auto start = std::chrono::steady_clock::now();
        TkPlantBuilder builder;
        m_partition = builder.Build(triangles);
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        m_kernel.SetRootPartition(m_partition);
        m_facade.m_state = &m_kernel;
        m_session.ForceProceduralPrimitivesOff(1);
        if (!m_session.GetLtSession() || !m_session.BuildGeometry(m_partition->GetTravRoot()))
            return;
        const LcLBox3f box = m_partition->GetBoundingBox();
        const LcLPos3f c = box.GetCenter();
        const LcLVec3f d = box.GetMax() - box.GetMin();
        const double eye[3] = {c[0] + 0.9 * d[0], c[1] - 1.1 * d[1], c[2] + 0.8 * d.Length()};
        const double at[3] = {c[0], c[1], c[2]}, up[3] = {0, 0, 1};
        LtView camera = LiViewCreate();
        LiViewSetPinhole(camera, eye, at, up, 2, 45);
        m_view = LiEntityCreateSessionView("plant", m_session.GetLtSession(),
                                           LiDriverFindFromName("lidrvimg"), nullptr, camera);
        LiViewDestroy(camera);
        if (!m_view)
            return;
        const LtData method = RlDataNat32(kRayTrace, LtTypeEnum), w = RlDataNat32(kWidth),
                     h = RlDataNat32(kHeight);
        LiEntitySetVariable(m_view, kViewMethod, &method);
        LiEntitySetVariable(m_view, kViewWidth, &w);
        LiEntitySetVariable(m_view, kViewHeight, &h);
        m_build_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        m_triangles = builder.GetTriangles();
        m_ready = true;
    }
    ~Plant()
    {
        if (m_view)
            LiEntityDestroy(m_view);
        m_session.DestroyGeometry();
        m_kernel.SetRootPartition(nullptr);
        if (m_partition)
            m_partition->Unref();
    }
    // The panel's road: a copy of the view into a JPEG through the
    // framework's renderer (the panel renders a copy, so the view keeps its
    // own driver and device). 0 when the file was written.
    unsigned RenderToFile(const std::string &path) const
    {
        _LtEntity *copy = LiEntityCopy(m_view, nullptr);
        if (!copy)
            return 2;
        const unsigned status =
            LfRenderViewToFile(copy, LiDriverFindFromName("lidrvjpg"), false, kWidth, kHeight, path, nullptr);
        LiEntityDestroy(copy);
        return status;
    }
    // The bar's picture of the view as a PPM, then cjpeg of it; true when
    // the JPEG was written.
    bool RenderAndCompress(const std::string &path) const
    {
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        LtImage image = LiImageCreate();
        image->width = kWidth;
        image->height = kHeight;
        if (LiImageAllocateData(image) & 2) {
            LiImageDestroy(image);
            return false;
        }
        const LtData target = RlDataPointer(image);
        LiDriverSet(driver);
        LiDriverSetControl(driver, kLiControlDriverImage, &target);
        LtData request[1] = {RlDataNat32(kFullRender)};
        bool rendered = false;
        {
            // As the bar renders on the GUI thread: the ray tracer's
            // workers get the default answer to their notices.
            LcGuiWaitScope waiting;
            rendered = !(LiEntityAction(m_view, kRenderAction, request) & 2);
        }
        const std::string ppm = path + ".ppm";
        {
            const size_t pixel = RlImagePixelBytes(image->depth ? image->depth : 24);
            const size_t stride = image->stride ? image->stride : kWidth * pixel;
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    out.write(reinterpret_cast<const char *>(image->data + y * stride + x * pixel), 3);
        }
        LiImageDestroy(image);
        return rendered &&
               std::system(("cjpeg -quality 90 '" + ppm + "' > '" + path + "' 2>/dev/null").c_str()) == 0;
    }

    LcOpKernel m_kernel;
    ZurenderStateFacade m_facade;
    ZurenderSession m_session;
    LcOaPartition *m_partition = nullptr;
    _LtEntity *m_view = nullptr;
    double m_build_ms = 0;
    std::uint64_t m_triangles = 0;
    bool m_ready = false;
};

std::map<std::int64_t, std::unique_ptr<Plant>> s_plants;

Plant *PlantOf(std::int64_t triangles)
{
    std::unique_ptr<Plant> &plant = s_plants[triangles];
    if (!plant) {
        plant = std::make_unique<Plant>(std::uint64_t(triangles));
        if (plant->m_ready) {
            const auto start = std::chrono::steady_clock::now();
            const unsigned status = plant->RenderToFile(g_folder + "/road.jpg");
            const double render =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::printf("road, plant of %llu triangles: session %.0f ms, render to file %.0f ms (status %u), "
                        "wall %.0f ms\n",
                        static_cast<unsigned long long>(plant->m_triangles), plant->m_build_ms, render,
                        status, plant->m_build_ms + render);
        }
    }
    return plant->m_ready ? plant.get() : nullptr;
}

void BM_RenderToFile(benchmark::State &state)
{
    Plant *plant = PlantOf(state.range(0));
    if (!plant) {
        state.SkipWithError("the plant's session did not build");
        return;
    }
    for (auto _ : state)
        if (plant->RenderToFile(g_folder + "/panel.jpg") != 0) {
            state.SkipWithError("the render to file failed");
            return;
        }
}
BENCHMARK(BM_RenderToFile)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderThenCjpeg(benchmark::State &state)
{
    Plant *plant = PlantOf(state.range(0));
    if (!plant) {
        state.SkipWithError("the plant's session did not build");
        return;
    }
    for (auto _ : state)
        if (!plant->RenderAndCompress(g_folder + "/peer.jpg")) {
            state.SkipWithError("the render or cjpeg failed");
            return;
        }
}
BENCHMARK(BM_RenderThenCjpeg)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchWithWidgetLayer("BenchRenderToFile", [&](const std::string &folder) {
        g_folder = folder;
        BenchRatioReporter::Layout layout;
        layout.m_unit = "ms";
        layout.m_ours_width = 26;
        layout.m_peer_width = 28;
        const int result = BenchRatioReporter::RunAndPrint(
            argc, argv,
            {{"BM_RenderToFile/25000/iterations:3", "BM_RenderThenCjpeg/25000/iterations:3"},
             {"BM_RenderToFile/50000/iterations:3", "BM_RenderThenCjpeg/50000/iterations:3"},
             {"BM_RenderToFile/100000/iterations:3", "BM_RenderThenCjpeg/100000/iterations:3"}},
            layout);
        s_plants.clear();
        return result;
    });
}
