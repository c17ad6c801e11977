// Saving and restoring the shader globals: 10^6 pushes and pops of the
// record beside two memcpy calls of the same record into a buffer and
// back; the ratio of the two is printed.
#include "FakeShadingModule.h"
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

constexpr int kRounds = 1000000;

void BM_ShaderGlobalsPushPop(benchmark::State &state)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g) {
        state.SkipWithError("no shader globals");
        return;
    }
    double sum = 0;
    for (auto _ : state) {
        LiShaderPushEnvironment();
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
    static RlShaderGlobals saved;
    double sum = 0;
    for (auto _ : state) {
        std::memcpy(&saved, g, sizeof(saved));
        benchmark::ClobberMemory();
        g->alpha += 1;
        std::memcpy(g, &saved, sizeof(saved));
        benchmark::ClobberMemory();
        sum += g->alpha;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const std::string &ours, const std::string &peer) const
    {
        auto a = m_times.find(ours), b = m_times.find(peer);
        if (a != m_times.end() && b != m_times.end() && b->second != 0)
            std::printf("ratio %-44s / %-40s = %.3f\n", ours.c_str(), peer.c_str(), a->second / b->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

BENCHMARK(BM_ShaderGlobalsPushPop)->Iterations(kRounds);
BENCHMARK(BM_ShaderGlobalsMemcpy)->Iterations(kRounds);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(FakeShadingEntry);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ShaderGlobalsPushPop/iterations:1000000",
                        "BM_ShaderGlobalsMemcpy/iterations:1000000");
    std::printf("record size %zu bytes\n", sizeof(RlShaderGlobals));
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
