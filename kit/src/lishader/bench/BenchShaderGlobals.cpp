// Saving and restoring the shader globals: 10^6 pushes and pops of the
// record beside two memcpy calls of the same record into a buffer and
// back; the ratio of the two is printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// The names passed to PrintRatios spell this count out as 1000000, so the two must change
// together.
constexpr int kRounds = 1000000;

void BM_ShaderGlobalsPushPop(benchmark::State &state)
{
    // Fetched once, before the loop, so the loop relies on the current record staying at the same
    // address through every push and pop.
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g) {
        state.SkipWithError("no shader globals");
        return;
    }
    double sum = 0;
    for (auto _ : state) {
        LiShaderPushEnvironment();
        // A change between the push and the pop gives the restore something to undo. With alpha at
        // 1 it goes to 2 and comes back to 1, so the sum gains 1 each round.
        g->alpha += 1;
        LiShaderPopEnvironment();
        sum += g->alpha;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_ShaderGlobalsMemcpy(benchmark::State &state)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g) {
        state.SkipWithError("no shader globals");
        return;
    }
    // Static, so that the copy takes no room on the stack.
    static RlShaderGlobals saved;
    double sum = 0;
    for (auto _ : state) {
        std::memcpy(&saved, g, sizeof(saved));
        // Makes the compiler assume that memory has been read and written here. Without the two
        // clobbers it could see that the record ends each round as it began and leave the copies
        // out.
        benchmark::ClobberMemory();
        g->alpha += 1;
        std::memcpy(g, &saved, sizeof(saved));
        benchmark::ClobberMemory();
        sum += g->alpha;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ShaderGlobalsPushPop)->Iterations(kRounds);
BENCHMARK(BM_ShaderGlobalsMemcpy)->Iterations(kRounds);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_ShaderGlobalsPushPop/iterations:1000000", "BM_ShaderGlobalsMemcpy/iterations:1000000"}});
    std::printf("record size %zu bytes\n", sizeof(RlShaderGlobals));
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
