// The ray-trace core's shaded preview of the road's scene beside POV-Ray
// 3.7 tracing the same meshes through the same camera, in one run: the
// box, a sphere of about 100k triangles and the floor at 1024 x 768, one
// eye ray a pixel, no anti-aliasing, no lights; and the full ray tracer's
// adaptive pass beside POV-Ray's adaptive anti-aliasing (+AM2 +A0.125
// +R4). Each on one thread, and on 16: our 16 standard workers beside
// POV-Ray's +WT16. Ours is LiExecute and the terminate after it: the
// octree the last pass kept is taken again, as for every pass over an
// unchanged scene (the primitives' change stamps say it may be);
// the "Rebuilt" runs free the kept octree after each pass, so that every
// pass builds and refines its own, as after a change of the scene.
// POV-Ray's time is the trace time it reports itself (parsing, where its
// meshes' bounding trees are made, and bounding left out).
// TK_BENCH_RAY_WIDTH and TK_BENCH_RAY_HEIGHT set the image size.
#include "BenchRatio.h"
#include "RoadScene.h"
#include "TkTestRunProgram.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "ligeom.h"
#include "limultit.h"
#include "mt_vars.h"
#include "lipoly.h"
#include "liview.h"
#include "rc_api.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {
        {"BM_RayPreviewRoad/iterations:3/manual_time", "BM_PovRayRoad/iterations:3/manual_time"},
        {"BM_RayFullRoad/iterations:3/manual_time", "BM_PovRayRoadAdaptive/iterations:3/manual_time"},
        {"BM_RayPreviewRoad16/iterations:3/manual_time", "BM_PovRayRoad16/iterations:3/manual_time"},
        {"BM_RayPreviewRoad16Rebuilt/iterations:3/manual_time", "BM_PovRayRoad16/iterations:3/manual_time"},
        {"BM_RayFullRoad16/iterations:3/manual_time", "BM_PovRayRoadAdaptive16/iterations:3/manual_time"}};
}

namespace
{

LtNat32 Size(const char *name, LtNat32 fallback)
{
    const char *text = std::getenv(name);
    const long n = text ? std::atol(text) : 0;
    return n > 0 && n < 16384 ? LtNat32(n) : fallback;
}

// A unit sphere at (1.2, 1, 0) of the given slices and stacks (quads,
// with triangle fans at the poles), wound counter-clockwise from outside.
RoadMesh FineSphere(int slices, int stacks)
{
    RoadMesh m;
    m.name = "fine sphere";
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j) {
            const double theta = kPi * i / stacks, phi = 2 * kPi * j / slices;
            const double n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta),
                                 -std::sin(theta) * std::sin(phi)};
            m.positions.insert(m.positions.end(), {1.2 + n[0], 1 + n[1], n[2]});
            m.normals.insert(m.normals.end(), n, n + 3);
        }
    auto at = [&](int i, int j) { return LtNat32(i * (slices + 1) + j); };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            if (i == 0) {
                m.counts.push_back(3);
                m.indices.insert(m.indices.end(), {at(0, j), at(1, j), at(1, j + 1)});
            } else if (i == stacks - 1) {
                m.counts.push_back(3);
                m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
            } else {
                m.counts.push_back(4);
                m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    return m;
}

struct Scene
{
    RoadCamera camera;
    std::vector<RoadMesh> meshes;
    std::vector<LtPrimitive> primitives;
    LtReference *list = nullptr;
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    bool ready = false;
};

Scene &TheScene()
{
    static Scene scene;
    if (scene.ready)
        return scene;
    scene.ready = true;
    scene.camera.width = Size("TK_BENCH_RAY_WIDTH", 1024);
    scene.camera.height = Size("TK_BENCH_RAY_HEIGHT", 768);
    scene.meshes = {RoadBox(), FineSphere(256, 200), RoadFloor()};
    // The kit again, with the modules the preview runs over.
    LiSystemTerminate();
    LiSystemInitialise();
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry, LiEntryView,
          LiEntryMultiThread, LiEntryStandardRenderer, LiEntryRayTraceCore, LiEntryRayTraceFull})
        LiInstallModule(entry);
    LiSystemStart();
    for (const RoadMesh &mesh : scene.meshes)
        scene.primitives.push_back(RoadPrimitive(mesh));
    scene.list = LiPrimitiveListCreate(LtNat32(scene.primitives.size()), scene.primitives.data());
    LiPrimitiveListSet(scene.list);
    const RoadCamera &c = scene.camera;
    LiViewSetPinhole(nullptr, c.from, c.to, c.up, 2, c.angle);
    LiViewSetResolution(nullptr, c.width, c.height, 1.0);
    LiViewSetClipping(nullptr, 0.1, 100);
    scene.driver = LiDriverFindFromName("lidrvimg");
    LiDriverSet(scene.driver);
    const LtData origin = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(kLiControlDriverSetAtOrigin, &origin);
    scene.image = LiImageCreate();
    scene.image->width = c.width;
    scene.image->height = c.height;
    LiImageAllocateData(scene.image);
    LiDriverDisplayBegin(scene.driver);
    const LtData value = RlDataPointer(scene.image);
    LiDriverSetControl(scene.driver, kLiControlDriverImage, &value);
    return scene;
}

size_t Triangles(const Scene &scene)
{
    size_t n = 0;
    for (const RoadMesh &m : scene.meshes)
        for (LtNat32 count : m.counts)
            n += count - 2;
    return n;
}

// Workers 0: the pass runs on the calling thread. Rebuilt: the octree
// terminate keeps is freed after every pass.
void RunOurs(benchmark::State &state, LtNat32 pass, LtInt32 workers = 0, bool rebuilt = false)
{
    Scene &scene = TheScene();
    const LtData count = RlDataNat32(LtNat32(workers), LtTypeInt32);
    LiControlSet(0x520001, &count);
    RlMultiThreadSetWorkers(workers > 0 ? RlMultiThreadStandardWorkers() : nullptr);
    struct Back
    {
        ~Back() { RlMultiThreadSetWorkers(nullptr); }
    } back;
    // Every timed pass of the kept runs finds the octree of an earlier pass;
    // no pass of the rebuilt runs does.
    if (rebuilt) {
        RlRayTraceKeptFree(RlRayTraceContextGet());
    } else if (LiExecute(pass) != 0 || LiRayTraceTerminate() != 0) {
        state.SkipWithError("the first pass failed");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const LtStatus status = LiExecute(pass);
        LiRayTraceTerminate();
        if (rebuilt)
            RlRayTraceKeptFree(RlRayTraceContextGet());
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError(("the pass failed with " + std::to_string(status)).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["triangles"] = double(Triangles(scene));
    state.counters["pixels"] = double(scene.camera.width) * scene.camera.height;
}
void BM_RayPreviewRoad(benchmark::State &state)
{
    RunOurs(state, 0x880001);
}
BENCHMARK(BM_RayPreviewRoad)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RayFullRoad(benchmark::State &state)
{
    RunOurs(state, 0x890001);
}
BENCHMARK(BM_RayFullRoad)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RayPreviewRoad16(benchmark::State &state)
{
    RunOurs(state, 0x880001, 16);
}
BENCHMARK(BM_RayPreviewRoad16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RayPreviewRoad16Rebuilt(benchmark::State &state)
{
    RunOurs(state, 0x880001, 16, true);
}
BENCHMARK(BM_RayPreviewRoad16Rebuilt)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RayFullRoad16(benchmark::State &state)
{
    RunOurs(state, 0x890001, 16);
}
BENCHMARK(BM_RayFullRoad16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// POV-Ray's own trace time from its statistics, or a negative number.
double PovTraceSeconds(const std::string &out)
{
    const size_t at = out.find("Trace Time:");
    const size_t open = at == std::string::npos ? at : out.find('(', at);
    return open == std::string::npos ? -1.0 : std::strtod(out.c_str() + open + 1, nullptr);
}

void RunPov(benchmark::State &state, const std::vector<std::string> &sampling, int threads = 1)
{
    Scene &scene = TheScene();
    char folder[] = "/tmp/benchraypreview.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(folder) + "/scene.pov", image = std::string(folder) + "/scene.ppm",
                      stats = std::string(folder) + "/stats.txt";
    {
        std::ofstream out(file);
        out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb 0 }\n"
            << RoadCameraToPov(scene.camera);
        for (const RoadMesh &mesh : scene.meshes)
            out << RoadMeshToPov(mesh, "texture { pigment { rgb 1 } finish { ambient 1 diffuse 0 } }");
    }
    for (auto _ : state) {
        std::string printed;
        // POV-Ray writes its statistics only beside its image, so it runs
        // in the folder.
        std::vector<std::string> argv = {"env",
                                         "-C",
                                         folder,
                                         "povray",
                                         "+Iscene.pov",
                                         "+Oscene.ppm",
                                         "+FP",
                                         "+W" + std::to_string(scene.camera.width),
                                         "+H" + std::to_string(scene.camera.height),
                                         "-D",
                                         "+WT" + std::to_string(threads),
                                         "+GSstats.txt"};
        argv.insert(argv.end(), sampling.begin(), sampling.end());
        const int status = TkTestRunProgram(argv, &printed);
        std::ifstream in(stats);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const double seconds = PovTraceSeconds(out);
        if (status != 0 || seconds < 0) {
            state.SkipWithError("povray did not run");
            break;
        }
        state.SetIterationTime(seconds);
    }
    unlink(file.c_str());
    unlink(image.c_str());
    unlink(stats.c_str());
    rmdir(folder);
}
void BM_PovRayRoad(benchmark::State &state)
{
    RunPov(state, {"-A"});
}
BENCHMARK(BM_PovRayRoad)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PovRayRoadAdaptive(benchmark::State &state)
{
    RunPov(state, {"+AM2", "+A0.125", "+R4"});
}
BENCHMARK(BM_PovRayRoadAdaptive)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PovRayRoad16(benchmark::State &state)
{
    RunPov(state, {"-A"}, 16);
}
BENCHMARK(BM_PovRayRoad16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PovRayRoadAdaptive16(benchmark::State &state)
{
    RunPov(state, {"+AM2", "+A0.125", "+R4"}, 16);
}
BENCHMARK(BM_PovRayRoadAdaptive16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
