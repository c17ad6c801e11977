// 10^5 samples of the "leather" and "wrapped leather" reliefs at their
// defaults through their point entries, beside libnoise's Perlin module at
// 10 octaves on the same points; the ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "lishpro.h"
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

// Times two displacement shaders by calling their evaluation functions directly, beside a noise
// module given the same coordinates. main creates and resets the shaders, then fills three
// parallel coordinate arrays which all the benchmarks read. ThroughTheEntry does the work for both
// shaders, feeding points through the one shared globals record and summing part of the result so
// that the calls are not optimised away.
constexpr int kSamples = 100000;

LtShader g_leather = nullptr, g_wrapped = nullptr;
std::vector<double> g_x, g_y, g_z;

double ThroughTheEntry(LtShader s, int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    // The vector members are pointers, so they are aimed at the record's own storage before the
    // loop writes through them.
    g->N = g->storageN;
    g->Pw = g->storageP;
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    // The first function of the evaluation pair is the one timed. It is fetched once, with the
    // prototype and data, so the loop pays for the call alone.
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(s);
    void *data = RlShaderGetDataFast(s);
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        // Each comparison yields 0 or 1, giving N = (0, 0, 1), dPds = (1, 0, 0) and dPdt = (0, 1,
        // 0). The frame is rebuilt for each sample because the shader may change it, and the next
        // sample must start flat.
        for (int k = 0; k < 3; ++k)
            g->N[k] = k == 2, g->dPds[k] = k == 0, g->dPdt[k] = k == 1;
        g->Pw[0] = g_x[i], g->Pw[1] = g_y[i], g->Pw[2] = g_z[i];
        // The surface parameters reuse x and y, in keeping with tangents along those axes.
        g->s = g_x[i], g->t = g_y[i];
        evaluate(prototype, g, data);
        // N[0] is 0 before the call, so the sum gathers just the sideways tilt the relief gave the
        // normal.
        sum += g->N[0];
    }
    return sum;
}

void BM_LeatherEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheEntry(g_leather, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_WrappedLeatherEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheEntry(g_wrapped, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_Perlin10(benchmark::State &state)
{
    noise::module::Perlin perlin;
    // Set before timing starts; each GetValue then adds up ten layers of noise.
    perlin.SetOctaveCount(10);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kSamples; ++i)
            sum += perlin.GetValue(g_x[i], g_y[i], g_z[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

LtStatus Construct()
{
    return rls_shader_arguments_dictionary() | rls_leather_displacement() | rls_wrapped_leather_displacemen();
}

} // namespace

// A fixed iteration count and wall-clock timing both become part of the benchmark's name, so
// changing either here means changing the names given to PrintRatios.
BENCHMARK(BM_LeatherEntry)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedLeatherEntry)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Perlin10)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(BenchConstructorsEntry<Construct>);
    LiSystemStart();
    g_leather = LiShaderCreate(0x50004, "leather");
    g_wrapped = LiShaderCreate(0x50004, "wrapped leather");
    // Null is tested before the resets, and both resets must return 0 before the shaders are
    // evaluated.
    if (!g_leather || !g_wrapped || LiShaderReset(g_leather) != 0 || LiShaderReset(g_wrapped) != 0) {
        std::fprintf(stderr, "the shading kit could not be set up\n");
        return 1;
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-50, 50);
    // The comma operator fixes the order of the draws as x, y, z, so the fixed seed gives each
    // sample the same point in a cube of side 100.
    for (int i = 0; i < kSamples; ++i)
        g_x.push_back(any(random)), g_y.push_back(any(random)), g_z.push_back(any(random));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The single Perlin result is the base of both ratios.
    reporter.PrintRatios(
        {{"BM_LeatherEntry/iterations:3/real_time", "BM_Perlin10/iterations:3/real_time"},
         {"BM_WrappedLeatherEntry/iterations:3/real_time", "BM_Perlin10/iterations:3/real_time"}});
    benchmark::Shutdown();
    LiShaderDestroy(g_leather);
    LiShaderDestroy(g_wrapped);
    LiSystemTerminate();
    return 0;
}
