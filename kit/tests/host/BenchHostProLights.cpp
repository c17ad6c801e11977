// The pro lights casting ray-traced shadows over the road's box, sphere and
// floor at 640 x 480 through the shipped library started as a host starts
// it, rendered by the ray-trace core one ray a pixel on the kit's default
// workers: the goniometric luminaire beside POV-Ray 3.7's faded point light
// and the area light beside POV-Ray's 64 x 64 area light, both on 16
// threads without anti-aliasing, in the same run. POV-Ray's time includes
// starting it, parsing the scene and writing its picture; the scene at
// 4 x 3 pixels shows all but the rendering alone. Each run reports its
// time per pixel the scene covers, where one point is lit. Without povray
// the peer reports an error and no ratio.
#include "BenchRatio.h"
#include "ProLightScene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {
        {"BM_KitGoniometricShadows/iterations:3/real_time", "BM_PovRayPointShadows16/iterations:3/real_time"},
        {"BM_KitAreaLightShadows/iterations:3/real_time",
         "BM_PovRayAreaLight64x64_16/iterations:3/real_time"}};
}

namespace
{

constexpr LtNat32 kWidth = 640, kHeight = 480;

RoadCamera Camera(LtNat32 width, LtNat32 height)
{
    RoadCamera camera;
    camera.width = width;
    camera.height = height;
    return camera;
}

// The pixels off the black background.
double Covered(const std::vector<unsigned char> &rgb)
{
    size_t n = 0;
    for (size_t p = 0; p + 2 < rgb.size(); p += 3)
        n += std::max({rgb[p], rgb[p + 1], rgb[p + 2]}) > 0;
    return double(n);
}

void PerPixel(benchmark::State &state, double covered)
{
    state.counters["covered pixels"] = covered;
    state.counters["ns per covered pixel"] =
        benchmark::Counter(covered * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The kit of the light being measured, made once for its runs and kept
// until another light's runs begin; the first starts the modules, which
// serve to the end.
ProLightKit *Kit(ProLight light)
{
    static bool started = false;
    static std::unique_ptr<ProLightKit> kit;
    static ProLight shown = ProLight::Goniometric;
    if (!kit || shown != light) {
        kit.reset();
        kit = std::make_unique<ProLightKit>(light, Camera(kWidth, kHeight), !started);
        started = true;
        shown = light;
    }
    return kit->ok ? kit.get() : nullptr;
}

void KitRender(benchmark::State &state, ProLight light)
{
    ProLightKit *kit = Kit(light);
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
    PerPixel(state, Covered(kit->Picture()));
}

void BM_KitGoniometricShadows(benchmark::State &state)
{
    KitRender(state, ProLight::Goniometric);
}
BENCHMARK(BM_KitGoniometricShadows)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_KitAreaLightShadows(benchmark::State &state)
{
    KitRender(state, ProLight::Area);
}
BENCHMARK(BM_KitAreaLightShadows)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray on the scene at the given size, on 16 threads.
void PovRay(benchmark::State &state, ProLight light, LtNat32 width, LtNat32 height)
{
    const std::string scene = ProLightPov(light, Camera(width, height));
    std::vector<unsigned char> picture;
    for (auto _ : state) {
        std::string why;
        picture = RoadPovRender(scene, int(width), int(height), {"+WT16", "-A", "File_Gamma=1.0"}, &why);
        if (picture.empty()) {
            state.SkipWithError(("povray did not run: " + why.substr(0, 200)).c_str());
            return;
        }
    }
    PerPixel(state, Covered(picture));
}

void BM_PovRayPointShadows16(benchmark::State &state)
{
    PovRay(state, ProLight::Goniometric, kWidth, kHeight);
}
BENCHMARK(BM_PovRayPointShadows16)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PovRayAreaLight64x64_16(benchmark::State &state)
{
    PovRay(state, ProLight::Area, kWidth, kHeight);
}
BENCHMARK(BM_PovRayAreaLight64x64_16)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray's start, parse and writing alone.
void BM_PovRayProLightStartOnly(benchmark::State &state)
{
    PovRay(state, ProLight::Area, 4, 3);
}
BENCHMARK(BM_PovRayProLightStartOnly)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
