// Noise and eight-octave turbulence of the three families through the
// shading module's slots, beside libnoise's gradient-noise module at one
// and at eight octaves over the same points; the ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "si_noise.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// A fixed iteration count makes the benchmark library append "/iterations:10000000" to each run's
// name. The pairs in main are built from this same constant, so the names still match when it
// changes.
constexpr int kRounds = 10000000;
constexpr LtInt32 kOctaves = 8;
// The walk through space: a step that is no fraction of the lattice, so
// every call lands in a new place.
constexpr double kStep[3] = {0.0137, 0.0071, 0.0193};

void SetFamily(LtNat32 family)
{
    LtData value = RlDataNat32(family, LtTypeEnum);
    RlNoiseTypeSet(0x50009, &value);
}

// Steps the point and wraps each axis on its own: a coordinate that reaches 200.005 goes on from
// -199.995. This keeps the walk within about 200 units of the origin, though x alone travels some
// 137,000 units over a run.
void Advance(double *p)
{
    for (int a = 0; a < 3; ++a) {
        p[a] += kStep[a];
        if (p[a] > 200)
            p[a] -= 400;
    }
}

void BM_Noise3(benchmark::State &state)
{
    SetFamily(static_cast<LtNat32>(state.range(0)));
    // Each benchmark in this file starts at this point and steps in the same way, so the kit and
    // its peer are asked for the same sequence of points.
    double p[3] = {-100.3, 20.7, 3.1}, sum = 0;
    for (auto _ : state) {
        // Adding each value to a sum that is handed to DoNotOptimize keeps the calls from being
        // dropped. The cost of Advance is timed here and in the peer alike.
        sum += LiNoise3(p);
        Advance(p);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_Turbulence3(benchmark::State &state)
{
    SetFamily(static_cast<LtNat32>(state.range(0)));
    double p[3] = {-100.3, 20.7, 3.1}, sum = 0;
    for (auto _ : state) {
        sum += LiTurbulence3(p, kOctaves);
        Advance(p);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_LibnoisePerlin(benchmark::State &state)
{
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(static_cast<int>(state.range(0)));
    double p[3] = {-100.3, 20.7, 3.1}, sum = 0;
    for (auto _ : state) {
        sum += perlin.GetValue(p[0], p[1], p[2]);
        Advance(p);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Noise3)->Arg(0)->Arg(1)->Arg(2)->Iterations(kRounds);
BENCHMARK(BM_Turbulence3)->Arg(0)->Arg(1)->Arg(2)->Iterations(kRounds);
// One octave is the peer of plain noise, and kOctaves that of turbulence.
BENCHMARK(BM_LibnoisePerlin)->Arg(1)->Arg(kOctaves)->Iterations(kRounds);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    RlNoiseInitialise();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string rounds = "/iterations:" + std::to_string(kRounds);
    std::vector<std::pair<std::string, std::string>> ratios;
    for (int family = 0; family < 3; ++family) {
        // For family 1 this gives "BM_Noise3/1/iterations:10000000", paired with
        // "BM_LibnoisePerlin/1/iterations:10000000". The first 1 is the family and the second is
        // the octave count.
        const std::string f = "/" + std::to_string(family) + rounds;
        ratios.push_back({"BM_Noise3" + f, "BM_LibnoisePerlin/1" + rounds});
        ratios.push_back({"BM_Turbulence3" + f, "BM_LibnoisePerlin/" + std::to_string(kOctaves) + rounds});
    }
    reporter.PrintRatios(ratios);
    benchmark::Shutdown();
    RlNoiseTerminate();
    LiSystemTerminate();
    return 0;
}
