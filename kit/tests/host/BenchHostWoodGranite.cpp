// The road's scene at 1024 x 768 through the shipped library started as a
// host starts it: the floor in the "oak" solid wood, the box and the sphere
// in "granite", each in the "constant" reflectance, traced by the full ray
// tracer's pass on the kit's default workers (one a hardware thread);
// beside POV-Ray 3.7 tracing the same meshes and camera with its `wood`
// (rings of the oak's spacing, turbulence 0.1) and `granite` patterns,
// `ambient 1 diffuse 0`, with +WT16, without anti-aliasing, in the same
// run. POV-Ray's time includes starting it, parsing the scene and writing
// its picture; the scene at 4 x 3 pixels shows all but the rendering alone.
// The advanced renderer's Full pass of the same scene, filtered by a 4 x 4
// lattice for every shading class as `tkrender --supersample lattice:4x4`
// sets it (16 shadings a pixel), stands beside POV-Ray's 16 samples a
// pixel (+A0.0 +AM1 +R4) on 16 threads.
// Without povray the peer reports an error and no ratio.
#include "BenchRatio.h"
#include "KitHost.h"
#include "RoadPovMask.h"
#include "RoadScene.h"
#include "lifilter.h"
#include "lirenadv.h"
#include "lishader.h"
#include "rc_api.h"

#include <set>
#include <string>
#include <vector>

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_RayFullWoodGranite/iterations:3/real_time", "BM_PovRayWoodGranite16/iterations:3/real_time"},
            {"BM_FullPassFilteredWoodGranite/iterations:3/real_time",
             "BM_PovRayWoodGranite16Samples/iterations:3/real_time"}};
}

namespace
{

constexpr LtNat32 kWidth = 1024, kHeight = 768;
// The full ray tracer's pass.
constexpr LtNat32 kRayFull = 0x890001;

// The kit started as a host starts it (BenchRatio's main has begun the
// system with the memory module), the road as primitives in their
// materials, the view and the image-drawing driver current, made once.
struct Kit
{
    Kit()
    {
        ok = LiInstallModule(LiEntryDriver) == 0 && InstallHostModules(Modules::NoOpenGL) == 0 &&
             OpenSessionManager() == 0;
        RoadCamera camera;
        camera.width = kWidth;
        camera.height = kHeight;
        ok = ok && StartRoadImageTarget(camera, &view, &driver, &image);
        ok = ok && Add(RoadBox(), "granite") && Add(RoadSphere(), "granite") && Add(RoadFloor(), "oak");
        list = ok ? LiPrimitiveListCreate(LtNat32(road.size()), road.data()) : nullptr;
        ok = list && LiPrimitiveListSet(list) == 0;
    }
    // The mesh as a primitive in the constant reflectance of the colour
    // shader.
    bool Add(const RoadMesh &mesh, const char *colour)
    {
        LtPrimitive p = RoadPrimitive(mesh);
        LtMaterial m = p ? LiMaterialCreate() : nullptr;
        if (!m)
            return false;
        road.push_back(p);
        return LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "constant") == 0 &&
               LiMaterialSetShaderByPrototype(m, kRlColourClass, colour) == 0 &&
               LiPrimitiveSetMaterial(p, m) == 0;
    }
    bool ok = false;
    LtView view = nullptr;
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    std::vector<LtPrimitive> road;
    LtReference *list = nullptr;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

// Skips the benchmark unless the picture shows the patterns.
void CountColours(benchmark::State &state, const Kit &kit);

void BM_RayFullWoodGranite(benchmark::State &state)
{
    Kit &kit = TheKit();
    if (!kit.ok) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    for (auto _ : state) {
        const LtStatus status = LiExecute(kRayFull);
        LiRayTraceTerminate();
        if (status != 0) {
            state.SkipWithError(("the pass failed with " + std::to_string(status)).c_str());
            return;
        }
    }
    CountColours(state, kit);
}
BENCHMARK(BM_RayFullWoodGranite)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The Full pass with the 4 x 4 lattice filter for every shading class.
void BM_FullPassFilteredWoodGranite(benchmark::State &state)
{
    Kit &kit = TheKit();
    LtShader filter = kit.ok ? LiShaderCreate(kRlFilterClass, "generic filter") : nullptr;
    const LtData four = RlDataNat32(4, LtTypeInt32);
    const LtStatus set = filter ? LiShaderSetArg(filter, "width", &four) |
                                      LiShaderSetArg(filter, "height", &four) | LiShaderReset(filter) |
                                      LiFilterSet(kRlAllClass, filter)
                                : 2;
    if (set & 2) {
        if (filter)
            LiShaderDestroy(filter);
        state.SkipWithError(("the kit or its filter could not be set up: " + std::to_string(set)).c_str());
        return;
    }
    for (auto _ : state) {
        const LtStatus status = LiExecute(kRlAdvancedFull);
        if (status != 0) {
            state.SkipWithError(("the pass failed with " + std::to_string(status)).c_str());
            break;
        }
    }
    LiFilterSet(kRlAllClass, nullptr);
    LiShaderDestroy(filter);
    CountColours(state, kit);
}
BENCHMARK(BM_FullPassFilteredWoodGranite)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The Full pass unfiltered, to show what the filter adds.
void BM_FullPassWoodGranite(benchmark::State &state)
{
    Kit &kit = TheKit();
    if (!kit.ok) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    for (auto _ : state)
        if (LiExecute(kRlAdvancedFull) != 0) {
            state.SkipWithError("the pass failed");
            break;
        }
    CountColours(state, kit);
}
BENCHMARK(BM_FullPassWoodGranite)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray's picture of the scene at the given size, on 16 threads, with
// the given anti-aliasing options.
void PovRay(benchmark::State &state, LtNat32 width, LtNat32 height,
            const std::vector<std::string> &antialiasing);

void BM_PovRayWoodGranite16Samples(benchmark::State &state)
{
    PovRay(state, kWidth, kHeight, {"+A0.0", "+AM1", "+R4"});
}
BENCHMARK(BM_PovRayWoodGranite16Samples)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void CountColours(benchmark::State &state, const Kit &kit)
{
    // The patterns show: many colours, not a few flat ones.
    std::set<unsigned> colours;
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth; ++x) {
            const unsigned char *c = kit.image->data + size_t(y) * kit.image->stride + 3 * size_t(x);
            colours.insert(unsigned(c[0]) << 16 | unsigned(c[1]) << 8 | c[2]);
        }
    if (colours.size() < 100)
        state.SkipWithError("the picture shows no wood or granite");
    state.counters["colours"] = double(colours.size());
}

void PovRay(benchmark::State &state, LtNat32 width, LtNat32 height,
            const std::vector<std::string> &antialiasing)
{
    RoadCamera camera;
    camera.width = width;
    camera.height = height;
    std::string scene = "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb 0 }\n" +
                        RoadCameraToPov(camera);
    const char *granite =
        "texture { pigment { granite color_map { [0.3 rgb <0.78, 0.76, 0.71>] [0.5 rgb <0.38, 0.31, 0.29>]"
        " [0.7 rgb <0.06, 0.07, 0.07>] [1 rgb <0.67, 0.62, 0.54>] } } finish { ambient 1 diffuse 0 } }";
    scene +=
        RoadMeshToPov(RoadBox(), granite) + RoadMeshToPov(RoadSphere(), granite) +
        RoadMeshToPov(RoadFloor(), "texture { pigment { wood turbulence 0.1 color_map { [0 rgb <0.8, 0.6, "
                                   "0.35>] [1 rgb <0.45, 0.27, 0.12>] } scale 0.2 rotate <90, 0, 0> }"
                                   " finish { ambient 1 diffuse 0 } }");
    for (auto _ : state) {
        std::string why;
        std::vector<std::string> options = {"+WT16"};
        options.insert(options.end(), antialiasing.begin(), antialiasing.end());
        if (RoadPovRender(scene, int(width), int(height), options, &why).empty()) {
            state.SkipWithError(("povray did not run: " + why.substr(0, 200)).c_str());
            break;
        }
    }
}

void BM_PovRayWoodGranite16(benchmark::State &state)
{
    PovRay(state, kWidth, kHeight, {"-A"});
}
BENCHMARK(BM_PovRayWoodGranite16)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray's start, parse and writing alone: the same scene at 4 x 3 pixels.
void BM_PovRayWoodGraniteStartOnly(benchmark::State &state)
{
    PovRay(state, 4, 3, {"-A"});
}
BENCHMARK(BM_PovRayWoodGraniteStartOnly)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
