// The feature-following anti-aliasing of the shipped library over the
// checker floor at 320 x 240: the full ray tracer's render, the seed and
// the propagator with 16 Halton samples a pixel and no early out (so every
// pixel rendered again costs exactly 16 rays), beside POV-Ray 3.7's
// adaptive anti-aliasing (+A0.3) of the same scene in the same run. Each
// prints its eye rays per pixel: the kit's from the pixels the propagation
// marked as rendered again, POV-Ray's from the statistics it writes. POV-Ray's
// time includes starting it, parsing the scene and writing its picture.
#include "BenchRatio.h"
#include "RoadPovMask.h"
#include "TracedGlassScene.h"
#include "lishpost.h"
#include "liscrbuf.h"
#include "si_slist.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_KitAntiAlias/iterations:3/real_time", "BM_PovRayAntiAlias/iterations:3/real_time"},
            {"BM_KitPropagation/2/iterations:5/real_time", "BM_KitPropagation/1/iterations:5/real_time"},
            {"BM_KitPropagation/4/iterations:5/real_time", "BM_KitPropagation/1/iterations:5/real_time"},
            {"BM_KitPropagation/8/iterations:5/real_time", "BM_KitPropagation/1/iterations:5/real_time"}};
}

namespace
{

constexpr LtNat32 kWidth = 320, kHeight = 240;
constexpr LtInt32 kSamples = 16;

RoadCamera Camera()
{
    RoadCamera camera;
    camera.width = kWidth;
    camera.height = kHeight;
    return camera;
}

// The floor in the kit, made once and kept to the end: the system ends
// before statics are destroyed.
TracedGlassKit *Scene()
{
    static TracedGlassKit *kit = [] {
        LiInstallModule(LiEntryScreenBuffer);
        LiInstallModule(LiEntryPostprocess);
        return new TracedGlassKit(Camera(), false, false);
    }();
    return kit->ok ? kit : nullptr;
}

void BM_KitAntiAlias(benchmark::State &state)
{
    TracedGlassKit *kit = Scene();
    if (!kit) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {kWidth, kHeight};
    LtData pair{};
    pair.type = 13; // a pointer to two LtNat32
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on);
    LtShader shaders[2] = {LiShaderCreate(kLiPostprocessClass, "ffaa seed"),
                           LiShaderCreate(kLiPostprocessClass, "ffaa propagator")};
    const LtData samples = RlDataNat32(LtNat32(kSamples), LtTypeInt32), early = RlDataNat32(0, LtTypeInt32);
    LiShaderSetArg(shaders[1], "halton samples", &samples);
    LiShaderSetArg(shaders[1], "early out", &early);
    LtShaderReference *list = LiShaderListCreate(2, shaders);
    size_t evaluated = 0;
    for (auto _ : state) {
        const LtData zero = RlDataNat32(0);
        LiScreenBufferClear(b, LI_SCREEN_BUFFER_MASK, &zero);
        LiScreenBufferSet(b);
        LtStatus status = kit->Render(kTracedPass);
        LiPostprocessListSet(list);
        LiScreenBufferSet(b);
        status |= LiExecute(0x440002);
        LiPostprocessListSet(nullptr);
        if (status != 0) {
            state.SkipWithError(("the render failed with " + std::to_string(status)).c_str());
            break;
        }
    }
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth; ++x) {
            LtData v{};
            LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_MASK, x, y, &v);
            evaluated += (v.value.n32 & 0x40) != 0;
        }
    LiScreenBufferSet(nullptr);
    LiShaderReferenceDestroy(list, 1);
    LiScreenBufferDestroy(b);
    const double pixels = double(kWidth) * kHeight;
    state.counters["rays_per_pixel"] = 1 + double(evaluated) * kSamples / pixels;
    state.counters["pixels_rendered_again"] = double(evaluated);
}
BENCHMARK(BM_KitAntiAlias)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The propagator alone over the seeded render, on 1, 2, 4 and 8 workers
// (1: the calling thread over the whole image; more: the farm's stripes
// with the core's lent octree). The render and the seed of each iteration
// are not timed.
void BM_KitPropagation(benchmark::State &state)
{
    TracedGlassKit *kit = Scene();
    if (!kit) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    const LtData workers = RlDataNat32(LtNat32(state.range(0)), LtTypeInt32);
    LiControlSet(0x520001, &workers);
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {kWidth, kHeight};
    LtData pair{};
    pair.type = 13; // a pointer to two LtNat32
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on);
    LtShader seed = LiShaderCreate(kLiPostprocessClass, "ffaa seed"),
             propagator = LiShaderCreate(kLiPostprocessClass, "ffaa propagator");
    const LtData samples = RlDataNat32(LtNat32(kSamples), LtTypeInt32), early = RlDataNat32(0, LtTypeInt32);
    LiShaderSetArg(propagator, "halton samples", &samples);
    LiShaderSetArg(propagator, "early out", &early);
    LtShaderReference *seeding = LiShaderListCreate(1, &seed),
                      *propagating = LiShaderListCreate(1, &propagator);
    size_t evaluated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const LtData zero = RlDataNat32(0);
        LiScreenBufferClear(b, LI_SCREEN_BUFFER_MASK, &zero);
        LiScreenBufferSet(b);
        LtStatus status = kit->Render(kTracedPass);
        LiPostprocessListSet(seeding);
        LiScreenBufferSet(b);
        status |= LiExecute(0x440002);
        LiPostprocessListSet(propagating);
        LiScreenBufferSet(b);
        state.ResumeTiming();
        status |= LiExecute(0x440002);
        LiPostprocessListSet(nullptr);
        if (status != 0) {
            state.SkipWithError(("the run failed with " + std::to_string(status)).c_str());
            break;
        }
    }
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth; ++x) {
            LtData v{};
            LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_MASK, x, y, &v);
            evaluated += (v.value.n32 & 0x40) != 0;
        }
    LiScreenBufferSet(nullptr);
    LiShaderReferenceDestroy(seeding, 1);
    LiShaderReferenceDestroy(propagating, 1);
    LiScreenBufferDestroy(b);
    const LtData one = RlDataNat32(1, LtTypeInt32);
    LiControlSet(0x520001, &one);
    state.counters["pixels_rendered_again"] = double(evaluated);
}
BENCHMARK(BM_KitPropagation)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// POV-Ray's adaptive anti-aliasing with threshold 0.3, its statistics
// written to a file.
void BM_PovRayAntiAlias(benchmark::State &state)
{
    char folder[] = "/tmp/benchaa.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string scene = std::string(folder) + "/scene.pov", image = std::string(folder) + "/scene.ppm",
                      stats = std::string(folder) + "/stats.txt";
    std::ofstream(scene) << TracedGlassPov(Camera(), false, false);
    double rays = 0;
    // POV-Ray writes its streams only beside its picture, named relative to
    // the folder it runs in.
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(folder) != 0) {
        state.SkipWithError("no folder to run in");
        return;
    }
    for (auto _ : state) {
        std::string printed;
        const int status =
            TkTestRunProgram({"povray", "+Iscene.pov", "+Oscene.ppm", "+FP", "+W" + std::to_string(kWidth),
                              "+H" + std::to_string(kHeight), "-D", "+A0.3", "+GSstats.txt", "-GR", "-GD",
                              "-GW", "File_Gamma=1.0"},
                             &printed);
        std::ifstream in(stats);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch m;
        if (status != 0 || !std::regex_search(text, m, std::regex("Rays:\\s+([0-9]+)"))) {
            state.SkipWithError(("povray did not run: " + printed.substr(0, 200)).c_str());
            break;
        }
        rays = std::stod(m[1]);
    }
    if (chdir(here) != 0)
        state.SkipWithError("could not return to the folder it ran in");
    unlink(scene.c_str());
    unlink(image.c_str());
    unlink(stats.c_str());
    rmdir(folder);
    state.counters["rays_per_pixel"] = rays / (double(kWidth) * kHeight);
}
BENCHMARK(BM_PovRayAntiAlias)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
