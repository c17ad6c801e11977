// The glass sphere and the mirror panel over the checker floor, each alone,
// at 1024 x 768 through the shipped library started as a host starts it,
// traced by the full ray tracer's pass on the kit's default workers (one a
// hardware thread); beside POV-Ray 3.7 tracing the same scenes with +WT16,
// without anti-aliasing, in the same run. POV-Ray's time includes starting
// it, parsing the scene and writing its picture; the scene at 4 x 3 pixels
// shows all but the rendering alone. Without povray the peer reports an
// error and no ratio.
#include "BenchRatio.h"
#include "RoadPovMask.h"
#include "TracedGlassScene.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_RayFullGlass/iterations:3/real_time", "BM_PovRayGlass16/iterations:3/real_time"},
            {"BM_RayFullMirror/iterations:3/real_time", "BM_PovRayMirror16/iterations:3/real_time"}};
}

namespace
{

constexpr LtNat32 kWidth = 1024, kHeight = 768;
std::vector<unsigned char> g_floor;

// The kit's picture, three bytes a pixel, top row first.
std::vector<unsigned char> Picture(const TracedGlassKit &kit)
{
    std::vector<unsigned char> out;
    for (LtNat32 y = 0; y < kHeight; ++y)
        out.insert(out.end(), kit.image->data + size_t(y) * kit.image->stride,
                   kit.image->data + size_t(y) * kit.image->stride + size_t(kWidth) * 3);
    return out;
}

RoadCamera Camera(LtNat32 width, LtNat32 height)
{
    RoadCamera camera;
    camera.width = width;
    camera.height = height;
    return camera;
}

// The scenes in the kit, made once and kept to the end: the system ends
// before statics are destroyed. Each benchmark shows its own. The floor's
// picture alone is kept.
TracedGlassKit *Scene(bool glass)
{
    static TracedGlassKit *kit = new TracedGlassKit(Camera(kWidth, kHeight), false, false);
    if (!kit->ok)
        return nullptr;
    if (g_floor.empty()) {
        if (kit->Render() != 0)
            return nullptr;
        g_floor = Picture(*kit);
    }
    return kit->Show(glass, !glass) ? kit : nullptr;
}

void RayFull(benchmark::State &state, bool glass)
{
    TracedGlassKit *kit = Scene(glass);
    if (!kit) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    for (auto _ : state) {
        const LtStatus status = kit->Render();
        if (status != 0) {
            state.SkipWithError(("the pass failed with " + std::to_string(status)).c_str());
            return;
        }
    }
    // Pixels where the glass or the mirror shows what its traced rays
    // brought back: unlike the floor alone there, and not black.
    const std::vector<unsigned char> picture = Picture(*kit);
    size_t traced = 0;
    for (size_t p = 0; p + 2 < picture.size(); p += 3) {
        int change = 0;
        for (int c = 0; c < 3; ++c)
            change = std::max(change, std::abs(int(picture[p + c]) - int(g_floor[p + c])));
        traced += change > 20 && picture[p] + picture[p + 1] + picture[p + 2] > 30;
    }
    if (traced == 0)
        state.SkipWithError("the traced rays brought nothing back");
    state.counters["traced pixels"] = double(traced);
}

void BM_RayFullGlass(benchmark::State &state)
{
    RayFull(state, true);
}
BENCHMARK(BM_RayFullGlass)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RayFullMirror(benchmark::State &state)
{
    RayFull(state, false);
}
BENCHMARK(BM_RayFullMirror)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray on the scene at the given size, on 16 threads.
void PovRay(benchmark::State &state, bool glass, LtNat32 width, LtNat32 height)
{
    const std::string scene = TracedGlassPov(Camera(width, height), glass, !glass);
    for (auto _ : state) {
        std::string why;
        if (RoadPovRender(scene, int(width), int(height), {"+WT16", "-A", "File_Gamma=1.0"}, &why).empty()) {
            state.SkipWithError(("povray did not run: " + why.substr(0, 200)).c_str());
            break;
        }
    }
}

void BM_PovRayGlass16(benchmark::State &state)
{
    PovRay(state, true, kWidth, kHeight);
}
BENCHMARK(BM_PovRayGlass16)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PovRayMirror16(benchmark::State &state)
{
    PovRay(state, false, kWidth, kHeight);
}
BENCHMARK(BM_PovRayMirror16)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray's start, parse and writing alone: the glass's scene at 4 x 3
// pixels.
void BM_PovRayTracedStartOnly(benchmark::State &state)
{
    PovRay(state, true, 4, 3);
}
BENCHMARK(BM_PovRayTracedStartOnly)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
