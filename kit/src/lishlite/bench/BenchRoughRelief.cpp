// 10^5 samples of "wrapped rough" at detail 10 through its point entry,
// beside libnoise's Perlin module at 10 octaves on the same points; and
// the creation of 100 "wrapped rough" instances beside that of one, the
// noise table being built once for all of them. The ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "lishlite.h"
#include "lishslte.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>

#include <cstdio>
#include <random>
#include <vector>

namespace
{

constexpr int kSamples = 100000;

// Kept alive from before the first benchmark until after the last, so the creation benchmark never
// times the building of the shared table.
LtShader g_rough = nullptr;
std::vector<double> g_x, g_y, g_z;

// A displacement shader answers by bending g->N in place, so N is both input and output here, and
// the sum is taken from it instead of from a colour.
double ThroughTheEntry(LtShader s, int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = g->storageN;
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(s);
    void *data = RlShaderGetDataFast(s);
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        // Restores a flat frame for each sample: N = (0, 0, 1), dPds = (1, 0, 0), dPdt = (0, 1,
        // 0). Without this a sample would start from the normal the previous one had bent.
        for (int k = 0; k < 3; ++k)
            g->N[k] = k == 2, g->dPds[k] = k == 0, g->dPdt[k] = k == 1;
        // The relief is driven by s and t alone; g_z serves just the Perlin baseline.
        g->s = g_x[i], g->t = g_y[i];
        evaluate(prototype, g, data);
        // The x component is 0 on the flat frame, so whatever is added here comes from the
        // bending.
        sum += g->N[0];
    }
    return sum;
}

double Perlin(int count)
{
    noise::module::Perlin perlin;
    // Must equal the "detail" that main gives g_rough, or the ratio compares different amounts of
    // noise.
    perlin.SetOctaveCount(10);
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += perlin.GetValue(g_x[i], g_y[i], g_z[i]);
    return sum;
}

void BM_WrappedRoughEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheEntry(g_rough, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_Perlin10(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Perlin(kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// n instances made and ended while the measured one (g_rough) holds the
// table, as a scene of many rough materials does.
void BM_CreateWrappedRough(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    // Sized before the timed loop, so the vector's allocation is not measured.
    std::vector<LtShader> made(n);
    for (auto _ : state) {
        // The new instances are neither reset nor evaluated: the time is that of creation alone.
        for (int i = 0; i < n; ++i)
            made[i] = LiShaderCreate(0x50004, "wrapped rough");
        // Destruction is left out of the time but done in each iteration, so the next one again
        // starts with g_rough as the sole instance and no handle is overwritten while live.
        state.PauseTiming();
        for (LtShader s : made)
            LiShaderDestroy(s);
        state.ResumeTiming();
    }
    // Counts instances: 5 iterations of 100 give 500 items.
    state.SetItemsProcessed(state.iterations() * n);
}

LtStatus Construct()
{
    return rls_shader_arguments_dictionary() | rls_wrapped_rough_displacement();
}

} // namespace

BENCHMARK(BM_WrappedRoughEntry)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Perlin10)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
// Runs with n = 1 and n = 100. If each instance cost the same, the two times would lie a factor of
// 100 apart; work shared between instances brings them closer.
BENCHMARK(BM_CreateWrappedRough)
    ->Arg(1)
    ->Arg(100)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(BenchConstructorsEntry<Construct>);
    LiSystemStart();
    g_rough = LiShaderCreate(0x50004, "wrapped rough");
    // The type tag has to agree with the union member written, here i32.
    LtData detail{};
    detail.type = LtTypeInt32;
    detail.value.i32 = 10;
    // Evaluated left to right: the handle is tested before use, and "detail" is set before the
    // reset, so that the reset prepares the instance with 10 in place.
    if (!g_rough || LiShaderSetArg(g_rough, "detail", &detail) != 0 || LiShaderReset(g_rough) != 0) {
        std::fprintf(stderr, "the shading kit could not be set up\n");
        return 1;
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-50, 50);
    for (int i = 0; i < kSamples; ++i)
        g_x.push_back(any(random)), g_y.push_back(any(random)), g_z.push_back(any(random));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_WrappedRoughEntry/iterations:3/real_time", "BM_Perlin10/iterations:3/real_time"},
         {"BM_CreateWrappedRough/100/iterations:5/real_time",
          "BM_CreateWrappedRough/1/iterations:5/real_time"}});
    benchmark::Shutdown();
    // Released after the last benchmark, as its life keeps the noise table in being, and before
    // the system terminates.
    LiShaderDestroy(g_rough);
    LiSystemTerminate();
    return 0;
}
