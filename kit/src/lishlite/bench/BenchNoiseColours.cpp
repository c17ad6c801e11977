// 10^6 samples of "marble", "solid clouds" and "wrapped textured brick"
// through their point entries, beside libnoise's Perlin module at the same
// octave counts on the same points; the ratios are printed.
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

// Also the length the coordinate vectors reach in main. The sampling loops index them unchecked up
// to count - 1, so no caller may pass a larger count.
constexpr int kSamples = 1000000;

// Set by main before the benchmarks run, since a benchmark function receives nothing but its
// State.
LtShader g_marble = nullptr, g_clouds = nullptr, g_brick = nullptr;
// Filled once, before any timing, and then just read, so the shaders and the Perlin baseline see
// identical points.
std::vector<double> g_x, g_y, g_z;

// The entry, prototype and data are looked up once before the loop, so their cost is spread over
// count samples and the loop holds little beside the evaluation itself.
double ThroughTheEntry(LtShader s, int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    // P is a pointer, and the loop writes the coordinates through it, so it needs its storage
    // first.
    g->P = g->storageP;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(s);
    void *data = RlShaderGetDataFast(s);
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        g->P[0] = g_x[i], g->P[1] = g_y[i], g->P[2] = g_z[i];
        // The texture coordinates reuse x and y, so a pattern in (s, t) varies from sample to
        // sample as a solid one in P does; z reaches P alone.
        g->s = g_x[i], g->t = g_y[i];
        evaluate(prototype, g, data);
        // Folding the colour into the returned sum gives the caller one value that depends on each
        // sample, which it passes to DoNotOptimize.
        sum += g->Co[0] + g->Co[1] + g->Co[2];
    }
    return sum;
}

// The module is built once per call, outside the loop, and keeps libnoise's defaults except for
// the octave count.
double Perlin(int octaves, int count)
{
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(octaves);
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += perlin.GetValue(g_x[i], g_y[i], g_z[i]);
    return sum;
}

void BM_MarbleEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheEntry(g_marble, kSamples));
    // Items are samples, not calls: 3 iterations count as 3,000,000 items.
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_CloudsEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheEntry(g_clouds, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_TexturedBrickEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheEntry(g_brick, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// Marble's default detail (4), the clouds' (2) and the brick's two noise
// lookups (one octave each, taken as 2).
void BM_Perlin(benchmark::State &state)
{
    const int octaves = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Perlin(octaves, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// The | operator does not short-circuit, so a failing constructor does not stop the others, and
// the result is 0 only if each returned 0.
LtStatus Construct()
{
    return rls_shader_arguments_dictionary() | rls_marble_colour() | rls_solid_clouds_colour() |
           rls_wrapped_textured_brick_colo();
}

} // namespace

// The fixed iteration count and the real-time clock become part of the reported name,
// "BM_MarbleEntry/iterations:3/real_time". main looks the results up by these names, so a change
// here must be repeated there.
BENCHMARK(BM_MarbleEntry)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudsEntry)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturedBrickEntry)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
// Registers two runs, whose names carry the argument first: "BM_Perlin/4/iterations:3/real_time"
// and "BM_Perlin/2/iterations:3/real_time".
BENCHMARK(BM_Perlin)->Arg(4)->Arg(2)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Modules are installed between initialising and starting the system, and the shaders are
    // created after the start, when their constructors have been run.
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(BenchConstructorsEntry<Construct>);
    LiSystemStart();
    g_marble = LiShaderCreate(0x50001, "marble");
    g_clouds = LiShaderCreate(0x50001, "solid clouds");
    g_brick = LiShaderCreate(0x50001, "wrapped textured brick");
    // The null tests come first, so no reset is tried unless all three handles exist.
    if (!g_marble || !g_clouds || !g_brick || LiShaderReset(g_marble) != 0 || LiShaderReset(g_clouds) != 0 ||
        LiShaderReset(g_brick) != 0) {
        std::fprintf(stderr, "the shading kit could not be set up\n");
        return 1;
    }
    // The constant seed makes repeated runs of one build measure the same points.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-50, 50);
    for (int i = 0; i < kSamples; ++i)
        g_x.push_back(any(random)), g_y.push_back(any(random)), g_z.push_back(any(random));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_MarbleEntry/iterations:3/real_time", "BM_Perlin/4/iterations:3/real_time"},
         {"BM_CloudsEntry/iterations:3/real_time", "BM_Perlin/2/iterations:3/real_time"},
         {"BM_TexturedBrickEntry/iterations:3/real_time", "BM_Perlin/2/iterations:3/real_time"}});
    benchmark::Shutdown();
    // The instances go before the system that made them is terminated.
    for (LtShader s : {g_marble, g_clouds, g_brick})
        LiShaderDestroy(s);
    LiSystemTerminate();
    return 0;
}
